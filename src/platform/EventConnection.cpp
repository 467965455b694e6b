// The X headers come with JUCE's own view of the connection; they stay inside this file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "EventConnection.h"
#include "ToolkitDisplay.h"

namespace Linkora::Platform
{
EventConnection::EventConnection (Handler handler) : m_handler (std::move (handler))
{
    ::Display* toolkit = toolkitDisplay();
    if (toolkit == nullptr)
        return;
    m_display = ::XOpenDisplay (::XDisplayString (toolkit));
    if (m_display == nullptr)
        return;
    // Instead of Xlib's exit(): the display going away is the toolkit connection's to report.
    ::XSetIOErrorExitHandler (m_display, &EventConnection::connectionLost, this);
    juce::LinuxEventLoop::registerFdCallback (ConnectionNumber (m_display), [this] (int) { readEvents(); });
    m_reading = true;
}

EventConnection::~EventConnection()
{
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
    while (m_display != nullptr && ! m_lost && ::XPending (m_display) > 0)
    {
        ::XEvent event {};
        ::XNextEvent (m_display, &event);
        m_handler (event);
    }
    // A lost connection's descriptor would stay readable for ever.
    if (m_lost && m_reading)
    {
        juce::LinuxEventLoop::unregisterFdCallback (ConnectionNumber (m_display));
        m_reading = false;
    }
}
} // namespace Linkora::Platform
