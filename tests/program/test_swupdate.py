"""The program's own update in the real program: the local member web service offers an update
while a band is attached, the offer is accepted with the keyboard, the installer is downloaded
over HTTPS and checked, the program quits and starts the installer as it shuts down; a harmless
script proves that it ran and with which arguments (text that a shell would act on arrives as it
stands), and the next start removes it. A document whose installer record would have the program
run anything but a file it can check is refused; a quit in the middle of a download leaves no
file behind."""

import unittest

from programrun import TIME_FACTOR, log_lines, plug_in, stop
from windowwalk import Walk

OFFER = "AlertBox::download-optional-software-update?"
CONFIG_PATH = "/vornnet/vornlinkora/config/config.xml"
INSTALLER_PATH = "/vornnet/vornlinkora/installer/VornNetLinkora-6.6.22.4-setup.run"


class SoftwareUpdateTest(unittest.TestCase):
    def start_service(self, *options):
        """The member web service and the display; the program starts later (start_program)."""
        self.walk = Walk.for_test(self, with_tray=False, service_options=options, start_now=False)
        self.home, self.service = self.walk.home, self.walk.service
        self.tmp = self.home.root / "tmp"
        self.tmp.mkdir()

    def start_program(self):
        """Starts the program and waits until this run (the log holds the earlier ones) waits for a device."""
        return self.walk.start_program("--disable-firmware-update=1", TMPDIR=str(self.tmp))

    def accept_offer(self):
        """Answers the offer with the return key: its rightmost button, DOWNLOAD."""
        self.assertEqual(self.walk.answer_box_with_key(OFFER, "Return")[:1], [2])

    def test_an_accepted_update_is_downloaded_and_started_at_shutdown_without_a_shell(self):
        self.start_service()
        marker = self.home.root / "installer-ran"
        shell_mark = self.home.root / "shell-ran"
        argument = f"two words; $(touch {shell_mark}) & <x>"
        self.service.control.settings(offerSoftwareUpdate="optional", installerArguments=[str(marker), argument])
        process = self.start_program()

        plug_in(self.home, "torvane-healthy")
        self.accept_offer()
        # The program quits once the installer is whole, and starts it on the way out.
        process.wait(60 * TIME_FACTOR)
        self.assertEqual(process.returncode, 0)
        log = self.home.log_text()
        self.assertIn("Starting SW update", log)
        self.assertTrue(log_lines(self.home, "Downloading SW update 'https://127.0.0.1:"), log[-3000:])
        self.assertIn("finishSoftwareUpdate quitting application", log)
        self.assertTrue(log_lines(self.home, "doSoftwareInstall launched software update installer"), log[-3000:])
        self.walk.wait_for_value(lambda: marker.exists() and marker.stat().st_size > 0, bool,
                                 "the installer never wrote its marker")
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
        self.walk.wait_until(lambda: refusal in self.home.log_text() or log_lines(self.home, "alert shown: " + OFFER),
                             "neither the refusal nor the offer came", timeout=40)
        # Had it been offered, a user would have said yes.
        if log_lines(self.home, "alert shown: " + OFFER):
            self.accept_offer()
            process.wait(60 * TIME_FACTOR)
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
        self.accept_offer()
        self.walk.wait_for_log("Downloading SW update")
        self.assertEqual(len(list(self.tmp.iterdir())), 1)
        self.assertEqual(stop(process, timeout=20), 0)
        self.assertIn("shutdown complete", self.home.log_text())
        self.assertEqual(list(self.tmp.iterdir()), [])
        self.assertNotIn("doSoftwareInstall launched", self.home.log_text())


if __name__ == "__main__":
    unittest.main()
