"""Controls of the wristbands' tabs and window that must do what they show, in the real program
(the run of test_wristband_tabs: an X server of its own, the local member web service): the
time field's arrows, the text fields' clipboard keys, and two bands plugged in at once."""

import datetime
import json
import unittest
import zoneinfo

from programrun import plug_in, unplug
from test_wristband_tabs import BAND_NAME_EDITOR, GOAL_EDITOR, WristbandTabsRun


class WristbandControlsWalk(WristbandTabsRun):

    def test_time_arrows_step_the_chosen_cell_and_set_the_band(self):
        for band in ("torvane-healthy", "torvanese-healthy"):
            with self.subTest(band=band):
                try:
                    self.arrows_step_the_minutes(band)
                finally:
                    self.unplug(band)

    def arrows_step_the_minutes(self, band):
        """Sets the band's clock by hand with the time field's arrows, the minutes chosen."""
        berlin = zoneinfo.ZoneInfo("Europe/Berlin")
        self.take_up(band)
        self.show_tab("time")
        self.walk.click_control_where(text=self.walk.translated("TimeTab::manually-set-date-time"), inside="time")
        self.walk.click_at(*self.walk.middle(self.minute_cell()))
        sent = []
        for arrow in ("time-up-button", "time-down-button", "time-down-button"):
            mark = self.walk.log_mark()
            self.walk.click_control_where(name=arrow, inside="time")
            setting = self.logged(r"setting time=(\d+), gmtOffset=(-?\d+), dstOffset=(-?\d+)\n", after=mark)
            sent.append(datetime.datetime.fromtimestamp(int(setting.group(1)), berlin))
        # Each arrow stepped the minutes, and only them; the band got the time the field shows.
        for before, after in zip(sent, sent[1:]):
            self.assertEqual(after.minute, (before.minute - 1) % 60, "the arrows did not step the minutes: %s" % sent)
            self.assertEqual((after.hour, after.second, after.date()), (before.hour, before.second, before.date()))
        self.assertEqual(self.minute_cell()["text"], "%02d" % sent[-1].minute)
        self.walk.settled_picture(self.picture_name(band.split("-")[0], "time-arrows"), self.window)

    def minute_cell(self):
        """The time field's minutes: its second number cell from the left."""
        cells = self.walk.wait_until(lambda: self.walk.controls_where(kind="VornNumSpin", inside="time-field"),
                                     "the time field shows no cells")
        return sorted(cells, key=lambda cell: cell["bounds"][0])[1]

    def test_text_fields_take_the_clipboard_keys_within_their_rules(self):
        self.take_up("torvane-healthy")

        # A click puts the caret inside the name: ctrl+A selects all of it, so the typing
        # replaces it; the name copied and pasted after itself is what the band gets.
        self.show_tab("customize")
        mark = self.walk.log_mark()
        self.walk.click_control_where(name=BAND_NAME_EDITOR, inside=self.tab_in_view)
        self.walk.key("ctrl+a")
        self.walk.type_text("Lunch", delay=40)
        self.walk.key("ctrl+a", "ctrl+c", "End", "ctrl+v")
        self.save()
        self.logged(r"band name read: <LunchLunch>\n", after=mark)
        self.assertEqual(json.loads(self.calls("set-device-info")[-1]["body"])["deviceString"], "LunchLunch")

        # The goal takes a number only: the name pasted into it is refused as typed letters are.
        self.show_tab("dailygoal")
        mark = self.walk.log_mark()
        self.walk.click_control_where(name=GOAL_EDITOR, inside=self.tab_in_view)
        self.walk.key("ctrl+a")
        self.walk.type_text("175", delay=40)
        self.walk.key("ctrl+v")
        self.walk.settled_picture(self.picture_name("torvane", "dailygoal-pasted"), self.window)
        self.save()
        self.logged(r"goal read: 175\n", after=mark)

    def test_two_bands_are_logged_once_and_the_band_left_shows_its_present(self):
        self.take_up("torvane-healthy")
        mark = self.walk.log_mark()
        plug_in(self.home, "torvanese-healthy")

        def second_band_gone():
            try:
                unplug(self.home, "torvanese-healthy")
            except FileNotFoundError:
                pass
        self.addCleanup(second_band_gone)
        self.logged("setState MultipleDevices", after=mark)
        # Told with OK, the window still says why nothing happens, and the state stands.
        self.walk.answer_box_with_key("AlertBox::multiple-devices-attached-error", "Return", after=mark)
        self.walk.settled_picture(self.picture_name("torvane", "two-bands"), self.window)
        self.walk.program_caught_up()
        while_two = self.walk.home.log_text()[mark:]
        self.assertEqual(while_two.count("MainWindow::setState()"), 1, "the state was logged again while two bands stayed")
        self.assertNotIn("No State Change", while_two)

        # The band left is synced afresh: the status tells what that sync found.
        mark = self.walk.log_mark()
        unplug(self.home, "torvanese-healthy")
        synced = self.logged(r"device sync\n", after=mark)
        status = self.logged(r"ready status: ([^\n]*)\n", after=synced.end()).group(1)
        self.walk.wait_until(lambda: self.walk.controls_where(text=status), "the status panel does not show %r" % status)
        self.walk.settled_picture(self.picture_name("torvane", "one-band-left"), self.window)


if __name__ == "__main__":
    unittest.main()
