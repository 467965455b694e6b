#pragma once

// What the X server holds for a native window, read over a connection of the test's own (so
// that Xlib's macros stay out of the tests that use it).

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <vector>

namespace Linkora::Test
{
/** The window's WM_NAME, empty when it has none. */
juce::String nativeWindowTitle (const juce::ComponentPeer& peer);
/** Whether the window carries an icon (_NET_WM_ICON). */
bool nativeWindowHasIcon (const juce::ComponentPeer& peer);
/** Where each window stands among the screen's top-level windows, 0 the topmost (-1 for one
    that is not among them), in the order given. */
std::vector<int> nativeStackingPlaces (const std::vector<const juce::ComponentPeer*>& peers);
/** The window's depth in bits a pixel (32 for a window with an alpha channel, which a
    compositor blends with what lies behind it); 0 when it cannot be read. */
int nativeWindowDepth (const juce::ComponentPeer& peer);
/** Whether the window is mapped (on the screen, unless covered). */
bool nativeWindowIsMapped (const juce::ComponentPeer& peer);
/** Writes the window's WM_STATE as "iconic" or "normal", what a window manager writes as it
    iconifies the window or shows it (the window itself is left as it is). */
void writeNativeWindowManagerState (const juce::ComponentPeer& peer, bool iconic);
/** Maps the window and writes its WM_STATE as "normal", as a window manager shows a window. */
void showNativeWindowAsWindowManager (const juce::ComponentPeer& peer);
/** Sends the window an Escape key press, as another client can; returns once the server has
    passed it on to the toolkit's connection. */
void sendNativeEscape (const juce::ComponentPeer& peer);
/** A request on the toolkit's own connection whose answer it waits for, as the toolkit and
    the program make many on the message thread: the events that come before the answer are
    read into Xlib's queue on the way. Message thread. */
void awaitAnswerOnToolkitConnection();

/** Hears every map of the windows given, however brief, from the moment it is made: a window
    mapped and unmapped again between two looks at its state is still heard. It hears too every
    ask to the window manager to activate a window (which shows a window it keeps iconified). */
class MapWatch
{
public:
    explicit MapWatch (const std::vector<const juce::ComponentPeer*>& peers);
    ~MapWatch();
    /** The windows mapped since the watch was made (or last asked), as their native handles. */
    std::vector<void*> mappedSinceLastAsked();
    /** The windows asked to be activated since the watch was made (or last asked). */
    std::vector<void*> activatedSinceLastAsked();

private:
    struct Connection;
    std::unique_ptr<Connection> m_connection;
};
} // namespace Linkora::Test
