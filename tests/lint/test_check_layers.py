"""The layering check reports each backward use in a small tree, and nothing that points down."""
import importlib.util
import io
import pathlib
import sys
import unittest
from contextlib import redirect_stdout

ROOT = pathlib.Path(__file__).resolve().parents[2]
spec = importlib.util.spec_from_file_location("check_layers", ROOT / "scripts" / "check-layers.py")
check_layers = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check_layers)


class CheckLayersTest(unittest.TestCase):
    def run_on(self, root):
        sys.argv = ["check-layers.py", "--root", str(root)]
        out = io.StringIO()
        with redirect_stdout(out):
            code = check_layers.main()
        return code, out.getvalue()

    def test_reports_every_backward_use_in_the_fixture(self):
        code, out = self.run_on(ROOT / "tests" / "fixtures" / "layers")
        self.assertEqual(code, 1)
        faults = sorted(line.split(" at ")[0] for line in out.splitlines() if " -> " in line)
        # Not reported: uses that point down (Home -> API, App -> Home), an include of a folder that
        # is not there, and Sharing's known use of the shell's controls.
        self.assertEqual(faults, [
            "Account -> App (import)",
            "Account -> App (link)",
            "Account -> Home (import)",
            "Common -> API (include)",
            "Home -> Account (include)",
        ])

    def test_the_tree_itself_passes(self):
        code, out = self.run_on(ROOT)
        self.assertEqual(code, 0, out)


if __name__ == "__main__":
    unittest.main()
