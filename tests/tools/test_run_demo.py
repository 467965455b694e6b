"""tools/run-demo.sh ended with Ctrl-C, as a terminal sends it (SIGINT to the whole
foreground process group), twice in a row on the same demo folder."""

import os
import shutil
import signal
import subprocess
import tempfile
import sys
import time
import unittest
from pathlib import Path

SOURCE_DIR = Path(os.environ.get("LINKORA_SOURCE_DIR", Path(__file__).resolve().parents[2]))
sys.path.insert(0, str(SOURCE_DIR / "tests" / "program"))
from timefactor import time_factor  # noqa: E402

# The waits below are an idle machine's: beside other tests they stretch as ctest's limit does.
TIME_FACTOR = time_factor()
BIN_DIR = Path(os.environ.get("LINKORA_BIN_DIR", SOURCE_DIR / "build" / "bin"))
DEMO = SOURCE_DIR / "tools" / "run-demo.sh"


def end_demo(process, folder):
    """Kills a demo that is still running, and then what it started in sessions of its own
    (its service and X server), which outlive a demo killed outright."""
    if process.poll() is None:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
    for pid, _ in processes_naming(str(folder)):
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


def processes_naming(text):
    """The processes whose command line contains `text` (the demo folder names them all)."""
    found = []
    for entry in Path("/proc").iterdir():
        if entry.name.isdigit():
            try:
                command = (entry / "cmdline").read_bytes().replace(b"\0", b" ").decode(errors="replace")
            except OSError:
                continue
            if text in command:
                found.append((int(entry.name), command))
    return found


class DemoCtrlCTest(unittest.TestCase):
    def setUp(self):
        self.home = Path(tempfile.mkdtemp(prefix="linkora-demo-"))
        self.addCleanup(shutil.rmtree, self.home, ignore_errors=True)
        self.log = self.home / "data" / "Vorn" / "VornNet Linkora" / "linkora.log"

    def log_text(self):
        return self.log.read_text(errors="replace") if self.log.exists() else ""

    def run_until_ctrl_c(self):
        """One demo run: waits until its program has taken the wristband up, then sends
        SIGINT to the demo's process group. Returns the script's exit code and output."""
        env = dict(os.environ, LINKORA_DEMO_BIN=str(BIN_DIR), LINKORA_DEMO_HOME=str(self.home))
        env.pop("DISPLAY", None)  # the demo then starts an X server of its own
        taken_up = self.log_text().count("addDevice: attaching")
        # A session of its own: the script leads its process group, like a terminal's job.
        demo = subprocess.Popen([str(DEMO), "--disable-log-file-encryption=1", "--exit-on-detach=0"], env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, start_new_session=True)
        self.addCleanup(self.kill_group, demo)
        deadline = time.monotonic() + 60 * TIME_FACTOR
        while self.log_text().count("addDevice: attaching") == taken_up and demo.poll() is None:
            self.assertLess(time.monotonic(), deadline, self.log_text()[-2000:])
            time.sleep(0.1)
        if demo.poll() is not None:
            self.fail("the demo ended by itself:\n" + demo.stdout.read().decode(errors="replace"))

        os.killpg(demo.pid, signal.SIGINT)
        try:
            output = demo.communicate(timeout=40 * TIME_FACTOR)[0].decode(errors="replace")
        except subprocess.TimeoutExpired:
            self.fail("the demo did not end after Ctrl-C")
        return demo.returncode, output

    def kill_group(self, process):
        end_demo(process, self.home)

    def test_ctrl_c_stops_the_program_before_its_display_and_the_next_run_works(self):
        for run in (1, 2):
            with self.subTest(run=run):
                code, output = self.run_until_ctrl_c()
                self.assertEqual(code, 130, output)
                self.assertNotIn("Segmentation fault", output)
                self.assertNotIn("already attached", output)
                self.assertIn("attached torvane-healthy", output)

                # The program was stopped by the signal while it still had its display.
                log = self.log_text()
                this_run = log[log.rindex("Log file opened at"):]
                self.assertIn("termination signal received", this_run)
                self.assertNotIn("display connection lost", this_run)
                self.assertTrue(this_run.rstrip().endswith("shutdown complete"), this_run[-2000:])

                # Nothing of the demo is left: no X server, no service, no plugged-in wristband.
                self.assertEqual(processes_naming(str(self.home)), [])
                simulator = self.home / "data" / "Vorn" / "VornNet Linkora" / "simulator"
                self.assertEqual(sorted(p.name for p in simulator.glob("*.json")), [])


class DemoAcrossDevicesTest(unittest.TestCase):
    """The program of the demo outlives its band; when it ends by itself, the demo says why."""

    setUp = DemoCtrlCTest.setUp
    log_text = DemoCtrlCTest.log_text
    kill_group = DemoCtrlCTest.kill_group

    def start_demo(self, *args):
        env = dict(os.environ, LINKORA_DEMO_BIN=str(BIN_DIR), LINKORA_DEMO_HOME=str(self.home))
        env.pop("DISPLAY", None)
        demo = subprocess.Popen([str(DEMO), "--disable-log-file-encryption=1", *args], env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, start_new_session=True)
        self.addCleanup(self.kill_group, demo)
        deadline = time.monotonic() + 60 * TIME_FACTOR
        while "addDevice: attaching" not in self.log_text() and demo.poll() is None:
            self.assertLess(time.monotonic(), deadline, self.log_text()[-2000:])
            time.sleep(0.1)
        return demo

    def simdevice(self, *args):
        env = dict(os.environ, XDG_DATA_HOME=str(self.home / "data"))
        return subprocess.run([str(BIN_DIR / "linkora-simdevice"), *args], env=env, capture_output=True, text=True,
                              timeout=30 * TIME_FACTOR)

    def test_the_program_keeps_running_when_its_band_is_unplugged(self):
        demo = self.start_demo()
        self.assertEqual(self.simdevice("detach", "torvane-healthy").returncode, 0)
        self.assertEqual(self.simdevice("attach", "torvane-store-full").returncode, 0)
        deadline = time.monotonic() + 60 * TIME_FACTOR
        while self.log_text().count("addDevice: attaching") < 2:
            self.assertIsNone(demo.poll(), demo.stdout.read().decode(errors="replace") if demo.poll() is not None else "")
            self.assertLess(time.monotonic(), deadline, self.log_text()[-2000:])
            time.sleep(0.1)
        os.killpg(demo.pid, signal.SIGINT)
        output = demo.communicate(timeout=40 * TIME_FACTOR)[0].decode(errors="replace")
        self.assertEqual(demo.returncode, 130, output)
        self.assertNotIn("ended by itself", output)

    def test_a_program_that_ends_by_itself_is_reported_on_the_terminal(self):
        # The user's own exit-on-detach=1 wins over the demo's: unplugging ends the program.
        demo = self.start_demo("--exit-on-detach=1")
        # Only a band the program has taken up ends it when it goes: one pulled out before the
        # program came to it leaves the program waiting for a device, as it should (on a busy
        # machine the band's arrival is logged well before the program takes it up).
        deadline = time.monotonic() + 60 * TIME_FACTOR
        while "setState PreparingDevice" not in self.log_text():
            self.assertIsNone(demo.poll())
            self.assertLess(time.monotonic(), deadline, self.log_text()[-2000:])
            time.sleep(0.1)
        self.assertEqual(self.simdevice("detach", "torvane-healthy").returncode, 0)
        try:
            output = demo.communicate(timeout=60 * TIME_FACTOR)[0].decode(errors="replace")
        except subprocess.TimeoutExpired:
            # What the program was doing, and what still holds the demo's output open.
            self.fail("the demo did not end after its band was unplugged; still running: %s\nthe program's log:\n%s"
                      % (processes_naming(str(self.home)), self.log_text()[-6000:]))
        self.assertEqual(demo.returncode, 0, output)
        self.assertIn("run-demo: the program ended by itself (exit code 0); the end of its log, ", output)
        self.assertIn("shutdown complete", output.split("the program ended by itself", 1)[1])
        self.assertEqual(processes_naming(str(self.home)), [])


class DemoBuildTest(unittest.TestCase):
    """The demo's build step, with a cmake that notes its arguments and stops the demo there."""

    def run_build_step(self, configured, **env_extra):
        root = Path(tempfile.mkdtemp(prefix="linkora-demo-build-"))
        self.addCleanup(shutil.rmtree, root, ignore_errors=True)
        (root / "tools").mkdir()
        for script in ("run-demo.sh", "install-deps.sh"):
            shutil.copy(SOURCE_DIR / "tools" / script, root / "tools" / script)
        if configured:
            (root / "build").mkdir()
            (root / "build" / "CMakeCache.txt").write_text("")
        fake = root / "fake-bin"
        fake.mkdir()
        calls = root / "cmake-calls"
        (fake / "cmake").write_text('#!/bin/sh\necho "$*" >> "%s"\ncase "$*" in --build*) exit 3;; esac\n' % calls)
        (fake / "cmake").chmod(0o755)
        env = {k: v for k, v in os.environ.items() if k not in ("LINKORA_DEMO_BIN", "CMAKE_BUILD_PARALLEL_LEVEL")}
        env.update(PATH="%s:%s" % (fake, env["PATH"]), **env_extra)
        run = subprocess.run([str(root / "tools" / "run-demo.sh")], env=env, capture_output=True, text=True,
                             timeout=120 * TIME_FACTOR)
        self.assertEqual(run.returncode, 3, run.stdout + run.stderr)
        return calls.read_text().splitlines(), run.stdout

    def test_the_build_step(self):
        processors = len(os.sched_getaffinity(0))  # what nproc counts
        cases = [
            # (configured already, environment, configure call expected, job option expected)
            (False, {}, True, "-j %d" % processors),
            (True, {}, False, "-j %d" % processors),
            (True, {"CMAKE_BUILD_PARALLEL_LEVEL": "2"}, False, None),
        ]
        for configured, env, configures, jobs in cases:
            with self.subTest(configured=configured, env=env):
                calls, output = self.run_build_step(configured, **env)
                self.assertEqual(calls[0] == "--preset default", configures, calls)
                build = calls[-1]
                self.assertTrue(build.startswith("--build --preset default"), calls)
                self.assertIn("linkora-logdecrypt", build.split())
                if jobs:
                    self.assertIn(jobs, build)
                else:
                    self.assertNotIn("-j", build.split())
                self.assertIn("run-demo: building the program", output)


if __name__ == "__main__":
    unittest.main()
