// Boxes and the device list: a box that watches the list ends with deviceListChanged when it
// stops holding exactly one device, and the controller, whose timer keeps ticking inside the
// box's modal loop, never re-enters the routine that opened the box.

#include "BoxTestSupport.h"
#include "FakePluginDevice.h"
#include "ProgramLog.h"
#include "TestSupport.h"
#include "core/ConfigFile.h"
#include "core/Log.h"
#include "core/Options.h"
#include "core/ResumableRoutine.h"
#include "core/UserInterface.h"
#include "devices/DeviceManager.h"
#include "models/BasicDeviceModel.h"
#include "program/LinkoraController.h"
#include "ui/screens/boxes/FirmwareUpdateInterruptedBox.h"
#include "ui/screens/main/MainWindow.h"
#include "ui/screens/main/ScreensUserInterface.h"
#include "web/HttpThread.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace Linkora::Test
{
class ModalBoxDeviceChangeTest : public DataHomeTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (openProgramLog (dataHome));

        DeviceManager::registerDeviceClass (
            "torvane", [] (VornDevice_I* d) { return new BasicDeviceModel (d, "Torvane", "device_name_torvane_png"); });
        manager = DeviceManager::getInstance();
    }

    void TearDown() override
    {
        while (! plugged.empty())
            unplug();
        // The list's last change message goes out before the manager does.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        DeviceManager::deleteInstance();
        MainWindow::deleteInstance();
        ConfigFile::deleteInstance();
        HttpThread::deleteInstance();
        closeLog();
        Options::deleteInstance();
    }

    DeviceManager* manager = nullptr;
    std::vector<VornObjectPtr<FakePluginDevice>> plugged;

public:
    /** A wristband arrives as its plug-in reports it (the change message follows). */
    void plugIn()
    {
        auto fake = VornObjectPtr<FakePluginDevice>::adopt (new FakePluginDevice());
        fake->retain();  // passes to the device list with the event
        manager->getServices().deviceEventNotify (fake.get(), VornDeviceEvent_Attached, nullptr);
        plugged.push_back (fake);
    }

    /** The last wristband to arrive goes. */
    void unplug()
    {
        auto fake = plugged.back();
        plugged.pop_back();
        fake->retain();  // the receiver releases the plug-in's reference
        manager->getServices().deviceEventNotify (fake.get(), VornDeviceEvent_Removed, nullptr);
    }
};

// The list must hold exactly one device for a watching box to stay open: a device that goes,
// or a second one that comes, ends it with deviceListChanged. A box that does not watch is
// left to its user; the box about an interrupted update waits for a device to come back.
TEST_F (ModalBoxDeviceChangeTest, AWatchingBoxClosesWhenTheListStopsHoldingOneDevice)
{
    struct Case
    {
        enum Box { watching, notWatching, updateInterrupted };
        const char* what;
        int devicesBefore;
        Box box;
        std::function<void (ModalBoxDeviceChangeTest&)> change;
        int result;
    };
    const Case cases[] = {
        { "the device is unplugged", 1, Case::watching, [] (ModalBoxDeviceChangeTest& t) { t.unplug(); },
          ModalResult::deviceListChanged },
        { "a second device arrives", 1, Case::watching, [] (ModalBoxDeviceChangeTest& t) { t.plugIn(); },
          ModalResult::deviceListChanged },
        { "the first device arrives", 0, Case::watching, [] (ModalBoxDeviceChangeTest& t) { t.plugIn(); },
          ModalResult::rightmostButton },
        { "not watching, unplugged", 1, Case::notWatching, [] (ModalBoxDeviceChangeTest& t) { t.unplug(); },
          ModalResult::rightmostButton },
        { "update interrupted, a device comes back", 0, Case::updateInterrupted, [] (ModalBoxDeviceChangeTest& t) { t.plugIn(); },
          ModalResult::deviceListChanged },
        { "update interrupted, two devices, one goes", 2, Case::updateInterrupted, [] (ModalBoxDeviceChangeTest& t) { t.unplug(); },
          ModalResult::deviceListChanged },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        while ((int) plugged.size() < c.devicesBefore)
            plugIn();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);  // the arrivals' messages, before the box

        std::unique_ptr<ModalBox> made;
        if (c.box == Case::updateInterrupted)
            made = std::make_unique<FirmwareUpdateInterruptedBox> (nullptr, "AlertBox::firmware-update-interrupted, device %s, device %s");
        else
            made = std::make_unique<PlainBox> (juce::String(), juce::String(), "OK", nullptr, c.box == Case::watching);
        auto& box = *made;
        const int result = runAnswered (box, [&] {
            c.change (*this);
            // The user answers only after the list's change message had its chance.
            juce::MessageManager::callAsync ([&box] {
                if (box.isCurrentlyModal (false))
                    box.getRightButton()->triggerClick();
            });
        });
        EXPECT_EQ (result, c.result);
        while (! plugged.empty())
            unplug();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
}

// The factory-restore prompt of the screens is open while the user plugs the device in and
// pulls it out again. The controller's timer and its change-listener call keep arriving
// inside the box: each pass returns at once, the prompt is shown once, it closes by itself
// with deviceListChanged, and the controller goes on afterwards.
TEST_F (ModalBoxDeviceChangeTest, AnUnpluggedDeviceClosesThePromptWithoutReenteringTheController)
{
    ScreensUserInterface screens;
    setUserInterface (&screens);
    auto* controller = LinkoraController::getInstance();
    controller->resetForTests();
    controller->setStartTime (juce::Time::getMillisecondCounter());
    manager->addChangeListener (controller);

    // What happens while the prompt is open, on the message thread, inside its modal loop.
    std::vector<int> passesInsideTheBox;
    juce::Timer::callAfterDelay (100, [&] { plugIn(); });
    juce::Timer::callAfterDelay (300, [&] {
        passesInsideTheBox.push_back (controller->update());
        unplug();
    });
    // A prompt still open long after that is a fault: it is ended so the test can say so.
    juce::Timer::callAfterDelay (20000, [] {
        if (auto* open = juce::Component::getCurrentlyModalComponent())
            open->exitModalState (unansweredBox);
    });

    EXPECT_EQ (controller->update(), routineWaiting);
    controller->requestEscapeHatch();
    controller->startTimer (10);
    EXPECT_EQ (controller->update(), routineWaiting);  // opens the prompt and returns after it
    controller->stopTimer();

    const juce::String log = dataHome.getDataFolder().getChildFile ("linkora.log").loadFileAsString();
    const juce::String prompt ("EscapeHatch::initial-prompt");
    EXPECT_TRUE (log.contains ("alert closed: " + prompt + " result 4")) << log;
    EXPECT_EQ (log.indexOf ("alert shown: " + prompt), log.lastIndexOf ("alert shown: " + prompt))
        << "no pass inside the box may reach the prompt again";
    ASSERT_EQ (passesInsideTheBox.size(), 1u);
    EXPECT_EQ (passesInsideTheBox[0], routineAlreadyRunning);
    EXPECT_EQ (controller->getEscapeHatchRoutineState(), 0);
    // The routine is free again and waits for the next device.
    EXPECT_EQ (controller->update(), routineWaiting);
    EXPECT_EQ (controller->getConnectState(), LinkoraController::waitForDevice);

    manager->removeChangeListener (controller);
    controller->resetForTests();
    setUserInterface (nullptr);
}
} // namespace Linkora::Test
