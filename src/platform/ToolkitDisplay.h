#pragma once

// The X11 display of the toolkit's windows, for the platform files that speak to X about
// them. Included after the X headers (JUCE's, with JUCE_GUI_BASICS_INCLUDE_XHEADERS), or
// alone: it names Xlib's display type without them.

typedef struct _XDisplay Display;

namespace Linkora::Platform
{
/** The connection the toolkit opened for its windows; null before it has one (none is
    opened here). Message thread. */
::Display* toolkitDisplay();
} // namespace Linkora::Platform
