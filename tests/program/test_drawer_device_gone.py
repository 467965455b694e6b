"""The settings drawer and the device it shows, in the running program: the drawer opened with
its button while the window says it is working, then the device unplugged with the drawer
open. The gone device's tabs must stop taking input and the drawer close (or say the device
is gone), and the next device, of another family, must never be seen under the gone one's
tabs. Two families, one after the other in one run: the GPS watch, then the shoe-sensor unit.

The drawer waits for the member's profile before it opens; for these devices, which nobody
signed in to on the web, that wait runs to its end. The walk prints how long it took (a
figure to read, not to test: speed belongs to the benchmarks)."""

import time
import unittest

from programrun import plug_in, unplug
from windowwalk import Walk, run_steps

# The families in the order the walk takes them up: the simulated device, the name of the body
# the window builds for it, and a side-menu button of that body.
WATCH = ("kestrow-runs", "kestrow", "MainWindow::laps")
# The unit that answers a whole sync (it reads, converts and erases its workouts).
SHOE_UNIT = ("dalrit-sync", "dalrit", "MainWindow::calibrate")
DRAWER_BUTTON = "MainWindow::drawer-button"
WAIT_TEXT = "MainWindow::opening-settings"


class DrawerDeviceGoneWalk(unittest.TestCase):
    def setUp(self):
        self.walk = Walk.for_test(self, with_tray=False, start_timeout=60)

    # ------------------------------------------------------------------------------------------
    def body_controls(self, body):
        """The controls of the body named `body` that the window shows now."""
        return self.walk.controls_where(inside=body)

    def take_up(self, family, gone_body=None):
        """Plugs the family's device in and waits for the end of its pass. While the pass runs
        the window must never show the body of the device before (`gone_body`), not even for
        a moment under the new device's header: the walk looks at every layout it can get."""
        scenario = family[0]
        mark = self.walk.log_mark()
        plug_in(self.walk.home, scenario)
        while "Back from processNewDevice()" not in self.walk.home.log_text()[mark:]:
            if gone_body is not None:
                shown = self.body_controls(gone_body)
                self.assertFalse(shown, "the %s device came and the window showed the gone device's body (%s): %s"
                                 % (scenario, gone_body, [(c["kind"], c["name"]) for c in shown[:5]]))
        self.walk.wait_for_pass_end(mark)
        if gone_body is not None:
            self.assertFalse(self.body_controls(gone_body), "the gone device's body shows under the %s" % scenario)

    def open_drawer_seeing_it_work(self, family):
        """Clicks the drawer button; the status must say the window is working before the
        drawer opens. Returns the main window once the drawer is open."""
        walk = self.walk
        window = walk.wait_for_main_window()
        height = lambda: walk.geometry(window)[3]  # noqa: E731
        button = walk.control_where(name=DRAWER_BUTTON)
        # A pass that uploaded nothing leaves the drawer as it was: shut it first.
        if walk.wait_for_value(height, lambda h: h in (walk.DRAWER_SHUT_HEIGHT, walk.DRAWER_OPEN_HEIGHT),
                               "the drawer never came to rest") == walk.DRAWER_OPEN_HEIGHT:
            walk.click_at(*walk.middle(button))
            walk.wait_for_value(height, lambda h: h == walk.DRAWER_SHUT_HEIGHT, "the drawer never shut")
            button = walk.control_where(name=DRAWER_BUTTON)
        wait_text = walk.translated(WAIT_TEXT)
        clicked = time.monotonic()
        walk.click_until_taken(lambda: walk.click_at(*walk.middle(button)),
                               lambda: walk.controls_where(text=wait_text) or height() != walk.DRAWER_SHUT_HEIGHT)
        seen_working = False
        while height() == walk.DRAWER_SHUT_HEIGHT:
            if walk.controls_where(text=wait_text, kind="Label") and walk.controls_where(kind="VornProgressBar"):
                seen_working = True
                break
        self.assertTrue(seen_working, "%s: the drawer waited with no sign of working and opened" % family[0])
        walk.wait_for_value(height, lambda h: h == walk.DRAWER_OPEN_HEIGHT, "the drawer never opened", timeout=15)
        print("%s: the drawer opened %.1f s after its button was clicked" % (family[0], time.monotonic() - clicked))
        self.assertFalse(walk.controls_where(text=wait_text), "the wait's text stayed after the drawer opened")
        walk.settled(window, (0, walk.DRAWER_OPEN_HEIGHT - 40, 721, 40))
        return window

    def unplug_with_drawer_open(self, family):
        """Unplugs the device with its drawer open: its tabs stop taking input at once, and the
        drawer shuts (or what it shows says the device is gone)."""
        walk = self.walk
        scenario, body, side_button = family
        window = self.open_drawer_seeing_it_work(family)
        self.assertTrue(walk.controls_where(name=side_button), "the %s body's side menu is not shown" % body)
        mark = walk.log_mark()
        unplug(walk.home, scenario)
        walk.wait_for_log("setState NoDevice", mark)
        still_answering = lambda: [c for c in self.body_controls(body) if c["enabled"]]  # noqa: E731
        walk.wait_until(lambda: not still_answering(),
                        "the %s went and its tabs still take input: %s"
                        % (scenario, [(c["kind"], c["name"]) for c in still_answering()[:5]]))
        walk.wait_for_value(lambda: walk.geometry(window)[3],
                            lambda h: h == walk.DRAWER_SHUT_HEIGHT or not self.body_controls(body),
                            "the %s went and its drawer neither shut nor let its tabs go" % scenario)

    # ------------------------------------------------------------------------------------------
    def test_a_device_unplugged_with_the_drawer_open_takes_its_tabs_along(self):
        run_steps(self, [
            ("watch taken up", lambda: self.take_up(WATCH)),
            ("watch unplugged with the drawer open", lambda: self.unplug_with_drawer_open(WATCH)),
            ("shoe unit taken up", lambda: self.take_up(SHOE_UNIT, gone_body=WATCH[1])),
            ("shoe unit unplugged with the drawer open", lambda: self.unplug_with_drawer_open(SHOE_UNIT)),
            ("watch taken up again", lambda: self.take_up(WATCH, gone_body=SHOE_UNIT[1])),
        ])


if __name__ == "__main__":
    unittest.main()
