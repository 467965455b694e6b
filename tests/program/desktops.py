"""Real desktops from Debian's packages, started on a walk's X server before the program: a
window manager and the tray host that users run with it (a panel's tray, the window manager's
own, or trayer). Each runs in a home of its own, with the packages' default settings, as a new
user's desktop would at a first login."""

import os
import re
import shutil
import subprocess
import time
from pathlib import Path

from programrun import deadline_after, ending_with_parent
from xdesktop import search_windows

TRAYER = ["trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24",
          "--SetDockType", "false", "--transparent", "false"]

# The window that tells when a window manager has started for good.
PROBE = "desktop-probe"

# Each desktop: its name, the programs it starts in order, and whether it has a window manager.
DESKTOPS = {
    "openbox+tint2": ([["openbox"], ["tint2"]], True),
    "openbox+trayer": ([["openbox"], TRAYER], True),
    "fluxbox": ([["fluxbox"]], True),
    "icewm": ([["icewm"]], True),
    "xfwm4+xfce4-panel": ([["xfwm4"], ["xfce4-panel"]], True),
    "trayer": ([TRAYER], False),
    # LXQt's panel with one of its two tray plug-ins: the status-notifier one shows only the
    # icons published on the session bus, the other takes XEmbed icons in and shows them only
    # through the first.
    "lxqt-panel+statusnotifier": ([["openbox"], ["lxqt-panel"]], True),
    "lxqt-panel+tray": ([["openbox"], ["lxqt-panel"]], True),
    "metacity+mate-panel": ([["metacity"], ["mate-panel"]], True),
}

# The desktops whose tray shows the icons published on the session bus (a status-notifier
# watcher with a host): there the program's icon is published, not docked. Each of them
# also takes XEmbed icons, except LXQt's status-notifier plug-in.
BUS_TRAYS = {"xfwm4+xfce4-panel", "lxqt-panel+statusnotifier", "metacity+mate-panel"}
# The desktops whose tray takes XEmbed icons in and shows none of them.
BLIND_TRAYS = {"lxqt-panel+tray"}

WATCHER = ("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher")


def red_patch(pixels, rows):
    """Where a host shows the program's icon in a picture (width, height, pixel): the bounds
    (left, top, right, bottom) of the rightmost patch of the mark's red within `rows`, or None."""
    width, _, pixel = pixels
    red = [(x, y) for y in rows for x in range(width) if pixel(x, y)[0] > 160 and max(pixel(x, y)[1:]) < 100]
    if len(red) < 20:
        return None
    right = max(x for x, _ in red)
    patch = [(x, y) for x, y in red if x > right - 24]
    return min(x for x, _ in patch), min(y for _, y in patch), right, max(y for _, y in patch)


def middle_of(bounds):
    left, top, right, bottom = bounds
    return (left + right) // 2, (top + bottom) // 2


def missing_programs():
    """The desktops' programs that are not installed (tools/install-deps.sh installs them)."""
    needed = {command[0] for commands, _ in DESKTOPS.values() for command in commands} | {"dbus-daemon", "gdbus"}
    return sorted(name for name in needed if shutil.which(name) is None)


def bus_call(address, destination, path, method, *args):
    """A method's answer on the session bus at `address`, as gdbus prints it; None where the
    call failed (no such name yet, say)."""
    answer = subprocess.run(["gdbus", "call", "--session", "--dest", destination, "--object-path", path,
                             "--method", method, *args], env=dict(os.environ, DBUS_SESSION_BUS_ADDRESS=address),
                            capture_output=True, text=True, timeout=30)
    return answer.stdout if answer.returncode == 0 else None


def bus_property(address, destination, path, interface, name):
    return bus_call(address, destination, path, "org.freedesktop.DBus.Properties.Get", interface, name)


def registered_items(address):
    """The items the status-notifier watcher on the bus lists ("bus-name/path"), or None while
    there is no watcher."""
    answer = bus_property(address, *WATCHER, "RegisteredStatusNotifierItems")
    return re.findall(r"'([^']+)'", answer) if answer is not None else None


def bus_host_registered(address):
    answer = bus_property(address, *WATCHER, "IsStatusNotifierHostRegistered")
    return answer is not None and "true" in answer


def x_query(display, *command):
    return subprocess.run(list(command), env=dict(os.environ, DISPLAY=display), capture_output=True, text=True,
                          timeout=30).stdout


def tray_owner(display):
    """The window that owns screen 0's tray selection, or None."""
    # xprop cannot read a selection's owner; the tray host's window names it in its manager
    # announcement, which only a client listening at the time hears. xdpyinfo does not list it
    # either, so ask through a tiny Xlib call.
    from xdesktop import selection_owner
    return selection_owner(display, "_NET_SYSTEM_TRAY_S0")


def window_manager(display):
    """The window that a running EWMH window manager names on the root, or None."""
    answer = x_query(display, "xprop", "-root", "_NET_SUPPORTING_WM_CHECK")
    found = re.search(r"window id # (0x[0-9a-f]+)", answer)
    return int(found.group(1), 16) if found else None


def parent_of(display, window):
    answer = x_query(display, "xwininfo", "-children", "-id", str(window))
    found = re.search(r"Parent window id: (0x[0-9a-f]+)", answer)
    return int(found.group(1), 16) if found else None


def root_of(display):
    answer = x_query(display, "xwininfo", "-root")
    found = re.search(r"Window id: (0x[0-9a-f]+)", answer)
    return int(found.group(1), 16)


def placement(display, window):
    """(viewable, x, y, width, height) of a window on the screen, its place in root coordinates;
    None once the window is gone."""
    answer = x_query(display, "xwininfo", "-id", str(window))
    if "Map State" not in answer:
        return None
    values = dict(re.findall(r"^\s*(Absolute upper-left [XY]|Width|Height|Map State):\s*(\S+)", answer, re.M))
    return (values["Map State"] == "IsViewable", int(values["Absolute upper-left X"]),
            int(values["Absolute upper-left Y"]), int(values["Width"]), int(values["Height"]))


def same_client(first, second):
    """Whether two windows were made by the same client: the X server hands each client a range
    of window ids of its own (the bits above the low 21 on the servers the walks start)."""
    return first >> 21 == second >> 21


def inside_client_of(display, window, other):
    """Whether the window or one of its ancestors below the root belongs to the client that
    made `other`: a tray icon embedded in the host that owns the tray, not a window framed by
    a window manager or standing alone."""
    root = root_of(display)
    parent = parent_of(display, window)
    while parent and parent != root:
        if same_client(parent, other):
            return True
        parent = parent_of(display, parent)
    return False


def wm_state(display, window):
    """The window's WM_STATE as the window manager set it ("Normal", "Iconic", "Withdrawn"), or None."""
    found = re.search(r"window state: (\w+)", x_query(display, "xprop", "-id", str(window), "WM_STATE"))
    return found.group(1) if found else None


def net_wm_state(display, window):
    """The atoms of the window's _NET_WM_STATE."""
    answer = x_query(display, "xprop", "-id", str(window), "_NET_WM_STATE")
    return set(re.findall(r"_NET_WM_STATE_\w+", answer))


def client_list(display):
    """The windows the window manager lists for its task bar (_NET_CLIENT_LIST)."""
    answer = x_query(display, "xprop", "-root", "_NET_CLIENT_LIST")
    return [int(word, 16) for word in re.findall(r"0x[0-9a-f]+", answer)]


class Desktop:
    """One desktop's programs on `display`, started in a home of their own under `root`;
    `tray_later`: all but the tray host (its last program), which start_tray_host() starts."""

    def __init__(self, name, display, root, tray_later=False):
        self.name = name
        self.display = display
        commands, self.has_window_manager = DESKTOPS[name]
        self.home = Path(root) / ("desktop-" + re.sub(r"\W", "-", name))
        self.home.mkdir(parents=True, exist_ok=True)
        # No accessibility bus: the desktops' toolkits would start one of their own beside each.
        self.environment = dict(os.environ, DISPLAY=display, HOME=str(self.home), NO_AT_BRIDGE="1",
                                XDG_CONFIG_HOME=str(self.home / ".config"), XDG_CACHE_HOME=str(self.home / ".cache"),
                                XDG_DATA_HOME=str(self.home / ".local" / "share"))
        self.processes = []
        self.bus = None
        try:
            # A login's session bus, started with the display known, so that whatever it
            # starts on demand can show itself. The program gets it too, as in a session.
            self.start_bus()
            if name.startswith("xfwm4"):
                self.prepare_xfce()
            elif name.startswith("lxqt"):
                self.prepare_lxqt(name.split("+")[1])
            elif name.endswith("mate-panel"):
                self.environment["XDG_CURRENT_DESKTOP"] = "MATE"
            for command in commands[:-1] if tray_later else commands:
                self.start(command)
                if command is commands[0] and self.has_window_manager:
                    self.wait(lambda: window_manager(display) is not None, "the window manager never started")
                    self.wait_until_it_takes_up_windows()
            if not tray_later:
                self.wait(self.has_tray_host, "the desktop never took the tray")
        except BaseException:
            self.close()
            raise

    def start_bus(self):
        with open(self.home / "dbus-daemon.log", "w") as log:
            bus = subprocess.Popen(ending_with_parent(["dbus-daemon", "--session", "--nofork", "--print-address=1"]),
                                   env=self.environment, stdout=subprocess.PIPE, stderr=log, text=True)
        self.bus = bus
        self.bus_address = bus.stdout.readline().strip()
        self.environment["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address

    def program_environment(self):
        """What the program started on this desktop takes from the session."""
        return {"DBUS_SESSION_BUS_ADDRESS": self.bus_address}

    def has_tray_host(self):
        """Whether the desktop's tray is up: the XEmbed tray's owner, and where the desktop
        shows icons from the bus, a host registered with the watcher."""
        if self.name in BUS_TRAYS and not bus_host_registered(self.bus_address):
            return False
        return self.name == "lxqt-panel+statusnotifier" or tray_owner(self.display) is not None

    def prepare_lxqt(self, plugin):
        """The panel finds its default layout only among the system's folders; a new user's
        copy of it names one tray plug-in and no task bar (whose buttons show the program's
        icon too)."""
        self.environment.update(XDG_CONFIG_DIRS="/etc/xdg:/usr/share", XDG_CURRENT_DESKTOP="LXQt")
        settings = self.home / ".config" / "lxqt"
        settings.mkdir(parents=True, exist_ok=True)
        layout = Path("/usr/share/lxqt/panel.conf").read_text()
        (settings / "panel.conf").write_text(re.sub(r"(?m)^plugins=.*$", "plugins=" + plugin, layout, count=1))

    def prepare_xfce(self):
        """The panel's settings live in a settings daemon reached over the session bus; a new
        user's panel asks how to set itself up unless the default layout is already in place."""
        channel = self.home / ".config" / "xfce4" / "xfconf" / "xfce-perchannel-xml"
        channel.mkdir(parents=True, exist_ok=True)
        shutil.copy("/etc/xdg/xfce4/panel/default.xml", channel / "xfce4-panel.xml")

    def wait_until_it_takes_up_windows(self):
        """A window manager names itself on the root before it is ready to take windows up:
        openbox has been seen to drop a window's map request that came in that stretch (1 of
        4 starts), and the window stayed off the screen for good. A probe window that it has
        shown, asked again every few seconds, says it is ready for the program's."""
        probe = subprocess.Popen(ending_with_parent(["xlogo", "-name", PROBE, "-geometry", "40x40+0+0"]),
                                 env=self.environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        asked = [time.monotonic()]

        def shown():
            if search_windows(self.display, "--onlyvisible", "--classname", PROBE):
                return True
            if time.monotonic() - asked[0] > 3.0:
                for window in search_windows(self.display, "--classname", PROBE):
                    subprocess.run(["xdotool", "windowmap", str(window)], env=self.environment,
                                   capture_output=True, timeout=30)
                asked[0] = time.monotonic()
            return False

        try:
            self.wait(shown, "the window manager never showed a window", timeout=120)
        finally:
            probe.terminate()
            probe.wait()

    def start(self, command):
        log = open(self.home / (command[0] + ".log"), "w")
        self.processes.append(subprocess.Popen(ending_with_parent(command), env=self.environment,
                                               stdout=log, stderr=subprocess.STDOUT, cwd=self.home))
        log.close()

    def wait(self, condition, message, timeout=60.0):
        deadline = deadline_after(timeout)
        while time.monotonic() < deadline:
            if condition():
                return
            ended = [p.args[4] for p in self.processes if p.poll() is not None]
            if ended:
                raise AssertionError("%s: %s ended at start: %s" % (self.name, ", ".join(ended), self.logs()))
            time.sleep(0.1)
        raise AssertionError("%s: %s: %s" % (self.name, message, self.logs()))

    def logs(self):
        return " | ".join("%s: %s" % (log.name, log.read_text(errors="replace")[-400:].strip())
                          for log in sorted(self.home.glob("*.log")))

    def start_tray_host(self):
        """Starts the desktop's last program, its tray host; answers once it owns the tray."""
        self.start(DESKTOPS[self.name][0][-1])
        self.wait(self.has_tray_host, "the tray host never took the tray")

    def end_tray_host(self):
        """Ends the tray host, as a panel that crashed would; answers once the tray is free."""
        host = self.processes.pop()
        host.terminate()
        host.wait(30)
        self.wait(lambda: not self.has_tray_host(), "the tray host kept the tray after it ended")

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
        for process in self.processes:
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        self.processes = []
        if self.bus is not None:
            self.bus.terminate()
            self.bus.wait()
            self.bus.stdout.close()
            self.bus = None
