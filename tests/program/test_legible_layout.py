"""Every text the program shows fits where it is shown, in the language whose words run longest
(German) and in those whose glyphs stand tallest (Japanese, Chinese, Korean): each family plugged in, its window
with the drawer shut and open, every tab of its side menu and its version box, read from the
program's own layout report (a text whose glyphs reach past what is visible of its component,
or a label shortened to an ellipsis, is cut), and the watch's try-it bubble, which reaches over
the side menu, covers none of its entries' texts. In German and Japanese also every alert,
update prompt and status message of the program's snapshot cycle.

Pictures of each step are saved when LINKORA_WALK_PICTURES names a folder."""

import os
import unittest

from programrun import plug_in, run_side_by_side, unplug
from snapshotcycle import SNAPSHOT_ARGUMENTS, answer, walk_the_cycle
from windowwalk import Walk

PICTURES = os.environ.get("LINKORA_WALK_PICTURES")
LANGUAGES = ("de", "ja", "zh_CN", "ko")
SCENARIOS = ("torvane-healthy", "torvanese-healthy", "kestrow-runs", "dalrit-sync", "zylbase-two-pucks")


def cut_texts_of_every_screen(language):
    """[(scenario, screen, window title, kind, text, how it is cut)] over every screen walked."""
    found = []
    walk = Walk(pictures=os.path.join(PICTURES, language) if PICTURES else None, language=language)
    try:
        def look(scenario, screen):
            walk.settled_layout()
            walk.picture("%s-%s" % (scenario, screen))
            found.extend((scenario, screen) + cut for cut in walk.cut_texts())

        for scenario in SCENARIOS:
            mark = walk.log_mark()
            plug_in(walk.home, scenario)
            walk.wait_for_log("setState DeviceReady", mark, timeout=60)
            look(scenario, "drawer-shut")
            walk.click_control(kind="VornDrawerButton")
            walk.wait_until(lambda: walk.geometry(walk.main_window())[3] == walk.DRAWER_OPEN_HEIGHT,
                            "the drawer never opened")
            for tab in [c["text"] for c in walk.controls(kind="ThemedSideNavButton")]:
                walk.click_control(text=tab, kind="ThemedSideNavButton")
                look(scenario, tab)
                if walk.controls(kind="VornArrowLabelButton"):
                    found.extend((scenario, tab, "try-it bubble covers", entry)
                                 for entry in side_menu_texts_under_the_try_it_bubble(walk))
                    look(scenario, tab + "-try-it")
                    walk.click_control(kind="VornSmallButton")
            walk.click_control(text={"6."}, kind="VornLabelButton")
            box = walk.wait_until(walk.boxes, "the version box never opened")[0]
            look(scenario, "version-box")
            # Its right button closes it (OK, in every language), else its keys, as a user
            # would try them; only that box: an alert held back while it was open may follow.
            answer(walk, box)
            mark = walk.log_mark()
            unplug(walk.home, scenario)
            walk.wait_for_log("setState NoDevice", mark, timeout=30)
    finally:
        walk.close()
    return found


def side_menu_texts_under_the_try_it_bubble(walk):
    """Opens the watch's stat-loop editor, whose try-it bubble reaches over the side menu, and
    returns the side-menu entries whose ink it covers: it may cover their blank right ends."""
    entries = walk.controls(kind="ThemedSideNavButton")
    _, _, before = walk.pixels()
    walk.click_control(kind="VornArrowLabelButton")
    walk.control(kind="TryItDialog")
    walk.settled_layout()
    _, _, after = walk.pixels()
    covered = []
    for entry in entries:
        x, y, width, height = entry["visible"]
        # An entry's row may shade from top to bottom: its blank is taken row by row.
        if any(after(i, j) != before(i, j) and before(i, j) != before(x + width - 3, j)
               for j in range(y, y + height) for i in range(x, x + width)):
            covered.append(entry["text"])
    return covered


def cut_texts_of_every_alert_and_status(language):
    """[(alert or status step, window title, kind, text, how it is cut)] over the snapshot cycle."""
    found = []
    walk = Walk(with_tray=False, program_args=SNAPSHOT_ARGUMENTS, language=language)
    try:
        def look(what):
            walk.settled_layout()
            found.extend((what,) + cut for cut in walk.cut_texts())

        alerts, steps = walk_the_cycle(walk, "torvane-healthy", look_at_alert=lambda box: look("alert"),
                                       look_at_status=lambda step: look("status %d" % step))
        # A cycle cut short would find nothing cut in what it never showed.
        if alerts < 20 or steps < 40:
            raise AssertionError("the cycle showed only %d alerts and %d status steps" % (alerts, steps))
    finally:
        walk.close()
    return found


class LegibleLayoutWalk(unittest.TestCase):
    def test_no_text_is_cut_in_german_or_the_cjk_languages(self):
        self.assert_nothing_cut(cut_texts_of_every_screen, LANGUAGES)

    def test_no_alert_or_status_is_cut_in_german_or_japanese(self):
        self.assert_nothing_cut(cut_texts_of_every_alert_and_status, ("de", "ja"))

    def assert_nothing_cut(self, walk_through, languages):
        results = run_side_by_side(walk_through, [(language,) for language in languages], parallel=len(languages))
        for (language,), found in results.items():
            with self.subTest(language=language):
                if isinstance(found, BaseException):
                    raise found
                self.assertEqual(found, [], "texts cut in %s:\n%s" % (language, "\n".join(map(str, found))))


if __name__ == "__main__":
    unittest.main()
