"""A box that waits for the user outlives a minimise: on a desktop with a tray host and a stand-in
window manager that minimises, the main window is minimised while each kind of box is up. The
boxes leave the screen with the window and nothing answers them; a left click on the tray icon
(or a second start) brings the window back with the same boxes, the last one opened on top, and
the user's answer then does what it says and closes only its own box.

With LINKORA_WALK_COMPOSITED set, a compositor draws the display, and the boxes cast their soft
shadows as windows of their own: those leave the screen with their boxes and come back right
under them (the window's run on such a display, tests/program/walks/window.cmake)."""

import os
import re
import subprocess
import unittest

from programrun import TIME_FACTOR, assert_orderly_end, log_lines, plug_in, quiet_stretch, stop
from windowwalk import ABOUT, REPORT, RESTORE, Walk
from xdesktop import FakeDesktop, top_level_windows
from xdisplay import start_compositor

LEFT = "the main window leaves the desktop"
BACK = "the main window returns to the desktop"
PRESSED = "tray icon pressed (bring back)"
# Whatever a box, the program or its routines log as a box ends or the program goes.
ENDINGS = re.compile(r"alert closed: |version box closed|report box closed|escape-hatch cancelled|Sending error report|shutdown")

REQUIRED_OFFER = "AlertBox::firmware-update-required-for-this-software-version? device: %s"
OPTIONAL_OFFER = "AlertBox::install-optional-firmware-upgrade? device: %s"
SOFTWARE_OFFER = "AlertBox::download-optional-software-update?"
RESTORE_PROMPT = "EscapeHatch::initial-prompt"
# Pictures of the screen while the window is away and once it is back, where this names a folder.
PICTURES = os.environ.get("LINKORA_WALK_PICTURES")
COMPOSITED = bool(os.environ.get("LINKORA_WALK_COMPOSITED"))
# A box's shadow: four windows reaching this far outside the box and as far under its rim.
SHADOW_EDGE = SHADOW_RIM = 10


def shadow_areas(box):
    """Where the four windows of the shadow of a box at `box` (x, y, width, height) lie."""
    x, y, width, height = box
    e, r = SHADOW_EDGE, SHADOW_RIM
    return sorted([(x - e, y - e, e + r, height + 2 * e), (x + width - r, y - e, e + r, height + 2 * e),
                   (x + r, y - e, width - 2 * r, e), (x + r, y + height, width - 2 * r, e)])


class MinimisedBoxesWalk(unittest.TestCase):
    def setUp(self):
        self.rounds = 0  # minimises so far, for the pictures' names

    def start(self, *program_args, settings=None):
        """The program with a tray host and a stand-in desktop (which must be there before the
        program starts), the member service set with `settings` first."""
        walk = Walk.for_test(self, start_now=False, pictures=PICTURES)
        if COMPOSITED:
            # Before the program connects: the toolkit decides then whether windows blend.
            compositor = start_compositor(walk.display)
            self.addCleanup(compositor.wait)
            self.addCleanup(compositor.terminate)
        self.desktop = FakeDesktop(walk.display, with_tray=False)
        self.addCleanup(self.desktop.close)
        if settings:
            walk.service.control.settings(**settings)
        walk.start_program(*program_args)
        walk.wait_for_docked_icon()
        self.walk = walk
        return walk

    def wait_for_new_box(self, besides=()):
        walk = self.walk
        box = walk.wait_until(lambda: [b for b in walk.boxes() if b not in besides], "no box opened")[0]
        walk.settled(box)
        return box

    def open_from_tray_menu(self, item, shown_line, besides=()):
        mark = self.walk.log_mark()
        self.walk.open_tray_menu()
        self.walk.choose(item)
        if shown_line:
            self.walk.wait_for_log(shown_line, mark)
        return self.wait_for_new_box(besides)

    def shadows_right_under(self, boxes):
        """With a compositor: waits until each of `boxes` has its shadow's four windows right
        under it in the root's stacking order (blended ones, kept from the window manager, where
        the box's shadow lies), all over the main window; answers their ids."""
        walk = self.walk
        seen = []

        def look():
            windows = top_level_windows(walk.display)
            seen[:] = [windows]
            ids = [w.id for w in windows]
            main = walk.main_window()
            if main not in ids:
                return None
            shadows = []
            for box in boxes:
                if box not in ids:
                    return None
                place = ids.index(box)
                under = windows[place + 1:place + 5]
                if (sorted(w.area for w in under) != shadow_areas(windows[place].area)
                        or not all(w.mapped and w.override_redirect and w.depth == 32 for w in under)
                        or place + 4 >= ids.index(main)):
                    return None
                shadows += [w.id for w in under]
            return shadows

        try:
            return walk.wait_until(look, "the boxes' shadows are not right under them", timeout=10)
        except AssertionError as failure:
            raise AssertionError("the boxes %s are not each right over their shadow's four windows (above the main "
                                 "window %s); the root's windows, the topmost first: %s\n%s"
                                 % (boxes, walk.main_window(), seen, failure)) from None

    def minimise_and_bring_back(self, boxes, by_second_start=False):
        """Minimises the main window while `boxes` (the last one on top) are up: they leave the
        screen with it and nothing answers them; a left click on the tray icon (or a second
        start) brings the window back with the same boxes where they were, the last one on top
        where the user clicks. On a composited display the boxes' shadows leave and come back
        with them. Answers the boxes' windows as they are back, in the same order: away in the
        tray, a box gives up its native window and comes back in a new one."""
        walk = self.walk
        self.rounds += 1
        shadows = self.shadows_right_under(boxes) if COMPOSITED else []
        places = [walk.geometry(box) for box in boxes]
        mark = walk.log_mark()
        self.desktop.minimise(walk.main_window())
        walk.wait_for_log(LEFT, mark)
        walk.wait_until(lambda: not walk.boxes(), "a box stayed on the screen: %s" % walk.boxes())
        if shadows:
            walk.wait_until(lambda: not [w for w in top_level_windows(walk.display) if w.id in shadows and w.mapped],
                            "a box's shadow stayed on the screen")
        # The box was once answered within 30 ms of the minimise: a deliberate stretch in which
        # nothing may end.
        quiet_stretch(1.0)
        walk.picture("%s-%d-away" % (self._testMethodName, self.rounds))
        ended = [line for line in walk.home.log_text()[mark:].splitlines() if ENDINGS.search(line)]
        self.assertEqual(ended, [], "the minimise answered a box or ended the program")
        self.assertIsNone(walk.process.poll(), "the program ended")

        if by_second_start:
            second = walk.start_program(wait=False)
            self.addCleanup(stop, second)
            self.assertEqual(second.wait(20 * TIME_FACTOR), 0)
        else:
            # Given again only when the program logged no press of the icon (each one it takes).
            walk.click_until_taken(lambda: walk.click_in(walk.tray_icon(), 11, 11),
                                   lambda: PRESSED in walk.home.log_text()[mark:] or BACK in walk.home.log_text()[mark:])
        walk.wait_for_log(BACK, mark)
        boxes = walk.wait_until(lambda: self.boxes_at(places),
                                "the window did not come back with its boxes at %s: %s at %s"
                                % (places, walk.boxes(), [walk.geometry(b, gone_ok=True) for b in walk.boxes()]))
        top = boxes[-1]
        walk.settled(top)
        x, y, width, height = walk.geometry(top)
        walk.wait_until(lambda: walk.window_at(x + width // 2, y + height // 3) == top,
                        "the box opened last is not on top", timeout=5)
        if COMPOSITED:
            self.shadows_right_under(boxes)
        walk.picture("%s-%d-back" % (self._testMethodName, self.rounds))
        ended = [line for line in walk.home.log_text()[mark:].splitlines() if ENDINGS.search(line)]
        self.assertEqual(ended, [], "bringing the window back answered a box")
        return boxes

    def boxes_at(self, places):
        """The boxes on the screen, in the order of `places` (x, y, width, height), once the main
        window is back and there is one box at each of them and no other; None until then."""
        walk = self.walk
        if walk.main_window() is None:
            return None
        shown = {walk.geometry(box, gone_ok=True): box for box in walk.boxes()}
        if len(shown) != len(walk.boxes()) or sorted(shown, key=str) != sorted(places, key=str):
            return None
        return [shown[place] for place in places]

    def assert_running(self):
        self.assertIsNone(self.walk.process.poll(), "the program ended:\n" + self.walk.home.log_text()[-2000:])

    # --- the device's prompts ------------------------------------------------------------------

    def test_a_device_prompt_waits_through_a_minimise_for_the_users_answer(self):
        # scenario, the box's text key, the key that answers it, its result, what the answer
        # does (a log line it leads to, or the program's end), and what the program starts with
        # and the service offers
        cases = (
            ("torvanese-fw-mandatory", REQUIRED_OFFER, "Return", 2, "doUpdate: firmware upgraded", (), None),
            ("torvanese-fw-mandatory", REQUIRED_OFFER, "Escape", 1, "quit", (), None),
            ("torvane-fw-optional", OPTIONAL_OFFER, "Return", 2, "doUpdate: firmware upgraded", (), None),
            ("torvane-healthy", SOFTWARE_OFFER, "Escape", 1, "later", ("--disable-firmware-update=1",),
             {"offerSoftwareUpdate": "optional"}),
        )
        for scenario, text_key, key, result, effect, args, settings in cases:
            with self.subTest(scenario=scenario, answer=key):
                walk = self.start(*args, settings=settings)
                plug_in(walk.home, scenario)
                walk.wait_for_log("alert shown: " + text_key, timeout=60)
                box = self.wait_for_new_box()
                box, = self.minimise_and_bring_back([box])

                self.assertEqual(walk.answer_box_with_key(text_key, key), [result])
                if effect == "quit":
                    try:
                        self.assertEqual(walk.process.wait(15 * TIME_FACTOR), 0)
                    except subprocess.TimeoutExpired:
                        self.fail("QUIT did not end the program:\n" + walk.home.log_text()[-1500:])
                    assert_orderly_end(self, walk.home.log_text())
                elif effect == "later":
                    quiet_stretch(1.0)
                    self.assertNotIn("Starting SW update", walk.home.log_text())
                    self.assert_running()
                else:
                    walk.wait_for_log(effect, timeout=90)
                    self.assert_running()
                self.assertEqual(len(log_lines(walk.home, "alert shown: " + text_key)), 1)
                self.doCleanups()

    # --- the window's own boxes ------------------------------------------------------------------

    def test_the_windows_boxes_wait_through_a_minimise_and_each_answer_closes_only_its_own_box(self):
        walk = self.start()
        reports = walk.service.control.error_reports

        # The report box alone: SEND sends once.
        report = self.open_from_tray_menu(REPORT, None)
        report, = self.minimise_and_bring_back([report])
        before = len(reports())
        walk.click_box_control(report, "right")
        walk.wait_until(lambda: len(reports()) > before, "the member service got no error report")
        walk.wait_until(lambda: report not in walk.boxes(), "the report box stayed open")
        quiet_stretch(1.0)
        self.assertEqual(len(reports()), before + 1)

        # The version box alone: OK closes it.
        mark = walk.log_mark()
        version = self.open_from_tray_menu(ABOUT, "version box shown")
        version, = self.minimise_and_bring_back([version])
        walk.close_box(version, "right")
        walk.wait_for_log("version box closed: result ", mark)
        self.assertNotIn("version box closed: result 0", walk.home.log_text()[mark:])

        # The report box over the version box: Return sends once and leaves the version box.
        mark = walk.log_mark()
        version = self.open_from_tray_menu(ABOUT, "version box shown")
        report = self.open_from_tray_menu(REPORT, None, besides=[version])
        version, report = self.minimise_and_bring_back([version, report])
        before = len(reports())
        walk.key_on(report, "Return")
        walk.wait_until(lambda: len(reports()) > before, "the member service got no error report")
        walk.wait_until(lambda: walk.boxes() == [version], "the boxes left are %s" % walk.boxes())
        quiet_stretch(1.0)
        self.assertEqual(len(reports()), before + 1)
        self.assertNotIn("version box closed", walk.home.log_text()[mark:])
        self.assertEqual(walk.boxes(), [version])
        walk.close_box(version, "right")
        walk.wait_for_log("version box closed: result ", mark)
        self.assertNotIn("version box closed: result 0", walk.home.log_text()[mark:])

        # The restore prompt, with the report box over it: Escape cancels the report alone,
        # then the prompt's own Cancel cancels the prompt.
        mark = walk.log_mark()
        prompt = self.open_from_tray_menu(RESTORE, "alert shown: " + RESTORE_PROMPT)
        report = self.open_from_tray_menu(REPORT, None, besides=[prompt])
        prompt, report = self.minimise_and_bring_back([prompt, report])
        before = len(reports())
        walk.key_on(report, "Escape")
        walk.wait_until(lambda: walk.boxes() == [prompt], "the boxes left are %s" % walk.boxes())
        quiet_stretch(1.0)
        self.assertEqual(len(reports()), before, "Escape sent a report")
        self.assertNotIn("escape-hatch cancelled", walk.home.log_text()[mark:])
        self.assertEqual(walk.boxes(), [prompt])

        # The restore prompt alone, brought back by a second start: its Cancel answers it.
        prompt, = self.minimise_and_bring_back([prompt], by_second_start=True)
        walk.key_on(prompt, "Escape")
        walk.wait_for_log("alert closed: %s result 1" % RESTORE_PROMPT, mark)
        walk.wait_until(lambda: not walk.boxes(), "a box stayed open: %s" % walk.boxes())
        self.assert_running()


if __name__ == "__main__":
    unittest.main()
