"""A wrist unit against a member service whose PIN answers are junk, through the real program:
after the first PIN request that gets nothing the program waits, as it does after the later
ones, before it asks again. Once the unit's sync, the new-device pass and the first web check
each asked in turn, three requests within 1.2 s."""

import unittest

from programrun import plug_in, wait
from windowwalk import Walk

# The first wait after a failure (RetryBackoff::firstDelayMs), less a second for the two
# requests' own times on the service.
FIRST_WAIT_S = 30
SLACK_S = 1
# Only bounds a run that went wrong; what is measured is the service's own time of each request.
SECOND_REQUEST_S = 120


class PinBackoffTest(unittest.TestCase):

    def test_the_first_pin_request_that_gets_nothing_is_followed_by_a_wait(self):
        walk = Walk.for_test(self, with_tray=False)
        control = walk.service.control
        control.set_fault("generate_pin", text="<html>busy</html>", contentType="text/html")
        plug_in(walk.home, "dalrit-sync")
        pins = lambda: control.requests(service="generate_pin")  # noqa: E731
        self.assertTrue(wait(lambda: len(pins()) >= 1, 60), "no PIN was asked for:\n" + walk.home.log_text()[-3000:])
        self.assertTrue(wait(lambda: len(pins()) >= 2, SECOND_REQUEST_S), "no PIN was asked for again")
        first, second = pins()[:2]
        self.assertEqual(first.get("status"), 200)
        gap = second["time"] - first["time"]
        self.assertGreaterEqual(gap, FIRST_WAIT_S - SLACK_S, "the second PIN request came %.1f s after the first" % gap)
        self.assertIsNone(walk.process.poll(), "the program ended")
        print("\nsecond PIN request %.1f s after the first" % gap, flush=True)


if __name__ == "__main__":
    unittest.main()
