#!/usr/bin/env python3
"""Pictures of every alert, update prompt and status message as the running program draws them:
build/bin/linkora with its snapshot tool switched on, a simulated band attached, on an X server
of its own against the local member web service. The program saves each alert and each status
step (Page Down walks the status cycle) into the "pngs" folder of its data folder; they are
copied to the output folder. A text cut where it shows (read from the program's own layout) is
named, and the tool then ends with status 1.

    tools/snapshot-pictures.py [--out FOLDER] [--language CODE] [--scenario NAME]

Needs a built tree.
"""

import argparse
import shutil
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "program"))
from snapshotcycle import SNAPSHOT_ARGUMENTS, walk_the_cycle  # noqa: E402
from windowwalk import Walk  # noqa: E402

def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", type=Path, default=ROOT / "build" / "pictures" / "snapshots")
    parser.add_argument("--language", default="en")
    parser.add_argument("--scenario", default="torvane-healthy")
    options = parser.parse_args()

    walk = Walk(with_tray=False, program_args=SNAPSHOT_ARGUMENTS, language=options.language)
    try:
        # Each text cut where it shows is named as the cycle goes (the pictures show it too).
        cut = []

        def look(what):
            walk.settled_layout()
            cut.extend((what,) + found for found in walk.cut_texts())

        alerts, steps = walk_the_cycle(walk, options.scenario, look_at_alert=lambda box: look("alert"),
                                       look_at_status=lambda step: look("status %d" % step))
        pngs = walk.home.data_folder / "pngs"
        saved = walk.wait_for_value(lambda: sorted(pngs.glob("*.png")), lambda saved: len(saved) >= alerts + steps,
                                    "the status pictures were never all saved")
        out = options.out / options.language
        out.mkdir(parents=True, exist_ok=True)
        for png in saved:
            shutil.copyfile(png, out / png.name)
        print("%d alert and %d status pictures in %s" % (alerts, len(saved) - alerts, out))
        for found in cut:
            print("cut: %s" % (found,))
        return 0 if saved and not cut else 1
    finally:
        walk.close()


if __name__ == "__main__":
    sys.exit(main())
