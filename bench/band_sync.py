#!/usr/bin/env python3
"""What a first-generation band's sync costs the program, per day of minute samples, apart
from what the simulated band costs.

For each size (1, 7 and 30 days by default) a simulated band holding that many days of minute
samples, with the simulator's command delays off, is plugged into a fresh run of
<bin-dir>/linkora (an X server of its own, a temporary data folder) against the local member
web service. From the plug-in to the end of the new-device pass ("Back from
processNewDevice()") it measures:

  wall       the pass's wall time (it includes the sync's one-second hold of the full bar)
  total CPU  the process's processor time, all threads (/proc/<pid>/stat)
  device CPU the simulated plug-ins' share of it: they run inside the program's process, and
             a synchronous command runs on the program's own thread, so the simulator keeps a
             ledger of its processor time (LINKORA_SIM_CPU_LOG, one line of thread-CPU
             nanoseconds per piece of work); plug-ins without the ledger show "-" and their
             time stays in the program's
  program    total CPU less the device's
  peak, RSS  the process's peak resident memory and its resident memory once the band synced
  curl       the reference: the HTTP requests the program made during the pass, sent again
             by one curl process (same methods, paths, headers and bodies, one connection per
             host as the program keeps), its wall and processor time; "program/curl" is the
             program's own CPU over curl's

Every size runs --repeat times and the medians are printed. With --compare-bin-dir (for
example the program as it was before, /work/baseline-bin) the two programs run alternately,
side by side, and a third line gives the ratios ours/theirs.

    bench/band_sync.py [--days 1 7 30] [--bin-dir build/bin] [--compare-bin-dir DIR] [--repeat 3]
"""

import argparse
import base64
import json
import os
import resource
import shutil
import statistics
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
from benchrun import isolated_env, wait_for  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")
# Headers curl sets itself from what it sends.
OWN_HEADERS = {"host", "content-length", "connection", "expect", "transfer-encoding"}


def cpu_seconds(pid):
    stat = Path("/proc/%d/stat" % pid).read_text()
    fields = stat[stat.rindex(")") + 2:].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def memory_kb(pid, key):
    for line in Path("/proc/%d/status" % pid).read_text().splitlines():
        if line.startswith(key + ":"):
            return int(line.split()[1])
    return 0


def ledger_seconds(path, offset):
    """The simulator's processor time recorded in the ledger past `offset` bytes."""
    if not path.exists():
        return None
    with open(path, "rb") as f:
        f.seek(offset)
        return sum(int(line) for line in f.read().split() if line.strip()) / 1e9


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


def replay_with_curl(service, recorded, folder):
    """Sends the recorded requests again with one curl process; (wall s, CPU s)."""
    if not recorded:
        return 0.0, 0.0
    options = ["--silent", "--output", "/dev/null", "--max-time", "60", "--cacert", service.cainfo]
    arguments = ["curl"]
    for i, r in enumerate(recorded):
        port = service.https if r["scheme"] == "https" else service.http
        url = "%s://127.0.0.1:%d%s%s" % (r["scheme"], port, r["path"], "?" + r["query"] if r.get("query") else "")
        arguments += (["--next"] if i > 0 else []) + options
        arguments += ["--head", url] if r["method"] == "HEAD" else ["--request", r["method"], url]
        for name, value in r["headers"].items():
            if name.lower() not in OWN_HEADERS:
                arguments += ["--header", "%s: %s" % (name, value)]
        body = base64.b64decode(r["bodyBase64"]) if r.get("bodyBase64") else (r.get("body") or "").encode()
        if body:
            path = folder / ("body-%d" % i)
            path.write_bytes(body)
            arguments += ["--data-binary", "@" + str(path)]
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    started = time.monotonic()
    subprocess.run(arguments, check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wall = time.monotonic() - started
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return wall, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def measure(days, bin_dir):
    home = Path(tempfile.mkdtemp(prefix="linkora-bench-sync-"))
    scenarios = home / "scenarios"
    scenarios.mkdir()
    scenario = band_scenario(days)
    (scenarios / "band.json").write_text(json.dumps(scenario))
    data_folder = home / "data" / "Vorn" / "VornNet Linkora"
    log = data_folder / "linkora.log"
    ledger = home / "simulator-cpu.log"
    service = MemberService.start(str(home / "service"), str(home / "data"), ["--known-bands", str(scenarios)])
    server, display = start_x_server()
    env = isolated_env(display, home, LINKORA_SIM_CPU_LOG=str(ledger))
    program = subprocess.Popen([str(Path(bin_dir) / "linkora"), "--disable-log-file-encryption=1", "--server=local",
                                "--exit-on-detach=0", "--login-after-upload=0"],
                               env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        if not wait_for(log, "waiting for device", 60):
            sys.exit("the program never waited for a device")
        time.sleep(1.0)  # let start-up work (configuration download) end first
        earlier = service.control.requests()
        last_request = max((r["id"] for r in earlier), default=0)
        ledger_offset = ledger.stat().st_size if ledger.exists() else 0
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
        device = ledger_seconds(ledger, ledger_offset)
        figures = {
            "wall": wall, "cpu": cpu, "device": device, "program": cpu - device if device is not None else None,
            "peak": memory_kb(program.pid, "VmHWM") / 1024.0, "rss": memory_kb(program.pid, "VmRSS") / 1024.0,
            "samples": len(scenario["activity"]["steps"]),
        }
        uploads = service.control.uploads("sync")
        figures["document"] = len(uploads[-1]["body"]) if uploads else 0
        figures["uploaded"] = "uploaded 1 workouts" in log.read_text(errors="replace")
        recorded = service.control.requests(since=last_request)
        figures["requests"] = len(recorded)
        figures["curl wall"], figures["curl cpu"] = replay_with_curl(service, recorded, home)
        return figures
    finally:
        program.terminate()
        try:
            program.wait(10)
        except subprocess.TimeoutExpired:
            program.kill()
        server.terminate()
        service.stop()
        shutil.rmtree(home, ignore_errors=True)


def median(runs, key):
    values = [r[key] for r in runs if r[key] is not None]
    return statistics.median(values) if values else None


COLUMNS = [("wall", "wall s", 2), ("cpu", "total CPU", 2), ("device", "device CPU", 2), ("program", "program CPU", 2),
           ("peak", "peak MiB", 1), ("rss", "RSS MiB", 1), ("curl wall", "curl s", 2), ("curl cpu", "curl CPU", 2),
           ("program/curl", "program/curl", 1)]


def cells(row, suffix=""):
    out = []
    for key, title, precision in COLUMNS:
        value = row.get(key)
        text = "-" if value is None else "%.*f%s" % (precision if not suffix else 2, value, suffix)
        out.append(text.rjust(len(title)))
    return " ".join(out)


def summary(runs):
    row = {key: median(runs, key) for key, _, _ in COLUMNS if key != "program/curl"}
    row["program/curl"] = row["program"] / row["curl cpu"] if row["program"] is not None and row["curl cpu"] else None
    return row


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--days", type=int, nargs="+", default=[1, 7, 30])
    parser.add_argument("--bin-dir", default=str(SOURCE / "build" / "bin"))
    parser.add_argument("--compare-bin-dir", help="a second build, run alternately with the first (the reference)")
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()
    builds = [("ours", args.bin_dir)] + ([("theirs", args.compare_bin_dir)] if args.compare_bin_dir else [])
    print("%4s %6s %7s %8s %4s " % ("days", "build", "samples", "document", "reqs")
          + " ".join(title for _, title, _ in COLUMNS), flush=True)
    for days in args.days:
        runs = {name: [] for name, _ in builds}
        for _ in range(args.repeat):
            for name, bin_dir in builds:
                runs[name].append(measure(days, bin_dir))
        rows = {}
        for name, _ in builds:
            first = runs[name][0]
            rows[name] = summary(runs[name])
            warning = "" if all(r["uploaded"] for r in runs[name]) else "  (not uploaded!)"
            print("%4d %6s %7d %7dK %4d " % (days, name, first["samples"], first["document"] // 1024, first["requests"])
                  + cells(rows[name]) + warning, flush=True)
        if args.compare_bin_dir:
            ratios = {key: rows["ours"][key] / rows["theirs"][key]
                      if rows["ours"][key] is not None and rows["theirs"][key] else None for key, _, _ in COLUMNS}
            print("%4d %6s %7s %8s %4s " % (days, "ratio", "", "", "") + cells(ratios, "x"), flush=True)


if __name__ == "__main__":
    main()
