#!/usr/bin/env python3
"""Pictures of the running program: build/bin/linkora on an X server of its own against the local
member web service, its main window saved as PNG while it waits for a device and once each
simulated device given has been taken up (state DeviceReady).

    tools/program-pictures.py [--out FOLDER] [--language CODE] [scenario ...]

Needs a built tree and xwd (Debian package x11-apps, installed by tools/install-deps.sh).
"""

import argparse
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "program"))
sys.path.insert(0, str(ROOT / "tools"))
from xwdpng import xwd_to_png  # noqa: E402 (also the tests' way to it)
from programrun import plug_in, unplug  # noqa: E402
from windowwalk import DRAWER_BUTTON_CENTRED, DRAWER_BUTTON_WRISTBAND, MAIN_WINDOW_WIDTH, Walk  # noqa: E402

DEFAULT_SCENARIOS = ["torvane-healthy", "torvanese-healthy", "kestrow-runs", "zylbase-pucks", "dalrit-sync"]
# The window's foot: it holds still once the window has taken up a device and drawn it (a body
# above may go on moving: a charger's LEDs).
FOOT_HEIGHT = 40


def drawer_button(scenario):
    """The wristbands' theme has its drawer button beside the version; the others' is centred."""
    return DRAWER_BUTTON_WRISTBAND if scenario.startswith(("torvane", "sarkel")) else DRAWER_BUTTON_CENTRED


def save_main_window(walk, name):
    """Saves the main window once its foot holds still, and says where."""
    window = walk.main_window()
    width, height = walk.geometry(window)[2:]
    print(walk.settled_picture(name, window, (0, height - FOOT_HEIGHT, width, FOOT_HEIGHT)))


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
            try:
                walk.wait_for_log("setState DeviceReady", mark, timeout=60)
            except AssertionError:
                print("%s: the device never became ready" % scenario, file=sys.stderr)
                failed = True
            else:
                save_main_window(walk, scenario)
                walk.open_drawer(drawer_button(scenario))
                save_main_window(walk, scenario + "-drawer")
            mark = walk.log_mark()
            unplug(walk.home, scenario)
            try:
                walk.wait_for_log("setState NoDevice", mark, timeout=20)
            except AssertionError:
                print("%s: the window never let the device go" % scenario, file=sys.stderr)
                failed = True
    finally:
        walk.close()
    return 1 if failed else 0


# --- unchanged, for the walks that still reach a display by its name ------------------------
# (the wristband and watch tabs, the calibration walk and the wristband-tab pictures import
# them from here); they go once those walks hold a Walk of their own.

def main_window(display):
    """The id of the program's main window (its boxes carry the same name; the window's width
    tells it apart); None while there is none."""
    found = subprocess.run(["xdotool", "search", "--name", "^VornNet Linkora$"], env={"DISPLAY": display},
                           capture_output=True, text=True).stdout.split()
    for window in found:
        geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], env={"DISPLAY": display},
                                  capture_output=True, text=True).stdout
        if "WIDTH=%d\n" % MAIN_WINDOW_WIDTH in geometry:
            return window
    return None


def wait_for_menu(display, shown=True, timeout=10.0):
    """Waits until a popup list or menu (the toolkit names its window "menu") is open, or with
    shown=False until none is; the window's id, or None once none is open."""
    deadline = time.monotonic() + timeout
    while True:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^menu$"], env={"DISPLAY": display},
                               capture_output=True, text=True).stdout.split()
        if bool(found) == shown:
            return found[0] if found else None
        if time.monotonic() >= deadline:
            raise AssertionError("a list never opened" if shown else "a list stayed open")
        time.sleep(0.05)


def save_window(display, out, name):
    window = main_window(display)
    if window is None:
        raise RuntimeError("no main window on " + display)
    dump = subprocess.run(["xwd", "-silent", "-id", window], env={"DISPLAY": display},
                          capture_output=True, check=True).stdout
    path = out / (name + ".png")
    path.write_bytes(xwd_to_png(dump))
    print(path)


def open_drawer(display, scenario):
    window = main_window(display)
    x, y = DRAWER_BUTTON_WRISTBAND if scenario.startswith(("torvane", "sarkel")) else DRAWER_BUTTON_CENTRED
    subprocess.run(["xdotool", "mousemove", "--window", window, str(x), str(y), "click", "1"],
                   env={"DISPLAY": display}, check=True)
    # The drawer opens once the member's profile is fresh (at most five seconds), then slides
    # open in 400 ms and the body paints.
    deadline = time.monotonic() + 8
    while time.monotonic() < deadline:
        geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], env={"DISPLAY": display},
                                  capture_output=True, text=True).stdout
        if "HEIGHT=446\n" in geometry:
            break
        time.sleep(0.1)
    time.sleep(1.0)


def wait_for(home, text, start, timeout=60.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if text in home.log_text()[start:]:
            return True
        time.sleep(0.1)
    return False


if __name__ == "__main__":
    sys.exit(main())
