"""What the README says about running the tests matches the configured build tree: its label
list is CTest's, and every test it registers has a name `ctest -R` can aim at."""

import os
import re
import subprocess
import unittest
from pathlib import Path

SOURCE_DIR = Path(os.environ.get("LINKORA_SOURCE_DIR", Path(__file__).resolve().parents[2]))
BUILD_DIR = Path(os.environ.get("LINKORA_BIN_DIR", SOURCE_DIR / "build" / "bin")).parent


def ctest(*args):
    return subprocess.run(["ctest", "--test-dir", str(BUILD_DIR), *args], capture_output=True, text=True,
                          check=True, timeout=300).stdout


class ReadmeMatchesTheTestsTest(unittest.TestCase):
    def test_the_label_list_is_ctests(self):
        readme = (SOURCE_DIR / "README.md").read_text()
        found = re.search(r"label of its layer\s+folder \(([^)]*)\),\s+the test programs whose code runs\s+"
                          r"threads also `(\w+)`, the program runs that must run\s+alone also `(\w+)`, and a walk that"
                          r"\s+waits out a ten-minute limit of the program also `(\w+)`", readme)
        self.assertIsNotNone(found, "the README's label list is gone")
        named = {label.strip() for label in found.group(1).split(",")} | set(found.group(2, 3, 4))
        listed = ctest("--print-labels").split("All Labels:", 1)[1].split()
        self.assertEqual(named, set(listed))

    def test_every_test_name_is_stable_and_readable(self):
        names = re.findall(r"^\s*Test\s+#\d+: (.*)$", ctest("-N"), re.MULTILINE)
        # A parameter printed as its bytes (pointers among them) changes with every build.
        unreadable = [name for name in names if re.search(r"#|GetParam|object <|[^\w./:=+-]", name)]
        self.assertEqual(unreadable, [])
        self.assertIn("Tokens/CommandLineTokenTest.TokenSetsItsOptionFromTheCommandLine/kiosk_yes_0", names)


if __name__ == "__main__":
    unittest.main()
