"""The tray icon's window told it is huge: any client can send its window a configure notice of
any size, and a host can really give it one. The program draws the icon at a bounded size
whatever it is told, so neither a crash under an address-space limit nor gigabytes taken for
its picture follow, and the icon stays in its host."""

import unittest

from programrun import memory_kib
from windowwalk import Walk
from xdesktop import send_configure_notice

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
                walk.program_caught_up()
                before_kib, = memory_kib(process.pid, ("VmPeak",))
                for width, height in SIZES:
                    send_configure_notice(walk.display, icon, width, height)
                    walk.program_caught_up()
                    self.assertIsNone(process.poll(), "the program ended (%s) when its icon was told %d x %d:\n%s"
                                      % (process.returncode, width, height, walk.home.log_text()[-2000:]))
                    peak_kib, = memory_kib(process.pid, ("VmPeak",))
                    self.assertLess(peak_kib - before_kib, GROWTH_BOUND_KIB,
                                    "the address space grew by %d MiB for an icon told %d x %d"
                                    % ((peak_kib - before_kib) // 1024, width, height))
                # A host that gives the usual size again has the icon back as it was.
                send_configure_notice(walk.display, icon, 22, 22)
                walk.program_caught_up()
                self.assertEqual(walk.tray_icon(), icon, "the icon left its host")
                self.assertIsNone(process.poll())
                self.doCleanups()


if __name__ == "__main__":
    unittest.main()
