"""The wristband's time tab in the languages whose users read a 24-hour clock: the running
program, started in German and in Russian, shows the computer's time with hours 0 to 23 and
no AM or PM, while the band itself keeps its 12-hour display.

Each run keeps a picture of the tab in LINKORA_WALK_PICTURES, or else in build/Testing/pictures."""

import datetime
import os
import unittest
import zoneinfo

import test_wristband_tabs as tabs
from programrun import BIN_DIR, device_holds
from windowwalk import Walk

PICTURES = os.environ.get("LINKORA_WALK_PICTURES") or str(BIN_DIR.parent / "Testing" / "pictures" / "clock-languages")


class TwentyFourHourTimeTab:
    """The test, for a program run in the language that a test class sets."""

    language = None

    @classmethod
    def setUpClass(cls):
        cls.environment = {"LC_ALL": "%s_%s.UTF-8" % (cls.language, cls.language.upper()), "LANGUAGE": cls.language,
                           "TZ": "Europe/Berlin"}
        cls.walk = Walk(pictures=PICTURES, with_tray=False, environment=cls.environment, start_timeout=60)
        cls.home, cls.service = cls.walk.home, cls.walk.service
        cls.tab_in_view = None

    def test_time_tab_shows_hours_to_23_and_no_am_or_pm(self):
        self.take_up("torvane-healthy")
        self.assertEqual(self.walk.language_code(), self.language)
        self.show_tab("time")
        self.walk.settled_picture(self.picture_name("torvane", "time-24-hours"), self.window)

        hours = lambda: datetime.datetime.now(zoneinfo.ZoneInfo("Europe/Berlin")).hour  # noqa: E731
        before = hours()
        cells = self.walk.controls_where(inside="time-field")
        after = hours()
        self.assertEqual([c["text"] for c in cells if c["kind"].endswith("TxtSpin")], [], "a half-day cell is shown")
        half_days = {"AM", "PM", self.walk.translated("TimeOfDay::AM"), self.walk.translated("TimeOfDay::PM")}
        self.assertEqual([c["text"] for c in self.walk.controls_where(inside="time") if c["text"].strip() in half_days], [])
        # The computer's hour (Europe/Berlin), counted to 23.
        numbers = [c["text"] for c in cells if c["kind"].endswith("NumSpin")]
        self.assertEqual(len(numbers), 3, cells)
        self.assertIn(int(numbers[0]), {before, after})
        # The band's own display is left as it was: 12 hours.
        self.assertFalse(device_holds(self.home, "torvane-healthy", "device.clock.is24HourMode"))


class GermanTimeTab(TwentyFourHourTimeTab, tabs.WristbandTabsRun):
    language = "de"


class RussianTimeTab(TwentyFourHourTimeTab, tabs.WristbandTabsRun):
    language = "ru"


if __name__ == "__main__":
    unittest.main()
