// The X headers come with JUCE's own view of the connection; they stay inside this file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "TrayIconDock.h"
#include "EventConnection.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

namespace Linkora::Platform
{
namespace
{
// The freedesktop system-tray and XEmbed numbers this dock uses.
constexpr long systemTrayRequestDock = 0;
constexpr long xembedProtocolVersion = 0;
constexpr long xembedMapped = 1 << 0;

// The largest side of a window whose picture is kept as its background (1 MiB at most).
constexpr int largestBackgroundSide = 512;

/** One colour channel of a true-colour visual: where its bits are and how many. */
struct Channel
{
    explicit Channel (unsigned long channelMask) : mask (channelMask)
    {
        if (mask == 0)
            return;
        while (((mask >> shift) & 1) == 0)
            ++shift;
        max = mask >> shift;
    }

    unsigned int read (unsigned long pixel) const { return max == 0 ? 0 : (unsigned int) (((pixel & mask) >> shift) * 255 / max); }
    unsigned long write (unsigned int value) const { return ((((unsigned long) value * max + 127) / 255) << shift) & mask; }

    unsigned long mask;
    unsigned int shift = 0;
    unsigned long max = 0;
};

/** `over` laid on `under` by its alpha, one channel (0..255). */
unsigned int blend (unsigned int over, unsigned int alpha, unsigned int under)
{
    return (over * alpha + under * (255 - alpha) + 127) / 255;
}
} // namespace

class TrayIconDock::Connection : private juce::AsyncUpdater
{
public:
    Connection (Listener& listener, int width, int height, const char* name)
        : m_listener (listener),
          m_events ([this] (const ::XEvent& event) { handle (event); }, [this] { m_listener.trayIconLost(); })
    {
        m_display = m_events.display();
        if (m_display == nullptr)
            return;
        m_root = DefaultRootWindow (m_display);
        const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string (DefaultScreen (m_display));
        m_selection = ::XInternAtom (m_display, selection.c_str(), False);
        m_manager = ::XInternAtom (m_display, "MANAGER", False);
        m_opcode = ::XInternAtom (m_display, "_NET_SYSTEM_TRAY_OPCODE", False);
        m_visualAtom = ::XInternAtom (m_display, "_NET_SYSTEM_TRAY_VISUAL", False);
        m_opacityAtom = ::XInternAtom (m_display, "_NET_WM_WINDOW_OPACITY", False);

        // The host's announcements come to the root window as structure notices; asking for
        // the root's own structure brings nothing else.
        ::XSelectInput (m_display, m_root, StructureNotifyMask);

        m_name = name;
        m_width = m_minimumWidth = width;
        m_height = m_minimumHeight = height;
        makeWindow (DefaultVisual (m_display, DefaultScreen (m_display)), DefaultDepth (m_display, DefaultScreen (m_display)));
        m_events.readEvents();
    }

    ~Connection()
    {
        auto* display = m_events.display();
        if (display == nullptr)
            return;
        if (m_gc != nullptr)
            ::XFreeGC (display, m_gc);
        if (m_window != None)
            ::XDestroyWindow (display, m_window);
        if (m_colormap != None)
            ::XFreeColormap (display, m_colormap);
    }

    bool isOpen() const { return m_window != None; }

    void showPicture (const juce::Image& picture)
    {
        m_picture = picture;
        if (m_events.display() == nullptr || m_window == None)
            return;
        if (hasAlpha())
            takePictureAsBackground();
        else
            // The server asks for the drawing when the window is on the screen, and not before.
            ::XClearArea (m_display, m_window, 0, 0, 0, 0, True);
        ::XFlush (m_display);
        // The first picture is there before any host sees the window: a host that shows a
        // copy of the window's pixels takes it at once and may never look again.
        if (m_host == None)
            dock();
    }

    bool hasHost() const { return m_host != None && m_events.display() != nullptr; }

    bool isIconOnScreen() const
    {
        if (! hasHost())
            return false;
        const bool shown = isShownInHost();
        // The questions read whatever events came before their answers (an exposure that asks
        // for the icon's drawing) into Xlib's queue: they are handed on soon.
        m_events.readQueuedEventsLater();
        return shown;
    }

private:
    /** The icon's window in `visual`, as a host first sees it: named, sized and flagged
        mapped, never mapped by the program itself. */
    void makeWindow (::Visual* visual, int depth)
    {
        const int screen = DefaultScreen (m_display);
        // Its own presses, the pointer's coming and going (for the tip) and the server's calls
        // to draw come here; no motion does, so moving over the icon wakes nobody.
        ::XSetWindowAttributes attributes {};
        attributes.event_mask = StructureNotifyMask | ExposureMask | ButtonPressMask | EnterWindowMask | LeaveWindowMask;
        unsigned long fields = CWEventMask | CWBackPixel;
        if (visual == DefaultVisual (m_display, screen))
        {
            attributes.background_pixel = BlackPixel (m_display, screen);
        }
        else
        {
            // A visual of its own needs a colour map and a border of its own; its background
            // is transparent, so that the host's panel shows where the picture does not.
            m_colormap = ::XCreateColormap (m_display, m_root, visual, AllocNone);
            attributes.colormap = m_colormap;
            attributes.background_pixel = 0;
            attributes.border_pixel = 0;
            fields |= CWColormap | CWBorderPixel;
        }
        m_window = ::XCreateWindow (m_display, m_root, 0, 0, (unsigned int) m_width, (unsigned int) m_height, 0, depth,
                                    InputOutput, visual, fields, &attributes);
        m_depth = depth;
        m_visual = visual;
        m_gc = ::XCreateGC (m_display, m_window, 0, nullptr);

        // Named as the program's other windows are, so that the desktop tells whose it is.
        ::XStoreName (m_display, m_window, m_name.c_str());
        if (auto* classHint = ::XAllocClassHint())
        {
            classHint->res_name = const_cast<char*> (m_name.c_str());
            classHint->res_class = const_cast<char*> (m_name.c_str());
            ::XSetClassHint (m_display, m_window, classHint);
            ::XFree (classHint);
        }
        // A host that sizes each icon by what it asks for reads the smallest size it wants.
        if (auto* hints = ::XAllocSizeHints())
        {
            hints->flags = PMinSize | PBaseSize;
            hints->min_width = hints->base_width = m_minimumWidth;
            hints->min_height = hints->base_height = m_minimumHeight;
            ::XSetWMNormalHints (m_display, m_window, hints);
            ::XFree (hints);
        }
        // Before the dock request: a host that waits for the flag maps the icon as it embeds it.
        const ::Atom xembedInfo = ::XInternAtom (m_display, "_XEMBED_INFO", False);
        const long info[2] = { xembedProtocolVersion, xembedMapped };
        ::XChangeProperty (m_display, m_window, xembedInfo, xembedInfo, 32, PropModeReplace,
                           reinterpret_cast<const unsigned char*> (info), 2);
    }

    void dropWindow()
    {
        ::XFreeGC (m_display, m_gc);
        ::XDestroyWindow (m_display, m_window);
        if (m_colormap != None)
            ::XFreeColormap (m_display, m_colormap);
        m_gc = nullptr;
        m_window = None;
        m_colormap = None;
    }

    /** The visual with an alpha channel that the host asks its icons to use, or the screen's
        own where it asks for none or for one without alpha: a host that composites its icons
        says so, and only then do the icon's transparent parts show the panel under them
        (and only then does a host that shows a copy of the icon's pixels find any there). */
    std::pair<::Visual*, int> visualWantedBy (::Window host) const
    {
        const int screen = DefaultScreen (m_display);
        const std::pair<::Visual*, int> own { DefaultVisual (m_display, screen), DefaultDepth (m_display, screen) };
        ::Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        if (::XGetWindowProperty (m_display, host, m_visualAtom, 0, 1, False, XA_VISUALID, &type, &format, &count,
                                  &remaining, &data) != Success || data == nullptr)
            return own;
        const auto id = count == 1 && format == 32 ? *reinterpret_cast<unsigned long*> (data) : 0;
        ::XFree (data);
        ::XVisualInfo wanted {};
        wanted.visualid = id;
        wanted.screen = screen;
        int found = 0;
        ::XVisualInfo* info = ::XGetVisualInfo (m_display, VisualIDMask | VisualScreenMask, &wanted, &found);
        if (info == nullptr)
            return own;
        const bool alpha = found > 0 && info->depth == 32 && info->c_class == TrueColor;
        const std::pair<::Visual*, int> chosen { info->visual, info->depth };
        ::XFree (info);
        return alpha ? chosen : own;
    }

    bool hasAlpha() const { return m_depth == 32; }

    /** A window with alpha shows the picture as its background, premultiplied as the X
        rendering extension reads it: the server paints it the moment the window is mapped or
        exposed, so no host ever sees the window empty or half drawn, and nothing need be
        drawn on each exposure. Any client can tell the window any size, and a host may really
        give it a huge one: a window larger than a background is worth has a transparent one,
        and the picture is laid on it at each exposure. */
    void takePictureAsBackground()
    {
        if (! m_picture.isValid() || m_width <= 0 || m_height <= 0)
            return;
        if (! holdsPictureInBackground())
        {
            ::XSetWindowBackground (m_display, m_window, 0);
            ::XClearArea (m_display, m_window, 0, 0, 0, 0, True);
            return;
        }
        ::XImage* pixels = premultipliedPicture ({ 0, 0, m_width, m_height });
        if (pixels == nullptr)
            return;
        const ::Pixmap background = ::XCreatePixmap (m_display, m_window, (unsigned int) m_width, (unsigned int) m_height,
                                                     (unsigned int) m_depth);
        ::XPutImage (m_display, background, m_gc, pixels, 0, 0, 0, 0, (unsigned int) m_width, (unsigned int) m_height);
        XDestroyImage (pixels);
        ::XSetWindowBackgroundPixmap (m_display, m_window, background);
        // The window holds on to it as long as it needs it.
        ::XFreePixmap (m_display, background);
        ::XClearArea (m_display, m_window, 0, 0, 0, 0, False);
    }

    bool holdsPictureInBackground() const
    {
        return hasAlpha() && m_width <= largestBackgroundSide && m_height <= largestBackgroundSide;
    }

    /** Where the picture falls in the window: centred, cut to the window. */
    juce::Rectangle<int> pictureArea() const
    {
        const juce::Rectangle<int> picture ((m_width - m_picture.getWidth()) / 2, (m_height - m_picture.getHeight()) / 2,
                                            m_picture.getWidth(), m_picture.getHeight());
        return picture.getIntersection ({ 0, 0, m_width, m_height });
    }

    /** The window's `area` in the alpha visual: the picture premultiplied where it falls,
        transparent elsewhere. */
    ::XImage* premultipliedPicture (juce::Rectangle<int> area) const
    {
        auto* data = static_cast<char*> (std::calloc ((size_t) area.getWidth() * (size_t) area.getHeight(), 4));
        ::XImage* pixels = data == nullptr ? nullptr
                                           : ::XCreateImage (m_display, m_visual, (unsigned int) m_depth, ZPixmap, 0, data,
                                                             (unsigned int) area.getWidth(), (unsigned int) area.getHeight(), 32, 0);
        if (pixels == nullptr)
        {
            std::free (data);
            return nullptr;
        }
        const Channel red (m_visual->red_mask), green (m_visual->green_mask), blue (m_visual->blue_mask);
        const Channel opacity (0xffffffffUL & ~(m_visual->red_mask | m_visual->green_mask | m_visual->blue_mask));
        const juce::Image::BitmapData source (m_picture, juce::Image::BitmapData::readOnly);
        const int left = (m_width - m_picture.getWidth()) / 2, top = (m_height - m_picture.getHeight()) / 2;
        const auto drawn = pictureArea().getIntersection (area);
        for (int y = drawn.getY(); y < drawn.getBottom(); ++y)
            for (int x = drawn.getX(); x < drawn.getRight(); ++x)
            {
                const auto colour = source.getPixelColour (x - left, y - top);
                const auto alpha = (unsigned int) colour.getAlpha();
                XPutPixel (pixels, x - area.getX(), y - area.getY(),
                           opacity.write (alpha) | red.write (blend (colour.getRed(), alpha, 0))
                               | green.write (blend (colour.getGreen(), alpha, 0)) | blue.write (blend (colour.getBlue(), alpha, 0)));
            }
        return pixels;
    }

    /** Whether a window that holds the icon, up to the root, asks to be drawn fully
        transparent: a host that shows a copy of the icon's pixels elsewhere (through another
        host, which may not be there) keeps the icon itself in such a holder. */
    bool isHeldOutOfSight (::Window holder, ::Window root) const
    {
        while (holder != None && holder != root)
        {
            ::Atom type = None;
            int format = 0;
            unsigned long count = 0, remaining = 0;
            unsigned char* data = nullptr;
            if (::XGetWindowProperty (m_display, holder, m_opacityAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                                      &remaining, &data) == Success && data != nullptr)
            {
                const bool invisible = format == 32 && count == 1 && *reinterpret_cast<unsigned long*> (data) == 0;
                ::XFree (data);
                if (invisible)
                    return true;
            }
            ::Window up = None, *children = nullptr;
            unsigned int childCount = 0;
            if (::XQueryTree (m_display, holder, &root, &up, &children, &childCount) == 0)
                return false;
            if (children != nullptr)
                ::XFree (children);
            holder = up;
        }
        return false;
    }

    bool isShownInHost() const
    {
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
        if (isHeldOutOfSight (parent, root))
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

    /** Asks the screen's tray host, if there is one now and it is not the one that holds the
        window already, to embed the window. */
    void dock()
    {
        if (m_events.display() == nullptr || ! m_picture.isValid())
            return;
        // The owner is looked up and watched in one step, so that its end cannot fall between.
        const ::Window held = m_host;
        ::XGrabServer (m_display);
        m_host = ::XGetSelectionOwner (m_display, m_selection);
        if (m_host != None && m_host != held)
            ::XSelectInput (m_display, m_host, StructureNotifyMask);
        ::XUngrabServer (m_display);
        if (m_host == None || m_host == held)
        {
            ::XFlush (m_display);
            return;
        }
        // A window's visual is fixed when it is made: one for another visual is made anew,
        // before the host sees it. (A window the old host held is its to let go of.)
        const auto [visual, depth] = visualWantedBy (m_host);
        if (visual != m_visual)
        {
            dropWindow();
            makeWindow (visual, depth);
            if (hasAlpha())
                takePictureAsBackground();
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

    /** Inside a host, the window shows the host's own background under the picture, where the
        two windows' pixels are alike; elsewhere it shows black under it. */
    void takeBackgroundOf (::Window parent)
    {
        if (hasAlpha())
            return; // the host composites it over its own background
        ::XWindowAttributes host {};
        if (parent != m_root && ::XGetWindowAttributes (m_display, parent, &host) != 0 && host.depth == m_depth)
            ::XSetWindowBackgroundPixmap (m_display, m_window, ParentRelative);
        else
            ::XSetWindowBackground (m_display, m_window, BlackPixel (m_display, DefaultScreen (m_display)));
    }

    /** Lays the picture over the window's background where the background does not hold it.
        Without alpha the server has only the window's core pixels, so the picture's
        transparent edges are blended here, over the background that the server just painted
        and that is read back once per drawing: only where the picture falls, since any client
        can give the window any size. */
    void draw()
    {
        if (holdsPictureInBackground() || ! m_picture.isValid() || m_visual == nullptr || m_visual->c_class != TrueColor)
            return;
        const auto area = pictureArea();
        if (area.isEmpty())
            return;
        const int x0 = area.getX(), y0 = area.getY(), x1 = area.getRight(), y1 = area.getBottom();
        const int left = (m_width - m_picture.getWidth()) / 2, top = (m_height - m_picture.getHeight()) / 2;
        if (hasAlpha())
        {
            // Over a transparent background: the host composites it.
            if (::XImage* pixels = premultipliedPicture (area))
            {
                ::XPutImage (m_display, m_window, m_gc, pixels, 0, 0, x0, y0, (unsigned int) (x1 - x0), (unsigned int) (y1 - y0));
                XDestroyImage (pixels);
                ::XFlush (m_display);
            }
            return;
        }
        // From the background again, so that the edges are never blended twice.
        ::XClearArea (m_display, m_window, 0, 0, 0, 0, False);
        ::XImage* pixels = ::XGetImage (m_display, m_window, x0, y0, (unsigned int) (x1 - x0), (unsigned int) (y1 - y0), AllPlanes, ZPixmap);
        if (pixels == nullptr)
            return; // off the screen meanwhile: the next exposure draws it
        const Channel red (m_visual->red_mask), green (m_visual->green_mask), blue (m_visual->blue_mask);
        const juce::Image::BitmapData source (m_picture, juce::Image::BitmapData::readOnly);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
            {
                const auto colour = source.getPixelColour (x - left, y - top);
                const auto alpha = (unsigned int) colour.getAlpha();
                if (alpha == 0)
                    continue;
                const auto under = XGetPixel (pixels, x - x0, y - y0);
                XPutPixel (pixels, x - x0, y - y0,
                             (under & ~(red.mask | green.mask | blue.mask))
                                 | red.write (blend (colour.getRed(), alpha, red.read (under)))
                                 | green.write (blend (colour.getGreen(), alpha, green.read (under)))
                                 | blue.write (blend (colour.getBlue(), alpha, blue.read (under))));
            }
        ::XPutImage (m_display, m_window, m_gc, pixels, 0, 0, x0, y0, (unsigned int) (x1 - x0), (unsigned int) (y1 - y0));
        XDestroyImage (pixels);
        ::XFlush (m_display);
    }

    /** The announcements of a run are answered once, after the events of the loop's turn. */
    void handleAsyncUpdate() override { dock(); }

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
                // A host took the tray (first start, restart, a new panel): dock there. Any
                // client can send these, as many as it likes; each dock costs a server grab.
                if (event.xclient.window == m_root && event.xclient.message_type == m_manager
                    && (::Atom) event.xclient.data.l[1] == m_selection
                    && (::Window) event.xclient.data.l[2] != m_host)
                    triggerAsyncUpdate();
                break;
            case DestroyNotify:
                if (event.xdestroywindow.window == m_host)
                    hostGone();
                break;
            case ReparentNotify:
                if (event.xreparent.window != m_window)
                    break;
                takeBackgroundOf (event.xreparent.parent);
                // Handed back to the root while a host holds it: that host let it go.
                if (event.xreparent.parent == m_root)
                    takeOffScreen();
                break;
            case Expose:
                // One drawing for a run of exposures: the last one says no more follow.
                if (event.xexpose.window == m_window && event.xexpose.count == 0)
                    draw();
                break;
            case ButtonPress:
                // Buttons 4 to 7 are the wheel's steps.
                if (event.xbutton.window != m_window || event.xbutton.button > Button3)
                    break;
                // The press would hold the pointer for this connection until the release,
                // which then never reaches the menu that the press opens; the toolkit's
                // windows get the pointer's moves and the release as they come.
                ::XUngrabPointer (m_display, event.xbutton.time);
                ::XFlush (m_display);
                m_listener.trayIconPressed (event.xbutton.button == Button3);
                break;
            case EnterNotify:
                // A grab that begins on the icon (the press that opens the menu) brings the
                // pointer nowhere; one that ends (the menu's) leaves it resting on the icon.
                if (event.xcrossing.window == m_window && event.xcrossing.mode != NotifyGrab)
                    m_listener.trayIconHovered (true);
                break;
            case LeaveNotify:
                if (event.xcrossing.window == m_window)
                    m_listener.trayIconHovered (false);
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
    // Mutable: a question about the icon (const) hands on the events its answer read.
    mutable EventConnection m_events;
    ::Display* m_display = nullptr;
    ::Window m_root = None, m_window = None, m_host = None;
    ::Atom m_selection = None, m_manager = None, m_opcode = None, m_visualAtom = None, m_opacityAtom = None;
    ::Colormap m_colormap = None;
    std::string m_name;
    int m_width = 0, m_height = 0, m_minimumWidth = 0, m_minimumHeight = 0, m_depth = 0;
    ::Visual* m_visual = nullptr;
    ::GC m_gc = nullptr;
    juce::Image m_picture;
};

TrayIconDock::TrayIconDock (Listener& listener, int width, int height, const char* name)
    : m_connection (std::make_unique<Connection> (listener, width, height, name))
{
    if (! m_connection->isOpen())
        m_connection.reset();
}

TrayIconDock::~TrayIconDock() = default;

bool TrayIconDock::isOpen() const { return m_connection != nullptr; }
void TrayIconDock::showPicture (const juce::Image& picture)
{
    if (m_connection != nullptr)
        m_connection->showPicture (picture);
}
bool TrayIconDock::hasHost() const { return m_connection != nullptr && m_connection->hasHost(); }
bool TrayIconDock::isIconOnScreen() const { return m_connection != nullptr && m_connection->isIconOnScreen(); }
} // namespace Linkora::Platform
