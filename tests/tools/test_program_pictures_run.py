"""The program-pictures tool run through a device whose pass shows a box: the charger greets new
pucks with a box that its pass waits for. The tool answers it, keeps its picture and goes on to
draw the charger's window, closed and with the drawer open."""

import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SOURCE_DIR = Path(os.environ.get("LINKORA_SOURCE_DIR", Path(__file__).resolve().parents[2]))
TOOL = SOURCE_DIR / "tools" / "program-pictures.py"
TIME_FACTOR = float(os.environ.get("LINKORA_TEST_TIME_FACTOR", "1") or 1)
CHARGER = "zylbase-pucks"


class ProgramPicturesRunTest(unittest.TestCase):
    def test_the_charger_greeting_is_answered_and_its_window_drawn(self):
        with tempfile.TemporaryDirectory() as out:
            run = subprocess.run([sys.executable, str(TOOL), "--out", out, CHARGER], capture_output=True, text=True,
                                 timeout=240 * TIME_FACTOR)
            self.assertEqual(run.returncode, 0, run.stderr[-3000:])
            drawn = sorted(path.name for path in Path(out).glob("*.png"))
            self.assertEqual(drawn, ["no-device.png", CHARGER + "-box-1.png", CHARGER + "-drawer.png",
                                     CHARGER + ".png"])


if __name__ == "__main__":
    unittest.main()
