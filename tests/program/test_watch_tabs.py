"""The GPS watch's tabs in the running program: the simulated watch `kestrow-runs` plugged in, the
drawer opened, and each tab's choices made with the mouse and the keyboard as a user makes them;
every choice is read back from what the simulated watch was written (the simulator's write log).
With LINKORA_PICTURES_DIR set, the walk saves a picture of each tab in miles and kilometres,
normal and inverted, pace and speed, and of the preview rolling."""

import json
import os
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

from programrun import SOURCE_DIR, IsolatedHome, plug_in, start_member_service, start_x_server, stop

sys.path.insert(0, str(SOURCE_DIR / "tools"))
import importlib.util  # noqa: E402

_spec = importlib.util.spec_from_file_location("program_pictures", SOURCE_DIR / "tools" / "program-pictures.py")
pictures = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(pictures)

# Places in the open main window (721 x 446; the body starts 65 down, its tab 238 across). A
# combo box's list opens under it, one item every 17 pixels from 11 below its bottom.
SIDE_NAV = {"profile": (100, 115), "customize": (100, 237), "laps": (100, 298)}
WEIGHT_FIELD = (421, 175)
WEIGHT_UNITS = (490, 178, 195)          # x, y, bottom
DISTANCE_UNITS = (460, 257, 274)
PACE_SPEED = (575, 139, 156)
FAVOURITE = (575, 253, 270)
SOUNDS = (575, 318, 335)
INVERTED_BOX, REMINDERS_BOX = (312, 364), (508, 364)
EDIT_STAT_LOOP, DOWN_BUTTON = (540, 191), (351, 194)
# The edit-stats bubble's boxes: auto loop, then the stats offered (pace or speed, its
# average, distance, time elapsed, lap time, calories, clock), and CLOSE.
AUTO_LOOP_BOX = (530, 107)
STAT_BOXES = [(530, 157 + 25 * i) for i in range(7)]
CLOSE_BUTTON = (549, 341)
LAP_RADIOS = {"off": (292, 118), "manual": (292, 154), "auto": (292, 190), "intervals": (292, 285)}


class WatchTabsWalk(unittest.TestCase):
    def setUp(self):
        self.home = IsolatedHome()
        self.addCleanup(self.home.cleanup)
        self.writes = self.home.root / "writes.log"
        service = start_member_service(self.home)
        self.addCleanup(service.stop)
        x_server, self.display = start_x_server()
        self.addCleanup(lambda: (x_server.terminate(), x_server.wait()))
        program = self.home.start("--disable-log-file-encryption=1", "--server=local", "--exit-on-detach=0",
                                  DISPLAY=self.display, LINKORA_SIM_WRITE_LOG=str(self.writes))
        self.addCleanup(stop, program)
        self.assertTrue(pictures.wait_for(self.home, "waiting for device", 0), self.home.log_text()[-2000:])
        out = os.environ.get("LINKORA_PICTURES_DIR")
        self.pictures = Path(out) if out else Path(tempfile.mkdtemp(prefix="watchtabs-pictures-"))
        self.pictures.mkdir(parents=True, exist_ok=True)

    # ------------------------------------------------------------------------------------------
    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env={"DISPLAY": self.display}, check=True)

    def click(self, place, settle=0.6):
        self.xdotool("mousemove", "--window", pictures.main_window(self.display), str(place[0]), str(place[1]), "click", "1")
        time.sleep(settle)

    def choose(self, combo, index):
        """Opens a combo box's list and clicks its item `index`: the click on the item waits
        for the list to show, and the next step for it to close (a busy machine is slow at
        both). The toolkit takes no click in the list's first quarter second, and on a loaded
        machine it can miss one that comes with the pointer's move: then the item is clicked
        again, as a user would."""
        x, y, bottom = combo
        self.click((x, y), settle=0)
        pictures.wait_for_menu(self.display)
        time.sleep(0.4)
        for attempt in range(3):
            self.click((x, bottom + 11 + 17 * index), settle=0)
            try:
                pictures.wait_for_menu(self.display, shown=False, timeout=3.0)
                break
            except AssertionError:
                if attempt == 2:
                    raise
        time.sleep(0.3)

    def picture(self, name):
        time.sleep(0.3)
        pictures.save_window(self.display, self.pictures, name)

    def written(self, key):
        """The last value the program wrote to the simulated watch under `key`, or None."""
        value = None
        if self.writes.exists():
            for line in self.writes.read_text(errors="replace").splitlines():
                fields = line.split("\t")
                if len(fields) == 3 and fields[0] == "kestrow" and fields[1] == key:
                    value = fields[2]
        return value

    def assertWritten(self, key, expected, timeout=5.0):
        deadline = time.monotonic() + timeout
        while self.written(key) != expected and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertEqual(self.written(key), expected, key)

    def writes_of(self, key):
        if not self.writes.exists():
            return []
        return [line.split("\t")[2] for line in self.writes.read_text(errors="replace").splitlines()
                if line.startswith("kestrow\t%s\t" % key) and line.count("\t") == 2]

    def held(self, key):
        """What the simulated watch holds now under `key`, as it records the keys the program
        wrote with their present values; None before the first write of the key."""
        record = self.home.data_folder / "simulator" / "written" / "kestrow-runs.json"
        try:
            value = json.loads(record.read_text()).get(key)
        except (OSError, ValueError):
            return None
        return value.get("text") if isinstance(value, dict) else value

    def assertHeld(self, key, expected, timeout=5.0):
        deadline = time.monotonic() + timeout
        while self.held(key) != expected and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertEqual(self.held(key), expected, key)

    def choose_lap_mode(self, radio, mode, loop):
        """Clicks a laps radio: the mode is written once, as the new mode, and the watch's
        workout loop is then `loop`."""
        before = len(self.writes_of("device.laps.mode"))
        self.click(LAP_RADIOS[radio])
        self.assertWritten("device.laps.mode", mode)
        self.assertEqual(self.writes_of("device.laps.mode")[before:], [mode], "one change of mode, one write")
        self.assertHeld("device.workout.loop", loop)

    # ------------------------------------------------------------------------------------------
    def test_each_choice_reaches_the_watch(self):
        plug_in(self.home, "kestrow-runs", attributes={
            "athlete.1.screenName": "runner7", "athlete.1.dob": "1980/5/17", "athlete.1.gender": "F",
            "athlete.1.weight": {"real": 70.0}})
        self.assertTrue(pictures.wait_for(self.home, "setState DeviceReady", 0), self.home.log_text()[-3000:])
        time.sleep(1.5)
        pictures.open_drawer(self.display, "kestrow-runs")

        with self.subTest("profile"):
            self.picture("profile-mi")
            # Without a window manager nothing gives the window the keyboard: the walk does.
            self.xdotool("windowfocus", "--sync", pictures.main_window(self.display))
            self.click(WEIGHT_FIELD)
            self.xdotool("key", "--delay", "80", "End", "BackSpace", "BackSpace", "BackSpace")
            self.xdotool("type", "--delay", "80", "150")
            self.assertWritten("athlete.1.weight", "68.0388555")
            # The number typed in this visit is taken in the unit chosen after it.
            self.choose(WEIGHT_UNITS, 1)
            self.assertWritten("athlete.1.weight.metric", "true")
            self.assertWritten("athlete.1.weight", "150")

        with self.subTest("customize in miles"):
            self.click(SIDE_NAV["customize"])
            self.picture("customize-mi-pace-normal")
            self.choose(FAVOURITE, 5)  # calories
            self.assertWritten("device.workout.stat", "4")
            self.assertWritten("device.laps.metric.mode", "true")  # laps are on: a stat, not the lap display
            self.choose(SOUNDS, 1)     # during runs only
            self.assertWritten("device.sounds.mode", "2")
            self.click(REMINDERS_BOX)
            self.assertWritten("device.reminders.enabled", "true")
            self.choose(PACE_SPEED, 1)
            self.assertWritten("device.display.speed", "true")
            self.picture("customize-mi-speed-normal")
            self.click(INVERTED_BOX)
            self.assertWritten("device.display.inverted", "true")
            self.picture("customize-mi-speed-inverted")
            self.click(DOWN_BUTTON, settle=0)
            pictures.save_window(self.display, self.pictures, "customize-rolling-in")
            time.sleep(0.4)
            pictures.save_window(self.display, self.pictures, "customize-rolling-held")
            time.sleep(1.5)
            self.picture("customize-rolled")

        with self.subTest("edit stats"):
            self.click(EDIT_STAT_LOOP)
            self.picture("customize-edit-stats")
            self.click(AUTO_LOOP_BOX)
            self.assertWritten("device.workout.loop.auto", "true")
            # The loop holds 1, 7 and 0 (speed, average speed and distance as shown): calories joins.
            self.click(STAT_BOXES[5])
            self.assertWritten("device.workout.loop", "1,7,0,4,3")
            for box in (STAT_BOXES[0], STAT_BOXES[1], STAT_BOXES[2]):
                self.click(box)
            self.assertWritten("device.workout.loop", "4,3")
            # Calories is the last box ticked: it stays, and nothing more is written.
            count = len(self.writes_of("device.workout.loop"))
            self.click(STAT_BOXES[5])
            time.sleep(0.5)
            self.assertEqual(len(self.writes_of("device.workout.loop")), count)
            self.picture("customize-edit-stats-last-box")
            self.click(CLOSE_BUTTON)

        with self.subTest("laps"):
            # The laps are manual and the favourite, calories, is in the loop "4,3".
            self.click(SIDE_NAV["laps"])
            self.picture("laps-mi")
            self.choose_lap_mode("auto", "2", "4,3")
            # Distance becomes the favourite while the laps are automatic; it is not in the loop
            # and stays out of it when the laps only change from automatic to intervals.
            self.click(SIDE_NAV["customize"])
            self.choose(FAVOURITE, 1)  # the list: auto laps, distance, ...
            self.assertWritten("device.workout.stat", "0")
            self.click(SIDE_NAV["laps"])
            self.choose_lap_mode("intervals", "3", "4,3")
            self.choose_lap_mode("off", "0", "4,3")
            self.choose_lap_mode("manual", "1", "4,3")
            # From manual laps to automatic ones the favourite joins the loop.
            self.choose_lap_mode("auto", "2", "0,4,3")

        with self.subTest("kilometres"):
            self.click(SIDE_NAV["profile"])
            self.choose(DISTANCE_UNITS, 1)
            self.assertWritten("device.display.metric", "true")
            self.picture("profile-km")
            self.click(SIDE_NAV["laps"])
            self.picture("laps-km")
            self.click(SIDE_NAV["customize"])
            self.picture("customize-km-speed-inverted")
            self.click(INVERTED_BOX)
            self.assertWritten("device.display.inverted", "false")
            self.picture("customize-km-speed-normal")
            self.choose(PACE_SPEED, 0)
            self.assertWritten("device.display.speed", "false")
            self.picture("customize-km-pace-normal")
            self.click(INVERTED_BOX)
            self.picture("customize-km-pace-inverted")
            self.click(SIDE_NAV["profile"])
            self.choose(DISTANCE_UNITS, 0)
            self.assertWritten("device.display.metric", "false")
            self.click(SIDE_NAV["customize"])
            self.picture("customize-mi-pace-inverted")


if __name__ == "__main__":
    unittest.main()
