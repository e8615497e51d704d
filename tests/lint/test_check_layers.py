"""The layering check reports each backward use in a small tree, and nothing that points down."""
import io
import pathlib
import runpy
import sys
import unittest
from contextlib import redirect_stdout

ROOT = pathlib.Path(__file__).resolve().parents[2]
check_layers_main = runpy.run_path(str(ROOT / "scripts" / "check-layers.py"))["main"]


class CheckLayersTest(unittest.TestCase):
    def run_on(self, root):
        sys.argv = ["check-layers.py", "--root", str(root)]
        out = io.StringIO()
        with redirect_stdout(out):
            code = check_layers_main()
        return code, out.getvalue()

    def test_reports_every_backward_use_in_the_fixture(self):
        code, out = self.run_on(ROOT / "tests" / "fixtures" / "layers")
        self.assertEqual(code, 1)
        faults = sorted(line.split(" at ")[0] for line in out.splitlines() if " -> " in line)
        # Not reported: uses that point down (Home -> API, App -> Home) and an include of a folder
        # that is not there.
        self.assertEqual(faults, [
            "Account -> App (import)",
            "Account -> App (link)",
            "Account -> App (views link)",
            "Account -> Home (import)",
            "Common -> API (include)",
            "Home -> Account (include)",
            "Sharing -> App (import)",
            "Sharing -> App (views link)",
        ])

    def test_the_tree_itself_passes(self):
        code, out = self.run_on(ROOT)
        self.assertEqual(code, 0, out)


if __name__ == "__main__":
    unittest.main()
