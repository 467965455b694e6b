"""Start-up and shutdown of the real program, in a window under Xvfb."""

import json
import socket
import subprocess
import threading
import time
import unittest

from programrun import (PROGRAM, SOURCE_DIR, TIME_FACTOR, answer_alert, assert_orderly_end, isolated_home, log_lines,
                        quiet_stretch, stop, wait)


class SilentServer:
    """Accepts HTTP connections, notes each request line and never answers."""

    def __init__(self):
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        self.requests = []
        self.connections = []
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            self.connections.append(connection)
            request = connection.recv(4096).decode(errors="replace")
            self.requests.append(request.split("\r\n", 1)[0])

    def close(self):
        self.listener.close()
        for connection in self.connections:
            connection.close()


class StartupTest(unittest.TestCase):
    def setUp(self):
        self.home = isolated_home(self)

    def test_expected_device_that_never_comes_ends_the_program(self):
        started = time.monotonic()
        process = self.home.start("--disable-log-file-encryption=1", "-d", "--waittime-expected-device=300")
        rc = process.wait(60 * TIME_FACTOR)
        self.assertEqual(rc, 0)
        self.assertGreaterEqual(time.monotonic() - started, 0.3)

        log = self.home.log_text()
        self.assertRegex(log, r"^\n\nLog file opened at .*\nLinkora version 6\.6\.21\.118\nBuilt .+ :: .+\nRunning on \S+ \S+\n\n")
        self.assertIn("args=<--disable-log-file-encryption=1 -d --waittime-expected-device=300>", log)
        self.assertIn("wait for device timed out -- quitting application", log)
        self.assertIn("] shutdown\n", log)
        assert_orderly_end(self, log)
        self.assertTrue((self.home.data_folder / "linkora.dat").exists())

    def test_wait_of_zero_is_skipped(self):
        process = self.home.start("--disable-log-file-encryption=1", "-d", "--waittime-expected-device=0")
        try:
            self.assertTrue(self.home.wait_for_log("wait for device skipped"))
        finally:
            stop(process)

    def test_second_start_exits_at_once_and_leaves_the_first_alone(self):
        first = self.home.start("--disable-log-file-encryption=1")
        try:
            self.assertTrue(self.home.wait_for_log("setState"), self.home.log_text())
            started = time.monotonic()
            second = self.home.start("--disable-log-file-encryption=1", "--server=other")
            self.assertEqual(second.wait(10 * TIME_FACTOR), 0)
            # At once: within a second, or as much longer as the machine is declared slower.
            self.assertLess(time.monotonic() - started, 1.0 * TIME_FACTOR)
            # Nothing of the second start may reach the first during a deliberate stretch.
            quiet_stretch(0.3)
            log = self.home.log_text()
            self.assertEqual(log.count("Linkora version "), 1)
            self.assertNotIn("--server=other", log)
            self.assertNotIn("shutdown", log)
            self.assertIsNone(first.poll())
        finally:
            stop(first)
        self.assertIn("shutdown complete", self.home.log_text())

    def test_a_lock_file_that_cannot_be_opened_does_not_stop_the_start(self):
        # A folder where the lock file belongs: it can never be opened as a file.
        lock = self.home.data_folder / "juceAppLock_VornNet Linkora"
        lock.mkdir(parents=True)
        process = subprocess.run([str(PROGRAM), "--disable-log-file-encryption=1", "-d", "--waittime-expected-device=300"],
                                 env=self.home.env(), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                                 timeout=60 * TIME_FACTOR)
        self.assertEqual(process.returncode, 0)
        self.assertIn("instance lock %s cannot be used" % lock, process.stderr)
        log = self.home.log_text()
        self.assertIn("Linkora version 6.6.21.118", log)
        self.assertIn("wait for device timed out -- quitting application", log)
        assert_orderly_end(self, log)

    def test_a_configuration_error_at_the_first_creation_shows_the_error_alert(self):
        self.home.data_folder.mkdir(parents=True)
        broken = self.home.data_folder / "broken.xml"
        broken.write_text("<configuration version='1'><unclosed>")
        process = self.home.start("--disable-log-file-encryption=1", "--config-file=broken.xml")
        self.addCleanup(stop, process)
        self.assertTrue(self.home.wait_for_log("Failed to generate configuration from file %s" % broken),
                        self.home.log_text()[-2000:])
        code = answer_alert(self, process, self.home, "AlertBox::configuration-error, device %s", "ButtonText::QUIT")
        self.assertEqual(code, 0)
        log = self.home.log_text()
        # Start-up stopped where the configuration is first made: before the time zone and
        # the plug-ins.
        self.assertNotIn("timezone = ", log)
        self.assertFalse(log_lines(self.home, "loading plugin: "))
        self.assertNotIn("exception: ", log)
        assert_orderly_end(self, log)

    def start_with_a_broken_libcurl(self, *args):
        """Starts the program with an empty libcurl.so.4 first on its library search path;
        returns the process and that file."""
        broken = self.home.root / "broken-libraries"
        broken.mkdir()
        (broken / "libcurl.so.4").write_bytes(b"")
        process = self.home.start("--disable-log-file-encryption=1", *args, LD_LIBRARY_PATH=str(broken))
        self.addCleanup(stop, process)
        return process, broken / "libcurl.so.4"

    def log_once_stopped(self, process):
        """The log once the program, asked to quit, ended with success."""
        self.assertEqual(stop(process), 0)
        return self.home.log_text()

    def test_without_a_usable_libcurl_the_program_says_why_and_quits_cleanly(self):
        # libcurl is opened for the first web request (the configuration download that starts
        # with the wait for a device), not by the loader: a broken copy found first is
        # reported. The device plug-ins open libcurl only when their attributes are read, so
        # they still load and the program waits for a device, without the web, until it is
        # asked to quit.
        process, library = self.start_with_a_broken_libcurl()
        reason = "libcurl.so.4 cannot be loaded (%s: file too short): no web service can be reached" % library
        self.assertTrue(self.home.wait_for_log(reason), self.home.log_text()[-2000:])
        log = self.log_once_stopped(process)
        self.assertNotIn("Unable to load plugin", log)
        self.assertIn("waiting for device", log)
        self.assertNotIn("no valid device plugin", log)
        self.assertNotIn("exception: ", log)
        assert_orderly_end(self, log)

    def test_a_run_that_asks_the_web_nothing_never_opens_libcurl(self):
        # A configuration document named on the command line is never downloaded, and
        # nothing else asks the web while the program waits for a device: the broken libcurl
        # first on the search path is never opened, by the program or by the plug-ins.
        config = SOURCE_DIR / "resources" / "text" / "config.xml"
        process, _ = self.start_with_a_broken_libcurl("--config-file=%s" % config)
        self.assertTrue(self.home.wait_for_log("waiting for device"), self.home.log_text()[-2000:])
        log = self.log_once_stopped(process)
        assert_orderly_end(self, log)
        self.assertNotIn("libcurl.so.4 cannot be loaded", log)
        self.assertNotIn("Unable to load plugin", log)

    def test_quitting_while_the_configuration_download_hangs_ends_cleanly(self):
        server = SilentServer()
        self.addCleanup(server.close)
        self.home.data_folder.mkdir(parents=True)
        (self.home.data_folder / "silent.json").write_text(
            json.dumps({"base-url": "http://127.0.0.1:%d/" % server.port}))
        process = self.home.start("--disable-log-file-encryption=1", "--server=silent")
        self.addCleanup(stop, process)
        self.assertTrue(wait(lambda: any("config/config.xml" in line for line in server.requests), 20), server.requests)

        log = self.log_once_stopped(process)
        assert_orderly_end(self, log)
        # The download thread is ended by the shutdown itself, before the HTTP worker: the
        # worker never gets to fail the request under it.
        during_shutdown = log[log.index("] shutdown\n"):]
        self.assertNotIn("Request FAILED downloading CONFIG.DAT", during_shutdown)
        self.assertNotIn("waiting for the Config file Download Thread to end", during_shutdown)

    def test_debug_lines_are_encrypted_by_default(self):
        process = self.home.start("-d", "--waittime-expected-device=200")
        self.assertEqual(process.wait(60 * TIME_FACTOR), 0)
        log = self.home.log_text()
        self.assertRegex(log, r"\]\[\d+\] ENC\([A-Za-z0-9+/=]+\)\n")
        self.assertNotIn("wait for device timed out", log)


if __name__ == "__main__":
    unittest.main()
