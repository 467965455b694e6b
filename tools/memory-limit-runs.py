#!/usr/bin/env python3
"""Runs the program under an address-space limit with a simulated band plugged in, several
times at each limit, and counts the runs that crashed.

Each run has a home of its own (HOME and the XDG folders), its own local member web service
and its own X server, as the program walks have. The band (torvane-healthy unless told
otherwise) is plugged in before the program starts, as the demo does; the program is started
as `prlimit --as=<limit> --core=unlimited -- linkora --server=local ...` in its home, so that a
crash leaves its core file there. A run is watched until the band's sync ends ("Back from
processNewDevice()") or the program ends by itself, and at most --watch seconds; the program
is then asked to quit (SIGTERM) and given --quit seconds before it is killed.

A run crashed when the program ended on a signal it did not ask for (SIGSEGV, SIGABRT, SIGBUS,
SIGILL, SIGFPE...): SIGTERM's orderly exit and our own SIGKILL are not crashes, the latter is
counted as a hang. For each limit the script prints the crash count, how each run ended and
what the window and the log said: the window's states in order, the alerts shown, refusals for
memory and the first distinct error lines. Crashed runs keep their homes (log and core file)
under --keep-dir, with a gdb backtrace of every thread written beside the core.

    tools/memory-limit-runs.py [--limits 260,280,290,300,320] [--runs 5] [--jobs 3]
                               [--bin-dir build/bin] [--scenario torvane-healthy]

Exits 1 when any run crashed or hung.
"""

import argparse
import collections
import concurrent.futures
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SOURCE = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(SOURCE / "tools" / "memberservice"))
sys.path.insert(0, str(SOURCE / "tools"))

from client import MemberService  # noqa: E402
from parentbound import ending_with_parent  # noqa: E402
from xdisplay import start_x_server  # noqa: E402

DATA = Path("Vorn") / "VornNet Linkora"
SYNC_ENDED = "Back from processNewDevice()"
# After the sync, the program is left running a little longer: the window's paints of the
# synced band come after the routine's last line.
SETTLE_S = 3.0
CRASH_SIGNALS = {signal.SIGSEGV, signal.SIGABRT, signal.SIGBUS, signal.SIGILL, signal.SIGFPE, signal.SIGTRAP,
                 signal.SIGSYS}
STATE = re.compile(r"setState (\w+)")
ALERT = re.compile(r"alert shown: (\S+)")
# Lines that say that memory or a thread could not be had, whatever their level.
MEMORY = re.compile(r"memory|address space|cannot allocate|bad_alloc|no thread", re.IGNORECASE)
ERROR = re.compile(r"\b(Error|error|ERROR|FAILED|failed)\b")
# A transfer's time line names its result, which is most often this.
NOT_AN_ERROR = "(No error)"


class Run:
    """One program run at one limit."""

    def __init__(self, limit_mib, index, args):
        self.limit_mib = limit_mib
        self.index = index
        self.args = args
        self.outcome = ""
        self.crashed = False
        self.hung = False
        self.log = ""
        self.kept = None

    def execute(self):
        home = Path(tempfile.mkdtemp(prefix="linkora-aslimit-%d-%d-" % (self.limit_mib, self.index)))
        data_home = home / "data"
        simulator = data_home / DATA / "simulator"
        simulator.mkdir(parents=True)
        env = dict(os.environ, HOME=str(home), XDG_DATA_HOME=str(data_home), XDG_CONFIG_HOME=str(home / "config"),
                   LINKORA_BROWSER="/bin/true")
        env.pop("XAUTHORITY", None)
        service = MemberService.start(str(home / "memberservice"), str(data_home),
                                      ("--known-bands", str(SOURCE / "plugins" / "scenarios")))
        server, display = start_x_server()
        env["DISPLAY"] = display
        process = None
        try:
            shutil.copyfile(SOURCE / "plugins" / "scenarios" / (self.args.scenario + ".json"),
                            simulator / ".band.part")
            os.replace(simulator / ".band.part", simulator / (self.args.scenario + ".json"))
            command = ["prlimit", "--as=%d" % (self.limit_mib << 20), "--core=unlimited", "--",
                       str(self.args.bin_dir / "linkora"), "--disable-log-file-encryption=1", "--server=local",
                       "--exit-on-detach=0", "--login-after-upload=0"]
            with open(home / "stderr.txt", "w") as stderr:
                process = subprocess.Popen(ending_with_parent(command), cwd=home, env=env,
                                           stdout=subprocess.DEVNULL, stderr=stderr)
            log = data_home / DATA / "linkora.log"
            deadline = time.monotonic() + self.args.watch
            synced_at = None
            while time.monotonic() < deadline and process.poll() is None:
                if synced_at is None and log.exists() and SYNC_ENDED in log.read_text(errors="replace"):
                    synced_at = time.monotonic()
                if synced_at is not None and time.monotonic() - synced_at > SETTLE_S:
                    break
                time.sleep(0.1)
            self.finish(process, synced_at is not None)
        finally:
            if process is not None and process.poll() is None:
                process.kill()
                process.wait()
            server.terminate()
            server.wait()
            service.stop()
            log = data_home / DATA / "linkora.log"
            self.log = log.read_text(errors="replace") if log.exists() else ""
            self.stderr = (home / "stderr.txt").read_text(errors="replace") if (home / "stderr.txt").exists() else ""
            if self.crashed or self.hung or self.args.keep_all:
                self.keep(home)
            else:
                shutil.rmtree(home, ignore_errors=True)
        return self

    def finish(self, process, synced):
        ended_by_itself = process.poll() is not None
        if not ended_by_itself:
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(self.args.quit)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
                self.hung = True
                self.outcome = "did not quit in %d s after SIGTERM: killed" % self.args.quit
                return
        code = process.returncode
        if code < 0 and -code in CRASH_SIGNALS:
            self.crashed = True
            self.outcome = "CRASHED on %s" % signal.Signals(-code).name
        elif code < 0:
            self.outcome = "ended on %s" % signal.Signals(-code).name
        elif ended_by_itself:
            self.outcome = "ended by itself with exit code %d" % code
        else:
            self.outcome = "quit on SIGTERM with exit code %d" % code
        self.outcome += " (band synced)" if synced else " (band sync not ended)"

    def keep(self, home):
        target = self.args.keep_dir / home.name
        self.args.keep_dir.mkdir(parents=True, exist_ok=True)
        shutil.move(str(home), str(target))
        self.kept = target
        for core in target.glob("core*"):
            backtrace = subprocess.run(["gdb", "-batch", "-nx", "-ex", "thread apply all bt 30",
                                        str(self.args.bin_dir / "linkora"), str(core)],
                                       capture_output=True, text=True, timeout=300)
            (target / (core.name + ".backtrace.txt")).write_text(backtrace.stdout + backtrace.stderr)

    def said(self):
        """What the window and the log said: (states, alerts, memory lines, error lines)."""
        lines = self.log.splitlines()
        states = [m.group(1) for m in map(STATE.search, lines) if m]
        alerts = [m.group(1) for m in map(ALERT.search, lines) if m]
        memory = [line for line in lines if MEMORY.search(line)]
        errors = [line for line in lines if ERROR.search(line) and not MEMORY.search(line) and NOT_AN_ERROR not in line]
        return states, alerts, memory, errors


def without_numbers(line):
    """A log line without its time stamp and numbers, so that the same line of two runs is one."""
    return re.sub(r"\d+", "#", line.split("] ", 1)[-1] if "] " in line else line).strip()


def distinct(lines, most):
    counted = collections.Counter(without_numbers(line) for line in lines)
    return ["%dx %s" % (count, line[:200]) for line, count in counted.most_common(most)]


def report(limit_mib, runs):
    crashes = sum(run.crashed for run in runs)
    hangs = sum(run.hung for run in runs)
    print("== %d MiB: %d crashes, %d hangs in %d runs" % (limit_mib, crashes, hangs, len(runs)))
    states, alerts, memory, errors = collections.Counter(), collections.Counter(), [], []
    for run in sorted(runs, key=lambda r: r.index):
        run_states, run_alerts, run_memory, run_errors = run.said()
        print("   run %d: %s%s" % (run.index + 1, run.outcome, ("; kept in %s" % run.kept) if run.kept else ""))
        print("          window: %s" % (" -> ".join(run_states) or "(no state set)"))
        if run.stderr.strip():
            print("          stderr: %s" % run.stderr.strip().splitlines()[-1][:200])
        states[" -> ".join(run_states)] += 1
        alerts.update(run_alerts)
        memory += run_memory
        errors += run_errors
    if alerts:
        print("   alerts shown: %s" % ", ".join("%s (%dx)" % item for item in alerts.most_common()))
    for line in distinct(memory, 8):
        print("   memory: %s" % line)
    for line in distinct(errors, 8):
        print("   error:  %s" % line)
    return crashes, hangs


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--limits", default="260,280,290,300,320", help="address-space limits in MiB")
    parser.add_argument("--runs", type=int, default=5, help="runs at each limit")
    parser.add_argument("--jobs", type=int, default=3, help="runs side by side")
    parser.add_argument("--bin-dir", type=Path, default=SOURCE / "build" / "bin")
    parser.add_argument("--scenario", default="torvane-healthy")
    parser.add_argument("--watch", type=float, default=120.0, help="longest time a run is watched, in seconds")
    parser.add_argument("--quit", type=int, default=20, help="seconds the program gets to quit on SIGTERM")
    parser.add_argument("--keep-dir", type=Path, default=SOURCE / "build" / "memory-limit-runs")
    parser.add_argument("--keep-all", action="store_true", help="keep every run's home, not only the crashed")
    args = parser.parse_args()
    args.bin_dir = args.bin_dir.resolve()
    limits = [int(limit) for limit in args.limits.split(",")]

    runs = [Run(limit, index, args) for limit in limits for index in range(args.runs)]
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        done = list(pool.map(Run.execute, runs))
    total_crashes = total_hangs = 0
    for limit in limits:
        crashes, hangs = report(limit, [run for run in done if run.limit_mib == limit])
        total_crashes += crashes
        total_hangs += hangs
    print("%d crashes, %d hangs in %d runs" % (total_crashes, total_hangs, len(done)))
    return 1 if total_crashes or total_hangs else 0


if __name__ == "__main__":
    sys.exit(main())
