#include "MenuFocusHolder.h"
#include "platform/InputFocusLoan.h"
#include "platform/QueuedEventsWatch.h"

namespace Linkora
{
MenuFocusHolder::MenuFocusHolder (std::function<void()> ready) : juce::Component ("menu focus"), m_ready (std::move (ready))
{
    // Off the screen: the window is mapped (the focus can only be given to a mapped window)
    // but neither seen nor in the way of a click.
    setBounds (-4, -4, 1, 1);
    setOpaque (false);
    addToDesktop (juce::ComponentPeer::windowIsTemporary);
    setVisible (true);
    if (auto* peer = getPeer())
        m_loan = std::make_unique<Platform::InputFocusLoan> (peer->getNativeHandle());
    // The loan's calls to the server read the focus event into Xlib's queue; with the window
    // away this may be the program's only window, which the watch must follow to have it read.
    Platform::resumeQueuedEventsWatch();
    m_started = juce::Time::getMillisecondCounter();
    if (m_loan == nullptr || ! m_loan->isTaken())
    {
        // Without the focus to wait for, the menu opens as it would have.
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<MenuFocusHolder> (this)] {
            if (safe != nullptr)
                safe->callReady();
        });
        return;
    }
    startTimer (pollMs);
}

MenuFocusHolder::~MenuFocusHolder()
{
    // The focus goes back while this window still holds it.
    m_loan.reset();
}

void MenuFocusHolder::timerCallback()
{
    // The server has given this window the focus, and the toolkit has read that it came: it
    // closes the menu while it thinks the program has none, whatever the server says.
    const auto* peer = getPeer();
    if ((peer != nullptr && peer->isFocused() && juce::Process::isForegroundProcess())
        || juce::Time::getMillisecondCounter() - m_started >= longestWaitMs)
        callReady();
}

void MenuFocusHolder::callReady()
{
    stopTimer();
    if (auto ready = std::exchange (m_ready, nullptr))
        ready();
}
} // namespace Linkora
