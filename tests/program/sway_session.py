"""Runs inside a headless sway session with waybar as its bar, as the session's user, started
by the session's configuration (see test_sway.py). It starts the program under XWayland and
reports, as JSON in the folder named by its first argument, what the desktop shows of it:
the status-notifier items, the program's window in sway's tree, the menu as the host reads
it, the program's log after the host's calls for the menu's first item and the icon's
click, and pictures taken with grim. It ends the session when done."""

import json
import os
import re
import subprocess
import sys
import time
from pathlib import Path

OUT = Path(sys.argv[1])
PROGRAM = sys.argv[2]
WATCHER = ["--dest", "org.kde.StatusNotifierWatcher", "--object-path", "/StatusNotifierWatcher"]
report = {}


def run(*command):
    answer = subprocess.run(list(command), capture_output=True, text=True, timeout=60)
    return answer.stdout if answer.returncode == 0 else None


def gdbus(*args):
    return run("gdbus", "call", "--session", *args)


def until(condition, timeout=60.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.2)
    return None


def our_item():
    answer = gdbus(*WATCHER, "--method", "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierWatcher",
                   "RegisteredStatusNotifierItems")
    found = re.findall(r"'(org\.kde\.StatusNotifierItem[^']*)'", answer or "")
    return found[0] if found else None


def program_windows():
    tree = run("swaymsg", "-t", "get_tree")
    found = []

    def walk(node, floating):
        if (node.get("window_properties") or {}).get("class") == "VornNet Linkora":
            found.append({"floating": floating, "rect": node["rect"], "geometry": node.get("geometry")})
        for child in node.get("nodes", []):
            walk(child, floating)
        for child in node.get("floating_nodes", []):
            walk(child, True)
    walk(json.loads(tree or "{}"), False)
    return found


def picture(name):
    # PPM, which the test reads at once; PNG too, for a look.
    for kind in ("ppm", "png"):
        run("grim", "-t", kind, str(OUT / (name + ".part")))
        os.rename(OUT / (name + ".part"), OUT / (name + "." + kind))


def cursor(*args):
    run("swaymsg", "seat", "-", "cursor", *args)


def finish():
    (OUT / "report.json").write_text(json.dumps(report, indent=1))
    run("swaymsg", "exit")
    sys.exit(0)


log = open(OUT / "program-output.txt", "w")
program = subprocess.Popen([PROGRAM, "--disable-log-file-encryption=1", "--exit-on-detach=0"], stdout=log,
                           stderr=subprocess.STDOUT)
item = until(our_item)
report["item"] = item
report["windows"] = until(program_windows) or []
if item is None:
    picture("no-icon")
    finish()
bus_name, path = item.split("/", 1)
item_args = ["--dest", bus_name, "--object-path", "/" + path]


def item_property(name):
    return gdbus(*item_args, "--method", "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierItem", name)


report["tooltip"] = item_property("ToolTip")
menu = re.search(r"objectpath '([^']+)'", item_property("Menu") or "")
report["layout"] = menu and gdbus("--dest", bus_name, "--object-path", menu.group(1), "--method",
                                  "com.canonical.dbusmenu.GetLayout", "0", "int32 -1", "@as []")
time.sleep(2.0)  # the bar draws the icon once it has read its picture
picture("icon")

# What the bar does when its menu's first item is chosen and when the icon is clicked (its
# pointer cannot be driven on a headless output with no input device): the host's own calls.
first = re.search(r"<\((\d+), \{", report["layout"] or "")
if menu and first:
    gdbus("--dest", bus_name, "--object-path", menu.group(1), "--method", "com.canonical.dbusmenu.Event",
          first.group(1), "clicked", "<0>", "uint32 0")
    time.sleep(3.0)
    report["windows_after_about"] = program_windows()
    picture("about")
gdbus(*item_args, "--method", "org.kde.StatusNotifierItem.Activate", "0", "0")
time.sleep(1.0)
data = Path(os.environ["HOME"]) / ".local" / "share" / "Vorn" / "VornNet Linkora" / "linkora.log"
report["log"] = data.read_text(errors="replace") if data.exists() else ""
program.terminate()
program.wait(30)
finish()
