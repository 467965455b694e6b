"""The shoe-sensor unit's calibration screens and display tab walked in the real program with
the mouse and the keyboard (xdotool) on an X server of its own, against the local member web
service and the simulated wrist unit: the calibration tab in English and in German (with a
decimal comma), the one-box calibration from the status button, the rename box and the display
tab. The walk clicks the controls found by their names and texts in the program's layout; the
screens log where their controls stand when they come into view, and the walk reads the
messages beside them there. With LINKORA_PICTURES_DIR set, every step is saved there as a PNG."""

import datetime
import json
import os
import re
import unittest
import xml.etree.ElementTree as ElementTree

from programrun import SCENARIOS, device_holds, plug_in
from windowwalk import Walk, overlaps
from contrast import NORMAL_TEXT, text_contrast  # noqa: E402 (beside programrun)

MILES_PER_KM = 0.621371192
# The side menu's buttons of the calibration and display tabs, by their names.
CALIBRATE_TAB, DISPLAY_TAB = "MainWindow::calibrate", "MainWindow::customize"
# The choosers, by their names: the calibration tab's (the rename box's sensor chooser bears
# the name of the tab's).
SENSORS, RUNS = "calibration-step-1-sensor-combo", "calibration-step-1-runs-combo"
# The pictures show the whole screen: the boxes are windows of their own.
PICTURES = os.environ.get("LINKORA_PICTURES_DIR")


def recent_attributes(name):
    """A scenario's attributes with its workouts moved to the last days, so that the unit lists
    every sensor that recorded them (a sensor unused for half a year is not offered)."""
    attributes = json.loads((SCENARIOS / (name + ".json")).read_text())["attributes"]
    today = datetime.date.today()

    def shifted(match):
        day = int(match.group(1))
        return (today - datetime.timedelta(days=8 - day)).isoformat() + "T"
    return {key: re.sub(r"2024-06-0(\d)T", shifted, value) for key, value in attributes.items() if key.endswith(".xml")}


class CalibrationWalk(unittest.TestCase):
    """One program run per test, on a display of its own with no tray."""

    def start_program(self, **environment):
        self.walk = Walk.for_test(self, pictures=PICTURES, with_tray=False, environment=environment,
                                  start_timeout=60, read_cut_texts=True)
        # Every step pictured, in each language walked, shows its texts whole.
        self.addCleanup(lambda: self.assertEqual(self.walk.cut_texts_seen, [], "texts cut"))
        self.home = self.walk.home

    def places(self, screen, since):
        """Where the controls of a screen stood when it came into view last (screen pixels)."""
        self.walk.wait_for_log(screen + " places: ", since)
        line = [l for l in self.home.log_text()[since:].splitlines() if screen + " places: " in l][-1]
        found = {}
        for part in line.split(" places: ", 1)[1].split("; "):
            words = part.split()
            if len(words) == 5:
                found[words[0]] = tuple(int(w) for w in words[1:])
        return found

    def choose_from_list(self, chooser, downs, inside=None):
        """Opens a chooser's list (by the chooser's name, inside the component `inside` when
        given) with a click and moves `downs` entries down with the keys from the chosen entry,
        which the list opens on (from the top when none is chosen); the function returned takes
        the entry."""
        self.walk.open_list(self.walk.middle(self.walk.control_where(name=chooser, inside=inside)))
        self.walk.move_in_list(downs)
        return lambda: self.walk.close_list("Return")

    def click_button(self, key, inside):
        """Clicks the button whose caption is the catalogue's for `key`, inside the component
        (a tab, a box) named `inside` or of that kind."""
        self.walk.click_control_where(text=self.walk.translated(key), kind="Button", inside=inside)

    def open_drawer_on_tab(self, side_menu_button):
        self.walk.open_drawer_with_its_button()
        self.walk.click_control_where(name=side_menu_button)

    def highlighted_row_contrast(self, menu):
        """How the text of an open list's highlighted row stands out from the row, once the
        list holds still (the highlight's paint is over)."""
        width, _, pixel = self.walk.settled(menu)
        row = self.walk.list_highlight(menu)
        self.assertIsNotNone(row, "no highlighted row in the list")
        top, bottom = row
        return text_contrast(pixel, (3, top + 1, width - 8, bottom - top - 1))

    def red_pixels(self, area):
        """How many pixels of a screen area are drawn in the red of a refusal's message."""
        return sum(1 for row in self.walk.area_pixels(area) for (r, g, b) in row if r > 180 and g < 110 and b < 90)

    @staticmethod
    def under(entry):
        """The two lines under a distance entry, from its left edge: where a refusal says why."""
        x, y, _, h = entry
        return (x, y + h + 2, 320, 36)

    def assertRefused(self, entry, since):
        self.walk.wait_until(lambda: self.red_pixels(self.under(entry)) > 20, "no refusal shown under the entry", timeout=10)
        self.assertNotIn("calibrated ", self.home.log_text()[since:])
        # The refusal says why in red that reads against the white behind it.
        refusal = [(control["text"], reading) for _, control, ink, reading, bar in self.walk.text_readings()
                   if overlaps(ink["bounds"], self.under(entry))]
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

    def plug_in_and_sync(self, scenario, logged="setState DeviceReady", **plugging):
        """Plugs the unit in and waits until `logged` is logged and the pass has ended."""
        since = self.walk.log_mark()
        plug_in(self.home, scenario, **plugging)
        self.walk.wait_for_log(logged, since, timeout=60)
        self.walk.wait_for_pass_end(since)

    # -- the walks ------------------------------------------------------------------------
    def walk_the_tab(self, language, typed, typed_miles, scenario_name):
        walk = self.walk
        self.plug_in_and_sync("dalrit-shoe-calibration", name=scenario_name,
                              attributes=recent_attributes("dalrit-shoe-calibration"))
        walk.settled_picture("%s-window" % language)

        since = walk.log_mark()
        self.open_drawer_on_tab(CALIBRATE_TAB)
        step1 = self.places("calibration step 1", since)
        self.assertIn("sensors", step1, "two sensors: the sensor chooser is shown")
        walk.settled_picture("%s-step1" % language)

        pick = self.choose_from_list(RUNS, 1)
        walk.settled_picture("%s-step1-runs-list" % language)
        # The highlighted run's distance must read on its row ("4.97 mi", not "4.97 ml").
        row = self.highlighted_row_contrast(walk.wait_until(walk.menu_window, "the list of runs closed"))
        self.assertGreaterEqual(row.ratio, NORMAL_TEXT, row)
        pick()
        walk.settled_picture("%s-step1-run-chosen" % language)

        since = walk.log_mark()
        self.click_button("ButtonText::NEXT", "CalibrationStep1Tab")
        step2 = self.places("calibration step 2", since)
        walk.settled_picture("%s-step2" % language)

        # Refusals: too far, then too short; the entry stays selected for the next try.
        under_entry = self.under(step2["entry"])
        self.assertEqual(self.red_pixels(under_entry), 0)
        walk.type_text("99")
        self.click_button("ButtonText::APPLY", "CalibrationStep2Tab")
        self.assertRefused(step2["entry"], since)
        walk.settled_picture("%s-step2-refused-too-far" % language)
        too_far = walk.area_pixels(under_entry)
        walk.type_text("1")
        self.click_button("ButtonText::APPLY", "CalibrationStep2Tab")
        # Another reason, another message.
        walk.wait_until(lambda: walk.area_pixels(under_entry) != too_far,
                        "the refusal of a short distance said what the long one did", timeout=10)
        self.assertRefused(step2["entry"], since)
        walk.settled_picture("%s-step2-refused-too-short" % language)

        since = walk.log_mark()
        walk.type_text(typed)
        walk.settled_picture("%s-step2-typed" % language)
        self.click_button("ButtonText::APPLY", "CalibrationStep2Tab")
        radio_id, _ = self.check_calibration(since, typed_miles)
        self.places("calibration step 1", since)
        walk.settled_picture("%s-step1-calibrated" % language)
        return radio_id

    def test_calibrating_a_run_in_the_tab_in_english(self):
        self.start_program(LANG="en_US.UTF-8", LC_ALL="", LC_NUMERIC="C")
        self.walk_the_tab("en", "3.5", 3.5, "dalrit-calibration")
        walk = self.walk

        # Rename: the sensor chooser's last entry (two below the first sensor, shown), the
        # rename box, a refused name, a new one.
        since = walk.log_mark()
        pick = self.choose_from_list(SENSORS, 2, inside="CalibrationStep1Tab")
        walk.settled_picture("en-step1-sensors-list")
        pick()
        box = self.places("rename box", since)
        walk.settled_picture("en-rename")
        pick = self.choose_from_list(SENSORS, 1, inside="CalibrationRenameASensorPopup")
        pick()
        walk.settled_picture("en-rename-sensor-chosen")
        # Blanks are no name: the box says so in red and stays, and nothing is renamed.
        left = min(box["sensors"][0], box["name"][0])
        message_area = (left, box["sensors"][1], box["apply"][0] + box["apply"][2] - left,
                        box["apply"][1] - box["sensors"][1])
        self.assertEqual(self.red_pixels(message_area), 0)
        walk.type_text("   ")
        self.click_button("ButtonText::APPLY", "CalibrationRenameASensorPopup")
        walk.wait_until(lambda: self.red_pixels(message_area) > 20, "a blank name was not refused", timeout=10)
        self.assertNotIn("renamed", self.home.log_text()[since:])
        walk.settled_picture("en-rename-refused")
        walk.type_text("Left shoe")
        self.click_button("ButtonText::APPLY", "CalibrationRenameASensorPopup")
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
        walk = self.walk
        self.plug_in_and_sync("dalrit-uncalibrated", "suggest calibration")
        walk.settled_picture("box-suggestion")

        since = walk.log_mark()
        # The panel alternates the sync result with the suggestion that carries its button: the
        # button is waited for until it shows.
        walk.click_control_where(kind="VornStatusButton")
        box = self.places("calibration box", since)
        self.assertIn("runs", box, "two runs: the run chooser is offered")
        walk.settled_picture("box")
        self.assertEqual(self.red_pixels(self.under(box["entry"])), 0)
        walk.type_text("99")
        self.click_button("ButtonText::APPLY", "CalibrationPopupStep1")
        self.assertRefused(box["entry"], since)
        walk.settled_picture("box-refused")
        # The refusal made the box taller: Return in the entry is APPLY wherever it went.
        walk.type_text("3.5")
        walk.key("Return")
        self.check_calibration(since, 3.5)
        congratulations = self.places("congratulations box", since)
        walk.settled_picture("box-congratulations")
        ok = congratulations["ok"]
        before = walk.area_pixels(ok)
        self.click_button("ButtonText::OK", "CalibrationPopupStep2")
        # OK ends the box: what stood under its button shows again.
        walk.wait_until(lambda: walk.area_pixels(ok) != before, "the congratulations box stayed", timeout=10)
        walk.settled_picture("box-done")

    def test_the_display_tab_previews_the_run_loop(self):
        self.start_program(LANG="en_US.UTF-8", LC_ALL="", LC_NUMERIC="C")
        walk = self.walk
        self.plug_in_and_sync("dalrit-run-loop")
        since = walk.log_mark()
        self.open_drawer_on_tab(DISPLAY_TAB)
        tab = self.places("display tab", since)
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
        self.click_button("DisplayTab::TOGGLE", "DisplayTab")
        label = walk.wait_for_match(r"display preview: label of (\S+)\n", since)
        walk.picture("display-toggle-label")
        walk.wait_for_match(r"display preview: value of %s\n" % re.escape(label.group(1)), label.end())
        walk.wait_until(lambda: walk.area_snapshot(preview) != shown, "TOGGLE left the preview as it was")
        walk.settled_picture("display-toggle-value", area=preview)
        self.assertNotEqual(walk.area_snapshot(preview), shown, "the preview went back to what it showed")


if __name__ == "__main__":
    unittest.main()
