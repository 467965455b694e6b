// The escape hatch's restore prompt follows the device list itself: it opens waiting, takes
// the arriving device's description, offers RESTORE only once the device is idle, and ends
// when the list stops holding exactly one device.

#include "AttachedDeviceTest.h"
#include "BoxTestSupport.h"
#include "core/Language.h"
#include "ui/screens/boxes/EscapeHatchBox.h"

namespace Linkora::Test
{
namespace
{
// Each test attaches a band, builds a box and feeds it list changes by hand through deviceIs, so
// the moment the box looks at the device is fixed. GoogleTest makes a new fixture for each test,
// so both bands start fresh.
class EscapeHatchBoxTest : public AttachedDeviceTest
{
protected:
    /** The current device set busy or idle, then the list's change message delivered. */
    void deviceIs (EscapeHatchBox& box, Device::CommandState state)
    {
        // The state goes in before the message, because the box decides on RESTORE from the state
        // it finds while handling it. A device must already be attached.
        manager->getCurrentDevice()->setCommandState (state);
        box.changeListenerCallback (manager);
    }

    VornObjectPtr<FakePluginDevice> band = VornObjectPtr<FakePluginDevice>::adopt (new FakePluginDevice());
    VornObjectPtr<FakePluginDevice> secondBand = VornObjectPtr<FakePluginDevice>::adopt (new FakePluginDevice ("torvane"));
};
} // namespace

TEST_F (EscapeHatchBoxTest, OpensWaitingEvenWithADeviceAlreadyThere)
{
    attach (band);
    // The band is there before the box, but no change message has been delivered yet, so the
    // prompt stays.
    EscapeHatchBox box (nullptr);
    EXPECT_EQ (box.getText(), translate ("EscapeHatch::initial-prompt"));
    EXPECT_FALSE (box.isRestoreEnabled());
}

TEST_F (EscapeHatchBoxTest, TakesTheDevicesDescriptionAndEnablesRestoreOnceTheDeviceIsIdle)
{
    attach (band);
    const struct
    {
        // An error counts as idle just as done does; only the running row leaves the box waiting.
        Device::CommandState state;
        bool enabledAtOnce;
    } cases[] = {
        { Device::stateDone, true },
        { Device::stateError, true },
        { Device::stateRunning, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.state);
        EscapeHatchBox box (nullptr);
        deviceIs (box, c.state);
        EXPECT_EQ (box.getText(), manager->getCurrentDevice()->getEscapeHatchDescription());
        // Guards the check above: were the description the same as the prompt, it would pass with
        // nothing taken over.
        EXPECT_NE (box.getText(), translate ("EscapeHatch::initial-prompt"));
        EXPECT_EQ (box.isRestoreEnabled(), c.enabledAtOnce);
        EXPECT_EQ (box.isWaitingForDevice(), ! c.enabledAtOnce);
    }
}

TEST_F (EscapeHatchBoxTest, ABusyDeviceIsPolledUntilItIsIdle)
{
    attach (band);
    EscapeHatchBox box (nullptr);
    deviceIs (box, Device::stateRunning);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (3 * EscapeHatchBox::busyPollMs);
    EXPECT_FALSE (box.isRestoreEnabled());
    // The log line proves that a poll ran; a disabled RESTORE alone would also fit a box that
    // never looked again.
    EXPECT_TRUE (dataHome.getDataFolder().getChildFile ("linkora.log").loadFileAsString().contains ("still waiting for device to leave busy()"));

    // Set directly and not through deviceIs: no change message is delivered by hand, so the box's
    // own poll has to notice.
    manager->getCurrentDevice()->setCommandState (Device::stateDone);
    EXPECT_TRUE (waitUntil ([&] { return box.isRestoreEnabled(); }, 5000, 5, true));
    EXPECT_FALSE (box.isWaitingForDevice());
}

TEST_F (EscapeHatchBoxTest, EndsByTheUsersChoiceOrWhenTheListStopsHoldingOneDevice)
{
    attach (band);
    {
        EscapeHatchBox box (nullptr);
        deviceIs (box, Device::stateDone);
        EXPECT_EQ (runAnswered (box, [&] { box.getRightButton()->triggerClick(); }), ModalResult::rightmostButton);
    }
    {
        // This box gets no device message, so cancelling is tried while it still waits.
        EscapeHatchBox box (nullptr);
        EXPECT_EQ (runAnswered (box, [&] { box.getMiddleButton()->triggerClick(); }), ModalResult::otherButton);
    }
    {
        // Return never answers RESTORE: a restore erases the device.
        EscapeHatchBox box (nullptr);
        // RESTORE is enabled first, so that Return isn't ignored merely because the button is off.
        deviceIs (box, Device::stateDone);
        EXPECT_EQ (runAnswered (box, [&] {
                       box.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
                       // The delay gives a wrongly accepted Return time to end the box as
                       // rightmostButton before the second band makes two devices.
                       juce::Timer::callAfterDelay (100, [&] { attach (secondBand); });
                   }),
                   ModalResult::deviceListChanged);
    }
}
} // namespace Linkora::Test
