"""The window's own actions in the running program, walked with the mouse and keyboard on an X
server with a real tray host: the tray icon and its menu, the same menu from the header, the
version box, the help pages, the factory reset with its question, the restore of a band from
the waiting window, and Quit.

Pictures of every step are saved when LINKORA_WALK_PICTURES names a folder."""

import os
import re
import unittest
import urllib.parse

from programrun import log_lines, plug_in, quiet_stretch, unplug, wait
from windowwalk import ABOUT, QUIT, RESTORE, Walk

PICTURES = os.environ.get("LINKORA_WALK_PICTURES")

# The footer's help button, by its name (the factory-reset button is found by its text).
HELP_BUTTON = "MainWindow::help"
RESTORE_PROMPT = "EscapeHatch::initial-prompt"

SUPPORT = "/vornnet/support"
FAMILIES = [
    # scenario, help page (after the service's origin)
    ("torvane-healthy", SUPPORT + "#video/video/p/3169,3180"),
    ("torvanese-healthy", SUPPORT + "#video/video/p/3169,3180"),
    ("kestrow-runs", SUPPORT + "#answers/list/p/3169,3179"),
    ("dalrit-sync", SUPPORT + "#answers/list/p/3169,3178"),
    ("zylbase-pucks", SUPPORT),
]


class WindowActionsWalk(unittest.TestCase):
    def setUp(self):
        self.walk = Walk.for_test(self, pictures=PICTURES)
        self.walk.wait_for_docked_icon()

    # --- steps -------------------------------------------------------------------------------

    def answer_greeting(self, scenario, mark):
        """The charger greets pucks it has not met with a box: answered with its one button."""
        walk = self.walk
        if not scenario.startswith("zyl"):
            return
        looked = lambda: re.search(r"Found (\d+) ready sensors, (\d+) have seen the screen|No ZYL Welcome Splash Screen",  # noqa: E731
                                   walk.home.log_text()[mark:])
        found = walk.wait_until(looked, "the charger never looked whether its pucks were greeted")
        if found.group(1) and int(found.group(1)) > 0 and int(found.group(2)) == 0:
            box = walk.wait_for_box()
            walk.picture(scenario + "-greeting", box)
            walk.close_box(box, "middle")  # OK

    def wait_no_box(self):
        self.walk.wait_until(lambda: not self.walk.boxes(), "the box stayed open")

    # --- walks -------------------------------------------------------------------------------

    def test_every_family_through_the_menus_help_and_a_factory_reset_then_quit(self):
        walk = self.walk
        walk.open_tray_menu("no-device-tray-menu")
        walk.dismiss_menu()
        walk.open_header_menu("no-device-header-menu")
        walk.dismiss_menu()
        address = urllib.parse.urlsplit(walk.service.base)
        origin = "%s://%s" % (address.scheme, address.netloc)  # the catalogue's host, never one in the code

        for scenario, help_page in FAMILIES:
            with self.subTest(scenario=scenario):
                mark = walk.log_mark()
                plug_in(walk.home, scenario)
                walk.wait_for_log("setState DeviceReady", mark, timeout=60)
                # A greeting may come first (the charger's, for pucks it has not met): answered.
                self.answer_greeting(scenario, mark)
                walk.picture(scenario + "-window", walk.main_window())

                # The tray menu, then About from the header's menu: the version box.
                walk.open_tray_menu(scenario + "-tray-menu")
                walk.dismiss_menu()
                walk.open_header_menu(scenario + "-header-menu")
                box_mark = walk.log_mark()
                walk.choose(ABOUT)
                walk.wait_for_log("version box shown", box_mark)
                box = walk.wait_for_box()
                walk.picture(scenario + "-version-box", box)
                if scenario.startswith("kestrow"):
                    walk.key_on(box, "alt+F4")  # the key closes it where no window manager takes it
                else:
                    walk.close_box(box, "right")  # OK
                walk.wait_for_log("version box closed", box_mark)
                self.wait_no_box()

                # Help: the support page of the family, on the service's own host.
                if walk.geometry(walk.main_window())[3] < 400:
                    walk.open_drawer_with_its_button()
                walk.picture(scenario + "-drawer", walk.main_window())
                pages_before = len(walk.home.opened_pages())
                walk.click_control_where(name=HELP_BUTTON)
                walk.wait_until(lambda: len(walk.home.opened_pages()) > pages_before, "no page opened")
                self.assertEqual(walk.home.opened_pages()[-1], origin + help_page)

                # The factory reset asks first; yes resets the device and the window comes back.
                reset_mark = walk.log_mark()
                walk.click_control_where(text=walk.translated("MainWindow::factory-reset"), kind="AutowrapButton")
                # (the charger asks about its sensors instead of the member's data)
                walk.wait_for_log("alert shown: AlertBox::" + ("ResetSensors" if scenario.startswith("zyl") else "factory-reset"),
                                  reset_mark)
                box = walk.wait_for_box()
                walk.picture(scenario + "-factory-reset-question", box)
                walk.click_box_control(box, "right")  # RESET
                walk.wait_for_log("resetting to factory defaults", reset_mark)
                walk.wait_for_log("setState DeviceReady", reset_mark + 1, timeout=60)
                after = walk.home.log_text()[reset_mark:]
                self.assertNotIn("factory restore failed", after)
                self.assertIn("setState ResettingDevice", after)

                mark = walk.log_mark()
                unplug(walk.home, scenario)
                walk.wait_for_log("setState NoDevice", mark, timeout=30)

        # Quit, the menu's last item, ends the program.
        walk.open_tray_menu()
        walk.choose(QUIT)
        self.assertEqual(walk.process.wait(20), 0)

    def test_restore_from_the_waiting_window_enables_once_a_band_is_plugged_in(self):
        walk = self.walk
        mark = walk.log_mark()
        # From the tray: the first right click on a window that has not been clicked yet can
        # take the button's release as a choice of the item under the pointer.
        walk.open_tray_menu()
        walk.choose(RESTORE)
        walk.wait_for_log("alert shown: " + RESTORE_PROMPT, mark)
        box = walk.wait_for_box()
        walk.picture("restore-no-device", box)
        # RESTORE is disabled while no band is there: a click on it does nothing during a
        # deliberate stretch.
        walk.click_box_control(box, "right")
        quiet_stretch(1.0)
        self.assertFalse(walk.box_results(RESTORE_PROMPT))

        plug_in(walk.home, "torvane-healthy")
        walk.wait_for_log("waiting for device to leave busy()", mark)
        walk.settled_picture("restore-band-plugged-in", box)  # the box fits the band's own text
        # The box answers no key: RESTORE is clicked, at the box's bottom right, until it takes
        # the click (it enables once the band is no longer busy); never once the box has gone.
        taken = lambda: walk.box_results(RESTORE_PROMPT)  # noqa: E731
        for _ in range(60):
            if taken() or box not in walk.boxes():
                break
            walk.click_box_control(box, "right")
            wait(taken, 0.5)
        walk.wait_until(taken, "RESTORE never took a click")
        self.assertEqual(taken(), [2], walk.home.log_text()[-3000:])  # RESTORE
        walk.wait_for_log("setState ResettingDevice", mark)
        walk.wait_for_log("setState DeviceReady", mark, timeout=60)
        self.assertFalse(log_lines(walk.home, "escape-hatch cancelled"))


if __name__ == "__main__":
    unittest.main()
