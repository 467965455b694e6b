"""Quitting from an alert box ends the program in order, with nothing else to wake it: the
key that answers the box is the last input the program gets."""

import fcntl
import subprocess
import unittest

from programrun import TIME_FACTOR, assert_orderly_end, plug_in
from windowwalk import Walk

DEVICE_NOT_RESPONDING = "AlertBox::device-not-responding %s. Unplug your %s"
REQUIRED_FIRMWARE = "AlertBox::firmware-update-required-for-this-software-version? device: %s"


class QuitFromAlertTest(unittest.TestCase):
    # scenario, the box, the key that quits, the button's result, needs the member service
    CASES = [
        # The device cannot go on: the alert's one button is QUIT (Return).
        ("torvane-faulty", DEVICE_NOT_RESPONDING, "Return", 2, False),
        # A required update refused: QUIT is the button left of UPDATE (Escape); the routine
        # that asked quits after the box has gone.
        ("torvanese-fw-mandatory", REQUIRED_FIRMWARE, "Escape", 1, True),
    ]

    def test_quit_on_an_alert_ends_the_program_cleanly(self):
        for scenario, text_key, key, result, needs_service in self.CASES:
            with self.subTest(scenario=scenario):
                walk = Walk.for_test(self, with_tray=False, with_service=needs_service)
                plug_in(walk.home, scenario)

                # The key is given until the box has closed, then nothing more: a program
                # that needs another event to notice its quit stays running.
                self.assertEqual(walk.answer_box_with_key(text_key, key, timeout=60), [result])
                try:
                    code = walk.process.wait(15 * TIME_FACTOR)
                except subprocess.TimeoutExpired:
                    self.fail("the program kept running after QUIT:\n" + walk.home.log_text()[-1500:])
                self.assertEqual(code, 0)
                log = walk.home.log_text()
                assert_orderly_end(self, log)
                with open(walk.home.data_folder / "juceAppLock_VornNet Linkora", "rb") as lock:
                    fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)  # raises while still held


if __name__ == "__main__":
    unittest.main()
