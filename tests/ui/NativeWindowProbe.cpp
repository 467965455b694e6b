#include "NativeWindowProbe.h"

#include "platform/ToolkitDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace Linkora::Test
{
namespace
{
/** A connection of the test's own, after the toolkit's queued requests reached the server. */
struct Connection
{
    Connection()
    {
        // The toolkit flushes its connection whenever it reads events.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        display = XOpenDisplay (nullptr);
    }
    ~Connection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }
    Connection (const Connection&) = delete;
    Connection& operator= (const Connection&) = delete;

    ::Display* display = nullptr;
};

::Window handleOf (const juce::ComponentPeer& peer)
{
    return (::Window) reinterpret_cast<juce::pointer_sized_uint> (peer.getNativeHandle());
}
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
    if (XGetWindowProperty (connection.display, handleOf (peer), name, 0, 1024, False, AnyPropertyType, &type, &format, &count, &after, &data)
            == Success
        && data != nullptr)
        title = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) count);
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
    return connection.display != nullptr && XGetWindowAttributes (connection.display, handleOf (peer), &attributes) != 0
           && attributes.map_state != IsUnmapped;
}

void sendNativeEscape (const juce::ComponentPeer& peer)
{
    Connection connection;
    if (connection.display == nullptr)
        return;
    XEvent event {};
    event.xkey.type = KeyPress;
    event.xkey.display = connection.display;
    event.xkey.window = handleOf (peer);
    event.xkey.root = DefaultRootWindow (connection.display);
    event.xkey.keycode = XKeysymToKeycode (connection.display, XK_Escape);
    event.xkey.same_screen = True;
    XSendEvent (connection.display, handleOf (peer), False, KeyPressMask, &event);
    XSync (connection.display, False);
}

void awaitAnswerOnToolkitConnection()
{
    if (auto* display = Platform::toolkitDisplay())
        XSync (display, False);
}

struct MapWatch::Connection : Test::Connection
{
};

MapWatch::MapWatch (const std::vector<const juce::ComponentPeer*>& peers) : m_connection (std::make_unique<Connection>())
{
    if (m_connection->display == nullptr)
        return;
    for (const auto* peer : peers)
        if (peer != nullptr)
            XSelectInput (m_connection->display, handleOf (*peer), StructureNotifyMask);
    XSync (m_connection->display, False);
}

MapWatch::~MapWatch() = default;

std::vector<void*> MapWatch::mappedSinceLastAsked()
{
    std::vector<void*> mapped;
    if (m_connection->display == nullptr)
        return mapped;
    // The toolkit's requests so far reach the server before the events are read.
    awaitAnswerOnToolkitConnection();
    XSync (m_connection->display, False);
    while (XPending (m_connection->display) > 0)
    {
        XEvent event {};
        XNextEvent (m_connection->display, &event);
        if (event.type == MapNotify)
            mapped.push_back (reinterpret_cast<void*> ((juce::pointer_sized_uint) event.xmap.window));
    }
    return mapped;
}
} // namespace Linkora::Test
