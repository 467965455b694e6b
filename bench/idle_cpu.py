#!/usr/bin/env python3
"""How much processor time the program takes while it waits for a device, against the bare
JUCE window application (linkora-bare-window) idling beside it.

Each round starts build/bin/linkora and the bare application side by side, each on an X
server of its own (identical Xvfb servers), the program with a temporary data folder, no
device and no network service (the configuration download fails at once). Both settle, then
the CPU time of each of their threads is read from /proc at the same two moments (the
scheduler's own count in nanoseconds, schedstat: the tick counts of stat charge a whole
10 ms tick to a thread that ran a few microseconds when it came, which at these shares is
more noise than measure). A round
prints both shares of one core and their ratio, how often each one's message thread woke a
second (its voluntary switches: every wake of an idle message thread is a turn of its loop),
and the program's share per thread (by name, with how often it woke a second); the closing
lines give the medians over the rounds.

With --hidden the program's X server also runs a tray host (Debian's `trayer`), so the
program docks its tray icon there, and once the icon is docked the program's window is
minimised as a window manager does. The round measures only after the program logged that
the window left the desktop; a program that keeps it there ends the benchmark. The bare
window is measured shown, as always: hidden, the program must idle below it.

With --box the program's version box is open while it is measured (opened from the menu of the
window's header before any minimise): a box that waits for the user's answer all day must cost
what the window costs without it, shown or away in the tray. With --band a simulated band
(plugins/scenarios/torvane-healthy.json) is plugged in, synced against the local member web
service and unplugged before the measure, so the program idles in what a band left behind.
Each round then also prints the ratio of the message thread's wake-ups to the bare window's.

    bench/idle_cpu.py [--seconds 30] [--settle 5] [--rounds 3] [--hidden] [--box] [--band]
                      [--bin-dir build/bin] [-- program options]
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SOURCE = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(SOURCE / "tools"))
sys.path.insert(0, str(SOURCE / "tools" / "memberservice"))
from xdisplay import start_x_server  # noqa: E402
from benchrun import end, isolated_env, wait_for  # noqa: E402
from parentbound import ending_with_parent  # noqa: E402

WINDOW_TITLE = "VornNet Linkora"
LEFT_THE_DESKTOP = "the main window leaves the desktop while it is hidden"
VERSION_BOX_SHOWN = "version box shown"
BAND = "torvane-healthy"
NO_DEVICE = "setState NoDevice"
# Where the header's menu opens from, and the menu's first row (About), in their windows.
HEADER_SPOT = (60, 30)
ABOUT_ROW = (60, 12)
# A docked tray icon is a small window of the program's title; the main window is far larger.
LARGEST_ICON = 40


def thread_times(pid):
    """{thread id: (name, nanoseconds run, times it went to sleep)} of a running process."""
    times = {}
    for task in Path("/proc/%d/task" % pid).iterdir():
        try:
            name = (task / "comm").read_text().strip()
            ran = int((task / "schedstat").read_text().split()[0])
            status = (task / "status").read_text()
        except OSError:
            continue  # the thread ended meanwhile
        sleeps = next((int(line.split(":")[1]) for line in status.splitlines()
                       if line.startswith("voluntary_ctxt_switches:")), 0)
        times[int(task.name)] = (name, ran, sleeps)
    return times


def shares(before, after, elapsed):
    """[(name, thread id, per cent of one core, wake-ups a second)] between two readings."""
    rows = []
    for tid, (name, ran, sleeps) in sorted(after.items()):
        _, ran_before, sleeps_before = before.get(tid, (name, 0, 0))
        rows.append((name, tid, 100.0 * (ran - ran_before) / 1e9 / elapsed, (sleeps - sleeps_before) / elapsed))
    return rows


def message_thread_wakes(rows, pid):
    """Wake-ups a second of the process's message thread (its main thread, whose id is the
    process's own) from the rows of shares()."""
    return next((wakes for _, tid, _, wakes in rows if tid == pid), 0.0)


class Run:
    """One program on an X server of its own, with a home of its own; with a tray host, that
    host runs on the server before the program starts, as on a desktop."""

    def __init__(self, command, with_tray_host=False, with_service=False):
        self.home = Path(tempfile.mkdtemp(prefix="linkora-bench-"))
        self.server, self.display = start_x_server()
        self.desktop = None
        self.tray_host = None
        self.service = None
        try:
            if with_service:
                from client import MemberService
                self.service = MemberService.start(str(self.home / "service"), str(self.home / "data"),
                                                   ["--known-bands", str(SOURCE / "plugins" / "scenarios")])
            if with_tray_host:
                from xdesktop import FakeDesktop
                # The window manager's part only (WM_STATE, minimising): the tray is trayer's.
                self.desktop = FakeDesktop(self.display, with_tray=False)
                self.start_tray_host()
            env = isolated_env(self.display, self.home)
            self.process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        except BaseException:
            self.close()
            raise

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=self.display), capture_output=True,
                              text=True, timeout=30).stdout

    def xdotool_search(self, *args):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", *args], env=dict(os.environ, DISPLAY=self.display),
                               capture_output=True, text=True, timeout=30)
        return [int(word) for word in found.stdout.split()]

    def start_tray_host(self, timeout=60.0):
        if shutil.which("trayer") is None:
            sys.exit("trayer is not installed (tools/install-deps.sh installs it)")
        self.tray_host = subprocess.Popen(ending_with_parent(
            ["trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24",
             "--SetDockType", "false", "--transparent", "false"]),
            env=dict(os.environ, DISPLAY=self.display), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + timeout
        while not self.xdotool_search("--class", "trayer"):
            if self.tray_host.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError("the tray host did not show (exit %s)" % self.tray_host.poll())
            time.sleep(0.1)

    def docked_icon(self):
        """The program's tray icon window once the tray host has docked it and it shows, or None."""
        for window in self.xdotool_search("--pid", str(self.process.pid), "--name", "^%s$" % WINDOW_TITLE):
            if 0 < self.desktop.geometry(window)[2] <= LARGEST_ICON:
                return window
        return None

    def log_path(self):
        return self.home / "data" / "Vorn" / "VornNet Linkora" / "linkora.log"

    def log_text(self):
        log = self.log_path()
        return log.read_text(errors="replace") if log.exists() else ""

    def main_window(self):
        """The program's main window (its largest window of its title), or None."""
        found = self.xdotool_search("--pid", str(self.process.pid), "--name", "^%s$" % WINDOW_TITLE)
        return max(found, key=lambda window: self.width_of(window), default=None)

    def width_of(self, window):
        words = self.xdotool("getwindowgeometry", "--shell", str(window)).split()
        return next((int(word.split("=")[1]) for word in words if word.startswith("WIDTH=")), 0)

    def close(self):
        if hasattr(self, "process"):
            end(self.process, 20)
        if self.tray_host is not None:
            end(self.tray_host)
        if self.desktop is not None:
            self.desktop.close()
        if self.service is not None:
            self.service.stop()
        self.server.terminate()
        self.server.wait()
        shutil.rmtree(self.home, ignore_errors=True)


def hide_program_window(run, timeout=30.0):
    """Waits until the tray host docked the program's icon, minimises the program's window
    and waits until the program has taken it off the desktop; ends the benchmark when it
    does not, since a window kept on the desktop is not what --hidden measures."""
    deadline = time.monotonic() + timeout
    window = icon = None
    while (window is None or icon is None) and time.monotonic() < deadline:
        window = run.desktop.find_window(run.process.pid, WINDOW_TITLE)
        icon = run.docked_icon()
        if window is None or icon is None:
            time.sleep(0.1)
    if icon is None:
        sys.exit("the tray host never docked the program's tray icon")
    if window is None:
        sys.exit("the program's window was not found")
    run.desktop.minimise(window)
    while LEFT_THE_DESKTOP not in run.log_text():
        if run.process.poll() is not None or time.monotonic() > deadline:
            sys.exit("the program's window did not leave the desktop when it was minimised (no \"%s\" in its log)"
                     % LEFT_THE_DESKTOP)
        time.sleep(0.1)


def open_version_box(run, tries=3):
    """Opens the version box from the menu of the window's header, as a user does, and waits
    until the program logged it shown. A click or key that a busy machine lost is given again."""
    def logged(text, mark, timeout=10.0):
        deadline = time.monotonic() + timeout
        while text not in run.log_text()[mark:]:
            if run.process.poll() is not None or time.monotonic() > deadline:
                return False
            time.sleep(0.1)
        return True

    for _ in range(tries):
        mark = len(run.log_text())
        window = run.main_window()
        if window is None:
            sys.exit("the program's window was not found")
        run.xdotool("mousemove", "--window", str(window), *map(str, HEADER_SPOT), "click", "3")
        menu = run.xdotool_search("--name", "^menu$") if logged("menu opened", mark) else []
        if menu:
            # Return takes the row under the pointer once the menu shows it highlighted.
            run.xdotool("mousemove", "--window", str(menu[0]), *map(str, ABOUT_ROW))
            time.sleep(0.5)
            run.xdotool("key", "Return")
            if logged(VERSION_BOX_SHOWN, mark):
                return
        run.xdotool("key", "Escape")
    sys.exit("the version box never opened (no \"%s\" in the program's log)" % VERSION_BOX_SHOWN)


def band_comes_and_goes(run, bin_dir, timeout=300.0):
    """Plugs the simulated band in, waits until its sync has ended and unplugs it again;
    answers once the window says that no device is attached any more."""
    simdevice = [str(bin_dir / "linkora-simdevice")]
    env = isolated_env(run.display, run.home)
    subprocess.run(simdevice + ["attach", BAND], env=env, check=True, stdout=subprocess.DEVNULL)
    if not wait_for(run.log_path(), "Back from processNewDevice()", timeout):
        sys.exit("the band's sync did not end")
    mark = len(run.log_text())
    subprocess.run(simdevice + ["detach", BAND], env=env, check=True, stdout=subprocess.DEVNULL)
    deadline = time.monotonic() + timeout
    while NO_DEVICE not in run.log_text()[mark:]:
        if run.process.poll() is not None or time.monotonic() > deadline:
            sys.exit("the window did not turn to its no-device state after the band went")
        time.sleep(0.1)


def measure_round(args, number):
    bin_dir = Path(args.bin_dir)
    program_command = [str(bin_dir / "linkora"), *args.options]
    if args.hidden or args.box or args.band:
        program_command.append("--disable-log-file-encryption=1")
    if args.band:
        program_command += ["--server=local", "--exit-on-detach=0", "--login-after-upload=0"]
    bare_command = [str(bin_dir / "linkora-bare-window")]
    # Alternate which starts first, so that neither always starts on the quieter machine.
    runs = {}
    try:
        order = [("ours", program_command), ("bare", bare_command)]
        for name, command in (order if number % 2 == 0 else reversed(order)):
            runs[name] = Run(command, with_tray_host=args.hidden and name == "ours",
                             with_service=args.band and name == "ours")
        time.sleep(args.settle)
        for name, run in runs.items():
            if run.process.poll() is not None:
                sys.exit("%s ended during start-up (code %d)" % (name, run.process.returncode))
        if args.band:
            band_comes_and_goes(runs["ours"], bin_dir)
        if args.box:
            open_version_box(runs["ours"])
            time.sleep(1.0)   # the box's first paints
        if args.hidden:
            hide_program_window(runs["ours"])
            time.sleep(1.0)   # the hidden window's last events

        before = {name: thread_times(run.process.pid) for name, run in runs.items()}
        started = time.monotonic()
        time.sleep(args.seconds)
        after = {name: thread_times(run.process.pid) for name, run in runs.items()}
        elapsed = time.monotonic() - started
        pids = {name: run.process.pid for name, run in runs.items()}
        return {name: shares(before[name], after[name], elapsed) for name in runs}, pids, elapsed
    finally:
        for run in runs.values():
            run.close()


def wake_ratio(ours, bare):
    return ours / bare if bare > 0 else float("inf")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--seconds", type=float, default=30.0, help="measured period of a round (default 30)")
    parser.add_argument("--settle", type=float, default=5.0, help="time given to start-up before measuring (default 5)")
    parser.add_argument("--rounds", type=int, default=3, help="rounds, each with both applications (default 3)")
    parser.add_argument("--hidden", action="store_true", help="measure the program with its window minimised to the tray")
    parser.add_argument("--box", action="store_true", help="measure the program with its version box open")
    parser.add_argument("--band", action="store_true", help="measure the program after a band came and went")
    parser.add_argument("--bin-dir", default=str(Path(__file__).resolve().parents[1] / "build" / "bin"),
                        help="where linkora, its plug-ins and linkora-bare-window are (default build/bin)")
    parser.add_argument("options", nargs="*", help="passed on to the program")
    args = parser.parse_args()

    ours_totals, bare_totals, ratios = [], [], []
    ours_wakes, bare_wakes = [], []
    per_thread = {}
    window = ("hidden" if args.hidden else "shown") + (", a box open" if args.box else "") + (
        ", after a band" if args.band else "")
    for number in range(args.rounds):
        try:
            rows, pids, elapsed = measure_round(args, number)
        except RuntimeError as failure:
            sys.exit(str(failure))
        ours = sum(row[2] for row in rows["ours"])
        bare = sum(row[2] for row in rows["bare"])
        ours_totals.append(ours)
        bare_totals.append(bare)
        ratios.append(ours / bare if bare > 0 else float("inf"))
        print("round %d, idle for %.0f s, window %s: ours %.2f %% of one core (%d threads), bare window %.2f %% (%d threads), "
              "ratio %.2f" % (number + 1, elapsed, window, ours, len(rows["ours"]), bare, len(rows["bare"]), ratios[-1]))
        ours_wakes.append(message_thread_wakes(rows["ours"], pids["ours"]))
        bare_wakes.append(message_thread_wakes(rows["bare"], pids["bare"]))
        print("  message thread: ours %.1f wake-ups/s (window %s), bare window %.1f wake-ups/s (shown), ratio %.2f"
              % (ours_wakes[-1], window, bare_wakes[-1], wake_ratio(ours_wakes[-1], bare_wakes[-1])))
        by_name = {}
        for name, tid, share, wakes in rows["ours"]:
            print("  %-16s %7d  %5.2f %%  %6.1f wake-ups/s" % (name, tid, share, wakes))
            by_name[name] = by_name.get(name, 0.0) + share
        for name, share in by_name.items():
            per_thread.setdefault(name, []).append(share)
        for name, tid, share, wakes in rows["bare"]:
            print("  bare: %-10s %7d  %5.2f %%  %6.1f wake-ups/s" % (name, tid, share, wakes))
        sys.stdout.flush()

    print("per thread name, median over %d rounds (ours):" % args.rounds)
    for name, values in sorted(per_thread.items(), key=lambda item: -statistics.median(item[1])):
        print("  %-16s %5.2f %%" % (name, statistics.median(values)))
    print("message thread, median of %d rounds: ours %.1f wake-ups/s (window %s), bare window %.1f wake-ups/s (shown), "
          "ratio %.2f" % (args.rounds, statistics.median(ours_wakes), window, statistics.median(bare_wakes),
                          wake_ratio(statistics.median(ours_wakes), statistics.median(bare_wakes))))
    if args.hidden:
        # Away in the tray, the program must idle below the bare window that is shown.
        print("idle CPU, window %s, median of %d rounds: ours %.2f %%, bare window shown %.2f %%, ratio %.2f "
              "(goal < 1.00)" % (window, args.rounds, statistics.median(ours_totals), statistics.median(bare_totals),
                                 statistics.median(ratios)))
    else:
        print("idle CPU, window %s, median of %d rounds: ours %.2f %%, bare window %.2f %%, ratio %.2f (goal <= 1.10)"
              % (window, args.rounds, statistics.median(ours_totals), statistics.median(bare_totals),
                 statistics.median(ratios)))


if __name__ == "__main__":
    main()
