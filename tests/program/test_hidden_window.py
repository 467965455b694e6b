"""A window minimised to the tray gives up its native window (and the toolkit's frame timer
that goes with it), and a second start brings it back in its place; without a tray, or with a
tray host that never shows the icon, it stays on the desktop, minimised."""

import unittest

from programrun import TIME_FACTOR, quiet_stretch, stop
from windowwalk import Walk
from xdesktop import FakeDesktop

LEFT = "the main window leaves the desktop"
BACK = "the main window returns to the desktop"
KEPT = "the tray icon is not on the screen: the minimised window stays in the task bar"


class HiddenWindowTest(unittest.TestCase):
    def start_on_own_display(self, tray):
        """The program on a display of its own, with a stand-in desktop that minimises windows
        (it must be there before the program starts) and a tray: "host" a tray host that shows
        the icon, "blind" one that owns the tray but never shows an icon, None no tray."""
        self.walk = Walk.for_test(self, with_tray=tray == "host", with_service=False, start_now=False)
        self.desktop = FakeDesktop(self.walk.display, with_tray=tray == "blind")
        self.addCleanup(self.desktop.close)
        self.walk.start_program()
        if tray == "host":
            self.walk.wait_for_docked_icon()
        return self.walk.process

    def count_in_log(self, text, count):
        """Waits until the log holds `text` `count` times or more; answers how many it holds."""
        return self.walk.wait_for_value(lambda: self.walk.home.log_text().count(text), lambda seen: seen >= count,
                                        "'%s' never logged %d times: times logged" % (text, count))

    def shown_main_window(self):
        return self.walk.wait_until(self.walk.main_window, "the main window was not shown")

    def test_minimised_to_the_tray_the_window_leaves_the_desktop_and_a_second_start_brings_it_back(self):
        process = self.start_on_own_display("host")
        walk = self.walk
        window = self.shown_main_window()
        place = walk.geometry(window)

        for round in (1, 2):
            with self.subTest(round=round):
                self.desktop.minimise(window)
                self.assertEqual(self.count_in_log(LEFT, round), round)
                self.assertIsNone(walk.main_window())

                second = walk.start_program(wait=False)
                self.addCleanup(stop, second)
                self.assertEqual(second.wait(20 * TIME_FACTOR), 0)
                window = self.shown_main_window()
                self.assertEqual(self.count_in_log(BACK, round), round, walk.home.log_text()[-2000:])
                self.assertEqual(walk.geometry(window), place)
                # As a user would, minimise again only once the window has settled: at once,
                # the minimise can reach the program while it still waits for the display
                # server's answers about the returning window, and the toolkit then takes the
                # events read meanwhile up only with the next event (no window manager sends one).
                # The window drawn whole and holding still shows those answers taken up.
                walk.settled(window)
        self.assertIsNone(process.poll())

    def test_without_a_tray_icon_on_the_screen_a_minimised_window_stays_on_the_desktop(self):
        # No tray at all; a tray that never shows the icon (the icon would be no way back).
        for tray, said in ((None, None), ("blind", KEPT)):
            with self.subTest(tray=tray):
                process = self.start_on_own_display(tray)
                window = self.shown_main_window()
                self.desktop.minimise(window)
                if said:
                    self.walk.wait_for_log(said)
                # What the program would do, it does at once: a deliberate stretch in which the
                # window must not leave.
                quiet_stretch(1.0)
                self.assertNotIn(LEFT, self.walk.home.log_text())
                # One minimise, told once, however many ways the program hears of it.
                self.assertLessEqual(self.walk.home.log_text().count(KEPT), 1, self.walk.home.log_text()[-2000:])
                self.assertIsNone(process.poll())
                self.doCleanups()


if __name__ == "__main__":
    unittest.main()
