"""A window manager that never maps a window: it takes the window manager's part on the display
(the redirect of the root's children), says "ready" on its output once it holds it, and then
reads every request and carries none of them out. Ends when its X server goes or on SIGTERM."""

import ctypes
import ctypes.util
import sys

_SUBSTRUCTURE_REDIRECT_MASK = 1 << 20

xlib = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XDefaultRootWindow.restype = ctypes.c_ulong
xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
xlib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xlib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]

connection = xlib.XOpenDisplay(None)
if not connection:
    sys.exit("cannot open the display")
xlib.XSelectInput(connection, xlib.XDefaultRootWindow(connection), _SUBSTRUCTURE_REDIRECT_MASK)
# With another window manager there, Xlib's own error handler ends this process here.
xlib.XSync(connection, 0)
print("ready", flush=True)
event = ctypes.create_string_buffer(192)   # an XEvent
while True:
    xlib.XNextEvent(connection, event)
