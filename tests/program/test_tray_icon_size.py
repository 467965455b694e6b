"""The tray icon's window told it is huge: any client can send its window a configure notice of
any size, and a host can really give it one. The program draws the icon at a bounded size
whatever it is told, so neither a crash under an address-space limit nor gigabytes taken for
its picture follow, and the icon stays in its host."""

import unittest

from programrun import memory_kib
from windowwalk import TITLE, Walk
from xdesktop import FakeDesktop, search_windows, send_configure_notice

MIB = 1 << 20
# The program's address space capped as a small machine's, and as a large one's, where a picture
# of 16384 x 16384 would still fit (1 GiB) and must not be made either.
CAPS = (300 * MIB, 4096 * MIB)
SIZES = ((65535, 65535), (32767, 32767), (16384, 16384), (65535, 1))
# What the icon may add to the address space: its picture is a few KiB, a thread's arena 64 MiB.
GROWTH_BOUND_KIB = 192 * 1024


class TrayIconSizeTest(unittest.TestCase):
    def test_an_icon_told_it_is_huge_is_drawn_at_a_bounded_size(self):
        for cap in CAPS:
            with self.subTest(cap_mib=cap // MIB):
                walk = Walk.for_test(self, start_now=False, with_service=False)
                process = walk.start_program(launcher=("prlimit", "--as=%d" % cap, "--"), timeout=60)
                walk.wait_for_docked_icon()
                icon = walk.tray_icon()
                self.tell_icon_sizes(walk, process, icon)
                self.assertEqual(walk.tray_icon(), icon, "the icon left its host")
                self.doCleanups()

    def test_an_icon_in_a_host_that_composites_it_is_bounded_too(self):
        # Such a host asks for a visual with alpha, and the icon keeps its picture as the
        # window's background: a background as large as the window it was told would be
        # gigabytes here.
        for cap in CAPS:
            with self.subTest(cap_mib=cap // MIB):
                walk = Walk.for_test(self, start_now=False, with_service=False, with_tray=False)
                desktop = FakeDesktop(walk.display, tray_with_alpha=True)
                self.addCleanup(desktop.close)
                process = walk.start_program(launcher=("prlimit", "--as=%d" % cap, "--"), timeout=60)
                walk.wait_until(lambda: self.icon_with_alpha(walk, desktop) is not None,
                                "the icon never took the host's visual with alpha")
                icon = self.icon_with_alpha(walk, desktop)
                self.tell_icon_sizes(walk, process, icon)
                self.assertEqual(self.icon_with_alpha(walk, desktop), icon, "the icon's window was made anew")
                self.doCleanups()

    @staticmethod
    def icon_with_alpha(walk, desktop):
        found = [window for window in search_windows(walk.display, "--class", TITLE) if desktop.depth(window) == 32]
        return found[0] if len(found) == 1 else None

    def tell_icon_sizes(self, walk, process, icon):
        """Tells the icon each of SIZES and then the usual size again: the program lives through
        each and its address space stays within the bound."""
        walk.program_caught_up()
        before_kib, = memory_kib(process.pid, ("VmPeak",))
        for width, height in SIZES + ((22, 22),):
            send_configure_notice(walk.display, icon, width, height)
            walk.program_caught_up()
            self.assertIsNone(process.poll(), "the program ended (%s) when its icon was told %d x %d:\n%s"
                              % (process.returncode, width, height, walk.home.log_text()[-2000:]))
            peak_kib, = memory_kib(process.pid, ("VmPeak",))
            self.assertLess(peak_kib - before_kib, GROWTH_BOUND_KIB,
                            "the address space grew by %d MiB for an icon told %d x %d"
                            % ((peak_kib - before_kib) // 1024, width, height))

if __name__ == "__main__":
    unittest.main()
