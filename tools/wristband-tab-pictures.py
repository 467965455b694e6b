#!/usr/bin/env python3
"""Pictures of the wristbands' settings tabs in the running program: build/bin/linkora on an X
server of its own against the local member web service, each band plugged in, its drawer
opened and every tab saved as PNG in the language asked for.

    tools/wristband-tab-pictures.py [--out FOLDER] [--language en|de|ja|...] [scenario ...]

Needs a built tree, xdotool and xwd.
"""

import argparse
import importlib.util
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "program"))
from programrun import IsolatedHome, plug_in, start_member_service, start_x_server, stop, unplug  # noqa: E402

_spec = importlib.util.spec_from_file_location("program_pictures", ROOT / "tools" / "program-pictures.py")
pictures = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(pictures)

TABS = ["dailygoal", "customize", "time", "profile"]
LOCALES = {"en": "C.UTF-8", "de": "de_DE.UTF-8", "ja": "ja_JP.UTF-8", "fr": "fr_FR.UTF-8", "es": "es_ES.UTF-8",
           "ru": "ru_RU.UTF-8", "pl": "pl_PL.UTF-8", "ko": "ko_KR.UTF-8", "pt_BR": "pt_BR.UTF-8",
           "zh_CN": "zh_CN.UTF-8", "zh_TW": "zh_TW.UTF-8"}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", type=Path, default=ROOT / "build" / "pictures" / "wristband-tabs")
    parser.add_argument("--language", default="en", choices=sorted(LOCALES))
    parser.add_argument("scenarios", nargs="*", default=["torvane-healthy", "torvanese-healthy"])
    options = parser.parse_args()
    options.out.mkdir(parents=True, exist_ok=True)

    home = IsolatedHome()
    service = start_member_service(home)
    x_server, display = start_x_server()
    program = home.start("--disable-log-file-encryption=1", "--server=local", "--exit-on-detach=0", DISPLAY=display,
                         LC_ALL=LOCALES[options.language])
    failed = False
    try:
        if not pictures.wait_for(home, "waiting for device", 0):
            raise RuntimeError("the program never waited for a device:\n" + home.log_text()[-2000:])
        for scenario in options.scenarios:
            start = len(home.log_text())
            plug_in(home, scenario)
            if not pictures.wait_for(home, "setState DeviceReady", start):
                print("%s: the device never became ready" % scenario, file=sys.stderr)
                failed = True
            else:
                time.sleep(1.5)  # the drawer's animation and the last paint
                pictures.open_drawer(display, scenario)
                for row, tab in enumerate(TABS):
                    window = pictures.main_window(display)
                    # The side navigation: one 60-pixel row a tab below the 65-pixel header.
                    subprocess.run(["xdotool", "mousemove", "--window", window, "72", str(96 + 60 * row), "click", "1"],
                                   env={"DISPLAY": display}, check=True)
                    time.sleep(0.8)
                    pictures.save_window(display, options.out, "%s-%s-%s" % (scenario, tab, options.language))
            start = len(home.log_text())
            unplug(home, scenario)
            pictures.wait_for(home, "setState NoDevice", start, timeout=20)
    finally:
        stop(program)
        x_server.terminate()
        x_server.wait()
        service.stop()
        home.cleanup()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
