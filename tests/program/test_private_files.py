"""The data folder and every file the program keeps there are its user's alone: a folder an
earlier version left open to all is closed at start, and what a sync writes is private."""

import os
import stat
import unittest

from programrun import isolated_home, plug_in, start_member_service, start_x_server, stop


class PrivateDataFolder(unittest.TestCase):
    def test_folder_and_files_are_private_after_a_sync(self):
        os.umask(0o022)  # a usual desktop mask: what the program makes must not follow it
        home = isolated_home(self)
        # What an earlier version left: the folder and its files readable by every local user.
        home.data_folder.mkdir(parents=True)
        home.data_folder.chmod(0o755)
        for name, text in (("linkora.ini", "log-level-file=4\n"), ("linkora.old.log", "an old log\n")):
            (home.data_folder / name).write_text(text)
            (home.data_folder / name).chmod(0o644)
        service = start_member_service(home)
        self.addCleanup(service.stop)
        x_server, display = start_x_server()
        self.addCleanup(x_server.wait)
        self.addCleanup(x_server.terminate)
        process = home.start("--disable-log-file-encryption=1", "--server=local", "--exit-on-detach=0", DISPLAY=display)
        self.addCleanup(stop, process)
        self.assertTrue(home.wait_for_log("waiting for device", timeout=60), home.log_text()[-2000:])

        plug_in(home, "torvane-healthy")
        self.assertTrue(home.wait_for_log("Back from processNewDevice()", timeout=90), home.log_text()[-4000:])
        self.assertEqual(stop(process), 0)

        self.assertEqual(stat.S_IMODE(home.data_folder.stat().st_mode), 0o700)
        written = []
        for folder, folders, files in os.walk(home.data_folder):
            # The simulator folder is the test's stand-in for the device, written by this test.
            folders[:] = [f for f in folders if f != "simulator"]
            for name in folders:
                path = os.path.join(folder, name)
                with self.subTest(folder=path):
                    self.assertEqual(stat.S_IMODE(os.lstat(path).st_mode), 0o700)
            for name in files:
                path = os.path.join(folder, name)
                written.append(name)
                with self.subTest(file=path):
                    self.assertEqual(stat.S_IMODE(os.lstat(path).st_mode) & 0o077, 0, oct(os.lstat(path).st_mode))
        # The files that matter were there to be checked.
        for name in ("linkora.log", "linkora.dat", "linkora.ini", "linkora.old.log", "local.json", "config.dat"):
            self.assertIn(name, written)


if __name__ == "__main__":
    unittest.main()
