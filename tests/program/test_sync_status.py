"""What the window says after a sync, for every family that uploads, through the real program
against the local member web service. The window logs the ready status it shows."""

import re
import unittest

from programrun import plug_in
from test_band_sync import ProgramRun

READY_STATUS = "ready status: "


class SyncStatusTest(ProgramRun):

    environment = {"LC_ALL": "C.UTF-8"}  # the English texts

    def sync(self, scenario, name=None, attributes=None):
        """Plugs the device in, waits for the end of its pass and unplugs it again; returns the
        last ready status the window showed, None when it showed none."""
        name = name or scenario
        self.log_start = len(self.home.log_text())
        plug_in(self.home, scenario, name=name, attributes=attributes)
        try:
            self.assertTrue(self.wait_for("Back from processNewDevice()"), self.log()[-4000:])
            # Every case shows a status; the wait is only bounded (a busy machine shows it late).
            self.wait_for(READY_STATUS, timeout=20)
        finally:
            self.unplug_and_wait(name)
        shown = [line.split(READY_STATUS, 1)[1] for line in self.log().splitlines() if READY_STATUS in line]
        return shown[-1] if shown else None

    def test_an_upload_says_what_went_up_and_a_sync_with_nothing_new_says_so(self):
        nothing_new_on_the_web = None  # the service moved the band's offset past what it holds
        cases = [
            # scenario, the same device with nothing new, status after the upload, after the empty sync
            ("torvane-healthy", nothing_new_on_the_web, "Activity uploaded.", "No new activity to upload."),
            ("torvanese-healthy", {"device.last-sync-token": {"uint": 4320}},
             "Activity uploaded.", "No new activity to upload."),
            ("sarkel-healthy", {"device.last-sync-token": {"uint": 4320}},
             "Workouts uploaded.", "No new workouts to upload."),
            ("kestrow-runs", {"workout.storage.used": {"uint": 0}}, "Workouts uploaded.", "No new workouts to upload."),
            ("dalrit-sync", {"workout.storage.used": {"uint": 0}}, "Workouts uploaded.", "No new workouts to upload."),
        ]
        for scenario, nothing_new, after_upload, after_empty_sync in cases:
            with self.subTest(scenario):
                self.assertEqual(self.sync(scenario), after_upload)
                self.assertEqual(self.sync(scenario, scenario + "-again", nothing_new), after_empty_sync)

    def test_a_shoe_sensor_that_wants_calibration_is_suggested_after_every_sync(self):
        suggested = " / Calibration recommended."
        calibrated = {"sensor.type.1.linked.0.runCal": {"real": 0.0322}}
        cases = [
            # name, scenario, starting attributes replaced, status shown
            ("uncalibrated", "dalrit-uncalibrated", None, "Workouts uploaded." + suggested),
            # Its runs are kept with the unit's records: the suggestion stays until it is calibrated.
            ("uncalibrated, nothing new", "dalrit-uncalibrated", {"workout.storage.used": {"uint": 0}},
             "No new workouts to upload." + suggested),
            ("run-calibrated", "dalrit-uncalibrated", calibrated, "Workouts uploaded."),
            # Only its most recently used sensor is offered when none was used for half a year:
            # the second, calibrated; the first, on the factory factor, was left long ago.
            ("two sensors, the recent one calibrated", "dalrit-sync", None, "Workouts uploaded."),
        ]
        for number, (name, scenario, attributes, shown) in enumerate(cases):
            with self.subTest(name):
                self.assertEqual(self.sync(scenario, "%s-%d" % (scenario, number), attributes), shown)

    def test_only_a_band_with_a_network_processor_is_asked_for_its_version(self):
        # The first band shows both versions; the second has no network processor to ask.
        cases = [("torvane-healthy", "(F1.52/2.18)"), ("torvanese-healthy", "(F2.31)"), ("sarkel-healthy", None)]
        for scenario, displayed in cases:
            with self.subTest(scenario):
                self.sync(scenario)
                asked = [line for line in self.log().splitlines() if "requested for unknown image type" in line]
                self.assertEqual(asked, [])
                if displayed is not None:
                    self.assertRegex(self.log(), r"device state is ready, sn '[^']*', version \S+ %s" % re.escape(displayed))


if __name__ == "__main__":
    unittest.main()
