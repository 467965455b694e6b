"""Start-up and shutdown of the real program, in a window under Xvfb."""

import re
import time
import unittest

from programrun import IsolatedHome, stop


class StartupTest(unittest.TestCase):
    def setUp(self):
        self.home = IsolatedHome()
        self.addCleanup(self.home.cleanup)

    def test_expected_device_that_never_comes_ends_the_program(self):
        started = time.monotonic()
        process = self.home.start("--disable-log-file-encryption=1", "-d", "--waittime-expected-device=300")
        rc = process.wait(60)
        self.assertEqual(rc, 0)
        self.assertGreaterEqual(time.monotonic() - started, 0.3)

        log = self.home.log_text()
        self.assertRegex(log, r"^\n\nLog file opened at .*\nLinkora version 6\.6\.21\.118\nBuilt .+ :: .+\nRunning on \S+ \S+\n\n")
        self.assertIn("args=<--disable-log-file-encryption=1 -d --waittime-expected-device=300>", log)
        self.assertIn("wait for device timed out -- quitting application", log)
        self.assertIn("] shutdown\n", log)
        self.assertTrue(log.rstrip().endswith("shutdown complete"), log[-300:])
        self.assertTrue((self.home.data_folder / "linkora.dat").exists())

    def test_wait_of_zero_is_skipped(self):
        process = self.home.start("--disable-log-file-encryption=1", "-d", "--waittime-expected-device=0")
        try:
            self.assertTrue(self.home.wait_for_log("wait for device skipped"))
        finally:
            stop(process)

    def test_second_start_exits_at_once_and_leaves_the_first_alone(self):
        first = self.home.start("--disable-log-file-encryption=1")
        try:
            self.assertTrue(self.home.wait_for_log("setState"), self.home.log_text())
            started = time.monotonic()
            second = self.home.start("--disable-log-file-encryption=1", "--server=other")
            self.assertEqual(second.wait(10), 0)
            self.assertLess(time.monotonic() - started, 1.0)
            time.sleep(0.3)
            log = self.home.log_text()
            self.assertEqual(log.count("Linkora version "), 1)
            self.assertNotIn("--server=other", log)
            self.assertNotIn("shutdown", log)
            self.assertIsNone(first.poll())
        finally:
            stop(first)
        self.assertIn("shutdown complete", self.home.log_text())

    def test_debug_lines_are_encrypted_by_default(self):
        process = self.home.start("-d", "--waittime-expected-device=200")
        self.assertEqual(process.wait(60), 0)
        log = self.home.log_text()
        self.assertRegex(log, r"\]\[\d+\] ENC\([A-Za-z0-9+/=]+\)\n")
        self.assertNotIn("wait for device timed out", log)


if __name__ == "__main__":
    unittest.main()
