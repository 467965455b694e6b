// The X headers come with JUCE's own view of the connection; they stay inside this file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "WindowStacking.h"
#include "ToolkitDisplay.h"

#include <algorithm>
#include <iterator>

namespace Linkora::Platform
{
namespace
{
/** The window's ancestor that is a child of the root: the window itself without a window
    manager, the frame a window manager wrapped it in with one. Stacking is among those. */
::Window topLevelOf (::Display* display, ::Window window)
{
    for (;;)
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (::XQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return window;
        if (children != nullptr)
            ::XFree (children);
        if (parent == 0 || parent == root)
            return window;
        window = parent;
    }
}

/** The top-level windows of `topFirst`, without nulls and repeats. Under the X lock. */
std::vector<::Window> topLevelsOf (::Display* connection, const std::vector<void*>& topFirst)
{
    std::vector<::Window> order;
    for (auto* handle : topFirst)
    {
        if (handle == nullptr)
            continue;
        const auto window = topLevelOf (connection, (::Window) (juce::pointer_sized_uint) handle);
        if (std::find (order.begin(), order.end(), window) == order.end())
            order.push_back (window);
    }
    return order;
}
/** Whether the root's children hold `order` from its second on right under its first, in
    that order. Under the X lock. */
bool isStackedRightUnder (::Display* connection, const std::vector<::Window>& order)
{
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (::XQueryTree (connection, DefaultRootWindow (connection), &root, &parent, &children, &count) == 0)
        return false;
    // The server lists them from the bottom up.
    const std::vector<::Window> bottomUp (children, children + count);
    if (children != nullptr)
        ::XFree (children);
    const auto top = std::find (bottomUp.begin(), bottomUp.end(), order.front());
    if (top == bottomUp.end() || (size_t) (top - bottomUp.begin()) < order.size() - 1)
        return false;
    return std::equal (order.begin() + 1, order.end(), std::make_reverse_iterator (top));
}
} // namespace

void stackWindows (const std::vector<void*>& topFirst)
{
    auto* connection = toolkitDisplay();
    if (connection == nullptr)
        return;
    juce::XWindowSystemUtilities::ScopedXLock xLock;
    auto order = topLevelsOf (connection, topFirst);
    if (order.empty())
        return;
    // The first goes on top of everything; the rest follow it down in the order given.
    ::XRaiseWindow (connection, order.front());
    if (order.size() > 1)
        ::XRestackWindows (connection, order.data(), (int) order.size());
    ::XFlush (connection);
}

void stackUnder (void* window, const std::vector<void*>& under)
{
    auto* connection = toolkitDisplay();
    if (connection == nullptr || window == nullptr)
        return;
    juce::XWindowSystemUtilities::ScopedXLock xLock;
    std::vector<void*> topFirst { window };
    topFirst.insert (topFirst.end(), under.begin(), under.end());
    auto order = topLevelsOf (connection, topFirst);
    // Already so: nothing is asked. A compositing window manager (metacity) answers a restack
    // beside a window it manages by telling that window it was restacked, which brings the
    // window's own windows forward again: the two went back and forth without end.
    if (order.size() < 2 || isStackedRightUnder (connection, order))
        return;
    // The server leaves the first where it is and puts the rest right under it.
    ::XRestackWindows (connection, order.data(), (int) order.size());
    ::XFlush (connection);
}
} // namespace Linkora::Platform
