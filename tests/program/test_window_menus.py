"""The program's menu and the window's own buttons where the other walks do not go, walked with
the mouse and keyboard on an X server with a real tray host: the menu from the tray icon and
the header while a box is up (the restore prompt waiting for a device, the version box, an
alert), its Report and Quit items, the late release of the press that opened it, its Restore
after a device was taken up, Ctrl+Q, the waiting window's caption and its web-site and
help buttons, and the version box's firmware line with the watch's GPS patch.

Pictures of the steps are saved when LINKORA_WALK_PICTURES names a folder."""

import os
import subprocess
import sys
import time
import unittest
import urllib.parse

from programrun import assert_orderly_end, log_lines, plug_in, unplug
from programrun import wait as wait_for_condition
from windowwalk import ABOUT, HEADER_SPOT, MENU_ITEMS, QUIT, REPORT, RESTORE, Walk
from xdesktop import search_windows

PICTURES = os.environ.get("LINKORA_WALK_PICTURES")
# How many menus are opened and dismissed over the stacked boxes in all (half over each pair of
# boxes, every other one from the header): a fault once showed in 6 of 158 dismissals on a busy
# machine.
MENU_DISMISSALS = int(os.environ.get("LINKORA_MENU_DISMISSALS") or 20)
# Where the pointer rests while the screen is read: off every box and menu, on the main window
# beside them (window coordinates). On the desktop it would take the program's focus away (no
# window manager: the focus follows the pointer), and the toolkit hides a menu opened then.
OFF_THE_BOXES = (20, 140)

# How late the release of the press that opened a menu comes: far past the toolkit's own
# allowance for it (a quarter second), as a busy machine delivered it.
LATE_RELEASE_S = 1.0

# What the menu shows while a box is up: About and Restore are off, Report and Quit stay on.
UNDER_A_BOX = {"About": False, "Report": True, "Restore": False, "Quit": True}

# The waiting window's footer buttons, by their names.
WAITING_WEB_SITE, WAITING_HELP = "MainWindow::web-site", "MainWindow::help"
# Where the waiting window's caption goes: centred under its picture, dark grey text.
CAPTION_BAND = range(357, 357 + 30)
CAPTION_INK = 80
# A first-generation band's window: its side menu's entries by their names, and where the side
# menu is looked at (window coordinates), with the pointer on an empty spot of the header.
SIDE_MENU_ENTRIES = ("MainWindow::daily-goal", "MainWindow::customize", "MainWindow::time-date", "MainWindow::profile")
SIDE_MENU_WIDTH, SIDE_MENU_ROWS = 146, (66, 300)
AWAY_FROM_THE_FOOTER = (400, 30)
# Where the version box's lines of text are read: from their left edge, above the buttons.
VERSION_TEXT_LEFT, VERSION_BUTTON_ROOM, TEXT_INK = 24, 80, 180
# How far a box's corner may differ from the window just beside it (per colour channel).
CORNER_SHADE_STEP = 3


class WindowMenusWalk(unittest.TestCase):
    def start(self):
        self.walk = Walk.for_test(self, pictures=PICTURES)
        self.walk.wait_for_docked_icon()
        return self.walk

    # --- steps -------------------------------------------------------------------------------

    def wait_for_box(self, besides=()):
        return self.walk.wait_until(lambda: [b for b in self.walk.boxes() if b not in besides], "no box opened")[0]

    def origin(self):
        """The member service's origin as the program's catalogue gives it (never one in the code)."""
        address = urllib.parse.urlsplit(self.walk.service.base)
        return "%s://%s" % (address.scheme, address.netloc)

    def send_report(self, under=(), key=None, picture="report-box"):
        """The error-report box is up (over the boxes `under`), the window a click on its SEND
        reaches: SEND, clicked or with `key` ("Return") while the pointer is over the box; the
        member service gets the report and the box goes, leaving the boxes under it."""
        walk = self.walk
        reports_before = len(walk.service.control.error_reports())
        box = self.wait_for_box(besides=under)
        send = walk.box_buttons(box)[-1]
        walk.wait_until(lambda: walk.window_at(*walk.middle(send)) == box,
                        "%s: the report box is not on top where its SEND is, window %s is"
                        % (picture, walk.window_at(*walk.middle(send))),
                        timeout=5)
        walk.picture(picture)
        if key is None:
            walk.click_at(*walk.middle(send))
        else:
            walk.key(key)  # the pointer rests on SEND: the keyboard follows it
        walk.wait_until(lambda: len(walk.service.control.error_reports()) > reports_before,
                        "the member service got no error report")
        walk.wait_until(lambda: box not in walk.boxes(), "the report box stayed open")
        self.assertEqual([b for b in walk.boxes()], list(under))

    def open_report_over(self, under):
        """Report from the tray menu over the box `under`: the report box, once it shows."""
        self.walk.open_tray_menu()
        self.walk.choose(REPORT)
        return self.wait_for_box(besides=[under])

    def check_menus_under(self, box, name):
        """The menu opens from the tray icon and from the header with the box up, shown as a
        box wants it; the box stays."""
        walk = self.walk
        for opener, place in ((walk.open_tray_menu, "tray"), (walk.open_header_menu, "header")):
            with self.subTest(box=name, menu=place):
                menu = opener("%s-%s-menu" % (name, place))
                shown = walk.menu_items_enabled(menu)
                self.assertEqual({item: shown[item] for item in UNDER_A_BOX}, UNDER_A_BOX, shown)
                walk.dismiss_menu()
                self.assertIn(box, walk.boxes())

    def assert_corners_show_what_is_behind(self, box):
        """On this desktop without a compositor, the box's rounded corners show the window
        under them (as the screen shows just beside the box), not black."""
        x, y, width, height = self.walk.geometry(box)
        _, _, pixel = self.walk.pixels()
        for corner, beside in (((x, y), (x - 2, y)), ((x + width - 1, y), (x + width + 1, y)),
                               ((x, y + height - 1), (x - 2, y + height - 1)),
                               ((x + width - 1, y + height - 1), (x + width + 1, y + height - 1))):
            with self.subTest(corner=corner):
                self.assertNotEqual(pixel(*beside), (0, 0, 0), "the box does not lie over the window")
                # Two pixels apart the window's shading may step by a level or two; a black or
                # stale corner differs by far more.
                self.assertLessEqual(max(abs(a - b) for a, b in zip(pixel(*corner), pixel(*beside))),
                                     CORNER_SHADE_STEP, (pixel(*corner), pixel(*beside)))

    def text_line_tops(self, box):
        """The top rows of the box's lines of dark text, from the top (its buttons excluded)."""
        width, height, pixel = self.walk.pixels(box)
        inked = [any(max(pixel(x, y)) < TEXT_INK for x in range(VERSION_TEXT_LEFT, width - 40, 2))
                 for y in range(height - VERSION_BUTTON_ROOM)]
        return [y for y in range(1, len(inked)) if inked[y] and not any(inked[max(0, y - 4):y])]

    def clipboard(self):
        found = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=self.walk.env(), capture_output=True,
                               text=True, timeout=10)
        return found.stdout if found.returncode == 0 else None

    # --- walks -------------------------------------------------------------------------------

    def test_the_menu_opens_over_every_box_report_sends_and_quit_ends_the_program(self):
        walk = self.start()

        # No box: the tray's Report sends an error report.
        menu = walk.open_tray_menu("no-box-menu")
        self.assertTrue(walk.menu_items_enabled(menu)["Report"])
        walk.choose(REPORT)
        self.send_report()

        # The restore prompt, waiting for a device: Report still sends, from over the box.
        mark = walk.log_mark()
        walk.open_tray_menu()
        walk.choose(RESTORE)
        walk.wait_for_log("alert shown: EscapeHatch::initial-prompt", mark)
        restore = self.wait_for_box()
        self.assert_corners_show_what_is_behind(restore)
        self.check_menus_under(restore, "restore-prompt")
        # The report box over the prompt: the menu opens over both, and the report still sends.
        report = self.open_report_over(restore)
        self.check_menus_under(report, "report-over-restore-prompt")
        self.send_report(under=[restore])
        walk.key_on(restore, "Escape")  # CANCEL
        walk.wait_for_log("alert closed: EscapeHatch::initial-prompt result 1", mark)

        # The version box of a watch: its firmware line names the GPS patch too (read as a
        # user copies it).
        mark = walk.log_mark()
        plug_in(walk.home, "kestrow-runs")
        walk.wait_for_log("setState DeviceReady", mark, timeout=60)
        walk.open_tray_menu()
        walk.choose(ABOUT)
        walk.wait_for_log("version box shown", mark)
        version = self.wait_for_box()
        walk.picture("version-box", version)
        # The firmware line and the GPS line under it keep the pitch of the serial number's
        # line that follows (the lines: software, firmware, GPS, serial, copyright).
        tops = self.text_line_tops(version)
        self.assertEqual(len(tops), 5, tops)
        pitches = [tops[2] - tops[1], tops[3] - tops[2]]
        self.assertLessEqual(max(pitches) - min(pitches), 3, "device line tops %s" % tops)
        self.check_menus_under(version, "version-box")
        # The firmware line (with the GPS patch under it): the catalogue's text with the device and
        # its firmware in it.
        walk.click_control_where(text=walk.translated_parts("VersionBox::device: %s firmware: %s"),
                                 kind="VersionTextEditor", window=version)
        walk.key("ctrl+a", "ctrl+c")
        line = walk.wait_until(self.clipboard, "nothing was copied")
        self.assertRegex(line.strip(), r"^Kestrow firmware: \w+\nGPS data version: GPS [\d.]+$")
        walk.key_on(version, "alt+F4")
        walk.wait_for_log("version box closed", mark)

        # An alert: the menu's Quit ends the program from over it.
        mark = walk.log_mark()
        unplug(walk.home, "kestrow-runs")
        walk.wait_for_log("setState NoDevice", mark, timeout=30)
        plug_in(walk.home, "torvane-faulty")
        walk.wait_for_log("alert shown: AlertBox::device-not-responding", mark, timeout=60)
        alert = self.wait_for_box()
        self.check_menus_under(alert, "alert")
        walk.open_tray_menu()
        walk.choose(QUIT)
        self.assertEqual(walk.process.wait(20), 0)
        assert_orderly_end(self, walk.home.log_text())

    def test_a_report_over_another_box_stays_on_top_and_sends_after_a_menu_closed_over_it(self):
        """The report box over the restore prompt, then over the version box: the tray menu or
        the header's opened over both and dismissed leaves the report box on top, where SEND
        (a click, or Return) sends the report."""
        walk = self.start()
        rounds = (
            # the box under the report, how it opens from the menu and the log line it gives
            (RESTORE, "alert shown: EscapeHatch::initial-prompt",
             # the menu dismissed over both boxes, and how SEND is given
             ((walk.open_tray_menu, None), (walk.open_header_menu, "Return"))),
            (ABOUT, "version box shown", ((walk.open_tray_menu, "Return"), (walk.open_header_menu, None))),
        )
        for item, shown, menus in rounds:
            mark = walk.log_mark()
            walk.open_tray_menu()
            walk.choose(item)
            walk.wait_for_log(shown, mark)
            under = self.wait_for_box()
            # One round after the other: a report box left open would hold up the next.
            for opener, key in menus:
                name = "%s-%s-%s" % ("restore" if item == RESTORE else "version", opener.__name__, key or "click")
                self.open_report_over(under)
                opener()
                walk.dismiss_menu()
                self.send_report(under=[under], key=key, picture=name)
            walk.close_box(under, "right" if item == ABOUT else "second")  # OK, or CANCEL of the prompt
            walk.wait_until(lambda: not walk.boxes(), "a box stayed open")

    def test_after_each_menu_dismissed_over_stacked_boxes_the_screen_shows_the_report_box_on_top(self):
        """The report box over the restore prompt, then over the version box: after each menu
        opened over both and dismissed with Escape, with the pointer parked off the boxes, the
        screen shows the report box as it showed before any menu: not the box beneath it, nor a
        strip of the menu's edge."""
        walk = self.start()
        for item, shown in ((RESTORE, "alert shown: EscapeHatch::initial-prompt"), (ABOUT, "version box shown")):
            mark = walk.log_mark()
            walk.open_tray_menu()
            walk.choose(item)
            walk.wait_for_log(shown, mark)
            under = self.wait_for_box()
            report = self.open_report_over(under)
            walk.settled(report)
            area = walk.geometry(report)
            walk.move_pointer(walk.main_window(), *OFF_THE_BOXES)
            reference = walk.area_snapshot(area)
            name = "restore" if item == RESTORE else "version"
            walk.picture("dismissals-%s-reference" % name)
            openers = (walk.open_tray_menu, walk.open_header_menu)
            for dismissal in range(MENU_DISMISSALS // 2):
                openers[dismissal % 2]()
                walk.dismiss_menu()
                walk.move_pointer(walk.main_window(), *OFF_THE_BOXES)
                self.assertEqual(walk.boxes(), [under, report],
                                 "after dismissal %d a box went\n%s" % (dismissal, walk.home.log_text()[-3000:]))
                if not wait_for_condition(lambda: walk.area_snapshot(area) == reference, 5.0):
                    walk.picture("dismissals-%s-%d-stale" % (name, dismissal))
                    stacking = search_windows(walk.display, "--onlyvisible", "--name", ".")
                    tree = subprocess.run(["xwininfo", "-root", "-children"], env=walk.env(), capture_output=True,
                                          text=True, timeout=30).stdout
                    self.fail("after dismissal %d (%s menu) over the %s box the screen does not show the report box %s "
                              "as before (the box under it: %s), window %s takes the clicks there\n%s\n%s"
                              % (dismissal, "tray" if dismissal % 2 == 0 else "header", name, report, under,
                                 walk.window_at(area[0] + area[2] // 2, area[1] + area[3] // 2), stacking, tree))
            print("%d menus dismissed over the %s box, the report box shown as before after each"
                  % (MENU_DISMISSALS // 2, name), file=sys.stderr)
            walk.key_on(report, "Escape")
            walk.wait_until(lambda: walk.boxes() == [under], "the report box stayed open")
            walk.close_box(under, "right" if item == ABOUT else "second")
            walk.wait_until(lambda: not walk.boxes(), "a box stayed open")

    def test_the_release_of_the_press_that_opened_the_menu_chooses_only_an_item_moved_onto(self):
        """The right button pressed on the tray icon or the header opens the menu and comes up a
        second later. Let go where it was pressed, it chooses nothing and the menu stays open
        (it once chose About, the row under the pointer); moved onto Report first, it chooses
        Report."""
        walk = self.start()
        openers = (("tray", walk.tray_icon, (11, 11)), ("header", walk.main_window, HEADER_SPOT))
        for place, window, spot in openers:
            for moved_onto in (None, REPORT):
                case = "%s menu, released %s" % (place, "on " + MENU_ITEMS[moved_onto] if moved_onto is not None
                                                  else "where pressed")
                mark = walk.log_mark()
                menu = walk.press_open_menu(window(), *spot)
                if moved_onto is not None:
                    walk.point_at(menu, moved_onto)
                    walk.wait_until(lambda: walk.is_highlighted(menu, moved_onto),
                                    "%s: the row under the held button never showed highlighted" % case)
                time.sleep(LATE_RELEASE_S)  # the late release itself, not a wait for the program
                walk.xdotool("mouseup", 3)
                if moved_onto is not None:
                    walk.wait_for_log("menu item %d chosen" % (moved_onto + 1), mark)
                    walk.wait_for_log("report box shown", mark)
                    walk.key_on(self.wait_for_box(), "Escape")
                    walk.wait_for_log("report box closed", mark)
                    walk.wait_until(lambda: not walk.boxes(), "%s: the report box stayed open" % case)
                    continue
                # The program read the release before a later move of the pointer: a row that
                # the move highlights in a menu still open shows that the release chose nothing.
                walk.point_at(menu, ABOUT)
                walk.wait_until(lambda: walk.menu_window() != menu or walk.is_highlighted(menu, ABOUT),
                                "%s: the menu never answered the pointer" % case)
                if walk.menu_window() != menu:
                    # The choice is logged just after the menu goes: its line says what was chosen.
                    wait_for_condition(lambda: "menu item" in walk.home.log_text()[mark:], 5.0)
                chosen = [line for line in walk.home.log_text()[mark:].splitlines() if "menu item" in line]
                self.assertEqual(chosen, [], "%s: the release chose an item" % case)
                self.assertEqual(walk.menu_window(), menu, "%s: the menu closed" % case)
                walk.dismiss_menu()
                self.assertEqual(walk.boxes(), [], case)

    def test_the_icon_names_the_program_while_the_pointer_rests_on_it(self):
        """The tip goes when the pointer leaves the icon, and with a press on it: the menu
        that the press opens shows alone."""
        walk = self.start()
        x, y, width, height = walk.geometry(walk.tray_icon())
        on_the_icon = (x + width // 2, y + height // 2)
        self.assertEqual(walk.tip_texts_at(*on_the_icon), ["VornNet Linkora"])
        walk.picture("icon-tip")
        walk.move_pointer(walk.main_window(), *OFF_THE_BOXES)
        walk.wait_for_no_tip("after the pointer left the icon")
        walk.tip_texts_at(*on_the_icon)
        mark = walk.log_mark()
        walk.xdotool("click", "3")
        walk.wait_for_log("menu opened", mark)
        walk.wait_until(walk.menu_window, "the menu never showed")
        walk.wait_for_no_tip("with the menu open")
        walk.dismiss_menu()

    def test_restore_is_shown_off_once_a_device_was_taken_up_and_unplugged(self):
        """Restore is offered while the program waits for its first device. Once a band has been
        taken up the program no longer answers it, so after the band is unplugged and the window
        waits again the menu shows Restore off, from the tray icon and from the header."""
        walk = self.start()
        self.assertTrue(walk.menu_items_enabled(walk.open_tray_menu("restore-before-a-device"))["Restore"])
        walk.dismiss_menu()
        mark = walk.log_mark()
        plug_in(walk.home, "torvane-healthy")
        walk.wait_for_pass_end(mark)
        walk.unplug_and_wait("torvane-healthy")
        for opener, place in ((walk.open_tray_menu, "tray"), (walk.open_header_menu, "header")):
            with self.subTest(menu=place):
                shown = walk.menu_items_enabled(opener("restore-after-unplug-%s-menu" % place))
                self.assertFalse(shown["Restore"], shown)
                self.assertTrue(shown["About"], shown)
                walk.dismiss_menu()

    def test_while_a_band_is_set_up_only_the_version_label_and_factory_reset_answer(self):
        walk = self.start()
        # No first-use pictures, so the set-up screen is the first thing the band gets.
        walk.service.control.set_fault("first-use", status=404)
        mark = walk.log_mark()
        plug_in(walk.home, "torvane-new")
        walk.wait_for_log("transitioning from imprinting state Fresh to DinGenerated", mark, timeout=60)
        window = walk.main_window()
        walk.wait_until(lambda: walk.home.opened_pages(), "the set-up page never opened")
        pages = len(walk.home.opened_pages())

        def side_menu():
            walk.xdotool("mousemove", "--window", window, *AWAY_FROM_THE_FOOTER)
            width, _, pixel = walk.pixels(window)
            return [pixel(x, y) for y in range(*SIDE_MENU_ROWS) for x in range(0, SIDE_MENU_WIDTH, 3)]

        # The side menu's entries show through, but none of them opens its tab.
        walk.picture("set-up-side-menu", window)
        before = side_menu()
        for entry in SIDE_MENU_ENTRIES:
            walk.click_control_where(name=entry)
        changed = sum(1 for a, b in zip(side_menu(), before) if a != b)
        self.assertEqual(changed, 0, "a side menu entry answered during the set-up")

        # The version label opens the version box.
        walk.click_control_where(text=walk.translated_parts("MainWindow::v%s"), kind="VornLabelButton")
        walk.wait_for_log("version box shown", mark)
        version = self.wait_for_box()
        walk.key_on(version, "alt+F4")
        walk.wait_for_log("version box closed", mark)
        walk.wait_until(lambda: not walk.boxes(), "the version box stayed open")

        # The factory-reset button asks first; CANCEL leaves the band alone.
        reset_mark = walk.log_mark()
        walk.click_control_where(text=walk.translated("MainWindow::factory-reset"), kind="AutowrapButton")
        walk.wait_for_log("alert shown: ", reset_mark)
        walk.key_on(self.wait_for_box(), "Escape")
        walk.wait_for_log("alert closed: ", reset_mark)
        self.assertNotIn("reset to factory defaults requested", walk.home.log_text()[reset_mark:])

        # Nothing else was opened, and the set-up screen is still there.
        self.assertEqual(len(walk.home.opened_pages()), pages, walk.home.opened_pages())
        self.assertNotIn("the set-up screen goes", walk.home.log_text()[mark:])

    def test_ctrl_q_quits_from_the_window_and_from_an_alert(self):
        for with_alert in (False, True):
            with self.subTest(with_alert=with_alert):
                walk = self.start()
                target = walk.main_window()
                if with_alert:
                    mark = walk.log_mark()
                    plug_in(walk.home, "torvane-faulty")
                    walk.wait_for_log("alert shown: AlertBox::device-not-responding", mark, timeout=60)
                    target = self.wait_for_box()
                walk.key_on(target, "ctrl+q")
                self.assertEqual(walk.process.wait(20), 0)
                # The program ended the alert on its way out (result 0): no button answered it.
                closed = log_lines(walk.home, "alert closed: ")
                self.assertTrue(all(line.endswith(" result 0") for line in closed), closed)
                self.doCleanups()

    def test_the_waiting_window_says_connect_your_device_under_its_picture(self):
        walk = self.start()
        window = walk.main_window()
        walk.picture("waiting-window", window)
        width, _, pixel = walk.pixels(window)
        ink = [(x, y) for y in CAPTION_BAND for x in range(width // 4, 3 * width // 4) if max(pixel(x, y)) < CAPTION_INK]
        # A line of text leaves hundreds of dark pixels; the picture alone leaves none there.
        self.assertGreater(len(ink), 300, "no caption under the picture")
        self.assertLess(abs((min(x for x, _ in ink) + max(x for x, _ in ink)) / 2 - width / 2), 20, "not centred")

    def test_the_window_corners_show_the_desktop_with_the_drawer_open_and_shut(self):
        walk = self.start()
        walk.paint_desktop()
        window = walk.main_window()
        walk.painted(window)
        walk.picture("corners-drawer-open")
        self.assertEqual(walk.corners_hiding_the_desktop(window), [], "drawer open")
        # A band's pass shuts the drawer after its upload: the window is shaped anew at the
        # height it slid to.
        mark = walk.log_mark()
        plug_in(walk.home, "torvane-healthy")
        walk.wait_for_pass_end(mark)
        walk.wait_for_value(lambda: walk.geometry(window)[3], lambda height: height == walk.DRAWER_SHUT_HEIGHT,
                            "the drawer never shut")
        walk.settled(window)
        walk.picture("corners-drawer-shut")
        self.assertEqual(walk.corners_hiding_the_desktop(window), [], "drawer shut")

    def test_the_waiting_window_opens_the_web_site_and_the_general_help(self):
        walk = self.start()
        for button, page in ((WAITING_WEB_SITE, self.origin() + "/"), (WAITING_HELP, self.origin() + "/vornnet/support")):
            with self.subTest(page=page):
                before = len(walk.home.opened_pages())
                walk.click_control_where(name=button)
                walk.wait_until(lambda: len(walk.home.opened_pages()) > before, "no page opened")
                self.assertEqual(walk.home.opened_pages()[before:], [page])


if __name__ == "__main__":
    unittest.main()
