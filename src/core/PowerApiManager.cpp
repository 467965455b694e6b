#include "PowerApiManager.h"

#include "Log.h"
#include "platform/PowerEvents.h"
#include "platform/ThreadStarts.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <cstring>

namespace Linkora
{
static constexpr const char* kLogSource = "PowerApiManager";

namespace
{
std::unique_ptr<PowerApiManager> instance;

void quitApplication()
{
    juce::MessageManager::callAsync ([] { juce::JUCEApplicationBase::quit(); });
}
} // namespace

PowerApiManager::PowerApiManager() : m_quitAction (quitApplication)
{
}

PowerApiManager::~PowerApiManager()
{
    m_running.store (false);
    if (m_events != nullptr)
        m_events->stop();
    if (m_thread.joinable())
        m_thread.join();
}

PowerApiManager* PowerApiManager::getInstance()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (instance == nullptr)
        instance.reset (new PowerApiManager());
    return instance.get();
}

void PowerApiManager::deleteInstance()
{
    JUCE_ASSERT_MESSAGE_THREAD
    instance.reset();
}

void PowerApiManager::setQuitAction (std::function<void()> action)
{
    m_quitAction = action != nullptr ? std::move (action) : std::function<void()> (quitApplication);
}

void PowerApiManager::start()
{
    start ({});
}

void PowerApiManager::start (const juce::String& busAddress)
{
    JUCE_ASSERT_MESSAGE_THREAD
    LK_LOG (LogInfo, "starting PowerApiManager\n");
    if (m_thread.joinable())
    {
        m_running.store (true);
        return;
    }

    auto events = std::make_unique<Platform::PowerEvents>();
    if (const int error = events->open (busAddress.toStdString()); error != 0)
    {
        // Common where no system bus runs (containers, minimal systems): the only loss is
        // that a suspend does not quit the program, so say that plainly rather than alarm.
        const bool noBus = error == ENOENT || error == ECONNREFUSED;
        LK_LOG (LogInfo, "PowerApiManager: %s (%s): suspend watch is off\n",
                noBus ? "no system bus" : "cannot subscribe to power notifications", std::strerror (error));
        throw PMException ("unable to subscribe to power notifications", error);
    }

    m_events = std::move (events);
    m_running.store (true);
    m_thread = Platform::startJoinableThread ("PowerApiManager", [this] {
        juce::Thread::setCurrentThreadName ("PowerApiManager");
        m_events->run ([this] (bool goingToSleep) { handleSleepNotice (goingToSleep); });
    });
    if (m_thread.joinable())
        return;
    // As when the bus cannot be had: the program runs on without the watch; a later start tries again.
    m_running.store (false);
    m_events.reset();
    LK_LOG (LogError, "PowerApiManager: no thread for the watch (no thread to be had): suspend watch is off\n");
    throw PMException ("unable to start the power notification thread", EAGAIN);
}

void PowerApiManager::handleSleepNotice (bool goingToSleep)
{
    LK_LOG (LogInfo, "PrepareForSleep: %s\n", goingToSleep ? "true" : "false");
    if (! goingToSleep)
        return;
    // The exchange makes the quit happen once, and never after shutdown cleared the flag.
    if (! m_running.exchange (false))
        return;
    LK_LOG (LogInfo, "suspend notice: quitting application\n");
    m_quitAction();
}
} // namespace Linkora
