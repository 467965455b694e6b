"""XML from outside that once took the program's XML parser past the end of its stack: an entity
that names itself, and elements nested thousands deep. Served as the configuration document, as
the wrist unit's PIN and sync answers, and planted as the state store `linkora.dat`, each is
refused as a malformed document: the program goes on running, its window still shows what
happens, and the next normal call works."""

import unittest

from programrun import plug_in, wait
from test_band_sync import ProgramRun

ENTITY_LOOP = '<?xml version="1.0"?><!DOCTYPE a [<!ENTITY x "&&x;">]><a>&x;</a>'
XML = "application/xml; charset=utf-8"
READY_STATUS = "ready status: "
WRIST_UNIT = "dalrit-sync"
REFUSED = "An XML document from outside was refused"


def nested(depth):
    """A PIN service's answer whose elements are nested `depth` deep."""
    return "<response><status>success</status>" + "<a>" * depth + "</a>" * depth + "</response>"


class OutsideXmlRun(ProgramRun):

    environment = {"LC_ALL": "C.UTF-8"}  # the English texts
    units = 0

    def wait_while_running(self, text, timeout=60.0):
        """Waits for `text` in the log since the test's mark; gives up at once when the program ends."""
        self.walk.wait_until(lambda: text in self.log() or self.process.poll() is not None,
                             "no log line '%s'" % text, timeout)

    def assert_running_with_its_window(self):
        self.assertIsNone(self.process.poll(), "the program ended (code %s):\n%s"
                          % (self.process.poll(), self.home.log_text()[-3000:]))
        self.assertTrue(self.walk.windows(), "no visible window")

    def sync(self, name):
        """Plugs a wrist unit in under `name`, with a serial number of its own so that its
        workouts are new to the program, waits for the end of its pass and unplugs it; returns
        the last ready status the window showed during the pass."""
        self.log_start = len(self.home.log_text())
        OutsideXmlRun.units += 1
        plug_in(self.home, WRIST_UNIT, name=name, serial_number="%04d" % (100 + OutsideXmlRun.units))
        try:
            self.wait_while_running("Back from processNewDevice()")
            self.assert_running_with_its_window()
            self.assertIn("Back from processNewDevice()", self.log(), self.log()[-4000:])
            # The window's status comes with the end of the pass, if the pass shows one.
            wait(lambda: READY_STATUS in self.log(), 5)
        finally:
            self.unplug_and_wait(name)
        shown = [line.split(READY_STATUS, 1)[1] for line in self.log().splitlines() if READY_STATUS in line]
        return shown[-1] if shown else None

    def assert_a_normal_sync_uploads(self, name):
        self.assertEqual(self.sync(name), "Workouts uploaded.", self.log()[-4000:])
        self.assert_running_with_its_window()


class ConfigurationDocumentTest(OutsideXmlRun):
    """The document downloaded at start is the entity loop: it is not taken."""

    @classmethod
    def before_start(cls):
        cls.service.control.set_fault("config", text=ENTITY_LOOP, contentType=XML)

    def test_a_configuration_document_with_an_entity_loop_is_not_taken(self):
        self.log_start = 0
        self.wait_while_running("Downloaded bad config file")
        self.assert_running_with_its_window()
        self.assertIn("Downloaded bad config file", self.log())
        self.assertIn(REFUSED, self.log())
        self.assertFalse((self.home.data_folder / "config.dat").exists())
        self.service.control.clear_faults()
        self.assert_a_normal_sync_uploads("after-bad-config")


class StateStoreTest(OutsideXmlRun):
    """The wrist unit's state store holds the entity loop when the program starts."""

    @classmethod
    def before_start(cls):
        cls.home.data_folder.mkdir(parents=True, mode=0o700, exist_ok=True)
        (cls.home.data_folder / "linkora.dat").write_text(ENTITY_LOOP)

    def test_a_state_store_with_an_entity_loop_is_moved_aside_and_the_sync_goes_on(self):
        self.assert_a_normal_sync_uploads("with-bad-store")
        aside = sorted(self.home.data_folder.glob("linkora.dat.broken-*"))
        self.assertEqual(len(aside), 1, sorted(p.name for p in self.home.data_folder.iterdir()))
        self.assertEqual(aside[0].read_text(), ENTITY_LOOP)
        self.assertIn(REFUSED, self.home.log_text())
        # The records of this sync were kept in a new store.
        self.assertIn("<linkora", (self.home.data_folder / "linkora.dat").read_text())


class MemberAnswersTest(OutsideXmlRun):
    """The wrist unit's PIN service and sync service answer with the entity loop or with
    elements nested deep: that sync fails as with a malformed answer, the next one works."""

    def test_hostile_answers_fail_their_sync_and_the_next_sync_works(self):
        cases = [
            ("get_pin_status", "entity loop", ENTITY_LOOP),
            ("dalrit/sync", "entity loop", ENTITY_LOOP),
            ("get_pin_status", "1100 deep", nested(1100)),
            ("dalrit/sync", "40000 deep", nested(40000)),
        ]
        for number, (service, what, text) in enumerate(cases):
            with self.subTest(service=service, answer=what):
                calls_before = len(self.service.control.requests(service))
                self.service.control.set_fault(service, text=text, contentType=XML, count=1)
                status = self.sync("hostile-%d" % number)
                self.assertGreater(len(self.service.control.requests(service)), calls_before,
                                 "the hostile answer was never asked for")
                self.assertIn(REFUSED, self.log())
                self.assertNotEqual(status, "Workouts uploaded.")
                self.assert_running_with_its_window()
                self.service.control.clear_faults()
                self.assert_a_normal_sync_uploads("normal-%d" % number)


if __name__ == "__main__":
    unittest.main()
