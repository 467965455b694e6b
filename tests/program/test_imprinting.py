"""Setting bands up in the real program, as a user would: a fresh first-generation band goes from
the set-up web page through the tour, a fresh second-generation band gets its factory settings,
and the first-use pictures come from the member web service; pictures that are damaged, cut short
or far too large are refused, and the set-up goes on. With LINKORA_PICTURES_DIR set, the screens
are saved there as PNG files."""

import os
import ssl
import unittest
import urllib.parse
import urllib.request
from pathlib import Path

from programrun import device_record, plug_in, unplug, wait
from windowwalk import SharedProgramRun, Walk

# The tour's buttons by their names: its next arrow and the last page's end of the tour.
NEXT_ARROW, END_OF_TOUR = "next", "end-of-tour"
FIRST_USE_TITLE = "^First Use Screen$"
# The first-use window's size, the pictures' own: a picture of another size is fitted to it.
FIRST_USE_SIZE = (560, 300)


class ImprintingRun(SharedProgramRun):
    """One program run per class against the member web service, with what its walks share."""

    @classmethod
    def setUpClass(cls):
        cls.walk = Walk(pictures=os.environ.get("LINKORA_PICTURES_DIR"), with_tray=False,
                        program_args=("--tv-imprint-battery-percent=60",))
        cls.home, cls.service, cls.process = cls.walk.home, cls.walk.service, cls.walk.process

    def expect(self, text, start=0, timeout=60.0):
        self.walk.wait_for_log(text, start, timeout)

    def picture(self, name, window=None):
        """A step's picture, once the window (the main window unless given) holds still."""
        self.walk.settled_picture(name, window or self.walk.main_window())
        # Each step shows its texts whole (the picture tools walk this in German and Japanese).
        self.assertEqual(self.walk.cut_texts(), [], "texts cut in %s" % name)

    def written(self, scenario):
        """What the program wrote to a simulated band, read back from the band."""
        return device_record(self.home, scenario)

    def plug_in(self, scenario):
        plug_in(self.home, scenario)
        self.addCleanup(self.unplug, scenario)

    def unplug(self, scenario):
        start = self.walk.log_mark()
        try:
            unplug(self.home, scenario)
        except FileNotFoundError:
            return
        self.walk.wait_for_log("setState NoDevice", start, timeout=20)

    def click_for_next_page(self, window, **control):
        """Clicks a control of the window (found by control_where) and waits until the window
        has drawn what the click turned to."""
        spot = self.walk.window_spot(window, self.walk.control_where(window=window, **control))
        self.walk.click_for_change(window, *spot)

    def first_use_screen(self):
        """The first-use pictures' window, or None."""
        found = self.walk.windows(name=FIRST_USE_TITLE)
        return found[0] if found else None

    def assert_first_use_buttons_on_screen(self, box):
        """The first-use window keeps its own size, whatever its pictures', and every button it
        shows lies whole inside it and inside the X screen, as the program reports its layout."""
        walk = self.walk
        screen = (0, 0) + tuple(int(v) for v in walk.xdotool("getdisplaygeometry").split())
        inside = lambda outer, inner: (outer[0] <= inner[0] and outer[1] <= inner[1]  # noqa: E731
                                       and inner[0] + inner[2] <= outer[0] + outer[2]
                                       and inner[1] + inner[3] <= outer[1] + outer[3])
        window = walk.geometry(box)
        self.assertEqual(window[2:], FIRST_USE_SIZE)
        self.assertTrue(inside(screen, window), "the pictures' window %s lies off the screen %s" % (window, screen))
        buttons = walk.controls_where(kind="VornBlackButton", window=box)
        self.assertTrue(buttons, "the pictures show no button")
        for button in buttons:
            self.assertTrue(inside(window, button["bounds"]) and inside(screen, button["bounds"]),
                            "%r at %s, the window at %s" % (button["text"], button["bounds"], window))

    def memory_kib(self):
        """The program's resident memory now and at its highest (VmRSS, VmHWM), in KiB."""
        status = Path("/proc/%d/status" % self.process.pid).read_text()
        fields = dict(line.split(":", 1) for line in status.splitlines() if ":" in line)
        return int(fields["VmRSS"].split()[0]), int(fields["VmHWM"].split()[0])

    def set_up_pages(self):
        return [p for p in self.home.opened_pages() if "/setup/" in p]

    def wait_for_set_up_page(self, timeout=30):
        return self.walk.wait_for_value(self.set_up_pages, bool, "no set-up page opened", timeout)

    def walk_the_set_up_to_the_end_of_the_tour(self, scenario, page, start, pictures=""):
        """The user completes the set-up page in the browser; the band's next web check takes it
        up (10), the band starts its first charge (20) and the screen ends the set-up (100)
        through the tour's pages. `pictures` starts the names of the steps' pictures."""
        # The service's own certificate, on this machine only.
        local = ssl._create_unverified_context()
        with urllib.request.urlopen(page, timeout=10, context=local) as answer:
            self.assertIn("Set up your band", answer.read().decode())
        form = urllib.parse.urlencode({"email": "new@members.vornnet.example", "screenName": "newbie",
                                       "firstName": "Kim", "dailyGoal": "2000", "band_name": "Kim's band"}).encode()
        with urllib.request.urlopen(urllib.request.Request(page, data=form, method="POST"), timeout=10,
                                    context=local) as answer:
            self.assertIn("Setup complete", answer.read().decode())
        self.expect("to SetupComplete", start)
        self.expect("to Complete", start)
        self.picture(pictures + "tour-welcome")
        self.click_for_next_page(self.walk.main_window(), name=NEXT_ARROW)
        self.picture(pictures + "tour-care")
        self.click_for_next_page(self.walk.main_window(), name=NEXT_ARROW)
        self.expect("end of tour enabled at 6", start, timeout=20)  # the battery option: 60 %
        self.picture(pictures + "tour-help")
        self.walk.click_control_where(name=END_OF_TOUR)
        self.expect("end of tour: the set-up screen goes", start, timeout=20)
        self.picture(pictures + "after-the-tour")
        band = self.written(scenario)
        self.assertEqual(band.get("athlete.1.imprint-state"), {"uint": 100})
        # The fresh band's defaults were written; the member's own settings from the web
        # (orientation, clock) may have replaced them since.
        self.assertIn("device.display.orientation", band)
        self.assertIn("device.clock.is24HourMode", band)


class ImprintingWalk(ImprintingRun):
    """One program run for the whole walk, in order."""

    def walk_the_first_use_pictures(self, scenario):
        """Nobody has signed in with the band yet: the service's first-use pictures come first.
        NEXT, NEXT (the seen flag written on the way to the last), then the close spot (an invisible
        button)."""
        walk = self.walk
        box = walk.wait_until(self.first_use_screen, "the first-use pictures never showed", timeout=60)
        requests = [r for r in self.service.control.requests() if "/firstuse/" in (r.get("path") or "")]
        self.assertEqual(len(requests), 3, requests)
        self.picture("first-use-1-next", box)
        self.assert_first_use_buttons_on_screen(box)
        # A right click on the word mark opens the program's menu, as anywhere on the header,
        # though the set-up screen's menu spot lies over it and the pictures' box is up.
        main = walk.main_window()
        walk.open_menu(main, *walk.window_spot(main, walk.control_where(name="imprint-menu")))
        walk.dismiss_menu()
        self.assertEqual(self.first_use_screen(), box)
        self.click_for_next_page(box, text=walk.translated("ButtonText::NEXT"), kind="VornBlackButton")
        self.picture("first-use-2-back-next", box)
        self.assert_first_use_buttons_on_screen(box)
        self.assertIsNone(self.written(scenario).get("athlete.1.seenFirstUseWizard"))
        self.click_for_next_page(box, text=walk.translated("ButtonText::NEXT"), kind="VornBlackButton")
        self.picture("first-use-3-login", box)
        self.assert_first_use_buttons_on_screen(box)
        seen = walk.wait_for_value(lambda: self.written(scenario).get("athlete.1.seenFirstUseWizard"),
                                   lambda value: value is not None, "the seen flag was never written")
        self.assertEqual(seen, {"bool": True})
        walk.click_control_where(name="close", window=box)
        walk.wait_until(lambda: self.first_use_screen() is None, "the close spot ends the pictures")

    def only_the_version_and_factory_reset_are_served(self):
        """While the set-up screen covers the window, its footer's help, web-site and drawer
        buttons are ignored; the version label and the factory-reset button still work."""
        walk = self.walk
        main = walk.main_window()
        pages, height, mark = len(self.home.opened_pages()), walk.geometry(main)[3], walk.log_mark()
        for kind in ("VornFooterButton", "VornDrawerButton"):
            for button in walk.controls(kind=kind):
                walk.click_at(*walk.middle(button))
        # The version label is served: once its box shows, the clicks before it were handled.
        walk.click_control(text={"6."}, kind="VornLabelButton")
        box = walk.wait_until(walk.boxes, "the version label opened no box")[0]
        self.assertEqual(len(self.home.opened_pages()), pages, "a footer button opened a page")
        self.assertEqual(walk.geometry(main)[3], height, "the drawer moved")
        self.assertNotIn("launch to", self.home.log_text()[mark:])
        walk.click_box_control(box, "right")
        walk.wait_until(lambda: box not in walk.boxes(), "the version box stayed open")
        # The factory-reset button asks first; the user cancels (the left button).
        walk.click_control(kind="AutowrapButton")
        box = walk.wait_until(walk.boxes, "the factory-reset button asked nothing")[0]
        walk.click_box_control(box, "left")
        walk.wait_until(lambda: box not in walk.boxes(), "the factory-reset question stayed open")
        self.assertNotIn("setState ResettingDevice", self.home.log_text()[mark:])

    def test_1_a_fresh_band_walks_from_the_set_up_page_to_the_end_of_the_tour(self):
        start = self.walk.log_mark()
        self.plug_in("torvane-new")
        self.expect("TorvaneImprintingScreen ctor: device imprinting state = Fresh", start)
        self.walk_the_first_use_pictures("torvane-new")
        # The band's web check gets its identity (5): the screen fetches a one-time token and
        # opens the set-up page with it.
        self.expect("transitioning from imprinting state Fresh to DinGenerated", start)
        (page,) = self.wait_for_set_up_page()
        token = page.rstrip("/").rsplit("/", 1)[1]
        self.assertTrue(token)
        # The token is in no process's arguments, which every local user can read: the browser
        # was given a page of this user alone, in the data folder, that forwards to the address.
        arguments = self.home.browser_arguments()
        self.assertFalse([a for a in arguments if token in a], arguments)
        index = self.home.opened_pages().index(page)
        self.assertEqual(Path(arguments[index]).parent, self.home.data_folder)
        self.assertEqual(self.home.forwarding_page(index), ("600", page))
        calls = [r for r in self.service.control.requests() if r.get("service") == "one-time-token"]
        self.assertEqual(len(calls), 1, calls)
        self.assertNotIn("failed to generate token", self.home.log_text()[start:])
        self.picture("personalize")
        self.only_the_version_and_factory_reset_are_served()

        self.walk_the_set_up_to_the_end_of_the_tour("torvane-new", page, start)

    def test_2_a_fresh_second_generation_band_gets_its_factory_settings(self):
        start = self.walk.log_mark()
        self.plug_in("torvanese-new")
        self.expect("TorvaneImprintingScreen ctor: device imprinting state = Fresh", start)
        band = self.walk.wait_for_value(lambda: self.written("torvanese-new"),
                                        lambda band: "athlete.1.move-reminders.24hour" in band,
                                        "the band's factory settings were never written")
        expected = {
            "device.session-light": {"bool": True},
            "device.move-reminders.show": {"bool": False},
            "athlete.1.move-reminders.24hour": {"bool": False},
            "device.goal-celebration": {"uint": 1},
            "device.move-reminders.hours": {"uint": 0x3FE00},
            "device.clock.is24HourMode": {"bool": False},
            "device.display.orientation": {"uint": 0},
            "device.display.loop": {"text": "6"},
        }
        for key, value in expected.items():
            self.assertEqual(band.get(key), value, key)
        self.picture("second-generation-fresh")


# The optional firmware update offered to a first-generation band on main firmware 1.158.
OPTIONAL_OFFER = "AlertBox::install-optional-firmware-upgrade? device: %s"


class UpdatedBandWalk(ImprintingRun):
    """A band whose firmware update restores it to its factory settings: the offer says so, and
    after the update the band's set-up takes the whole window and is walked to its end."""

    def test_the_set_up_after_the_update_fills_the_window_and_walks_to_the_end(self):
        walk = self.walk
        start = walk.log_mark()
        self.plug_in("torvane-fw-optional")
        walk.wait_for_log("alert shown: " + OPTIONAL_OFFER, start, timeout=40)
        offer = walk.wait_for_box()
        note = walk.translated("AlertBox::firmware-update-restores-factory-settings")
        self.assertTrue(walk.controls(text={note}, window=offer), "the offer does not say that the band is restored")
        self.assertEqual(walk.answer_box_with_key(OPTIONAL_OFFER, "Return", start)[:1], [2])
        self.expect("Factory Restore completed.", start, timeout=90)
        self.expect("transitioning from imprinting state Fresh to DinGenerated", start, timeout=90)
        (page,) = self.wait_for_set_up_page()
        main = walk.main_window()
        walk.wait_for_value(lambda: tuple(walk.geometry(main)[2:]), lambda size: size == (721, walk.DRAWER_OPEN_HEIGHT),
                            "the set-up never got the whole window: its size")
        self.picture("updated-personalize")
        # The set-up screen shows whole, over the whole window.
        screen = walk.control_where(kind="TorvaneImprintingScreen")
        self.assertEqual(screen["visible"], list(walk.geometry(main)), screen)
        self.walk_the_set_up_to_the_end_of_the_tour("torvane-fw-optional", page, start, pictures="updated-")


# A 12000 x 12000 ARGB picture takes 576 MB; the program with its pictures refused stays far below.
MEMORY_BOUND_KIB = 300 * 1024


class RefusedFirstUsePictures:
    """First-use pictures from the service that cannot be shown: damaged on the way, cut short,
    or claiming 12000 x 12000 pixels. The program refuses them without decoding them into
    memory, shows no pictures, and the band's set-up goes on to its set-up page. One program
    run for each (a band whose pictures failed is not fresh for the next). `serve` sets the
    service up."""

    def serve(self, control):
        raise NotImplementedError

    def test_the_pictures_are_refused_and_the_set_up_goes_on(self):
        self.serve(self.service.control)
        start = self.walk.log_mark()
        self.plug_in("torvane-new")
        self.expect("TorvaneImprintingScreen ctor: device imprinting state = Fresh", start)
        self.expect("Invalid first-use screen PNG data received. Aborting.", start)
        self.expect("first-use picture refused: ", start)
        self.assertIsNone(self.process.poll(), "the program ended:\n" + self.home.log_text()[-4000:])
        requests = [r for r in self.service.control.requests() if "/firstuse/" in (r.get("path") or "")]
        self.assertTrue(requests)
        # The set-up goes on without them.
        self.expect("transitioning from imprinting state Fresh to DinGenerated", start)
        self.wait_for_set_up_page()
        # No pictures to show: none may come during a deliberate stretch.
        self.assertFalse(wait(lambda: self.first_use_screen() is not None, 1.0), "no pictures to show")
        self.assertIsNone(self.process.poll(), "the program ended:\n" + self.home.log_text()[-4000:])
        rss, highest = self.memory_kib()
        self.assertLess(highest, MEMORY_BOUND_KIB, "VmHWM %d KiB, VmRSS %d KiB" % (highest, rss))


class DamagedFirstUsePictures(RefusedFirstUsePictures, ImprintingRun):
    def serve(self, control):
        control.set_fault("first-use", body="malformed")


class TruncatedFirstUsePictures(RefusedFirstUsePictures, ImprintingRun):
    def serve(self, control):
        control.set_fault("first-use", body="truncated")


class HugeFirstUsePictures(RefusedFirstUsePictures, ImprintingRun):
    def serve(self, control):
        control.settings(firstUsePictureSize=[12000, 12000])


if __name__ == "__main__":
    unittest.main()
