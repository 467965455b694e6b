#!/usr/bin/env python3
"""How fast the program starts, beside a bare JUCE window application started the same way.

On an X server of its own, linkora-bare-window and linkora are started in turn (alternating,
--runs times each, a fresh HOME for every run). For each run it measures the time from just
before the exec to the MapNotify of the run's first ordinary (not override-redirect) top-level
window, as `xev -root -event substructure` reports it (xev writes each event as it comes), and
for linkora also to its log line "waiting for device" (the log's own time stamp). It prints the
medians of both programs, the ratios to the bare window's exec-to-mapped, and the goals.

    bench/start_time.py [--runs 10] [--bin-dir build/bin]
"""

import argparse
import os
import queue
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from datetime import datetime
from pathlib import Path

SOURCE = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(SOURCE / "tools"))

from xdisplay import start_x_server  # noqa: E402
from benchrun import end, isolated_env  # noqa: E402

MAPPED_GOAL = 1.5
WAITING_GOAL = 2.0
# The log writes the hour without a leading zero ("[1:09:42.712]").
LOG_STAMP = re.compile(r"\[(\d?\d):(\d\d):(\d\d)\.(\d\d\d)\]")


class MapWatcher:
    """Reads xev's substructure events on the root window; queues the arrival time of every
    MapNotify of a window that is not override-redirect (tooltips, shadows and menus are)."""

    def __init__(self, display):
        env = dict(os.environ, DISPLAY=display)
        env.pop("XAUTHORITY", None)
        self.process = subprocess.Popen(["xev", "-root", "-event", "substructure"], env=env,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, bufsize=0)
        self.maps = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        pending = None
        for raw in iter(self.process.stdout.readline, b""):
            now = time.monotonic()
            line = raw.decode(errors="replace")
            if line.startswith("MapNotify event"):
                pending = now
            elif pending is not None and "override" in line:
                if "override NO" in line:
                    self.maps.put(pending)
                pending = None

    def drain(self):
        while not self.maps.empty():
            self.maps.get_nowait()

    def next_map(self, timeout):
        return self.maps.get(timeout=timeout)

    def stop(self):
        self.process.terminate()
        self.process.wait()


def log_time(log, text, timeout):
    """The wall-clock time stamp of the first log line holding text (seconds since the epoch)."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if log.exists():
            for line in log.read_text(errors="replace").splitlines():
                if text in line:
                    match = LOG_STAMP.search(line)
                    if match:
                        h, m, s, ms = (int(g) for g in match.groups())
                        day = datetime.now().replace(hour=h, minute=m, second=s, microsecond=ms * 1000)
                        return day.timestamp()
        time.sleep(0.02)
    return None


def run_once(program, args, display, watcher, log_text=None):
    """(exec to mapped, exec to the log line or None) in seconds for one start."""
    home = Path(tempfile.mkdtemp(prefix="linkora-bench-start-"))
    try:
        watcher.drain()
        wall_start = time.time()
        start = time.monotonic()
        process = subprocess.Popen([program, *args], env=isolated_env(display, home),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            mapped = watcher.next_map(60) - start
            logged = None
            if log_text is not None:
                stamp = log_time(home / "data" / "Vorn" / "VornNet Linkora" / "linkora.log", log_text, 60)
                if stamp is None:
                    sys.exit("%s never logged %r" % (program, log_text))
                logged = stamp - wall_start
        finally:
            end(process)
        return mapped, logged
    finally:
        shutil.rmtree(home, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--bin-dir", default=str(SOURCE / "build" / "bin"))
    args = parser.parse_args()
    bin_dir = Path(args.bin_dir)
    bare = str(bin_dir / "linkora-bare-window")
    ours = str(bin_dir / "linkora")

    server, display = start_x_server()
    watcher = MapWatcher(display)
    time.sleep(0.3)  # xev selects its events before the first start
    bare_mapped, ours_mapped, ours_waiting = [], [], []
    try:
        # One start of each first, not counted: the file cache holds both afterwards.
        run_once(bare, [], display, watcher)
        run_once(ours, ["--disable-log-file-encryption=1"], display, watcher, "waiting for device")
        for _ in range(args.runs):
            bare_mapped.append(run_once(bare, [], display, watcher)[0])
            mapped, waiting = run_once(ours, ["--disable-log-file-encryption=1"], display, watcher,
                                       "waiting for device")
            ours_mapped.append(mapped)
            ours_waiting.append(waiting)
    finally:
        watcher.stop()
        server.terminate()
        server.wait()

    reference = statistics.median(bare_mapped)
    mapped = statistics.median(ours_mapped)
    waiting = statistics.median(ours_waiting)
    print("start, medians of %d runs each (%s)" % (args.runs, bin_dir))
    print("  bare window, exec to mapped:          %7.3f s" % reference)
    print("  linkora, exec to mapped:              %7.3f s  x%.2f  (goal x%.1f)" % (mapped, mapped / reference, MAPPED_GOAL))
    print("  linkora, exec to 'waiting for device': %6.3f s  x%.2f  (goal x%.1f)" % (waiting, waiting / reference,
                                                                                  WAITING_GOAL))


if __name__ == "__main__":
    main()
