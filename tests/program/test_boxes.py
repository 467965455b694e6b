"""Modal boxes in the real program: an update offer answered with the keyboard, and one that
closes by itself when the band it speaks about is unplugged."""

import subprocess
import time
import unittest

from programrun import log_lines, plug_in, start_with_member_service, unplug

OPTIONAL_OFFER = "AlertBox::install-optional-firmware-upgrade? device: %s"


class ModalBoxTest(unittest.TestCase):
    def setUp(self):
        self.home, self.process = start_with_member_service(self)
        plug_in(self.home, "torvane-fw-optional")
        self.assertTrue(self.home.wait_for_log("alert shown: " + OPTIONAL_OFFER, timeout=40),
                        self.home.log_text()[-3000:])
        # The program holds on the box while its timers go on ticking: nothing asks again.
        time.sleep(1.0)
        self.assertIsNone(self.process.poll())
        self.assertFalse(log_lines(self.home, "alert closed: "))

    def closed(self):
        return log_lines(self.home, "alert closed: " + OPTIONAL_OFFER)

    def test_escape_answers_later_and_the_program_goes_on(self):
        deadline = time.monotonic() + 20
        while not self.closed() and time.monotonic() < deadline:
            subprocess.run(["xdotool", "key", "--clearmodifiers", "Escape"], check=False,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(0.5)
        closed = self.closed()
        self.assertEqual(len(closed), 1, closed)
        self.assertTrue(closed[0].endswith("result 1"), closed)  # LATER, the other button
        self.assertEqual(len(log_lines(self.home, "alert shown: " + OPTIONAL_OFFER)), 1)
        self.assertFalse(log_lines(self.home, "doDownloads"), "LATER must not start the update")
        self.assertIsNone(self.process.poll())

    def test_unplugging_the_band_closes_the_offer_and_the_next_band_is_served(self):
        unplug(self.home, "torvane-fw-optional")
        self.assertTrue(self.home.wait_for_log("alert closed: %s result 4" % OPTIONAL_OFFER, timeout=20),
                        self.home.log_text()[-3000:])
        self.assertEqual(len(log_lines(self.home, "alert shown: " + OPTIONAL_OFFER)), 1)

        plug_in(self.home, "torvane-healthy")
        deadline = time.monotonic() + 30
        while len(log_lines(self.home, "Calling processNewDevice()")) < 2 and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertEqual(len(log_lines(self.home, "Calling processNewDevice()")), 2, self.home.log_text()[-3000:])
        self.assertIsNone(self.process.poll())


if __name__ == "__main__":
    unittest.main()
