#!/usr/bin/env python3
"""Pictures of every alert, update prompt and status message as the running program draws them:
build/bin/linkora with its snapshot tool switched on, a simulated band attached, on an X server
of its own against the local member web service. The program saves each alert and each status
step (Page Down walks the status cycle) into the "pngs" folder of its data folder; they are
copied to the output folder.

    tools/snapshot-pictures.py [--out FOLDER] [--language CODE] [--scenario NAME]

Needs a built tree.
"""

import argparse
import shutil
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "program"))
from programrun import plug_in  # noqa: E402
from windowwalk import Walk  # noqa: E402

# Every status step takes a slot; the cycle ends on its own after the last one.
STATUS_STEPS = 74


def answer(walk, box):
    """Answers an alert: its right button, else the keys a box may take."""
    width, height = walk.geometry(box)[2:]
    tries = [lambda: walk.click_in(box, width - 60, height - 51), lambda: walk.key("Return"), lambda: walk.key("Escape")]
    for attempt in tries:
        walk.xdotool("mousemove", "--window", box, 4, 4)
        attempt()
        try:
            walk.wait_until(lambda: box not in walk.boxes(), "", timeout=3)
            return
        except AssertionError:
            continue
    walk.pictures = Path("/tmp")
    walk.picture("unanswered", box)
    raise RuntimeError("a box took neither its right button nor a key (/tmp/unanswered.png)")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", type=Path, default=ROOT / "build" / "pictures" / "snapshots")
    parser.add_argument("--language", default="en")
    parser.add_argument("--scenario", default="torvane-healthy")
    options = parser.parse_args()

    walk = Walk(with_tray=False, program_args=("--create-ui-snapshots=1", "--cycleThroughAlertBoxesOnStartup=1",
                                               "--cycleThroughStatusMessagesOnStartup=1"),
                language=options.language)
    try:
        plug_in(walk.home, options.scenario)
        pngs = walk.home.data_folder / "pngs"
        # The alerts come one after the other, each saved before it shows; each is answered
        # with its right button (the tool throws the answer away).
        walk.wait_for_log("setState DeviceReady", timeout=60)
        deadline = time.monotonic() + 180
        while time.monotonic() < deadline:
            try:
                box = walk.wait_until(walk.boxes, "", timeout=3)[0]
            except AssertionError:
                break  # no next box: the cycle is over
            answer(walk, box)
        alerts = len(list(pngs.glob("*.png"))) if pngs.exists() else 0
        main_window = walk.main_window()
        for _ in range(STATUS_STEPS):
            walk.xdotool("mousemove", "--window", main_window, 300, 30)
            walk.key("Next")
            time.sleep(0.15)
        time.sleep(0.5)
        out = options.out / options.language
        out.mkdir(parents=True, exist_ok=True)
        saved = sorted(pngs.glob("*.png")) if pngs.exists() else []
        for png in saved:
            shutil.copyfile(png, out / png.name)
        print("%d alert and %d status pictures in %s" % (alerts, len(saved) - alerts, out))
        return 0 if saved else 1
    finally:
        walk.close()


if __name__ == "__main__":
    sys.exit(main())
