"""Modal boxes in the real program: an update offer answered with the keyboard, and one that
closes by itself when the band it speaks about is unplugged."""

import unittest

from programrun import log_lines, plug_in, quiet_stretch, unplug
from windowwalk import Walk

OPTIONAL_OFFER = "AlertBox::install-optional-firmware-upgrade? device: %s"


class ModalBoxTest(unittest.TestCase):
    def setUp(self):
        self.walk = Walk.for_test(self, with_tray=False)
        self.home, self.process = self.walk.home, self.walk.process
        plug_in(self.home, "torvane-fw-optional")
        self.walk.wait_for_log("alert shown: " + OPTIONAL_OFFER, timeout=40)
        # The program holds on the box while its timers go on ticking: nothing asks again
        # during a deliberate stretch.
        quiet_stretch(1.0)
        self.assertIsNone(self.process.poll())
        self.assertFalse(log_lines(self.home, "alert closed: "))

    def test_escape_answers_later_and_the_program_goes_on(self):
        results = self.walk.answer_box_with_key(OPTIONAL_OFFER, "Escape")
        self.assertEqual(results, [1])  # LATER, the other button
        self.assertEqual(len(log_lines(self.home, "alert shown: " + OPTIONAL_OFFER)), 1)
        self.assertFalse(log_lines(self.home, "doDownloads"), "LATER must not start the update")
        self.assertIsNone(self.process.poll())

    def test_unplugging_the_band_closes_the_offer_and_the_next_band_is_served(self):
        unplug(self.home, "torvane-fw-optional")
        self.walk.wait_for_log("alert closed: %s result 4" % OPTIONAL_OFFER, timeout=20)
        self.assertEqual(len(log_lines(self.home, "alert shown: " + OPTIONAL_OFFER)), 1)

        plug_in(self.home, "torvane-healthy")
        taken_up = self.walk.wait_for_value(lambda: len(log_lines(self.home, "Calling processNewDevice()")),
                                            lambda count: count >= 2, "the next band was never taken up: devices taken up")
        self.assertEqual(taken_up, 2, self.home.log_text()[-3000:])
        self.assertIsNone(self.process.poll())


if __name__ == "__main__":
    unittest.main()
