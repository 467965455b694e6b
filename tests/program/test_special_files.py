"""Something other than a regular file where the program keeps one of its own files (a FIFO, made
by mistake or by someone who shares the folder): the program must neither hang at start nor stop
answering in its window when it first reads the file, must say in its log what it refused, and
must leave the odd file as it found it. A file far larger than its kind (2 GiB, sparse) in the
place of each is refused with a log line under a small address-space cap, where reading it whole
would end the program: it starts, or says it cannot, as with a file it cannot use."""

import os
import stat
import unittest

from programrun import plug_in, wait
from windowwalk import Walk

WATCH = "kestrow-runs"
BAND = "torvane-healthy"
HUGE = 2 << 30
CAPPED = ("prlimit", "--as=%d" % (300 << 20), "--")


class SpecialFilesTest(unittest.TestCase):

    def start_with_fifo(self, name):
        """A walk whose data folder holds a FIFO named `name` when the program starts; the
        program is started and has reached its wait for a device."""
        self.walk = Walk.for_test(self, with_tray=False, start_now=False)
        self.home = self.walk.home
        self.home.data_folder.mkdir(parents=True, mode=0o700, exist_ok=True)
        self.fifo = self.home.data_folder / name
        os.mkfifo(self.fifo, 0o600)
        # A start that hangs on the FIFO never logs its wait for a device: start_program fails.
        self.walk.start_program(timeout=60)
        self.walk.wait_for_main_window()

    def assert_answering_with_the_fifo_left(self):
        self.assertIsNone(self.walk.process.poll(), self.home.log_text()[-3000:])
        self.assertTrue(self.walk.layout(), "the program showed no window in its layout report")
        self.assertTrue(stat.S_ISFIFO(os.lstat(self.fifo).st_mode), "the FIFO was replaced")

    def test_a_fifo_for_settings_is_refused_and_the_window_shows(self):
        self.start_with_fifo("linkora.ini")
        self.assertIn("Settings file %s not read: it is a FIFO" % self.fifo, self.home.log_text())
        self.assert_answering_with_the_fifo_left()

    def test_a_fifo_for_the_state_store_is_refused_and_the_window_answers_through_the_watchs_upload(self):
        self.start_with_fifo("linkora.dat")
        mark = self.walk.log_mark()
        plug_in(self.home, WATCH)
        # The upload reads the state store on the window's thread: the refusal is logged and the
        # pass goes on to its end instead of blocking that thread.
        self.walk.wait_for_log("%s not read: it is a FIFO" % self.fifo, mark, timeout=60)
        self.walk.wait_for_log("Back from processNewDevice()", mark, timeout=60)
        self.assert_answering_with_the_fifo_left()


class FarLargerFilesTest(unittest.TestCase):
    # (file in the data folder, the program's arguments, the device plugged in or None, what the
    # log says; {path} is the file's path). The logs are only looked at for their first lines, and
    # the log is moved aside as ever at its size.
    CASES = (
        ("linkora.ini", (), None, "Settings file {path} not read: it is longer than 1048576 bytes"),
        ("config.dat", (), None, "{path} not read: it is longer than 4194304 bytes"),
        ("linkora.log", (), None, None),
        ("linkora.old.log", (), None, None),
        ("linkora.dat", (), WATCH, "{path} not read: it is longer than 16777216 bytes"),
        ("workouts.bin", ("--read-workouts-file=workouts.bin",), BAND,
         "Workouts file {path} not read: it is longer than 16777216 bytes"),
    )

    def start_with_huge_file(self, name, args):
        walk = Walk.for_test(self, with_tray=False, start_now=False)
        walk.home.data_folder.mkdir(parents=True, mode=0o700, exist_ok=True)
        path = walk.home.data_folder / name
        with open(path, "wb") as huge:
            huge.truncate(HUGE)
        return walk, path

    def test_a_file_far_larger_than_its_kind_is_refused_and_the_program_starts(self):
        for name, args, device, said in self.CASES:
            with self.subTest(file=name):
                walk, path = self.start_with_huge_file(name, args)
                old_log = walk.home.data_folder / "linkora.old.log"
                if name == "linkora.log":
                    # The walk reads the log whole: only once the program has moved the huge one aside.
                    process = walk.process = walk.home.start(*walk.standard_args, *args, DISPLAY=walk.display,
                                                             launcher=CAPPED)
                    moved = wait(lambda: process.poll() is not None
                                 or (old_log.exists() and os.path.getsize(old_log) == HUGE), 60)
                    self.assertTrue(moved and process.poll() is None,
                                    "the program ended (%s) or never moved the huge log aside" % process.poll())
                    walk.wait_for_log("waiting for device", timeout=60)
                else:
                    process = walk.start_program(*args, launcher=CAPPED, timeout=60)
                walk.wait_for_main_window()
                mark = 0
                if device:
                    mark = walk.log_mark()
                    plug_in(walk.home, device)
                    walk.wait_for_log("Back from processNewDevice()", mark, timeout=60)
                if said:
                    walk.wait_for_log(said.format(path=path), timeout=60)
                else:
                    self.assertEqual(os.path.getsize(old_log), HUGE, "the huge log was not kept as the old one")
                self.assertIsNone(process.poll(), walk.home.log_text()[-3000:])
                self.assertTrue(walk.layout(), "the program showed no window in its layout report")
                self.doCleanups()

    def test_a_service_catalogue_far_larger_than_its_kind_stops_the_start_with_its_reason(self):
        walk, path = self.start_with_huge_file("local.json", ())
        walk.start_program(launcher=CAPPED, wait=False)
        walk.wait_for_log("The service catalogue %s cannot be read (longer than 1048576 bytes): not starting" % path,
                          timeout=60)
        walk.wait_for_log("alert shown: LinkoraApp::unreadable-service-catalogue", timeout=60)


if __name__ == "__main__":
    unittest.main()
