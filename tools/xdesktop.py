"""What a desktop does that the idle benchmark and the walks need on a bare X server, done over
Xlib through ctypes: own the system tray selection (so that the program shows a tray icon, its
way back to a hidden window), minimise a window as a window manager does (WM_STATE iconic, the
window unmapped, and the configure notice through which the toolkit looks at a window's state
again), and paint the desktop (the root window) one colour."""

import ctypes
import ctypes.util
import os
import subprocess

_xlib = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
_xlib.XOpenDisplay.restype = ctypes.c_void_p
_xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
_xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
_xlib.XDefaultRootWindow.restype = ctypes.c_ulong
_xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_xlib.XDefaultScreen.argtypes = [ctypes.c_void_p]
_xlib.XInternAtom.restype = ctypes.c_ulong
_xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_xlib.XCreateSimpleWindow.restype = ctypes.c_ulong
_xlib.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                      ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
_xlib.XSetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
_xlib.XGetSelectionOwner.restype = ctypes.c_ulong
_xlib.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_xlib.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                  ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
_xlib.XUnmapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
_xlib.XSetWindowBackground.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong]
_xlib.XClearWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_xlib.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong)] + \
    [ctypes.POINTER(ctypes.c_int)] * 2 + [ctypes.POINTER(ctypes.c_uint)] * 4

_xlib.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.POINTER(ctypes.c_ulong)] * 2 + \
    [ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)), ctypes.POINTER(ctypes.c_uint)]
_xlib.XFree.argtypes = [ctypes.c_void_p]


class _VisualInfo(ctypes.Structure):
    _fields_ = [("visual", ctypes.c_void_p), ("visualid", ctypes.c_ulong), ("screen", ctypes.c_int),
                ("depth", ctypes.c_int), ("class_", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong), ("colormap_size", ctypes.c_int),
                ("bits_per_rgb", ctypes.c_int)]


_xlib.XMatchVisualInfo.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                   ctypes.POINTER(_VisualInfo)]


class _WindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


_xlib.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(_WindowAttributes)]

# A window that went meanwhile is no reason to end the process (Xlib's own handler would).
_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda display, error: 0)
_xlib.XSetErrorHandler(_ERROR_HANDLER)

_ICONIC_STATE = 3
_TRUE_COLOR = 4
_XA_VISUALID = 32
_CONFIGURE_NOTIFY = 22
_STRUCTURE_NOTIFY_MASK = 1 << 17


class _ConfigureEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("above", ctypes.c_ulong), ("override_redirect", ctypes.c_int),
                ("pad", ctypes.c_long * 24)]   # an XEvent is larger than any of its kinds
_PROP_MODE_REPLACE = 0


def paint_desktop(display, colour):
    """Paints the root window of `display` in `colour` (r, g, b), as a desktop's wallpaper
    would be: what shows it is the desktop, not a window. The colour stays after this returns."""
    connection = _xlib.XOpenDisplay(display.encode())
    if not connection:
        raise RuntimeError("cannot open display " + display)
    try:
        root = _xlib.XDefaultRootWindow(connection)
        red, green, blue = colour
        # The bare servers of the walks run at 24 bits a pixel, eight a channel.
        _xlib.XSetWindowBackground(connection, root, (red << 16) | (green << 8) | blue)
        _xlib.XClearWindow(connection, root)
        _xlib.XSync(connection, 0)
    finally:
        _xlib.XCloseDisplay(connection)


def _send_configure_notice(connection, window, x, y, width, height):
    """A configure notice of that geometry, sent to `window` as any client can send one."""
    notice = _ConfigureEvent(type=_CONFIGURE_NOTIFY, send_event=1, display=connection, event=window, window=window,
                             x=x, y=y, width=width, height=height)
    _xlib.XSendEvent(connection, window, 0, _STRUCTURE_NOTIFY_MASK, ctypes.byref(notice))
    _xlib.XSync(connection, 0)


def send_configure_notice(display, window, width, height):
    """Tells `window` on `display`, through a configure notice of another client's, that it is
    `width` x `height`: what it is really given is up to the server."""
    connection = _xlib.XOpenDisplay(display.encode())
    if not connection:
        raise RuntimeError("cannot open display " + display)
    try:
        _send_configure_notice(connection, window, 0, 0, width, height)
    finally:
        _xlib.XCloseDisplay(connection)


class _ClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 24)]


_CLIENT_MESSAGE = 33


def announce_tray_host(display, owner, count):
    """Sends the root window of `display` `count` announcements that `owner` took the screen's
    system tray (MANAGER client messages, as a tray host sends one when it starts), whether or
    not it did: any client can send them, as many as it likes."""
    connection = _xlib.XOpenDisplay(display.encode())
    if not connection:
        raise RuntimeError("cannot open display " + display)
    try:
        root = _xlib.XDefaultRootWindow(connection)
        selection = "_NET_SYSTEM_TRAY_S%d" % _xlib.XDefaultScreen(connection)
        message = _ClientMessageEvent(type=_CLIENT_MESSAGE, send_event=1, display=connection, window=root,
                                      message_type=_xlib.XInternAtom(connection, b"MANAGER", 0), format=32)
        message.data[1] = _xlib.XInternAtom(connection, selection.encode(), 0)
        message.data[2] = owner
        for _ in range(count):
            _xlib.XSendEvent(connection, root, 0, _STRUCTURE_NOTIFY_MASK, ctypes.byref(message))
        _xlib.XSync(connection, 0)
    finally:
        _xlib.XCloseDisplay(connection)


def selection_owner(display, selection):
    """The window that owns the selection named `selection` on `display`, or None."""
    connection = _xlib.XOpenDisplay(display.encode())
    if not connection:
        raise RuntimeError("cannot open display " + display)
    try:
        return _xlib.XGetSelectionOwner(connection, _xlib.XInternAtom(connection, selection.encode(), 0)) or None
    finally:
        _xlib.XCloseDisplay(connection)


class TopLevelWindow:
    """A child of the root window as the server holds it."""

    def __init__(self, window, attributes):
        self.id = window
        self.area = (attributes.x, attributes.y, attributes.width, attributes.height)
        self.mapped = attributes.map_state != 0
        self.override_redirect = bool(attributes.override_redirect)
        self.depth = attributes.depth

    def __repr__(self):
        return "%d%s%s depth %d at %s" % (self.id, "" if self.mapped else " unmapped",
                                          " override-redirect" if self.override_redirect else "", self.depth, self.area)


def top_level_windows(display):
    """The root window's children on `display`, the topmost first (the stacking order), each a
    TopLevelWindow; a window that goes while they are read is left out."""
    connection = _xlib.XOpenDisplay(display.encode())
    if not connection:
        raise RuntimeError("cannot open display " + display)
    try:
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not _xlib.XQueryTree(connection, _xlib.XDefaultRootWindow(connection), ctypes.byref(root),
                                ctypes.byref(parent), ctypes.byref(children), ctypes.byref(count)):
            return []
        ids = [children[i] for i in range(count.value)]
        if children:
            _xlib.XFree(children)
        windows = []
        # The server lists them from the bottom up.
        for window in reversed(ids):
            attributes = _WindowAttributes()
            if _xlib.XGetWindowAttributes(connection, window, ctypes.byref(attributes)):
                windows.append(TopLevelWindow(window, attributes))
        return windows
    finally:
        _xlib.XCloseDisplay(connection)


def search_windows(display, *criteria, tries=20):
    """The windows `xdotool search <criteria>` finds on `display`, in its order. xdotool stops at
    the first X error of its walk through the windows, which a window closing meanwhile brings
    about (a box's shadow, a menu), and leaves its list cut short, with the same exit code as a
    search that found nothing: a search cut short is made again, so that no list leaves out a
    window that stood all along."""
    for _ in range(tries):
        found = subprocess.run(["xdotool", "search", *criteria], env=dict(os.environ, DISPLAY=display),
                               capture_output=True, text=True, timeout=30)
        if "X Error" not in found.stderr:
            return [int(word) for word in found.stdout.split()]
    raise AssertionError("xdotool's search %s on %s was cut short by closing windows %d times in a row: %s"
                         % (" ".join(criteria), display, tries, found.stderr.strip()))


class FakeDesktop:
    """A connection to the display, made before the program starts; with a tray, it owns the
    tray selection while it is open."""

    def __init__(self, display, with_tray=True, tray_with_alpha=False):
        """`tray_with_alpha`: the tray asks its icons for the server's 32-bit visual, as a
        compositing panel does (the server must have one)."""
        self.display_name = display
        self.display = _xlib.XOpenDisplay(display.encode())
        if not self.display:
            raise RuntimeError("cannot open display " + display)
        # A window manager names WM_STATE before any program starts; the toolkit looks the atom
        # up once, when it connects, and reads no minimised state without it.
        _xlib.XInternAtom(self.display, b"WM_STATE", 0)
        _xlib.XSync(self.display, 0)
        if with_tray:
            root = _xlib.XDefaultRootWindow(self.display)
            tray = _xlib.XCreateSimpleWindow(self.display, root, 0, 0, 1, 1, 0, 0, 0)
            if tray_with_alpha:
                self._ask_icons_for_alpha(tray)
            selection = "_NET_SYSTEM_TRAY_S%d" % _xlib.XDefaultScreen(self.display)
            _xlib.XSetSelectionOwner(self.display, _xlib.XInternAtom(self.display, selection.encode(), 0), tray, 0)
            _xlib.XSync(self.display, 0)

    def _ask_icons_for_alpha(self, tray):
        info = _VisualInfo()
        if not _xlib.XMatchVisualInfo(self.display, _xlib.XDefaultScreen(self.display), 32, _TRUE_COLOR,
                                      ctypes.byref(info)):
            raise RuntimeError("the X server on %s has no 32-bit visual" % self.display_name)
        visual = (ctypes.c_long * 1)(info.visualid)
        _xlib.XChangeProperty(self.display, tray, _xlib.XInternAtom(self.display, b"_NET_SYSTEM_TRAY_VISUAL", 0),
                              _XA_VISUALID, 32, _PROP_MODE_REPLACE, visual, 1)

    def depth(self, window):
        attributes = _WindowAttributes()
        _xlib.XGetWindowAttributes(self.display, window, ctypes.byref(attributes))
        return attributes.depth

    def find_window(self, pid, title):
        """The id of the process's largest viewable window with this title (its tray icon's
        window bears the same title), or None."""
        ids = search_windows(self.display_name, "--onlyvisible", "--pid", str(pid), "--name", "^%s$" % title)
        sizes = {window: self.geometry(window)[2] * self.geometry(window)[3] for window in ids}
        return max(ids, key=sizes.get) if ids else None

    def minimise(self, window):
        state = _xlib.XInternAtom(self.display, b"WM_STATE", 0)
        data = (ctypes.c_long * 2)(_ICONIC_STATE, 0)
        _xlib.XChangeProperty(self.display, window, state, state, 32, _PROP_MODE_REPLACE, data, 2)
        _xlib.XUnmapWindow(self.display, window)
        _send_configure_notice(self.display, window, *self.geometry(window))

    def geometry(self, window):
        """(x, y, width, height) of a top-level window (no window manager: relative to the root)."""
        root = ctypes.c_ulong()
        x, y = ctypes.c_int(), ctypes.c_int()
        width, height, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        _xlib.XGetGeometry(self.display, window, ctypes.byref(root), ctypes.byref(x), ctypes.byref(y),
                           ctypes.byref(width), ctypes.byref(height), ctypes.byref(border), ctypes.byref(depth))
        return x.value, y.value, width.value, height.value

    def close(self):
        if self.display:
            _xlib.XCloseDisplay(self.display)
            self.display = None
