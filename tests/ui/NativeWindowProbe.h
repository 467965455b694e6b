#pragma once

// What the X server holds for a native window, read over a connection of the test's own (so
// that Xlib's macros stay out of the tests that use it).

#include <juce_gui_basics/juce_gui_basics.h>

namespace Linkora::Test
{
/** The window's WM_NAME, empty when it has none. */
juce::String nativeWindowTitle (const juce::ComponentPeer& peer);
/** Whether the window carries an icon (_NET_WM_ICON). */
bool nativeWindowHasIcon (const juce::ComponentPeer& peer);
} // namespace Linkora::Test
