"""The program's own update in the real program: the local member web service offers an update
while a band is attached, the offer is accepted with the keyboard, the installer is downloaded
over HTTPS and checked, the program quits and starts the installer as it shuts down; a harmless
script proves that it ran and with which arguments (text that a shell would act on arrives as it
stands), and the next start removes it. A document whose installer record would have the program
run anything but a file it can check is refused; a quit in the middle of a download leaves no
file behind."""

import time
import unittest

from programrun import IsolatedHome, log_lines, plug_in, start_member_service, stop
from test_firmware import answer_box

OFFER = "AlertBox::download-optional-software-update?"
CONFIG_PATH = "/vornnet/vornlinkora/config/config.xml"
INSTALLER_PATH = "/vornnet/vornlinkora/installer/VornNetLinkora-6.6.22.4-setup.run"


class SoftwareUpdateTest(unittest.TestCase):
    def start_service(self, *options):
        self.home = IsolatedHome()
        self.addCleanup(self.home.cleanup)
        self.service = start_member_service(self.home, *options)
        self.addCleanup(self.service.stop)
        self.tmp = self.home.root / "tmp"
        self.tmp.mkdir()

    def start_program(self):
        """Starts the program and waits until this run (the log holds the earlier ones) waits for a device."""
        runs = len(log_lines(self.home, "waiting for device"))
        process = self.home.start("--disable-log-file-encryption=1", "--server=local", "--exit-on-detach=0",
                                  "--disable-firmware-update=1", TMPDIR=str(self.tmp))
        self.addCleanup(stop, process)
        deadline = time.monotonic() + 20
        while len(log_lines(self.home, "waiting for device")) == runs and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertGreater(len(log_lines(self.home, "waiting for device")), runs, self.home.log_text()[-2000:])
        return process

    def test_an_accepted_update_is_downloaded_and_started_at_shutdown_without_a_shell(self):
        self.start_service()
        marker = self.home.root / "installer-ran"
        shell_mark = self.home.root / "shell-ran"
        argument = f"two words; $(touch {shell_mark}) & <x>"
        self.service.control.settings(offerSoftwareUpdate="optional", installerArguments=[str(marker), argument])
        process = self.start_program()

        plug_in(self.home, "torvane-healthy")
        answer_box(self, self.home, OFFER)
        # The program quits once the installer is whole, and starts it on the way out.
        process.wait(60)
        self.assertEqual(process.returncode, 0)
        log = self.home.log_text()
        self.assertIn("Starting SW update", log)
        self.assertTrue(log_lines(self.home, "Downloading SW update 'https://127.0.0.1:"), log[-3000:])
        self.assertIn("finishSoftwareUpdate quitting application", log)
        self.assertTrue(log_lines(self.home, "doSoftwareInstall launched software update installer"), log[-3000:])
        deadline = time.monotonic() + 20
        while not (marker.exists() and marker.stat().st_size > 0) and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertEqual(marker.read_text(), argument + "\n")
        self.assertFalse(shell_mark.exists())
        installers = list(self.tmp.iterdir())
        self.assertEqual(len(installers), 1, installers)
        self.assertTrue(installers[0].name.endswith(".VornLinkoraVornNetLinkora-6.6.22.4-setup.run"), installers)
        self.assertEqual(installers[0].read_bytes(), self.service.get(INSTALLER_PATH).body)

        # The started installer is gone after the next start; what is not ours stays, a link
        # named like ours included.
        other = self.tmp / "VornLinkora-notes.txt"
        other.write_text("not an installer of ours")
        link = self.tmp / "0123456789abcdef.VornLinkoraVornNetLinkora-6.6.22.4-setup.run"
        link.symlink_to(other)
        self.service.control.settings(offerSoftwareUpdate=False)
        stop(self.start_program())
        self.assertEqual(set(self.tmp.iterdir()), {other, link})
        self.assertTrue(log_lines(self.home, f"removed the leftover installer '{installers[0]}'"),
                        self.home.log_text()[-3000:])

    def test_a_record_that_names_a_shell_command_runs_nothing_and_says_why(self):
        # The whole of it over plain HTTP (from this machine, which alone may serve it so).
        self.start_service("--catalogue-scheme", "http")
        shell_mark = self.home.root / "shell-ran"
        self.service.control.settings(offerSoftwareUpdate="optional", installerArguments=["-c", f"touch {shell_mark}"])
        self.service.control.set_fault("software-update", digest="missing")
        document = self.service.get(CONFIG_PATH).text
        self.assertIn('url="http://127.0.0.1:', document)
        record = '<installerUrl platform="linux"'
        self.assertEqual(document.count(record), 1)
        self.service.control.put_file(CONFIG_PATH, document.replace(record, record + ' program="/bin/sh"').encode(),
                                      "application/xml")
        process = self.start_program()

        plug_in(self.home, "torvane-healthy")
        refusal = "SW update installer refused: the record names a program to run ('/bin/sh')"
        deadline = time.monotonic() + 40
        while refusal not in self.home.log_text() and not log_lines(self.home, "alert shown: " + OFFER) \
                and time.monotonic() < deadline:
            time.sleep(0.1)
        # Had it been offered, a user would have said yes.
        if log_lines(self.home, "alert shown: " + OFFER):
            answer_box(self, self.home, OFFER)
            process.wait(60)
        self.assertEqual(stop(process), 0)
        log = self.home.log_text()
        self.assertTrue(refusal in log, log[-3000:])
        self.assertNotIn("doSoftwareInstall launched", log)
        self.assertFalse(shell_mark.exists())
        self.assertEqual(self.service.control.requests("software-update"), [])
        self.assertEqual(list(self.tmp.iterdir()), [])

    def test_a_quit_during_the_download_leaves_no_partial_installer(self):
        self.start_service()
        self.service.control.settings(offerSoftwareUpdate="optional")
        # The service holds the installer back until long after the program has gone.
        self.service.control.set_fault("software-update", delay=30, count=1)
        process = self.start_program()

        plug_in(self.home, "torvane-healthy")
        answer_box(self, self.home, OFFER)
        self.assertTrue(self.home.wait_for_log("Downloading SW update"), self.home.log_text()[-3000:])
        self.assertEqual(len(list(self.tmp.iterdir())), 1)
        self.assertEqual(stop(process, timeout=20), 0)
        self.assertIn("shutdown complete", self.home.log_text())
        self.assertEqual(list(self.tmp.iterdir()), [])
        self.assertNotIn("doSoftwareInstall launched", self.home.log_text())


if __name__ == "__main__":
    unittest.main()
