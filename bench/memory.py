#!/usr/bin/env python3
"""The program's resident memory, idle and with a band attached and synced, beside a bare JUCE
window application's.

Each round starts, on an X server of its own and in a fresh HOME, linkora-bare-window and
linkora (against the local member web service). The bare window's RSS is read once it has
settled; linkora's once it waits for a device ("idle"), and again after a first-generation band
(plugins/scenarios/torvane-healthy.json, plugged in with linkora-simdevice) has been attached and
its sync has ended ("Back from processNewDevice()"). Prints the medians of --rounds rounds, the
ratios to the bare window and the goal.

    bench/memory.py [--rounds 3] [--bin-dir build/bin]
"""

import argparse
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SOURCE = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(SOURCE / "tools" / "memberservice"))
sys.path.insert(0, str(SOURCE / "tools"))

from client import MemberService  # noqa: E402
from benchrun import end, isolated_env, wait_for  # noqa: E402
from xdisplay import start_x_server  # noqa: E402

GOAL_MIB = 40.0
SETTLE_S = 2.0


def rss_mib(pid):
    for line in Path("/proc/%d/status" % pid).read_text().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1]) / 1024.0
    return 0.0


def bare_rss(bin_dir, display):
    home = Path(tempfile.mkdtemp(prefix="linkora-bench-memory-"))
    process = subprocess.Popen([str(bin_dir / "linkora-bare-window")], env=isolated_env(display, home),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(SETTLE_S)
        return rss_mib(process.pid)
    finally:
        end(process)
        shutil.rmtree(home, ignore_errors=True)


def linkora_rss(bin_dir, display):
    """(idle, attached and synced) RSS of one run, in MiB."""
    home = Path(tempfile.mkdtemp(prefix="linkora-bench-memory-"))
    env = isolated_env(display, home)
    log = home / "data" / "Vorn" / "VornNet Linkora" / "linkora.log"
    service = MemberService.start(str(home / "service"), str(home / "data"),
                                  ["--known-bands", str(SOURCE / "plugins" / "scenarios")])
    process = subprocess.Popen([str(bin_dir / "linkora"), "--disable-log-file-encryption=1", "--server=local",
                                "--exit-on-detach=0", "--login-after-upload=0"],
                               env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        if not wait_for(log, "waiting for device", 60):
            sys.exit("the program never waited for a device")
        time.sleep(SETTLE_S)  # the configuration download and the first paints end first
        idle = rss_mib(process.pid)
        subprocess.run([str(bin_dir / "linkora-simdevice"), "attach", "torvane-healthy"], env=env, check=True,
                       stdout=subprocess.DEVNULL)
        if not wait_for(log, "Back from processNewDevice()", 300):
            sys.exit("the band's sync did not end")
        time.sleep(SETTLE_S)
        return idle, rss_mib(process.pid)
    finally:
        end(process)
        service.stop()
        shutil.rmtree(home, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--bin-dir", default=str(SOURCE / "build" / "bin"))
    args = parser.parse_args()
    bin_dir = Path(args.bin_dir)

    server, display = start_x_server()
    bare, idle, synced = [], [], []
    try:
        for _ in range(args.rounds):
            bare.append(bare_rss(bin_dir, display))
            one_idle, one_synced = linkora_rss(bin_dir, display)
            idle.append(one_idle)
            synced.append(one_synced)
    finally:
        server.terminate()
        server.wait()

    reference = statistics.median(bare)
    print("resident memory, medians of %d rounds (%s)" % (args.rounds, bin_dir))
    print("  bare window:                      %6.1f MiB" % reference)
    print("  linkora, waiting for a device:    %6.1f MiB  x%.2f" % (statistics.median(idle),
                                                                    statistics.median(idle) / reference))
    print("  linkora, band attached and synced: %5.1f MiB  x%.2f  (goal %.0f MiB)" % (
        statistics.median(synced), statistics.median(synced) / reference, GOAL_MIB))


if __name__ == "__main__":
    main()
