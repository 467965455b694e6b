// The X headers come with JUCE's own view of the connection; they stay inside this file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "InputFocusLoan.h"
#include "ToolkitDisplay.h"

namespace Linkora::Platform
{
namespace
{
bool isViewable (::Display* connection, ::Window window)
{
    XWindowAttributes attributes {};
    return window > PointerRoot && ::XGetWindowAttributes (connection, window, &attributes) != 0
           && attributes.map_state == IsViewable;
}

/** Runs requests about windows that may be gone meanwhile (the one that had the focus, another
    program's) under an error handler of its own, so that the toolkit's does not take their
    errors; false when one failed. */
template <typename Requests>
bool withoutErrors (::Display* connection, Requests requests)
{
    static bool failed;
    failed = false;
    ::XSync (connection, False);
    auto* before = ::XSetErrorHandler ([] (::Display*, XErrorEvent*) -> int {
        failed = true;
        return 0;
    });
    requests();
    ::XSync (connection, False);
    ::XSetErrorHandler (before);
    return ! failed;
}

bool windowExists (::Display* connection, ::Window window)
{
    bool viewable = false;
    return withoutErrors (connection, [&] { viewable = isViewable (connection, window); }) && viewable;
}
} // namespace

bool holdsInputFocus (const std::vector<void*>& nativeWindows)
{
    auto* connection = toolkitDisplay();
    if (connection == nullptr)
        return false;
    juce::XWindowSystemUtilities::ScopedXLock xLock;
    ::Window focus = None;
    int revert = 0;
    ::XGetInputFocus (connection, &focus, &revert);
    if (focus == None || focus == PointerRoot)
        return false;
    const auto isOneOf = [&nativeWindows] (::Window window) {
        for (auto* native : nativeWindows)
            if ((::Window) (juce::pointer_sized_uint) native == window)
                return true;
        return false;
    };
    if (isOneOf (focus))
        return true;
    // The toolkit gives the focus to a small window inside its own.
    ::Window root = None, parent = None, *children = nullptr;
    unsigned int count = 0;
    Status asked = 0;
    if (! withoutErrors (connection, [&] { asked = ::XQueryTree (connection, focus, &root, &parent, &children, &count); })
        || asked == 0)
        return false;
    if (children != nullptr)
        ::XFree (children);
    return isOneOf (parent);
}

InputFocusLoan::InputFocusLoan (void* nativeWindow)
{
    auto* connection = toolkitDisplay();
    m_window = (unsigned long) (juce::pointer_sized_uint) nativeWindow;
    if (connection == nullptr || m_window == 0)
        return;
    juce::XWindowSystemUtilities::ScopedXLock xLock;
    if (! isViewable (connection, (::Window) m_window))
        return;
    ::Window previous = None;
    ::XGetInputFocus (connection, &previous, &m_previousRevert);
    m_previous = previous;
    if (previous == (::Window) m_window)
        return;
    ::XSetInputFocus (connection, (::Window) m_window, RevertToParent, CurrentTime);
    ::XFlush (connection);
    m_taken = true;
}

InputFocusLoan::~InputFocusLoan()
{
    auto* connection = toolkitDisplay();
    if (! m_taken || connection == nullptr)
        return;
    juce::XWindowSystemUtilities::ScopedXLock xLock;
    ::Window now = None;
    int revert = 0;
    ::XGetInputFocus (connection, &now, &revert);
    // The user gave the focus to something else meanwhile: that stands.
    const bool stillLent = now == (::Window) m_window || now == None || now == PointerRoot
                           || now == ::XDefaultRootWindow (connection);
    if (! stillLent || m_previous <= PointerRoot || ! windowExists (connection, (::Window) m_previous))
        return;
    ::XSetInputFocus (connection, (::Window) m_previous, m_previousRevert, CurrentTime);
    ::XFlush (connection);
}
} // namespace Linkora::Platform
