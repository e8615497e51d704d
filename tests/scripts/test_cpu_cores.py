"""scripts/cpu-cores.sh counts the cores a build and test run may use: the CPU affinity, no more than
the smallest CPU quota of the process's own control group and the groups above it. Each row lays out
a tree like /sys/fs/cgroup and a /proc/self/cgroup for it, with an nproc that answers a fixed
count."""
import os
import pathlib
import subprocess
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
SCRIPT = ROOT / "scripts" / "cpu-cores.sh"

V2 = "v2"
V1 = "v1"

# (name, layout, files, own groups as /proc/self/cgroup says them, cores nproc counts, expected).
# Files are paths under the mount root with their content; a v2 tree gets cgroup.controllers at its
# root.
ROWS = [
    ("v2 quota at the root only (a container's own group)", V2,
     {"cpu.max": "200000 100000"}, "0::/\n", 64, 2),
    ("v2 quota at a parent slice, none on the service", V2,
     {"ci.slice/cpu.max": "200000 100000", "ci.slice/runner.service/cpu.max": "max 100000"},
     "0::/ci.slice/runner.service\n", 64, 2),
    ("v2 quota at the own group (systemd-run -p CPUQuota=150%), rounded up", V2,
     {"user.slice/cpu.max": "max 100000", "user.slice/run-u5.service/cpu.max": "150000 100000"},
     "0::/user.slice/run-u5.service\n", 64, 2),
    ("v2 max on every level", V2,
     {"cpu.max": "max 100000", "a/cpu.max": "max 100000", "a/b/cpu.max": "max 100000"}, "0::/a/b\n", 64, 64),
    ("v2 smaller quota nested below a larger one", V2,
     {"a/cpu.max": "400000 100000", "a/b/cpu.max": "100000 100000"}, "0::/a/b\n", 64, 1),
    ("v2 larger quota nested below a smaller one", V2,
     {"a/cpu.max": "100000 100000", "a/b/cpu.max": "300000 100000"}, "0::/a/b\n", 64, 1),
    ("v2 quota of another period length", V2,
     {"a/cpu.max": "50000 20000"}, "0::/a\n", 64, 3),
    ("v2 quotas of a child and a sibling are not ours", V2,
     {"a/cpu.max": "max 100000", "a/child/cpu.max": "100000 100000", "b/cpu.max": "100000 100000"},
     "0::/a\n", 64, 64),
    ("v2 group the mount does not show: the mount root is the own group", V2,
     {"cpu.max": "300000 100000"}, "0::/docker/1234abcd\n", 64, 3),
    ("v2 path that climbs out of the mount", V2,
     {"cpu.max": "300000 100000", "x/cpu.max": "100000 100000"}, "0::/../x\n", 64, 3),
    ("affinity below the quota", V2,
     {"a/cpu.max": "400000 100000"}, "0::/a\n", 2, 2),
    ("v1 quota at a parent, cpu and cpuacct mounted together", V1,
     {"cpu,cpuacct/cpu.cfs_quota_us": "-1", "cpu,cpuacct/cpu.cfs_period_us": "100000",
      "cpu,cpuacct/ci/cpu.cfs_quota_us": "200000", "cpu,cpuacct/ci/cpu.cfs_period_us": "100000",
      "cpu,cpuacct/ci/job/cpu.cfs_quota_us": "-1", "cpu,cpuacct/ci/job/cpu.cfs_period_us": "100000"},
     "5:cpu,cpuacct:/ci/job\n4:memory:/\n0::/\n", 64, 2),
    ("v1 quota at the own group, cpu mounted alone, unified beside it", V1,
     {"cpu/cpu.cfs_quota_us": "-1", "cpu/cpu.cfs_period_us": "100000",
      "cpu/ci/cpu.cfs_quota_us": "50000", "cpu/ci/cpu.cfs_period_us": "100000",
      "unified/cgroup.controllers": "memory pids"},
     "2:cpuacct:/\n1:cpu:/ci\n0::/\n", 64, 1),
    ("v1 quota at the root only, own group not shown", V1,
     {"cpu/cpu.cfs_quota_us": "150000", "cpu/cpu.cfs_period_us": "100000"},
     "1:cpu:/docker/1234abcd\n0::/\n", 64, 2),
    ("v1 no quota anywhere", V1,
     {"cpu/cpu.cfs_quota_us": "-1", "cpu/cpu.cfs_period_us": "100000",
      "cpu/ci/cpu.cfs_quota_us": "-1", "cpu/ci/cpu.cfs_period_us": "100000"},
     "1:cpu:/ci\n", 64, 64),
    ("no control groups at all", V1, {}, "", 8, 8),
]


class CpuCoresTest(unittest.TestCase):
    def count(self, layout, files, membership, nproc):
        with tempfile.TemporaryDirectory() as scratch:
            scratch = pathlib.Path(scratch)
            root = scratch / "cgroup"
            root.mkdir()
            if layout == V2:
                (root / "cgroup.controllers").write_text("cpu memory pids\n")
            for path, content in files.items():
                (root / path).parent.mkdir(parents=True, exist_ok=True)
                (root / path).write_text(content + "\n")
            (scratch / "self-cgroup").write_text(membership)
            bin_dir = scratch / "bin"
            bin_dir.mkdir()
            (bin_dir / "nproc").write_text(f"#!/bin/sh\necho {nproc}\n")
            (bin_dir / "nproc").chmod(0o755)
            env = dict(os.environ, CGROUP_ROOT=str(root), PROC_SELF_CGROUP=str(scratch / "self-cgroup"),
                       PATH=f"{bin_dir}:{os.environ['PATH']}")
            done = subprocess.run(["bash", str(SCRIPT)], env=env, capture_output=True, text=True, check=False)
            self.assertEqual(done.returncode, 0, done.stderr)
            return int(done.stdout)

    def test_every_layout(self):
        for name, layout, files, membership, nproc, expected in ROWS:
            with self.subTest(name):
                self.assertEqual(self.count(layout, files, membership, nproc), expected)


if __name__ == "__main__":
    unittest.main()
