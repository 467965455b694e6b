"""Each simulated device family plugged into the real program, one after the other in one run:
the window takes the family's theme and builds its body once the device is ready."""

import unittest

from test_band_sync import ProgramRun


class FamilyScreensTest(ProgramRun):

    def test_each_family_gets_its_theme_and_body(self):
        families = [
            ("torvane-healthy", "Torvane", "torvane"),
            ("torvanese-healthy", "Torvane SE", "torvane"),
            ("sarkel-healthy", "Sarkel", "torvane"),
            ("kestrow-runs", "Kestrow", "original"),
            ("zylbase-pucks", "zylbase", "zyl"),
            ("dalrit-sync", "Dalrit", "original"),
        ]
        for scenario, kind, theme in families:
            with self.subTest(scenario):
                self.log_start = len(self.home.log_text())
                self.sync_pass(scenario, end="setState DeviceReady")
                self.assertTrue(self.wait_for("body for %s in theme %s\n" % (kind, theme), timeout=10),
                                self.log()[-3000:])
                self.doCleanups()


if __name__ == "__main__":
    unittest.main()
