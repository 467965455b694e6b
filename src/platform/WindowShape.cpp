// The X headers come with JUCE's own view of the connection; they stay inside this file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "WindowShape.h"
#include "ToolkitDisplay.h"
#include "ScreenSelections.h"

#include <X11/extensions/shape.h>

#include <cmath>
#include <vector>

namespace Linkora::Platform
{
void setRoundedWindowShape (void* nativeWindow, int width, int height, int radius)
{
    ::Display* display = toolkitDisplay();
    if (display == nullptr || nativeWindow == nullptr || width <= 0 || height <= 0)
        return;

    juce::XWindowSystemUtilities::ScopedXLock xLock;
    int eventBase = 0, errorBase = 0;
    if (! ::XShapeQueryExtension (display, &eventBase, &errorBase))
        return;

    // One rectangle a row through the corners, one for the straight middle.
    radius = std::max (0, std::min (radius, std::min (width, height) / 2));
    std::vector<XRectangle> rows;
    for (int y = 0; y < radius; ++y)
    {
        const double dy = radius - y - 0.5;
        const int inset = (int) std::lround (radius - std::sqrt ((double) radius * radius - dy * dy));
        const auto rowWidth = (unsigned short) std::max (0, width - 2 * inset);
        rows.push_back ({ (short) inset, (short) y, rowWidth, 1 });
        rows.push_back ({ (short) inset, (short) (height - 1 - y), rowWidth, 1 });
    }
    rows.push_back ({ 0, (short) radius, (unsigned short) width, (unsigned short) std::max (0, height - 2 * radius) });
    ::XShapeCombineRectangles (display, (::Window) (juce::pointer_sized_uint) nativeWindow, ShapeBounding, 0, 0, rows.data(),
                               (int) rows.size(), ShapeSet, Unsorted);
    ::XFlush (display);
}

void useScreenColormap (void* nativeWindow)
{
    ::Display* display = toolkitDisplay();
    if (display == nullptr || nativeWindow == nullptr)
        return;

    juce::XWindowSystemUtilities::ScopedXLock xLock;
    XWindowAttributes attributes {};
    const auto window = (::Window) (juce::pointer_sized_uint) nativeWindow;
    if (::XGetWindowAttributes (display, window, &attributes) == 0 || attributes.screen == nullptr)
        return;
    const ::Colormap shared = DefaultColormapOfScreen (attributes.screen);
    if (attributes.visual != DefaultVisualOfScreen (attributes.screen) || attributes.colormap == shared)
        return;
    const ::Colormap own = attributes.colormap;
    ::XSetWindowColormap (display, window, shared);
    // Freeing the private map also uninstalls it, which puts the default one back.
    ::XFreeColormap (display, own);
    ::XFlush (display);
}

bool isCompositing() { return isScreenSelectionOwned ("_NET_WM_CM_S"); }

bool canBlendWindows()
{
    // Not the toolkit's canUseSemiTransparentWindows: built without XRender, as Debian's
    // modules are, it answers no on every display, while it still gives a semi-transparent
    // window a 32-bit visual wherever the screen has one.
    if (! isCompositing())
        return false;
    ::Display* display = toolkitDisplay();
    if (display == nullptr)
        return false;
    juce::XWindowSystemUtilities::ScopedXLock xLock;
    XVisualInfo wanted {};
    wanted.screen = DefaultScreen (display);
    wanted.depth = 32;
    wanted.c_class = TrueColor;
    int count = 0;
    if (auto* found = ::XGetVisualInfo (display, VisualScreenMask | VisualDepthMask | VisualClassMask, &wanted, &count))
        ::XFree (found);
    return count > 0;
}
} // namespace Linkora::Platform
