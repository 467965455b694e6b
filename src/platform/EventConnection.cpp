// The X headers come with JUCE's own view of the connection; they stay inside this file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "EventConnection.h"
#include "ToolkitDisplay.h"

namespace Linkora::Platform
{
EventConnection::EventConnection (Handler handler, std::function<void()> onLost)
    : m_handler (std::move (handler)), m_onLost (std::move (onLost))
{
    ::Display* toolkit = toolkitDisplay();
    if (toolkit == nullptr)
        return;
    m_display = ::XOpenDisplay (::XDisplayString (toolkit));
    if (m_display == nullptr)
        return;
    // Instead of Xlib's exit(): the display going away is the toolkit connection's to report.
    ::XSetIOErrorExitHandler (m_display, &EventConnection::connectionLost, this);
    juce::LinuxEventLoop::registerFdCallback (ConnectionNumber (m_display), [this, open = m_open] (int) {
        if (*open)
            readEvents();
    });
    m_reading = true;
}

EventConnection::~EventConnection()
{
    *m_open = false;
    if (m_display == nullptr)
        return;
    if (m_reading)
        juce::LinuxEventLoop::unregisterFdCallback (ConnectionNumber (m_display));
    ::XCloseDisplay (m_display);
}

::Display* EventConnection::display() const { return m_lost ? nullptr : m_display; }

void EventConnection::connectionLost (::Display*, void* self) { static_cast<EventConnection*> (self)->m_lost = true; }

void EventConnection::readEvents()
{
    if (m_display == nullptr)
        return;
    // Only what waits now; what comes meanwhile waits for the loop's next turn.
    for (int waiting = m_lost ? 0 : ::XPending (m_display); waiting > 0 && ! m_lost; --waiting)
    {
        ::XEvent event {};
        ::XNextEvent (m_display, &event);
        m_handler (event);
    }
    // Events already in Xlib's queue no longer show on the descriptor.
    if (! m_lost && ::XQLength (m_display) > 0)
        triggerAsyncUpdate();
    // A lost connection's descriptor would stay readable for ever.
    if (m_lost && m_reading)
    {
        juce::LinuxEventLoop::unregisterFdCallback (ConnectionNumber (m_display));
        m_reading = false;
        if (m_onLost)
            m_onLost();
    }
}

void EventConnection::handleAsyncUpdate() { readEvents(); }

void EventConnection::readQueuedEventsLater()
{
    if (m_display != nullptr && ! m_lost && ::XQLength (m_display) > 0)
        triggerAsyncUpdate();
}
} // namespace Linkora::Platform
