"""Text that must read against what is behind it, measured on pictures of the running program
(each test a run of its own, on an X server of its own): every text the program shows, on every
family's window, drawer, tabs, tips and boxes, in every box and refusal of the shoe-sensor
unit's calibration, and through its whole cycle of alerts, update prompts and status messages,
in English, German and Japanese; the status line on the header of every
device family and of the waiting window, every status message of the program's snapshot cycle
on the darkest header (the watch's), the charger's greeting box's button, the daily-goal
number as the wristband's goal tab opens on it, and its SAVE enabled and disabled (the calibration
walk reads a highlighted row of a drop-down list).
Ordinary text must reach 4.5:1, large text (18 px bold and up) 3:1; a disabled caption must
stand out clearly less than the enabled one.

Set LINKORA_WALK_PICTURES to a folder to keep every picture measured."""

import os
import sys
import unittest

from calibrationsteps import (NO_NUMBER, NOTHING, RUNS, TOO_FAR, TOO_SHORT, TWO_SENSORS, UNCALIBRATED,
                              CalibrationSteps)
from programrun import SOURCE_DIR, plug_in, run_side_by_side, unplug
from snapshotcycle import SNAPSHOT_ARGUMENTS, answer, walk_the_cycle
from windowwalk import Walk, overlaps

sys.path.insert(0, str(SOURCE_DIR / "tools"))
from contrast import LARGE_TEXT, NORMAL_TEXT, ratio, text_contrast  # noqa: E402

PICTURES = os.environ.get("LINKORA_WALK_PICTURES")
STATUS_PANEL = (285, 18, 384, 32)           # in the main window
# The wristband's goal tab, in the open window: where the digits of the goal field and SAVE's
# caption are read, and a spot of the tab away from both for the pointer. The field is clicked
# by its name, SAVE by its caption.
GOAL_DIGITS = (490, 136, 95, 42)
SAVE_CAPTION = (527, 202, 60, 20)
GOAL_FIELD = "kinex"
AWAY_FROM_SAVE = (700, 300)


class ContrastWalk(unittest.TestCase):

    def setUp(self):
        folder = os.environ.get("LINKORA_WALK_PICTURES")
        self.walk = Walk.for_test(self, pictures=folder)

    def reading(self, window, box, name, background=None):
        """The contrast of the text in `box` of the window once it holds still there; the
        picture is kept."""
        _, _, pixel = self.walk.settled_pixels(window, box)
        self.walk.picture("contrast-" + name, window)
        return text_contrast(pixel, box, background)

    def take_up(self, scenario):
        """Plugs the device in and waits until it is ready; returns a log mark from before."""
        mark = self.walk.log_mark()
        plug_in(self.walk.home, scenario)
        self.walk.wait_for_log("setState DeviceReady", mark, timeout=60)
        self.addCleanup(self.unplug, scenario)
        return mark

    def unplug(self, scenario):
        mark = self.walk.log_mark()
        try:
            unplug(self.walk.home, scenario)
        except FileNotFoundError:
            return
        self.walk.wait_for_log("setState NoDevice", mark, timeout=20)

    def test_the_status_line_reads_on_every_header(self):
        window = self.walk.main_window()
        readings = {"waiting": self.reading(window, STATUS_PANEL, "status-waiting")}
        for scenario in ("torvane-healthy", "kestrow-runs", "zylbase-pucks", "dalrit-sync"):
            mark = self.take_up(scenario)
            if scenario.startswith("zyl"):
                # The charger greets its new sensors with a box first: its OK is a box button.
                box = self.walk.wait_until(self.walk.boxes, "the charger never greeted its sensors")[0]
                width, height = self.walk.geometry(box)[2:]
                readings["charger-box-button"] = self.reading(box, (width // 2 - 22, height - 60, 44, 16), "charger-box-button")
                self.walk.click_box_control(box, "middle")
                self.walk.wait_until(lambda: not self.walk.boxes(), "the charger's box stayed open")
            # The line the device is left with: the window sets it as the pass ends (before
            # that the panel can still show the pass's last step, holding still a while).
            self.walk.wait_for_pass_end(mark)
            readings[scenario] = self.reading(window, STATUS_PANEL, "status-" + scenario)
            self.unplug(scenario)
        for header, reading in readings.items():
            with self.subTest(header=header):
                self.assertGreater(reading.ink_pixels, 40, "no text found: %s" % reading)
                self.assertGreaterEqual(reading.ratio, NORMAL_TEXT, reading)

    def test_goal_number_and_its_save_read_and_save_looks_off_while_disabled(self):
        self.walk.wait_for_pass_end(self.take_up("torvane-healthy"))
        window = self.walk.open_drawer_with_its_button()
        # The tab opens on the goal, selected: its large bold digits over the selection.
        goal = self.reading(window, GOAL_DIGITS, "goal-selected")
        enabled = self.reading(window, SAVE_CAPTION, "save-enabled")

        # While the service holds the goal sent, SAVE is disabled.
        for service in ("create-daily-goal", "update-daily-goal"):
            self.walk.service.control.set_fault(service, delay=6)
        self.addCleanup(self.walk.service.control.clear_faults)
        self.walk.click_control_where(name=GOAL_FIELD, inside="dailygoal")
        self.walk.key("End", "shift+Home")
        self.walk.type_text("150", delay=40)
        mark = self.walk.log_mark()
        self.walk.click_control_where(name=self.walk.translated("TorvaneSaveButtons::save"), inside="dailygoal")
        self.walk.move_pointer(window, *AWAY_FROM_SAVE)
        # SAVE goes off as the goal is sent.
        self.walk.wait_until(lambda: "daily-goal" in self.walk.home.log_text()[mark:], "the goal was never sent")
        disabled = self.reading(window, SAVE_CAPTION, "save-disabled")

        self.assertGreaterEqual(goal.ratio, LARGE_TEXT, goal)
        self.assertGreaterEqual(enabled.ratio, NORMAL_TEXT, enabled)
        self.assertLess(disabled.ratio, 0.6 * enabled.ratio, "disabled %s, enabled %s" % (disabled, enabled))


class EveryStatusContrastWalk(unittest.TestCase):
    """Every status the window can show, each at the size it is fitted to, on the watch's dark
    header: the text of each status label shown, read where the program's layout puts it."""

    def test_every_status_reads_on_the_watch_header(self):
        walk = Walk.for_test(self, with_tray=False, program_args=SNAPSHOT_ARGUMENTS,
                             pictures=os.environ.get("LINKORA_WALK_PICTURES"))
        readings = {}

        def read(step):
            layout = walk.settled_layout()
            panel = [c for shown in layout for c in shown["components"] if c["kind"].endswith("StatusPanel")]
            if not panel:
                return
            x, y, width, height = panel[0]["visible"]
            labels = [c for shown in layout for c in shown["components"]
                      if c["kind"] == "juce::Label" and c["text"].strip() and x <= c["visible"][0] < x + width
                      and y <= c["visible"][1] < y + height]
            _, _, pixel = walk.pixels()
            for label in labels:
                readings[(step, label["text"])] = text_contrast(pixel, label["visible"])
            walk.picture("status-%d" % step)

        walk_the_cycle(walk, "kestrow-runs", look_at_status=read)
        self.assertGreater(len(readings), 30, "too few statuses read: %s" % readings)
        for (step, text), reading in readings.items():
            with self.subTest(step=step, text=text):
                self.assertGreater(reading.ink_pixels, 40, "no text found: %s" % reading)
                self.assertGreaterEqual(reading.ratio, NORMAL_TEXT, reading)


# --- every text -----------------------------------------------------------------------------------

LANGUAGES = ("en", "de", "ja")
SCENARIOS = ("torvane-healthy", "torvanese-healthy", "kestrow-runs", "dalrit-sync", "zylbase-two-pucks")
# The most lines the watch's try-it bubble may wrap its sentence into (German wraps into five
# beside its side menu's captions; squeezed into a column of 60 px it took six).
TRY_IT_LINES = 5


def layout_colour(argb):
    """(r, g, b) of a colour as the layout report writes it ("AARRGGBB")."""
    return tuple(int(argb[i:i + 2], 16) for i in (2, 4, 6))


class TextReadings:
    """Every text read on one walk: where it showed, and how it read against its bar."""

    def __init__(self, walk):
        self.walk, self.read, self.faint = walk, 0, []

    def look(self, where):
        """Reads every text the program shows now; keeps those below their bar. A text read
        below it is read again from a look at the screen that shows its ink where the layout
        puts it, and kept only if that reading is below the bar too: on a machine busy well past
        its cores a look has read a status that had just replaced another while the screen still
        showed the other (a status at 4.27:1 whose colour reads 7:1)."""
        tray = self.walk.tray_window()
        tray_area = self.walk.geometry(tray, gone_ok=True) if tray is not None else None
        readings = self.walk.text_readings()
        self.read += len(readings)
        second_look = None
        for title, control, ink, reading, bar in readings:
            verdict = self.verdict(ink, reading, bar, tray_area)
            if verdict is None:
                continue
            key = self.walk.text_key(title, control, ink, clock=True)
            if reading.ink_pixels > 0:
                again = self.walk.reading_as_shown(key)
            else:
                # No ink to place: judged by its colour, it is read once more in a look of its own.
                if second_look is None:
                    second_look = {self.walk.text_key(t, c, i, clock=True): r for t, c, i, r, _ in self.walk.text_readings()}
                again = second_look.get(key)
            verdict = self.verdict(ink, again, bar, tray_area) if again is not None else None
            if verdict is not None:
                self.faint.append((where, title, control["kind"], control["text"], ink["colour"], ink["bounds"], verdict))
        self.walk.picture(where)

    @staticmethod
    def verdict(ink, reading, bar, tray_area):
        """What a reading below its bar says, or None when it reaches its bar."""
        if reading.ink_pixels == 0:
            # Nothing in its place stands out from what is behind it: another client's window
            # (the tray host's) covers it, or the text is painted in about the colour behind
            # it, the faintest text of all, which its own colour against that background tells.
            if tray_area is not None and overlaps(ink["bounds"], tray_area):
                return None
            colour = layout_colour(ink["colour"])
            if ratio(colour, reading.background) >= bar:
                return None
            return "no ink stands out; its colour %s reads %.2f:1 on %s, needs %.1f" % (
                colour, ratio(colour, reading.background), reading.background, bar)
        if reading.ratio >= bar:
            return None
        return "%s, needs %.1f" % (reading, bar)


def faint_texts_of_every_screen(language):
    """(texts read, [(where, window title, kind, text, colour, bounds, reading)] below the bar) over
    the waiting window and each family: its greeting box, its window as its pass leaves it, the
    drawer open on each tab, each tab's tips (shown while the pointer rests on their buttons),
    the watch's try-it bubble and its "What's this?" box, and the version box."""
    walk = Walk(pictures=os.path.join(PICTURES, language) if PICTURES else None, language=language)
    readings = TextReadings(walk)
    try:
        readings.look("waiting")
        for scenario in SCENARIOS:
            mark = walk.log_mark()
            plug_in(walk.home, scenario)
            walk.wait_for_log("setState DeviceReady", mark, timeout=60)
            if scenario.startswith("zyl"):
                box = walk.wait_until(walk.boxes, "the charger never greeted its sensors")[0]
                readings.look(scenario + "-greeting")
                walk.close_box(box, "middle")
            walk.wait_for_pass_end(mark)
            readings.look(scenario)
            window = walk.open_drawer_with_its_button()
            for tab in [c["text"] for c in walk.controls(kind="ThemedSideNavButton")]:
                walk.click_control(text=tab, kind="ThemedSideNavButton")
                readings.look("%s-%s" % (scenario, tab))
                read_the_tips_of_the_tab(walk, readings, window, "%s-%s" % (scenario, tab))
            box = walk.open_version_box()
            readings.look(scenario + "-version-box")
            answer(walk, box)
            walk.unplug_and_wait(scenario)
    finally:
        walk.close()
    return readings.read, readings.faint


def read_the_tips_of_the_tab(walk, readings, window, where):
    """Shows each tip the open tab has and reads it: the bubbles of its info buttons (while the
    pointer rests on one), the watch's try-it bubble and its "What's this?" box."""
    for number, info in enumerate(walk.controls(kind="VornInfoButton")):
        walk.xdotool("mousemove", *walk.middle(info))
        walk.wait_until(lambda: walk.controls(kind="VornTout"), "no tip showed over %s" % info["name"])
        readings.look("%s-tip-%d" % (where, number))
    walk.move_pointer(window, 4, 4)
    if walk.controls(kind="VornArrowLabelButton"):
        walk.click_control(kind="VornArrowLabelButton")
        walk.control(kind="TryItDialog")
        readings.look(where + "-try-it")
        # The bubble wraps its invitation in the room beside the watch, not in a column of a word a line.
        lines = len(walk.control_where(name="try-it", inside="TryItDialog").get("lines", []))
        if lines > TRY_IT_LINES:
            readings.faint.append((where + "-try-it", "try-it bubble", "squeezed into %d lines" % lines))
        walk.click_control(kind="VornSmallButton")
    for link in walk.controls(text=walk.translated("KestrowCustomizeTab::more-info"), kind="VornLabelButton"):
        walk.click_at(*walk.middle(link))
        box = walk.wait_until(walk.boxes, "the \"What's this?\" box never opened")[0]
        readings.look(where + "-whats-this")
        answer(walk, box)


# The refusals of a distance, each for a reason of its own (each says other words).
REFUSED = (("too-far", TOO_FAR), ("too-short", TOO_SHORT), ("no-number", NO_NUMBER), ("nothing", NOTHING))


def read_every_list(walk, readings, inside, where):
    """Opens the list of each enabled chooser of a screen (a box, a tab: the component of that
    kind) in turn, reads it and closes it with Escape, choosing nothing."""
    choosers = [c for c in walk.controls_where(kind="ComboBox", inside=inside) if c["enabled"]]
    if not choosers:
        raise AssertionError("%s offers no list" % inside)
    for number, chooser in enumerate(choosers):
        walk.open_list(walk.middle(chooser))
        readings.look("%s-list-%d" % (where, number))
        walk.close_list("Escape")


def faint_texts_of_the_calibration(language):
    """(texts read, [(where, window title, kind, text, colour, bounds, reading)] below the bar)
    over every box, list and refusal of the shoe-sensor unit's calibration: the window
    suggesting a calibration, the calibration box it opens and its lists, the box refusing a
    distance for each reason and the congratulations after it; the calibration tab's step 1 and
    its lists, step 2, its list and its refusals, step 1 with a run calibrated, and the rename
    box as it opens, its list, with a sensor chosen and refusing a blank name."""
    walk = Walk(with_tray=False, language=language, start_timeout=60,
                pictures=os.path.join(PICTURES, language, "calibration") if PICTURES else None)
    readings = TextReadings(walk)
    steps = CalibrationSteps(walk)
    try:
        steps.plug_in_the_uncalibrated_unit()
        readings.look("calibration-suggested")
        box = steps.open_the_calibration_box()
        readings.look("calibration-box")
        read_every_list(walk, readings, "CalibrationPopupStep1", "calibration-box")
        # The distance measured: typed back at the end, it is accepted.
        measured = steps.measured_distance("CalibrationPopupStep1")
        for reason, typed in REFUSED:
            steps.refuse_a_distance(typed, box["entry"], "CalibrationPopupStep1")
            readings.look("calibration-box-refused-" + reason)
        _, congratulations = steps.calibrate_in_the_box(measured)
        readings.look("calibration-box-congratulations")
        steps.close_the_congratulations(congratulations)
        walk.unplug_and_wait(UNCALIBRATED)

        steps.plug_in_the_unit_with_two_sensors(TWO_SENSORS)
        steps.open_the_calibration_tab()
        read_every_list(walk, readings, "CalibrationStep1Tab", "calibration-step-1")
        steps.choose_from_list(RUNS, 1)()
        step2 = steps.go_to_step_2()
        readings.look("calibration-step-2")
        read_every_list(walk, readings, "CalibrationStep2Tab", "calibration-step-2")
        measured = steps.measured_distance("CalibrationStep2Tab")
        for reason, typed in REFUSED:
            steps.refuse_a_distance(typed, step2["entry"], "CalibrationStep2Tab")
            readings.look("calibration-step-2-refused-" + reason)
        steps.apply_in_step_2(measured)
        readings.look("calibration-step-1-calibrated")
        rename = steps.open_the_rename_box()
        readings.look("rename-box")
        read_every_list(walk, readings, "CalibrationRenameASensorPopup", "rename-box")
        steps.choose_the_sensor_to_rename()
        readings.look("rename-box-sensor-chosen")
        steps.refuse_a_blank_name(rename)
        readings.look("rename-box-refused")
        steps.cancel_the_rename_box(rename)
        walk.unplug_and_wait(TWO_SENSORS)
    finally:
        walk.close()
    return readings.read, readings.faint


def faint_texts_of_every_alert_and_status(language):
    """(texts read, [(where, window title, kind, text, colour, bounds, reading)] below the bar)
    over the snapshot cycle: every alert and update prompt, and every status message on the
    watch's dark header."""
    walk = Walk(with_tray=False, program_args=SNAPSHOT_ARGUMENTS, language=language,
                pictures=os.path.join(PICTURES, language, "cycle") if PICTURES else None)
    readings = TextReadings(walk)
    boxes = [0]

    def look_at_alert(box):
        boxes[0] += 1
        readings.look("alert-%d" % boxes[0])
    try:
        alerts, steps = walk_the_cycle(walk, "kestrow-runs", look_at_alert=look_at_alert,
                                       look_at_status=lambda step: readings.look("status-%d" % step))
        if alerts < 20 or steps < 40:
            raise AssertionError("the cycle showed only %d alerts and %d status steps" % (alerts, steps))
    finally:
        walk.close()
    return readings.read, readings.faint


# Fewer texts than these read tell that a walk did not see what it meant to (the calibration's
# reads about 175 in each language).
LEAST_READ = {faint_texts_of_every_screen: 300, faint_texts_of_the_calibration: 120,
              faint_texts_of_every_alert_and_status: 300}


class EveryTextContrastWalk(unittest.TestCase):
    """Every enabled text the program's layout lists, measured on the screen: in English, German
    and Japanese, each family's screens, the calibration's boxes and the cycle of alerts and
    statuses side by side, each run on an X server of its own."""

    def test_every_text_reads_against_what_is_behind_it(self):
        cases = [(walk_through, language) for language in LANGUAGES for walk_through in LEAST_READ]
        results = run_side_by_side(lambda walk_through, language: walk_through(language), cases,
                                   parallel=len(cases))
        for (walk_through, language), result in results.items():
            with self.subTest(language=language, walk=walk_through.__name__):
                if isinstance(result, BaseException):
                    raise result
                read, faint = result
                # A walk that found few texts did not see what it meant to.
                self.assertGreater(read, LEAST_READ[walk_through], "only %d texts read" % read)
                self.assertEqual(faint, [], "%d texts of %d below their bar in %s:\n%s"
                                 % (len(faint), read, language, "\n".join(map(str, faint))))


if __name__ == "__main__":
    unittest.main()
