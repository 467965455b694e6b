"""The controller's connection routine in the real program, with simulated devices."""

import re
import unittest

from programrun import (exit_code, isolated_home, log_lines, plug_in, start_member_service, start_waiting, stop, unplug,
                        wait)


def states(home):
    return [re.sub(r".*setState ", "", line) for line in log_lines(home, "setState ")]


class ConnectionTest(unittest.TestCase):
    def setUp(self):
        self.home = isolated_home(self)

    def test_a_wristband_is_taken_up_and_unplugging_it_quits(self):
        process = start_waiting(self, self.home)
        self.assertEqual(states(self.home)[-1], "NoDevice")
        plug_in(self.home, "torvane-healthy")
        self.assertTrue(self.home.wait_for_log("Calling processNewDevice()"))
        self.assertTrue(log_lines(self.home, "device sync"))

        unplug(self.home, "torvane-healthy")
        self.assertEqual(exit_code(process, 20), 0)
        self.assertIn("shutdown complete", self.home.log_text())

    def test_two_devices_then_one_left_without_exit_on_detach(self):
        process = start_waiting(self, self.home, "--exit-on-detach=0")
        plug_in(self.home, "torvane-healthy")
        self.assertTrue(self.home.wait_for_log("Calling processNewDevice()"))
        plug_in(self.home, "kestrow-runs")
        self.assertTrue(self.home.wait_for_log("setState MultipleDevices"))

        unplug(self.home, "kestrow-runs")
        unplug(self.home, "torvane-healthy")
        wait(lambda: states(self.home)[-1] == "NoDevice", 20)
        self.assertEqual(states(self.home)[-1], "NoDevice")
        self.assertIsNone(process.poll(), "the program must keep running without exit-on-detach")

    def test_expected_device_that_never_comes_quits_after_the_wait(self):
        process = self.home.start("--disable-log-file-encryption=1", "-d", "--waittime-expected-device=0")
        self.assertEqual(exit_code(process, 30), 0)
        log = self.home.log_text()
        self.assertIn("setState ExpectingDevice", log)
        self.assertIn("waiting for device", log)

    def test_a_device_error_is_shown_only_after_two_seconds(self):
        start_waiting(self, self.home)
        plug_in(self.home, "torvane-faulty")
        self.assertTrue(self.home.wait_for_log("device error detected", timeout=30), self.home.log_text()[-3000:])
        self.assertTrue(self.home.wait_for_log("setState DeviceError", timeout=10))
        detected = stamp(log_lines(self.home, "device error detected")[0])
        shown = stamp(log_lines(self.home, "setState DeviceError")[0])
        # The first stamp is taken when its line is written, a moment after the instant the
        # two seconds count from (on a loaded machine, milliseconds later): an error shown at
        # once would be about two seconds short.
        self.assertGreaterEqual(shown - detected, 1.9)


class MemberServiceTest(unittest.TestCase):
    """An isolated home with the local member web service running."""

    def setUp(self):
        self.home = isolated_home(self)
        self.service = start_member_service(self.home)
        self.addCleanup(self.service.stop)


class ConfigurationDownloadTest(MemberServiceTest):

    def test_the_newer_document_is_downloaded_over_https_and_chosen_next_time(self):
        process = start_waiting(self, self.home, "--server=local")
        self.assertTrue(self.home.wait_for_log("Downloaded a good config file", timeout=30), self.home.log_text()[-3000:])
        saved = self.home.data_folder / "config.dat"
        self.assertTrue(wait(saved.exists, 10))
        stop(process)

        start_waiting(self, self.home, "--server=local")
        second_run = self.home.log_text().split("Log file opened at")[-1]
        self.assertIn("waiting for device", second_run)
        self.assertIn("Using downloaded config file", second_run)


class NewDeviceTest(MemberServiceTest):
    def test_a_healthy_band_walks_the_first_pass_in_order(self):
        start_waiting(self, self.home, "--server=local", "--exit-on-detach=0")
        plug_in(self.home, "torvane-healthy")
        self.assertTrue(self.home.wait_for_log("Back from processNewDevice()", timeout=60), self.home.log_text()[-4000:])

        walk = ["device sync", "Calling processNewDevice()", "setState PreparingDevice", "device state is ready, sn '",
                "Starting web ping...", "Web ping: request response code = ", "Web ping on new device succeeded",
                "Setting clock from host", "setState DeviceReady", "Back from processNewDevice()"]
        log = self.home.log_text()
        position = 0
        for line in walk:
            found = log.find(line, position)
            self.assertGreaterEqual(found, 0, f"missing or out of order: {line}\n{log[-4000:]}")
            position = found
        self.assertNotIn("processNewDevice caught", log)


def stamp(line):
    """Seconds since midnight of a log line's time stamp."""
    h, m, s = re.search(r"\[(\d+):(\d+):(\d+\.\d+)\]", line).groups()
    return int(h) * 3600 + int(m) * 60 + float(s)


if __name__ == "__main__":
    unittest.main()
