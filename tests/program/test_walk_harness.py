"""The walks' own equipment, where a busy machine's timing could change what a walk does: the
keys of the X server the walks start and its keeping of a client that connects as the last
other one leaves, the reading of texts that change while the screen is read,
the tests' time limits, which stretch as their deadlines do, and the homes of walks that failed or
were stopped at their time limit, kept for a look."""

import contextlib
import ctypes
import ctypes.util
import io
import json
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time
import types
import unittest
from pathlib import Path

from programrun import BIN_DIR, TIME_FACTOR, deadline_after, start_x_server, stop, wait
from windowwalk import MAIN_WINDOW_WIDTH, TITLE, InputIgnored, Walk

# Xlib's numbers for what the test asks of the server.
KEY_PRESS, MAP_NOTIFY = 2, 19
KEY_PRESS_MASK, STRUCTURE_NOTIFY_MASK = 1 << 0, 1 << 17
REVERT_TO_PARENT, CURRENT_TIME = 2, 0
# Longer than any repeat delay an X server starts with (660 ms for Xvfb).
HELD_DOWN = 1.5


class XClient:
    """The least of Xlib, through ctypes: one window that takes the keyboard and counts keys."""

    def __init__(self, display):
        self.x = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XCreateSimpleWindow.restype = ctypes.c_ulong
        self.x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + \
            [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
        for name, arguments in (("XSelectInput", [ctypes.c_ulong, ctypes.c_long]), ("XMapWindow", [ctypes.c_ulong]),
                                ("XSync", [ctypes.c_int]), ("XPending", []), ("XNextEvent", [ctypes.c_void_p]),
                                ("XSetInputFocus", [ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]),
                                ("XCloseDisplay", [])):
            getattr(self.x, name).argtypes = [ctypes.c_void_p] + arguments
        self.display = self.x.XOpenDisplay(display.encode())
        if not self.display:
            raise RuntimeError("no connection to the X server " + display)
        self.window = self.x.XCreateSimpleWindow(self.display, self.x.XDefaultRootWindow(self.display),
                                                 0, 0, 100, 100, 0, 0, 0)
        self.x.XSelectInput(self.display, self.window, KEY_PRESS_MASK | STRUCTURE_NOTIFY_MASK)
        self.x.XMapWindow(self.display, self.window)
        self.events = []
        deadline = deadline_after(10)
        while MAP_NOTIFY not in self.events and time.monotonic() < deadline:
            self.take_events()
            time.sleep(0.05)
        if MAP_NOTIFY not in self.events:
            raise AssertionError("the X server never mapped the test's window")
        self.x.XSetInputFocus(self.display, self.window, REVERT_TO_PARENT, CURRENT_TIME)
        self.x.XSync(self.display, 0)

    def take_events(self):
        """Reads the events the server sent so far, by type."""
        self.x.XSync(self.display, 0)
        event = ctypes.create_string_buffer(192)  # an XEvent: its type is its first int
        while self.x.XPending(self.display):
            self.x.XNextEvent(self.display, event)
            self.events.append(ctypes.c_int.from_buffer(event).value)

    def close(self):
        self.x.XCloseDisplay(self.display)


class WalkHarness(unittest.TestCase):
    def test_a_key_whose_release_comes_late_types_once(self):
        server, display = start_x_server()
        self.addCleanup(stop, server)
        client = XClient(display)
        self.addCleanup(client.close)
        before = len(client.events)
        def key(*args):
            subprocess.run(["xdotool", *args], env={"DISPLAY": display}, check=True, timeout=30)
        key("keydown", "a")
        time.sleep(HELD_DOWN)  # the release held up, as a busy machine may hold it
        key("keyup", "a")
        client.take_events()
        presses = client.events[before:].count(KEY_PRESS)
        self.assertEqual(presses, 1, "the key held down for %.1f s typed %d times" % (HELD_DOWN, presses))

    def test_a_client_connecting_as_the_last_other_one_leaves_is_kept(self):
        """An X server that resets when its last client leaves hangs up on one still connecting:
        the compositor started beside a look at its selection ended with "Can't open display".
        What the server has taken in and let go is read off its open descriptors."""
        server, display = start_x_server()
        self.addCleanup(stop, server)
        def descriptors():
            return len(os.listdir("/proc/%d/fd" % server.pid))
        leaving = XClient(display)
        alone = descriptors()
        connecting = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.addCleanup(connecting.close)
        connecting.connect("/tmp/.X11-unix/X" + display.lstrip(":"))
        self.assertTrue(wait(lambda: descriptors() > alone, 30), "the X server never took the connection in")
        leaving.close()  # the connecting client's setup not yet sent
        self.assertTrue(wait(lambda: descriptors() <= alone, 30), "the X server never let the other client go")
        try:
            # The setup of a connection: byte order, protocol 11.0, no authorisation.
            connecting.sendall(struct.pack("<BxHHHHxx", ord("l"), 11, 0, 0, 0))
            connecting.settimeout(30 * TIME_FACTOR)
            answer = connecting.recv(8)
        except OSError as failure:
            self.fail("the X server hung up on a client that connected as the last other one left: %s" % failure)
        self.assertEqual(answer[:1], b"\x01", "the X server did not accept the client that connected as the last "
                         "other one left (answer %r)" % answer)


class TurningStatus(Walk):
    """A window whose status swaps its two texts every turn beside a label that stays, read by
    text_readings() on a machine so slow that the first `slow_reads` readings of the screen
    each take longer than a turn. A reading here is the text the screen showed."""

    TEXTS = ("Updating firmware...", "Do not remove the device.")

    def __init__(self, slow_reads):  # pylint: disable=super-init-not-called
        self.turn, self.slow_reads = 0, slow_reads

    def shown(self):
        def label(name, text, y):
            return {"kind": "juce::Label", "name": name, "text": text, "enabled": True, "depth": 0,
                    "bounds": [0, y, 300, 20], "visible": [0, y, 300, 20],
                    "ink": [{"colour": "FF595959", "bounds": [10, y + 3, 200, 14]}]}
        return [{"title": "VornNet Linkora", "bounds": [0, 0, 760, 480],
                 "components": [label("heading", "Your band", 0), label("status", self.TEXTS[self.turn % 2], 40)]}]

    def settled_layout(self, timeout=10.0):
        return self.shown()

    def layout(self):
        return self.shown()

    def texts_read_in(self, layout, timeout):
        return self.texts_read_at_once([(shown["title"], control, ink) for shown in layout
                                        for control in shown["components"] for ink in control["ink"]])

    def texts_read_at_once(self, texts):
        if self.slow_reads > 0:
            self.slow_reads -= 1
            self.turn += 1
        screen = {c["name"]: c["text"] for c in self.shown()[0]["components"]}
        return [(title, control, ink, screen[control["name"]], None) for title, control, ink in texts]



class RepaintedLate(Walk):
    """A window whose status the layout already reports while, for the first `stale_looks` looks
    at the screen, the pixels still show the text it replaced there: a wider one in a light
    grey, as a program that paints a moment after a change shows it on a busy machine. Then
    the screen shows the status in `colour` where the layout puts it."""

    STATUS_INK = [50, 40, 100, 10]
    REPLACED_INK = [30, 40, 140, 10]

    class Home:
        @staticmethod
        def log_text():
            return ""

    def __init__(self, stale_looks, colour):  # pylint: disable=super-init-not-called
        self.stale_looks, self.colour, self.home = stale_looks, colour, self.Home()

    def layout(self):
        return [{"title": "VornNet Linkora", "bounds": [0, 0, 721, 120], "components": [
            {"kind": "juce::Label", "name": "status", "text": "Do not remove the device.", "enabled": True,
             "depth": 0, "bounds": [0, 35, 300, 20], "visible": [0, 35, 300, 20],
             "ink": [{"colour": "FF595959", "bounds": self.STATUS_INK}]}]}]

    def pixels(self, window=None):
        stale = self.stale_looks > 0
        self.stale_looks -= 1
        def pixel(i, j):
            if stale:  # strokes a pixel wide, three apart, in a grey that reads 2.9:1
                x, y, w, h = self.REPLACED_INK
                inked, colour = i % 3 == 1, 140
            else:
                x, y, w, h = self.STATUS_INK
                inked, colour = True, self.colour
            return (colour,) * 3 if inked and x <= i < x + w and y <= j < y + h else (251, 251, 251)
        return 300, 100, pixel

    def tray_window(self):
        return None

    def picture(self, name):
        pass


class TextReadings(unittest.TestCase):
    def test_a_text_is_read_only_as_the_screen_showed_it(self):
        for slow_reads in (0, 1, 3, 12):
            with self.subTest(slow_reads=slow_reads):
                readings = TurningStatus(slow_reads).text_readings()
                self.assertEqual(sorted(control["name"] for _, control, _, _, _ in readings), ["heading", "status"])
                for _, control, _, shown, _ in readings:
                    self.assertEqual(control["text"], shown, "a reading of one text was taken of another")

    def test_texts_that_never_hold_still_for_a_reading_fail_the_walk(self):
        with self.assertRaisesRegex(AssertionError, "never held still.*status"):
            TurningStatus(slow_reads=100).text_readings()

    def test_a_faint_reading_counts_only_from_a_screen_that_shows_the_text_where_the_layout_puts_it(self):
        from test_contrast import TextReadings as Readings  # pylint: disable=import-outside-toplevel
        cases = (
            # stale looks, the status's own grey, whether the look finds it faint
            (0, 200, True),   # faint where it stands: found at once
            (0, 89, False),
            (6, 89, False),   # the replaced text read (faint) in its place, through two looks
            (6, 200, True),   # and a status faint in its own place is still found once painted
        )
        for stale_looks, colour, faint in cases:
            with self.subTest(stale_looks=stale_looks, colour=colour):
                readings = Readings(RepaintedLate(stale_looks, colour))
                readings.look("status")
                self.assertEqual(readings.read, 1)
                self.assertEqual([text for _, _, _, text, _, _, _ in readings.faint],
                                 ["Do not remove the device."] if faint else [])

    def test_ink_is_in_place_only_where_it_fills_the_reported_bounds(self):
        bounds = (50, 40, 100, 10)
        area = (46, 39, 108, 12)
        cases = (
            ((50, 40, 100, 10), True),
            ((51, 41, 98, 8), True),     # anti-aliased edges too faint to count
            ((30, 40, 140, 10), False),  # a wider text
            ((70, 40, 40, 10), False),   # a narrower one
            ((50, 40, 100, 5), False),   # a lower one (no descenders where the layout has them)
            (None, False),               # nothing painted yet
        )
        for ink, in_place in cases:
            with self.subTest(ink=ink):
                def pixel(i, j, ink=ink):
                    inside = ink is not None and ink[0] <= i < ink[0] + ink[2] and ink[1] <= j < ink[1] + ink[3]
                    return (89, 89, 89) if inside else (251, 251, 251)
                self.assertEqual(Walk.ink_stands_in_place(pixel, area, bounds), in_place)


class LoggedInputs(Walk):
    """A walk whose program's log is what the test writes there, a program that has always
    caught up with its input, and a control whose clicks do what `clicked` says: "nothing"
    (the program logs the press and does nothing with it), "lost once" (the first click never
    reaches the program, the next one is taken and opens a box), "turned once" (the first
    click meets the window where the control had turned into a text, the next one is taken)
    or "late" (the press is logged and the box opens only a while later)."""

    PRESS = "[01:02:03.456][InputLog 52][7] mouse pressed (button 1) on VornLabelButton 'version'\n"
    ON_THE_WINDOW = "[01:02:03.400][InputLog 45][7] mouse pressed (button 1) on MainWindow 'VornNet Linkora'\n"

    class Home:
        def __init__(self):
            self.log = "[01:02:03.000][LinkoraController 402][7] waiting for device\n"

        def log_text(self):
            return self.log

    def __init__(self, clicked="nothing"):  # pylint: disable=super-init-not-called
        self.home, self.clicked, self.clicks, self.box_at = self.Home(), clicked, 0, None

    def program_caught_up(self):
        pass

    def click(self):
        self.clicks += 1
        if self.clicked == "lost once" and self.clicks == 1:
            return
        if self.clicked == "turned once" and self.clicks == 1:
            self.home.log += self.ON_THE_WINDOW
            return
        self.home.log += self.PRESS
        if self.clicked in ("lost once", "turned once"):
            self.box_at = time.monotonic()
        elif self.clicked == "late":
            self.box_at = time.monotonic() + 0.3

    def box_shown(self):
        return self.box_at is not None and time.monotonic() >= self.box_at


class InputDecisions(unittest.TestCase):
    """A step gives its input again only when the program's log shows that the first never
    reached it; one the program logged taking and then did nothing with fails the walk."""

    def setUp(self):
        # These second tries are the cases' own, not the program's: the test command's sum of
        # second tries leaves them out.
        tries = os.environ.pop("LINKORA_SECOND_TRIES", None)
        if tries is not None:
            self.addCleanup(os.environ.__setitem__, "LINKORA_SECOND_TRIES", tries)

    def test_an_input_is_given_again_only_when_no_line_logged_its_taking(self):
        press = LoggedInputs.PRESS
        key = "[..][InputLog 60][7] key pressed (escape) on juce::PopupMenu 'menu'\n"
        tray = "[..][LinkoraTrayComponent 83][7] tray icon pressed (menu)\n"
        cases = (
            # log before the step, log after it, whether the effect comes late, the decision
            ("", "", False, "again"),
            (press, "", False, "again"),                                     # a press of an earlier step
            ("", "[..][TrayMenuController 102][7] menu closed\n", False, "again"),  # no input taken
            ("", press, False, "fails"),
            ("", key, False, "fails"),
            ("", tray, False, "fails"),
            ("", press, True, "done"),                                       # taken, and the program was slow
        )
        for before, after, late, decision in cases:
            with self.subTest(after=after, late=late):
                walk = LoggedInputs()
                walk.home.log += before
                mark = walk.log_mark()
                walk.home.log += after
                decide = lambda: walk.lost_or_failed(  # noqa: E731
                    "Escape on the menu", "Escape", mark, "the menu stayed open", lambda: late, more=0.2)
                said = io.StringIO()
                with contextlib.redirect_stdout(said):
                    if decision == "fails":
                        with self.assertRaises(InputIgnored) as failure:
                            decide()
                        for part in ("Escape on the menu", "took the Escape", after.strip()):
                            self.assertIn(part, str(failure.exception))
                    else:
                        self.assertEqual(decide(), decision == "done")
                again = ("walk: Escape on the menu again: the menu stayed open, and the program logged taking no "
                         "input since the Escape\n")
                self.assertEqual(said.getvalue(), again if decision == "again" else "")

    def test_a_click_is_given_again_only_when_it_never_reached_the_program_or_met_what_its_control_turned_into(self):
        cases = (
            # what the program does with the clicks, clicks given, whether the walk fails, second tries on record
            ("nothing", 1, True, 0),
            ("lost once", 2, False, 1),
            ("turned once", 2, False, 1),
            ("late", 1, False, 0),
        )
        for clicked, clicks, fails, tries in cases:
            with self.subTest(clicked=clicked):
                walk = LoggedInputs(clicked)
                click = lambda: walk.click_until_taken(walk.click, walk.box_shown, timeout=0.2,  # noqa: E731
                                                       aimed_at="VornLabelButton")
                said = io.StringIO()
                with contextlib.redirect_stdout(said):
                    if fails:
                        with self.assertRaisesRegex(InputIgnored, "a click: the program took the click .*version"):
                            click()
                    else:
                        click()
                        self.assertTrue(walk.box_shown())
                self.assertEqual(walk.clicks, clicks)
                self.assertEqual(said.getvalue().count("walk: a click again: "), tries, said.getvalue())


# A client with the program's main window and one box standing, and small windows of the same
# title that it opens and closes all the time (as a box's shadow windows and menus come and go).
CLOSING_WINDOWS = """
import ctypes, ctypes.util, sys
x = ctypes.CDLL(ctypes.util.find_library("X11"))
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XCreateSimpleWindow.restype = ctypes.c_ulong
x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + [ctypes.c_uint] * 3 + \\
    [ctypes.c_ulong] * 2
x.XStoreName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_char_p]
for name in ("XMapWindow", "XDestroyWindow"):
    getattr(x, name).argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
display = x.XOpenDisplay(None)
root = x.XDefaultRootWindow(display)

def window(width, height):
    made = x.XCreateSimpleWindow(display, root, 10, 10, width, height, 0, 0, 0)
    x.XStoreName(display, made, sys.argv[1].encode())
    x.XMapWindow(display, made)
    return made

standing = window(int(sys.argv[2]), 117), window(300, 150)
x.XSync(display, 0)
print(*standing, flush=True)
while True:
    passing = [window(20, 20) for _ in range(8)]
    x.XSync(display, 0)
    for made in passing:
        x.XDestroyWindow(display, made)
    x.XSync(display, 0)
"""


class DisplayOnly(Walk):
    """A walk that only looks at the windows of an X server (no program of its own)."""

    def __init__(self, display):  # pylint: disable=super-init-not-called
        self.display = display


class WindowLists(unittest.TestCase):
    def test_windows_closing_meanwhile_leave_out_no_window_that_stands(self):
        """xdotool's search stops at the first window that closes under it; a walk that took
        what it had listed by then lost its main window or its box now and then."""
        server, display = start_x_server()
        self.addCleanup(stop, server)
        client = subprocess.Popen([sys.executable, "-c", CLOSING_WINDOWS, TITLE.strip("^$"), str(MAIN_WINDOW_WIDTH)],
                                  env=dict(os.environ, DISPLAY=display), stdout=subprocess.PIPE, text=True)
        self.addCleanup(client.stdout.close)
        self.addCleanup(client.wait)
        self.addCleanup(client.kill)
        main, box = map(int, client.stdout.readline().split())
        walk = DisplayOnly(display)
        readings = [(walk.main_window(), walk.boxes()) for _ in range(60)]
        self.assertIsNone(client.poll(), "the client that opens and closes windows ended")
        wrong = [reading for reading in readings if reading != (main, [box])]
        self.assertEqual(wrong, [], "%d of %d readings of (main window, boxes) were not (%d, [%d])"
                         % (len(wrong), len(readings), main, box))


class ProcessOnly(Walk):
    """A walk that only watches a process of its own (no program, no display, an empty log)."""

    def __init__(self, process):  # pylint: disable=super-init-not-called
        self.process = process
        self.home = types.SimpleNamespace(log_text=lambda: "")


class WaitsWhileWorking(unittest.TestCase):
    """A wait for what the program works out itself lasts while it uses a processor, so that a
    machine shared with other walks only makes it longer, and ends soon where it stands still."""

    def watched(self, code):
        process = subprocess.Popen([sys.executable, "-c", code])
        self.addCleanup(process.wait)
        self.addCleanup(process.kill)
        return ProcessOnly(process)

    def test_a_working_program_is_waited_for_and_one_standing_still_is_given_up_on(self):
        busy = "import time\nend = time.monotonic() + 60\nwhile time.monotonic() < end: pass"
        cases = [
            # (what, the stand-in's code, when the condition holds, what the wait gives)
            ("works until it is done", busy, 2.0, "done"),
            ("works for ever", busy, None, "never"),
            ("stands still", "import time; time.sleep(60)", None, "stopped working"),
            ("ends", "pass", None, "ended"),
        ]
        for what, code, done_after, expected in cases:
            with self.subTest(what):
                walk = self.watched(code)
                start = time.monotonic()
                condition = lambda: done_after is not None and time.monotonic() - start > done_after  # noqa: E731
                try:
                    result = "done" if walk.wait_while_working(condition, "never", timeout=4.0, still=1.0) else "?"
                except AssertionError as error:
                    reasons = [reason for reason in ("stopped working", "ended") if "(the program %s" % reason in str(error)]
                    result = reasons[0] if reasons else str(error).split("\n")[0]
                self.assertEqual(result, expected)


class TimeLimits(unittest.TestCase):
    def test_every_limit_stretches_by_the_factor_its_test_is_given(self):
        """As ctest starts, every test of the tree gets its limit multiplied by the time factor and
        the factor itself: a test left out would keep a limit its stretched deadlines overrun."""
        def limits(factor):
            environment = {k: v for k, v in os.environ.items() if k != "LINKORA_TEST_LIMIT_FACTOR"}
            environment["LINKORA_TEST_TIME_FACTOR"] = factor  # more than the machine's load ever gives
            shown = subprocess.run(["ctest", "--test-dir", str(BIN_DIR.parent), "--show-only=json-v1"], env=environment,
                                   capture_output=True, text=True, check=True, timeout=120 * TIME_FACTOR).stdout
            tests = {}
            for test in json.loads(shown)["tests"]:
                if test["name"].endswith("_NOT_BUILT"):
                    continue  # a program not built: no cases listed, nothing to run
                properties = {p["name"]: p["value"] for p in test.get("properties", ())}
                tests[test["name"]] = (properties.get("TIMEOUT"), properties.get("ENVIRONMENT_MODIFICATION"))
            return tests

        five, six = limits("5"), limits("6")
        self.assertIn("program_walk_harness", five)
        self.assertEqual(set(five), set(six))
        for name in five:
            with self.subTest(name):
                (limit5, given5), (limit6, given6) = five[name], six[name]
                self.assertEqual(given5, ["LINKORA_TEST_TIME_FACTOR=set:5.00", "LINKORA_TEST_LIMIT_FACTOR=set:5.00"])
                self.assertEqual(given6, ["LINKORA_TEST_TIME_FACTOR=set:6.00", "LINKORA_TEST_LIMIT_FACTOR=set:6.00"])
                self.assertEqual(limit5 / 5, limit6 / 6, "the limit is not the same multiple of the factor")


# A walk of the least kind: the program started in a home of its own on an X server of its own,
# until it waits for a device; then it passes, fails, or hangs until it is stopped.
TINY_WALK = """
import os, sys, threading, unittest
from pathlib import Path
sys.path.insert(0, os.environ["TINY_WALK_HARNESS"])
from programrun import isolated_home, start_waiting, start_x_server, stop

class TinyWalk(unittest.TestCase):
    def test_walk(self):
        home = isolated_home(self)
        server, display = start_x_server()
        self.addCleanup(stop, server)
        start_waiting(self, home, DISPLAY=display)
        Path(os.environ["TINY_WALK_NOTE"]).write_text("%d %s" % (os.getpid(), home.root))
        ending = os.environ["TINY_WALK_ENDING"]
        if ending == "fails":
            self.fail("the tiny walk fails as asked")
        if ending == "hangs":
            threading.Event().wait()
"""


# A walk shared by the tests of a class, set up in its setUpClass: its set-up fails after the
# program waits for a device, or its one test fails or passes.
TINY_SHARED_WALK = """
import os, sys, unittest
from pathlib import Path
sys.path.insert(0, os.environ["TINY_WALK_HARNESS"])
from windowwalk import SharedProgramRun, Walk

ENDING = os.environ["TINY_WALK_ENDING"]

class TinySharedWalk(SharedProgramRun):
    @classmethod
    def setUpClass(cls):
        cls.walk = Walk(with_tray=False, with_service=False, start_now=False)
        with cls.setting_up():
            cls.walk.start_program()
            Path(os.environ["TINY_WALK_NOTE"]).write_text("%d %s" % (os.getpid(), cls.walk.home.root))
            if ENDING == "set-up fails":
                raise AssertionError("the tiny walk's set-up fails as asked")

    def test_walk(self):
        if ENDING == "a test fails":
            self.fail("the tiny walk fails as asked")
"""


def keeper_running(destination):
    """Whether a home keeper for that folder still runs (its command line names the folder)."""
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if str(destination).encode() in Path("/proc", pid, "cmdline").read_bytes():
                return True
        except OSError:
            pass
    return False


class KeptHomes(unittest.TestCase):
    """A walk's home, with the program's log, is kept where the failed test programs keep their
    logs (<build>/Testing/logs/<test>-<pid>/) when the walk failed or was stopped at its time limit
    by ctest, which kills the walk's whole process tree at once; a walk that passed leaves none."""

    def run_tiny_walk(self, ending, limit=None, walk=TINY_WALK):
        """Runs the tiny `walk` to its `ending`, by itself or (with `limit`, in seconds) under ctest
        with that time limit; returns its home, where its home is kept if it is, and what it (or
        ctest) printed."""
        folder = Path(tempfile.mkdtemp(prefix="tiny-walk-"))
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        (folder / "tiny_walk.py").write_text(walk)
        note = folder / "note"
        name = "tiny_walk_%s" % ending.replace(" ", "_").replace("-", "_")
        environment = dict(os.environ, TINY_WALK_HARNESS=str(Path(__file__).resolve().parent), TINY_WALK_ENDING=ending,
                           TINY_WALK_NOTE=str(note), LINKORA_TEST_NAME=name)
        command = [sys.executable, "-m", "unittest", "tiny_walk"]
        if limit is not None:
            (folder / "CTestTestfile.cmake").write_text(
                "add_test(%s %s)\nset_tests_properties(%s PROPERTIES TIMEOUT %d)\n"
                % (name, " ".join("[==[%s]==]" % part for part in command), name, limit))
            command = ["ctest", "--test-dir", str(folder), "--output-on-failure"]
        run = subprocess.run(command, cwd=folder, env=environment, capture_output=True, text=True,
                             timeout=120 * TIME_FACTOR + (limit or 0))
        self.assertTrue(note.exists(), "the tiny walk never got its program waiting:\n" + run.stdout + run.stderr)
        pid, home = note.read_text().split(" ", 1)
        kept = BIN_DIR.parent / "Testing" / "logs" / ("%s-%s" % (name, pid))
        self.addCleanup(shutil.rmtree, kept, ignore_errors=True)
        # The keeper outlives the walk by design: its work is done once it ends.
        self.assertTrue(wait(lambda: not keeper_running(kept), 30), "the home keeper of %s never ended" % kept)
        return Path(home), kept / Path(home).name, run.stdout + run.stderr

    def test_a_home_is_kept_with_its_log_when_the_walk_failed_or_was_stopped(self):
        for ending, limit in (("fails", None), ("hangs", int(20 * TIME_FACTOR))):
            with self.subTest(ending=ending, limit=limit):
                home, kept, said = self.run_tiny_walk(ending, limit)
                if limit is not None:
                    self.assertRegex(said, r"\*\*\*Timeout", "ctest did not stop the tiny walk at its limit")
                self.assertFalse(home.exists(), "the home stayed where the walk made it")
                log = kept / "data" / "Vorn" / "VornNet Linkora" / "linkora.log"
                self.assertIn("waiting for device", log.read_text() if log.exists() else "",
                              "no program log in the kept home %s:\n%s" % (kept, said))
                if ending == "fails":
                    self.assertIn("The home of the failed test is kept: %s" % kept, said)

    def test_a_walk_that_passed_keeps_nothing(self):
        for walk in (TINY_WALK, TINY_SHARED_WALK):
            with self.subTest(shared=walk is TINY_SHARED_WALK):
                home, kept, said = self.run_tiny_walk("passes", walk=walk)
                self.assertFalse(home.exists(), "the home stayed where the walk made it")
                self.assertFalse(kept.parent.exists(), "a home of a walk that passed was kept:\n" + said)

    def test_a_walk_shared_by_a_class_keeps_its_home_when_its_set_up_or_a_test_failed(self):
        for ending in ("set-up fails", "a test fails"):
            with self.subTest(ending=ending):
                home, kept, said = self.run_tiny_walk(ending, walk=TINY_SHARED_WALK)
                self.assertFalse(home.exists(), "the home stayed where the walk made it")
                log = kept / "data" / "Vorn" / "VornNet Linkora" / "linkora.log"
                self.assertIn("waiting for device", log.read_text() if log.exists() else "",
                              "no program log in the kept home %s:\n%s" % (kept, said))
                self.assertIn("The home of the failed test is kept: %s" % kept, said)


if __name__ == "__main__":
    unittest.main()
