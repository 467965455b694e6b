"""Runs inside a headless sway session with waybar as its bar, as the session's user, started
by the session's configuration (see test_sway.py). It starts the program under XWayland and
reports, as JSON in the folder named by its first argument, what the desktop shows of it:
the status-notifier items, the program's window in sway's tree, the menu as the host reads
it, and what the program logged as the icon was clicked and its menu opened from the bar
with another program focused and used, through a virtual pointer (the headless output has
no input device); pictures taken with grim. It ends the session when done."""

import json
import os
import re
import subprocess
import sys
import time
from pathlib import Path

from ppmpicture import changed_area, differing_share, ppm_pixels
from wayland_pointer import BUTTON_RIGHT, VirtualPointer

OUT = Path(sys.argv[1])
PROGRAM = sys.argv[2]
WATCHER = ["--dest", "org.kde.StatusNotifierWatcher", "--object-path", "/StatusNotifierWatcher"]
report = {}
# The headless output, and the bar along its top.
WIDTH, HEIGHT, BAR_HEIGHT = 1280, 800, 30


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


def focused_class():
    """The class (X clients) or application id of the window sway has focused."""
    found = []

    def walk(node):
        if node.get("focused"):
            found.append((node.get("window_properties") or {}).get("class") or node.get("app_id"))
        for child in node.get("nodes", []) + node.get("floating_nodes", []):
            walk(child)
    walk(json.loads(run("swaymsg", "-t", "get_tree") or "{}"))
    return found[0] if found else None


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

# The test finds the icon in the bar's picture and says where it is.
at = until(lambda: (OUT / "icon-at.json").exists() and json.loads((OUT / "icon-at.json").read_text()))
if not at:
    finish()
x, y = at["x"], at["y"]
pointer = VirtualPointer(WIDTH, HEIGHT)
data = Path(os.environ["HOME"]) / ".local" / "share" / "Vorn" / "VornNet Linkora" / "linkora.log"
report["steps"] = {}
report["menus"] = {}


def log_text():
    return data.read_text(errors="replace") if data.exists() else ""


def step(name, action, expected=None, timeout=15.0):
    """Does `action` and keeps what the program logged meanwhile, until `expected` is among it."""
    mark = len(log_text())
    action()
    if expected is None:
        time.sleep(2.0)
    else:
        until(lambda: expected in log_text()[mark:], timeout)
    report["steps"][name] = log_text()[mark:]


def shot(name):
    picture(name)
    return ppm_pixels((OUT / (name + ".ppm")).read_bytes())


def open_menu(name):
    """A right click on the icon, the pointer away from it first (so that no tip of the bar's
    is up): the menu's bounds as the bar shows it, and whether it still shows 1.5 s later.
    Returns the middle of the menu's first line of text, or None."""
    pointer.move(x, HEIGHT - 20)
    time.sleep(1.0)
    before = shot(name + "-before")
    pointer.click(x, y, BUTTON_RIGHT)
    area = (max(0, x - 400), BAR_HEIGHT, WIDTH, HEIGHT // 2)
    # The bar reads the menu from the program before it shows it: as long as a busy machine takes.
    def menu_shown():
        picture = shot(name)
        return picture if changed_area(before, picture, area) else None
    shown = until(menu_shown, 20.0) or shot(name)
    time.sleep(1.5)
    later = shot(name + "-later")
    bounds = changed_area(before, shown, area)
    # A menu that closed gives back what was under it; one still open covers it as it did (a
    # tip of the bar's may come up over a corner of it meanwhile).
    covered = bounds and differing_share(before, shown, bounds)
    still_covered = bounds and differing_share(before, later, bounds)
    report["menus"][name] = {"bounds": bounds, "covered": covered, "still_covered": still_covered,
                             "still": bool(bounds) and still_covered >= 0.8 * covered}
    if bounds is None:
        return None
    _, _, old = before
    _, _, new = shown
    # The first row of dark ink that came with the menu: its first item's label.
    for row in range(bounds[1], bounds[3] + 1):
        if any(old(column, row) != new(column, row) and max(new(column, row)) < 90
               for column in range(bounds[0], bounds[2] + 1)):
            return (bounds[0] + bounds[2]) // 2, row + 5
    return None


# The icon's click, as the bar passes it on.
step("click", lambda: pointer.click(x, y), "tray icon pressed (bring back)")

# With another program focused the menu stays open; a click elsewhere closes it, choosing nothing.
other = subprocess.Popen(["xlogo"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
time.sleep(2.0)
report["focused_before_menu"] = focused_class()
open_menu("menu-other-focused")
step("dismissed", lambda: pointer.click(60, HEIGHT - 60))

# The menu again: its first item, clicked, opens the version box.
first = open_menu("menu")
if first:
    step("about", lambda: pointer.click(*first), "version box shown")
    report["windows_after_about"] = program_windows()
    picture("about")
other.kill()
pointer.close()
report["log"] = log_text()
program.terminate()
program.wait(30)
finish()
