#!/usr/bin/env python3
"""How much processor time the program takes while it waits for a device.

Starts build/bin/linkora on an X server of its own (Xvfb), with a temporary data folder,
no device and no network service (the configuration download fails at once), lets it
settle, then reads the CPU time of each of its threads from /proc over the measured
period. Prints the process's share of one core, its thread count and the share of each
thread (by name).

    bench/idle_cpu.py [--seconds 30] [--settle 5] [--bin-dir build/bin] [-- program options]
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tools"))
from xdisplay import start_x_server  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")


def thread_times(pid):
    """{thread id: (name, user+system ticks)} of a running process."""
    times = {}
    for task in Path("/proc/%d/task" % pid).iterdir():
        try:
            stat = (task / "stat").read_text()
        except OSError:
            continue  # the thread ended meanwhile
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        fields = stat[stat.rindex(")") + 2:].split()
        times[int(task.name)] = (name, int(fields[11]) + int(fields[12]))
    return times


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--seconds", type=float, default=30.0, help="measured period (default 30)")
    parser.add_argument("--settle", type=float, default=5.0, help="time given to start-up before measuring (default 5)")
    parser.add_argument("--bin-dir", default=str(Path(__file__).resolve().parents[1] / "build" / "bin"))
    parser.add_argument("options", nargs="*", help="passed on to the program")
    args = parser.parse_args()

    home = Path(tempfile.mkdtemp(prefix="linkora-bench-"))
    try:
        server, display = start_x_server()
    except RuntimeError as failure:
        sys.exit(str(failure))
    env = dict(os.environ, DISPLAY=display, HOME=str(home), XDG_DATA_HOME=str(home / "data"),
               XDG_CONFIG_HOME=str(home / "config"))
    env.pop("XAUTHORITY", None)
    program = subprocess.Popen([str(Path(args.bin_dir) / "linkora"), *args.options], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(args.settle)
        if program.poll() is not None:
            sys.exit("the program ended during start-up (code %d)" % program.returncode)
        before, started = thread_times(program.pid), time.monotonic()
        time.sleep(args.seconds)
        after, elapsed = thread_times(program.pid), time.monotonic() - started

        rows = []
        for tid, (name, ticks) in sorted(after.items()):
            used = ticks - before.get(tid, (name, 0))[1]
            rows.append((name, tid, 100.0 * used / TICKS / elapsed))
        total = sum(share for _, _, share in rows)
        print("idle for %.0f s: %.2f %% of one core, %d threads" % (elapsed, total, len(rows)))
        for name, tid, share in rows:
            print("  %-16s %7d  %5.2f %%" % (name, tid, share))
    finally:
        if program.poll() is None:
            program.send_signal(signal.SIGTERM)
            try:
                program.wait(20)
            except subprocess.TimeoutExpired:
                program.kill()
                program.wait()
        server.terminate()
        server.wait()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
