"""The wristbands' settings tabs in the real program: each band plugged in, its drawer opened
and its tabs worked with the mouse and the keyboard on an X server of the run's own, against
the local member web service. What the user changes must reach the service and the band, and
what the band then holds is read back by the tabs themselves.

Set LINKORA_WALK_PICTURES to a folder to keep a picture of every tab as the walk sees it."""

import datetime
import json
import os
import re
import unittest
import zoneinfo

from programrun import plug_in, unplug
from windowwalk import SharedProgramRun, Walk

# The tabs, by their side-menu buttons' names, and the area of the open window a tab shows in.
SIDE_MENU = {"dailygoal": "MainWindow::daily-goal", "customize": "MainWindow::customize",
             "time": "MainWindow::time-date", "profile": "MainWindow::profile"}
TABS = list(SIDE_MENU)
TAB_ORIGIN = (148, 65)
TAB_AREA = TAB_ORIGIN + (721 - TAB_ORIGIN[0], 329)

# Inside the tabs: the text fields by their names.
BAND_NAME_EDITOR, GOAL_EDITOR = "bandname", "kinex"


class WristbandTabsRun(SharedProgramRun):
    """One program run per class, in the class's language and time zone, on an X server of its
    own with no tray."""

    environment = {"LC_ALL": "C.UTF-8", "TZ": "Europe/Berlin"}
    language = "en"

    @classmethod
    def setUpClass(cls):
        cls.walk = Walk(pictures=os.environ.get("LINKORA_WALK_PICTURES"), with_tray=False, environment=cls.environment,
                        start_timeout=60)
        cls.home, cls.service = cls.walk.home, cls.walk.service
        # The tab shown last, where the steps find their controls.
        cls.tab_in_view = None

    # -------------------------------------------------------------------------------- reading
    def logged(self, pattern, after=None, timeout=30.0):
        """The first match of the regular expression in the log since the test began (or since
        the mark `after`), once there is one."""
        return self.walk.wait_for_match(pattern, self.log_start if after is None else after, timeout)

    # ------------------------------------------------------------------------------- steering
    def type_over(self, field, text):
        """Clicks a text field (by its name), selects what it holds and types the text over it."""
        self.walk.click_control_where(name=field, inside=self.tab_in_view)
        self.walk.key("End", "shift+Home")
        self.walk.type_text(text, delay=40)

    def clear_field(self, field):
        """Clicks a text field (by its name) and deletes what it holds."""
        self.walk.click_control_where(name=field, inside=self.tab_in_view)
        self.walk.key("End", "shift+Home", "BackSpace")

    def save(self):
        """Clicks SAVE of the tab in view."""
        self.walk.click_control_where(name=self.walk.translated("TorvaneSaveButtons::save"), inside=self.tab_in_view)

    def save_typed(self, field, text):
        """Types the text over a text field (by its name) and clicks SAVE; returns a log mark
        from before."""
        mark = self.walk.log_mark()
        self.type_over(field, text)
        self.save()
        return mark

    def refused_by_the_service(self, field, text, words, read_back, picture):
        """Saves a text the service then refuses: the window's report holds `words`, and the tab
        reads back what the band held (`read_back`, a regular expression)."""
        report = self.report_after(self.save_typed(field, text))
        self.assertIn(words, report.group(1))
        self.logged(read_back, after=report.end())
        self.walk.settled_picture(self.picture_name("torvane", picture), self.window)

    def report_after(self, mark):
        """The first situation report the window shows after `mark`, waiting for it."""
        return self.logged(r"showSitRep realm \d+ error -?\d+/-?\d+: ([^\n]*)\n", after=mark)

    def show_tab(self, name):
        """Shows a tab with its side button, once the program shows it and it is drawn; returns
        a log mark from before the click."""
        mark = self.walk.log_mark()
        type(self).tab_in_view = name
        self.walk.show_tab(self.window, SIDE_MENU[name], name, TAB_AREA)
        return mark

    def picture_name(self, band, tab):
        return "%s-%s-%s" % (band, tab, self.language)

    def take_up(self, scenario):
        """Plugs the band in, waits until it is ready and opens the drawer on its body."""
        mark = self.walk.log_mark()
        plug_in(self.home, scenario)
        self.addCleanup(self.unplug, scenario)
        self.logged("setState DeviceReady", after=mark, timeout=60)
        self.walk.wait_for_pass_end(mark)
        # The window keeps a body while the next device is of the same kind: the body in use is
        # the last one built in this run, not necessarily one built since this test began.
        def torvane_body():
            bodies = re.findall(r"body for ([^\n]*) in theme", self.home.log_text())
            return bodies and bodies[-1].startswith("Torvane")
        self.walk.wait_until(torvane_body, "no wristband's body was built", timeout=20)
        self.window = self.walk.open_drawer_with_its_button()

    def unplug(self, scenario):
        """Unplugs the band, unless the test did, and waits until the window has no device."""
        mark = self.walk.log_mark()
        try:
            unplug(self.home, scenario)
        except FileNotFoundError:
            return
        self.logged("setState NoDevice", after=mark, timeout=20)

    def walk_pictures(self, band):
        for tab in TABS:
            self.show_tab(tab)
            self.walk.settled_picture(self.picture_name(band, tab), self.window)


class WristbandTabsWalk(WristbandTabsRun):

    def test_first_band_renamed_goal_saved_and_clock_set_by_hand(self):
        self.take_up("torvane-healthy")
        self.walk_pictures("torvane")

        # The band's new name goes to the service and, once it took it, to the band, whose
        # name the tab then shows.
        self.show_tab("customize")
        self.type_over(BAND_NAME_EDITOR, "Morning Band")
        self.save()
        self.logged("Successful Response from setBandNameProtoThread")
        (rename,) = self.calls("set-device-info")
        self.assertEqual(json.loads(rename["body"])["deviceString"], "Morning Band")
        self.logged(r"band name read: <Morning Band>\n")
        self.walk.settled_picture(self.picture_name("torvane", "customize-renamed"), self.window)

        def goals_sent():
            return [float(json.loads(call["body"])["targetValue"])
                    for call in self.calls("create-daily-goal") + self.calls("update-daily-goal")]

        # A goal of 99 is refused on screen and goes nowhere; 150 goes to the service.
        self.show_tab("dailygoal")
        mark = self.save_typed(GOAL_EDITOR, "99")
        self.logged(r"goal refused: GoalTab::goal-out-of-range\n", after=mark)
        self.walk.settled_picture(self.picture_name("torvane", "dailygoal-99"), self.window)
        self.assertFalse(goals_sent())
        self.type_over(GOAL_EDITOR, "150")
        self.save()
        self.walk.wait_until(goals_sent, "no goal reached the service", timeout=30)
        self.assertEqual(goals_sent()[-1], 150.0)
        self.assertNotIn(99.0, goals_sent(), "the refused goal reached the service")

        # The clock set by hand: an hour on from what the band shows. Shown again, the tab
        # reads from the band the clock it was given.
        self.show_tab("time")
        self.walk.click_control_where(text=self.walk.translated("TimeTab::manually-set-date-time"), inside="time")
        self.walk.key("Up")
        setting = self.logged(r"setting time=(\d+), gmtOffset=(-?\d+), dstOffset=(-?\d+)\n")
        self.walk.settled_picture(self.picture_name("torvane", "time-manual"), self.window)
        self.show_tab("profile")
        mark = self.show_tab("time")
        read = self.logged(r"band clock: time=(\d+), gmtOffset=(-?\d+), dstOffset=(-?\d+)\n", after=mark)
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
        committed = self.logged(r"band name read: <([^>]*)>\n").group(1)

        # An empty name is the tab's to refuse: with its own message, and never sent.
        mark = self.walk.log_mark()
        self.clear_field(BAND_NAME_EDITOR)
        self.save()
        self.logged(r"band name refused: TorvaneCustomizeTab::band-name-invalid\n", after=mark)
        self.walk.settled_picture(self.picture_name("torvane", "customize-empty-name"), self.window)

        # The service refuses a good name: the window says which, the tab shows the band's own
        # name again, and SAVE takes the name again once the service does.
        self.service.control.set_fault("set-device-info", status=500)
        self.addCleanup(self.service.control.clear_faults)
        self.refused_by_the_service(BAND_NAME_EDITOR, "Evening Band", "did not accept the band name",
                                    r"band name read: <%s>\n" % re.escape(committed), "customize-name-refused")

        self.service.control.clear_faults()
        mark = self.save_typed(BAND_NAME_EDITOR, "Evening Band")
        self.logged("Successful Response from setBandNameProtoThread", after=mark)
        self.logged(r"band name read: <Evening Band>\n", after=mark)
        sent = [json.loads(call["body"])["deviceString"] for call in self.calls("set-device-info")]
        self.assertEqual(sent[-1], "Evening Band")
        self.assertNotIn("", sent, "the empty name reached the service")

    def test_goal_refused_by_the_tab_or_the_service_leaves_save_usable(self):
        self.take_up("torvane-healthy")
        self.show_tab("dailygoal")

        def goals_sent():
            return [float(json.loads(call["body"])["targetValue"])
                    for call in self.calls("create-daily-goal") + self.calls("update-daily-goal")]

        mark = self.save_typed(GOAL_EDITOR, "160")
        self.logged("clearing FUTURE DAILY GOAL SYNC FLAG", after=mark)
        self.logged(r"goal read: 160\n", after=mark)

        # A goal out of range is the tab's to refuse: the success of the last save no longer
        # stands in the header, which shows the band's ready status again.
        mark = self.save_typed(GOAL_EDITOR, "99")
        self.logged(r"goal refused: GoalTab::goal-out-of-range\n", after=mark)
        self.logged(r"ready status: ", after=mark)
        self.walk.settled_picture(self.picture_name("torvane", "dailygoal-refused-99"), self.window)

        # The service refuses a goal: the window says which, the tab shows the band's goal
        # again, and SAVE sends the next one.
        for service in ("create-daily-goal", "update-daily-goal"):
            self.service.control.set_fault(service, status=500)
        self.addCleanup(self.service.control.clear_faults)
        self.refused_by_the_service(GOAL_EDITOR, "250", "did not accept the goal", r"goal read: 160\n",
                                    "dailygoal-refused-250")

        self.service.control.clear_faults()
        mark = self.save_typed(GOAL_EDITOR, "300")
        self.logged("clearing FUTURE DAILY GOAL SYNC FLAG", after=mark)
        sent = goals_sent()
        self.assertEqual(sent[0], 160.0)
        self.assertEqual(sent[-1], 300.0)
        self.assertNotIn(99.0, sent, "the refused goal reached the service")

    def test_second_band_move_reminder_hours_read_back_unchanged(self):
        self.take_up("torvanese-healthy")
        self.walk_pictures("torvanese")

        self.show_tab("customize")
        first = self.logged(r"move reminders read: bit-encoded=([0-9a-f]+), start hour=(\d+), end hour=(\d+)\n")
        # The start hour's selector (left of the end hour's) steps up once.
        ups = self.walk.wait_until(lambda: self.walk.controls_where(name="vorn-spinner-up", inside="customize"),
                                   "the hour selectors show no up buttons")
        self.walk.click_at(*self.walk.middle(min(ups, key=lambda up: up["bounds"][0])))
        written = self.logged(r"start hour=(\d+), end hour=(\d+), bit-encoded=([0-9a-f]+)\n")
        self.assertEqual(int(written.group(1)), (int(first.group(2)) + 1) % 24)
        self.walk.settled_picture(self.picture_name("torvanese", "customize-hours"), self.window)

        self.show_tab("time")
        mark = self.show_tab("customize")
        read = self.logged(r"move reminders read: bit-encoded=([0-9a-f]+), start hour=(\d+), end hour=(\d+)\n", after=mark)
        self.assertEqual(read.group(1), written.group(3))
        self.assertEqual((read.group(2), read.group(3)), (written.group(1), written.group(2)))


if __name__ == "__main__":
    unittest.main()
