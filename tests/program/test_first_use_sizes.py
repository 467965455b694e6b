"""First-use pictures far larger than their screen, through the real program: the service serves
every picture as a valid 4096 x 4096 PNG (the decoder's limit, 64 MiB each as pixels). The window
keeps its own size with BACK and NEXT on the screen, and a fresh band's set-up is walked to its
end with real clicks; a configuration document whose panel names 43 such pictures keeps the
program's memory bounded while the user goes through all of them. One program run each."""

import re
import unittest

import test_imprinting as imprinting

LARGE = [4096, 4096]
CONFIG_PATH = "/vornnet/vornlinkora/config/config.xml"
PANELS = 43
# The program with its pictures held at the screen's size; 43 held whole took 2853 MB.
MEMORY_BOUND_KIB = 200 * 1024


class LargeFirstUsePictureWalk(imprinting.ImprintingWalk):
    """The whole set-up walk of a fresh band (ImprintingWalk's first test), its pictures 4096 x
    4096."""

    test_2_a_fresh_second_generation_band_gets_its_factory_settings = None  # not about pictures

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        with cls.setting_up():
            cls.service.control.settings(firstUsePictureSize=LARGE)


class ManyLargeFirstUsePictures(imprinting.ImprintingRun):
    """A panel of 43 pictures of 4096 x 4096, walked through with NEXT to the last, then closed."""

    @classmethod
    def setUpClass(cls):
        cls.walk = imprinting.Walk(with_tray=False, start_now=False)
        cls.home, cls.service = cls.walk.home, cls.walk.service
        with cls.setting_up():
            cls.serve_many_pictures(cls.service)
            cls.process = cls.walk.start_program()

    @staticmethod
    def serve_many_pictures(service):
        """The served configuration document with the first band's first-use sequence of PANELS
        pictures, each at an address of its own (so each has a colour of its own)."""
        document = service.get(CONFIG_PATH).text
        sequence = re.search(r"<firstUseSequence>.*?</firstUseSequence>", document, re.S)
        first = re.search(r'url="([^"]*/firstuse/)torvane-1-en\.png"', sequence.group(0))
        panels = "".join('<panel type="unregistered" internalVersion="default"><image lang="default" url="%storvane-%d-en.png"/>'
                         "</panel>" % (first.group(1), n) for n in range(1, PANELS + 1))
        document = document[:sequence.start()] + "<firstUseSequence>" + panels + "</firstUseSequence>" + document[sequence.end():]
        service.control.put_file(CONFIG_PATH, document.encode(), "application/xml")
        service.control.settings(firstUsePictureSize=LARGE)

    def test_many_large_pictures_keep_memory_bounded_while_the_user_walks_through_them(self):
        walk = self.walk
        start = walk.log_mark()
        self.plug_in("torvane-new")
        # Decoding and fitting 43 such pictures takes the program most of a processor-minute, far
        # more on a machine shared with other walks and builds: the wait lasts while it works.
        box = walk.wait_while_working(self.first_use_screen, "the first-use pictures never showed", timeout=400)
        requests = [r for r in self.service.control.requests() if "/firstuse/" in (r.get("path") or "")]
        self.assertEqual(len(requests), PANELS)
        highest = []
        for page in range(1, PANELS):
            self.assert_first_use_buttons_on_screen(box)
            self.click_for_next_page(box, text=walk.translated("ButtonText::NEXT"), kind="VornBlackButton")
            highest.append(self.memory_kib()[1])
            self.assertLess(highest[-1], MEMORY_BOUND_KIB, "VmHWM %d KiB on page %d" % (highest[-1], page + 1))
        self.assert_first_use_buttons_on_screen(box)
        walk.control_where(text=walk.translated("FirstUse::LOGIN"), kind="VornBlackButton", window=box)
        walk.click_control_where(name="close", window=box)
        walk.wait_until(lambda: self.first_use_screen() is None, "the close spot ends the pictures")
        self.assertNotIn("first-use picture refused", self.home.log_text()[start:])
        print("\nVmHWM after the last of %d pictures of %s: %d KiB" % (PANELS, LARGE, highest[-1]), flush=True)


if __name__ == "__main__":
    unittest.main()
