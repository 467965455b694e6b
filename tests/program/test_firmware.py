"""The firmware update in the real program: the simulated band, the local member web service
and the update offer answered with the keyboard."""

import subprocess
import time
import unittest

from programrun import log_lines, plug_in, start_with_member_service

REQUIRED_OFFER = "AlertBox::firmware-update-required-for-this-software-version? device: %s"


def answer_box(test, home, text_key):
    """Waits for the box and answers it with the return key (its rightmost button: UPDATE, OK)."""
    test.assertTrue(home.wait_for_log("alert shown: " + text_key, timeout=40), home.log_text()[-3000:])
    deadline = time.monotonic() + 20
    while not log_lines(home, "alert closed: " + text_key) and time.monotonic() < deadline:
        subprocess.run(["xdotool", "key", "--clearmodifiers", "Return"], check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(0.5)
    closed = log_lines(home, "alert closed: " + text_key)
    test.assertTrue(closed and closed[0].endswith("result 2"), closed)


class FirmwareUpdateTest(unittest.TestCase):
    def setUp(self):
        self.home, self.process = start_with_member_service(self)

    def test_a_required_update_is_downloaded_checked_and_installed(self):
        plug_in(self.home, "torvanese-fw-mandatory")
        answer_box(self, self.home, REQUIRED_OFFER)
        self.assertTrue(self.home.wait_for_log("Done with Upgrades", timeout=60), self.home.log_text()[-3000:])
        log = self.home.log_text()
        self.assertIn("doDownloads: firmware downloads succeeded", log)
        self.assertIn("doUpdate: firmware upgraded to V2.52", log)
        self.assertTrue(self.home.wait_for_log("setState FirmwareUpdated", timeout=20))
        self.assertIsNone(self.process.poll())

    def test_a_band_that_drops_off_mid_install_leaves_the_program_waiting_for_the_next(self):
        plug_in(self.home, "torvanese-fw-dropoff")
        answer_box(self, self.home, REQUIRED_OFFER)
        self.assertTrue(self.home.wait_for_log("device unplugged during upgradeFirmware", timeout=60),
                        self.home.log_text()[-3000:])
        interrupted = "AlertBox::firmware-update-interrupted, device %s, device %s"
        self.assertTrue(self.home.wait_for_log("alert shown: " + interrupted, timeout=20))
        self.assertIsNone(self.process.poll(), "the program must keep running")

        plug_in(self.home, "torvane-healthy")
        deadline = time.monotonic() + 30
        while len(log_lines(self.home, "Calling processNewDevice()")) < 2 and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertEqual(len(log_lines(self.home, "Calling processNewDevice()")), 2, self.home.log_text()[-3000:])
        # The box closed by itself when the next device came (result 4).
        self.assertTrue(log_lines(self.home, "alert closed: %s result 4" % interrupted))
        self.assertIsNone(self.process.poll())


if __name__ == "__main__":
    unittest.main()
