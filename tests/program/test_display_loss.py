"""The program's own X server goes away under it (the session ends, the server crashes):
the program must leave through its normal shutdown, not die inside Xlib."""

import os
import signal
import subprocess
import unittest

from programrun import assert_orderly_end, isolated_home, log_lines, plug_in, stop


class OwnXServer:
    """An Xvfb of this test's own on a display number it picks itself (-displayfd), so that
    the test can end it without touching any other X server."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-noreset", "-screen", "0", "1024x768x24"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()
        if not number:
            self.process.kill()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number

    def kill(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGKILL)
        self.process.wait()


class DisplayLossTest(unittest.TestCase):
    def setUp(self):
        self.home = isolated_home(self)
        self.server = OwnXServer()
        self.addCleanup(self.server.kill)

    def test_a_killed_x_server_ends_the_program_through_its_shutdown(self):
        plug_in(self.home, "torvane-healthy")
        process = self.home.start("--disable-log-file-encryption=1", "--exit-on-detach=0", DISPLAY=self.server.display)
        self.addCleanup(stop, process)
        self.assertTrue(self.home.wait_for_log("addDevice: attaching"), self.home.log_text()[-2000:])
        self.server.kill()
        try:
            code = process.wait(30)
        except subprocess.TimeoutExpired:
            self.fail("the program hangs after its X server went away:\n" + self.home.log_text()[-2000:])

        # Before, Xlib's exit() ended the process from inside the call that noticed the loss:
        # no shutdown ran, and with the program's threads still running the static
        # destructors could crash it.
        log = self.home.log_text()
        # The exit code tells a signal (negative) from an exit() that bypassed the shutdown.
        self.assertEqual(len(log_lines(self.home, "display connection lost: shutting down")), 1,
                         "exit code %s\n%s" % (code, log[-2000:]))
        after_loss = log[log.index("display connection lost"):]
        for step in ("] shutdown\n", "releasing plugin: TorvanePlugin.so", "~DeviceManager: releasing 1 device(s)"):
            self.assertIn(step, after_loss)
        assert_orderly_end(self, log)
        # Shut down in order, but not because anyone asked: not a success.
        self.assertEqual(code, 1)

    def test_no_display_at_start_is_logged_and_the_program_runs_on_without_a_window(self):
        # The display this test's server had: nobody serves it once the server is gone.
        display = self.server.display
        self.server.kill()
        process = self.home.start("--disable-log-file-encryption=1", DISPLAY=display)
        self.addCleanup(stop, process)
        told = "no display connection (DISPLAY=%s): running without a window" % display
        self.assertTrue(self.home.wait_for_log(told), self.home.log_text()[-2000:])
        self.assertTrue(self.home.wait_for_log("waiting for device"), self.home.log_text()[-2000:])
        self.assertIsNone(process.poll())
        stop(process)
        assert_orderly_end(self, self.home.log_text())


if __name__ == "__main__":
    unittest.main()
