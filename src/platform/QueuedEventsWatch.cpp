// The X headers come with JUCE's own view of the connection; they stay inside this file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "QueuedEventsWatch.h"
#include "DisplayConnection.h"
#include "ToolkitDisplay.h"

#include <memory>

namespace Linkora::Platform
{
namespace
{
// A key waits at most this long, which few notice; a look is a count in memory, but each is a
// wake of the idle message thread.
constexpr int lookIntervalMs = 100;

class QueuedEventsWatch final : private juce::Timer
{
public:
    explicit QueuedEventsWatch (::Display* display) : m_display (display)
    {
        // A window nobody sees, of this connection, so that the event comes back to it alone.
        m_window = ::XCreateWindow (display, DefaultRootWindow (display), -1, -1, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                                    0, nullptr);
        m_type = ::XInternAtom (display, "LINKORA_READ_QUEUED_EVENTS", False);
        startTimer (lookIntervalMs);
    }

    ~QueuedEventsWatch() override
    {
        stopTimer();
        if (! isDisplayConnectionLost())
        {
            ::XDestroyWindow (m_display, m_window);
            ::XFlush (m_display);
        }
    }

    QueuedEventsWatch (const QueuedEventsWatch&) = delete;
    QueuedEventsWatch& operator= (const QueuedEventsWatch&) = delete;

private:
    void timerCallback() override
    {
        if (isDisplayConnectionLost() || ::XEventsQueued (m_display, QueuedAlready) == 0)
            return;
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = m_window;
        event.xclient.message_type = m_type;
        event.xclient.format = 32;
        ::XSendEvent (m_display, m_window, False, NoEventMask, &event);
        ::XFlush (m_display);
    }

    ::Display* m_display;
    ::Window m_window = 0;
    ::Atom m_type = 0;
};

std::unique_ptr<QueuedEventsWatch>& watchInUse()
{
    static std::unique_ptr<QueuedEventsWatch> watch;
    return watch;
}
} // namespace

void startQueuedEventsWatch()
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto* display = toolkitDisplay();
    if (watchInUse() != nullptr || display == nullptr)
        return;
    watchInUse() = std::make_unique<QueuedEventsWatch> (display);
}

void stopQueuedEventsWatch()
{
    JUCE_ASSERT_MESSAGE_THREAD
    watchInUse().reset();
}
} // namespace Linkora::Platform
