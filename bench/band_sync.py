#!/usr/bin/env python3
"""What a first-generation band's sync costs the program, per day of minute samples.

For each size (1, 7 and 30 days by default) a simulated band holding that many days of minute
samples, with the simulator's command delays off, is plugged into a fresh run of
build/bin/linkora (an X server of its own, a temporary data folder) against the local member
web service. From the plug-in to the end of the new-device pass ("Back from
processNewDevice()") it measures the wall time, the program's CPU time (all threads, from
/proc) and its peak resident memory, and prints one line per size. The pass includes the
sync's one-second hold of the full progress bar and the web ping; the sample count and the
size of the uploaded document are printed beside the figures.

    bench/band_sync.py [--days 1 7 30] [--bin-dir build/bin]
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SOURCE = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(SOURCE / "plugins" / "scenarios"))
sys.path.insert(0, str(SOURCE / "tools" / "memberservice"))
sys.path.insert(0, str(SOURCE / "tools"))

import generate_scenarios  # noqa: E402
from client import MemberService  # noqa: E402
from xdisplay import start_x_server  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    stat = Path("/proc/%d/stat" % pid).read_text()
    fields = stat[stat.rindex(")") + 2:].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def peak_memory_kb(pid):
    for line in Path("/proc/%d/status" % pid).read_text().splitlines():
        if line.startswith("VmHWM:"):
            return int(line.split()[1])
    return 0


def band_scenario(days):
    """The healthy band with `days` days of samples, a DIN of its own and instant commands."""
    with open(SOURCE / "plugins" / "scenarios" / "torvane-healthy.json", encoding="utf-8") as f:
        scenario = json.load(f)
    steps, kinex = generate_scenarios.minute_samples(days, seed=days)
    scenario["activity"].update(steps=steps, kinex=kinex)
    scenario["attributes"]["athlete.1.din"] = "BE0C4000-0000-4000-8000-%012d" % days
    scenario["attributes"]["athlete.1.udi"] = "TVU-BENCH-%04d" % days
    # The store must hold every sample: 30 days are 43200 minutes.
    scenario["attributes"]["samples.storage.capacity"] = {"uint": max(43200, len(steps) * 2)}
    for command in scenario["commands"].values():
        if isinstance(command, dict):
            command.pop("delayMs", None)
    scenario["readyAfterMs"] = 0
    return scenario


def wait_for(path, text, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if path.exists() and text in path.read_text(errors="replace"):
            return True
        time.sleep(0.01)
    return False


def measure(days, bin_dir):
    home = Path(tempfile.mkdtemp(prefix="linkora-bench-sync-"))
    scenarios = home / "scenarios"
    scenarios.mkdir()
    scenario = band_scenario(days)
    (scenarios / "band.json").write_text(json.dumps(scenario))
    data_folder = home / "data" / "Vorn" / "VornNet Linkora"
    log = data_folder / "linkora.log"
    service = MemberService.start(str(home / "service"), str(home / "data"), ["--known-bands", str(scenarios)])
    server, display = start_x_server()
    env = dict(os.environ, DISPLAY=display, HOME=str(home), XDG_DATA_HOME=str(home / "data"),
               XDG_CONFIG_HOME=str(home / "config"), LINKORA_BROWSER="/bin/true")
    env.pop("XAUTHORITY", None)
    program = subprocess.Popen([str(Path(bin_dir) / "linkora"), "--disable-log-file-encryption=1", "--server=local",
                                "--exit-on-detach=0", "--login-after-upload=0"],
                               env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        if not wait_for(log, "waiting for device", 60):
            sys.exit("the program never waited for a device")
        time.sleep(1.0)  # let start-up work (configuration download) end first
        cpu_before = cpu_seconds(program.pid)
        started = time.monotonic()
        simulator = data_folder / "simulator"
        simulator.mkdir(parents=True, exist_ok=True)
        (simulator / ".band.part").write_text(json.dumps(scenario))
        os.replace(simulator / ".band.part", simulator / "band.json")
        if not wait_for(log, "Back from processNewDevice()", 600):
            sys.exit("the sync of %d days did not end" % days)
        wall = time.monotonic() - started
        cpu = cpu_seconds(program.pid) - cpu_before
        peak = peak_memory_kb(program.pid)
        uploads = service.control.uploads("sync")
        size = len(uploads[-1]["body"]) if uploads else 0
        uploaded = "uploaded 1 workouts" in log.read_text(errors="replace")
        return wall, cpu, peak, len(scenario["activity"]["steps"]), size, uploaded
    finally:
        program.terminate()
        try:
            program.wait(10)
        except subprocess.TimeoutExpired:
            program.kill()
        server.terminate()
        service.stop()
        shutil.rmtree(home, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--days", type=int, nargs="+", default=[1, 7, 30])
    parser.add_argument("--bin-dir", default=str(SOURCE / "build" / "bin"))
    args = parser.parse_args()
    print("%5s %8s %10s %9s %9s %12s" % ("days", "samples", "document", "wall s", "CPU s", "peak MiB"))
    for days in args.days:
        wall, cpu, peak, samples, size, uploaded = measure(days, args.bin_dir)
        print("%5d %8d %9dK %9.2f %9.2f %12.1f%s" % (days, samples, size // 1024, wall, cpu, peak / 1024.0,
                                                     "" if uploaded else "  (not uploaded!)"), flush=True)


if __name__ == "__main__":
    main()
