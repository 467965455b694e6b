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
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "program"))
from programrun import plug_in, wait  # noqa: E402
from windowwalk import Walk  # noqa: E402

# Every status step takes a slot (some take several); the cycle ends on its own after the last.
STATUS_SLOTS = 74
# The last box of the alert cycle: once its picture is there, the box showing is the last.
LAST_ALERT_PICTURE = "multiple-devices-alert-box.png"
STATUS_SHOWN = "showing '"


def answer(walk, box):
    """Answers an alert: its right button, else the keys a box may take; each only while the
    box is still open."""
    tries = [lambda: walk.click_box_button(box, "right"), lambda: walk.key_on(box, "Return"),
             lambda: walk.key_on(box, "Escape")]
    for attempt in tries:
        try:
            attempt()
        except subprocess.CalledProcessError:
            pass  # the box went meanwhile
        if wait(lambda: box not in walk.boxes(), 3):
            return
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
        # with its right button (the tool throws the answer away). The box that shows once
        # the last one's picture is there is the last.
        walk.wait_for_log("setState DeviceReady", timeout=60)
        last = False
        while not last:
            box = walk.wait_until(walk.boxes, "the next alert of the cycle never showed", timeout=30)[0]
            last = (pngs / LAST_ALERT_PICTURE).exists()
            answer(walk, box)
        alerts = len(list(pngs.glob("*.png")))
        # Page Down walks the status cycle, a step a key; each step's picture is saved as it is
        # logged, so a key more never loses one. The cycle starts once the last alert has
        # gone: until its first step shows, the key is given again. Once the slots are used up
        # the keys do nothing more: a key that shows no step ends the walk.
        main_window = walk.main_window()
        shown = lambda: walk.home.log_text().count(STATUS_SHOWN)  # noqa: E731
        walk.wait_until(lambda: walk.key_on(main_window, "Next") or wait(lambda: shown() > 0, 0.5),
                        "the status cycle never showed its first step", timeout=30)
        for _ in range(STATUS_SLOTS):
            steps = shown()
            walk.key_on(main_window, "Next")
            if not wait(lambda: shown() > steps, 3):
                break
        steps = shown()
        saved = walk.wait_for_value(lambda: sorted(pngs.glob("*.png")), lambda saved: len(saved) >= alerts + steps,
                                    "the status pictures were never all saved")
        out = options.out / options.language
        out.mkdir(parents=True, exist_ok=True)
        for png in saved:
            shutil.copyfile(png, out / png.name)
        print("%d alert and %d status pictures in %s" % (alerts, len(saved) - alerts, out))
        return 0 if saved else 1
    finally:
        walk.close()


if __name__ == "__main__":
    sys.exit(main())
