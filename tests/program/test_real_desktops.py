"""The tray icon and the boxes on the desktops that users run, installed from Debian: on each,
the program starts after the desktop, as at a login. The icon must be viewable inside the
desktop's tray host; a minimise and a left click on the icon bring the window back where it was;
a right click on the icon opens the menu; a box waits through a minimise and comes back with the
window, never in the task bar on its own. Where a desktop cannot show the icon, the minimised
window must stay in the task bar instead (the program says why), never be stranded. A tray host
and a window manager that start after the program are followed as well as those already there."""

import os
import re
import subprocess
import unittest

from desktops import (BLIND_TRAYS, BUS_TRAYS, DESKTOPS, Desktop, bus_call, bus_property, client_list,
                      inside_client_of, middle_of, missing_programs, net_wm_state, parent_of, placement, red_patch,
                      registered_items, root_of, same_client, tray_owner, window_manager, wm_state)
from programrun import quiet_stretch, wait as wait_for_condition
from windowwalk import ABOUT, HEADER_SPOT, MAIN_WINDOW_WIDTH, TITLE, Walk, another_try
from xdesktop import search_windows, selection_owner, top_level_windows

LEFT = "the main window leaves the desktop"
BACK = "the main window returns to the desktop"
PRESSED = "tray icon pressed (bring back)"
KEPT = "the tray icon is not on the screen: the minimised window stays in the task bar"
BOX_MINIMISED = "a box was minimised by the window manager"
VERSION_SHOWN = "version box shown"
PUBLISHED = "the tray icon is published on the session bus"
ITEM = "org.kde.StatusNotifierItem"
# The tray menu's items in their order, by their catalogue keys, and whether each is enabled
# while no device was taken up (the settings need one).
MENU_ITEMS = [("AppleMenu::About VornNet Linkora...", True), ("AppleMenu::Settings...", False),
              ("AppMenu::Report...", True), ("AppMenu::Restore...", True), ("AppleMenu::Quit VornNet Linkora", True)]
# The language each desktop's walk runs the program in: the menus' labels come translated.
LANGUAGES = {"lxqt-panel+statusnotifier": "de", "metacity+mate-panel": "ja"}
# Whatever a box logs as it ends, and the program's end.
ENDINGS = re.compile(r"alert closed: |version box closed|report box closed|shutdown")
# Pictures of each desktop with the program's icon, where this names a folder.
PICTURES = os.environ.get("LINKORA_WALK_PICTURES")


class RealDesktopWalk(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        missing = missing_programs()
        if missing:
            raise AssertionError("not installed (tools/install-deps.sh installs them): " + ", ".join(missing))

    def start_on(self, name):
        walk = Walk.for_test(self, with_tray=False, start_now=False, pictures=PICTURES, language=LANGUAGES.get(name))
        self.desktop = Desktop(name, walk.display, walk.home.root)
        self.addCleanup(self.desktop.close)
        walk.start_program(**self.desktop.program_environment())
        self.walk = walk
        self.window = walk.wait_until(walk.main_window, "the main window never showed")
        walk.settled(self.window)
        return walk

    # --- the icon ------------------------------------------------------------------------------

    def icon_windows(self):
        """The program's small windows of its class, viewable or not (the icon's)."""
        found = search_windows(self.walk.display, "--class", TITLE)
        return [w for w in found if (placement(self.walk.display, w) or (False, 0, 0, 0, 0))[3] <= 40]

    def icon_in_host(self):
        """The icon's window where it shows inside the tray host: viewable, on the screen, and
        inside a window of the tray host's own; None while there is none."""
        display = self.walk.display
        host = tray_owner(display)
        for window in self.icon_windows():
            place = placement(display, window)
            if place is None or not place[0] or host is None or not inside_client_of(display, window, host):
                continue
            _, x, y, width, height = place
            if x + width > 0 and y + height > 0 and x < 1024 and y < 768:
                return window
        return None

    def where_the_icon_is(self):
        """What became of the icon's windows, for a failure's message."""
        display = self.walk.display
        root = root_of(display)
        return ["%#x: %s, parent %s, at %s" % (w, "viewable" if (placement(display, w) or [False])[0] else "unmapped",
                                                "root" if parent_of(display, w) == root else "%#x" % (parent_of(display, w) or 0),
                                                (placement(display, w) or (0, "?"))[1:])
                for w in self.icon_windows()] or ["no window of the icon"]

    def wait_for_icon(self):
        walk = self.walk
        try:
            return walk.wait_until(self.icon_in_host, "no icon in the tray host", timeout=30)
        except AssertionError:
            raise AssertionError("%s: the tray icon is not shown in the tray host: %s"
                                 % (self.desktop.name, "; ".join(self.where_the_icon_is())))

    def assert_icon_drawn(self, icon):
        """The icon shows its picture (the mark's red on a good part of it), not an empty slot."""
        def drawn():
            width, height, pixel = self.walk.pixels(icon)
            red = sum(1 for y in range(height) for x in range(width)
                      if pixel(x, y)[0] > 160 and max(pixel(x, y)[1:]) < 100)
            return red * 10 >= width * height
        self.walk.wait_until(drawn, "%s: the tray icon's window shows no icon" % self.desktop.name, timeout=10)

    def assert_corners_show_the_panel(self, x, y, width, height):
        """The corners of the icon's area on the screen, outside its rounded picture, show the
        panel under it: each top corner's pixel is the panel's beside the area (within a
        little, for a panel drawn in a gradient)."""
        screen_width, screen_height, pixel = self.walk.pixels()
        close = lambda a, b: all(abs(p - q) <= 12 for p, q in zip(a, b))  # noqa: E731
        inside = lambda point: 0 <= point[0] < screen_width and 0 <= point[1] < screen_height  # noqa: E731
        # Each corner, and the pixels beside it and above it (a panel may hold something else,
        # a separator, right beside the icon).
        corners = {"top left": ((x, y), [(x - 1, y), (x, y - 1)]),
                   "top right": ((x + width - 1, y), [(x + width, y), (x + width - 1, y - 1)])}
        wrong = ["%s %s, around it %s" % (name, pixel(*corner), [pixel(*p) for p in around if inside(p)])
                 for name, (corner, around) in corners.items()
                 if [p for p in around if inside(p)] and not any(close(pixel(*corner), pixel(*p)) for p in around if inside(p))]
        self.assertEqual(wrong, [], "%s: the icon's corners do not show the panel" % self.desktop.name)

    def click_icon(self, icon, button=1):
        _, x, y, width, height = placement(self.walk.display, icon)
        self.walk.click_at(x + width // 2, y + height // 2, button)

    # --- the window ----------------------------------------------------------------------------

    def minimise(self, window):
        """Minimises a window as the task bar or the window's menu does: through the window manager."""
        self.walk.xdotool("windowminimize", window)

    def minimise_box(self, box, mark):
        """Asks the window manager to iconify the box. One that ignored the request (xfwm4 has,
        for a box it had just taken up again) is asked once more, and that is printed: the
        program never heard of the first."""
        walk = self.walk
        for attempt in range(2):
            if attempt:
                another_try("the iconify of the box", "%s left the box as it was" % self.desktop.name)
            self.minimise(box)
            if wait_for_condition(lambda: BOX_MINIMISED in walk.home.log_text()[mark:]
                                  or wm_state(walk.display, box) != "Normal", 10.0):
                return
        self.fail("%s: the window manager never iconified the box" % self.desktop.name)

    def assert_gone_with_the_box(self, mark, what):
        """After `what` put the window away, its box went with it and nothing was answered."""
        walk = self.walk
        walk.wait_for_log(LEFT, mark)
        walk.wait_until(lambda: not walk.boxes() and walk.main_window() is None,
                        "%s: the window or its box stayed on the screen after %s" % (self.desktop.name, what))
        quiet_stretch(1.0)
        self.assert_nothing_ended(mark, what)

    def bring_back_with_the_box(self, icon, size, mark):
        """The icon brings the window back with its box (of `size`, width and height), which
        stays out of the task bar. Answers the window and the box: away in the tray, a box gives
        up its native window and comes back in a new one."""
        walk = self.walk
        window = self.bring_back_with_the_icon(icon, mark)
        def the_box():
            boxes = walk.boxes()
            return boxes[0] if len(boxes) == 1 and (walk.geometry(boxes[0], gone_ok=True) or ())[2:] == size else None

        box = walk.wait_until(the_box, "the box did not come back with the window: %s" % walk.boxes())
        walk.settled(box)
        self.assert_no_box_in_task_bar([box])
        return window, box

    def bring_back_with_the_icon(self, icon, mark):
        walk = self.walk
        walk.click_until_taken(lambda: self.click_icon(icon),
                               lambda: PRESSED in walk.home.log_text()[mark:] or BACK in walk.home.log_text()[mark:])
        walk.wait_for_log(BACK, mark)
        return walk.wait_until(walk.main_window, "the window did not come back")

    def assert_nothing_ended(self, mark, what):
        ended = [line for line in self.walk.home.log_text()[mark:].splitlines() if ENDINGS.search(line)]
        self.assertEqual(ended, [], "%s: %s answered a box or ended the program" % (self.desktop.name, what))
        self.assertIsNone(self.walk.process.poll(), "the program ended")

    def assert_no_box_in_task_bar(self, boxes):
        for box in boxes:
            states = net_wm_state(self.walk.display, box)
            if box in client_list(self.walk.display):
                self.assertIn("_NET_WM_STATE_SKIP_TASKBAR", states,
                              "%s: the box %#x stands in the task bar as a window of its own" % (self.desktop.name, box))

    # --- the walk ------------------------------------------------------------------------------

    def walk_desktop(self, name):
        if name in BUS_TRAYS:
            return self.walk_bus_desktop(name)
        if name in BLIND_TRAYS:
            return self.walk_blind_tray(name)
        walk = self.start_on(name)
        window, place = self.window, walk.geometry(self.window)
        icon = self.wait_for_icon()
        self.assert_icon_drawn(icon)
        if "trayer" in name:
            # A plain panel: what is beside the icon is the panel (fluxbox's toolbar runs a
            # light rim along the icon's top row, and a separator beside it).
            self.assert_corners_show_the_panel(*placement(walk.display, icon)[1:])
        walk.picture("%s-icon" % name)

        if not self.desktop.has_window_manager:
            # Nothing minimises here; the icon's click and menu must still work.
            self.open_and_dismiss_menu(icon)
            return

        # A minimise puts the window away in the tray; the icon's menu stays open there, and the
        # icon brings the window back where it was.
        mark = walk.log_mark()
        self.minimise(window)
        walk.wait_for_log(LEFT, mark)
        walk.wait_until(lambda: walk.main_window() is None, "the window stayed on the screen")
        self.assert_menu_stays_open(icon, "with the window away")
        self.assert_tip_names_the_program(icon, "with the window away")
        window = self.bring_back_with_the_icon(icon, mark)
        walk.settled(window)
        self.assertEqual(walk.geometry(window)[:2], place[:2], "%s: the window came back elsewhere" % name)

        self.open_and_dismiss_menu(icon)
        # The menu stays open with the window shown and another program holding the focus,
        # which has it back once the menu is dismissed.
        other = self.start_other_program()
        self.assert_menu_stays_open(icon, "with another program focused")
        walk.wait_until(lambda: self.focused_window() == other,
                        "%s: the other program did not have the focus back after the menu" % name)

        # A box waits through a minimise of the window, and comes back with it, not in the task bar.
        box = self.open_version_box_from_the_tray(icon)
        # Over the box the header's menu stays open too (the toolkit closed it at once where a
        # window manager gave the box the focus).
        self.assert_header_menu_stays_open("from the header with a box open")
        self.assertEqual(walk.boxes(), [box], "%s: the header's menu took the box away" % name)
        mark = walk.log_mark()
        size = walk.geometry(box)[2:]
        self.minimise(window)
        self.assert_gone_with_the_box(mark, "a minimise")
        window, box = self.bring_back_with_the_box(icon, size, mark)

        # The window manager's iconify of the box itself minimises the whole window; it answers nothing.
        # (A window manager ignores the iconify of a window it has not taken up again yet.)
        walk.wait_until(lambda: wm_state(walk.display, box) == "Normal", "the window manager never took the box up again")
        mark = walk.log_mark()
        self.minimise_box(box, mark)
        self.assert_gone_with_the_box(mark, "iconifying the box")
        window, box = self.bring_back_with_the_box(icon, size, mark)
        walk.picture("%s-box-back" % name)
        walk.close_box(box)
        walk.wait_for_log("version box closed", mark)

    def open_and_dismiss_menu(self, icon):
        walk = self.walk
        mark = walk.log_mark()
        self.click_icon(icon, button=3)
        walk.wait_for_log("menu opened", mark)
        walk.wait_until(walk.menu_window, "%s: the menu never showed" % self.desktop.name)
        walk.dismiss_menu()

    def assert_menu_stays_open(self, icon, how):
        """A right click on the icon opens the menu, which is still open a while later (the
        toolkit used to close it at once whenever none of the program's windows had the
        focus), and Escape closes it."""
        self.assert_menu_from_stays_open(lambda: self.click_icon(icon, button=3), how)

    def assert_header_menu_stays_open(self, how):
        """The same of the menu from a right click on the window's header."""
        walk = self.walk
        self.assert_menu_from_stays_open(lambda: walk.click_in(walk.main_window(), *HEADER_SPOT, button=3), how)

    def assert_menu_from_stays_open(self, right_click, how):
        walk = self.walk
        mark = walk.log_mark()
        right_click()
        walk.wait_for_log("menu opened", mark)
        menu = walk.wait_until(walk.menu_window, "%s: the menu never showed %s" % (self.desktop.name, how))
        quiet_stretch(1.5)
        self.assertNotIn("menu closed", walk.home.log_text()[mark:], "%s: the menu closed by itself %s"
                         % (self.desktop.name, how))
        self.assertEqual(walk.menu_window(), menu, "%s: the menu went %s" % (self.desktop.name, how))
        walk.xdotool("key", "Escape")
        walk.wait_for_log("menu closed", mark)
        walk.wait_until(lambda: walk.menu_window() is None, "%s: Escape left the menu open %s" % (self.desktop.name, how))
        self.assertNotIn("menu item", walk.home.log_text()[mark:])

    def assert_tip_names_the_program(self, icon, how):
        """The pointer resting on the icon shows a tip that names the program; it goes when the
        pointer leaves."""
        walk = self.walk
        _, x, y, width, height = placement(walk.display, icon)
        walk.xdotool("mousemove", x + width // 2, y + height + 200)
        self.assertEqual(walk.tip_texts_at(x + width // 2, y + height // 2), ["VornNet Linkora"],
                         "%s: the icon's tip %s" % (self.desktop.name, how))
        walk.picture("%s-icon-tip" % self.desktop.name)
        walk.xdotool("mousemove", x + width // 2, y + height + 200)
        walk.wait_for_no_tip("%s: after the pointer left the icon %s" % (self.desktop.name, how))

    def start_other_program(self):
        """Another program's window, given the focus through the window manager."""
        walk = self.walk
        other = subprocess.Popen(["xlogo", "-geometry", "200x200+500+300"], env=walk.env(),
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (other.kill(), other.wait()))
        window = walk.wait_until(lambda: (search_windows(walk.display, "--onlyvisible", "--class", "xlogo") or [None])[0],
                                 "the other program's window never showed")
        walk.xdotool("windowactivate", "--sync", window, check=False)
        walk.wait_until(lambda: self.focused_window() == window, "%s: the other program never had the focus"
                        % self.desktop.name)
        return window

    def focused_window(self):
        answer = self.walk.xdotool("getwindowfocus", "-f", check=False).strip()
        return int(answer) if answer.isdigit() else None

    def open_version_box_from_the_tray(self, icon):
        walk = self.walk
        mark = walk.log_mark()
        self.click_icon(icon, button=3)
        walk.wait_for_log("menu opened", mark)
        walk.choose(ABOUT)
        walk.wait_for_log(VERSION_SHOWN, mark)
        box = walk.wait_until(walk.boxes, "the version box never showed")[0]
        walk.settled(box)
        return box

    # --- the icon published on the session bus ---------------------------------------------------

    def our_item(self):
        """The program's item as the watcher lists it ("bus-name/path"), or None."""
        mine = [item for item in registered_items(self.desktop.bus_address) or [] if item.startswith(ITEM)]
        return mine[0] if mine else None

    def item_property(self, name):
        item = self.our_item()
        bus_name, path = item.split("/", 1)
        return bus_property(self.desktop.bus_address, bus_name, "/" + path, "org.kde.StatusNotifierItem", name)

    def bus_icon_on_screen(self):
        """Where the host shows the icon (its mark's bounds), in the screen's top and bottom rows
        (the panels; the window stands in the middle), or None."""
        pixels = self.walk.pixels()
        height = pixels[1]
        return red_patch(pixels, list(range(0, 40)) + list(range(height - 40, height)))

    def host_menus(self):
        """The viewable override-redirect windows of other programs than ours: the host's menus."""
        ours = self.walk.main_window() or self.window
        return [w.id for w in top_level_windows(self.walk.display)
                if w.mapped and w.override_redirect and not same_client(w.id, ours) and w.area[2] > 40 and w.area[3] > 40]

    def assert_host_menu_stays_open(self, at, how):
        """The host's menu from a right click on the icon opens and stays open (nothing of the
        program's closes it), and Escape closes it having chosen nothing."""
        walk = self.walk
        before = set(self.host_menus())
        mark = walk.log_mark()
        walk.click_at(*at, button=3)
        menu = walk.wait_until(lambda: (set(self.host_menus()) - before or {None}).pop(),
                               "%s: the host's menu never showed %s" % (self.desktop.name, how))
        quiet_stretch(1.5)
        self.assertIn(menu, self.host_menus(), "%s: the host's menu closed by itself %s" % (self.desktop.name, how))
        walk.picture("%s-menu" % self.desktop.name)
        walk.xdotool("key", "Escape")
        walk.wait_until(lambda: menu not in self.host_menus(), "%s: Escape left the host's menu open" % self.desktop.name)
        self.assertNotIn("menu item", walk.home.log_text()[mark:])

    def assert_menu_items_as_the_host_reads_them(self):
        """The layout a host reads: the five items, translated, each enabled as it should be."""
        walk = self.walk
        menu_path = re.search(r"objectpath '([^']+)'", self.item_property("Menu")).group(1)
        bus_name = self.our_item().split("/", 1)[0]
        layout = bus_call(self.desktop.bus_address, bus_name, menu_path, "com.canonical.dbusmenu.GetLayout",
                          "0", "int32 -1", "@as []")
        self.assertIsNotNone(layout, "%s: the host cannot read the menu" % self.desktop.name)
        items = re.findall(r"<\(\d+, \{([^}]*)\}", layout)
        labels = [re.search(r"'label': <'([^']*)'>", item) for item in items]
        read = [(label.group(1) if label else None, "'enabled': <false>" not in item) for label, item in zip(labels, items)
                if label is not None]
        expected = [(walk.translated(key), enabled) for key, enabled in MENU_ITEMS]
        self.assertEqual(read, expected, "%s: the menu as the host reads it: %s" % (self.desktop.name, layout))

    def walk_bus_desktop(self, name):
        walk = self.start_on(name)
        window, place = self.window, walk.geometry(self.window)
        walk.wait_for_log(PUBLISHED, timeout=60)
        walk.wait_until(self.our_item, "%s: the watcher does not list the program's icon: %s"
                        % (name, registered_items(self.desktop.bus_address)))
        mark = walk.wait_until(self.bus_icon_on_screen, "%s: the host shows no icon" % name, timeout=30)
        at = middle_of(mark)
        # The host draws the published picture over its panel: outside the mark's rounded
        # corners the panel shows (xfwm4 composites the screen as it does by default).
        if name.startswith("xfwm4"):
            self.assertIsNotNone(selection_owner(walk.display, "_NET_WM_CM_S0"), "xfwm4 composites nothing")
        left, top, right, bottom = mark
        self.assert_corners_show_the_panel(left, top, right - left + 1, bottom - top + 1)
        walk.picture("%s-icon" % name)
        # One icon: the XEmbed one is gone from the tray where the bus's is shown.
        walk.wait_until(lambda: not [w for w in self.icon_windows() if (placement(walk.display, w) or [False])[0]],
                        "%s: the XEmbed icon stays beside the published one" % name)
        self.assertIn("VornNet Linkora", self.item_property("ToolTip"), "%s: the tooltip" % name)
        self.assert_menu_items_as_the_host_reads_them()

        # A minimise puts the window away; the host's menu stays open then, and a click on
        # the icon brings the window back where it was.
        mark = walk.log_mark()
        self.minimise(window)
        walk.wait_for_log(LEFT, mark)
        walk.wait_until(lambda: walk.main_window() is None, "the window stayed on the screen")
        self.assert_host_menu_stays_open(at, "with the window away")
        walk.click_at(*at)
        walk.wait_for_log(PRESSED, mark)
        walk.wait_for_log(BACK, mark)
        window = walk.wait_until(walk.main_window, "%s: the window did not come back" % name)
        walk.settled(window)
        self.assertEqual(walk.geometry(window)[:2], place[:2], "%s: the window came back elsewhere" % name)

        # With another program focused the menu stays open, and its first item, chosen from
        # the keyboard as the host's menu takes it, opens the version box.
        self.start_other_program()
        self.assert_host_menu_stays_open(at, "with another program focused")
        mark = walk.log_mark()
        before = set(self.host_menus())
        walk.click_at(*at, button=3)
        walk.wait_until(lambda: set(self.host_menus()) - before, "%s: the host's menu never showed" % name)
        walk.xdotool("key", "Down")
        walk.xdotool("key", "Return")
        walk.wait_for_log(VERSION_SHOWN, mark)
        box = walk.wait_until(walk.boxes, "the version box never showed")[0]
        walk.settled(box)
        walk.picture("%s-about" % name)
        walk.close_box(box)
        walk.wait_for_log("version box closed", mark)

    def walk_blind_tray(self, name):
        """A host that takes the XEmbed icon in and shows it nowhere: the program must not
        take the window off the desktop for it."""
        walk = self.start_on(name)
        walk.wait_for_log("the tray icon asks the tray host to dock it")
        quiet_stretch(2.0)
        mark = walk.log_mark()
        self.minimise(self.window)
        walk.wait_for_log(KEPT, mark)
        self.assertNotIn(LEFT, walk.home.log_text()[mark:])
        walk.wait_until(lambda: self.window in client_list(walk.display), "%s: the window left the task bar" % name)
        walk.xdotool("windowactivate", self.window, check=False)
        walk.wait_until(walk.main_window, "%s: the window did not come back from the task bar" % name)

    # --- a tray host that comes later or comes back -----------------------------------------------

    def test_a_tray_host_that_comes_later_or_comes_back_gets_the_icon_and_its_loss_strands_nothing(self):
        # The panel starts after the program, as at a login where both start together.
        walk = Walk.for_test(self, with_tray=False, start_now=False, pictures=PICTURES)
        self.desktop = Desktop("openbox+tint2", walk.display, walk.home.root, tray_later=True)
        self.addCleanup(self.desktop.close)
        walk.start_program()
        self.walk = walk
        walk.wait_for_log("no system tray")
        self.desktop.start_tray_host()
        self.wait_for_icon()
        window = walk.wait_until(walk.main_window, "the main window never showed")

        # Put away in the tray, the window comes back to the task bar, minimised, when the
        # tray host goes.
        mark = walk.log_mark()
        self.minimise(window)
        walk.wait_for_log(LEFT, mark)
        self.desktop.end_tray_host()
        walk.wait_for_log("the main window returns to the task bar", mark)
        window = walk.wait_until(lambda: [w for w in walk.windows(visible=False) if walk.width_of(w) == MAIN_WINDOW_WIDTH],
                                 "the window never came back to the task bar")[0]
        walk.wait_until(lambda: window in client_list(walk.display), "the window is not in the task bar")
        walk.wait_until(lambda: wm_state(walk.display, window) == "Iconic", "the window is not minimised in the task bar")
        # Without the icon a minimise keeps the window in the task bar, and its box goes and
        # comes back with it however the window is restored.
        walk.xdotool("windowactivate", window, check=False)
        window = walk.wait_until(walk.main_window, "the window did not come back from the task bar")
        mark = walk.log_mark()
        walk.open_header_menu()
        walk.choose(ABOUT)
        walk.wait_for_log(VERSION_SHOWN, mark)
        box = walk.wait_until(walk.boxes, "the version box never showed")[0]
        walk.settled(box)
        self.minimise(window)
        walk.wait_for_log(KEPT, mark)
        walk.wait_until(lambda: not walk.boxes(), "the box stayed on the screen: %s" % walk.boxes())
        self.assertNotIn(LEFT, walk.home.log_text()[mark:])
        walk.xdotool("windowactivate", window, check=False)
        walk.wait_until(lambda: walk.main_window() is not None and walk.boxes() == [box],
                        "the window came back from the task bar without its box: %s" % walk.boxes())
        self.assert_nothing_ended(mark, "a minimise to the task bar")
        walk.close_box(box)
        walk.wait_for_log("version box closed", mark)

        # The panel back, the icon is docked again and brings the window back.
        self.desktop.start_tray_host()
        icon = self.wait_for_icon()
        self.assert_icon_drawn(icon)
        walk.xdotool("windowactivate", window, check=False)
        walk.wait_until(walk.main_window, "the window did not come back from the task bar")
        mark = walk.log_mark()
        self.minimise(walk.main_window())
        walk.wait_for_log(LEFT, mark)
        self.bring_back_with_the_icon(icon, mark)

    # --- a window manager that comes after the program -----------------------------------------

    def test_a_window_manager_that_comes_after_the_program_takes_the_window_to_the_tray_and_the_box_off_the_task_bar(self):
        # The window manager, which holds the tray too, starts after the program, as at a login
        # where both start together: the display had no window manager when the program connected.
        walk = Walk.for_test(self, with_tray=False, start_now=False, pictures=PICTURES)
        self.desktop = Desktop("icewm", walk.display, walk.home.root, tray_later=True)
        self.addCleanup(self.desktop.close)
        self.assertIsNone(window_manager(walk.display))
        walk.start_program()
        self.walk = walk
        walk.wait_for_log("no system tray")
        window = walk.wait_until(walk.main_window, "the main window never showed")
        walk.settled(window)
        self.desktop.start_tray_host()
        self.desktop.wait(lambda: window_manager(walk.display) is not None, "the window manager never started")
        icon = self.wait_for_icon()
        walk.wait_until(lambda: window in client_list(walk.display), "the window manager never took the window up")

        # The first box shown keeps out of the task bar.
        box = self.open_version_box_from_the_tray(icon)
        walk.wait_until(lambda: box in client_list(walk.display), "the window manager never took the box up")
        self.assert_no_box_in_task_bar([box])

        # A minimise puts the window away in the tray with its box; the icon brings both back.
        mark = walk.log_mark()
        size = walk.geometry(box)[2:]
        self.minimise(window)
        self.assert_gone_with_the_box(mark, "a minimise")
        self.assertNotIn(KEPT, walk.home.log_text()[mark:])
        window, box = self.bring_back_with_the_box(icon, size, mark)
        walk.close_box(box)
        walk.wait_for_log("version box closed", mark)


    def test_a_bus_host_that_comes_later_or_goes_takes_the_icon_and_its_loss_strands_nothing(self):
        # LXQt's panel, which shows only icons published on the session bus, starts after the
        # program, as at a login where the panel comes up last.
        name = "lxqt-panel+statusnotifier"
        walk = Walk.for_test(self, with_tray=False, start_now=False, pictures=PICTURES)
        self.desktop = Desktop(name, walk.display, walk.home.root, tray_later=True)
        self.addCleanup(self.desktop.close)
        walk.start_program(**self.desktop.program_environment())
        self.walk = walk
        self.window = walk.wait_until(walk.main_window, "the main window never showed")
        walk.wait_for_log("no system tray")
        # Without a host a minimise keeps the window in the task bar.
        mark = walk.log_mark()
        self.minimise(self.window)
        walk.wait_for_log(KEPT, mark)
        walk.xdotool("windowactivate", self.window, check=False)
        window = walk.wait_until(walk.main_window, "the window did not come back from the task bar")

        quiet_stretch(5.0)
        mark = walk.log_mark()
        self.desktop.start_tray_host()
        walk.wait_for_log(PUBLISHED, mark, timeout=60)
        at = middle_of(walk.wait_until(self.bus_icon_on_screen, "%s: the host shows no icon" % name, timeout=30))
        self.minimise(window)
        walk.wait_for_log(LEFT, mark)
        walk.wait_until(lambda: walk.main_window() is None, "the window stayed on the screen")
        walk.click_at(*at)
        walk.wait_for_log(BACK, mark)
        window = walk.wait_until(walk.main_window, "the window did not come back from the icon")

        # Away in the tray when the panel goes, the window comes back to the task bar.
        walk.settled(window)
        mark = walk.log_mark()
        self.minimise(window)
        walk.wait_for_log(LEFT, mark)
        self.desktop.end_tray_host()
        walk.wait_for_log("no host on the session bus shows the tray icon", mark, timeout=60)
        walk.wait_for_log("the main window returns to the task bar", mark)
        # (A window away in the tray gave up its native window: it comes back as a new one.)
        window = walk.wait_until(lambda: [w for w in walk.windows(visible=False) if walk.width_of(w) == MAIN_WINDOW_WIDTH],
                                 "the window never came back to the task bar")[0]
        walk.wait_until(lambda: window in client_list(walk.display), "the window is not in the task bar")
        walk.wait_until(lambda: wm_state(walk.display, window) == "Iconic", "the window is not minimised in the task bar")


def _desktop_test(name):
    return lambda self: self.walk_desktop(name)


for _name in DESKTOPS:
    setattr(RealDesktopWalk, "test_" + re.sub(r"\W", "_", _name), _desktop_test(_name))


if __name__ == "__main__":
    unittest.main()
