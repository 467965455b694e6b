#!/usr/bin/env python3
"""Pictures of the wristbands' settings tabs in the running program: build/bin/linkora on an X
server of its own against the local member web service, each band plugged in, its drawer
opened and every tab saved as PNG in the language asked for.

    tools/wristband-tab-pictures.py [--out FOLDER] [--language en|de|ja|...] [scenario ...]

Needs a built tree, xdotool and xwd.
"""

import argparse
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "program"))
from programrun import plug_in, unplug  # noqa: E402
from windowwalk import Walk  # noqa: E402

# The tabs by their side-menu buttons' names, in the menu's order.
SIDE_MENU = {"dailygoal": "MainWindow::daily-goal", "customize": "MainWindow::customize",
             "time": "MainWindow::time-date", "profile": "MainWindow::profile"}
TABS = list(SIDE_MENU)
LOCALES = {"en": "C.UTF-8", "de": "de_DE.UTF-8", "ja": "ja_JP.UTF-8", "fr": "fr_FR.UTF-8", "es": "es_ES.UTF-8",
           "ru": "ru_RU.UTF-8", "pl": "pl_PL.UTF-8", "ko": "ko_KR.UTF-8", "pt_BR": "pt_BR.UTF-8",
           "zh_CN": "zh_CN.UTF-8", "zh_TW": "zh_TW.UTF-8"}
# The wristbands' open window: where a tab shows, beside the side menu.
TAB_AREA = (148, 65, 721 - 148, 329)


def take_pictures(walk, scenario, language):
    """Plugs the band in and saves each tab of its drawer; False when the band never became ready."""
    start = walk.log_mark()
    plug_in(walk.home, scenario)
    try:
        walk.wait_for_log("setState DeviceReady", start, timeout=60)
        walk.wait_for_pass_end(start)
    except AssertionError:
        print("%s: the device never became ready" % scenario, file=sys.stderr)
        return False
    window = walk.open_drawer_with_its_button()
    for tab in TABS:
        walk.show_tab(window, SIDE_MENU[tab], tab, TAB_AREA)
        print(walk.settled_picture("%s-%s-%s" % (scenario, tab, language), window))
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", type=Path, default=ROOT / "build" / "pictures" / "wristband-tabs")
    parser.add_argument("--language", default="en", choices=sorted(LOCALES))
    parser.add_argument("scenarios", nargs="*", default=["torvane-healthy", "torvanese-healthy"])
    options = parser.parse_args()
    options.out.mkdir(parents=True, exist_ok=True)

    walk = Walk(pictures=options.out, with_tray=False, environment={"LC_ALL": LOCALES[options.language]},
                start_timeout=60)
    failed = False
    try:
        for scenario in options.scenarios:
            failed = not take_pictures(walk, scenario, options.language) or failed
            start = walk.log_mark()
            unplug(walk.home, scenario)
            walk.wait_for_log("setState NoDevice", start, timeout=20)
    finally:
        walk.close()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
