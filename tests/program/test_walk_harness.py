"""The walks' own equipment, where a busy machine's timing could change what a walk does: the
keys of the X server the walks start, and the reading of texts that change while the screen is
read."""

import ctypes
import ctypes.util
import subprocess
import time
import unittest

from programrun import deadline_after, start_x_server, stop
from windowwalk import Walk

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


if __name__ == "__main__":
    unittest.main()
