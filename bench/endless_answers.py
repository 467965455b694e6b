#!/usr/bin/env python3
"""How the program fares while the local member web service sends answers without end: for the
first band's profile, the wrist unit's PIN status, the configuration document, a required
firmware image and the watch's ephemeris archive (and a complete profile answer of 24 MiB), as
it starts and with its address space capped at 1 GiB. Each case runs the program walk of the
test program_endless_answers and prints the program's peak resident memory, the address space it
held, and the slowest answer of its window (through the layout report) while the answer
streamed and after it was refused, against the goals: under 150 MiB, and within half a second.
A slow answer that the window's thread spent waiting for a processor is shown apart (the
machine's, not the program's).

    bench/endless_answers.py [--bin-dir build/bin] [--jobs 3]
"""

import argparse
import os
import sys
from pathlib import Path

SOURCE = Path(__file__).resolve().parents[1]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin-dir", default=str(SOURCE / "build" / "bin"))
    parser.add_argument("--jobs", type=int, default=3)
    args = parser.parse_args()
    os.environ["LINKORA_BIN_DIR"] = str(Path(args.bin_dir).resolve())
    sys.path.insert(0, str(SOURCE / "tests" / "program"))
    from programrun import run_side_by_side  # noqa: E402
    from test_endless_answers import ANSWER_BOUND_S, CASES, RSS_BOUND_KIB, run_case  # noqa: E402

    runs = [(name, capped) for capped in (False, True) for name in CASES]
    results = run_side_by_side(run_case, runs, args.jobs)
    worst_answer, worst_peak = 0.0, 0.0
    for (name, capped), result in results.items():
        title = "%s%s" % (name, ", capped at 1 GiB" if capped else "")
        if isinstance(result, Exception):
            print("%-52s | error: %s" % (title, str(result).splitlines()[0] if str(result) else repr(result)))
            continue
        answers = {stretch: took for stretch, took in result["worst"].items() if stretch != "start-up"}
        worst_answer = max([worst_answer] + list(answers.values()))
        worst_peak = max(worst_peak, result["peak_mib"])
        print("%-52s | peak %6.1f MiB%s, address space %6.1f MiB | window %s%s"
              % (title, result["peak_mib"], " (killed)" if result["killed"] else "", result["address_space_mib"],
                 ", ".join("%s %.3f s" % item for item in sorted(answers.items())) or "never answered",
                 "".join(" (machine busy: %s %.3f s)" % item for item in sorted(result["starved"].items()))))
    print("slowest window answer %.3f s (goal < %.1f s), highest peak %.1f MiB (goal < %d MiB)"
          % (worst_answer, ANSWER_BOUND_S, worst_peak, RSS_BOUND_KIB // 1024))


if __name__ == "__main__":
    main()
