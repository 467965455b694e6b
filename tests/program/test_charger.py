"""The sensor-puck charger in the running program, on an X server of its own, against the local
member web service: the body with its pucks and their LEDs, a click on a puck, pairing the pucks,
and the boxes that follow the pucks in the charger.

With LINKORA_PICTURES_DIR set, the pictures taken on the way are kept there."""

import importlib.util
import os
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

from programrun import SOURCE_DIR, IsolatedHome, log_lines, plug_in, start_member_service, start_x_server, stop
from xwdpng import xwd_pixels  # noqa: E402

_spec = importlib.util.spec_from_file_location("program_pictures", SOURCE_DIR / "tools" / "program-pictures.py")
pictures = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(pictures)

# Where things are in the open window: the drawer's body starts under the 65-pixel header; the
# bays sit at (135, 189) and (135, 48) in it, their pucks at (323, 8) in a bay; the LED's centre
# at (30, 22) on a puck.
BODY_TOP = 65
PUCK = {0: (135 + 323, BODY_TOP + 189 + 8), 1: (135 + 323, BODY_TOP + 48 + 8)}
LED_OFFSET = (30, 22)
DRAWER_BUTTON = pictures.DRAWER_BUTTON_CENTRED
# The footer's version label (it opens the about box) and factory-reset link in the open window.
VERSION_LABEL, FACTORY_RESET = (70, 418), (80, 384)
# Pucks that have seen the greeting already, for the runs that are not about it.
GREETED = {"device.sensor.1.seen-first-use": True, "device.sensor.2.seen-first-use": True}


class ChargerRun(unittest.TestCase):
    """One program on its own X server with the member service; the charger plugged in."""

    def start(self, scenario, attributes=None):
        self.home = IsolatedHome()
        self.addCleanup(self.home.cleanup)
        self.service = start_member_service(self.home)
        self.addCleanup(self.service.stop)
        self.x_server, self.display = start_x_server()
        self.addCleanup(self.x_server.wait)
        self.addCleanup(self.x_server.terminate)
        self.program = self.home.start("--disable-log-file-encryption=1", "--server=local", "--exit-on-detach=0",
                                       DISPLAY=self.display)
        self.addCleanup(stop, self.program)
        self.assertTrue(self.home.wait_for_log("waiting for device"), self.home.log_text()[-2000:])
        self.pictures = Path(os.environ.get("LINKORA_PICTURES_DIR") or tempfile.mkdtemp(dir=self.home.root))
        self.pictures.mkdir(parents=True, exist_ok=True)
        plug_in(self.home, scenario, name="charger", attributes=attributes)

    def wait_for(self, text, timeout=30.0, count=1):
        """Waits for `count` log lines holding `text`; a text ending in a line break must end the line."""
        whole_line = text.endswith("\n")
        text = text.rstrip("\n")
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            lines = [line for line in log_lines(self.home, text) if not whole_line or line.endswith(text)]
            if len(lines) >= count:
                return True
            time.sleep(0.05)
        return False

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env={"DISPLAY": self.display}, capture_output=True, text=True)

    def windows(self):
        """The program's windows (its boxes carry its name too), with their geometry."""
        found = []
        for window in self.xdotool("search", "--onlyvisible", "--name", "^VornNet Linkora$").stdout.split():
            geometry = dict(line.split("=", 1) for line in
                            self.xdotool("getwindowgeometry", "--shell", window).stdout.split() if "=" in line)
            if "WIDTH" not in geometry:
                continue  # gone meanwhile (a box that just closed)
            found.append((window, int(geometry["X"]), int(geometry["Y"]), int(geometry["WIDTH"]), int(geometry["HEIGHT"])))
        return found

    def box_window(self, timeout=10.0):
        """The one open box: a window of the program that is not its main window."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            boxes = [w for w in self.windows() if w[3] != pictures.MAIN_WINDOW_WIDTH]
            if boxes:
                time.sleep(0.3)  # its first paint
                return boxes[0]
            time.sleep(0.1)
        self.fail("no box opened: %s" % self.home.log_text()[-1500:])

    def click(self, window, x, y):
        self.xdotool("mousemove", "--window", window, str(x), str(y), "click", "1")

    def click_main(self, x, y):
        self.click(pictures.main_window(self.display), x, y)

    def click_box_button(self, box, which):
        """Clicks a button along a box's bottom edge: "right" (OK, RESET, UPDATE), "middle" (the
        one left of it: CANCEL) or "left" (PAIR)."""
        window, _, _, width, height = box
        x = {"right": width - 70, "middle": width - 133, "left": 70}[which]
        self.click(window, x, height - 52)

    def dump(self, window):
        return subprocess.run(["xwd", "-silent", "-id", window], env={"DISPLAY": self.display},
                              capture_output=True, check=True).stdout

    def save(self, window, name):
        (self.pictures / (name + ".png")).write_bytes(pictures.xwd_to_png(self.dump(window)))

    def open_drawer(self):
        self.click_main(*DRAWER_BUTTON)
        time.sleep(1.5)  # the drawer slides open; the body's first poll and paint


class ChargerBodyTest(ChargerRun):

    def test_body_leds_info_box_and_pairing(self):
        self.start("zylbase-two-pucks")
        self.assertTrue(self.wait_for("setState DeviceReady"), self.home.log_text()[-3000:])

        # New pucks are greeted first; OK marks them as greeted.
        self.assertTrue(self.wait_for("Found 2 ready sensors, 0 have seen the screen"), self.home.log_text()[-3000:])
        welcome = self.box_window()
        self.save(welcome[0], "charger-welcome")
        self.click(welcome[0], welcome[3] // 2, welcome[4] - 52)
        deadline = time.monotonic() + 10
        while any(w[3] != pictures.MAIN_WINDOW_WIDTH for w in self.windows()) and time.monotonic() < deadline:
            time.sleep(0.1)

        self.open_drawer()
        main = pictures.main_window(self.display)
        self.save(main, "charger-body")

        # Bay 1's puck (93 %) pulses green: its LED is seen at different brightnesses.
        led = (PUCK[1][0] + LED_OFFSET[0], PUCK[1][1] + LED_OFFSET[1])
        seen = set()
        for frame in range(12):
            dump = self.dump(main)
            _, _, pixel = xwd_pixels(dump)
            seen.add(pixel(*led))
            if frame < 6:
                (self.pictures / ("charger-led-%02d.png" % (frame + 1))).write_bytes(pictures.xwd_to_png(dump))
            time.sleep(0.18)
        self.assertGreaterEqual(len(seen), 3, "the LED did not pulse: %s" % sorted(seen))
        # Bay 0's puck is full: its light stays green and steady.
        steady = (PUCK[0][0] + LED_OFFSET[0], PUCK[0][1] + LED_OFFSET[1])
        samples = set()
        for _ in range(4):
            samples.add(xwd_pixels(self.dump(main))[2](*steady))
            time.sleep(0.2)
        self.assertEqual(len(samples), 1, samples)
        r, g, b = samples.pop()
        self.assertGreater(g, max(r, b), "a full puck shows green")

        # A click on the lower puck opens its box and makes only that puck blink.
        self.click_main(PUCK[0][0] + 30, PUCK[0][1] + 70)
        info = self.box_window()
        self.assertTrue(self.wait_for("sensor 1: identify\n"), self.home.log_text()[-3000:])
        self.assertTrue(self.wait_for("sensor 2: identify_off"), self.home.log_text()[-3000:])
        self.save(info[0], "charger-info-box")
        self.click_box_button(info, "right")
        self.assertTrue(self.wait_for("sensor 1: identify_stop"), self.home.log_text()[-3000:])
        self.assertTrue(self.wait_for("sensor 2: identify_stop"), self.home.log_text()[-3000:])

        # PAIR in the about box: the member confirms the PIN on the page the browser opened.
        self.click_main(*VERSION_LABEL)
        about = self.box_window()
        self.save(about[0], "charger-version-box")
        self.click_box_button(about, "left")
        self.assertTrue(self.wait_for("pairing: launching web browser"), self.home.log_text()[-3000:])
        deadline = time.monotonic() + 10
        while not self.home.opened_pages() and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertTrue(self.home.opened_pages(), "no page opened for the pairing")
        pin = self.service.control.secrets()["pins"][-1]
        self.service.control.confirm_pin(pin, email="puck.runner@example.com")
        self.assertTrue(self.wait_for("pairing: got 'sensors-paired' trigger", timeout=40), self.home.log_text()[-3000:])
        confirmation = self.box_window()
        self.save(confirmation[0], "charger-paired")
        self.assertFalse(log_lines(self.home, "pairing: marking internet error"))
        self.assertTrue(log_lines(self.home, "paring: got verified PIN: status = 'confirmed'"))
        self.click_box_button(confirmation, "right")
        self.assertIsNone(self.program.poll())


class ChargerBoxesTest(ChargerRun):

    def test_one_puck_shows_in_its_bay_and_the_other_bay_asks_for_one(self):
        self.start("zylbase-one-puck", attributes={"device.sensor.1.seen-first-use": True})
        self.assertTrue(self.wait_for("setState DeviceReady"), self.home.log_text()[-3000:])
        self.open_drawer()
        main = pictures.main_window(self.display)
        self.save(main, "charger-body-one-puck")
        # The lower bay's puck (64 %) pulses green; the upper bay has no puck to draw.
        lower = (PUCK[0][0] + LED_OFFSET[0], PUCK[0][1] + LED_OFFSET[1])
        upper = (PUCK[1][0] + LED_OFFSET[0], PUCK[1][1] + LED_OFFSET[1])
        seen = set()
        for _ in range(10):
            _, _, pixel = xwd_pixels(self.dump(main))
            seen.add(pixel(*lower))
            self.assertGreater(min(pixel(*upper)), 200, "the empty bay shows no puck")
            time.sleep(0.15)
        self.assertGreaterEqual(len(seen), 3, "the LED did not pulse: %s" % sorted(seen))
        brightest = max(seen, key=sum)
        self.assertGreater(brightest[1], max(brightest[0], brightest[2]) + 50, "not green: %s" % sorted(seen))

    def test_pulling_a_puck_changes_the_reset_question(self):
        self.start("zylbase-puck-leaves", attributes=GREETED)
        self.assertTrue(self.wait_for("setState DeviceReady"), self.home.log_text()[-3000:])
        self.open_drawer()
        self.save(pictures.main_window(self.display), "charger-body-two-pucks")
        self.click_main(*FACTORY_RESET)
        self.assertTrue(self.wait_for("alert shown: AlertBox::ResetSensors"), self.home.log_text()[-3000:])
        alert = self.box_window()
        self.save(alert[0], "charger-reset-both")
        # The second puck is taken out 20 s after the charger came: the question follows.
        self.assertTrue(self.wait_for("sensor reset asked of one sensor", timeout=40), self.home.log_text()[-3000:])
        time.sleep(0.5)
        self.save(self.box_window()[0], "charger-reset-one")
        self.click_box_button(alert, "middle")  # CANCEL
        self.assertTrue(self.wait_for("alert closed: AlertBox::ResetSensors result 1"), self.home.log_text()[-3000:])
        self.assertFalse(log_lines(self.home, "reset to factory defaults requested"))

    def test_sensor_firmware_cannot_be_installed_with_one_puck_docked(self):
        self.start("zylbase-fw-sensor", attributes={"device.sensor-status": {"uint": 0x0101}})
        offer = "alert shown: AlertBox::install-required-sensor-firmware-upgrade?"
        self.assertTrue(self.wait_for(offer, timeout=40), self.home.log_text()[-3000:])
        self.assertTrue(self.wait_for("sensor firmware offer: UPDATE disabled"), self.home.log_text()[-3000:])
        box = self.box_window()
        self.save(box[0], "charger-sensor-firmware-one-puck")
        for _ in range(3):
            self.click_box_button(box, "right")  # UPDATE, disabled
            time.sleep(0.5)
        self.assertFalse(log_lines(self.home, "alert closed: AlertBox::install-required-sensor-firmware-upgrade?"))
        self.assertFalse(log_lines(self.home, "doDownloads"))
        self.assertIsNone(self.program.poll())


if __name__ == "__main__":
    unittest.main()
