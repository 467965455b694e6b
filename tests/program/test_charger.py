"""The sensor-puck charger in the running program, on an X server of its own, against the local
member web service: the body with its pucks and their LEDs, a click on a puck, pairing the pucks,
and the boxes that follow the pucks in the charger. The program speaks the language of the
locale the walk is started in (tools/pictures.sh walks it in English, German and Japanese): the
walk finds the controls in the program's layout by their names and the catalogue's texts.

With LINKORA_PICTURES_DIR set, the pictures taken on the way are kept there."""

import os
import unittest

from programrun import log_lines, plug_in, quiet_stretch
from windowwalk import Walk

# Where the pucks' LEDs are read in the open window: the drawer's body starts under the
# 65-pixel header; the bays sit at (135, 189) and (135, 48) in it, their pucks at (323, 8) in a
# bay; the LED's centre at (30, 22) on a puck.
BODY_TOP = 65
PUCK = {0: (135 + 323, BODY_TOP + 189 + 8), 1: (135 + 323, BODY_TOP + 48 + 8)}
LED_OFFSET = (30, 22)
LED = {bay: (x + LED_OFFSET[0], y + LED_OFFSET[1]) for bay, (x, y) in PUCK.items()}
# Pucks that have seen the greeting already, for the runs that are not about it.
GREETED = {"device.sensor.1.seen-first-use": True, "device.sensor.2.seen-first-use": True}


def shows_a_puck(colour):
    """An empty bay is near white where a puck's LED would be."""
    return min(colour) <= 200


class ChargerRun(unittest.TestCase):
    """One program on its own X server with the member service; the charger plugged in."""

    def start(self, scenario, attributes=None):
        self.walk = Walk.for_test(self, pictures=os.environ.get("LINKORA_PICTURES_DIR"), with_tray=False)
        self.home, self.service = self.walk.home, self.walk.service
        plug_in(self.home, scenario, name="charger", attributes=attributes)

    def open_drawer(self):
        """Opens the drawer and waits for the body's first poll and paint: the lower bay's puck shows."""
        walk = self.walk
        walk.open_drawer_with_its_button()
        walk.wait_for_value(lambda: walk.pixels(walk.main_window())[2](*LED[0]), shows_a_puck,
                            "the lower bay's puck never showed: its LED's colour")
        return walk.main_window()

    def led_colour(self, bay):
        return self.walk.pixels(self.walk.main_window())[2](*LED[bay])

    def wait_for_pulse(self, bay, looks=1, also=None, frames=None):
        """The colours the bay's LED showed until it had shown three (it pulses), looking at
        least `looks` times; `also(pixel)` checks every look; the first six looks are saved
        as pictures named `frames` and their number."""
        seen, count = set(), [0]

        def look():
            main = self.walk.main_window()
            pixel = self.walk.pixels(main)[2]
            if also:
                also(pixel)
            seen.add(pixel(*LED[bay]))
            count[0] += 1
            if frames and count[0] <= 6:
                self.walk.picture("%s-%02d" % (frames, count[0]), main)
            return count[0], set(seen)
        self.walk.wait_for_value(look, lambda looked: looked[0] >= looks and len(looked[1]) >= 3,
                                 "the LED of bay %d never pulsed: (looks, colours)" % bay)
        return seen


class ChargerBodyTest(ChargerRun):

    def test_body_leds_info_box_and_pairing(self):
        self.start("zylbase-two-pucks")
        walk = self.walk
        walk.wait_for_log("setState DeviceReady")

        # New pucks are greeted first; OK marks them as greeted.
        walk.wait_for_log("Found 2 ready sensors, 0 have seen the screen")
        welcome = walk.wait_for_box()
        walk.picture("charger-welcome", welcome)
        walk.click_box_control(welcome, "middle")
        walk.wait_until(lambda: not walk.boxes(), "the greeting stayed open")

        main = self.open_drawer()
        walk.picture("charger-body", main)

        # Bay 1's puck (93 %) pulses green: its LED is seen at different brightnesses.
        seen = self.wait_for_pulse(1, looks=6, frames="charger-led")
        self.assertGreaterEqual(len(seen), 3, "the LED did not pulse: %s" % sorted(seen))
        # Bay 0's puck is full: its light stays green and steady. A deliberate look over a
        # stretch: the colour must not change during it.
        samples = set()
        for _ in range(4):
            samples.add(self.led_colour(0))
            quiet_stretch(0.2)
        self.assertEqual(len(samples), 1, samples)
        r, g, b = samples.pop()
        self.assertGreater(g, max(r, b), "a full puck shows green")

        # A click on the lower puck (its LED lets clicks through) opens its box and makes only
        # that puck blink.
        mark = walk.log_mark()
        walk.click_control_where(name="zyl-sensor", inside="bay0")
        info = walk.wait_for_box()
        walk.wait_for_log("sensor 1: identify\n", mark)
        walk.wait_for_log("sensor 2: identify_off", mark)
        walk.picture("charger-info-box", info)
        walk.click_box_control(info, "right")
        walk.wait_for_log("sensor 1: identify_stop", mark)
        walk.wait_for_log("sensor 2: identify_stop", mark)
        walk.wait_until(lambda: not walk.boxes(), "the puck's box stayed open")

        # PAIR in the about box, which the footer's version label (the catalogue's text with the
        # version in it) opens: the member confirms the PIN on the page the browser opened.
        walk.click_control_where(text=walk.translated_parts("MainWindow::v%s"), kind="VornLabelButton")
        about = walk.wait_for_box()
        walk.picture("charger-version-box", about)
        walk.click_control_where(name="pair", window=about)
        walk.wait_for_log("pairing: launching web browser")
        walk.wait_for_value(self.home.opened_pages, bool, "no page opened for the pairing")
        pin = self.service.control.secrets()["pins"][-1]
        self.service.control.confirm_pin(pin, email="puck.runner@example.com")
        walk.wait_for_log("pairing: got 'sensors-paired' trigger", timeout=40)
        # The about box closes after the trigger, and the confirmation opens after it: a busy
        # machine found the about box still open, which then went under the walk's click.
        walk.wait_until(lambda: about not in walk.boxes(), "the about box stayed open after the pairing")
        confirmation = walk.wait_for_box()
        walk.picture("charger-paired", confirmation)
        self.assertFalse(log_lines(self.home, "pairing: marking internet error"))
        self.assertTrue(log_lines(self.home, "paring: got verified PIN: status = 'confirmed'"))
        walk.click_box_control(confirmation, "right")
        self.assertIsNone(walk.process.poll())


class ChargerBoxesTest(ChargerRun):

    def test_one_puck_shows_in_its_bay_and_the_other_bay_asks_for_one(self):
        self.start("zylbase-one-puck", attributes={"device.sensor.1.seen-first-use": True})
        self.walk.wait_for_log("setState DeviceReady")
        main = self.open_drawer()

        # The lower bay's puck (64 %) pulses green; the upper bay has no puck to draw, in
        # every one of at least ten looks.
        def upper_bay_is_empty(pixel):
            self.assertFalse(shows_a_puck(pixel(*LED[1])), "the empty bay shows no puck")
        seen = self.wait_for_pulse(0, looks=10, also=upper_bay_is_empty)
        self.walk.picture("charger-body-one-puck", main)
        self.assertGreaterEqual(len(seen), 3, "the LED did not pulse: %s" % sorted(seen))
        brightest = max(seen, key=sum)
        self.assertGreater(brightest[1], max(brightest[0], brightest[2]) + 50, "not green: %s" % sorted(seen))

    def test_pulling_a_puck_changes_the_reset_question(self):
        self.start("zylbase-puck-leaves", attributes=GREETED)
        walk = self.walk
        walk.wait_for_log("setState DeviceReady")
        main = self.open_drawer()
        walk.picture("charger-body-two-pucks", main)
        walk.click_control_where(text=walk.translated("MainWindow::factory-reset"), kind="AutowrapButton")
        walk.wait_for_log("alert shown: AlertBox::ResetSensors")
        alert = walk.wait_for_box()
        walk.picture("charger-reset-both", alert)
        # The second puck is taken out 20 s after the charger came: the question follows.
        walk.wait_for_log("sensor reset asked of one sensor", timeout=40)
        walk.settled_picture("charger-reset-one", alert)
        walk.click_box_control(alert, "second")  # CANCEL
        walk.wait_for_log("alert closed: AlertBox::ResetSensors result 1")
        self.assertFalse(log_lines(self.home, "reset to factory defaults requested"))

    def test_sensor_firmware_cannot_be_installed_with_one_puck_docked(self):
        self.start("zylbase-fw-sensor", attributes={"device.sensor-status": {"uint": 0x0101}})
        walk = self.walk
        offer = "alert shown: AlertBox::install-required-sensor-firmware-upgrade?"
        walk.wait_for_log(offer, timeout=40)
        walk.wait_for_log("sensor firmware offer: UPDATE disabled")
        box = walk.wait_for_box()
        walk.picture("charger-sensor-firmware-one-puck", box)
        # UPDATE is disabled: deliberate stretches after each click, in which nothing may happen.
        for _ in range(3):
            walk.click_box_control(box, "right")
            quiet_stretch(0.5)
        self.assertFalse(log_lines(self.home, "alert closed: AlertBox::install-required-sensor-firmware-upgrade?"))
        self.assertFalse(log_lines(self.home, "doDownloads"))
        self.assertIsNone(walk.process.poll())


if __name__ == "__main__":
    unittest.main()
