"""Loading the device plug-ins from the program's own folder."""

import shutil
import subprocess
import unittest

from programrun import BIN_DIR, answer_alert, isolated_home, log_lines, plug_in, stop

PLUGINS = ["ZylPlugin.so", "DalritPlugin.so", "KestrowPlugin.so", "TorvanePlugin.so", "TorvaneSEPlugin.so"]


class PluginLoadingTest(unittest.TestCase):
    def setUp(self):
        self.home = isolated_home(self)

    def program_folder(self, plugins):
        """A copy of the program with only the given plug-ins beside it."""
        folder = self.home.root / "bin"
        folder.mkdir()
        for name in ["linkora", "libvornattributes.so", *plugins]:
            shutil.copy2(BIN_DIR / name, folder / name)
        return folder

    def start(self, folder):
        env = self.home.env()
        process = subprocess.Popen([str(folder / "linkora"), "--disable-log-file-encryption=1"], env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(stop, process)
        return process

    def test_all_five_load_in_their_order(self):
        self.start(BIN_DIR)
        self.assertTrue(self.home.wait_for_log("waiting for device"))
        loaded = [line.split("loading plugin: ")[1] for line in log_lines(self.home, "loading plugin: ")]
        self.assertEqual(loaded, PLUGINS)
        self.assertFalse(log_lines(self.home, "Unable to load plugin"))

    def test_the_window_comes_first_and_a_band_plugged_in_before_the_start_is_found(self):
        # The plug-ins load once the window is up, so the first paint never waits for them;
        # a device already there is still taken up.
        plug_in(self.home, "torvane-healthy")
        self.start(BIN_DIR)
        self.assertTrue(self.home.wait_for_log("Calling processNewDevice()"), self.home.log_text()[-2000:])
        lines = self.home.log_text().splitlines()
        window = next(i for i, line in enumerate(lines) if "final topLeftX" in line)
        plugins = [i for i, line in enumerate(lines) if "loading plugin: " in line]
        self.assertEqual(len(plugins), len(PLUGINS))
        self.assertLess(window, plugins[0], "\n".join(lines[window - 3:plugins[-1] + 3]))

    def test_one_plugin_is_enough_to_start(self):
        self.start(self.program_folder(["TorvanePlugin.so"]))
        self.assertTrue(self.home.wait_for_log("waiting for device"))
        missing = [line.split("Unable to load plugin: ")[1] for line in log_lines(self.home, "Unable to load plugin: ")]
        self.assertEqual(missing, [name for name in PLUGINS if name != "TorvanePlugin.so"])

    def test_without_plugins_the_alert_offers_only_quit(self):
        process = self.start(self.program_folder([]))
        self.assertTrue(self.home.wait_for_log("no valid device plugin"), self.home.log_text()[-2000:])
        code = answer_alert(self, process, self.home, "LinkoraApp::no-valid-device-plugin", "ButtonText::QUIT")
        self.assertEqual(code, 0)
        log = self.home.log_text()
        self.assertNotIn("waiting for device", log)
        self.assertIn("shutdown complete", log)


if __name__ == "__main__":
    unittest.main()
