"""The program's own update in the real program: the local member web service offers an update
while a band is attached, the offer is accepted with the keyboard, the installer is downloaded
and checked, the program quits and starts the installer as it shuts down; a harmless script
proves that it ran and with which arguments (text that a shell would act on arrives as it
stands)."""

import time
import unittest

from programrun import IsolatedHome, log_lines, plug_in, start_member_service, stop
from test_firmware import answer_box

OFFER = "AlertBox::download-optional-software-update?"


class SoftwareUpdateTest(unittest.TestCase):
    def setUp(self):
        self.home = IsolatedHome()
        self.addCleanup(self.home.cleanup)
        self.service = start_member_service(self.home)
        self.addCleanup(self.service.stop)

    def test_an_accepted_update_is_downloaded_and_started_at_shutdown_without_a_shell(self):
        marker = self.home.root / "installer-ran"
        shell_mark = self.home.root / "shell-ran"
        argument = f"two words; $(touch {shell_mark}) & <x>"
        self.service.control.settings(offerSoftwareUpdate="optional", installerArguments=[str(marker), argument])
        tmp = self.home.root / "tmp"
        tmp.mkdir()
        process = self.home.start("--disable-log-file-encryption=1", "--server=local", "--exit-on-detach=0",
                                  "--disable-firmware-update=1", TMPDIR=str(tmp))
        self.addCleanup(stop, process)
        self.assertTrue(self.home.wait_for_log("waiting for device"), self.home.log_text()[-2000:])

        plug_in(self.home, "torvane-healthy")
        answer_box(self, self.home, OFFER)
        # The program quits once the installer is whole, and starts it on the way out.
        process.wait(60)
        self.assertEqual(process.returncode, 0)
        log = self.home.log_text()
        self.assertIn("Starting SW update", log)
        self.assertIn("finishSoftwareUpdate quitting application", log)
        self.assertTrue(log_lines(self.home, "doSoftwareInstall launched software update installer"), log[-3000:])
        deadline = time.monotonic() + 20
        while not (marker.exists() and marker.stat().st_size > 0) and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertEqual(marker.read_text(), argument + "\n")
        self.assertFalse(shell_mark.exists())
        installers = list(tmp.iterdir())
        self.assertEqual(len(installers), 1, installers)
        self.assertTrue(installers[0].name.endswith(".VornLinkoraVornNetLinkora-6.6.22.4-setup.run"), installers)
        self.assertEqual(installers[0].read_bytes(), self.service.get(
            "/vornnet/vornlinkora/installer/VornNetLinkora-6.6.22.4-setup.run").body)


if __name__ == "__main__":
    unittest.main()
