/*
 * Asks the X server about a toolkit window, or acts on that window as another client would,
 * through Xlib. The probes given a peer build a short-lived Connection, which runs the message
 * loop before it connects, so they belong on the message thread. When no display opens they return
 * an empty, false, 0 or -1 result, or do nothing. MapWatch instead keeps one connection for its
 * whole life, because the server ties event selections to the client that made them. Its two
 * queries drain that connection through one shared reader.
 */
#include "NativeWindowProbe.h"

#include "platform/ToolkitDisplay.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <utility>

namespace Linkora::Test
{
namespace
{
/** A connection of the test's own, after the toolkit's queued requests reached the server. */
struct Connection
{
    // Running the loop also delivers waiting messages and timer callbacks, so about 20 ms of the
    // program's own work happens before a probe looks.
    Connection()
    {
        // The toolkit flushes its connection whenever it reads events.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        // Null when no server can be reached; every user of the connection checks for that before
        // calling Xlib.
        display = XOpenDisplay (nullptr);
    }
    ~Connection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }
    // A copy would close the same display a second time.
    Connection (const Connection&) = delete;
    Connection& operator= (const Connection&) = delete;

    ::Display* display = nullptr;
};

::Window handleOf (const juce::ComponentPeer& peer)
{
    // The peer hands out its X window id dressed as a pointer, so it is turned back into an
    // integer and never dereferenced.
    return (::Window) reinterpret_cast<juce::pointer_sized_uint> (peer.getNativeHandle());
}

/** A desktop's window manager names WM_STATE before any program starts, and the toolkit looks
    the atom up only once, as it connects: without it, it reads no window as minimised. The
    suite's display has no window manager, so the suite names the atom before any test opens a
    window, over a connection it keeps (the server forgets its atoms once no client is left). */
class WindowManagerAtoms : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_display = XOpenDisplay (nullptr);
        if (m_display != nullptr)
        {
            // False lets the server create the atom when it is not there yet; True would only look
            // it up.
            XInternAtom (m_display, "WM_STATE", False);
            XSync (m_display, False);
        }
    }
    void TearDown() override
    {
        if (m_display != nullptr)
            XCloseDisplay (m_display);
        m_display = nullptr;
    }

private:
    ::Display* m_display = nullptr;
};

// Registered during static initialisation, before the tests run. GoogleTest takes ownership of the
// environment and deletes it.
[[maybe_unused]] auto* const windowManagerAtoms = ::testing::AddGlobalTestEnvironment (new WindowManagerAtoms());
} // namespace

juce::String nativeWindowTitle (const juce::ComponentPeer& peer)
{
    Connection connection;
    if (connection.display == nullptr)
        return {};
    const ::Atom name = XInternAtom (connection.display, "WM_NAME", False);
    ::Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    juce::String title;
    // The length counts 32-bit units, so 1024 reads at most 4096 bytes of title. AnyPropertyType
    // accepts the name whatever text type it was stored with.
    if (XGetWindowProperty (connection.display, handleOf (peer), name, 0, 1024, False, AnyPropertyType, &type, &format, &count, &after, &data)
            == Success
        && data != nullptr)
        title = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) count);
    // Xlib can return a buffer even when the property holds no items, so freeing depends on the
    // pointer and not on the count.
    if (data != nullptr)
        XFree (data);
    return title;
}

bool nativeWindowHasIcon (const juce::ComponentPeer& peer)
{
    Connection connection;
    if (connection.display == nullptr)
        return false;
    const ::Atom icon = XInternAtom (connection.display, "_NET_WM_ICON", False);
    ::Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // A missing property still gives Success, with a count of 0, hence the second condition. Four
    // units are enough to show that there is data.
    const bool found = XGetWindowProperty (connection.display, handleOf (peer), icon, 0, 4, False, AnyPropertyType, &type,
                                           &format, &count, &after, &data)
                           == Success
                       && count > 0;
    if (data != nullptr)
        XFree (data);
    return found;
}

std::vector<int> nativeStackingPlaces (const std::vector<const juce::ComponentPeer*>& peers)
{
    std::vector<int> places (peers.size(), -1);
    Connection connection;
    if (connection.display == nullptr)
        return places;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    // Only direct children of the root are listed, so a window placed inside another one keeps its
    // -1. Places count all those children, not just the given peers: with 5 children, index 4
    // becomes place 0 and index 0 becomes place 4.
    if (XQueryTree (connection.display, DefaultRootWindow (connection.display), &root, &parent, &children, &count) == 0)
        return places;
    // The server lists the root's children from the bottom up.
    for (size_t i = 0; i < peers.size(); ++i)
        for (unsigned int k = 0; peers[i] != nullptr && k < count; ++k)
            if (children[k] == handleOf (*peers[i]))
                places[i] = (int) (count - 1 - k);
    if (children != nullptr)
        XFree (children);
    return places;
}

int nativeWindowDepth (const juce::ComponentPeer& peer)
{
    Connection connection;
    XWindowAttributes attributes {};
    if (connection.display == nullptr || XGetWindowAttributes (connection.display, handleOf (peer), &attributes) == 0)
        return 0;
    return attributes.depth;
}

bool nativeWindowIsMapped (const juce::ComponentPeer& peer)
{
    Connection connection;
    XWindowAttributes attributes {};
    // IsUnviewable, a mapped window with an unmapped ancestor, counts as mapped too.
    return connection.display != nullptr && XGetWindowAttributes (connection.display, handleOf (peer), &attributes) != 0
           && attributes.map_state != IsUnmapped;
}

void writeNativeWindowManagerState (const juce::ComponentPeer& peer, bool iconic)
{
    Connection connection;
    if (connection.display == nullptr)
        return;
    const ::Atom state = XInternAtom (connection.display, "WM_STATE", False);
    // Xlib takes format 32 data as an array of long, even where long has 64 bits. The second item
    // is the icon window, here none.
    const long data[2] = { iconic ? IconicState : NormalState, None };
    XChangeProperty (connection.display, handleOf (peer), state, state, 32, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (data), 2);
    XSync (connection.display, False);
}

void showNativeWindowAsWindowManager (const juce::ComponentPeer& peer)
{
    {
        // The inner scope closes this connection before the state is written. The next Connection
        // then runs the message loop again, so the toolkit has a chance to handle the map before
        // WM_STATE changes.
        Connection connection;
        if (connection.display == nullptr)
            return;
        XMapWindow (connection.display, handleOf (peer));
        XSync (connection.display, False);
    }
    writeNativeWindowManagerState (peer, false);
}

void sendNativeEscape (const juce::ComponentPeer& peer)
{
    Connection connection;
    if (connection.display == nullptr)
        return;
    XEvent event {};
    // Fields not set here stay zero, so the key arrives without modifiers.
    event.xkey.type = KeyPress;
    event.xkey.display = connection.display;
    event.xkey.window = handleOf (peer);
    event.xkey.root = DefaultRootWindow (connection.display);
    // Key events carry a keycode, which depends on the server's keyboard mapping, so it is looked
    // up from the keysym.
    event.xkey.keycode = XKeysymToKeycode (connection.display, XK_Escape);
    event.xkey.same_screen = True;
    XSendEvent (connection.display, handleOf (peer), False, KeyPressMask, &event);
    XSync (connection.display, False);
}

void awaitAnswerOnToolkitConnection()
{
    // False keeps the events that arrive meanwhile in the queue; True would discard them.
    if (auto* display = Platform::toolkitDisplay())
        XSync (display, False);
}

// The base is qualified because the plain name means this nested struct here.
struct MapWatch::Connection : Test::Connection
{
    ::Atom activeWindow = None;
    // One read fills both lists, so asking for maps keeps the activations heard meanwhile for
    // their own query, and the other way round.
    std::vector<void*> mapped, activated;

    /** Sorts the events heard so far into maps and asks to activate a window. */
    void readEvents()
    {
        // The toolkit's requests so far reach the server before the events are read.
        awaitAnswerOnToolkitConnection();
        XSync (display, False);
        while (XPending (display) > 0)
        {
            XEvent event {};
            XNextEvent (display, &event);
            // With the root selected as well, one map of a top-level window is reported twice:
            // once on the window and once on the root. Taking only the report whose event window
            // is the mapped window counts it once and leaves out windows that were not given.
            if (event.type == MapNotify && event.xmap.event == event.xmap.window)
                mapped.push_back (reinterpret_cast<void*> ((juce::pointer_sized_uint) event.xmap.window));
            else if (event.type == ClientMessage && event.xclient.message_type == activeWindow)
                activated.push_back (reinterpret_cast<void*> ((juce::pointer_sized_uint) event.xclient.window));
        }
    }
};

MapWatch::MapWatch (const std::vector<const juce::ComponentPeer*>& peers) : m_connection (std::make_unique<Connection>())
{
    auto* display = m_connection->display;
    if (display == nullptr)
        return;
    for (const auto* peer : peers)
        if (peer != nullptr)
            XSelectInput (display, handleOf (*peer), StructureNotifyMask);
    // A window manager hears the asks to activate a window on the root (as a client can too).
    m_connection->activeWindow = XInternAtom (display, "_NET_ACTIVE_WINDOW", False);
    XSelectInput (display, DefaultRootWindow (display), SubstructureNotifyMask);
    // Without this the selections could wait in Xlib's buffer while the toolkit's map reaches the
    // server first, unheard.
    XSync (display, False);
}

// Defined here, where Connection is complete, as the unique_ptr needs to delete it.
MapWatch::~MapWatch() = default;

std::vector<void*> MapWatch::mappedSinceLastAsked()
{
    if (m_connection->display == nullptr)
        return {};
    m_connection->readEvents();
    // Hands over the list and leaves an empty one, so each map is reported by one call only.
    return std::exchange (m_connection->mapped, {});
}

std::vector<void*> MapWatch::activatedSinceLastAsked()
{
    if (m_connection->display == nullptr)
        return {};
    m_connection->readEvents();
    return std::exchange (m_connection->activated, {});
}
} // namespace Linkora::Test
