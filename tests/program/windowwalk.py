"""A scripted walk through the running program on an X server of its own, with a tray host
(Debian's `trayer`) docked at the top of the screen: keys and clicks through xdotool, pictures
of windows or of the whole screen through xwd."""

import contextlib
import gettext
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import time
import unittest
from pathlib import Path

from programrun import (BIN_DIR, IsolatedHome, SOURCE_DIR, deadline_after, ending_with_parent, failed_so_far,
                        start_member_service, start_x_server, stop, unplug)
from programrun import wait as wait_for_condition

sys.path.insert(0, str(SOURCE_DIR / "tools"))
from contrast import LARGE_TEXT, NORMAL_TEXT, ink_extent, text_contrast  # noqa: E402
from xdesktop import paint_desktop, search_windows, top_level_windows  # noqa: E402
from xwdpng import xwd_pixels, xwd_to_png  # noqa: E402

MAIN_WINDOW_WIDTH = 721
TITLE = "^VornNet Linkora$"
# The tip that names the program beside its icon in the tray.
TIP_TITLE = "^tooltip$"

# The program's menu, from the tray icon or the header: its rows from the top, each MENU_ROW
# pixels high below a margin of MENU_TOP.
MENU_ITEMS = ("About", "Settings", "Report", "Restore", "Quit")
ABOUT, SETTINGS, REPORT, RESTORE, QUIT = range(len(MENU_ITEMS))
MENU_TOP, MENU_ROW = 2, 20
# Where the header's menu opens from: the family's word mark, a picture on the header.
HEADER_SPOT = (60, 30)
# The components, by their names, that show a running clock: they change every second by
# design, so the waits for a window to hold still leave them out.
RUNNING_CLOCKS = ("time-field",)
# The lines the program logs as it takes an input: a mouse press on any of its windows, a key
# on a menu or list, a press on its tray icon.
TAKEN_INPUT = re.compile(r"^.*(?:mouse pressed \(|key pressed \(|tray icon pressed \().*$", re.MULTILINE)
# The kind of component a logged press landed on.
PRESSED_ON = re.compile(r"mouse pressed \(button \d+\) on (\S+) '")


def overlaps(first, second):
    """Whether two areas (x, y, width, height) share a pixel."""
    return (first[0] < second[0] + second[2] and second[0] < first[0] + first[2]
            and first[1] < second[1] + second[3] and second[1] < first[1] + first[3])


def clipped(area, width, height):
    """An area (x, y, width, height) cut to a picture of that width and height."""
    left, top = max(0, area[0]), max(0, area[1])
    right, bottom = min(width, area[0] + area[2]), min(height, area[1] + area[3])
    return left, top, max(0, right - left), max(0, bottom - top)


def another_try(what, why):
    """Says, in the walk's output, that a step is given again and why: a second try hides a
    lost input, so each one is on record. With LINKORA_SECOND_TRIES naming a file (the test
    command sets it), the line is added to that file too, which the command sums up."""
    line = "walk: %s again: %s" % (what, why)
    print(line, flush=True)
    record = os.environ.get("LINKORA_SECOND_TRIES")
    if record:
        with open(record, "a") as tries:
            tries.write(line + "\n")


class InputIgnored(AssertionError):
    """The program logged that it took a step's input and did not do what the input asks."""


class NoDump(AssertionError):
    """A window could not be read: it went, or the X server kept refusing it."""


class Walk:
    """One program run: X server, tray host, member web service and the program itself."""

    @classmethod
    def for_test(cls, test, **options):
        """A walk with `options` (as for the constructor), closed after the test (its home kept
        when the test failed)."""
        walk = cls(**options)
        test.addCleanup(lambda: walk.close(keep_home=failed_so_far(test)))
        return walk

    def __init__(self, pictures=None, with_tray=True, program_args=(), language=None, environment=None,
                 encrypted_log=False, login_after_upload=False, start_timeout=30, with_service=True,
                 service_options=(), start_now=True, read_cut_texts=False):
        """`language`: a catalogue's code ("de", "ja"...); the program follows the locale.
        `environment`: more of the program's environment (its locale variables, say).
        `encrypted_log`: the log as a user's is, its secrets encrypted (the walk still reads
        the rest of it); `login_after_upload`: the member's page opens after an upload;
        `start_timeout`: how long the program may take until it waits for a device.
        `with_service`: False runs no member web service (and the program without
        --server=local); `service_options`: the service's own. `start_now`: False leaves the
        program to start_program, once the test has prepared what the program finds at start.
        `read_cut_texts`: each settled_picture() also reads the program's layout for texts cut
        where they show and keeps them, with the picture's name, in `cut_texts_seen`."""
        self.read_cut_texts = read_cut_texts
        self.cut_texts_seen = []
        self.environment = dict(environment or {})
        self.start_timeout = start_timeout
        self.standard_args = tuple((() if encrypted_log else ("--disable-log-file-encryption=1",))
                                   + (("--server=local",) if with_service else ()) + ("--exit-on-detach=0",)
                                   + (() if login_after_upload else ("--login-after-upload=0",)))
        self.home = IsolatedHome()
        self.pictures = Path(pictures) if pictures else None
        self.service = start_member_service(self.home, *service_options) if with_service else None
        self.x_server, self.display = start_x_server()
        self.tray = None
        try:
            self.start(with_tray, program_args, language, start_now)
        except BaseException:
            # Nothing of a run that failed to start may outlive it: a server left running
            # holds the test runner's output open until its time is up. Its home, with the
            # program's log, is kept for a look, as a failed test's is.
            self.close(keep_home=True)
            raise

    def start(self, with_tray, program_args, language, start_now=True):
        if with_tray:
            if shutil.which("trayer") is None:
                raise RuntimeError("trayer is not installed (tools/install-deps.sh installs it)")
            self.start_tray_host()
        # The language list would come before LC_ALL: one the walk's runner has set must not
        # decide the walk's language.
        self.locale = {"LC_ALL": language + ".UTF-8", "LANGUAGE": language} if language and language != "en" else {}
        if start_now:
            self.start_program(*program_args, timeout=self.start_timeout)

    def start_tray_host(self, attempts=3):
        """Starts the tray host and waits for its window. It is test equipment, not the program
        under test: on a busy machine it has once ended at start with nothing said, so one
        that ended is started again, and the last one's own words are reported."""
        said = ""
        for _ in range(attempts):
            errors = self.home.root / "trayer-errors.txt"
            with open(errors, "w") as stderr:
                self.tray = subprocess.Popen(ending_with_parent(
                    ["trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24",
                     "--SetDockType", "false", "--transparent", "false"]),
                    env=self.env(), stdout=subprocess.DEVNULL, stderr=stderr)
            # A busy machine may take a while to start it; one that ended says so at once.
            self.wait_until(lambda: self.tray_window() is not None or self.tray.poll() is not None,
                            "the tray host never showed", timeout=60)
            if self.tray.poll() is None:
                return
            said = errors.read_text(errors="replace").strip()
        raise AssertionError("the tray host ended at start %d times (exit %s): %s"
                             % (attempts, self.tray.returncode, said))

    def env(self):
        return dict(os.environ, DISPLAY=self.display)

    def close(self, keep_home=False):
        code = stop(self.process) if hasattr(self, "process") else None
        if self.tray is not None:
            self.tray.terminate()
            self.tray.wait()
        self.x_server.terminate()
        self.x_server.wait()
        if self.service is not None:
            self.service.stop()
        self.home.cleanup(keep=keep_home)
        return code

    # --- looking -------------------------------------------------------------------------------

    def xdotool(self, *args, check=True):
        return subprocess.run(["xdotool", *map(str, args)], env=self.env(), capture_output=True, text=True,
                              check=check, timeout=30).stdout

    def windows(self, name=TITLE, visible=True):
        return search_windows(self.display, *(["--onlyvisible"] if visible else []), "--name", name)

    def geometry(self, window, gone_ok=False):
        """(x, y, width, height) of a window on the screen. A window listed a moment ago may have
        closed since (a box the program is taking down): with gone_ok that gives None."""
        answer = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(window)], env=self.env(),
                                capture_output=True, text=True, timeout=30)
        if answer.returncode != 0:
            if gone_ok:
                return None
            raise AssertionError("window %s has no geometry: %s" % (window, answer.stderr.strip()))
        values = {}
        for line in answer.stdout.splitlines():
            key, _, value = line.partition("=")
            values[key] = int(value) if value.lstrip("-").isdigit() else value
        return values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]

    def main_window(self):
        for window in self.windows():
            if self.width_of(window) == MAIN_WINDOW_WIDTH:
                return window
        return None

    def width_of(self, window):
        """A listed window's width, 0 once it has closed."""
        area = self.geometry(window, gone_ok=True)
        return area[2] if area is not None else 0

    def boxes(self):
        """The program's other visible windows that bear its title (its modal boxes)."""
        main = self.main_window()
        return [w for w in self.windows() if w != main and self.width_of(w) > 40]

    def tray_window(self):
        found = search_windows(self.display, "--onlyvisible", "--class", "trayer")
        return found[0] if found else None

    def tray_icon(self):
        """The program's icon docked in the tray host: the small window of the program's class
        that the host took in. A box's shadow on a composited display is small too, and of the
        program's class, but stands on the root window."""
        found = search_windows(self.display, "--onlyvisible", "--class", TITLE)
        small = [window for window in found if 0 < self.width_of(window) <= 40]
        on_root = {window.id for window in top_level_windows(self.display)} if small else set()
        return next((window for window in small if window not in on_root), None)

    def wait_for_docked_icon(self):
        """Waits until the tray host has docked the program's icon at its size."""
        self.wait_until(lambda: self.tray_icon_size() == (22, 22),
                        "the tray host never gave the icon its size: %s" % (self.tray_icon_size(),))

    def tray_icon_size(self):
        window = self.tray_icon()
        return self.geometry(window)[2:] if window is not None else None

    def tip_texts_at(self, x, y):
        """Rests the pointer at (x, y) on the screen until the program shows a tip, and returns
        the tip's texts."""
        self.xdotool("mousemove", x, y)
        self.wait_until(lambda: self.windows(name=TIP_TITLE), "no tip showed with the pointer resting at (%d, %d)" % (x, y))
        return [control["text"] for shown in self.layout() if shown["title"] == "tooltip" for control in shown["components"]]

    def wait_for_no_tip(self, when):
        self.wait_until(lambda: not self.windows(name=TIP_TITLE), "the tip stayed " + when)

    def menu_window(self):
        """The open popup menu (the toolkit names its window "menu"); None while none is open."""
        found = self.windows(name="^menu$")
        return found[0] if found else None

    def wait_until(self, condition, message, timeout=20.0):
        deadline = deadline_after(timeout)
        while time.monotonic() < deadline:
            value = condition()
            if value:
                return value
            time.sleep(0.1)
        raise AssertionError(message + "\n" + self.home.log_text()[-2500:])

    def program_cpu_seconds(self):
        """The processor time the program has used so far (all its threads, user and system)."""
        fields = Path("/proc/%d/stat" % self.process.pid).read_text().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def wait_while_working(self, condition, message, timeout, still=20.0):
        """wait_until for what the program works out itself (pictures it decodes, say), which on
        a busy machine takes as much longer as it gets less of the processors: waits as long as
        the program's processor time grows, and gives up once it has stood still for `still`
        seconds or after `timeout` in all (both stretched like every deadline)."""
        deadline, still_for = deadline_after(timeout), deadline_after(still) - time.monotonic()
        used, last_change = self.program_cpu_seconds(), time.monotonic()
        while time.monotonic() < deadline:
            value = condition()
            if value:
                return value
            time.sleep(0.1)
            if self.process.poll() is not None:
                raise AssertionError("%s (the program ended: %s)\n%s"
                                     % (message, self.process.returncode, self.home.log_text()[-2500:]))
            now_used = self.program_cpu_seconds()
            if now_used != used:
                used, last_change = now_used, time.monotonic()
            elif time.monotonic() - last_change > still_for:
                raise AssertionError("%s (the program stopped working: no processor time used for %.0f s)\n%s"
                                     % (message, still_for, self.home.log_text()[-2500:]))
        raise AssertionError(message + "\n" + self.home.log_text()[-2500:])

    def wait_for_log(self, text, after=0, timeout=30.0):
        return self.wait_until(lambda: text in self.home.log_text()[after:], "no log line '%s'" % text, timeout)

    def log_mark(self):
        return len(self.home.log_text())

    def program_caught_up(self):
        """Returns once the program's window thread has answered two requests for its layout
        made now, half a second apart: by then it has read the input that reached its windows
        before (its loop reads every ready descriptor in a turn, the display's among them, and
        events that an answer from the server left in Xlib's queue are read within a few
        tenths of a second)."""
        for turn in range(2):
            if turn:
                time.sleep(0.5)
            report = self.ask_for_layout()
            self.wait_until(report.exists, "the program never reported its layout")

    def taken_input(self, mark):
        """The first line the program logged since `mark` (a log_mark) on taking an input (a
        press, a key), once it has caught up with what reached it; None when none came."""
        self.program_caught_up()
        found = TAKEN_INPUT.search(self.home.log_text(), mark)
        return found.group(0) if found else None

    def lost_or_failed(self, step, given, mark, missing, effect, more=10.0, again=True):
        """Decides, once the input of a step (`given`: what it was) given after `mark` has
        shown no effect (`missing`: what lacks), whether the step may give it again. When the
        program logged that it took an input, it got this one and did nothing with it: the walk
        fails (InputIgnored), naming the step, the input and the line, unless effect() comes
        true within `more` seconds (the program was slow: True, the step is done, as no input
        follows a taken one). When no such line came the input never reached the program:
        False, and with `again` the second try is on record."""
        line = self.taken_input(mark)
        if line is None:
            if again:
                another_try(step, "%s, and the program logged taking no input since the %s" % (missing, given))
            return False
        if wait_for_condition(effect, more):
            return True
        raise InputIgnored("walk: %s: the program took the %s and did nothing with it (%s): %s\n%s"
                           % (step, given, missing, line.strip(), self.home.log_text()[-2500:]))

    def ignored(self, step, given, mark, missing):
        """Fails the walk after an input of a step that surely reached the program (it showed
        a first effect) came to nothing more, naming the line that logged its taking."""
        line = self.taken_input(mark)
        raise InputIgnored("walk: %s: the program took the %s and did nothing more with it (%s): %s\n%s"
                           % (step, given, missing, (line or "no line of its taking").strip(),
                              self.home.log_text()[-2500:]))

    # --- acting --------------------------------------------------------------------------------

    def click_in(self, window, x, y, button=1):
        self.xdotool("mousemove", "--window", window, x, y, "click", button)

    def click_at(self, x, y, button=1):
        self.xdotool("mousemove", x, y, "click", button)

    def key(self, *keys):
        self.xdotool("key", "--clearmodifiers", *keys)

    def key_on(self, window, *keys):
        """Keys for that window: with no window manager the keyboard follows the pointer."""
        self.xdotool("mousemove", "--window", window, 4, 4)
        self.key(*keys)

    # --- the menu ------------------------------------------------------------------------------

    def open_tray_menu(self, picture=None):
        """A right click on the tray icon. The menu opens beside the pointer; a quick click
        leaves it open (a button held longer and let go on its edge would close it)."""
        return self.open_menu(self.tray_icon(), 11, 11, picture)

    def open_header_menu(self, picture=None):
        return self.open_menu(self.main_window(), *HEADER_SPOT, picture)

    def open_menu(self, window, x, y, picture=None, tries=3):
        """Opens the menu with a right click and returns its window once its rows are drawn.
        A click that a busy machine lost on its way is given again: only while the program
        logged taking no input since. One it took (it logs "menu opened", a press) that leaves
        no menu open fails the walk."""
        step, given = "a right click to open the menu", "right click"
        mark = self.log_mark()
        opened = lambda: "menu opened" in self.home.log_text()[mark:]  # noqa: E731
        for attempt in range(tries):
            self.click_in(window, x, y, button=3)
            if wait_for_condition(opened, 10.0) or self.lost_or_failed(
                    step, given, mark, "the program logged no menu opened", opened, again=attempt + 1 < tries):
                break
        else:
            raise AssertionError("no menu opened after %d right clicks\n%s" % (tries, self.home.log_text()[-2500:]))
        if not wait_for_condition(lambda: self.menu_window() is not None, 20.0):
            self.ignored(step, given, mark, "the menu it logged as opened never showed")
        menu = self.menu_window()
        if not wait_for_condition(lambda: self.menu_window() == menu and self.menu_row_contrast(menu, QUIT) is not None,
                                  5.0):
            self.ignored(step, given, mark, "the menu closed before its rows were drawn")
        if picture:
            self.picture(picture, menu)
        if self.menu_window() != menu:
            self.ignored(step, given, mark, "the menu closed as its picture was taken")
        return menu

    def menu_row_contrast(self, menu, item):
        """How far an item's text stands out from its row's background (0 to 255), or None
        while the row is blank (not drawn yet, or the menu gone)."""
        try:
            width, _, pixel = self.pixels(menu)
        except NoDump:
            return None
        top = MENU_TOP + MENU_ROW * item
        level = lambda x, y: sum(pixel(x, y)) // 3  # noqa: E731
        background = level(width - 6, top + MENU_ROW // 2)
        contrast = max(abs(level(x, y) - background) for y in range(top + 3, top + MENU_ROW - 3) for x in range(8, width - 8))
        return contrast if contrast > 20 else None

    def menu_items_enabled(self, menu):
        """{item name: shown enabled}: a disabled item's text is drawn faint. Quit, always
        enabled, shows how an enabled row stands out."""
        contrasts = [self.menu_row_contrast(menu, item) for item in range(len(MENU_ITEMS))]
        if None in contrasts:
            raise AssertionError("a row of the menu is blank: %s" % contrasts)
        return {name: contrast > 0.6 * contrasts[QUIT] for name, contrast in zip(MENU_ITEMS, contrasts)}

    def choose(self, item):
        """Chooses an item of the open menu as a user does with the pointer on it: once the
        row shows highlighted, Return takes it (a click would be dropped in the menu's first
        quarter second)."""
        menu = self.wait_until(self.menu_window, "no menu is open")
        self.point_at(menu, item)
        self.wait_until(lambda: self.is_highlighted(menu, item), "the menu never highlighted %s" % MENU_ITEMS[item])
        self.key("Return")
        self.wait_until(lambda: self.menu_window() is None, "the menu stayed open after its choice")

    def point_at(self, menu, item):
        """Moves the pointer onto an item of the open menu (a held button stays down); nothing
        when the menu has gone meanwhile."""
        area = self.geometry(menu, gone_ok=True)
        if area is not None:
            self.xdotool("mousemove", "--window", menu, area[2] // 2, MENU_TOP + MENU_ROW * item + MENU_ROW // 2,
                         check=False)

    def is_highlighted(self, menu, item):
        """Whether the menu shows the item highlighted (False once it has gone): the right ends
        of the rows, beyond their text, differ between a highlighted row and another."""
        try:
            width, _, pixel = self.pixels(menu)
        except NoDump:
            return False
        middle = lambda row: MENU_TOP + MENU_ROW * row + MENU_ROW // 2  # noqa: E731
        return pixel(width - 6, middle(item)) != pixel(width - 6, middle((item + 2) % len(MENU_ITEMS)))

    def press_open_menu(self, window, x, y):
        """Opens the menu with the right button pressed at a point of the window and kept
        down, and returns the menu once its rows are drawn; the caller lets the button go
        (`xdotool("mouseup", 3)`). A press lost on its way is let go and given again, as
        open_menu() does with its click: only while the program logged taking no input since.
        One it took that leaves no menu open fails the walk."""
        step, given = "a right press to open the menu", "right press"
        tries = 3
        mark = self.log_mark()
        opened = lambda: "menu opened" in self.home.log_text()[mark:]  # noqa: E731
        for attempt in range(tries):
            self.xdotool("mousemove", "--window", window, x, y, "mousedown", 3)
            if wait_for_condition(opened, 10.0) or self.lost_or_failed(
                    step, given, mark, "the program logged no menu opened", opened, again=attempt + 1 < tries):
                break
            self.xdotool("mouseup", 3)
        else:
            raise AssertionError("no menu opened after %d presses\n%s" % (tries, self.home.log_text()[-2500:]))
        missing = None
        if not wait_for_condition(lambda: self.menu_window() is not None, 20.0):
            missing = "the menu it logged as opened never showed"
        else:
            menu = self.menu_window()
            if not wait_for_condition(
                    lambda: self.menu_window() == menu and self.menu_row_contrast(menu, QUIT) is not None, 5.0):
                missing = "the menu closed before its rows were drawn"
        if missing is not None:
            self.xdotool("mouseup", 3)  # no button left held for the steps after the failure
            self.ignored(step, given, mark, missing)
        return menu

    def dismiss_menu(self, tries=2):
        """Escape on the open menu until it has gone. The key goes to whatever has the keyboard
        when the program reads it: the menu while it is up, the box under it once it has gone.
        So another Escape is given only when the first has surely been lost (on a machine busy
        well past its cores one has gone unanswered), not merely while the program is slow to
        read it: one given too soon, read after the menu had closed, cancelled the report box
        under it. Nor is it given once the program logged taking an input since the first: then
        the walk fails."""
        menu = self.wait_until(self.menu_window, "no menu is open")
        mark = self.log_mark()
        gone = lambda: self.menu_window() is None  # noqa: E731
        for attempt in range(tries):
            try:
                self.key_on(menu, "Escape")
            except subprocess.CalledProcessError:
                pass  # the menu went meanwhile
            if wait_for_condition(gone, 30.0):
                return
            if "menu closed" in self.home.log_text()[mark:]:
                self.wait_until(gone, "the closed menu's window stayed")
                return
            if self.lost_or_failed("Escape on the menu", "Escape", mark,
                                   "the menu stayed open and the program logged no end of it", gone,
                                   again=attempt + 1 < tries):
                return
        raise AssertionError("the menu stayed open after %d Escapes\n%s" % (tries, self.home.log_text()[-2500:]))

    def close_any_menu(self):
        """Closes the menu or list left open, if one is (dismiss_menu())."""
        if self.menu_window() is not None:
            self.dismiss_menu()

    # --- controls, by the program's own layout -------------------------------------------------

    def layout(self):
        """The windows the program shows now, each with its components in painting order (see
        the program's layout report): kind, name, text, bounds and visible part on the screen,
        enabled, and "cut" ("clipped" or "shortened") where the text does not fit."""
        report = self.ask_for_layout()
        self.wait_until(report.exists, "the program never reported its layout")
        return json.loads(report.read_text())["windows"]

    def layout_answer_time(self, timeout=20.0):
        """How many seconds the program took to answer a request for its layout: the window's
        own thread writes the report, so this is how long that thread kept the window waiting.
        None when no answer came within `timeout` seconds (not stretched: this is the reading)."""
        report = self.ask_for_layout()
        start = time.monotonic()
        while not report.exists():
            if time.monotonic() - start > timeout:
                return None
            time.sleep(0.002)
        return time.monotonic() - start

    def ask_for_layout(self):
        """Asks the program for its layout report (a byte to `<report>.ask`); the report's path,
        where the answer appears."""
        report = self.home.layout_report
        report.unlink(missing_ok=True)
        ask = str(report) + ".ask"
        self.wait_until(lambda: os.path.exists(ask), "the program never listened for layout requests")
        fd = os.open(ask, os.O_WRONLY | os.O_NONBLOCK)
        try:
            os.write(fd, b"?")
        finally:
            os.close(fd)
        return report

    def controls(self, text=None, kind=None, window=None):
        """The shown components whose text is `text` (or contains it, given as a set of parts)
        and whose kind ends in `kind`; only those over the window `window` (an X window) when
        given. controls_where() also finds them by name and by what they lie in."""
        return self.controls_where(text=text, kind=kind, window=window)

    def control(self, text=None, kind=None, window=None):
        """The one shown control that controls() finds; fails when none or several are."""
        return self.control_where(text=text, kind=kind, window=window)

    @staticmethod
    def middle(control):
        """The middle of the visible part of a control, on the screen."""
        x, y, width, height = control["visible"]
        return x + width // 2, y + height // 2

    def click_control(self, text=None, kind=None, window=None, button=1):
        """A click in the middle of the visible part of a control found by control()."""
        self.click_control_where(text=text, kind=kind, window=window, button=button)

    def held_still(self, look, what, timeout=10.0, quiet=0.2, key=None):
        """What look() returns once two looks `quiet` seconds apart agree (compared by
        key(value) when given): animations and late paints are over. A time-out says what never
        held still."""
        same = key or (lambda value: value)
        last = look()
        deadline = deadline_after(timeout)
        while time.monotonic() < deadline:
            time.sleep(quiet)
            now = look()
            if same(now) == same(last):
                return now
            last = now
        raise AssertionError("%s never held still\n%s" % (what, self.home.log_text()[-2500:]))

    def settled_layout(self, timeout=10.0):
        """The layout once two reports a fifth of a second apart agree (an animation is over),
        the texts of running clocks left out: a clock's seconds change between two reports that
        take longer than its tick."""
        def still_part(windows):
            return [(shown["title"], [control for control, around in self.with_ancestry(shown)
                                      if not any(c["name"] in RUNNING_CLOCKS for c in around + [control])])
                    for shown in windows]
        return self.held_still(self.layout, "the layout", timeout, key=still_part)

    def cut_texts(self):
        """The shown texts that do not fit where they are shown (a scrolled view's rows aside)."""
        return [(shown["title"], control["kind"], control["text"], control["cut"])
                for shown in self.layout() for control in shown["components"]
                if control["cut"] and not control["scrolled"]]

    # --- text against what is behind it ----------------------------------------------------------

    # How far the area read around a text's ink reaches past it: the ends of its rows, three
    # pixels a side, are what is behind the text.
    INK_MARGIN = (4, 1)
    # The kinds of component that float over the rest of a window: tips, bubbles and dialogs.
    FLOATING = ("Tout", "Bubble", "Dialog")

    def text_readings(self, timeout=10.0, tries=20):
        """Every enabled text that the program paints and shows now, read on the screen once
        the texts hold still: [(window title, control, ink, Reading, bar)], one for each colour
        of a control's text (its "ink" in the layout), with the contrast it must reach (large
        text, 18 px bold and up, less). Disabled controls are left out, and so are those under
        a modal box (they take nothing, and the window is dimmed behind it) and a text of
        the main window under another of the program's windows (a box, a list): that one
        hides it. A reading counts only where its text stood alike in the layouts reported
        before and after the screen was read: an alternating status swaps its two texts every
        two seconds, and on a busy machine one reading of the whole screen can take longer, so
        a text that changed meanwhile is read again, from a single look between two layouts,
        until it has a reading of its own."""
        layout = self.settled_layout(timeout)
        readings = self.texts_read_in(layout, timeout)
        after = self.layout()
        if after == layout:
            return readings
        trusted = {}
        for _ in range(tries + 1):
            shown_after = self.shown_texts(after)
            stood = set(self.text_key(*text) for text in shown_after)
            for text, reading in zip(self.shown_texts(layout), readings):
                key = self.text_key(*text)
                if key in stood and key not in trusted:
                    trusted[key] = reading
            wanted = [self.text_key(*text) for text in shown_after]
            if all(key in trusted for key in wanted):
                return [trusted[key] for key in wanted]
            layout = self.layout()
            readings = self.texts_read_at_once([(title, control, ink) for title, control, ink, _ in self.shown_texts(layout)])
            after = self.layout()
        raise AssertionError("the texts never held still for one reading: %s"
                             % [key for key in wanted if key not in trusted])

    @staticmethod
    def text_key(title, control, ink, clock=False):
        """What must stay alike for a reading of one text to count: where and in what colour it
        is painted, and what it says (a running clock's words, and so its ink's width, change by
        design)."""
        if clock:
            return (title, control["kind"], control["name"], tuple(control["bounds"]), ink["colour"])
        return (title, control["kind"], control["name"], control["text"], tuple(control["bounds"]), ink["colour"],
                tuple(ink["bounds"]))

    def shown_texts(self, layout):
        """(window title, control, ink, whether it is a running clock's) of each text that
        text_readings() reads in a layout."""
        others = [shown["bounds"] for shown in layout if shown["bounds"][2] != MAIN_WINDOW_WIDTH]
        texts = []
        for shown in layout:
            components = shown["components"]
            for index, (control, around) in enumerate(self.with_ancestry(shown)):
                if not control["enabled"] or control.get("blocked"):
                    continue
                # What lies over the text: the program's other windows over the main window's,
                # and a bubble or dialog shown later over the window's own.
                covers = (others if shown["bounds"][2] == MAIN_WINDOW_WIDTH else []) + [
                    later["visible"] for later in components[index + 1:] if later["kind"].endswith(self.FLOATING)]
                clock = any(c["name"] in RUNNING_CLOCKS for c in around + [control])
                for ink in control.get("ink", []):
                    if not any(overlaps(ink["bounds"], cover) for cover in covers):
                        texts.append((shown["title"], control, ink, clock))
        return texts

    def texts_read_in(self, layout, timeout):
        """text_readings() of a layout the program reported."""
        texts = [(title, control, ink) for title, control, ink, _ in self.shown_texts(layout)]
        if not texts:
            return []
        screen_width, screen_height, _ = self.pixels()
        areas = [self.ink_area(ink, screen_width, screen_height) for _, _, ink in texts]
        # Only the texts need to hold still: a charger's lights go on blinking beside them.
        _, _, pixel = self.held_still(lambda: self.pixels(), "the texts on the screen", timeout,
                                      key=lambda seen: [seen[2](i, j) for x, y, w, h in areas
                                                        for j in range(y, y + h) for i in range(x, x + w)])
        return [self.text_reading(text, pixel, area) for text, area in zip(texts, areas)]

    def texts_read_at_once(self, texts):
        """Readings of `texts` [(window title, control, ink)] from one look at the screen."""
        width, height, pixel = self.pixels()
        return [self.text_reading(text, pixel, self.ink_area(text[2], width, height)) for text in texts]

    # How far a text's ink on the screen may stand from where the layout puts it (its glyphs'
    # outlines): anti-aliased edges fainter than what counts as ink.
    INK_PLACE_TOLERANCE = 2

    def reading_as_shown(self, key, timeout=10.0):
        """A reading of the text `key` names (text_key(..., clock=True)) from a look at the screen
        in which its ink stands where the layout reported before and after that look puts it.
        The program changes a text at once and paints it a moment later: on a busy machine a
        look has read, in the place of a status that had just replaced another, the other's
        pixels. None when the text showed no more while the time lasted."""
        deadline = deadline_after(timeout)
        shown_at_all = False
        while True:
            before = {self.text_key(title, control, ink, clock=True): (title, control, ink)
                      for title, control, ink, _ in self.shown_texts(self.layout())}
            if key in before:
                shown_at_all = True
                width, height, pixel = self.pixels()
                after = set(self.text_key(title, control, ink, clock=True)
                            for title, control, ink, _ in self.shown_texts(self.layout()))
                text = before[key]
                area = self.ink_area(text[2], width, height)
                if key in after and self.ink_stands_in_place(pixel, area, text[2]["bounds"]):
                    return text_contrast(pixel, area)
            if time.monotonic() > deadline:
                if not shown_at_all:
                    return None
                raise AssertionError("the screen never showed %s where the layout put it\n%s"
                                     % (key, self.home.log_text()[-2500:]))
            time.sleep(0.2)

    @classmethod
    def ink_stands_in_place(cls, pixel, area, bounds):
        """True when the ink in `area` reaches each edge of `bounds` (x, y, width, height) and
        goes no further, within INK_PLACE_TOLERANCE: another text painted there (the one it
        replaced, wider or narrower) does not."""
        extent = ink_extent(pixel, area)
        if extent is None:
            return False
        x, y, w, h = bounds
        return all(abs(seen - wanted) <= cls.INK_PLACE_TOLERANCE
                   for seen, wanted in zip(extent, (x, y, x + w - 1, y + h - 1)))

    def ink_area(self, ink, screen_width, screen_height):
        """The area read for a text's ink: its bounds, with a margin of what is behind it."""
        dx, dy = self.INK_MARGIN
        x, y, w, h = ink["bounds"]
        return clipped((x - dx, y - dy, w + 2 * dx, h + 2 * dy), screen_width, screen_height)

    @staticmethod
    def text_reading(text, pixel, area):
        title, control, ink = text
        return (title, control, ink, text_contrast(pixel, area), LARGE_TEXT if ink.get("large") else NORMAL_TEXT)

    # --- pictures ------------------------------------------------------------------------------

    def pixels(self, window=None):
        """(width, height, pixel(x, y) -> (r, g, b)) of a window (None: the whole screen) as it
        shows now."""
        return xwd_pixels(self.xwd(window))

    def painted(self, window, timeout=10.0, area=None):
        """Waits until a window (or only `area` of it: x, y, width, height) shows more than one
        colour. A window the X server has mapped but the program not yet painted is one flat
        colour (black) and holds still like a painted one: on a busy machine the first paint
        comes late, and may cover only the part of the window that asked for it first."""
        def look():
            width, height, pixel = self.pixels(window)
            x, y, w, h = area if area is not None else (0, 0, width, height)
            step = 1 if area is not None else 4
            return len({pixel(i, j) for j in range(y, y + h, step) for i in range(x, x + w, step)}) > 1
        self.wait_until(look, "the window %s was never painted%s" % (window, " in %s" % (area,) if area else ""),
                        timeout)

    def settled_pixels(self, window, area, timeout=10.0):
        """Like pixels(), once `area` (x, y, width, height) of the window, which shows text, is
        painted and holds still: two looks a fifth of a second apart agree, so animations and
        late paints are over."""
        if window is not None:
            self.painted(window, timeout, area)
        return xwd_pixels(self.still_dump(window, area, "the window %s in %s" % (window, area), timeout))

    def still_dump(self, window, area, what, timeout=10.0, quiet=0.2, first=None, leave_out=()):
        """The window's dump (None: the screen's) once `area` of it (None: all of it) holds still:
        two dumps `quiet` seconds apart show it alike, the areas `leave_out` (x, y, width,
        height in the window) aside. A running clock changes by design: the first time two dumps
        differ, the clocks the layout shows over the window are left out too, so one that ticks
        between two looks (a look can take longer than its tick on a busy machine) is not taken
        for a paint still to come. `first`: a dump already taken. A time-out says what never
        held still."""
        leave_out = list(leave_out)
        clocks_left_out = False
        last = self.xwd(window) if first is None else first
        deadline = deadline_after(timeout)
        while time.monotonic() < deadline:
            time.sleep(quiet)
            now = self.xwd(window)
            if dump_part(now, area, leave_out) == dump_part(last, area, leave_out):
                return now
            if not clocks_left_out:
                clocks_left_out = True
                leave_out += self.running_clocks(window)
                if dump_part(now, area, leave_out) == dump_part(last, area, leave_out):
                    return now
            last = now
        raise AssertionError("%s never held still\n%s" % (what, self.home.log_text()[-2500:]))

    def running_clocks(self, window=None):
        """The areas (x, y, width, height) of the running clocks shown over the window, in its
        coordinates (on the screen for None)."""
        left, top = self.geometry(window)[:2] if window is not None else (0, 0)
        return [(x - left, y - top, width, height) for name in RUNNING_CLOCKS
                for x, y, width, height in (c["visible"] for c in self.controls_where(name=name, window=window))]

    def picture(self, name, window=None):
        """Saves a window (or the whole screen) as <pictures>/<name>.png; no-op without a folder."""
        if self.pictures is None:
            return None
        self.pictures.mkdir(parents=True, exist_ok=True)
        path = self.pictures / (name + ".png")
        path.write_bytes(xwd_to_png(self.xwd(window)))
        return path

    # --- more steps: waits, typing, lists and the drawer (shared by the screens' walks) --------

    # The main window's height with its drawer shut and open.
    DRAWER_SHUT_HEIGHT, DRAWER_OPEN_HEIGHT = 117, 446

    def wait_for_value(self, read, accept, what, timeout=20.0):
        """Reads read() every tenth of a second until accept(value) holds and returns the value;
        a wait that runs out says what it waited for and the value it saw last."""
        deadline = deadline_after(timeout)
        while True:
            value = read()
            if accept(value):
                return value
            if time.monotonic() >= deadline:
                raise AssertionError("%s; seen last: %r\n%s" % (what, value, self.home.log_text()[-2500:]))
            time.sleep(0.1)

    def wait_for_match(self, pattern, after=0, timeout=30.0):
        """The first match of the regular expression in the log from `after` (a log_mark) on,
        once there is one."""
        expression = re.compile(pattern)
        return self.wait_until(lambda: expression.search(self.home.log_text(), after),
                               "no log line matching '%s'" % pattern, timeout)

    def wait_for_main_window(self):
        return self.wait_until(self.main_window, "the main window never showed")

    def type_text(self, text, delay=80):
        """Types the text into whatever has the keyboard, a key every `delay` milliseconds."""
        self.xdotool("type", "--delay", delay, text)

    def focus(self, window):
        """Gives the window the keyboard: with no window manager nothing else does."""
        self.xdotool("windowfocus", "--sync", window)

    def xwd(self, window=None, timeout=10.0):
        """The window (None: the whole screen) as xwd dumps it. The X server refuses to read a
        window that is not wholly shown at that moment (a busy machine has caught one between
        two steps of its drawing), so a refused dump is asked again while the window exists;
        one that went, or a refusal that lasts, fails with xwd's own words."""
        target = ["-id", str(window)] if window is not None else ["-root"]
        deadline = deadline_after(timeout)
        while True:
            dump = subprocess.run(["xwd", "-silent", *target], env=self.env(), capture_output=True, timeout=30)
            if dump.returncode == 0:
                return dump.stdout
            gone = window is not None and self.geometry(window, gone_ok=True) is None
            if gone or time.monotonic() >= deadline:
                raise NoDump("no dump of %s%s: %s\n%s" % (
                    "the screen" if window is None else "window %s" % window, " (it went)" if gone else "",
                    dump.stderr.decode(errors="replace").strip(), self.home.log_text()[-2500:]))
            time.sleep(0.1)

    # A colour no window of the program paints, for the desktop behind it.
    DESKTOP_COLOUR = (0, 255, 0)
    # How far into each corner the samples reach: the pixels (i, j) from the corner with
    # i + j <= CORNER_REACH lie outside a corner rounded by the window's 10-pixel radius.
    CORNER_REACH = 2

    def paint_desktop(self):
        """Paints the desktop behind the program's windows in DESKTOP_COLOUR."""
        paint_desktop(self.display, self.DESKTOP_COLOUR)

    def corners_hiding_the_desktop(self, window):
        """The screen's pixels at the window's four rounded corners, outside their rounding,
        that do not show the desktop painted by paint_desktop(), as [(x, y, colour)]. Read
        from a dump of the whole screen, as it shows: a dump of the window alone is the
        window's own rectangle whatever its shape."""
        x, y, width, height = self.geometry(window)
        _, _, pixel = self.pixels()
        samples = [(x + i if left else x + width - 1 - i, y + j if top else y + height - 1 - j)
                   for left in (True, False) for top in (True, False)
                   for i in range(self.CORNER_REACH + 1) for j in range(self.CORNER_REACH + 1 - i)]
        return [(i, j, pixel(i, j)) for i, j in samples if pixel(i, j) != self.DESKTOP_COLOUR]

    def area_pixels(self, area, window=None):
        """The colours of an area (x, y, width, height) of a window (None: the screen), row by row."""
        _, _, pixel = xwd_pixels(self.xwd(window))
        x, y, width, height = area
        return [[pixel(i, j) for i in range(x, x + width)] for j in range(y, y + height)]

    def area_snapshot(self, area, window=None):
        """An area (x, y, width, height) of a window (None: the screen) as it shows now, as the
        raw bytes of its rows: equal snapshots show the same (quicker than its pixels)."""
        return dump_part(self.xwd(window), area)

    def wait_for_change(self, area, before, what, window=None, timeout=10.0, leave_out=()):
        """Waits until `area` of the window (None: the screen) shows other than it did in
        `before` (a dump of it, xwd()), then until it holds still (still_dump()); the areas
        `leave_out` of the window are aside in both."""
        def changed():
            now = self.xwd(window)
            return now if dump_part(now, area, leave_out) != dump_part(before, area, leave_out) else None
        last = self.wait_until(changed, what, timeout)
        self.still_dump(window, area, "%s: the area %s" % (what, area), timeout, first=last, leave_out=leave_out)

    def click_and_see(self, window, point, area, what):
        """Clicks a point of the window and waits until `area` of it shows the change the click
        makes and holds still: a click's effect, where the program logs nothing about it."""
        before = self.xwd(window)
        self.click_in(window, *point)
        self.wait_for_change(area, before, what, window)

    def show_tab(self, window, button, tab, area):
        """Shows a tab of the open window with its side-menu button (both by their names) and
        returns once the program's layout shows the tab and `area` of the window, where the tabs
        show, has been drawn anew (when another tab was in view) and holds still. A tab is
        known by its layout, not by its pixels alone: a tab with a running clock never holds
        still as a whole, and a clock's tick is no other tab. The clocks of both tabs are left
        out of the looks."""
        def shown():
            return self.controls_where(name=tab, kind="Tab", window=window)
        in_view = shown()
        leave_out = self.running_clocks(window)
        before = self.xwd(window)
        self.click_control_where(name=button)
        self.wait_until(shown, "the %s tab never showed" % tab)
        leave_out += self.running_clocks(window)
        what = "the %s tab never showed" % tab
        if in_view:
            self.still_dump(window, area, what, leave_out=leave_out)
        else:
            self.wait_for_change(area, before, what, window, leave_out=leave_out)

    def wait_for_pass_end(self, after, timeout=60.0):
        """Waits until the pass the program began on a device after `after` (a log_mark) is over.
        While it runs the window may look ready and still drop a click: the drawer button, say,
        is enabled only once the tabs have read the device."""
        self.wait_for_log("Back from processNewDevice()", after, timeout)

    def open_drawer(self, button):
        """Opens the drawer with its button (where it stands in the shut window) and waits
        until it has slid open; returns the main window. Called once the device's pass is over
        (wait_for_pass_end): a pass that uploads shuts the drawer, and one that does not leaves
        it as it was (then open already, it is left so). The drawer opens once the member's
        profile is fresh (five seconds at most) and slides for 0.4 s."""
        window = self.wait_for_main_window()
        height = lambda: self.geometry(window)[3]  # noqa: E731
        if self.wait_for_value(height, lambda h: h in (self.DRAWER_SHUT_HEIGHT, self.DRAWER_OPEN_HEIGHT),
                               "the drawer never came to rest") == self.DRAWER_SHUT_HEIGHT:
            self.click_in(window, *button)
            self.wait_for_value(height, lambda h: h == self.DRAWER_OPEN_HEIGHT, "the drawer never opened", timeout=15)
        # The window's foot holds still (a body may go on moving above it: a charger's LEDs).
        self.settled(window, (0, self.DRAWER_OPEN_HEIGHT - 40, MAIN_WINDOW_WIDTH, 40))
        return window

    def list_runs(self, menu):
        """The long runs of one colour down an open list's right edge, beyond its entries'
        text, as (brightness, first row, last row): the entries' fill and the highlight. None
        once the list is gone."""
        try:
            width, height, pixel = xwd_pixels(self.xwd(menu))
        except NoDump:
            return None
        column = [pixel(width - 4, y) for y in range(height)]
        runs, start = [], 0
        for y in range(1, height + 1):
            if y == height or column[y] != column[start]:
                if y - start >= 8:
                    runs.append((sum(column[start]), start, y - 1))
                start = y
        return runs

    # A list's entries are filled near white, its highlighted entry mid-grey: a run of one
    # colour whose channels add up to less than this is the highlight, more the fill.
    LIST_HIGHLIGHT_BELOW = 3 * 200

    def list_highlight(self, menu):
        """The rows (first, last) of an open list's highlighted entry, in the list window, or
        None while none is highlighted."""
        highlights = [run for run in self.list_runs(menu) or [] if run[0] < self.LIST_HIGHLIGHT_BELOW]
        if not highlights:
            return None
        _, first, last = min(highlights)
        return first, last

    def open_list(self, point, window=None):
        """Opens a chooser's list with a click on it (in the window, or on the screen without
        one) and returns the list's window once it is drawn (a window not drawn yet shows
        black)."""
        if window is None:
            self.click_at(*point)
        else:
            self.click_in(window, *point)
        menu = self.wait_until(self.menu_window, "the list never opened")
        self.wait_for_value(lambda: self.list_runs(menu), lambda runs: runs and max(runs)[0] > 0,
                            "the list was never drawn")
        return menu

    def choose_in_list(self, window, point):
        """Chooses the entry of the open list at `point` of the window as a user does: the
        pointer on it, then Return once the list shows it highlighted (a click in the list's
        first quarter second would be dropped). Returns once the window has drawn what the
        choice changed: a click that comes while it still works on it can be lost."""
        menu = self.wait_until(self.menu_window, "no list is open")
        self.move_pointer(window, *point)
        row = point[1] + self.geometry(window)[1] - self.geometry(menu)[1]
        self.wait_for_value(lambda: self.list_highlight(menu), lambda rows: rows and rows[0] <= row <= rows[1],
                            "the list never highlighted its entry at row %d" % row)
        self.close_list("Return")
        self.settled(window)

    def close_list(self, key, tries=3):
        """Ends the open list with a key (Return takes the highlighted entry) and waits until it
        is gone. On a machine busy well past its cores a list has stayed open after its key,
        with nothing logged, as if the key never came: the key is given again only while that
        same list is still open seconds later, never once it has gone (the key would then go to
        the window), nor once the program logged taking an input since the first (then the walk
        fails)."""
        menu = self.wait_until(self.menu_window, "no list is open")
        mark = self.log_mark()
        gone = lambda: self.menu_window() is None  # noqa: E731
        for attempt in range(tries):
            self.key(key)
            if wait_for_condition(gone, 5.0):
                return
            # One look decides: a list that closes just now is gone, not another one.
            now = self.menu_window()
            if now is None:
                return
            if now != menu:
                raise AssertionError("another list opened after %s\n%s" % (key, self.home.log_text()[-2500:]))
            if self.lost_or_failed("%s on the list" % key, key, mark, "the same list stayed open", gone,
                                   again=attempt + 1 < tries):
                return
        raise AssertionError("the list stayed open after %d presses of %s\n%s"
                             % (tries, key, self.home.log_text()[-2500:]))

    def move_in_list(self, downs, tries=3):
        """Moves the open list's highlight `downs` entries down with the keys, each step once the
        list showed the one before it. On a machine busy well past its cores a Down has gone
        unanswered, as a list's closing key has (close_list()): it is given again only while that
        same list still shows its highlight where it was seconds later, and the program logged
        taking no input since the first (else the walk fails)."""
        menu = self.wait_until(self.menu_window, "no list is open")
        for _ in range(downs):
            before = self.list_highlight(menu)
            moved = lambda: self.list_highlight(menu) not in (None, before)  # noqa: E731
            mark = self.log_mark()
            for attempt in range(tries):
                self.key("Down")
                if wait_for_condition(moved, 5.0):
                    break
                if self.menu_window() != menu:
                    raise AssertionError("the list closed after Down\n" + self.home.log_text()[-2500:])
                if self.lost_or_failed("Down on the list", "Down", mark, "the highlight stayed at %s" % (before,), moved,
                                       again=attempt + 1 < tries):
                    break
            else:
                raise AssertionError("the list's highlight never moved down from %s after %d presses of Down\n%s"
                                     % (before, tries, self.home.log_text()[-2500:]))
        return menu

    def move_pointer(self, window, x, y):
        """Moves the pointer to a point of the window without a click: onto an entry, or away
        from a button whose look it would change."""
        self.xdotool("mousemove", "--window", window, x, y)
    # --- more steps: starting later, waiting for states, boxes, the drawer -----------------------

    def start_program(self, *program_args, wait=True, timeout=30.0, launcher=(), **environment):
        """Starts the program in the walk's home on its display, with the walk's own arguments
        before `program_args` and its language; with `wait`, until this run waits for a device.
        It is the walk's program from then on (close() stops it) unless the walk's program still
        runs: a second start, which the caller sees to. `launcher`: see IsolatedHome.start.
        Returns the process."""
        mark = self.log_mark()
        process = self.home.start(*self.standard_args, *program_args, DISPLAY=self.display, launcher=launcher,
                                  **{**self.environment, **self.locale, **environment})
        if getattr(self, "process", None) is None or self.process.poll() is not None:
            self.process = process
        if wait and not wait_for_condition(lambda: "waiting for device" in self.home.log_text()[mark:], timeout):
            raise RuntimeError("the program never waited for a device:\n" + self.home.log_text()[-2000:])
        return process

    def settled(self, window=None, area=None, timeout=10.0, quiet=0.2):
        """Like pixels(), once a window (None: the screen), or only `area` (x, y, width, height)
        of it, holds still: two looks `quiet` seconds apart agree, so the paints after the last
        step are over, and an animation that pauses for less than `quiet` is too."""
        if area is not None:
            return self.settled_pixels(window, area, timeout)
        if window is not None:
            self.painted(window, timeout)
        return xwd_pixels(self.still_dump(window, None, "the window %s" % window, timeout, quiet))

    def settled_picture(self, name, window=None, area=None):
        """Waits until the window (or `area` of it) holds still, then saves its picture as
        picture() does. The wait is there with no folder too: a step of the walk."""
        self.settled(window, area)
        if self.read_cut_texts:
            self.cut_texts_seen.extend((name,) + cut for cut in self.cut_texts())
        return self.picture(name, window)

    def click_for_change(self, window, x, y, timeout=20.0):
        """Clicks in a window and waits until the window shows something else and then holds
        still: the click's answer drawn (a page turned, a list opened)."""
        before = self.xwd(window)
        self.click_in(window, x, y)
        self.wait_until(lambda: self.xwd(window) != before,
                        "the window %s did not change after a click at (%d, %d)" % (window, x, y), timeout)
        self.settled(window)

    def wait_for_box(self, timeout=20.0):
        """The program's open box (its first), once it shows and holds still."""
        box = self.wait_until(self.boxes, "no box opened", timeout)[0]
        self.settled(box)
        return box

    def box_results(self, text_key, after=0):
        """The results logged as the alert box with this text key closed, since `after`."""
        return [int(line.rsplit(" ", 1)[1]) for line in self.home.log_text()[after:].splitlines()
                if "alert closed: " + text_key + " result " in line]

    def answer_box_with_key(self, text_key, key, after=0, timeout=40.0):
        """Waits for the alert box with this text key and answers it with a key (Return: its
        rightmost button, Escape: the one left of it); returns the results logged as it closed.
        A box takes the keyboard a moment after it shows: the key is given again while the box
        stays open, and never once it has closed."""
        self.wait_for_log("alert shown: " + text_key, after, timeout)
        box = self.wait_for_box()
        deadline = deadline_after(20)
        while not self.box_results(text_key, after):
            if time.monotonic() > deadline:
                raise AssertionError("the box %s took no %s\n%s" % (text_key, key, self.home.log_text()[-2500:]))
            try:
                self.key_on(box, key)
            except subprocess.CalledProcessError:
                pass  # the box closed meanwhile
            wait_for_condition(lambda: self.box_results(text_key, after), 1.0)
        return self.box_results(text_key, after)

    # --- controls by their names, by the catalogue's texts, and steps that click them ----------

    def language_code(self):
        """The code of the catalogue the program shows its texts from ("en", "de", "ja"...), as
        it logged it at its start: the locale the walk runs in decides it."""
        return self.wait_for_match(r"locale = (\S+)\n").group(1)

    def translated(self, key):
        """The text the program shows for a key of its catalogue in the language it runs in,
        read from the catalogues the program reads (English where its own lacks the key): a
        control is found by it in every language."""
        catalogue = gettext.translation("vornlinkora", localedir=str(BIN_DIR / "mo"),
                                        languages=[self.language_code(), "en"], fallback=True)
        return catalogue.gettext(key)

    def translated_parts(self, key):
        """The fixed parts of a catalogue text with places (%s) for values, as a set: the texts
        the program filled in contain them all (controls() takes such a set)."""
        return {part.strip() for part in self.translated(key).split("%s") if part.strip()}

    def controls_where(self, name=None, text=None, kind=None, window=None, inside=None):
        """Like controls(), also by the component's name, and only those inside a shown
        component named `inside` or of that kind (a tab, a box)."""
        found = []
        area = self.geometry(window) if window is not None else None
        for shown in self.layout():
            if area is not None and shown["bounds"][:2] != list(area[:2]):
                continue
            for control, around in self.with_ancestry(shown):
                if ((name is None or control["name"] == name) and (kind is None or control["kind"].endswith(kind))
                        and (inside is None or any(inside == c["name"] or c["kind"].endswith(inside) for c in around))
                        and (text is None or (all(part in control["text"] for part in text) if isinstance(text, set)
                                              else control["text"] == text))):
                    found.append(control)
        return found

    @staticmethod
    def with_ancestry(shown):
        """(component, the components it lies in, outermost first) for each component of one
        window of the layout, in painting order."""
        around = []
        for control in shown["components"]:
            del around[control["depth"]:]
            yield control, list(around)
            around.append(control)

    def control_where(self, name=None, text=None, kind=None, window=None, inside=None, timeout=20.0):
        """The one shown control that controls_where() finds, once one shows; fails when none
        shows or several do."""
        found = self.wait_until(lambda: self.controls_where(name, text, kind, window, inside),
                                "no control named %r, text %r, kind %r inside %r is shown" % (name, text, kind, inside),
                                timeout)
        if len(found) > 1:
            raise AssertionError("%d controls named %r, text %r, kind %r inside %r: %s"
                                 % (len(found), name, text, kind, inside, found))
        return found[0]

    def click_control_where(self, name=None, text=None, kind=None, window=None, inside=None, button=1):
        """A click in the middle of the visible part of the control control_where() finds;
        returns the control."""
        control = self.control_where(name, text, kind, window, inside)
        self.click_at(*self.middle(control), button)
        return control

    def window_spot(self, window, control):
        """The middle of a control's visible part in the window's coordinates: for the steps
        that take a point of a window (open_drawer, click_and_see, open_list...)."""
        x, y = self.middle(control)
        left, top = self.geometry(window)[:2]
        return x - left, y - top

    def open_drawer_with_its_button(self):
        """open_drawer() with the drawer button found in the program's layout by its name, once
        the drawer is at rest (after an upload it may still slide shut)."""
        window = self.wait_for_main_window()
        self.wait_for_value(lambda: self.geometry(window)[3],
                            lambda height: height in (self.DRAWER_SHUT_HEIGHT, self.DRAWER_OPEN_HEIGHT),
                            "the drawer never came to rest")
        return self.open_drawer(self.window_spot(window, self.control_where(name="MainWindow::drawer-button")))

    def click_until_taken(self, click, taken, tries=3, timeout=10.0, aimed_at=None):
        """click(), given again while taken() has not come true within `timeout` (stretched), at
        most `tries` times: on a machine busy past its cores a click has been lost before the
        program got it. It is given again only while the program logged taking no input since
        the first: a click it took and showed no sign of fails the walk. taken() must tell a
        click the program got, so that none is given after it. The caller then waits for what
        the click does, with its own message.
        `aimed_at` names the kind of control aimed at where that control turns into another by
        itself (the status panel alternates a button with a text): a press the program logged
        on a component of another kind met what the control had turned into, and the click is
        given again, on record with the line that proves it."""
        mark = self.log_mark()
        for attempt in range(tries):
            click()
            if wait_for_condition(taken, timeout):
                return
            missed = self.pressed_elsewhere(mark, aimed_at) if aimed_at else None
            if missed is not None:
                line, mark = missed
                if attempt + 1 < tries:
                    another_try("a click", "the program took it on another component than the %s aimed at, "
                                           "which had turned into it: %s" % (aimed_at, line.strip()))
                continue
            if self.lost_or_failed("a click", "click", mark, "the program showed no sign of it within %g s" % timeout,
                                   taken, more=timeout, again=attempt + 1 < tries):
                return

    def pressed_elsewhere(self, mark, kind):
        """(the line, the log mark after it) when the first input the program logged taking
        since `mark` is a press on a component of another kind than `kind`; else None."""
        self.program_caught_up()
        found = TAKEN_INPUT.search(self.home.log_text(), mark)
        if found is None:
            return None
        pressed = PRESSED_ON.search(found.group(0))
        if pressed is None or pressed.group(1) == kind:
            return None
        return found.group(0), found.end()

    def open_version_box(self):
        """Opens the version box with a click on the version label of the window's foot and
        returns the box once it shows."""
        self.click_until_taken(lambda: self.click_control(text={"6."}, kind="VornLabelButton"), self.boxes)
        return self.wait_until(self.boxes, "the version box never opened")[0]

    def unplug_and_wait(self, scenario, timeout=30.0):
        """Unplugs a simulated device and waits until the window has let it go."""
        mark = self.log_mark()
        unplug(self.home, scenario)
        self.wait_for_log("setState NoDevice", mark, timeout)

    def box_buttons(self, box):
        """The buttons along a box's bottom edge, from left to right."""
        return sorted(self.wait_until(lambda: self.controls_where(kind="VornDialogButton", window=box),
                                      "the box %s shows no buttons" % box), key=lambda c: c["bounds"][0])

    def click_box_control(self, box, which="right"):
        """Clicks one of a box's buttons found in the program's layout by its place in their
        row: "right" the rightmost, "second" the one left of it,
        "left" the leftmost, "middle" the one in the middle of the box."""
        buttons = self.box_buttons(box)
        if which == "middle":
            x, _, width, _ = self.geometry(box)
            chosen = min(buttons, key=lambda button: abs(self.middle(button)[0] - (x + width // 2)))
        else:
            place = {"right": -1, "second": -2, "left": 0}[which]
            if len(buttons) < -place:
                raise AssertionError("the box %s has no %s button: %s" % (box, which, buttons))
            chosen = buttons[place]
        self.click_at(*self.middle(chosen))

    def close_box(self, box, which="right", tries=3):
        """Clicks the box's button that closes it (as click_box_control() finds it) and waits
        until the box has gone. Twice a machine busy well past its cores left a version box
        open after the click, with nothing logged, as if the click came before the box took
        input: the button is clicked again while the box is still there, found afresh each
        time, and never once the box has gone, nor once the program logged taking an input
        since the first: then the walk fails."""
        mark = self.log_mark()
        gone = lambda: box not in self.boxes()  # noqa: E731
        for attempt in range(tries):
            if gone():
                return
            try:
                self.click_box_control(box, which)
            except AssertionError:
                pass  # the box went between the look and the click
            if wait_for_condition(gone, 5.0) or self.lost_or_failed(
                    "a click on the box's %s button" % which, "click", mark, "the box stayed open", gone,
                    again=attempt + 1 < tries):
                return
        raise AssertionError("the box %s stayed open after %d clicks on its %s button\n%s"
                             % (box, tries, which, self.home.log_text()[-2500:]))

    def list_entries(self, menu):
        """An open list's entries in the program's layout, from the top."""
        bounds = list(self.geometry(menu)[:2])
        for shown in self.layout():
            if shown["bounds"][:2] == bounds:
                return sorted((c for c in shown["components"] if c["kind"].endswith("ItemComponent")),
                              key=lambda c: c["bounds"][1])
        return []

    def choose_list_entry(self, window, combo, index):
        """Opens a chooser's list (a control found in the layout) and chooses its entry
        `index` (from the top) as choose_in_list() does."""
        menu = self.open_list(self.window_spot(window, combo), window)
        entries = self.wait_until(lambda: self.list_entries(menu)[index:], "the list has no entry %d" % index)
        self.choose_in_list(window, self.window_spot(window, entries[0]))

    def window_at(self, x, y):
        """The top-level window that the screen shows at (x, y), the one a click there reaches
        (a box, the main window, another client's); the pointer is moved there."""
        self.xdotool("mousemove", x, y)
        found = dict(line.split("=", 1) for line in self.xdotool("getmouselocation", "--shell").splitlines() if "=" in line)
        return int(found["WINDOW"])




def dump_part(dump, area=None, leave_out=()):
    """The raw bytes of the rows of `area` (x, y, width, height; None: all) of an xwd dump, the
    areas `leave_out` blanked: equal parts show the same (quicker than comparing pixels)."""
    fields = struct.unpack(">25I", dump[:100])
    header_size, bits_per_pixel, bytes_per_line, colours = fields[0], fields[11], fields[12], fields[19]
    rows = dump[header_size + 12 * colours:]
    step = bits_per_pixel // 8
    x, y, width, height = area if area is not None else (0, 0, fields[4], fields[5])
    part = bytearray()
    for j in range(y, y + height):
        row = bytearray(rows[j * bytes_per_line + x * step:j * bytes_per_line + (x + width) * step])
        for left, top, across, down in leave_out:
            start, end = max(left, x), min(left + across, x + width)
            if top <= j < top + down and start < end:
                row[(start - x) * step:(end - x) * step] = bytes((end - start) * step)
        part += row
    return bytes(part)


def run_steps(test, steps):
    """Runs the steps of one walk that build on each other, (name, function) in order, each as a
    subtest of `test`. A step that fails leaves the program as the later ones do not expect it:
    they are skipped, naming the step that failed, so that one failure reads as one."""
    failed = None
    for name, step in steps:
        with test.subTest(name):
            if failed is not None:
                test.skipTest("the step %r before it failed" % failed)
            try:
                step()
            except unittest.SkipTest:
                raise
            except Exception:
                failed = name
                raise


class SharedProgramRun(unittest.TestCase):
    """A test class whose tests share one program run: the class sets `walk` up in its
    setUpClass (what it does after the walk stands, inside setting_up()), and each test reads
    the log and the service's requests from its own start. The run's home is kept, as a failed
    test's is, when one of its tests failed or its set-up did."""

    walk = None
    # Set once a test of the class failed.
    failed = False

    @classmethod
    @contextlib.contextmanager
    def setting_up(cls):
        """Around the rest of a setUpClass once `walk` stands: a set-up that fails closes the
        walk (unittest then runs no tearDownClass) and keeps its home; a skip keeps nothing."""
        try:
            yield
        except unittest.SkipTest:
            cls.walk.close()
            raise
        except BaseException:
            cls.walk.close(keep_home=True)
            raise

    @classmethod
    def tearDownClass(cls):
        cls.walk.close(keep_home=cls.failed)

    def setUp(self):
        self.addCleanup(self.note_failure)
        self.log_start = self.walk.log_mark()
        self.requests_before = len(self.walk.service.control.requests()) if self.walk.service is not None else 0

    def note_failure(self):
        if failed_so_far(self):
            type(self).failed = True

    def tearDown(self):
        # A test that failed with a menu or a list open would leave the program blocked by it
        # for the tests after it, which would fail on that alone.
        self.walk.close_any_menu()

    def log(self):
        """The log since the test began."""
        return self.walk.home.log_text()[self.log_start:]

    def calls(self, service):
        """What reached the member service's `service` since the test began."""
        return [r for r in self.walk.service.control.requests()[self.requests_before:]
                if r.get("service") == service]
