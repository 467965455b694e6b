// The X headers come with JUCE's own view of the connection; they stay inside this file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "IconifyWatch.h"
#include "EventConnection.h"
#include "WindowManagerState.h"

namespace Linkora::Platform
{
IconifyWatch::IconifyWatch (std::function<void (void*, bool)> onChange)
    : m_onChange (std::move (onChange)),
      m_events (std::make_unique<EventConnection> ([this] (const ::XEvent& event) {
          if (event.type == PropertyNotify && event.xproperty.atom == m_stateAtom && event.xproperty.state == PropertyNewValue)
              windowStateChanged (event.xproperty.window);
      }))
{
    if (auto* display = m_events->display())
        m_stateAtom = ::XInternAtom (display, "WM_STATE", False);
}

IconifyWatch::~IconifyWatch() = default;

void IconifyWatch::watch (void* nativeWindow)
{
    auto* display = m_events->display();
    if (display == nullptr || nativeWindow == nullptr)
        return;
    // A window gone meanwhile only makes an error that the toolkit's handler passes over.
    ::XSelectInput (display, (::Window) (juce::pointer_sized_uint) nativeWindow, PropertyChangeMask);
    ::XFlush (display);
}

void IconifyWatch::windowStateChanged (unsigned long window)
{
    auto* display = m_events->display();
    if (display == nullptr)
        return;
    auto* handle = (void*) (juce::pointer_sized_uint) window;
    if (isIconifiedByWindowManager (display, window))
        m_onChange (handle, true);
    else if (isShownByWindowManager (display, window))
        m_onChange (handle, false);
}
} // namespace Linkora::Platform
