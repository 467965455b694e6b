"""A window manager took the main window's map and size and never carried them out, and went;
a real one came after it. A second start puts the window on the screen at its size."""

import subprocess
import sys
import unittest
from pathlib import Path

from desktops import Desktop, placement
from programrun import ending_with_parent, exit_code, stop, wait
from windowwalk import MAIN_WINDOW_WIDTH, TITLE, Walk
from xdesktop import search_windows


class LostWindowTest(unittest.TestCase):
    def test_a_window_no_window_manager_ever_mapped_comes_forward_on_a_second_start(self):
        walk = Walk.for_test(self, with_tray=False, with_service=False, start_now=False)
        mapless = subprocess.Popen(
            ending_with_parent([sys.executable, str(Path(__file__).with_name("mapless_window_manager.py"))]),
            env=walk.env(), stdout=subprocess.PIPE, text=True)
        self.addCleanup(mapless.stdout.close)
        self.addCleanup(stop, mapless)
        self.assertEqual(mapless.stdout.readline(), "ready\n")
        walk.start_program()
        windows = search_windows(walk.display, "--all", "--pid", str(walk.process.pid), "--name", TITLE)
        self.assertEqual(len(windows), 1, windows)
        window = windows[0]
        self.assertFalse(placement(walk.display, window)[0], "the window manager mapped the window after all")

        mapless.terminate()
        mapless.wait()
        desktop = Desktop("openbox+trayer", walk.display, walk.home.root, tray_later=True)
        self.addCleanup(desktop.close)
        second = walk.start_program(wait=False)
        self.addCleanup(stop, second)
        self.assertEqual(exit_code(second, 30), 0)
        self.assertTrue(walk.home.wait_for_log("second start: coming forward"), walk.home.log_text()[-2000:])

        def shown_at_its_size():
            place = placement(walk.display, window)
            return place is not None and place[0] and place[3] == MAIN_WINDOW_WIDTH and place[4] > 1

        self.assertTrue(wait(shown_at_its_size, 20), "the window stays off the screen: %s\n%s"
                        % (placement(walk.display, window), walk.home.log_text()[-2000:]))
        self.assertIsNone(walk.process.poll())


if __name__ == "__main__":
    unittest.main()
