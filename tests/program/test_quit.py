"""Quitting from an alert box ends the program in order, with nothing else to wake it: the
key that answers the box is the last input the program gets."""

import fcntl
import subprocess
import time
import unittest

from programrun import WINDOW_TITLE, IsolatedHome, log_lines, plug_in, start_member_service, stop

DEVICE_NOT_RESPONDING = "AlertBox::device-not-responding %s. Unplug your %s"
REQUIRED_FIRMWARE = "AlertBox::firmware-update-required-for-this-software-version? device: %s"


def answer_once(test, home, text_key, key):
    """Sends the key until the box has closed, then nothing more: a program that needs another
    event to notice its quit stays running."""
    test.assertTrue(home.wait_for_log("alert shown: " + text_key, timeout=60), home.log_text()[-3000:])
    subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", WINDOW_TITLE],
                   capture_output=True, timeout=20)
    deadline = time.monotonic() + 20
    while not log_lines(home, "alert closed: " + text_key) and time.monotonic() < deadline:
        subprocess.run(["xdotool", "key", "--clearmodifiers", key], check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(0.5)
    closed = log_lines(home, "alert closed: " + text_key)
    test.assertEqual(len(closed), 1, closed)
    return int(closed[0].rsplit(" ", 1)[1])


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
                home = IsolatedHome()
                self.addCleanup(home.cleanup)
                options = ["--disable-log-file-encryption=1", "--exit-on-detach=0"]
                if needs_service:
                    service = start_member_service(home)
                    self.addCleanup(service.stop)
                    options.append("--server=local")
                process = home.start(*options)
                self.addCleanup(stop, process)
                self.assertTrue(home.wait_for_log("waiting for device", timeout=30), home.log_text()[-2000:])
                plug_in(home, scenario)

                self.assertEqual(answer_once(self, home, text_key, key), result)
                try:
                    code = process.wait(15)
                except subprocess.TimeoutExpired:
                    self.fail("the program kept running after QUIT:\n" + home.log_text()[-1500:])
                self.assertEqual(code, 0)
                log = home.log_text()
                self.assertTrue(log.rstrip().endswith("shutdown complete"), log[-1500:])
                with open(home.data_folder / "juceAppLock_VornNet Linkora", "rb") as lock:
                    fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)  # raises while still held


if __name__ == "__main__":
    unittest.main()
