"""tools/run-demo.sh ended with Ctrl-C, as a terminal sends it (SIGINT to the whole
foreground process group), twice in a row on the same demo folder."""

import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

SOURCE_DIR = Path(os.environ.get("LINKORA_SOURCE_DIR", Path(__file__).resolve().parents[2]))
BIN_DIR = Path(os.environ.get("LINKORA_BIN_DIR", SOURCE_DIR / "build" / "bin"))
DEMO = SOURCE_DIR / "tools" / "run-demo.sh"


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
        deadline = time.monotonic() + 60
        while self.log_text().count("addDevice: attaching") == taken_up and demo.poll() is None:
            self.assertLess(time.monotonic(), deadline, self.log_text()[-2000:])
            time.sleep(0.1)
        if demo.poll() is not None:
            self.fail("the demo ended by itself:\n" + demo.stdout.read().decode(errors="replace"))

        os.killpg(demo.pid, signal.SIGINT)
        try:
            output = demo.communicate(timeout=40)[0].decode(errors="replace")
        except subprocess.TimeoutExpired:
            self.fail("the demo did not end after Ctrl-C")
        return demo.returncode, output

    @staticmethod
    def kill_group(process):
        if process.poll() is None:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()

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


if __name__ == "__main__":
    unittest.main()
