#!/usr/bin/env python3
"""Pictures of the running program: build/bin/linkora on an X server of its own against the local
member web service, its main window saved as PNG while it waits for a device and once each
simulated device given has been taken up (state DeviceReady).

    tools/program-pictures.py [--out FOLDER] [--language CODE] [scenario ...]

Needs a built tree and xwd (Debian package x11-apps, installed by tools/install-deps.sh).
"""

import argparse
import struct
import subprocess
import sys
import time
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "program"))
sys.path.insert(0, str(ROOT / "tools"))
from xwdpng import xwd_to_png  # noqa: E402,F401 (also the tests' way to it)
from programrun import IsolatedHome, plug_in, start_member_service, start_x_server, stop, unplug  # noqa: E402

DEFAULT_SCENARIOS = ["torvane-healthy", "torvanese-healthy", "kestrow-runs", "zylbase-pucks", "dalrit-sync"]
MAIN_WINDOW_WIDTH = 721
# Where the closed window's drawer button sits: beside the version in the wristbands' theme,
# centred in the others.
DRAWER_BUTTON_WRISTBAND, DRAWER_BUTTON_CENTRED = (219, 93), (360, 93)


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


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", type=Path, default=ROOT / "build" / "pictures" / "program")
    parser.add_argument("--language", default="en", help="a catalogue's code: de, ja...")
    parser.add_argument("scenarios", nargs="*", default=DEFAULT_SCENARIOS)
    options = parser.parse_args()
    options.out.mkdir(parents=True, exist_ok=True)

    home = IsolatedHome()
    service = start_member_service(home)
    x_server, display = start_x_server()
    # The program follows the locale for its language.
    locale = {"LC_ALL": options.language + ".UTF-8"} if options.language != "en" else {}
    program = home.start("--disable-log-file-encryption=1", "--server=local", "--exit-on-detach=0", DISPLAY=display,
                         **locale)
    failed = False
    try:
        if not wait_for(home, "waiting for device", 0):
            raise RuntimeError("the program never waited for a device:\n" + home.log_text()[-2000:])
        time.sleep(1.0)  # the first paint
        save_window(display, options.out, "no-device")
        for scenario in options.scenarios:
            start = len(home.log_text())
            plug_in(home, scenario)
            if wait_for(home, "setState DeviceReady", start):
                time.sleep(1.5)  # the drawer's animation and the last paint
                save_window(display, options.out, scenario)
                open_drawer(display, scenario)
                save_window(display, options.out, scenario + "-drawer")
            else:
                print("%s: the device never became ready" % scenario, file=sys.stderr)
                failed = True
            start = len(home.log_text())
            unplug(home, scenario)
            wait_for(home, "setState NoDevice", start, timeout=20)
    finally:
        stop(program)
        x_server.terminate()
        x_server.wait()
        service.stop()
        home.cleanup()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
