"""First-generation bands synced by the real program against the local member web service,
which knows the scenario bands as imprinted (--known-bands)."""

import json
import unittest

from programrun import plug_in, unplug, wait
from windowwalk import SharedProgramRun, Walk


class ProgramRun(SharedProgramRun):
    """One program run per test class, on an X server of its own with no tray; each test plugs
    one band in, waits for the end of its pass and unplugs it."""

    # More of the program's environment (its language, say).
    environment = {}

    @classmethod
    def before_start(cls):
        """What a class prepares once its home and member service exist, before the program
        starts (faults the first calls meet, files the program finds at start)."""

    @classmethod
    def setUpClass(cls):
        # The member's own page opens after an upload, as it does for a user.
        cls.walk = Walk(with_tray=False, environment=cls.environment, login_after_upload=True, start_now=False)
        cls.home, cls.service = cls.walk.home, cls.walk.service
        with cls.setting_up():
            cls.before_start()
            cls.process = cls.walk.start_program(timeout=60)

    def setUp(self):
        super().setUp()
        self.pages_before = len(self.home.opened_pages())

    def wait_for(self, text, timeout=60.0):
        """True once the log since the test's mark holds `text`; False when the time ran out."""
        return wait(lambda: text in self.log(), timeout)

    def sync_pass(self, scenario, end="Back from processNewDevice()"):
        """Plugs the band in, waits for the end of its pass and unplugs it again."""
        plug_in(self.home, scenario)
        self.addCleanup(self.unplug_and_wait, scenario)
        self.walk.wait_for_log(end, self.log_start, timeout=60)
        if self.calls("sync"):
            # Data went up: the member's page opens as the pass ends. The browser records it a
            # moment later, so wait for it here, or a slow machine counts it in the next test.
            self.walk.wait_until(lambda: len(self.home.opened_pages()) > self.pages_before,
                                 "no page opened after the upload", timeout=20)

    def unplug_and_wait(self, scenario):
        try:
            unplug(self.home, scenario)
        except FileNotFoundError:
            pass  # it dropped off by itself
        self.walk.wait_for_log("setState NoDevice", self.log_start, timeout=20)


class BandSyncTest(ProgramRun):

    def test_a_healthy_band_is_synced_end_to_end_in_order(self):
        self.sync_pass("torvane-healthy")
        steps = ["setState ConnectingToInternet", "Sync Params: result  = success", "Sync Params: LSO  = 0",
                 "1 workouts\n", "setState UploadingWorkoutsWithProgress", "Activity JSON Length = ",
                 "uploaded 1 workouts", "Sending SYNC-FINISHED command, lso=0", "capacity = 43200, used = 4320",
                 "setState DeviceReady"]
        log = self.log()
        position = 0
        for step in steps:
            found = log.find(step, position)
            self.assertGreaterEqual(found, 0, f"{step!r} missing or out of order")
            position = found
        (upload,) = self.calls("sync")
        document = json.loads(upload["body"])
        self.assertGreater(document["sampleCount"], 3 * 1440 - 10)
        devices = {d["din"]: d for d in self.service.control.state()["devices"]}
        self.assertEqual(devices["4F2A9C1E-77D3-4B8A-9E61-0C5B2D7A1F30"]["lastSyncOffset"], document["lastSyncOffset"])
        self.assertNotIn("showSitRep", self.log())

        # Data went up: the member's own page opens (a band set up on the web needs no token).
        self.walk.wait_until(lambda: len(self.home.opened_pages()) > self.pages_before, "no page opened", timeout=20)
        pages = self.home.opened_pages()[self.pages_before:]
        self.assertEqual([page.rsplit("/", 2)[-2] for page in pages], ["linkora"])

    def test_lost_tokens_are_recovered_by_the_din_and_the_sync_goes_on(self):
        self.sync_pass("torvane-tokens-lost")
        self.assertEqual(len(self.calls("get-access-token")), 1, "one recovery by the DIN")
        self.assertEqual(len(self.calls("sync")), 1)
        self.assertIn("uploaded 1 workouts", self.log())

    def test_an_expired_access_token_is_refreshed_once(self):
        self.sync_pass("torvane-token-expired")
        self.assertEqual(len(self.calls("refresh-access-token")), 1)
        # The first web call of the pass (the profile) meets the dead token and renews it.
        self.assertIn("access-token refreshed.", self.log())
        self.assertEqual(len(self.calls("sync")), 1)


    def test_a_full_store_is_erased_after_the_upload(self):
        self.sync_pass("torvane-store-full")
        log = self.log()
        self.assertLess(log.find("uploaded 1 workouts"), log.find("Erasing Sample Store"))
        self.assertEqual(len(self.calls("reset-last-sync-offset")), 1)

    def test_a_clock_in_the_year_2000_is_set_before_the_sync(self):
        self.sync_pass("torvane-clock-2000")
        log = self.log()
        self.assertLess(log.find("Time on device is not set, resetting."), log.find("Sync Params: result"))

    def test_a_band_pulled_out_during_the_read_leaves_the_program_waiting(self):
        plug_in(self.home, "torvane-unplugged-mid-read")
        self.addCleanup(self.unplug_and_wait, "torvane-unplugged-mid-read")
        self.walk.wait_for_log("setState NoDevice", self.log_start, timeout=60)
        self.assertIn("Sync Params: result  = success", self.log())
        self.assertEqual(self.calls("sync"), [])
        self.assertIsNone(self.process.poll())


class FailedConversionTest(ProgramRun):
    """A run of its own: a device that does not answer a command ends with the device-error
    alert, which holds the program until the band is unplugged or the user quits."""

    def test_a_failed_conversion_uploads_and_erases_nothing(self):
        self.sync_pass("torvane-convert-fails", end="setState DeviceError")
        self.assertEqual(self.calls("sync"), [])
        self.assertNotIn("Erasing Sample Store", self.log())


if __name__ == "__main__":
    unittest.main()
