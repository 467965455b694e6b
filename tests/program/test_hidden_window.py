"""A window minimised to the tray gives up its native window (and the toolkit's frame timer
that goes with it), and a second start brings it back in its place; without a tray it stays
on the desktop, minimised."""

import time
import unittest

from programrun import WINDOW_TITLE, IsolatedHome, start_x_server, stop
from xdesktop import FakeDesktop

LEFT = "the main window leaves the desktop"
BACK = "the main window returns to the desktop"
MAIN_WINDOW_WIDTH = 721


class HiddenWindowTest(unittest.TestCase):
    def start_on_own_display(self, with_tray):
        server, display = start_x_server()
        self.addCleanup(server.wait)
        self.addCleanup(server.terminate)
        self.desktop = FakeDesktop(display, with_tray=with_tray)
        self.addCleanup(self.desktop.close)
        self.home = IsolatedHome()
        self.addCleanup(self.home.cleanup)
        self.display = display
        process = self.home.start("--disable-log-file-encryption=1", DISPLAY=display)
        self.addCleanup(stop, process)
        self.assertTrue(self.home.wait_for_log("waiting for device", timeout=60), self.home.log_text()[-2000:])
        return process

    def wait_for_count(self, text, count, timeout=20.0):
        deadline = time.monotonic() + timeout
        while self.home.log_text().count(text) < count and time.monotonic() < deadline:
            time.sleep(0.05)
        return self.home.log_text().count(text) == count

    def shown_main_window(self, process):
        """The program's viewable main window (its tray icon's small window has the same title), or None."""
        window = self.desktop.find_window(process.pid, WINDOW_TITLE)
        return window if window is not None and self.desktop.geometry(window)[2] == MAIN_WINDOW_WIDTH else None

    def wait_for_window(self, process, timeout=20.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            window = self.shown_main_window(process)
            if window is not None:
                return window
            time.sleep(0.05)
        self.fail("the main window was not shown:\n" + self.home.log_text()[-2000:])

    def test_minimised_to_the_tray_the_window_leaves_the_desktop_and_a_second_start_brings_it_back(self):
        process = self.start_on_own_display(with_tray=True)
        window = self.wait_for_window(process)
        place = self.desktop.geometry(window)

        for round in (1, 2):
            with self.subTest(round=round):
                self.desktop.minimise(window)
                self.assertTrue(self.wait_for_count(LEFT, round), self.home.log_text()[-2000:])
                self.assertIsNone(self.shown_main_window(process))

                second = self.home.start("--disable-log-file-encryption=1", DISPLAY=self.display)
                self.assertEqual(second.wait(20), 0)
                window = self.wait_for_window(process)
                self.assertEqual(self.home.log_text().count(BACK), round, self.home.log_text()[-2000:])
                self.assertEqual(self.desktop.geometry(window), place)
                # As a user would, minimise again only once the window has settled: at once,
                # the minimise can reach the program while it still waits for the display
                # server's answers about the returning window, and the toolkit then takes the
                # events read meanwhile up only with the next event (no window manager sends one).
                time.sleep(0.5)
        self.assertIsNone(process.poll())

    def test_without_a_tray_a_minimised_window_stays_on_the_desktop(self):
        process = self.start_on_own_display(with_tray=False)
        window = self.wait_for_window(process)
        self.desktop.minimise(window)
        time.sleep(1.0)   # what the program would do, it does at once
        self.assertNotIn(LEFT, self.home.log_text())
        self.assertIsNone(process.poll())


if __name__ == "__main__":
    unittest.main()
