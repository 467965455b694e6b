"""The program's web actions on a desktop where no web browser can be started: the waiting
window's web-site and help buttons, a watch's "Sign in" without a member, a band's member page
and the about box's credits, the charger's PAIR and the first-use pictures' LOGIN. Each tells
the user once, in a box that shows the page's address to copy; PAIR comes back; LOGIN's address
carries the band's token. The program speaks the language of the locale the walk is started in
(tools/pictures.sh walks it in English, German and Japanese).

With LINKORA_PICTURES_DIR set, each box is saved there as it shows."""

import os
import re
import unittest
import urllib.parse

from programrun import log_lines, plug_in, wait
from windowwalk import Walk

PICTURES = os.environ.get("LINKORA_PICTURES_DIR")
# The browser the program starts is a program that is nowhere on the desktop.
NO_BROWSER = {"LINKORA_BROWSER": "no-web-browser-installed"}
BOX_KEY = "AlertBox::page-not-opened,no-browser"
ADDRESS_FIELD = "page-address"
# Where a tab shows in the open main window: what a click on a side-menu button changes.
TAB_AREA = (238, 65, 721 - 238, 329)
FIRST_USE_TITLE = "^First Use Screen$"
# Pucks that have seen the greeting already: no welcome box comes first.
GREETED = {"device.sensor.1.seen-first-use": True, "device.sensor.2.seen-first-use": True}


class NoBrowserWalk(unittest.TestCase):
    """One program run per case, with no browser to start, against the local member service."""

    def setUp(self):
        self.walk = Walk.for_test(self, pictures=PICTURES, with_tray=False, environment=NO_BROWSER, start_timeout=60)
        self.home = self.walk.home

    def told(self, mark, picture, timeout=60.0):
        """The box that says the page was not opened, once it shows after `mark`: it is
        pictured, its address read, and it is closed with OK. Returns the address."""
        walk = self.walk
        walk.wait_for_log("alert shown: " + BOX_KEY, mark, timeout)
        box = walk.wait_until(lambda: [b for b in walk.boxes() if walk.controls_where(name=ADDRESS_FIELD, window=b)],
                              "the box shows no address")[0]
        walk.settled_picture(picture, box)
        self.assertEqual(walk.cut_texts(), [], "texts cut in %s" % picture)
        address = walk.control_where(name=ADDRESS_FIELD, window=box)["text"]
        walk.close_box(box)
        shown = [line for line in self.home.log_text()[mark:].splitlines() if "alert shown: " + BOX_KEY in line]
        self.assertEqual(len(shown), 1, "told once: %s" % shown)
        self.assertIn("no browser could be started", self.home.log_text()[mark:])
        return address

    def origin(self):
        """The member service's origin as the pages' addresses start."""
        address = urllib.parse.urlsplit(self.walk.service.base)
        return "%s://%s" % (address.scheme, address.netloc)

    def open_drawer(self, scenario, attributes=None):
        walk = self.walk
        mark = walk.log_mark()
        plug_in(self.home, scenario, attributes=attributes)
        walk.wait_for_pass_end(mark)
        return walk.open_drawer_with_its_button()

    # ------------------------------------------------------------------------------------------
    def test_the_waiting_windows_web_site_and_help(self):
        walk = self.walk
        walk.wait_for_main_window()
        for button, picture, path in (("MainWindow::web-site", "web-site", "/"),
                                      ("MainWindow::help", "help", "/vornnet/support")):
            with self.subTest(button=button):
                mark = walk.log_mark()
                walk.click_control_where(name=button)
                self.assertEqual(self.told(mark, "no-browser-" + picture), self.origin() + path)

    def test_a_watchs_sign_in_without_a_member(self):
        walk = self.walk
        window = self.open_drawer("kestrow-runs")
        walk.show_tab(window, "MainWindow::profile", "profile", TAB_AREA)
        mark = walk.log_mark()
        walk.click_control_where(kind="VornLoginButton")
        address = self.told(mark, "no-browser-sign-in")
        token = self.walk.service.control.secrets()["tokens"][-1]
        self.assertTrue(address.endswith("/" + token), address)
        # A sign-in whose page never opened starts no checks for it: those that run are the
        # ones every watch without a member has from its plug-in on, which also notice a
        # sign-in made by hand at the copied address.
        started = [line for line in self.home.log_text()[mark:].splitlines() if "Starting SportDevice web checks" in line]
        self.assertEqual(started, [], "web checks started for a page that never opened")

    def test_a_bands_member_page_and_the_credits(self):
        walk = self.walk
        window = self.open_drawer("torvane-healthy")
        walk.show_tab(window, "MainWindow::profile", "profile", TAB_AREA)
        mark = walk.log_mark()
        walk.click_control_where(kind="WebLink", inside="edit-profile-link")
        self.assertTrue(self.told(mark, "no-browser-member-page").startswith(self.origin() + "/"))

        # The credits in the about box: told over the box, which stays open.
        about = walk.open_version_box()
        mark = walk.log_mark()
        walk.click_control_where(text=walk.translated("VersionBox::CREDITS"), window=about)
        self.assertEqual(self.told(mark, "no-browser-credits"), self.origin() + "/members/credits")
        self.assertIn(about, walk.boxes(), "the about box closed with the one over it")
        walk.close_box(about)

    def test_the_chargers_pair_comes_back(self):
        walk = self.walk
        mark = walk.log_mark()
        plug_in(self.home, "zylbase-two-pucks", name="charger", attributes=GREETED)
        walk.wait_for_log("setState DeviceReady", mark)
        walk.click_control_where(text=walk.translated_parts("MainWindow::v%s"), kind="VornLabelButton")
        about = walk.wait_for_box()
        mark = walk.log_mark()
        walk.click_control_where(name="pair", window=about)
        address = self.told(mark, "no-browser-pair")
        token = self.walk.service.control.secrets()["tokens"][-1]
        self.assertTrue(address.endswith("/" + token), address)
        # Nobody can confirm the PIN on a page that never opened: the pairing ends at once,
        # the about box stays with PAIR offered again, and the PIN's status is not asked for.
        walk.wait_until(lambda: walk.control_where(name="pair", window=about)["enabled"], "PAIR stayed greyed")
        self.assertIn(about, walk.boxes())
        self.assertFalse(log_lines(self.home, "paring: getting verified PIN"))
        walk.settled_picture("no-browser-pair-again", about)
        walk.close_box(about)

    def test_the_first_use_login_carries_the_bands_token(self):
        walk = self.walk
        plug_in(self.home, "torvane-new")
        box = walk.wait_until(lambda: (walk.windows(name=FIRST_USE_TITLE) or [None])[0], "no first-use pictures",
                              timeout=60)
        walk.settled(box)
        for _ in range(2):
            walk.click_control_where(text=walk.translated("ButtonText::NEXT"), kind="VornBlackButton", window=box)
        mark = walk.log_mark()
        walk.click_control_where(text=walk.translated("FirstUse::LOGIN"), kind="VornBlackButton", window=box)
        # The set-up page signs the member in with a token made from the band's identity: with
        # it the page is asked for at once; a band without one yet has its page asked for as
        # soon as it has, which the pictures hold back until they are closed.
        if not wait(lambda: BOX_KEY in self.home.log_text()[mark:], 15):
            walk.click_control_where(name="close", window=box)
        address = self.told(mark, "no-browser-login", timeout=90)
        self.assertRegex(address, r"/setup/[^/]+$")
        self.assertFalse([line for line in log_lines(self.home, "launch to <") if re.search(r"/setup/>$", line)],
                         "a set-up page without its token")


if __name__ == "__main__":
    unittest.main()
