// A test program is no JUCE application, so JUCE leaves Xlib's own error handler in place,
// which ends the process on the first error; the program itself runs with JUCE's handler,
// which ignores them. A bare X server without a window manager lacks atoms JUCE sets on
// every new window, so the boxes' windows need the program's handling here too.

#include <X11/Xlib.h>

namespace
{
int ignoreXError (Display*, XErrorEvent*) { return 0; }

[[maybe_unused]] const XErrorHandler previousHandler = XSetErrorHandler (ignoreXError);
} // namespace
