// The X headers come with JUCE's own view of the connection; they stay inside this file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "TrayIconDock.h"
#include "EventConnection.h"

#include <string>

namespace Linkora::Platform
{
namespace
{
// The freedesktop system-tray and XEmbed numbers this dock uses.
constexpr long systemTrayRequestDock = 0;
constexpr long xembedProtocolVersion = 0;
constexpr long xembedMapped = 1 << 0;
} // namespace

class TrayIconDock::Connection
{
public:
    Connection (Listener& listener, int width, int height, const char* name)
        : m_listener (listener), m_events ([this] (const ::XEvent& event) { handle (event); })
    {
        m_display = m_events.display();
        if (m_display == nullptr)
            return;
        m_root = DefaultRootWindow (m_display);
        const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string (DefaultScreen (m_display));
        m_selection = ::XInternAtom (m_display, selection.c_str(), False);
        m_manager = ::XInternAtom (m_display, "MANAGER", False);
        m_opcode = ::XInternAtom (m_display, "_NET_SYSTEM_TRAY_OPCODE", False);
        const ::Atom xembedInfo = ::XInternAtom (m_display, "_XEMBED_INFO", False);

        // The host's announcements come to the root window as structure notices; asking for
        // the root's own structure brings nothing else.
        ::XSelectInput (m_display, m_root, StructureNotifyMask);

        ::XSetWindowAttributes attributes {};
        attributes.event_mask = StructureNotifyMask;
        m_window = ::XCreateWindow (m_display, m_root, 0, 0, (unsigned int) width, (unsigned int) height, 0,
                                    CopyFromParent, InputOutput, CopyFromParent, CWEventMask, &attributes);
        m_width = width;
        m_height = height;

        // Named as the program's other windows are, so that the desktop tells whose it is.
        ::XStoreName (m_display, m_window, name);
        if (auto* classHint = ::XAllocClassHint())
        {
            classHint->res_name = const_cast<char*> (name);
            classHint->res_class = const_cast<char*> (name);
            ::XSetClassHint (m_display, m_window, classHint);
            ::XFree (classHint);
        }
        // A host that sizes each icon by what it asks for reads the smallest size it wants.
        if (auto* hints = ::XAllocSizeHints())
        {
            hints->flags = PMinSize | PBaseSize;
            hints->min_width = hints->base_width = width;
            hints->min_height = hints->base_height = height;
            ::XSetWMNormalHints (m_display, m_window, hints);
            ::XFree (hints);
        }
        // Before the dock request: a host that waits for the flag maps the icon as it embeds it.
        const long info[2] = { xembedProtocolVersion, xembedMapped };
        ::XChangeProperty (m_display, m_window, xembedInfo, xembedInfo, 32, PropModeReplace,
                           reinterpret_cast<const unsigned char*> (info), 2);
        // The toolkit attaches the icon's own window to this one over its own connection.
        ::XSync (m_display, False);
        dock();
        m_events.readEvents();
    }

    ~Connection()
    {
        if (auto* display = m_events.display(); display != nullptr && m_window != None)
            ::XDestroyWindow (display, m_window);
    }

    bool isOpen() const { return m_window != None; }

    void* window() const { return (void*) (juce::pointer_sized_uint) m_window; }

    bool hasHost() const { return m_host != None && m_events.display() != nullptr; }

    bool isIconOnScreen() const
    {
        if (! hasHost())
            return false;
        ::XWindowAttributes attributes {};
        if (::XGetWindowAttributes (m_display, m_window, &attributes) == 0 || attributes.map_state != IsViewable)
            return false;
        // Only a host maps the window, and only inside itself; a window at the root is not in a
        // tray whatever shows it.
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (::XQueryTree (m_display, m_window, &root, &parent, &children, &count) == 0)
            return false;
        if (children != nullptr)
            ::XFree (children);
        if (parent == root || parent == None)
            return false;
        int x = 0, y = 0;
        ::Window child = 0;
        if (! ::XTranslateCoordinates (m_display, m_window, root, 0, 0, &x, &y, &child))
            return false;
        ::XWindowAttributes screen {};
        if (::XGetWindowAttributes (m_display, root, &screen) == 0)
            return false;
        return x + attributes.width > 0 && y + attributes.height > 0 && x < screen.width && y < screen.height;
    }

private:
    /** Asks the screen's tray host, if there is one now, to embed the window. */
    void dock()
    {
        if (m_events.display() == nullptr)
            return;
        // The owner is looked up and watched in one step, so that its end cannot fall between.
        ::XGrabServer (m_display);
        m_host = ::XGetSelectionOwner (m_display, m_selection);
        if (m_host != None)
            ::XSelectInput (m_display, m_host, StructureNotifyMask);
        ::XUngrabServer (m_display);
        if (m_host == None)
        {
            ::XFlush (m_display);
            return;
        }
        ::XEvent request {};
        request.xclient.type = ClientMessage;
        request.xclient.window = m_host;
        request.xclient.message_type = m_opcode;
        request.xclient.format = 32;
        request.xclient.data.l[0] = CurrentTime;
        request.xclient.data.l[1] = systemTrayRequestDock;
        request.xclient.data.l[2] = (long) m_window;
        ::XSendEvent (m_display, m_host, False, NoEventMask, &request);
        ::XFlush (m_display);
        m_listener.trayHostChanged (true);
    }

    /** The host is gone, or gave the window back: the window leaves the screen at once. The
        host's save-set hands an embedded window back to the root and maps it there, where a
        window manager would frame it as a window of its own. */
    void takeOffScreen()
    {
        ::XWithdrawWindow (m_display, m_window, DefaultScreen (m_display));
        ::XFlush (m_display);
    }

    void hostGone()
    {
        m_host = None;
        takeOffScreen();
        m_listener.trayHostChanged (false);
        // A new host may have taken the tray before the old one's end reached us.
        dock();
    }

    void handle (const ::XEvent& event)
    {
        if (m_window == None)
            return;
        switch (event.type)
        {
            case ClientMessage:
                // A host took the tray (first start, restart, a new panel): dock there.
                if (event.xclient.window == m_root && event.xclient.message_type == m_manager
                    && (::Atom) event.xclient.data.l[1] == m_selection
                    && (::Window) event.xclient.data.l[2] != m_host)
                    dock();
                break;
            case DestroyNotify:
                if (event.xdestroywindow.window == m_host)
                    hostGone();
                break;
            case ReparentNotify:
                // Handed back to the root while a host holds it: that host let it go.
                if (event.xreparent.window == m_window && event.xreparent.parent == m_root)
                    takeOffScreen();
                break;
            case ConfigureNotify:
                if (event.xconfigure.window == m_window
                    && (event.xconfigure.width != m_width || event.xconfigure.height != m_height))
                {
                    m_width = event.xconfigure.width;
                    m_height = event.xconfigure.height;
                    m_listener.trayIconResized (m_width, m_height);
                }
                break;
            default:
                break;
        }
    }

    Listener& m_listener;
    EventConnection m_events;
    ::Display* m_display = nullptr;
    ::Window m_root = None, m_window = None, m_host = None;
    ::Atom m_selection = None, m_manager = None, m_opcode = None;
    int m_width = 0, m_height = 0;
};

TrayIconDock::TrayIconDock (Listener& listener, int width, int height, const char* name)
    : m_connection (std::make_unique<Connection> (listener, width, height, name))
{
    if (! m_connection->isOpen())
        m_connection.reset();
}

TrayIconDock::~TrayIconDock() = default;

bool TrayIconDock::isOpen() const { return m_connection != nullptr; }
void* TrayIconDock::getNativeWindow() const { return m_connection != nullptr ? m_connection->window() : nullptr; }
bool TrayIconDock::hasHost() const { return m_connection != nullptr && m_connection->hasHost(); }
bool TrayIconDock::isIconOnScreen() const { return m_connection != nullptr && m_connection->isIconOnScreen(); }
} // namespace Linkora::Platform
