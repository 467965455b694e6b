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
/** Looks once a frame, on the frame timer that the toolkit runs for each of its windows
    anyway: a look is a count in memory, and a timer of the watch's own would wake the idle
    program for it. Without a window the toolkit runs no frame timer, and no input comes to
    wait in the queue: the watch rests. */
class QueuedEventsWatch final : private juce::ComponentPeer::VBlankListener
{
public:
    explicit QueuedEventsWatch (::Display* display) : m_display (display)
    {
        // A window nobody sees, of this connection, so that the event comes back to it alone.
        m_window = ::XCreateWindow (display, DefaultRootWindow (display), -1, -1, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                                    0, nullptr);
        m_type = ::XInternAtom (display, "LINKORA_READ_QUEUED_EVENTS", False);
        followWindows();
    }

    ~QueuedEventsWatch() override
    {
        for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
            juce::ComponentPeer::getPeer (i)->removeVBlankListener (this);
        if (! isDisplayConnectionLost())
        {
            ::XDestroyWindow (m_display, m_window);
            ::XFlush (m_display);
        }
    }

    /** Looks on the frames of every window the toolkit has now. A window that goes takes its
        frames and the watch's place in them along. */
    void followWindows()
    {
        for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
            juce::ComponentPeer::getPeer (i)->addVBlankListener (this); // once per window
    }

    QueuedEventsWatch (const QueuedEventsWatch&) = delete;
    QueuedEventsWatch& operator= (const QueuedEventsWatch&) = delete;

private:
    void onVBlank() override
    {
        // Windows that came since (a box, a menu over the window) are followed from here on:
        // while one window shows, the watch hears of the others on its frames.
        followWindows();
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

void resumeQueuedEventsWatch()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (auto& watch = watchInUse())
        watch->followWindows();
}

void stopQueuedEventsWatch()
{
    JUCE_ASSERT_MESSAGE_THREAD
    watchInUse().reset();
}
} // namespace Linkora::Platform
