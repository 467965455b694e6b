"""The window's own actions in the running program, walked with the mouse and keyboard on an X
server with a real tray host: the tray icon and its menu, the same menu from the header, the
version box, the help pages, the factory reset with its question, the restore of a band from
the waiting window, and Quit.

Pictures of every step are saved when LINKORA_WALK_PICTURES names a folder."""

import os
import time
import unittest
import urllib.parse

from programrun import log_lines, plug_in, unplug
from windowwalk import Walk

PICTURES = os.environ.get("LINKORA_WALK_PICTURES")

# Where the window lays out the footer of a window with its drawer open (window coordinates):
# the wristbands' theme and the other themes place it differently.
WRISTBAND_FOOTER = {"help": (551, 422), "factory-reset": (69, 374)}
OTHER_FOOTER = {"help": (532, 419), "factory-reset": (92, 384)}
# The drawer button of a window with its drawer shut.
DRAWER_BUTTON = {"wristband": (219, 93), "other": (360, 93)}

# An alert box's right button, from the box window's size: its window keeps room below the
# box for the shadow.
def right_button(width, height):
    return width - 60, height - 51


SUPPORT = "/vornnet/support"
FAMILIES = [
    # scenario, theme, help page (after the service's origin)
    ("torvane-healthy", "wristband", SUPPORT + "#video/video/p/3169,3180"),
    ("torvanese-healthy", "wristband", SUPPORT + "#video/video/p/3169,3180"),
    ("kestrow-runs", "other", SUPPORT + "#answers/list/p/3169,3179"),
    ("dalrit-sync", "other", SUPPORT + "#answers/list/p/3169,3178"),
    ("zylbase-pucks", "other", SUPPORT),
]

# The menu's rows, from the top: About, Settings, Report, Restore, Quit; each 20 pixels high
# below a margin of two.
ABOUT, SETTINGS, REPORT, RESTORE, QUIT = range(5)
MENU_TOP, MENU_ROW = 2, 20


class WindowActionsWalk(unittest.TestCase):
    def setUp(self):
        self.walk = Walk(pictures=PICTURES)
        self.addCleanup(self.walk.close)
        self.walk.wait_until(lambda: self.walk.tray_icon_size() == (22, 22),
                             "the tray host never gave the icon its size: %s" % (self.walk.tray_icon_size(),))

    # --- steps -------------------------------------------------------------------------------

    def open_tray_menu(self, picture=None):
        """A right click on the tray icon. The menu opens beside the pointer; a quick click
        leaves it open (a button held longer and let go on its edge would close it)."""
        self.open_menu(self.walk.tray_icon(), picture)

    def open_header_menu(self, picture=None):
        """A right click on the family's word mark, a picture on the header."""
        self.open_menu(self.walk.main_window(), picture, 60, 30)

    def open_menu(self, window, picture, x=11, y=11):
        """Opens the menu and takes its picture. The toolkit closes a menu when its program
        is brought forward meanwhile (the window is, once while it starts): then the menu is
        opened again."""
        walk = self.walk
        for attempt in range(3):
            mark = walk.log_mark()
            walk.click_in(window, x, y, button=3)
            walk.wait_for_log("menu opened", mark)
            if not walk.wait_until(walk.menu_window, "the menu never showed") or attempt == 2:
                break
            time.sleep(0.3)
            if picture:
                walk.picture(picture)
            if walk.menu_window():
                return
        self.fail("the menu closed by itself three times")

    def choose(self, item):
        """Clicks an item of the open menu (0 for the first); each row is MENU_ROW pixels high."""
        walk = self.walk
        menu = walk.wait_until(walk.menu_window, "no menu is open")
        width = walk.geometry(menu)[2]
        walk.xdotool("mousemove", "--window", menu, width // 2, MENU_TOP + MENU_ROW * item + MENU_ROW // 2)
        time.sleep(0.2)
        walk.xdotool("click", 1)

    def key_on(self, window, key):
        """A key for that window: with no window manager the keyboard follows the pointer."""
        self.walk.xdotool("mousemove", "--window", window, 4, 4)
        self.walk.key(key)

    def dismiss_menu(self):
        """Escape on the open menu (keys go to the window under the pointer: no window manager)."""
        walk = self.walk
        self.key_on(walk.wait_until(walk.menu_window, "no menu is open"), "Escape")
        walk.wait_until(lambda: walk.menu_window() is None, "the menu stayed open")

    def open_drawer(self, theme):
        walk = self.walk
        mark = walk.log_mark()
        walk.click_in(walk.main_window(), *DRAWER_BUTTON[theme])
        # The drawer opens once the profile is fresh (at most five seconds) and slides for 0.4 s.
        walk.wait_until(lambda: walk.geometry(walk.main_window())[3] > 400, "the drawer never opened", timeout=15)
        time.sleep(0.6)
        return mark

    def wait_for_box(self):
        return self.walk.wait_until(lambda: self.walk.boxes(), "no box opened")[0]

    def wait_no_box(self):
        self.walk.wait_until(lambda: not self.walk.boxes(), "the box stayed open")

    # --- walks -------------------------------------------------------------------------------

    def test_every_family_through_the_menus_help_and_a_factory_reset_then_quit(self):
        walk = self.walk
        self.open_tray_menu("no-device-tray-menu")
        self.dismiss_menu()
        self.open_header_menu("no-device-header-menu")
        self.dismiss_menu()
        address = urllib.parse.urlsplit(walk.service.base)
        origin = "%s://%s" % (address.scheme, address.netloc)  # the catalogue's host, never one in the code

        for scenario, theme, help_page in FAMILIES:
            with self.subTest(scenario=scenario):
                mark = walk.log_mark()
                plug_in(walk.home, scenario)
                walk.wait_for_log("setState DeviceReady", mark, timeout=60)
                time.sleep(1.0)
                # A greeting may come first (the charger's, for pucks it has not met): answered.
                for box in walk.boxes():
                    walk.picture(scenario + "-greeting", box)
                    width, height = walk.geometry(box)[2:]
                    walk.click_in(box, width // 2, height - 52)  # its one button, OK, in the middle
                    walk.wait_until(lambda: box not in walk.boxes(), "the greeting stayed open")
                walk.picture(scenario + "-window", walk.main_window())

                # The tray menu, then About from the header's menu: the version box.
                self.open_tray_menu(scenario + "-tray-menu")
                self.dismiss_menu()
                self.open_header_menu(scenario + "-header-menu")
                box_mark = walk.log_mark()
                self.choose(ABOUT)
                walk.wait_for_log("version box shown", box_mark)
                box = self.wait_for_box()
                time.sleep(0.5)
                walk.picture(scenario + "-version-box", box)
                if scenario.startswith("kestrow"):
                    self.key_on(box, "alt+F4")  # the key closes it where no window manager takes it
                else:
                    walk.click_in(box, *right_button(*walk.geometry(box)[2:]))  # OK
                walk.wait_for_log("version box closed", box_mark)
                self.wait_no_box()

                # Help: the support page of the family, on the service's own host.
                if walk.geometry(walk.main_window())[3] < 400:
                    self.open_drawer(theme)
                footer = WRISTBAND_FOOTER if theme == "wristband" else OTHER_FOOTER
                walk.picture(scenario + "-drawer", walk.main_window())
                pages_before = len(walk.home.opened_pages())
                walk.click_in(walk.main_window(), *footer["help"])
                walk.wait_until(lambda: len(walk.home.opened_pages()) > pages_before, "no page opened")
                self.assertEqual(walk.home.opened_pages()[-1], origin + help_page)

                # The factory reset asks first; yes resets the device and the window comes back.
                reset_mark = walk.log_mark()
                walk.click_in(walk.main_window(), *footer["factory-reset"])
                # (the charger asks about its sensors instead of the member's data)
                walk.wait_for_log("alert shown: AlertBox::" + ("ResetSensors" if scenario.startswith("zyl") else "factory-reset"),
                                  reset_mark)
                box = self.wait_for_box()
                time.sleep(0.5)
                walk.picture(scenario + "-factory-reset-question", box)
                walk.click_in(box, *right_button(*walk.geometry(box)[2:]))  # RESET
                walk.wait_for_log("resetting to factory defaults", reset_mark)
                walk.wait_for_log("setState DeviceReady", reset_mark + 1, timeout=60)
                after = walk.home.log_text()[reset_mark:]
                self.assertNotIn("factory restore failed", after)
                self.assertIn("setState ResettingDevice", after)

                mark = walk.log_mark()
                unplug(walk.home, scenario)
                walk.wait_for_log("setState NoDevice", mark, timeout=30)

        # Quit, the menu's last item, ends the program.
        self.open_tray_menu()
        self.choose(QUIT)
        self.assertEqual(walk.process.wait(20), 0)

    def test_restore_from_the_waiting_window_enables_once_a_band_is_plugged_in(self):
        walk = self.walk
        mark = walk.log_mark()
        self.open_header_menu()
        self.choose(RESTORE)
        walk.wait_for_log("alert shown: EscapeHatch::initial-prompt", mark)
        box = self.wait_for_box()
        time.sleep(0.5)
        walk.picture("restore-no-device", box)
        # RESTORE is disabled while no band is there: a click on it does nothing.
        width, height = walk.geometry(box)[2:]
        walk.click_in(box, *right_button(width, height))
        time.sleep(1.0)
        self.assertFalse(log_lines(walk.home, "alert closed: EscapeHatch::initial-prompt"))

        plug_in(walk.home, "torvane-healthy")
        walk.wait_for_log("waiting for device to leave busy()", mark)
        time.sleep(1.0)
        walk.picture("restore-band-plugged-in", box)
        # The box answers no key: RESTORE is clicked, at the box's bottom right, until it takes
        # the click (it enables once the band is no longer busy).
        deadline = time.monotonic() + 30
        while not log_lines(walk.home, "alert closed: EscapeHatch::initial-prompt") and time.monotonic() < deadline:
            width, height = walk.geometry(box)[2:]  # the box fits the band's own text
            walk.click_in(box, *right_button(width, height))
            time.sleep(0.5)
        closed = log_lines(walk.home, "alert closed: EscapeHatch::initial-prompt")
        self.assertEqual(len(closed), 1, walk.home.log_text()[-3000:])
        self.assertTrue(closed[0].endswith("result 2"), closed)  # RESTORE
        walk.wait_for_log("setState ResettingDevice", mark)
        walk.wait_for_log("setState DeviceReady", mark, timeout=60)
        self.assertFalse(log_lines(walk.home, "escape-hatch cancelled"))


if __name__ == "__main__":
    unittest.main()
