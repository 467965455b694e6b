"""Every text the program shows fits where it is shown and stands as tall as it does in English,
in every language the program ships: each family plugged in, its window with the drawer shut
and open, every tab of its side menu and its version box, and a fresh band's set-up screen,
read from the program's own layout report and from the pixels of the screen. A text is cut
when its glyphs reach past what is visible of its component, when a label is shortened to an
ellipsis, when something painted over a line of it hides part of the line, or when a line
ends inside a word of a language written with blanks, or when a line of Chinese or
Japanese text holds one character alone; the watch's try-it bubble, which
reaches over the side menu, covers none of its entries' texts. Chinese, Japanese and Korean texts are read for their ink height: none
stands under LEAST_INK pixels where the English one stands at LEAST_INK or more. In German and
Japanese also every alert, update prompt and status message of the program's snapshot cycle.

Pictures of each step are saved when LINKORA_WALK_PICTURES names a folder."""

import os
import sys
import unittest
from collections import Counter

from programrun import SOURCE_DIR, plug_in, run_side_by_side, unplug
from snapshotcycle import SNAPSHOT_ARGUMENTS, answer, walk_the_cycle
from windowwalk import Walk

sys.path.insert(0, str(SOURCE_DIR / "tools"))
from contrast import ratio  # noqa: E402

PICTURES = os.environ.get("LINKORA_WALK_PICTURES")
# Every catalogue the program ships, English first: the others' ink is read against it.
LANGUAGES = ("en",) + tuple(sorted(p.stem for p in (SOURCE_DIR / "resources" / "po").glob("*.po") if p.stem != "en"))
CJK = ("ja", "zh_CN", "zh_TW", "ko")
SCENARIOS = ("torvane-healthy", "torvanese-healthy", "kestrow-runs", "dalrit-sync", "zylbase-two-pucks")
# A charger with pucks it never held before: its welcome box comes first.
GREETED_SCENARIOS = ("zylbase-two-pucks",)
# A band nobody has set up: the set-up screen covers the window.
FRESH_BAND = "torvane-new"
FIRST_USE_TITLE = "^First Use Screen$"
# Pixels of ink a line of text stands at least where English stands so tall.
LEAST_INK = 11
# How much of a line must show beside what covers the rest for it to count as cut: columns,
# and a share of the line.
SHOWN_COLUMNS, SHOWN_SHARE = 3, 0.25
# How far apart from its background a pixel counts as ink (a contrast ratio).
INK_RATIO = 1.5
# How many walks run side by side: each runs its own X server, service and program, and takes
# most of a core while it walks.
SIDE_BY_SIDE = max(2, min(6, (os.cpu_count() or 2) - 2))


def ink_extent(pixel, box):
    """(left, top, right, bottom) of the ink in `box` (x, y, width, height) of the screen, or
    None when there is none: the pixels that stand apart from the box's commonest colour."""
    x0, y0, width, height = box
    colours = [(x, y, pixel(x, y)) for y in range(y0, y0 + height) for x in range(x0, x0 + width)]
    background = Counter(c for _, _, c in colours).most_common(1)[0][0]
    inked = [(x, y) for x, y, c in colours if c != background and ratio(c, background) >= INK_RATIO]
    if not inked:
        return None
    return (min(x for x, _ in inked), min(y for _, y in inked), max(x for x, _ in inked), max(y for _, y in inked))


class Reading:
    """What one screen shows of its texts: those cut, and each text's ink height by its key."""

    def __init__(self):
        self.cut = []
        self.heights = {}


def breaks_inside_words(control):
    """The places where a control's text runs from one line on to the next inside a word of
    letters written with blanks between words (not Chinese, Japanese or Korean), as (end of
    one line, start of the next): there the text has no blank nor hyphen."""
    def spaced_letter(c):
        return c.isalpha() and ord(c) < 0x1100
    lines = sorted(control.get("lines", []), key=lambda line: line[1])
    found = []
    for above, below in zip(lines, lines[1:]):
        end, start = above[5][-3:], below[5][:3]
        if end and start and spaced_letter(end[-1]) and spaced_letter(start[0]) and end + start in control["text"]:
            found.append((end, start))
    return found


def breaks_between_characters(c):
    """Chinese and Japanese letters: ideographs and kana, between any two of which a line may
    break."""
    code = ord(c)
    return 0x3040 <= code <= 0x30ff or 0x3400 <= code <= 0x9fff or 0xf900 <= code <= 0xfaff or 0xff66 <= code <= 0xff9f


def lone_characters(control):
    """The lines of a control's wrapped Chinese or Japanese text that hold one character alone,
    with no more than the punctuation after it ("くださ" / "い。"): the last character of a
    sentence keeps company with the one before it."""
    lines = [line[5] for line in control.get("lines", [])]
    found = []
    if len(lines) < 2:
        return found
    for line in lines:
        letters = [c for c in line if c.isalnum()]
        if len(letters) == 1 and breaks_between_characters(letters[0]):
            found.append(line)
    return found


def read_texts(walk, screen, reading):
    """Reads every text of the screen as it settled: the report's cut texts, the lines that
    something painted over them hides in part, and into reading.heights each text's tallest
    line's ink height, read from the screen's pixels, under its key (window title, kind, name
    and how many alike came before it). Lines hidden whole are not shown and not read; the
    main window's texts are not read while a box dims it."""
    layout = walk.settled_layout()
    # A box: a window of the program's other than the main window and its tray icon.
    boxed = any(shown["components"][0]["kind"] != "MainWindow" and shown["bounds"][2] > 40 for shown in layout)
    texts = []
    for shown in layout:
        seen = Counter()
        dimmed = boxed and shown["components"][0]["kind"] == "MainWindow"
        for control in shown["components"]:
            # Some controls are named by their text: the text is no name alike in every language.
            key = (shown["title"], control["kind"], control["name"] if control["name"] != control["text"] else "")
            seen[key] += 1
            if control["cut"] and not control["scrolled"]:
                reading.cut.append((screen, shown["title"], control["kind"], control["text"], control["cut"]))
            if control["scrolled"] or dimmed:
                continue
            reading.cut.extend((screen, shown["title"], control["kind"], control["text"],
                                "broken inside a word: %s / %s" % pair) for pair in breaks_inside_words(control))
            reading.cut.extend((screen, shown["title"], control["kind"], control["text"],
                                "a character alone on a line: %s" % line) for line in lone_characters(control))
            lines = []
            for x, y, width, height, covered, _ in control.get("lines", []):
                # A line cut by something over it shows a good piece of itself; the few
                # columns that a popup laid over a tab leaves of a text under it do not count.
                if covered and width * height - covered >= max(SHOWN_COLUMNS * height, SHOWN_SHARE * width * height):
                    reading.cut.append((screen, shown["title"], control["kind"], control["text"],
                                        "%d of %d pixels covered" % (covered, width * height)))
                elif covered == 0:
                    lines.append((x, y, width, height))
            if lines and control["enabled"]:
                texts.append((key + (seen[key],), control["text"], lines))
    boxes = [line for _, _, lines in texts for line in lines]
    # The pixels once the texts' boxes hold still (a body beside them may go on moving).
    pixel = walk.held_still(lambda: walk.pixels()[2], "the texts' pixels",
                            key=lambda p: [p(x, y) for x0, y0, w, h in boxes for y in range(y0, y0 + h)
                                           for x in range(x0, x0 + w, 2)])
    for key, text, lines in texts:
        extents = [ink_extent(pixel, line) for line in lines]
        reading.heights[(screen,) + key] = (text, max(e[3] - e[1] + 1 if e else 0 for e in extents))


def read_every_screen(language):
    """A Reading over every screen walked in that language."""
    reading = Reading()
    walk = Walk(pictures=os.path.join(PICTURES, language) if PICTURES else None, language=language)
    try:
        def look(scenario, screen, name=None):
            """Reads the screen (named alike in every language) and saves its picture (named
            by what it shows, `name`, when that differs)."""
            read_texts(walk, "%s-%s" % (scenario, screen), reading)
            walk.picture("%s-%s" % (scenario, name or screen))

        for scenario in SCENARIOS:
            mark = walk.log_mark()
            plug_in(walk.home, scenario)
            walk.wait_for_log("setState DeviceReady", mark, timeout=60)
            if scenario in GREETED_SCENARIOS:
                # The charger greets pucks it holds for the first time, in a box over the window.
                box = walk.wait_until(walk.boxes, "the charger's welcome box never opened")[0]
                look(scenario, "welcome-box")
                answer(walk, box)
            look(scenario, "drawer-shut")
            walk.click_control(kind="VornDrawerButton")
            walk.wait_until(lambda: walk.geometry(walk.main_window())[3] == walk.DRAWER_OPEN_HEIGHT,
                            "the drawer never opened")
            tabs = [c["text"] for c in walk.controls(kind="ThemedSideNavButton")]
            for number, tab in enumerate(tabs):
                walk.click_control(text=tab, kind="ThemedSideNavButton")
                look(scenario, "tab-%d" % number, tab)
                if walk.controls(kind="VornArrowLabelButton"):
                    reading.cut.extend((scenario, tab, "try-it bubble covers", entry)
                                       for entry in side_menu_texts_under_the_try_it_bubble(walk))
                    look(scenario, "tab-%d-try-it" % number, tab + "-try-it")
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
        mark = walk.log_mark()
        plug_in(walk.home, FRESH_BAND)
        close_the_first_use_pictures(walk)
        walk.wait_for_log("transitioning from imprinting state Fresh to DinGenerated", mark, timeout=60)
        look(FRESH_BAND, "set-up")
    finally:
        walk.close()
    return reading


def close_the_first_use_pictures(walk):
    """The first-use pictures that come before a fresh band's set-up: NEXT to the last, then
    its close spot."""
    box = walk.wait_until(lambda: walk.windows(name=FIRST_USE_TITLE), "the first-use pictures never showed",
                          timeout=60)[0]
    while not walk.controls_where(name="close", window=box):
        before = walk.xwd(box)
        walk.click_control_where(text=walk.translated("ButtonText::NEXT"), kind="VornBlackButton", window=box)
        walk.wait_until(lambda: walk.xwd(box) != before, "the first-use pictures never turned a page")
    walk.click_control_where(name="close", window=box)
    walk.wait_until(lambda: not walk.windows(name=FIRST_USE_TITLE), "the first-use pictures never closed")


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
            layout = walk.settled_layout()
            found.extend((what,) + cut for cut in walk.cut_texts())
            found.extend((what, shown["title"], control["kind"], control["text"], "a character alone on a line: %s" % line)
                         for shown in layout for control in shown["components"] for line in lone_characters(control))

        alerts, steps = walk_the_cycle(walk, "torvane-healthy", look_at_alert=lambda box: look("alert"),
                                       look_at_status=lambda step: look("status %d" % step))
        # A cycle cut short would find nothing cut in what it never showed.
        if alerts < 20 or steps < 40:
            raise AssertionError("the cycle showed only %d alerts and %d status steps" % (alerts, steps))
    finally:
        walk.close()
    return found


def small_texts(reading, english):
    """The texts of a CJK reading under LEAST_INK pixels of ink whose English ones stand at
    LEAST_INK or more: [(screen, window, kind, name, text, height, English text, height)]. A
    text of signs alone (a wave dash between two numbers) stands as low as its signs are."""
    small = []
    for key, (text, height) in sorted(reading.heights.items()):
        theirs = english.heights.get(key)
        if not any(c.isalnum() for c in text):
            continue
        if theirs is not None and 0 < height < LEAST_INK <= theirs[1]:
            small.append(key[:4] + (text, height) + theirs)
    return small


class LegibleLayoutWalk(unittest.TestCase):
    def test_no_text_is_cut_or_stands_smaller_than_english_in_any_language(self):
        results = run_side_by_side(read_every_screen, [(language,) for language in LANGUAGES], parallel=SIDE_BY_SIDE)
        english = results[("en",)]
        for (language,), reading in results.items():
            with self.subTest(language=language):
                if isinstance(reading, BaseException):
                    raise reading
                self.assertEqual(reading.cut, [], "texts cut in %s:\n%s" % (language, "\n".join(map(str, reading.cut))))
                if language in CJK and not isinstance(english, BaseException):
                    small = small_texts(reading, english)
                    self.assertEqual(small, [], "texts under %d px of ink in %s:\n%s"
                                     % (LEAST_INK, language, "\n".join(map(str, small))))

    def test_no_alert_or_status_is_cut_in_german_or_japanese(self):
        results = run_side_by_side(cut_texts_of_every_alert_and_status, [("de",), ("ja",)], parallel=2)
        for (language,), found in results.items():
            with self.subTest(language=language):
                if isinstance(found, BaseException):
                    raise found
                self.assertEqual(found, [], "texts cut in %s:\n%s" % (language, "\n".join(map(str, found))))


if __name__ == "__main__":
    unittest.main()
