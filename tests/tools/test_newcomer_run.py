"""A newcomer's first demo, as the README tells it: a fresh clone, the README's demo command, a
band swapped for another with the README's commands from another shell (the demo's band
unplugged first, as the program takes up one device at a time), Ctrl-C, and the demo run again. The clone's build/bin is the built tree's (a link), so nothing is rebuilt."""

import os
import re
import shlex
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

from test_run_demo import TIME_FACTOR, end_demo, processes_naming

SOURCE_DIR = Path(os.environ.get("LINKORA_SOURCE_DIR", Path(__file__).resolve().parents[2]))
BIN_DIR = Path(os.environ.get("LINKORA_BIN_DIR", SOURCE_DIR / "build" / "bin"))


def readme_command(readme, pattern):
    """The first command line of the README's code blocks that matches `pattern`, without its
    trailing comment, as an argument list."""
    for line in readme.splitlines():
        if line.startswith("    ") and re.match(pattern, line.strip()):
            return shlex.split(line.strip(), comments=True)
    raise AssertionError("the README shows no command matching %r" % pattern)


class NewcomerDemoTest(unittest.TestCase):
    def setUp(self):
        if not (SOURCE_DIR / ".git").exists():
            self.skipTest("the source folder is no git checkout to clone")
        self.scratch = Path(tempfile.mkdtemp(prefix="linkora-newcomer-"))
        self.addCleanup(shutil.rmtree, self.scratch, ignore_errors=True)
        self.clone = self.scratch / "linkora"
        subprocess.run(["git", "clone", "--quiet", "--no-checkout", str(SOURCE_DIR), str(self.clone)], check=True)
        head = subprocess.run(["git", "-C", str(SOURCE_DIR), "rev-parse", "HEAD"], check=True,
                              capture_output=True, text=True).stdout.strip()
        subprocess.run(["git", "-C", str(self.clone), "checkout", "--quiet", head], check=True)
        (self.clone / "build").mkdir()
        (self.clone / "build" / "bin").symlink_to(BIN_DIR)
        self.readme = (self.clone / "README.md").read_text()

        # The newcomer's shells: a home of their own, no data home and no display set.
        self.home = self.scratch / "home"
        self.home.mkdir()
        self.shell_env = {k: v for k, v in os.environ.items()
                          if k not in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "DISPLAY", "LINKORA_DEMO_HOME")}
        self.shell_env["HOME"] = str(self.home)
        self.data = self.clone / "build" / "demo-home" / "data" / "Vorn" / "VornNet Linkora"
        self.log = self.data / "linkora.log"

    def log_text(self):
        return self.log.read_text(errors="replace") if self.log.exists() else ""

    def wait_for_log_count(self, text, count, demo):
        deadline = time.monotonic() + 60 * TIME_FACTOR
        while self.log_text().count(text) < count:
            if demo.poll() is not None:
                self.fail("the demo ended by itself:\n" + demo.stdout.read().decode(errors="replace"))
            self.assertLess(time.monotonic(), deadline, self.log_text()[-2000:])
            time.sleep(0.1)

    def start_demo(self):
        command = readme_command(self.readme, r"tools/run-demo\.sh")
        # The demo reuses the built programs through the clone's build/bin.
        env = dict(self.shell_env, LINKORA_DEMO_BIN=str(self.clone / "build" / "bin"))
        demo = subprocess.Popen(command, cwd=self.clone, env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, start_new_session=True)
        self.addCleanup(self.kill_group, demo)
        return demo

    def ctrl_c(self, demo):
        os.killpg(demo.pid, signal.SIGINT)
        try:
            output = demo.communicate(timeout=40 * TIME_FACTOR)[0].decode(errors="replace")
        except subprocess.TimeoutExpired:
            self.fail("the demo did not end after Ctrl-C")
        self.assertEqual(demo.returncode, 130, output)
        return output

    def kill_group(self, process):
        end_demo(process, self.clone)

    def plugged_in(self):
        return sorted(p.name for p in (self.data / "simulator").glob("*.json"))

    def run_in_other_shell(self, command):
        other = subprocess.run(command, cwd=self.clone, env=self.shell_env, capture_output=True, text=True,
                               timeout=30 * TIME_FACTOR)
        self.assertEqual(other.returncode, 0, other.stderr)
        return other.stdout

    def test_clone_demo_swap_the_band_from_another_shell_ctrl_c_and_again(self):
        detach = readme_command(self.readme, r"build/bin/linkora-simdevice detach ")
        attach = readme_command(self.readme, r"build/bin/linkora-simdevice attach ")
        self.assertEqual(detach[2], "torvane-healthy", "the README unplugs the band the demo plugs in")
        self.assertNotEqual(attach[2], "torvane-healthy", "the demo plugs that one in itself")

        demo = self.start_demo()
        self.wait_for_log_count("addDevice: attaching", 1, demo)

        # The newcomer sees the band taken up (the program ends a pass only for a band it took up).
        self.wait_for_log_count("setState PreparingDevice", 1, demo)
        # Another shell: the README's commands, run in the clone, as a newcomer types them.
        unplugged_before = self.log_text().count("setState NoDevice")
        self.assertIn("detached torvane-healthy", self.run_in_other_shell(detach))
        self.wait_for_log_count("setState NoDevice", unplugged_before + 1, demo)
        self.assertIn("attached " + attach[2], self.run_in_other_shell(attach))
        # It reached the running program, not a folder of the newcomer's own home.
        self.wait_for_log_count("addDevice: attaching", 2, demo)
        self.assertEqual(self.plugged_in(), [attach[2] + ".json"])
        self.assertFalse((self.home / ".local").exists())
        self.assertNotIn("multiple-devices", self.log_text())

        output = self.ctrl_c(demo)
        self.assertIn("second terminal: build/bin/linkora-simdevice attach <scenario>", output)
        self.assertEqual(self.plugged_in(), [], output)
        self.assertEqual(processes_naming(str(self.clone)), [])

        # The next run starts with the one band it plugs in itself.
        runs = self.log_text().count("Log file opened at")
        demo = self.start_demo()
        self.wait_for_log_count("addDevice: attaching", 3, demo)
        time.sleep(1)
        this_run = self.log_text().split("Log file opened at")[runs + 1:]
        self.assertEqual(self.plugged_in(), ["torvane-healthy.json"])
        output = self.ctrl_c(demo)
        self.assertNotIn("already attached", output)
        self.assertEqual(len(this_run), 1)
        self.assertEqual(this_run[0].count("addDevice: attaching"), 1, this_run[0][-3000:])
        self.assertNotIn("multiple-devices", this_run[0])
        self.assertEqual(self.plugged_in(), [])


if __name__ == "__main__":
    unittest.main()
