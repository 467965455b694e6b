"""A firmware install that stalls: the band stops reporting after three of its ten steps and
never ends the install by itself. The install command's own limit (ten minutes) must end it
with the alert that tells the user what to do, and the update must end there: no
"firmware updated" and no second ten-minute install of a band that stopped answering.
This walk waits out that limit, so it takes about eleven minutes."""

import unittest

from programrun import log_lines, plug_in
from windowwalk import Walk

REQUIRED_OFFER = "AlertBox::firmware-update-required-for-this-software-version? device: %s"
NOT_RESPONDING = "AlertBox::device-not-responding %s. Unplug your %s"
INSTALL_LIMIT_S = 600


class StalledFirmwareInstallTest(unittest.TestCase):
    def setUp(self):
        self.walk = Walk.for_test(self, with_tray=False)
        self.home, self.process = self.walk.home, self.walk.process

    def test_the_install_limit_ends_a_stalled_install_with_the_not_responding_alert(self):
        plug_in(self.home, "torvanese-fw-stall")
        self.assertEqual(self.walk.answer_box_with_key(REQUIRED_OFFER, "Return")[:1], [2])
        self.walk.wait_for_log("Upgrading main", timeout=60)
        started = self.walk.log_mark()

        # The limit, a poll of the device and the way to the alert: well inside a minute more.
        self.walk.wait_for_log("alert shown: " + NOT_RESPONDING, after=started, timeout=INSTALL_LIMIT_S + 60)
        since = self.home.log_text()[started:]
        self.assertIn("Error 2: execute timeout - command 'upgrade'", since)
        # The failure path of an update that cannot be finished: a device error, and the
        # window's device-error state. The controller sees the device's error as the command
        # times out (code 2, the execute time-out's) unless the update routine, ending the
        # update as failed, wrote its own (code 3) before: either is the update's failure.
        self.assertRegex(since, r"Notifying user of Error #52-[23]\n")
        self.assertIn("setState DeviceError", since)
        self.assertNotIn("setState FirmwareUpdated", since)
        self.assertEqual(len(log_lines(self.home, "Upgrading main")), 1, "a stalled band was given a second install")

        # Its one button quits, as the alert says.
        self.assertEqual(self.walk.answer_box_with_key(NOT_RESPONDING, "Return", after=started)[:1], [2])
        self.walk.wait_until(lambda: self.process.poll() is not None, "the program did not quit")


if __name__ == "__main__":
    unittest.main()
