#!/usr/bin/env python3
"""Pictures of the running program: build/bin/linkora on an X server of its own against the local
member web service, its main window saved as PNG while it waits for a device and once each
simulated device given has been taken up (state DeviceReady), and each box the device's pass
shows on the way (the charger greets new pucks), answered with its right button.

    tools/program-pictures.py [--out FOLDER] [--language CODE] [scenario ...]

Needs a built tree and xwd (Debian package x11-apps, installed by tools/install-deps.sh).
"""

import argparse
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "program"))
sys.path.insert(0, str(ROOT / "tools"))
from xwdpng import xwd_to_png  # noqa: E402,F401 (the tests reach it through this tool)
from programrun import deadline_after, plug_in, unplug  # noqa: E402
from snapshotcycle import answer  # noqa: E402
from windowwalk import Walk  # noqa: E402

DEFAULT_SCENARIOS = ["torvane-healthy", "torvanese-healthy", "kestrow-runs", "zylbase-pucks", "dalrit-sync"]
# The window's foot: it holds still once the window has taken up a device and drawn it (a body
# above may go on moving: a charger's LEDs).
FOOT_HEIGHT = 40
# How long a device's pass may take once the device is ready, boxes answered.
PASS_SECONDS = 60


def save_main_window(walk, name):
    """Saves the main window once its foot holds still, and says where."""
    window = walk.main_window()
    width, height = walk.geometry(window)[2:]
    print(walk.settled_picture(name, window, (0, height - FOOT_HEIGHT, width, FOOT_HEIGHT)))


def finish_the_pass(walk, scenario, mark):
    """True once the device's pass is over, each box it showed on the way saved and answered:
    a pass waits for its boxes (the charger's greeting of new pucks), and nobody else answers
    them here. False, said, when it never ends."""
    deadline = deadline_after(PASS_SECONDS)
    shown = 0
    while "Back from processNewDevice()" not in walk.home.log_text()[mark:]:
        if time.monotonic() > deadline:
            print("%s: the pass never ended\n%s" % (scenario, walk.home.log_text()[-2500:]), file=sys.stderr)
            return False
        for box in walk.boxes():
            shown += 1
            walk.settled(box)
            print(walk.picture("%s-box-%d" % (scenario, shown), box))
            answer(walk, box)
        time.sleep(0.1)
    return True


def logged(walk, text, mark, timeout, complaint):
    """True once the log has `text` after `mark`; otherwise says the complaint and gives False,
    so one device that fails leaves the pictures of the others."""
    try:
        walk.wait_for_log(text, mark, timeout=timeout)
        return True
    except AssertionError:
        print(complaint, file=sys.stderr)
        return False


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", type=Path, default=ROOT / "build" / "pictures" / "program")
    parser.add_argument("--language", default="en", help="a catalogue's code: de, ja...")
    parser.add_argument("scenarios", nargs="*", default=DEFAULT_SCENARIOS)
    options = parser.parse_args()

    walk = Walk(pictures=options.out, with_tray=False, language=options.language)
    failed = False
    try:
        walk.wait_until(walk.main_window, "the main window never showed")
        save_main_window(walk, "no-device")
        for scenario in options.scenarios:
            mark = walk.log_mark()
            plug_in(walk.home, scenario)
            if logged(walk, "setState DeviceReady", mark, 60, "%s: the device never became ready" % scenario):
                # The picture shows the window as the pass leaves it: a watch goes on to its
                # satellite data after it is ready, and a busy machine caught it there.
                failed = not finish_the_pass(walk, scenario, mark) or failed
                save_main_window(walk, scenario)
                walk.open_drawer_with_its_button()
                save_main_window(walk, scenario + "-drawer")
            else:
                failed = True
            mark = walk.log_mark()
            unplug(walk.home, scenario)
            if not logged(walk, "setState NoDevice", mark, 20, "%s: the window never let the device go" % scenario):
                failed = True
    finally:
        walk.close()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
