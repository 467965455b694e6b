"""The GPS watch's tabs in the running program: the simulated watch `kestrow-runs` plugged in, the
drawer opened, and each tab's choices made with the mouse and the keyboard as a user makes them;
every choice is read back from what the simulated watch was written (the simulator's write log).
The program speaks the language of the locale the walk is started in (tools/pictures.sh walks it
in English, German and Japanese): the walk finds the controls in the program's layout by their
names and the catalogue's texts. With LINKORA_PICTURES_DIR set, the walk saves a picture of each
tab in miles and kilometres, normal and inverted, pace and speed, and of the preview rolling."""

import os
import tempfile
import unittest
from pathlib import Path

from programrun import device_holds, plug_in
from windowwalk import Walk, run_steps

PICTURES = os.environ.get("LINKORA_PICTURES_DIR")
# Where a tab shows in the open main window (721 x 446; the body starts 65 down, its tab 238
# across): what a click on a side-menu button changes.
TAB_AREA = (238, 65, 721 - 238, 329)
# The tabs' side-menu buttons, choosers and the weight field by their names in the program.
SIDE_MENU = {"profile": "MainWindow::profile", "customize": "MainWindow::customize", "laps": "MainWindow::laps"}
WEIGHT_FIELD, WEIGHT_UNITS, DISTANCE_UNITS = "Weight", "weight-units", "distance-units"
PACE_SPEED, FAVOURITE, SOUNDS = "pace-speed-combo", "fav-stat-combo", "sounds-combo"
# The customize tab's boxes and the edit-stats bubble's, by the catalogue keys of their texts:
# auto loop, then of the stats offered (pace or speed, its average, distance, time elapsed,
# lap time, calories, clock) those the walk ticks.
INVERTED_BOX, REMINDERS_BOX = "KestrowCustomizeTab::inverted-screen", "KestrowCustomizeTab::run-reminders"
AUTO_LOOP_BOX = "KestrowCustomizeTab::auto-loop"
SPEED_BOX, AVERAGE_SPEED_BOX = "KestrowCustomizeTab::speed", "KestrowCustomizeTab::avg-speed"
DISTANCE_BOX, CALORIES_BOX = "KestrowCustomizeTab::Distance", "KestrowCustomizeTab::Calories"
LAP_RADIOS = {"off": "KestrowLapsTab::off", "manual": "KestrowLapsTab::manual", "auto": "KestrowLapsTab::auto",
              "intervals": "KestrowLapsTab::intervals"}
# The preview's roll: a quarter second in, a second held, a quarter second for the slide after.
ROLL_PAUSE = 1.0


class WatchTabsWalk(unittest.TestCase):
    def setUp(self):
        # The simulator notes every write in this file, which must be named before the start.
        folder = tempfile.TemporaryDirectory(prefix="watchtabs-writes-")
        self.addCleanup(folder.cleanup)
        self.writes = Path(folder.name) / "writes.log"
        self.walk = Walk.for_test(self, pictures=PICTURES, with_tray=False,
                                  environment={"LINKORA_SIM_WRITE_LOG": str(self.writes)}, start_timeout=60)

    # ------------------------------------------------------------------------------------------
    def show_tab(self, name):
        """Shows another tab with its side button, once the program shows it and it is drawn."""
        self.walk.show_tab(self.window, SIDE_MENU[name], name, TAB_AREA)

    def choose(self, combo, index):
        """Opens a combo box's list (by the box's name) and chooses its item `index`."""
        self.walk.choose_list_entry(self.window, self.walk.control_where(name=combo), index)

    def click_box(self, key):
        """Clicks the check box whose text is the catalogue's for `key`."""
        self.walk.click_control_where(text=self.walk.translated(key), kind="VornCheckBoxButton")

    def writes_of(self, key):
        """What the program wrote to the simulated watch under `key`, write by write."""
        if not self.writes.exists():
            return []
        return [line.split("\t")[2] for line in self.writes.read_text(errors="replace").splitlines()
                if line.startswith("kestrow\t%s\t" % key) and line.count("\t") == 2]

    def assertWritten(self, key, expected, timeout=20.0):
        """The last value the program wrote to the watch under `key` becomes `expected`."""
        self.walk.wait_for_value(lambda: (self.writes_of(key) or [None])[-1], lambda value: value == expected,
                                 "%s was never written %s" % (key, expected), timeout)

    def assertHeld(self, key, expected, timeout=20.0):
        """The simulated watch comes to hold `expected` under `key`, as it records the keys the
        program wrote with their present values."""
        self.walk.wait_for_value(lambda: device_holds(self.walk.home, "kestrow-runs", key), lambda value: value == expected,
                                 "the watch never held %s = %s" % (key, expected), timeout)

    def choose_lap_mode(self, radio, mode, loop):
        """Clicks a laps radio: the mode is written once, as the new mode, and the watch's
        workout loop is then `loop`."""
        before = len(self.writes_of("device.laps.mode"))
        self.walk.click_control_where(text=self.walk.translated(LAP_RADIOS[radio]), kind="VornRadioButton",
                                      inside="laps")
        self.assertWritten("device.laps.mode", mode)
        self.assertEqual(self.writes_of("device.laps.mode")[before:], [mode], "one change of mode, one write")
        self.assertHeld("device.workout.loop", loop)

    # ------------------------------------------------------------------------------------------
    def test_each_choice_reaches_the_watch(self):
        walk = self.walk
        mark = walk.log_mark()
        plug_in(walk.home, "kestrow-runs", attributes={
            "athlete.1.screenName": "runner7", "athlete.1.dob": "1980/5/17", "athlete.1.gender": "F",
            "athlete.1.weight": {"real": 70.0}})
        walk.wait_for_pass_end(mark)
        self.window = walk.open_drawer_with_its_button()
        # Each step starts where the one before it left the watch and the window.
        run_steps(self, [("profile", self.profile), ("customize in miles", self.customize_in_miles),
                         ("edit stats", self.edit_stats), ("laps", self.laps), ("kilometres", self.kilometres)])

    def profile(self):
        walk = self.walk
        walk.settled_picture("profile-mi", self.window)
        walk.focus(self.window)
        walk.click_control_where(name=WEIGHT_FIELD, inside="profile")
        walk.key("End", "BackSpace", "BackSpace", "BackSpace")
        walk.type_text("150")
        self.assertWritten("athlete.1.weight", "68.0388555")
        # The number typed in this visit is taken in the unit chosen after it.
        self.choose(WEIGHT_UNITS, 1)
        self.assertWritten("athlete.1.weight.metric", "true")
        self.assertWritten("athlete.1.weight", "150")

    def customize_in_miles(self):
        walk = self.walk
        self.show_tab("customize")
        walk.settled_picture("customize-mi-pace-normal", self.window)
        self.choose(FAVOURITE, 5)  # calories
        self.assertWritten("device.workout.stat", "4")
        self.assertWritten("device.laps.metric.mode", "true")  # laps are on: a stat, not the lap display
        self.choose(SOUNDS, 1)     # during runs only
        self.assertWritten("device.sounds.mode", "2")
        self.click_box(REMINDERS_BOX)
        self.assertWritten("device.reminders.enabled", "true")
        self.choose(PACE_SPEED, 1)
        self.assertWritten("device.display.speed", "true")
        walk.settled_picture("customize-mi-speed-normal", self.window)
        self.click_box(INVERTED_BOX)
        self.assertWritten("device.display.inverted", "true")
        walk.settled_picture("customize-mi-speed-inverted", self.window)
        before = walk.area_snapshot(TAB_AREA, self.window)
        walk.click_control_where(name="kestrow-down-button")
        walk.picture("customize-rolling-in", self.window)                # at once, while it rolls
        walk.settled_picture("customize-rolling-held", self.window)   # the new screen held
        walk.wait_until(lambda: walk.area_snapshot(TAB_AREA, self.window) != before, "DOWN never rolled the preview")
        # The roll, its pause and the slide after it are over once the tab held still for
        # longer than the pause.
        walk.settled(self.window, quiet=ROLL_PAUSE + 0.5)
        walk.picture("customize-rolled", self.window)

    def edit_stats(self):
        walk = self.walk
        walk.click_control_where(kind="VornArrowLabelButton", inside="customize")
        bubble = walk.control_where(kind="EditStatsDialog")
        walk.settled_picture("customize-edit-stats", self.window)
        self.click_box(AUTO_LOOP_BOX)
        self.assertWritten("device.workout.loop.auto", "true")
        # The loop holds 1, 7 and 0 (speed, average speed and distance as shown): calories joins.
        self.click_box(CALORIES_BOX)
        self.assertWritten("device.workout.loop", "1,7,0,4,3")
        for box in (SPEED_BOX, AVERAGE_SPEED_BOX, DISTANCE_BOX):
            self.click_box(box)
        self.assertWritten("device.workout.loop", "4,3")
        # Calories is the last box ticked: it stays, and nothing more is written. The
        # program writes in the click itself: once CLOSE, clicked after it, has taken the
        # bubble away, the click on the box is over.
        count = len(self.writes_of("device.workout.loop"))
        self.click_box(CALORIES_BOX)
        walk.settled_picture("customize-edit-stats-last-box", self.window)
        # The bubble's area shows the tab again once CLOSE has taken the bubble away.
        close = walk.control_where(text=walk.translated("ButtonText::CLOSE"), kind="VornSmallButton",
                                   inside="customize")
        x, y, width, height = bubble["visible"]
        left, top = walk.geometry(self.window)[:2]
        walk.click_and_see(self.window, walk.window_spot(self.window, close), (x - left, y - top, width, height),
                           "CLOSE left the edit-stats bubble open")
        self.assertFalse(walk.controls_where(kind="EditStatsDialog"), "CLOSE left the edit-stats bubble open")
        self.assertEqual(len(self.writes_of("device.workout.loop")), count)

    def laps(self):
        walk = self.walk
        # The laps are manual and the favourite, calories, is in the loop "4,3".
        self.show_tab("laps")
        walk.settled_picture("laps-mi", self.window)
        self.choose_lap_mode("auto", "2", "4,3")
        # Distance becomes the favourite while the laps are automatic; it is not in the loop
        # and stays out of it when the laps only change from automatic to intervals.
        self.show_tab("customize")
        self.choose(FAVOURITE, 1)  # the list: auto laps, distance, ...
        self.assertWritten("device.workout.stat", "0")
        self.show_tab("laps")
        self.choose_lap_mode("intervals", "3", "4,3")
        self.choose_lap_mode("off", "0", "4,3")
        self.choose_lap_mode("manual", "1", "4,3")
        # From manual laps to automatic ones the favourite joins the loop.
        self.choose_lap_mode("auto", "2", "0,4,3")

    def kilometres(self):
        walk = self.walk
        self.show_tab("profile")
        self.choose(DISTANCE_UNITS, 1)
        self.assertWritten("device.display.metric", "true")
        walk.settled_picture("profile-km", self.window)
        self.show_tab("laps")
        walk.settled_picture("laps-km", self.window)
        self.show_tab("customize")
        walk.settled_picture("customize-km-speed-inverted", self.window)
        self.click_box(INVERTED_BOX)
        self.assertWritten("device.display.inverted", "false")
        walk.settled_picture("customize-km-speed-normal", self.window)
        self.choose(PACE_SPEED, 0)
        self.assertWritten("device.display.speed", "false")
        walk.settled_picture("customize-km-pace-normal", self.window)
        self.click_box(INVERTED_BOX)
        self.assertWritten("device.display.inverted", "true")
        walk.settled_picture("customize-km-pace-inverted", self.window)
        self.show_tab("profile")
        self.choose(DISTANCE_UNITS, 0)
        self.assertWritten("device.display.metric", "false")
        self.show_tab("customize")
        walk.settled_picture("customize-mi-pace-inverted", self.window)


if __name__ == "__main__":
    unittest.main()
