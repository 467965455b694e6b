#!/usr/bin/env python3
"""How the program fares while the local member web service sends answers without end: for the
first band's profile, the wrist unit's PIN status, the configuration document, a required
firmware image and the watch's ephemeris archive (and a complete profile answer of 24 MiB), as
it starts and with its address space capped at 1 GiB; and the watch's ephemeris archive as a
whole archive of 3.4 MB whose directory claims 65535 entries (its one image named by every
directory record, made here with Python's zipfile and served by the service as the watch's
file). Each case runs the program walk of the test program_endless_answers (the archive its own
walk, alike but for what is served and what ends it) and prints the program's peak resident
memory, the address space it held, and the slowest answer of its window (through the layout report) while the answer
streamed and after it was refused, against the goals: under 150 MiB, and within half a second.
A slow answer that the window's thread spent waiting for a processor is shown apart (the
machine's, not the program's).

    bench/endless_answers.py [--bin-dir build/bin] [--jobs 3] [--only TEXT]
"""

import argparse
import copy
import io
import os
import random
import sys
import time
import zipfile
from pathlib import Path

SOURCE = Path(__file__).resolve().parents[1]
ARCHIVE_CASE = "watch's ephemeris archive of 65535 entries"
ARCHIVE_ENTRIES = 65535
ARCHIVE_SCENARIO = "kestrow-runs"
ARCHIVE_SERIAL = "KW5F00440311"   # the scenario's watch, whose name ends the archive's address
# What the program logs once it is through with the archive: it refused it, or the image went on.
ARCHIVE_ENDS = ("ephemeris download failed", "new SGEE expiration")


def many_entry_archive(entries=ARCHIVE_ENTRIES):
    """A zip archive of `entries` entries whose directory any reader opens and whose first entry
    reads as the image: the image is stored once and every directory record names its data
    (records with 6-character names, 52 bytes each)."""
    generator = random.Random(4711)
    image = b"SGEE" + bytes(generator.getrandbits(8) for _ in range(8188))
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr(zipfile.ZipInfo("sgee.bin", date_time=(2023, 11, 15, 0, 0, 0)), image)
        first = archive.filelist[0]
        for number in range(1, entries):
            twin = copy.copy(first)
            twin.filename = "%06d" % number
            archive.filelist.append(twin)
    return buffer.getvalue()


def run_archive_case(capped):
    """The archive case's figures, in the form of run_case's."""
    from programrun import plug_in, wait
    from test_endless_answers import (AFTER_S, CAPPED, EPHEMERIS_KEY, FAIL_S, START_S, STREAM_DELAY_S, MemoryWatch,
                                      WindowProbe, answer_began)
    from windowwalk import Walk
    walk = Walk(with_tray=False, start_now=False)
    home, service = walk.home, walk.service
    memory = probe = None
    try:
        folder = "/lbs/services/ephemeris/download/1/%s/" % EPHEMERIS_KEY
        archive = many_entry_archive()
        service.control.put_file(folder + ARCHIVE_SERIAL, archive, "application/zip")
        service.control.set_fault("ephemeris", delay=STREAM_DELAY_S)
        mark = len(home.log_text())
        process = walk.start_program("--sgee-url=%s%s" % (service.base, folder), timeout=START_S,
                                     launcher=CAPPED if capped else ())
        memory = MemoryWatch(process)
        memory.start()
        probe = WindowProbe(walk)
        probe.start()
        ended = lambda: process.poll() is not None  # noqa: E731
        through = lambda: any(line in home.log_text()[mark:] for line in ARCHIVE_ENDS)  # noqa: E731
        plug_in(home, ARCHIVE_SCENARIO)
        wait(lambda: answer_began(service, "ephemeris") or ended(), FAIL_S)
        probe.stretch = "streaming"
        done = wait(lambda: through() or ended(), FAIL_S) and not ended()
        probe.stretch = "after refusal"
        if done:
            time.sleep(AFTER_S)     # the window is watched for this long after the archive was dealt with
        probe.stop()
        memory.stop()
        log = home.log_text()[mark:]
        return {"peak_mib": memory.peak_kib / 1024.0, "address_space_mib": memory.address_space_kib / 1024.0,
                "killed": memory.killed, "worst": dict(probe.worst), "starved": dict(probe.starved),
                "archive": "%.1f MB, %s" % (len(archive) / 1e6, "refused" if ARCHIVE_ENDS[0] in log
                                            else "unpacked" if ARCHIVE_ENDS[1] in log else "never dealt with")}
    finally:
        for watcher in (probe, memory):
            if watcher is not None and watcher.is_alive():
                watcher.stop()
        walk.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin-dir", default=str(SOURCE / "build" / "bin"))
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--only", default="", help="only the cases whose name holds this text")
    args = parser.parse_args()
    os.environ["LINKORA_BIN_DIR"] = str(Path(args.bin_dir).resolve())
    sys.path.insert(0, str(SOURCE / "tests" / "program"))
    from programrun import run_side_by_side  # noqa: E402
    from test_endless_answers import ANSWER_BOUND_S, CASES, RSS_BOUND_KIB, run_case  # noqa: E402

    names = [name for name in list(CASES) + [ARCHIVE_CASE] if args.only in name]
    runs = [(name, capped) for capped in (False, True) for name in names]
    results = run_side_by_side(lambda name, capped: run_archive_case(capped) if name == ARCHIVE_CASE else run_case(name, capped),
                               runs, args.jobs)
    worst_answer, worst_peak = 0.0, 0.0
    for (name, capped), result in results.items():
        title = "%s%s" % (name, ", capped at 1 GiB" if capped else "")
        if isinstance(result, Exception):
            print("%-52s | error: %s" % (title, str(result).splitlines()[0] if str(result) else repr(result)))
            continue
        answers = {stretch: took for stretch, took in result["worst"].items() if stretch != "start-up"}
        worst_answer = max([worst_answer] + list(answers.values()))
        worst_peak = max(worst_peak, result["peak_mib"])
        print("%-52s | peak %6.1f MiB%s, address space %6.1f MiB | window %s%s%s"
              % (title, result["peak_mib"], " (killed)" if result["killed"] else "", result["address_space_mib"],
                 ", ".join("%s %.3f s" % item for item in sorted(answers.items())) or "never answered",
                 "".join(" (machine busy: %s %.3f s)" % item for item in sorted(result["starved"].items())),
                 " | archive %s" % result["archive"] if "archive" in result else ""))
    print("slowest window answer %.3f s (goal < %.1f s), highest peak %.1f MiB (goal < %d MiB)"
          % (worst_answer, ANSWER_BOUND_S, worst_peak, RSS_BOUND_KIB // 1024))


if __name__ == "__main__":
    main()
