"""Something other than a regular file where the program keeps one of its own files (a FIFO, made
by mistake or by someone who shares the folder): the program must neither hang at start nor stop
answering in its window when it first reads the file, must say in its log what it refused, and
must leave the odd file as it found it."""

import os
import stat
import unittest

from programrun import plug_in
from windowwalk import Walk

WATCH = "kestrow-runs"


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


if __name__ == "__main__":
    unittest.main()
