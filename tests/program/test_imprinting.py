"""Setting bands up in the real program, as a user would: a fresh first-generation band goes from
the set-up web page through the tour, a fresh second-generation band gets its factory settings,
and the first-use pictures come from the member web service; pictures that are damaged, cut short
or far too large are refused, and the set-up goes on. With LINKORA_PICTURES_DIR set, the screens
are saved there as PNG files."""

import importlib.util
import json
import os
import ssl
import subprocess
import time
import unittest
import urllib.parse
import urllib.request
from pathlib import Path

from programrun import SOURCE_DIR, ProgramOnItsOwnDisplay, plug_in, unplug

_spec = importlib.util.spec_from_file_location("program_pictures", SOURCE_DIR / "tools" / "program-pictures.py")
pictures = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(pictures)

# Where the screen's parts sit in the main window: the tour's body starts at (147, 65).
BODY = (147, 65)
NEXT_ARROW = (BODY[0] + 510 + 19, BODY[1] + 24 + 19)
END_OF_TOUR = (BODY[0] + 510 + 38 - 14 - 12, BODY[1] + 24 + 19)


class ImprintingRun(ProgramOnItsOwnDisplay):
    """One program run against the member web service, with what its walks share."""

    program_args = ("--tv-imprint-battery-percent=60",)

    @classmethod
    def setUpClass(cls):
        cls.out = Path(os.environ["LINKORA_PICTURES_DIR"]) if os.environ.get("LINKORA_PICTURES_DIR") else None
        if cls.out:
            cls.out.mkdir(parents=True, exist_ok=True)
        super().setUpClass()

    def wait_for(self, text, start=0, timeout=60.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if text in self.home.log_text()[start:]:
                return True
            time.sleep(0.1)
        return False

    def expect(self, text, start=0, timeout=60.0):
        self.assertTrue(self.wait_for(text, start, timeout), "%r not logged:\n%s" % (text, self.home.log_text()[-5000:]))

    def picture(self, name, window=None):
        time.sleep(0.8)  # the last paint
        if self.out is None:
            return
        if window is None:
            pictures.save_window(self.display, self.out, name)
            return
        dump = subprocess.run(["xwd", "-silent", "-id", window], env={"DISPLAY": self.display},
                              capture_output=True, check=True).stdout
        (self.out / (name + ".png")).write_bytes(pictures.xwd_to_png(dump))

    def click(self, point, window=None):
        window = window or pictures.main_window(self.display)
        subprocess.run(["xdotool", "mousemove", "--window", window, str(point[0]), str(point[1]), "click", "1"],
                       env={"DISPLAY": self.display}, check=True)

    def written(self, scenario):
        """What the program wrote to a simulated band, read back from the band."""
        path = self.home.data_folder / "simulator" / "written" / (scenario + ".json")
        return json.loads(path.read_text()) if path.exists() else {}

    def plug_in(self, scenario):
        plug_in(self.home, scenario)
        self.addCleanup(self.unplug, scenario)

    def unplug(self, scenario):
        start = len(self.home.log_text())
        try:
            unplug(self.home, scenario)
        except FileNotFoundError:
            return
        self.wait_for("setState NoDevice", start, timeout=20)

    def first_use_screen(self, timeout=60):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^First Use Screen$"],
                                   env={"DISPLAY": self.display}, capture_output=True, text=True).stdout.split()
            if found:
                return found[0]
            time.sleep(0.2)
        return None

    def memory_kib(self):
        """The program's resident memory now and at its highest (VmRSS, VmHWM), in KiB."""
        status = Path("/proc/%d/status" % self.process.pid).read_text()
        fields = dict(line.split(":", 1) for line in status.splitlines() if ":" in line)
        return int(fields["VmRSS"].split()[0]), int(fields["VmHWM"].split()[0])

    def wait_for_set_up_page(self, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline and not [p for p in self.home.opened_pages() if "/setup/" in p]:
            time.sleep(0.1)
        return [p for p in self.home.opened_pages() if "/setup/" in p]


class ImprintingWalk(ImprintingRun):
    """One program run for the whole walk, in order."""

    def walk_the_first_use_pictures(self, scenario):
        """Nobody has signed in with the band yet: the service's first-use pictures come first.
        NEXT, NEXT (the seen flag written on the way to the last), then the close spot."""
        box = self.first_use_screen()
        self.assertIsNotNone(box, self.home.log_text()[-4000:])
        requests = [r for r in self.service.control.requests() if "/firstuse/" in (r.get("path") or "")]
        self.assertEqual(len(requests), 3, requests)
        next_button, close_spot = (436 + 30, 254 + 12), (514 + 15, 30 + 15)
        self.picture("first-use-1-next", box)
        self.click(next_button, box)
        self.picture("first-use-2-back-next", box)
        self.assertIsNone(self.written(scenario).get("athlete.1.seenFirstUseWizard"))
        self.click(next_button, box)
        self.picture("first-use-3-login", box)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and self.written(scenario).get("athlete.1.seenFirstUseWizard") is None:
            time.sleep(0.1)
        self.assertEqual(self.written(scenario).get("athlete.1.seenFirstUseWizard"), {"bool": True})
        self.click(close_spot, box)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and self.first_use_screen(timeout=0.1) is not None:
            time.sleep(0.1)
        self.assertIsNone(self.first_use_screen(timeout=0.1), "the close spot ends the pictures")

    def test_1_a_fresh_band_walks_from_the_set_up_page_to_the_end_of_the_tour(self):
        start = len(self.home.log_text())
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

        # The user completes the set-up in the browser; the band's next web check takes it up
        # (10), the band starts its first charge (20) and the screen ends the set-up (100).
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
        self.picture("tour-welcome")
        self.click(NEXT_ARROW)
        self.picture("tour-care")
        self.click(NEXT_ARROW)
        self.expect("end of tour enabled at 6", start, timeout=20)  # the battery option: 60 %
        self.picture("tour-help")
        self.click(END_OF_TOUR)
        self.expect("end of tour: the set-up screen goes", start, timeout=20)
        self.picture("after-the-tour")
        band = self.written("torvane-new")
        self.assertEqual(band.get("athlete.1.imprint-state"), {"uint": 100})
        # The fresh band's defaults were written; the member's own settings from the web
        # (orientation, clock) may have replaced them since.
        self.assertIn("device.display.orientation", band)
        self.assertIn("device.clock.is24HourMode", band)

    def test_2_a_fresh_second_generation_band_gets_its_factory_settings(self):
        start = len(self.home.log_text())
        self.plug_in("torvanese-new")
        self.expect("TorvaneImprintingScreen ctor: device imprinting state = Fresh", start)
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline and "athlete.1.move-reminders.24hour" not in self.written("torvanese-new"):
            time.sleep(0.1)
        band = self.written("torvanese-new")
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
        start = len(self.home.log_text())
        self.plug_in("torvane-new")
        self.expect("TorvaneImprintingScreen ctor: device imprinting state = Fresh", start)
        self.expect("Invalid first-use screen PNG data received. Aborting.", start)
        self.expect("first-use picture refused: ", start)
        self.assertIsNone(self.process.poll(), "the program ended:\n" + self.home.log_text()[-4000:])
        requests = [r for r in self.service.control.requests() if "/firstuse/" in (r.get("path") or "")]
        self.assertTrue(requests)
        # The set-up goes on without them.
        self.expect("transitioning from imprinting state Fresh to DinGenerated", start)
        self.assertTrue(self.wait_for_set_up_page(), self.home.log_text()[-4000:])
        self.assertIsNone(self.first_use_screen(timeout=1), "no pictures to show")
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
