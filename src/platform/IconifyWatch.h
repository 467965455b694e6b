#pragma once

#include <functional>
#include <memory>

namespace Linkora::Platform
{
class EventConnection;

/**
    Tells, as it happens, when the window manager iconifies one of the windows watched or shows
    it again (their WM_STATE turns iconic or normal): the toolkit looks at a window's state only
    when the window is next moved or resized, and a modal box that it then finds iconified it
    ends. Nothing is polled: the watch hears the property change on a connection of its own.
    Message thread.
*/
class IconifyWatch
{
public:
    /** `onChange` gets the native handle of the window and whether it is iconified now (false:
        shown again). */
    explicit IconifyWatch (std::function<void (void* nativeWindow, bool iconified)> onChange);
    ~IconifyWatch();

    /** Watches the window from now on (again: nothing more). */
    void watch (void* nativeWindow);

private:
    void windowStateChanged (unsigned long window);

    std::function<void (void*, bool)> m_onChange;
    std::unique_ptr<EventConnection> m_events;
    unsigned long m_stateAtom = 0;
};
} // namespace Linkora::Platform
