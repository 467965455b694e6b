"""The wristbands' settings tabs in the real program: each band plugged in, its drawer opened
and its tabs worked with the mouse and the keyboard on an X server of the run's own, against
the local member web service. What the user changes must reach the service and the band, and
what the band then holds is read back by the tabs themselves.

Set LINKORA_WALK_PICTURES to a folder to keep a picture of every tab as the walk sees it."""

import datetime
import importlib.util
import json
import os
import re
import subprocess
import time
import unittest
import zoneinfo
from pathlib import Path

from programrun import SOURCE_DIR, ProgramOnItsOwnDisplay, plug_in, unplug

_spec = importlib.util.spec_from_file_location("program_pictures", SOURCE_DIR / "tools" / "program-pictures.py")
program_pictures = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(program_pictures)

# Where things are in the open window of a wristband: the drawer button of the closed window,
# the side navigation (one 60-pixel row a tab from y 66) and the tab area's top-left corner.
DRAWER_BUTTON = program_pictures.DRAWER_BUTTON_WRISTBAND
TABS = ["dailygoal", "customize", "time", "profile"]
TAB_ORIGIN = (148, 65)

# Inside the tabs (tab coordinates, from their layout).
BAND_NAME_EDITOR = (300, 43)
BAND_NAME_SAVE = (509, 43)
GOAL_EDITOR = (409, 93)
GOAL_SAVE = (409, 146)
MANUAL_TIME = (44, 99)
START_HOUR_STEP_UP = (302, 262)


class WristbandTabsRun(ProgramOnItsOwnDisplay):
    """One program run per class, in the class's language and time zone."""

    environment = {"LC_ALL": "C.UTF-8", "TZ": "Europe/Berlin"}
    language = "en"


    def setUp(self):
        self.log_start = len(self.home.log_text())
        self.requests_before = len(self.service.control.requests())

    # -------------------------------------------------------------------------------- reading
    def log(self):
        return self.home.log_text()[self.log_start:]

    def wait_for(self, pattern, timeout=30.0, after=0):
        """The first match of the regular expression in the log since the test began (and
        `after` characters into it), waiting for it; None when it never came."""
        deadline = time.monotonic() + timeout
        while True:
            match = re.compile(pattern).search(self.log(), after)
            if match or time.monotonic() > deadline:
                return match
            time.sleep(0.05)

    def calls(self, service):
        return [r for r in self.service.control.requests()[self.requests_before:] if r.get("service") == service]

    # ------------------------------------------------------------------------------- steering
    def window(self):
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            window = program_pictures.main_window(self.display)
            if window:
                return window
            time.sleep(0.1)
        self.fail("no main window")

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env={"DISPLAY": self.display}, check=True, timeout=20)

    def click(self, x, y):
        self.xdotool("mousemove", "--window", self.window(), str(x), str(y), "click", "1")
        time.sleep(0.3)

    def click_in_tab(self, point):
        self.click(TAB_ORIGIN[0] + point[0], TAB_ORIGIN[1] + point[1])

    def keys(self, *names):
        self.xdotool("key", "--clearmodifiers", *names)
        time.sleep(0.2)

    def type_over(self, point, text):
        """Clicks a text field, selects what it holds and types the text over it."""
        self.click_in_tab(point)
        self.keys("End", "shift+Home")
        self.xdotool("type", "--delay", "40", text)
        time.sleep(0.2)

    def clear_field(self, point):
        """Clicks a text field and deletes what it holds."""
        self.click_in_tab(point)
        self.keys("End", "shift+Home", "BackSpace")

    def report_after(self, mark):
        """The text of the first situation report the window shows after `mark`, waiting for it."""
        shown = self.wait_for(r"showSitRep realm \d+ error -?\d+/-?\d+: ([^\n]*)\n", after=mark)
        self.assertTrue(shown, self.log()[-3000:])
        return shown

    def show_tab(self, name):
        mark = len(self.log())
        self.click(72, 65 + 31 + 60 * TABS.index(name))
        time.sleep(0.5)
        return mark

    def picture(self, band, tab):
        folder = os.environ.get("LINKORA_WALK_PICTURES")
        if folder:
            Path(folder).mkdir(parents=True, exist_ok=True)
            program_pictures.save_window(self.display, Path(folder), "%s-%s-%s" % (band, tab, self.language))

    def take_up(self, scenario):
        """Plugs the band in, waits until it is ready and opens the drawer on its body."""
        plug_in(self.home, scenario)
        self.addCleanup(self.unplug, scenario)
        self.assertTrue(self.wait_for("setState DeviceReady", timeout=60), self.log()[-4000:])
        # The window keeps a body while the next device is of the same kind: the body in use is
        # the last one built in this run, not necessarily one built since this test began.
        def torvane_body():
            bodies = re.findall(r"body for ([^\n]*) in theme", self.home.log_text())
            return bodies and bodies[-1].startswith("Torvane")
        deadline = time.monotonic() + 20
        while not torvane_body() and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertTrue(torvane_body(), self.log()[-3000:])
        time.sleep(1.5)  # the drawer's animation and the last paint
        self.click(*DRAWER_BUTTON)
        time.sleep(1.5)

    def unplug(self, scenario):
        try:
            unplug(self.home, scenario)
        except FileNotFoundError:
            pass
        self.wait_for("setState NoDevice", timeout=20)

    def walk_pictures(self, band):
        for tab in TABS:
            self.show_tab(tab)
            self.picture(band, tab)


class WristbandTabsWalk(WristbandTabsRun):

    def test_first_band_renamed_goal_saved_and_clock_set_by_hand(self):
        self.take_up("torvane-healthy")
        self.walk_pictures("torvane")

        # The band's new name goes to the service and, once it took it, to the band, whose
        # name the tab then shows.
        self.show_tab("customize")
        self.type_over(BAND_NAME_EDITOR, "Morning Band")
        self.click_in_tab(BAND_NAME_SAVE)
        self.assertTrue(self.wait_for("Successful Response from setBandNameProtoThread"), self.log()[-3000:])
        (rename,) = self.calls("set-device-info")
        self.assertEqual(json.loads(rename["body"])["deviceString"], "Morning Band")
        self.assertTrue(self.wait_for(r"band name read: <Morning Band>\n"), self.log()[-3000:])
        self.picture("torvane", "customize-renamed")

        # A goal of 99 is refused on screen and goes nowhere; 150 goes to the service.
        self.show_tab("dailygoal")
        self.type_over(GOAL_EDITOR, "99")
        self.click_in_tab(GOAL_SAVE)
        self.picture("torvane", "dailygoal-99")
        time.sleep(1.0)
        self.assertFalse(self.calls("create-daily-goal") + self.calls("update-daily-goal"))
        self.type_over(GOAL_EDITOR, "150")
        self.click_in_tab(GOAL_SAVE)
        deadline = time.monotonic() + 30
        while not (self.calls("create-daily-goal") + self.calls("update-daily-goal")) and time.monotonic() < deadline:
            time.sleep(0.1)
        goals = self.calls("create-daily-goal") + self.calls("update-daily-goal")
        self.assertTrue(goals, self.log()[-3000:])
        self.assertEqual(float(json.loads(goals[-1]["body"])["targetValue"]), 150.0)

        # The clock set by hand: an hour on from what the band shows. Shown again, the tab
        # reads from the band the clock it was given.
        self.show_tab("time")
        self.click_in_tab(MANUAL_TIME)
        self.keys("Up")
        setting = self.wait_for(r"setting time=(\d+), gmtOffset=(-?\d+), dstOffset=(-?\d+)\n")
        self.assertTrue(setting, self.log()[-3000:])
        self.picture("torvane", "time-manual")
        self.show_tab("profile")
        mark = self.show_tab("time")
        read = self.wait_for(r"band clock: time=(\d+), gmtOffset=(-?\d+), dstOffset=(-?\d+)\n", after=mark)
        self.assertTrue(read, self.log()[-3000:])
        self.assertEqual(read.groups(), setting.groups())
        # The band's local time is its UTC clock in the computer's zone, daylight saving
        # included as it is on the entered date.
        seconds, west, dst = (int(value) for value in setting.groups())
        zone = datetime.datetime.fromtimestamp(seconds, zoneinfo.ZoneInfo("Europe/Berlin"))
        self.assertEqual(zone.utcoffset().total_seconds(), dst - west)
        self.assertEqual(zone.dst().total_seconds(), dst)

    def test_band_name_refused_by_the_tab_or_the_service_leaves_save_usable(self):
        self.take_up("torvane-healthy")
        self.show_tab("customize")
        committed = self.wait_for(r"band name read: <([^>]*)>\n")
        self.assertTrue(committed, self.log()[-3000:])
        committed = committed.group(1)

        # An empty name is the tab's to refuse: with its own message, and never sent.
        mark = len(self.log())
        self.clear_field(BAND_NAME_EDITOR)
        self.click_in_tab(BAND_NAME_SAVE)
        self.assertTrue(self.wait_for(r"band name refused: TorvaneCustomizeTab::band-name-invalid\n", after=mark),
                        self.log()[-3000:])
        self.picture("torvane", "customize-empty-name")

        # The service refuses a good name: the window says which, the tab shows the band's own
        # name again, and SAVE takes the name again once the service does.
        self.service.control.set_fault("set-device-info", status=500)
        self.addCleanup(self.service.control.clear_faults)
        mark = len(self.log())
        self.type_over(BAND_NAME_EDITOR, "Evening Band")
        self.click_in_tab(BAND_NAME_SAVE)
        report = self.report_after(mark)
        self.assertIn("did not accept the band name", report.group(1))
        self.assertTrue(self.wait_for(r"band name read: <%s>\n" % re.escape(committed), after=report.end()),
                        self.log()[-3000:])
        self.picture("torvane", "customize-name-refused")

        self.service.control.clear_faults()
        mark = len(self.log())
        self.type_over(BAND_NAME_EDITOR, "Evening Band")
        self.click_in_tab(BAND_NAME_SAVE)
        self.assertTrue(self.wait_for("Successful Response from setBandNameProtoThread", after=mark), self.log()[-3000:])
        self.assertTrue(self.wait_for(r"band name read: <Evening Band>\n", after=mark), self.log()[-3000:])
        sent = [json.loads(call["body"])["deviceString"] for call in self.calls("set-device-info")]
        self.assertEqual(sent[-1], "Evening Band")
        self.assertNotIn("", sent, "the empty name reached the service")

    def test_goal_refused_by_the_tab_or_the_service_leaves_save_usable(self):
        self.take_up("torvane-healthy")
        self.show_tab("dailygoal")

        def goals_sent():
            return [float(json.loads(call["body"])["targetValue"])
                    for call in self.calls("create-daily-goal") + self.calls("update-daily-goal")]

        mark = len(self.log())
        self.type_over(GOAL_EDITOR, "160")
        self.click_in_tab(GOAL_SAVE)
        self.assertTrue(self.wait_for("clearing FUTURE DAILY GOAL SYNC FLAG", after=mark), self.log()[-3000:])
        self.assertTrue(self.wait_for(r"goal read: 160\n", after=mark), self.log()[-3000:])

        # A goal out of range is the tab's to refuse: the success of the last save no longer
        # stands in the header, which shows the band's ready status again.
        mark = len(self.log())
        self.type_over(GOAL_EDITOR, "99")
        self.click_in_tab(GOAL_SAVE)
        self.assertTrue(self.wait_for(r"goal refused: GoalTab::goal-out-of-range\n", after=mark), self.log()[-3000:])
        self.assertTrue(self.wait_for(r"ready status: ", after=mark), self.log()[-3000:])
        self.picture("torvane", "dailygoal-refused-99")

        # The service refuses a goal: the window says which, the tab shows the band's goal
        # again, and SAVE sends the next one.
        for service in ("create-daily-goal", "update-daily-goal"):
            self.service.control.set_fault(service, status=500)
        self.addCleanup(self.service.control.clear_faults)
        mark = len(self.log())
        self.type_over(GOAL_EDITOR, "250")
        self.click_in_tab(GOAL_SAVE)
        report = self.report_after(mark)
        self.assertIn("did not accept the goal", report.group(1))
        self.assertTrue(self.wait_for(r"goal read: 160\n", after=report.end()), self.log()[-3000:])
        self.picture("torvane", "dailygoal-refused-250")

        self.service.control.clear_faults()
        mark = len(self.log())
        self.type_over(GOAL_EDITOR, "300")
        self.click_in_tab(GOAL_SAVE)
        self.assertTrue(self.wait_for("clearing FUTURE DAILY GOAL SYNC FLAG", after=mark), self.log()[-3000:])
        sent = goals_sent()
        self.assertEqual(sent[0], 160.0)
        self.assertEqual(sent[-1], 300.0)
        self.assertNotIn(99.0, sent, "the refused goal reached the service")

    def test_second_band_move_reminder_hours_read_back_unchanged(self):
        self.take_up("torvanese-healthy")
        self.walk_pictures("torvanese")

        self.show_tab("customize")
        first = self.wait_for(r"move reminders read: bit-encoded=([0-9a-f]+), start hour=(\d+), end hour=(\d+)\n")
        self.assertTrue(first, self.log()[-3000:])
        # The start hour's selector steps up once.
        self.click_in_tab(START_HOUR_STEP_UP)
        written = self.wait_for(r"start hour=(\d+), end hour=(\d+), bit-encoded=([0-9a-f]+)\n")
        self.assertTrue(written, self.log()[-3000:])
        self.assertEqual(int(written.group(1)), (int(first.group(2)) + 1) % 24)
        self.picture("torvanese", "customize-hours")

        self.show_tab("time")
        mark = self.show_tab("customize")
        read = self.wait_for(r"move reminders read: bit-encoded=([0-9a-f]+), start hour=(\d+), end hour=(\d+)\n", after=mark)
        self.assertTrue(read, self.log()[-3000:])
        self.assertEqual(read.group(1), written.group(3))
        self.assertEqual((read.group(2), read.group(3)), (written.group(1), written.group(2)))


if __name__ == "__main__":
    unittest.main()
