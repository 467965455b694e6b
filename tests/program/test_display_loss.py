"""The program's own X server goes away under it (the session ends, the server crashes):
the program must leave through its normal shutdown, not die inside Xlib."""

import subprocess
import unittest

from programrun import assert_orderly_end, isolated_home, log_lines, plug_in, start_x_server, stop


class DisplayLossTest(unittest.TestCase):
    def setUp(self):
        self.home = isolated_home(self)
        # An X server of this test's own, which it can end without touching any other.
        self.x_server, self.display = start_x_server()
        self.addCleanup(self.kill_x_server)

    def kill_x_server(self):
        if self.x_server.poll() is None:
            self.x_server.kill()
        self.x_server.wait()

    def test_a_killed_x_server_ends_the_program_through_its_shutdown(self):
        plug_in(self.home, "torvane-healthy")
        process = self.home.start("--disable-log-file-encryption=1", "--exit-on-detach=0", DISPLAY=self.display)
        self.addCleanup(stop, process)
        self.assertTrue(self.home.wait_for_log("addDevice: attaching"), self.home.log_text()[-2000:])
        self.kill_x_server()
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
        display = self.display
        self.kill_x_server()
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
