#include "NativeWindowProbe.h"
#include "TestSupport.h"
#include "platform/QueuedEventsWatch.h"

#include <gtest/gtest.h>

namespace Linkora::Test
{
namespace
{
class EscapeCounter final : public juce::Component
{
public:
    bool keyPressed (const juce::KeyPress& key) override
    {
        escapes += key.isKeyCode (juce::KeyPress::escapeKey) ? 1 : 0;
        return true;
    }
    int escapes = 0;
};

/** The watch for one test, stopped however the test ends. */
struct WatchForTheTest
{
    WatchForTheTest() { Platform::startQueuedEventsWatch(); }
    ~WatchForTheTest() { Platform::stopQueuedEventsWatch(); }
};

/** Puts the window on the screen with the keys, everything the server says of it read. */
void showWithTheKeys (EscapeCounter& window)
{
    window.setWantsKeyboardFocus (true);
    window.setSize (80, 60);
    window.addToDesktop (0);
    window.setVisible (true);
    ASSERT_TRUE (waitUntil ([&] { return nativeWindowIsMapped (*window.getPeer()); }, 15000, 20, true));
    window.grabKeyboardFocus();
    // What the server still has to say about the new window comes and is read meanwhile.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    ASSERT_TRUE (window.hasKeyboardFocus (false));
}

/** An Escape read into Xlib's queue on the way to an answer: the connection's descriptor has
    nothing more to show, and nothing else comes from the server. */
void expectEscapeTakenFromTheQueue (EscapeCounter& window)
{
    sendNativeEscape (*window.getPeer());
    awaitAnswerOnToolkitConnection();
    EXPECT_TRUE (waitUntil ([&] { return window.escapes > 0; }, 3000, 5, true));
    EXPECT_EQ (window.escapes, 1);
}

TEST (QueuedEventsWatch, AKeyThatAnAwaitedAnswerReadIntoXlibsQueueIsTakenWithoutAnotherEvent)
{
    EscapeCounter window;
    showWithTheKeys (window);
    ASSERT_FALSE (::testing::Test::HasFatalFailure());
    WatchForTheTest watch;
    expectEscapeTakenFromTheQueue (window);
}

TEST (QueuedEventsWatch, AWatchThatRestedWithNoWindowLooksAgainOnceTheProgramPutsOneOnTheScreen)
{
    // With no window, as with the main window away in the tray, the watch has no frames to
    // look on.
    ASSERT_EQ (juce::ComponentPeer::getNumPeers(), 0);
    WatchForTheTest watch;
    EscapeCounter window;
    showWithTheKeys (window);
    ASSERT_FALSE (::testing::Test::HasFatalFailure());
    Platform::resumeQueuedEventsWatch();
    expectEscapeTakenFromTheQueue (window);
}
} // namespace
} // namespace Linkora::Test
