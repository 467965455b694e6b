"""The shoe-sensor unit's calibration screens and display tab walked in the real program with
the mouse and the keyboard (xdotool) on an X server of its own, against the local member web
service and the simulated wrist unit: the calibration tab in English and in German (with a
decimal comma), the one-box calibration from the status button, the rename box and the display
tab. The walk clicks the controls found by their names and texts in the program's layout; the
screens log where their controls stand when they come into view, and the walk reads the
messages beside them there. With LINKORA_PICTURES_DIR set, every step is saved there as a PNG."""

import os
import re
import unittest
import xml.etree.ElementTree as ElementTree

from calibrationsteps import DISPLAY_TAB, RUNS, TOO_FAR, TOO_SHORT, CalibrationSteps
from programrun import device_holds
from windowwalk import Walk, overlaps
from contrast import NORMAL_TEXT, text_contrast  # noqa: E402 (beside programrun)

MILES_PER_KM = 0.621371192
# The pictures show the whole screen: the boxes are windows of their own.
PICTURES = os.environ.get("LINKORA_PICTURES_DIR")


class CalibrationWalk(unittest.TestCase):
    """One program run per test, on a display of its own with no tray."""

    def start_program(self, **environment):
        self.walk = Walk.for_test(self, pictures=PICTURES, with_tray=False, environment=environment,
                                  start_timeout=60, read_cut_texts=True)
        # Every step pictured, in each language walked, shows its texts whole.
        self.addCleanup(lambda: self.assertEqual(self.walk.cut_texts_seen, [], "texts cut"))
        self.home = self.walk.home
        self.steps = CalibrationSteps(self.walk)

    def highlighted_row_contrast(self, menu):
        """How the text of an open list's highlighted row stands out from the row, once the
        list holds still (the highlight's paint is over)."""
        width, _, pixel = self.walk.settled(menu)
        row = self.walk.list_highlight(menu)
        self.assertIsNotNone(row, "no highlighted row in the list")
        top, bottom = row
        return text_contrast(pixel, (3, top + 1, width - 8, bottom - top - 1))

    def assertRefused(self, entry, since, typed, inside, submit="APPLY"):
        """Refuses `typed` (refuse_a_distance()); nothing is calibrated, and the refusal says why
        in red that reads against the white behind it."""
        under_entry = self.steps.under(entry)
        self.steps.refuse_a_distance(typed, entry, inside, submit)
        self.assertNotIn("calibrated ", self.home.log_text()[since:])
        refusal = [(control["text"], reading) for _, control, ink, reading, bar in self.walk.text_readings()
                   if overlaps(ink["bounds"], under_entry)]
        self.assertTrue(refusal, "no text of the refusal found under the entry")
        for text, reading in refusal:
            self.assertGreaterEqual(reading.ratio, NORMAL_TEXT, "%r: %s" % (text, reading))

    # -- the store ------------------------------------------------------------------------
    def stored_run(self, radio_id):
        """The sensor's run marked as its calibration run in the state store, as attributes."""
        store = ElementTree.parse(self.home.data_folder / "linkora.dat").getroot()
        for emped in store.iter("emped"):
            if emped.get("id") == str(radio_id):
                for run in emped.iter("run"):
                    if run.get("calWorkout") == "1":
                        return emped, run
        self.fail("no calibration run of sensor %s in linkora.dat" % radio_id)

    def stored_sensor_names(self):
        try:
            store = ElementTree.parse(self.home.data_folder / "linkora.dat").getroot()
        except (OSError, ElementTree.ParseError):
            return []  # not written yet
        return [emped.get("name") for emped in store.iter("emped")]

    def check_calibration(self, since, typed_miles):
        """The log line of the calibration, the factor the unit now holds and the store."""
        self.walk.wait_for_log("calibrated run ", since)
        line = [l for l in self.home.log_text()[since:].splitlines() if "calibrated run " in l][-1]
        found = re.search(r"calibrated run (\d+) of sensor (\d+) with ([\d.]+) miles \(stored\); (\S+) = ([\d.]+) on the unit",
                          line)
        self.assertIsNotNone(found, line)
        self.assertAlmostEqual(float(found.group(3)), typed_miles, places=3)
        factor = float(found.group(5))
        emped, run = self.stored_run(found.group(2))
        actual_km = float(run.get("actual"))
        self.assertAlmostEqual(actual_km * MILES_PER_KM, typed_miles, places=4)
        # The factor on the unit is the one the stored workout gives for that distance.
        expected = float(run.get("measured")) * MILES_PER_KM * float(run.get("runSlope")) / typed_miles
        self.assertAlmostEqual(factor, expected, places=5)
        return found.group(2), factor

    # -- the walks ------------------------------------------------------------------------
    def walk_the_tab(self, language, typed, typed_miles, scenario_name):
        walk, steps = self.walk, self.steps
        steps.plug_in_the_unit_with_two_sensors(scenario_name)
        walk.settled_picture("%s-window" % language)

        step1 = steps.open_the_calibration_tab()
        self.assertIn("sensors", step1, "two sensors: the sensor chooser is shown")
        walk.settled_picture("%s-step1" % language)

        pick = steps.choose_from_list(RUNS, 1)
        walk.settled_picture("%s-step1-runs-list" % language)
        # The highlighted run's distance must read on its row ("4.97 mi", not "4.97 ml").
        row = self.highlighted_row_contrast(walk.wait_until(walk.menu_window, "the list of runs closed"))
        self.assertGreaterEqual(row.ratio, NORMAL_TEXT, row)
        pick()
        walk.settled_picture("%s-step1-run-chosen" % language)

        since = walk.log_mark()
        step2 = steps.go_to_step_2()
        walk.settled_picture("%s-step2" % language)

        # Refusals: too far, then too short (another reason, another message); the entry
        # stays selected for the next try.
        self.assertEqual(steps.red_pixels(steps.under(step2["entry"])), 0)
        self.assertRefused(step2["entry"], since, TOO_FAR, "CalibrationStep2Tab")
        walk.settled_picture("%s-step2-refused-too-far" % language)
        self.assertRefused(step2["entry"], since, TOO_SHORT, "CalibrationStep2Tab")
        walk.settled_picture("%s-step2-refused-too-short" % language)

        since = steps.apply_in_step_2(typed, lambda: walk.settled_picture("%s-step2-typed" % language))
        radio_id, _ = self.check_calibration(since, typed_miles)
        walk.settled_picture("%s-step1-calibrated" % language)
        return radio_id

    def test_calibrating_a_run_in_the_tab_in_english(self):
        self.start_program(LANG="en_US.UTF-8", LC_ALL="", LC_NUMERIC="C")
        self.walk_the_tab("en", "3.5", 3.5, "dalrit-calibration")
        walk, steps = self.walk, self.steps

        # Rename: the sensor chooser's last entry, the rename box, a refused name, a new one.
        since = walk.log_mark()
        box = steps.open_the_rename_box(lambda: walk.settled_picture("en-step1-sensors-list"))
        walk.settled_picture("en-rename")
        steps.choose_the_sensor_to_rename()
        walk.settled_picture("en-rename-sensor-chosen")
        # Blanks are no name: the box says so in red and stays, and nothing is renamed.
        self.assertEqual(steps.red_pixels(steps.rename_message_area(box)), 0)
        steps.refuse_a_blank_name(box)
        self.assertNotIn("renamed", self.home.log_text()[since:])
        walk.settled_picture("en-rename-refused")
        walk.type_text("Left shoe")
        steps.click_button("ButtonText::APPLY", "CalibrationRenameASensorPopup")
        walk.wait_for_log("renamed", since)
        walk.settled_picture("en-step1-renamed")

        # The new name reaches the state store with the sensor records when the unit goes.
        since = walk.log_mark()
        (self.home.data_folder / "simulator" / "dalrit-calibration.json").unlink()
        walk.wait_for_log("setState NoDevice", since)
        names = walk.wait_for_value(self.stored_sensor_names, lambda names: "Left shoe" in names,
                                    "the new name never reached the state store", timeout=10)
        self.assertIn("Left shoe", names)

    def test_calibrating_a_run_in_the_tab_in_german_with_a_decimal_comma(self):
        self.start_program(LANG="de_DE.UTF-8", LANGUAGE="de", LC_ALL="", LC_NUMERIC="de_DE.UTF-8")
        self.walk_the_tab("de", "3,5", 3.5, "dalrit-calibration")

    def test_calibrating_a_run_in_the_tab_in_japanese(self):
        self.start_program(LANG="ja_JP.UTF-8", LANGUAGE="ja", LC_ALL="", LC_NUMERIC="ja_JP.UTF-8")
        self.walk_the_tab("ja", "3.5", 3.5, "dalrit-calibration")

    def test_the_one_box_calibration_from_the_status_button(self):
        self.start_program(LANG="en_US.UTF-8", LC_ALL="", LC_NUMERIC="C")
        walk, steps = self.walk, self.steps
        steps.plug_in_the_uncalibrated_unit()
        walk.settled_picture("box-suggestion")

        since = walk.log_mark()
        box = steps.open_the_calibration_box()
        self.assertIn("runs", box, "two runs: the run chooser is offered")
        walk.settled_picture("box")
        self.assertEqual(steps.red_pixels(steps.under(box["entry"])), 0)
        self.assertRefused(box["entry"], since, TOO_FAR, "CalibrationPopupStep1")
        walk.settled_picture("box-refused")
        # The refusal made the box taller: Return in the entry is APPLY wherever it went.
        since, congratulations = steps.calibrate_in_the_box("3.5")
        self.check_calibration(since, 3.5)
        walk.settled_picture("box-congratulations")
        # OK ends the box: what stood under its button shows again.
        steps.close_the_congratulations(congratulations)
        walk.settled_picture("box-done")

    def test_the_display_tab_previews_the_run_loop(self):
        self.start_program(LANG="en_US.UTF-8", LC_ALL="", LC_NUMERIC="C")
        walk = self.walk
        self.steps.plug_in_and_sync("dalrit-run-loop")
        since = walk.log_mark()
        self.steps.open_drawer_on_tab(DISPLAY_TAB)
        tab = self.steps.places("display tab", since)
        self.assertIn("heart-rate", tab, "a heart-rate sensor is linked")
        walk.settled_picture("display")
        # Ticking the chronograph writes the loop with it, in the loop's order.
        held = lambda: device_holds(self.home, "dalrit-run-loop", "device.workoutLoop")  # noqa: E731
        self.assertIsNone(held())
        walk.click_control_where(text=walk.translated("DisplayTab::chronograph"), kind="VornCheckBoxButton")
        walk.wait_for_value(held, lambda loop: loop == "0,1,2,5", "the loop with the chronograph never reached the unit",
                            timeout=10)
        walk.settled_picture("display-chronograph-chosen")
        # TOGGLE shows the next metric's label on the pictured display, then by itself its value.
        # The label stays for a second, which can pass between two looks at the screen of a busy
        # machine: the walk follows the preview's steps in the log, and reads the value drawn.
        preview = tab["preview"]
        shown = walk.area_snapshot(preview)
        since = walk.log_mark()
        self.steps.click_button("DisplayTab::TOGGLE", "DisplayTab")
        label = walk.wait_for_match(r"display preview: label of (\S+)\n", since)
        walk.picture("display-toggle-label")
        walk.wait_for_match(r"display preview: value of %s\n" % re.escape(label.group(1)), label.end())
        walk.wait_until(lambda: walk.area_snapshot(preview) != shown, "TOGGLE left the preview as it was")
        walk.settled_picture("display-toggle-value", area=preview)
        self.assertNotEqual(walk.area_snapshot(preview), shown, "the preview went back to what it showed")


if __name__ == "__main__":
    unittest.main()
