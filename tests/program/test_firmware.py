"""The firmware update in the real program: the simulated band, the local member web service
and the update offer answered with the keyboard."""

import unittest

from programrun import log_lines, plug_in
from windowwalk import Walk

REQUIRED_OFFER = "AlertBox::firmware-update-required-for-this-software-version? device: %s"


class FirmwareUpdateTest(unittest.TestCase):
    def setUp(self):
        self.walk = Walk.for_test(self, with_tray=False)
        self.home, self.process = self.walk.home, self.walk.process

    def accept(self, text_key):
        """Answers the box with the return key: its rightmost button (UPDATE, OK)."""
        self.assertEqual(self.walk.answer_box_with_key(text_key, "Return")[:1], [2])

    def test_a_required_update_is_downloaded_checked_and_installed(self):
        plug_in(self.home, "torvanese-fw-mandatory")
        self.accept(REQUIRED_OFFER)
        self.walk.wait_for_log("Done with Upgrades", timeout=60)
        log = self.home.log_text()
        self.assertIn("doDownloads: firmware downloads succeeded", log)
        self.assertIn("doUpdate: firmware upgraded to V2.52", log)
        self.walk.wait_for_log("setState FirmwareUpdated", timeout=20)
        self.assertIsNone(self.process.poll())

    def test_a_band_that_drops_off_mid_install_leaves_the_program_waiting_for_the_next(self):
        plug_in(self.home, "torvanese-fw-dropoff")
        self.accept(REQUIRED_OFFER)
        self.walk.wait_for_log("device unplugged during upgradeFirmware", timeout=60)
        interrupted = "AlertBox::firmware-update-interrupted, device %s, device %s"
        self.walk.wait_for_log("alert shown: " + interrupted, timeout=20)
        self.assertIsNone(self.process.poll(), "the program must keep running")

        plug_in(self.home, "torvane-healthy")
        taken_up = self.walk.wait_for_value(lambda: len(log_lines(self.home, "Calling processNewDevice()")),
                                            lambda count: count >= 2, "the next band was never taken up: devices taken up")
        self.assertEqual(taken_up, 2, self.home.log_text()[-3000:])
        # The box closed by itself when the next device came (result 4).
        self.assertTrue(log_lines(self.home, "alert closed: %s result 4" % interrupted))
        self.assertIsNone(self.process.poll())


if __name__ == "__main__":
    unittest.main()
