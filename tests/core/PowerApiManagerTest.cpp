#include "LogTestSupport.h"
#include "PrivateBus.h"

#include "core/PowerApiManager.h"
#include "platform/ThreadStarts.h"

#include <juce_events/juce_events.h>
#include <systemd/sd-bus.h>

#include <atomic>

namespace Linkora::Test
{
namespace
{
/** Plays the login manager on the private bus. */
class LoginManager
{
public:
    explicit LoginManager (const juce::String& address)
    {
        int r = ::sd_bus_new (&bus);
        if (r >= 0) r = ::sd_bus_set_address (bus, address.toRawUTF8());
        if (r >= 0) r = ::sd_bus_set_bus_client (bus, 1);
        if (r >= 0) r = ::sd_bus_start (bus);
        if (r >= 0) r = ::sd_bus_request_name (bus, "org.freedesktop.login1", 0);
        ready = r >= 0;
    }

    ~LoginManager() { ::sd_bus_flush_close_unref (bus); }

    bool prepareForSleep (bool start)
    {
        return ::sd_bus_emit_signal (bus, "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
                                     "b", (int) start) >= 0
               && ::sd_bus_flush (bus) >= 0;
    }

    sd_bus* bus = nullptr;
    bool ready = false;
};

class PowerApiManagerTest : public LogTest
{
protected:
    void SetUp() override
    {
        LogTest::SetUp();
        open();
        ASSERT_TRUE (bus.address.isNotEmpty()) << "dbus-daemon did not start (package 'dbus-daemon' missing?)";
    }

    void TearDown() override
    {
        PowerApiManager::deleteInstance();
        LogTest::TearDown();
    }

    /** Starts the watcher on the private bus with a quit action that counts. */
    void startCounting()
    {
        auto* manager = PowerApiManager::getInstance();
        manager->setQuitAction ([this] { ++quitRequests; });
        manager->start (bus.address);
    }

    /** Waits (10 s at most) until the watcher has logged `count` notices with the text. */
    bool waitForNotices (const std::string& text, int count)
    {
        return waitUntil ([&] { return countLines (messageLines(), text) >= count; }, 10000, 10);
    }

    PrivateBus bus;
    std::atomic<int> quitRequests { 0 };
};
} // namespace

TEST_F (PowerApiManagerTest, WithoutABusStartingFailsAndTheWatcherStaysOff)
{
    auto* manager = PowerApiManager::getInstance();
    const juce::String missing = "unix:path=" + bus.folder.getFile().getChildFile ("no-such-socket").getFullPathName();
    try
    {
        manager->start (missing);
        FAIL() << "start succeeded without a bus";
    }
    catch (const PMException& e)
    {
        EXPECT_EQ (ENOENT, e.getErrorCode());
        EXPECT_STRNE ("", e.what());
    }
    EXPECT_FALSE (manager->isRunning());
    EXPECT_EQ (1, countLines (messageLines(), "starting PowerApiManager"));
    // Said once, plainly: what is missing and what the user loses by it.
    EXPECT_EQ (1, countLines (messageLines(), "PowerApiManager: no system bus (No such file or directory): suspend watch is off"));
}

TEST_F (PowerApiManagerTest, WithoutAThreadTheWatchIsOffAndTheNextStartRunsIt)
{
    LoginManager login (bus.address);
    ASSERT_TRUE (login.ready);
    Platform::failThreadStarts ("PowerApiManager", 1);
    try
    {
        startCounting();
        FAIL() << "start succeeded without a thread";
    }
    catch (const PMException& e)
    {
        // As when no bus can be had: the caller runs on without the watch.
        EXPECT_EQ (EAGAIN, e.getErrorCode());
    }
    EXPECT_FALSE (PowerApiManager::getInstance()->isRunning());
    EXPECT_EQ (1, countLines (messageLines(), "PowerApiManager: no thread for the watch (no thread to be had): suspend watch is off"));

    startCounting();
    ASSERT_TRUE (PowerApiManager::getInstance()->isRunning());
    ASSERT_TRUE (login.prepareForSleep (true));
    // The notice is logged before the quit is asked for: wait for the quit itself.
    EXPECT_TRUE (waitUntil ([this] { return quitRequests.load() == 1; }, 10000, 10));
}

TEST_F (PowerApiManagerTest, SleepNoticesWhileRunningQuitOnce)
{
    LoginManager login (bus.address);
    ASSERT_TRUE (login.ready);
    startCounting();
    ASSERT_TRUE (PowerApiManager::getInstance()->isRunning());

    ASSERT_TRUE (login.prepareForSleep (false)); // waking up is no reason to quit
    ASSERT_TRUE (waitForNotices ("PrepareForSleep: false", 1));
    EXPECT_EQ (0, quitRequests.load());

    ASSERT_TRUE (login.prepareForSleep (true));
    ASSERT_TRUE (login.prepareForSleep (true));
    ASSERT_TRUE (waitForNotices ("PrepareForSleep: true", 2));
    EXPECT_EQ (1, quitRequests.load());
    EXPECT_FALSE (PowerApiManager::getInstance()->isRunning());
}

TEST_F (PowerApiManagerTest, NoticeAfterRunningWasClearedDoesNothing)
{
    LoginManager login (bus.address);
    ASSERT_TRUE (login.ready);
    startCounting();
    PowerApiManager::getInstance()->setRunning (false);

    ASSERT_TRUE (login.prepareForSleep (true));
    ASSERT_TRUE (waitForNotices ("PrepareForSleep: true", 1));
    EXPECT_EQ (0, quitRequests.load());
    EXPECT_EQ (0, countLines (messageLines(), "quitting application"));
}

TEST_F (PowerApiManagerTest, OnlyTheLoginManagerIsListenedTo)
{
    LoginManager login (bus.address);
    ASSERT_TRUE (login.ready);
    startCounting();

    // Another client sends the same signal under its own name: not the login manager's.
    sd_bus* other = nullptr;
    ASSERT_GE (::sd_bus_new (&other), 0);
    ::sd_bus_set_address (other, bus.address.toRawUTF8());
    ::sd_bus_set_bus_client (other, 1);
    ASSERT_GE (::sd_bus_start (other), 0);
    ASSERT_GE (::sd_bus_emit_signal (other, "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
                                     "b", 1),
               0);
    ::sd_bus_flush (other);
    ::sd_bus_flush_close_unref (other);

    // The login manager's own notice comes after it on the bus.
    ASSERT_TRUE (login.prepareForSleep (false));
    ASSERT_TRUE (waitForNotices ("PrepareForSleep: false", 1));
    EXPECT_EQ (0, countLines (messageLines(), "PrepareForSleep: true"));
    EXPECT_EQ (0, quitRequests.load());
}

// Last in this file: once the message loop has been told to quit it stays quit.
TEST_F (PowerApiManagerTest, SleepNoticeQuitsTheApplicationOnTheMessageThread)
{
    LoginManager login (bus.address);
    ASSERT_TRUE (login.ready);
    PowerApiManager::getInstance()->start (bus.address);
    ASSERT_TRUE (login.prepareForSleep (true));

    // Returns false once the loop has received the quit request.
    const bool stillRunning = juce::MessageManager::getInstance()->runDispatchLoopUntil (10000);
    EXPECT_FALSE (stillRunning);
    EXPECT_EQ (1, countLines (messageLines(), "quitting application"));
}
} // namespace Linkora::Test
