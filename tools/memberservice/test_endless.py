"""The member service's answers that never end (the fault bodies "endless" and "huge"): run with
    python3 -m unittest discover -s tools/memberservice -p "test_*.py"
"""

import os
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from client import MemberService  # noqa: E402

# Far more than any real answer of the service (its largest, a firmware image, has 32 KiB),
# read from each endless answer before the test hangs up.
READ = 4 * 1024 * 1024


def read_some(answer, size=READ):
    """The first `size` bytes of an open answer, read as they come."""
    data = bytearray()
    while len(data) < size:
        piece = answer.read(min(1 << 20, size - len(data)))
        if not piece:
            break
        data += piece
    return bytes(data)


class EndlessAnswerTest(unittest.TestCase):
    """One service for the class; its faults are cleared before every test."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.ms = MemberService.start(os.path.join(cls.tmp.name, "state"), os.path.join(cls.tmp.name, "data"),
                                     ["--known-bands", os.path.join(HERE, "..", "..", "plugins", "scenarios")])

    @classmethod
    def tearDownClass(cls):
        cls.ms.stop()
        cls.tmp.cleanup()

    def setUp(self):
        self.ms.control.clear_faults()

    def test_an_endless_answer_begins_in_its_services_form_and_has_no_end(self):
        # (group, service or download, how to open it, the answer's beginning, its content type)
        firmware = "/vornnet/firmware/torvane/torvane-main-V1.170.bin"
        cases = [
            ("get-profile", lambda: self.ms.open_call("tv", "get-profile", {"access-token": "none"}),
             b'{"result": "success"', "application/json"),
            ("get_pin_status", lambda: self.ms.open_call("sd", "get_pin_status", pin_body="123456"),
             b'<?xml version="1.0"', "application/xml"),
            ("firmware", lambda: self.ms.open_get(firmware, https=True), b"0123456789abcdef", "application/octet-stream"),
        ]
        for kind, framing in (("endless", "chunked"), ("huge", "length")):
            for service, start, beginning, content_type in cases:
                with self.subTest(kind=kind, service=service):
                    self.ms.control.set_fault(service, body=kind, count=1)
                    with start() as answer:
                        self.assertEqual(answer.status, 200)
                        self.assertTrue(answer.headers["Content-Type"].startswith(content_type), answer.headers)
                        if framing == "chunked":
                            self.assertEqual(answer.headers["Transfer-Encoding"], "chunked")
                            self.assertIsNone(answer.headers["Content-Length"])
                        else:
                            self.assertGreaterEqual(int(answer.headers["Content-Length"]), 1 << 40)
                        body = read_some(answer)
                    self.assertEqual(len(body), READ, "the answer ended")
                    self.assertTrue(body.startswith(beginning), body[:80])
                    # The fault was for one call: the next is answered in full.
                    again = self.ms.get(firmware) if service == "firmware" else None
                    if again is not None:
                        self.assertEqual((again.status, len(again.body)), (200, 32768))

    def test_it_comes_fast_and_a_client_that_hangs_up_leaves_the_service_serving(self):
        self.ms.control.set_fault("config", body="endless")
        start = time.monotonic()
        with self.ms.open_get("/vornnet/vornlinkora/config/config.xml") as answer:
            read_some(answer, 64 * 1024 * 1024)
        elapsed = time.monotonic() - start
        # 64 MiB at the stream's pace of 32 MiB/s: tens of MB a second, not a trickle.
        self.assertLess(elapsed, 20, "64 MiB took %.1f s" % elapsed)
        self.assertGreater(elapsed, 1.0, "64 MiB came faster than the stream's pace")
        self.ms.control.clear_faults()
        self.assertEqual(self.ms.get("/").status, 200)
        recorded = self.ms.control.requests("config")
        self.assertEqual(recorded[0]["status"], 200)
        self.assertIn("endless", recorded[0]["fault"])

    def test_an_unknown_body_kind_is_still_refused(self):
        with self.assertRaises(RuntimeError):
            self.ms.control.set_fault("get-profile", body="forever")


if __name__ == "__main__":
    unittest.main()
