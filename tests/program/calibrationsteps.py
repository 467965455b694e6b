"""The steps through the shoe-sensor unit's calibration screens and the boxes they open, taken
with the mouse and the keyboard in the running program: the calibration tab's two steps, the
rename box that step 1's sensor chooser opens, the one-box calibration that the status button
offers and the congratulations after it, and the refusals of each. Each step waits for what
it brings on screen (the screens log where their controls stand as they come into view) and
says where it stands. Used by the calibration walk, which checks what each step did, and by
the contrast walk, which reads every text each step shows."""

import datetime
import json
import re

from programrun import SCENARIOS, plug_in

# The side menu's buttons of the calibration and display tabs, by their names.
CALIBRATE_TAB, DISPLAY_TAB = "MainWindow::calibrate", "MainWindow::customize"
# The choosers, by their names: the calibration tab's (the rename box's sensor chooser bears
# the name of the tab's).
SENSORS, RUNS = "calibration-step-1-sensor-combo", "calibration-step-1-runs-combo"
# The unit with two sensors, runs and walks, and the one with a sensor never calibrated.
TWO_SENSORS, UNCALIBRATED = "dalrit-shoe-calibration", "dalrit-uncalibrated"
# Distances refused for each of their reasons, whatever the decimal separator: too far, too
# short, no number (both separators), and nothing at all.
TOO_FAR, TOO_SHORT, NO_NUMBER, NOTHING = "99", "1", "1.,2", ""


def recent_attributes(name):
    """A scenario's attributes with its workouts moved to the last days, so that the unit lists
    every sensor that recorded them (a sensor unused for half a year is not offered)."""
    attributes = json.loads((SCENARIOS / (name + ".json")).read_text())["attributes"]
    today = datetime.date.today()

    def shifted(match):
        day = int(match.group(1))
        return (today - datetime.timedelta(days=8 - day)).isoformat() + "T"
    return {key: re.sub(r"2024-06-0(\d)T", shifted, value) for key, value in attributes.items() if key.endswith(".xml")}


class CalibrationSteps:
    """The steps, on one walk (windowwalk.Walk) whose program waits for a device."""

    def __init__(self, walk):
        self.walk, self.home = walk, walk.home

    # -- finding and clicking ---------------------------------------------------------------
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

    def measured_distance(self, inside):
        """The distance measured, as the header of the screen (a box, a tab: the component
        named `inside` or of that kind) says it, read from the lines its text is painted in:
        written with the user's decimal separator, it is accepted when typed back."""
        for control in self.walk.controls_where(kind="WrappedText", inside=inside):
            found = re.search(r"\d+(?:[.,]\d+)?", "".join(line[5] for line in control.get("lines", [])))
            if found:
                return found.group(0)
        raise AssertionError("no distance measured shown in %s" % inside)

    def red_pixels(self, area):
        """How many pixels of a screen area are drawn in the red of a refusal's message."""
        return sum(1 for row in self.walk.area_pixels(area) for (r, g, b) in row if r > 180 and g < 110 and b < 90)

    @staticmethod
    def under(entry):
        """The two lines under a distance entry, from its left edge: where a refusal says why."""
        x, y, _, h = entry
        return (x, y + h + 2, 320, 36)

    def plug_in_and_sync(self, scenario, logged="setState DeviceReady", **plugging):
        """Plugs the unit in and waits until `logged` is logged and the pass has ended."""
        since = self.walk.log_mark()
        plug_in(self.home, scenario, **plugging)
        self.walk.wait_for_log(logged, since, timeout=60)
        self.walk.wait_for_pass_end(since)

    # -- the calibration tab ----------------------------------------------------------------
    def plug_in_the_unit_with_two_sensors(self, name):
        """The unit with two sensors, its workouts of the last days, plugged in as `name` and
        synced."""
        self.plug_in_and_sync(TWO_SENSORS, name=name, attributes=recent_attributes(TWO_SENSORS))

    def open_the_calibration_tab(self):
        """Opens the drawer on the calibration tab; step 1's places."""
        since = self.walk.log_mark()
        self.open_drawer_on_tab(CALIBRATE_TAB)
        return self.places("calibration step 1", since)

    def go_to_step_2(self):
        """NEXT on step 1 (a workout chosen); step 2's places."""
        since = self.walk.log_mark()
        self.click_button("ButtonText::NEXT", "CalibrationStep1Tab")
        return self.places("calibration step 2", since)

    def refuse_a_distance(self, typed, entry, inside, submit="APPLY"):
        """Types a distance the screen (`inside`: its kind) refuses over the one selected in the
        entry (at `entry`, its places) and applies it, with APPLY or, with submit="Return",
        from the keyboard; waits until the refusal shows in red under the entry, saying other
        than it did before: each reason has its own words."""
        area = self.under(entry)
        before = self.walk.area_pixels(area)
        if typed:
            self.walk.type_text(typed)
        else:
            self.walk.key("BackSpace")
        if submit == "Return":
            self.walk.key("Return")
        else:
            self.click_button("ButtonText::" + submit, inside)
        self.walk.wait_until(lambda: self.red_pixels(area) > 20, "no refusal of %r shown under the entry" % typed,
                             timeout=10)
        self.walk.wait_until(lambda: self.walk.area_pixels(area) != before,
                             "the refusal of %r said what the one before it did" % typed, timeout=10)

    def apply_in_step_2(self, typed, once_typed=lambda: None):
        """Types the real distance in step 2 (calling once_typed() then) and applies it; returns
        a log mark from before (the calibration is logged after it) once step 1 shows again."""
        since = self.walk.log_mark()
        self.walk.type_text(typed)
        once_typed()
        self.click_button("ButtonText::APPLY", "CalibrationStep2Tab")
        self.walk.wait_for_log("calibrated run ", since)
        self.places("calibration step 1", since)
        return since

    # -- the rename box ---------------------------------------------------------------------
    def open_the_rename_box(self, while_the_list_shows=lambda: None):
        """Chooses the last entry of step 1's sensor chooser (two below the first sensor,
        shown), calling while_the_list_shows() before; the rename box's places."""
        since = self.walk.log_mark()
        pick = self.choose_from_list(SENSORS, 2, inside="CalibrationStep1Tab")
        while_the_list_shows()
        pick()
        return self.places("rename box", since)

    def choose_the_sensor_to_rename(self):
        """Chooses the rename box's second sensor; returns once the box shows its serial number."""
        self.choose_from_list(SENSORS, 1, inside="CalibrationRenameASensorPopup")()
        self.walk.control_where(name="serial-label", inside="CalibrationRenameASensorPopup")

    @staticmethod
    def rename_message_area(box):
        """Where the rename box says why it refused a name (from its places): between the
        sensor chooser and APPLY."""
        left = min(box["sensors"][0], box["name"][0])
        return (left, box["sensors"][1], box["apply"][0] + box["apply"][2] - left, box["apply"][1] - box["sensors"][1])

    def refuse_a_blank_name(self, box):
        """Blanks are no name: types some as the new name and applies them; returns once the
        box says so in red."""
        self.walk.type_text("   ")
        self.click_button("ButtonText::APPLY", "CalibrationRenameASensorPopup")
        self.walk.wait_until(lambda: self.red_pixels(self.rename_message_area(box)) > 20, "a blank name was not refused",
                             timeout=10)

    def cancel_the_rename_box(self, box):
        """CANCEL ends the box: what stood under its button shows again."""
        self.click_until_gone(box["cancel"], "ButtonText::CANCEL", "CalibrationRenameASensorPopup",
                              "the rename box stayed after CANCEL")

    # -- the one-box calibration ------------------------------------------------------------
    def plug_in_the_uncalibrated_unit(self):
        """The unit whose sensor was never calibrated, synced until the window suggests a
        calibration."""
        self.plug_in_and_sync(UNCALIBRATED, "suggest calibration")

    def open_the_calibration_box(self):
        """Clicks the status button that the suggestion carries (the panel alternates the sync
        result with it: the button is waited for until it shows); the box's places."""
        since = self.walk.log_mark()
        # The panel turns from the button to the sync result after seven seconds: a click that a
        # busy machine delivers after the turn meets the text and opens nothing. The program logs
        # that press on the window, not on the button, and the click is given again on the
        # button found anew.
        self.walk.click_until_taken(lambda: self.walk.click_control_where(kind="VornStatusButton"),
                                    lambda: "calibration box places: " in self.home.log_text()[since:] or self.walk.boxes(),
                                    aimed_at="VornStatusButton")
        return self.places("calibration box", since)

    def calibrate_in_the_box(self, typed):
        """Types the real distance in the calibration box and takes it with Return (APPLY
        wherever a refusal moved it); returns a log mark from before and the congratulations
        box's places once it shows."""
        since = self.walk.log_mark()
        self.walk.type_text(typed)
        self.walk.key("Return")
        return since, self.places("congratulations box", since)

    def close_the_congratulations(self, box):
        """OK ends the congratulations box (at `box`, its places)."""
        self.click_until_gone(box["ok"], "ButtonText::OK", "CalibrationPopupStep2", "the congratulations box stayed")

    def click_until_gone(self, button, key, inside, what):
        """Clicks a box's button (at `button`, from its places) and waits until what stood
        under it shows again."""
        before = self.walk.area_pixels(button)
        self.click_button(key, inside)
        self.walk.wait_until(lambda: self.walk.area_pixels(button) != before, what, timeout=10)
