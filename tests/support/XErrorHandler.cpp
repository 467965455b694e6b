// A program that is no JUCE application (a test program, the picture tool) keeps Xlib's own
// error handler, which ends the process on the first error; the program itself runs with
// JUCE's handler, which ignores them. A bare X server without a window manager lacks atoms
// JUCE sets on every new window, so programs that open windows there need the program's
// handling too. Compiled into each such executable (an object of a static library nobody
// refers to would be left out).

#include <X11/Xlib.h>

namespace
{
int ignoreXError (Display*, XErrorEvent*) { return 0; }

[[maybe_unused]] const XErrorHandler previousHandler = XSetErrorHandler (ignoreXError);
} // namespace
