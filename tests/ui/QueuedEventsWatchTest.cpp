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

TEST (QueuedEventsWatch, AKeyThatAnAwaitedAnswerReadIntoXlibsQueueIsTakenWithoutAnotherEvent)
{
    EscapeCounter window;
    window.setWantsKeyboardFocus (true);
    window.setSize (80, 60);
    window.addToDesktop (0);
    window.setVisible (true);
    ASSERT_TRUE (waitUntil ([&] { return nativeWindowIsMapped (*window.getPeer()); }, 15000, 20, true));
    window.grabKeyboardFocus();
    // What the server still has to say about the new window comes and is read meanwhile.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    ASSERT_TRUE (window.hasKeyboardFocus (false));

    Platform::startQueuedEventsWatch();
    sendNativeEscape (*window.getPeer());
    // The key is read into Xlib's queue on the way to that answer: the connection's descriptor
    // has nothing more to show, and nothing else comes from the server.
    awaitAnswerOnToolkitConnection();
    EXPECT_TRUE (waitUntil ([&] { return window.escapes > 0; }, 3000, 5, true));
    EXPECT_EQ (window.escapes, 1);
    Platform::stopQueuedEventsWatch();
}
} // namespace
} // namespace Linkora::Test
