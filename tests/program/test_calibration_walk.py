"""The shoe-sensor unit's calibration screens and display tab walked in the real program with
the mouse and the keyboard (xdotool) on an X server of its own, against the local member web
service and the simulated wrist unit: the calibration tab in English and in German (with a
decimal comma), the one-box calibration from the status button, the rename box and the display
tab. The screens log where their controls stand when they come into view; the walk clicks
there. With LINKORA_PICTURES_DIR set, every step is saved there as a PNG."""

import datetime
import json
import os
import re
import subprocess
import time
import unittest
import xml.etree.ElementTree as ElementTree
from pathlib import Path

from programrun import (SCENARIOS, SOURCE_DIR, IsolatedHome, deadline_after, plug_in, start_member_service, start_x_server,
                        stop)
from xwdpng import xwd_pixels  # noqa: E402
from contrast import NORMAL_TEXT, luminance, text_contrast  # noqa: E402

import importlib.util  # noqa: E402

_spec = importlib.util.spec_from_file_location("program_pictures", SOURCE_DIR / "tools" / "program-pictures.py")
pictures = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(pictures)

MILES_PER_KM = 0.621371192
WINDOW_WIDTH = 721
OPEN_HEIGHT = 446
DRAWER_BUTTON = (360, 93)          # the closed window's drawer button, centred in the orange look
SIDE_NAV_X, SIDE_NAV_FIRST_Y, SIDE_NAV_STEP = 115, 65 + 24 + 26, 52 + 9   # a side button's middle
STATUS_PANEL = (285, 18, 384, 32)  # in the window
PICTURES = os.environ.get("LINKORA_PICTURES_DIR")


def recent_scenario(name, **attributes):
    """A scenario whose workouts took place in the last days, so that the unit lists every
    sensor that recorded them (a sensor unused for half a year is not offered)."""
    document = json.loads((SCENARIOS / (name + ".json")).read_text())
    today = datetime.date.today()
    for key, value in list(document["attributes"].items()):
        if key.endswith(".xml"):
            def shifted(match):
                day = int(match.group(1))
                return (today - datetime.timedelta(days=8 - day)).isoformat() + "T"
            document["attributes"][key] = re.sub(r"2024-06-0(\d)T", shifted, value)
    document["attributes"].update(attributes)
    return document


class CalibrationWalk(unittest.TestCase):
    """One program run per test, on a display of its own."""

    environment = {}

    def start_program(self, **environment):
        self.home = IsolatedHome()
        self.addCleanup(self.home.cleanup)
        self.service = start_member_service(self.home)
        self.addCleanup(self.service.stop)
        x_server, self.display = start_x_server()
        self.addCleanup(lambda: (x_server.terminate(), x_server.wait()))
        env = dict(self.environment)
        env.update(environment)
        self.process = self.home.start("--disable-log-file-encryption=1", "--server=local", "--exit-on-detach=0",
                                       DISPLAY=self.display, **env)
        self.addCleanup(stop, self.process)
        self.assertTrue(self.home.wait_for_log("waiting for device", timeout=60), self.home.log_text()[-2000:])

    def plug_in_document(self, name, document):
        folder = self.home.data_folder / "simulator"
        folder.mkdir(parents=True, exist_ok=True)
        temporary = folder / ("." + name + ".part")
        temporary.write_text(json.dumps(document))
        os.replace(temporary, folder / (name + ".json"))

    # -- the log -------------------------------------------------------------------------
    def mark(self):
        return len(self.home.log_text())

    def wait_for(self, text, since, timeout=30.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if text in self.home.log_text()[since:]:
                return True
            time.sleep(0.05)
        self.fail("no '%s' in the log:\n%s" % (text, self.home.log_text()[since:][-3000:]))

    def places(self, screen, since):
        """Where the controls of a screen stood when it came into view last (screen pixels)."""
        self.wait_for(screen + " places: ", since)
        line = [l for l in self.home.log_text()[since:].splitlines() if screen + " places: " in l][-1]
        found = {}
        for part in line.split(" places: ", 1)[1].split("; "):
            words = part.split()
            if len(words) == 5:
                found[words[0]] = tuple(int(w) for w in words[1:])
        return found

    # -- the display ---------------------------------------------------------------------
    def xdo(self, *args):
        return subprocess.run(["xdotool", *args], env={"DISPLAY": self.display}, capture_output=True, text=True,
                              timeout=20).stdout

    def window(self):
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            for window in self.xdo("search", "--onlyvisible", "--name", "^VornNet Linkora$").split():
                geometry = self.xdo("getwindowgeometry", "--shell", window)
                if "WIDTH=%d\n" % WINDOW_WIDTH in geometry:
                    values = dict(line.split("=") for line in geometry.split())
                    return window, int(values["X"]), int(values["Y"])
            time.sleep(0.2)
        self.fail("no main window")

    def click_in_window(self, x, y):
        _, left, top = self.window()
        self.click(left + x, top + y)

    def click(self, x, y):
        self.xdo("mousemove", str(x), str(y))
        time.sleep(0.15)
        self.xdo("click", "1")
        time.sleep(0.4)

    def click_place(self, place):
        x, y, w, h = place
        self.click(x + w // 2, y + h // 2)

    def keys(self, *names):
        for name in names:
            self.xdo("key", "--clearmodifiers", name)
            time.sleep(0.15)

    def type(self, text):
        self.xdo("type", "--delay", "80", text)
        time.sleep(0.3)

    def choose_from_list(self, chooser, downs):
        """Opens a chooser's list with a click and moves `downs` entries down with the keys from
        the chosen entry, which the list opens on (from the top when none is chosen); the
        function returned takes the entry."""
        self.click_place(chooser)
        # The keys go to the list once it shows.
        pictures.wait_for_menu(self.display)
        time.sleep(0.2)
        self.keys(*(["Down"] * downs))
        return lambda: self.keys("Return")

    def picture(self, name, settle=0.6):
        time.sleep(settle)  # the last paint
        if not PICTURES:
            return
        dump = subprocess.run(["xwd", "-silent", "-root"], env={"DISPLAY": self.display}, capture_output=True,
                              check=True).stdout
        folder = Path(PICTURES)
        folder.mkdir(parents=True, exist_ok=True)
        (folder / (name + ".png")).write_bytes(pictures.xwd_to_png(dump))

    def open_drawer_on_tab(self, index):
        self.click_in_window(*DRAWER_BUTTON)
        # The drawer waits for the profile sync (5 s at most), then slides open.
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline:
            window, _, _ = self.window()
            if "HEIGHT=%d\n" % OPEN_HEIGHT in self.xdo("getwindowgeometry", "--shell", window):
                break
            time.sleep(0.2)
        else:
            self.fail("the drawer did not open")
        time.sleep(0.8)
        self.click_in_window(SIDE_NAV_X, SIDE_NAV_FIRST_Y + index * SIDE_NAV_STEP)

    def status_button(self):
        """The status panel's button, found on the screen: the longest run of its grey outline.
        The panel alternates the sync result with the suggestion that carries the button, so
        it is looked for until it shows."""
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            found = self.find_status_button()
            if found is not None:
                return found
            time.sleep(0.5)
        self.fail("no status button on the screen")

    def find_status_button(self):
        window, left, top = self.window()
        dump = subprocess.run(["xwd", "-silent", "-id", window], env={"DISPLAY": self.display}, capture_output=True,
                              check=True).stdout
        _, _, pixel = xwd_pixels(dump)
        x0, y0, w, h = STATUS_PANEL
        best = None
        for y in range(y0, y0 + h):
            run_start, run = None, 0
            for x in range(x0, x0 + w + 1):
                r, g, b = pixel(x, y) if x < x0 + w else (0, 0, 0)
                if abs(r - 197) < 12 and abs(g - 197) < 12 and abs(b - 197) < 12:
                    run_start = x if run == 0 else run_start
                    run += 1
                else:
                    if run >= 20 and (best is None or run > best[2]):
                        best = (run_start, y, run)
                    run = 0
        if best is None:
            return None
        return left + best[0] + best[2] // 2, top + best[1] + 8

    def screen_pixels(self, area):
        """The colours of a screen area (x, y, width, height), row by row."""
        dump = subprocess.run(["xwd", "-silent", "-root"], env={"DISPLAY": self.display}, capture_output=True,
                              check=True).stdout
        _, _, pixel = xwd_pixels(dump)
        x0, y0, w, h = area
        return [[pixel(x, y) for x in range(x0, x0 + w)] for y in range(y0, y0 + h)]

    def highlighted_row_contrast(self, menu):
        """How the text of an open list's highlighted row stands out from the row: the row is
        the darkest long run of one colour down the list's right edge (the rows' fill is
        lighter than the highlight)."""
        # Looked at once the list holds still: the highlight's paint is over.
        def look():
            return subprocess.run(["xwd", "-silent", "-id", menu], env={"DISPLAY": self.display}, capture_output=True,
                                  check=True).stdout
        dump = look()
        deadline = deadline_after(10.0)
        while time.monotonic() < deadline:
            time.sleep(0.1)
            again = look()
            if again == dump:
                break
            dump = again
        width, height, pixel = xwd_pixels(dump)
        column = [pixel(width - 4, y) for y in range(height)] + [None]
        runs, start = [], 0
        for y in range(1, len(column)):
            if column[y] != column[start]:
                if y - start >= 8:
                    runs.append((luminance(column[start]), start, y - start))
                start = y
        self.assertTrue(runs, "no row in the list")
        _, top, length = min(runs)
        return text_contrast(pixel, (3, top + 1, width - 8, length - 2))

    def red_pixels(self, area):
        """How many pixels of a screen area are drawn in the red of a refusal's message."""
        return sum(1 for row in self.screen_pixels(area) for (r, g, b) in row if r > 180 and g < 110 and b < 90)

    def wait_until(self, condition, what, timeout=10.0):
        deadline = deadline_after(timeout)
        while not condition():
            if time.monotonic() > deadline:
                self.fail(what)
            time.sleep(0.1)

    @staticmethod
    def under(entry):
        """The two lines under a distance entry, from its left edge: where a refusal says why."""
        x, y, _, h = entry
        return (x, y + h + 2, 320, 36)

    def assertRefused(self, entry, since):
        self.wait_until(lambda: self.red_pixels(self.under(entry)) > 20, "no refusal shown under the entry")
        self.assertNotIn("calibrated ", self.home.log_text()[since:])

    def held(self, scenario, key):
        """What the simulated unit holds now under `key`, once the program wrote it."""
        record = self.home.data_folder / "simulator" / "written" / (scenario + ".json")
        try:
            value = json.loads(record.read_text()).get(key)
        except (OSError, ValueError):
            return None
        return value.get("text") if isinstance(value, dict) else value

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

    def check_calibration(self, since, typed_miles):
        """The log line of the calibration, the factor the unit now holds and the store."""
        self.wait_for("calibrated run ", since)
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
        since = self.mark()
        self.plug_in_document(scenario_name, recent_scenario("dalrit-shoe-calibration"))
        self.wait_for("setState DeviceReady", since, timeout=60)
        time.sleep(1.5)
        self.picture("%s-window" % language)

        since = self.mark()
        self.open_drawer_on_tab(2)
        step1 = self.places("calibration step 1", since)
        self.assertIn("sensors", step1, "two sensors: the sensor chooser is shown")
        self.picture("%s-step1" % language)

        pick = self.choose_from_list(step1["runs"], 1)
        self.picture("%s-step1-runs-list" % language)
        # The highlighted run's distance must read on its row ("4.97 mi", not "4.97 ml").
        row = self.highlighted_row_contrast(pictures.wait_for_menu(self.display))
        self.assertGreaterEqual(row.ratio, NORMAL_TEXT, row)
        pick()
        self.picture("%s-step1-run-chosen" % language)

        since = self.mark()
        self.click_place(step1["next"])
        step2 = self.places("calibration step 2", since)
        self.picture("%s-step2" % language)

        # Refusals: too far, then too short; the entry stays selected for the next try.
        self.assertEqual(self.red_pixels(self.under(step2["entry"])), 0)
        self.type("99")
        self.click_place(step2["apply"])
        self.assertRefused(step2["entry"], since)
        self.picture("%s-step2-refused-too-far" % language)
        too_far = self.screen_pixels(self.under(step2["entry"]))
        self.type("1")
        self.click_place(step2["apply"])
        # Another reason, another message.
        self.wait_until(lambda: self.screen_pixels(self.under(step2["entry"])) != too_far,
                        "the refusal of a short distance said what the long one did")
        self.assertRefused(step2["entry"], since)
        self.picture("%s-step2-refused-too-short" % language)

        since = self.mark()
        self.type(typed)
        self.picture("%s-step2-typed" % language)
        self.click_place(step2["apply"])
        radio_id, _ = self.check_calibration(since, typed_miles)
        self.places("calibration step 1", since)
        self.picture("%s-step1-calibrated" % language)
        return radio_id

    def test_calibrating_a_run_in_the_tab_in_english(self):
        self.start_program(LANG="en_US.UTF-8", LC_ALL="", LC_NUMERIC="C")
        self.walk_the_tab("en", "3.5", 3.5, "dalrit-calibration")

        # Rename: the sensor chooser's last entry (two below the first sensor, shown), the
        # rename box, a refused name, a new one.
        step1 = self.places("calibration step 1", 0)
        since = self.mark()
        pick = self.choose_from_list(step1["sensors"], 2)
        self.picture("en-step1-sensors-list")
        pick()
        box = self.places("rename box", since)
        self.picture("en-rename")
        pick = self.choose_from_list(box["sensors"], 1)
        pick()
        self.picture("en-rename-sensor-chosen")
        # Blanks are no name: the box says so in red and stays, and nothing is renamed.
        left = min(box["sensors"][0], box["name"][0])
        message_area = (left, box["sensors"][1], box["apply"][0] + box["apply"][2] - left,
                        box["apply"][1] - box["sensors"][1])
        self.assertEqual(self.red_pixels(message_area), 0)
        self.type("   ")
        self.click_place(box["apply"])
        self.wait_until(lambda: self.red_pixels(message_area) > 20, "a blank name was not refused")
        self.assertNotIn("renamed", self.home.log_text()[since:])
        self.picture("en-rename-refused")
        self.type("Left shoe")
        self.click_place(box["apply"])
        self.wait_for("renamed", since)
        time.sleep(0.5)
        self.picture("en-step1-renamed")

        # The new name reaches the state store with the sensor records when the unit goes.
        since = self.mark()
        (self.home.data_folder / "simulator" / "dalrit-calibration.json").unlink()
        self.wait_for("setState NoDevice", since)
        deadline = time.monotonic() + 10
        names = []
        while time.monotonic() < deadline and "Left shoe" not in names:
            store = ElementTree.parse(self.home.data_folder / "linkora.dat").getroot()
            names = [emped.get("name") for emped in store.iter("emped")]
            time.sleep(0.2)
        self.assertIn("Left shoe", names)

    def test_calibrating_a_run_in_the_tab_in_german_with_a_decimal_comma(self):
        self.start_program(LANG="de_DE.UTF-8", LANGUAGE="de", LC_ALL="", LC_NUMERIC="de_DE.UTF-8")
        self.walk_the_tab("de", "3,5", 3.5, "dalrit-calibration")

    def test_the_one_box_calibration_from_the_status_button(self):
        self.start_program(LANG="en_US.UTF-8", LC_ALL="", LC_NUMERIC="C")
        since = self.mark()
        plug_in(self.home, "dalrit-uncalibrated")
        self.wait_for("suggest calibration", since, timeout=60)
        time.sleep(2.0)
        self.picture("box-suggestion")

        since = self.mark()
        self.click(*self.status_button())
        box = self.places("calibration box", since)
        self.assertIn("runs", box, "two runs: the run chooser is offered")
        self.picture("box")
        self.assertEqual(self.red_pixels(self.under(box["entry"])), 0)
        self.type("99")
        self.click_place(box["apply"])
        self.assertRefused(box["entry"], since)
        self.picture("box-refused")
        # The refusal made the box taller: Return in the entry is APPLY wherever it went.
        self.type("3.5")
        self.keys("Return")
        self.check_calibration(since, 3.5)
        congratulations = self.places("congratulations box", since)
        self.picture("box-congratulations")
        ok = congratulations["ok"]
        before = self.screen_pixels(ok)
        self.click_place(ok)
        # OK ends the box: what stood under its button shows again.
        self.wait_until(lambda: self.screen_pixels(ok) != before, "the congratulations box stayed")
        self.picture("box-done")

    def test_the_display_tab_previews_the_run_loop(self):
        self.start_program(LANG="en_US.UTF-8", LC_ALL="", LC_NUMERIC="C")
        since = self.mark()
        plug_in(self.home, "dalrit-run-loop")
        self.wait_for("setState DeviceReady", since, timeout=60)
        time.sleep(1.5)
        since = self.mark()
        self.open_drawer_on_tab(3)
        tab = self.places("display tab", since)
        self.assertIn("heart-rate", tab, "a heart-rate sensor is linked")
        time.sleep(1.2)
        self.picture("display")
        # Ticking the chronograph writes the loop with it, in the loop's order.
        self.assertIsNone(self.held("dalrit-run-loop", "device.workoutLoop"))
        self.click_place(tab["chronograph"])
        self.wait_until(lambda: self.held("dalrit-run-loop", "device.workoutLoop") == "0,1,2,5",
                        "the loop with the chronograph did not reach the unit: %s"
                        % self.held("dalrit-run-loop", "device.workoutLoop"))
        self.picture("display-chronograph-chosen")
        # TOGGLE shows the next metric's label on the pictured display, then by itself its value.
        preview = tab["preview"]
        shown = self.screen_pixels(preview)
        self.xdo("mousemove", str(tab["toggle"][0] + 5), str(tab["toggle"][1] + 5), "click", "1")
        self.wait_until(lambda: self.screen_pixels(preview) != shown, "TOGGLE left the preview as it was", timeout=5)
        label = self.screen_pixels(preview)
        self.picture("display-toggle-label", settle=0.3)   # the label shows for a second
        self.wait_until(lambda: self.screen_pixels(preview) not in (label, shown), "the label did not give way to a value",
                        timeout=5)
        self.picture("display-toggle-value")


if __name__ == "__main__":
    unittest.main()
