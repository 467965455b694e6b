#!/usr/bin/env python3
"""How much processor time the program takes while it shows the sensor-puck charger's body
(two pucks, one charging, so one LED pulses), against a reference build doing the same.

Each round starts, one after the other, the program of --bin-dir and the one of --reference-dir,
each on an X server of its own against the local member web service, with a simulated charger
whose pucks have seen the greeting already; once the device is ready the drawer is opened, the
program settles, and its CPU time over --seconds is read from /proc. A round prints both shares
of one core and their ratio; the closing line gives the medians over the rounds.

    bench/charger_body_cpu.py [--seconds 10] [--settle 3] [--rounds 3] [--bin-dir build/bin]
                              [--reference-dir /work/baseline-bin]
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tools"))
sys.path.insert(0, str(ROOT / "tools" / "memberservice"))
from xdisplay import start_x_server  # noqa: E402
from benchrun import end, isolated_env, wait_for  # noqa: E402
from client import MemberService  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")
DRAWER_BUTTON = (360, 93)
SCENARIO = ROOT / "plugins" / "scenarios" / "zylbase-pucks.json"


def cpu_ticks(pid):
    fields = Path("/proc/%d/stat" % pid).read_text().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def main_window(display):
    found = subprocess.run(["xdotool", "search", "--name", "^VornNet Linkora$"], env={"DISPLAY": display},
                           capture_output=True, text=True).stdout.split()
    for window in found:
        geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], env={"DISPLAY": display},
                                  capture_output=True, text=True).stdout
        if "WIDTH=721\n" in geometry:
            return window
    return None


def measure(bin_dir, seconds, settle):
    """The program's share of one core while the charger's body is open."""
    home = Path(tempfile.mkdtemp(prefix="linkora-bench-charger-"))
    server, display = start_x_server()
    service = MemberService.start(state_dir=str(home / "memberservice"), data_home=str(home / "data"))
    program = None
    try:
        program = subprocess.Popen([str(bin_dir / "linkora"), "--disable-log-file-encryption=1", "--server=local",
                                    "--exit-on-detach=0"], env=isolated_env(display, home),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        log = home / "data" / "Vorn" / "VornNet Linkora" / "linkora.log"
        if not wait_for(log, "waiting for device", 30):
            raise RuntimeError("the program never waited for a device")
        document = json.loads(SCENARIO.read_text())
        document["attributes"].update({"device.sensor.1.seen-first-use": True, "device.sensor.2.seen-first-use": True})
        simulator = log.parent / "simulator"
        simulator.mkdir(parents=True, exist_ok=True)
        (simulator / ".charger.part").write_text(json.dumps(document))
        os.replace(simulator / ".charger.part", simulator / "charger.json")
        if not wait_for(log, "setState DeviceReady", 60):
            raise RuntimeError("the charger never became ready")
        time.sleep(1.0)
        window = main_window(display)
        subprocess.run(["xdotool", "mousemove", "--window", window, *map(str, DRAWER_BUTTON), "click", "1"],
                       env={"DISPLAY": display}, check=True)
        time.sleep(settle)
        start, before = time.monotonic(), cpu_ticks(program.pid)
        time.sleep(seconds)
        return (cpu_ticks(program.pid) - before) / TICKS / (time.monotonic() - start)
    finally:
        if program is not None:
            end(program)
        service.stop()
        server.terminate()
        server.wait()
        shutil.rmtree(home, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--settle", type=float, default=3.0)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--bin-dir", type=Path, default=ROOT / "build" / "bin")
    parser.add_argument("--reference-dir", type=Path, default=Path("/work/baseline-bin"))
    options = parser.parse_args()
    shares, references, ratios = [], [], []
    for round_number in range(1, options.rounds + 1):
        # Alternate which build goes first, so that a drift of the machine's load hits both.
        order = [("build", options.bin_dir), ("reference", options.reference_dir)]
        if round_number % 2 == 0:
            order.reverse()
        result = {name: measure(folder, options.seconds, options.settle) for name, folder in order}
        shares.append(result["build"])
        references.append(result["reference"])
        ratios.append(result["build"] / result["reference"] if result["reference"] else float("inf"))
        print("round %d: build %.2f %% of a core, reference %.2f %%, ratio %.2f"
              % (round_number, 100 * result["build"], 100 * result["reference"], ratios[-1]), flush=True)
    print("median: build %.2f %% of a core, reference %.2f %%, ratio %.2f"
          % (100 * statistics.median(shares), 100 * statistics.median(references), statistics.median(ratios)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
