"""A wrist unit against a member service whose PIN answers are junk, through the real program:
the sync whose PIN request got nothing is reported as failed, and nothing asks the service again
by itself during the wait that follows (once the unit's sync, the new-device pass and the first
web check each asked in turn, three requests within 1.2 s); the user's TRY AGAIN asks at once."""

import re
import time
import unittest

from programrun import plug_in, wait
from windowwalk import Walk

# The first wait after a failure (RetryBackoff::firstDelayMs), less a second for the two
# requests' own times on the service.
FIRST_WAIT_S = 30
SLACK_S = 1
# Only bounds a run that went wrong.
SECOND_REQUEST_S = 120


def status_texts(walk):
    """The texts the main window's status line shows."""
    layout = walk.layout()
    components = [c for shown in layout for c in shown["components"]]
    panels = [c["visible"] for c in components if c["kind"].endswith("StatusPanel")]
    return [c["text"] for c in components for x, y, width, height in panels[:1]
            if c["text"].strip() and x <= c["visible"][0] < x + width and y <= c["visible"][1] < y + height]


class PinBackoffTest(unittest.TestCase):

    def test_a_pin_request_that_gets_nothing_fails_the_sync_and_is_not_sent_again_until_asked(self):
        walk = Walk.for_test(self, with_tray=False)
        control = walk.service.control
        control.set_fault("generate_pin", text="<html>busy</html>", contentType="text/html")
        plug_in(walk.home, "dalrit-sync")
        pins = lambda: control.requests(service="generate_pin")  # noqa: E731
        self.assertTrue(wait(lambda: len(pins()) >= 1, 60), "no PIN was asked for:\n" + walk.home.log_text()[-3000:])
        self.assertEqual(pins()[0].get("status"), 200)
        # The unit's workouts did not go up: the window's status says the sync failed, not that
        # there was nothing new to upload.
        walk.wait_for_log("showSitRep", timeout=60)
        report = re.search(r"showSitRep realm \d+ error [-\d/]+: (.*)", walk.home.log_text()).group(1)
        walk.wait_for_value(lambda: status_texts(walk), lambda texts: report in texts, "the status showing the failure")
        # Nothing asks again by itself within the wait after the failure (the new-device pass and
        # the first web check once asked 1.0 s and 1.2 s after the sync's request).
        first = pins()[0]["time"]
        time.sleep(max(0.0, first + FIRST_WAIT_S - SLACK_S - time.time()))
        again = pins()[1:]
        self.assertEqual(again, [], "the PIN was asked for again %.1f s after the first" % (again[0]["time"] - first if again else 0))
        self.assertIsNone(walk.process.poll(), "the program ended")
        # The user's TRY AGAIN asks at once.
        asked = time.time()
        walk.click_control_where(text=walk.translated("ButtonText::TRY AGAIN"))
        self.assertTrue(wait(lambda: len(pins()) >= 2, SECOND_REQUEST_S), "TRY AGAIN asked for no PIN")
        print("\nsecond PIN request %.1f s after TRY AGAIN" % (pins()[1]["time"] - asked), flush=True)


if __name__ == "__main__":
    unittest.main()
