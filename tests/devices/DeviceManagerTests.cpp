// The device manager with the simulated plug-ins and with scripted device events.
#include "BoundaryTestHelpers.h"
#include "FakePluginDevice.h"
#include "devices/DeviceManager.h"
#include "models/DeviceModels.h"

namespace Linkora::Test
{
namespace
{
juce::File scenarioFile (const char* name)
{
    return juce::File (LINKORA_SCENARIO_DIR).getChildFile (juce::String (name) + ".json");
}

template <class Condition>
bool eventually (Condition condition, int timeoutMs = 10000)
{
    for (int waited = 0; waited < timeoutMs; waited += 10)
    {
        if (condition())
            return true;
        // Change messages are delivered on the message thread, which is this one.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
    return condition();
}

/** Counts the change messages the device manager broadcasts. */
struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
    int changes = 0;
};
} // namespace

class DeviceManagerTest : public DataHomeTest
{
protected:
    void SetUp() override
    {
        Options::deleteInstance();
        Options::getInstance()->setBoolOption ("disable-log-file-encryption", true, OptionSource::CommandLine);
        Options::getInstance()->applyLogLevels();
        dataHome.getDataFolder().createDirectory();
        initLog ((dataHome.getDataFolder().getFullPathName() + "/linkora.log").toStdString(), {});
        openLog();
        registerDeviceModels();
        manager = DeviceManager::getInstance();
        manager->addChangeListener (&counter);
        simulator = dataHome.getDataFolder().getChildFile ("simulator");
        simulator.createDirectory();
    }

    void TearDown() override
    {
        manager->removeChangeListener (&counter);
        DeviceManager::deleteInstance();
        closeLog();
        Options::deleteInstance();
    }

    void plugIn (const char* scenario, const char* as = nullptr)
    {
        ASSERT_TRUE (scenarioFile (scenario).copyFileTo (simulator.getChildFile (juce::String (as != nullptr ? as : scenario) + ".json")));
    }

    void unplug (const char* name) { simulator.getChildFile (juce::String (name) + ".json").deleteFile(); }

    juce::String logText() const { return dataHome.getDataFolder().getChildFile ("linkora.log").loadFileAsString(); }

    /** Sends an event as a plug-in would, with the references the event carries. */
    void sendEvent (FakePluginDevice* device, int event, VornAttributeSet_I* info = nullptr)
    {
        if (device != nullptr && (event == 0 || event == 1 || event == 3))
            device->retain();
        manager->getServices().deviceEventNotify (device, event, info);
    }

    DeviceManager* manager = nullptr;
    ChangeCounter counter;
    juce::File simulator;
};

TEST_F (DeviceManagerTest, EveryProductBecomesItsModelClassAndRunsCommands)
{
    struct Case
    {
        const char* scenario;
        const char* className;
    };
    const Case cases[] = { { "torvane-healthy", "Torvane" }, { "torvanese-healthy", "Torvane SE" },
                           { "sarkel-healthy", "Sarkel" },   { "kestrow-runs", "Kestrow" },
                           { "dalrit-shoe-runs", "Dalrit" }, { "zylbase-two-pucks", "zylbase" } };
    ASSERT_TRUE (manager->loadPlugins (juce::File (LINKORA_BIN_DIR)));
    manager->startThread();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scenario);
        const int changesBefore = counter.changes;
        plugIn (c.scenario);
        ASSERT_TRUE (eventually ([&] { return manager->getCurrentDevice() != nullptr; }));
        auto device = manager->getCurrentDevice();
        EXPECT_STREQ (device->getClassName(), c.className);
        ASSERT_TRUE (eventually ([&] { return device->getCommandState() == Device::stateDone; }));
        EXPECT_TRUE (device->getKindName().startsWith ("com."));

        device->setTime ((juce::uint32) std::time (nullptr), 0, 0);
        ASSERT_TRUE (eventually ([&] { return ! device->isBusy(); }));
        EXPECT_EQ (device->getCommandState(), Device::stateDone);
        EXPECT_TRUE (eventually ([&] { return counter.changes > changesBefore; }));

        unplug (c.scenario);
        ASSERT_TRUE (eventually ([&] { return manager->getNumDevices() == 0; }));
        // The removal finishes on the plug-in's thread: detached, then its reference dropped.
        EXPECT_TRUE (eventually ([&] { return device->isDetached() && device->getReferenceCount() == 1; }));
        EXPECT_FALSE (device->isBusy());
    }
}

TEST_F (DeviceManagerTest, TwoDevicesLeaveNoCurrentDevice)
{
    ASSERT_TRUE (manager->loadPlugins (juce::File (LINKORA_BIN_DIR)));
    manager->startThread();
    plugIn ("torvane-healthy");
    plugIn ("kestrow-runs");
    ASSERT_TRUE (eventually ([&] { return manager->getNumDevices() == 2; }));
    EXPECT_EQ (manager->getCurrentDevice(), nullptr);
    EXPECT_EQ (manager->getCurrentDeviceName(), "");
    ASSERT_NE (manager->getDevice (1), nullptr);
    EXPECT_EQ (manager->getDevice (2), nullptr);
    EXPECT_EQ (manager->getDevice (-1), nullptr);

    unplug ("kestrow-runs");
    ASSERT_TRUE (eventually ([&] { return manager->getNumDevices() == 1; }));
    ASSERT_NE (manager->getCurrentDevice(), nullptr);
    EXPECT_STREQ (manager->getCurrentDevice()->getClassName(), "Torvane");
}

TEST_F (DeviceManagerTest, ShutdownWithADeviceAttachedStopsEveryThreadInOrder)
{
    ASSERT_TRUE (manager->loadPlugins (juce::File (LINKORA_BIN_DIR)));
    manager->startThread();
    plugIn ("torvane-healthy");
    ASSERT_TRUE (eventually ([&] { return manager->getCurrentDevice() != nullptr; }));
    auto device = manager->getCurrentDevice();

    manager->unloadPlugins();
    EXPECT_FALSE (manager->isThreadRunning());
    EXPECT_FALSE (device->isCommandThreadRunning());
    EXPECT_EQ (manager->getNumDevices(), 1);  // devices stay listed until the manager goes
    device = nullptr;
}

//==============================================================================
TEST_F (DeviceManagerTest, UnknownTypesAreRefusedAndTheirReferenceReleased)
{
    auto fake = VornObjectPtr<FakePluginDevice>::adopt (new FakePluginDevice ("toaster"));
    sendEvent (fake.get(), 1);
    EXPECT_EQ (manager->getNumDevices(), 0);
    EXPECT_EQ (fake->references(), 0);
    EXPECT_TRUE (logText().contains ("addDevice: unknown device type <toaster>"));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (counter.changes, 0);
}

TEST_F (DeviceManagerTest, TypesMatchInAnyLetterCase)
{
    auto fake = VornObjectPtr<FakePluginDevice>::adopt (new FakePluginDevice ("TORVANE"));
    sendEvent (fake.get(), 1);
    ASSERT_NE (manager->getCurrentDevice(), nullptr);
    EXPECT_STREQ (manager->getCurrentDevice()->getClassName(), "Torvane");
    EXPECT_EQ (fake->references(), 1);  // the device's

    sendEvent (fake.get(), 0);
    EXPECT_EQ (manager->getNumDevices(), 0);
    EXPECT_EQ (fake->references(), 0);  // device destroyed, event reference dropped
}

TEST_F (DeviceManagerTest, RemovingAnUnknownDeviceAndOtherEventsChangeNothing)
{
    auto listed = VornObjectPtr<FakePluginDevice>::adopt (new FakePluginDevice());
    auto stranger = VornObjectPtr<FakePluginDevice>::adopt (new FakePluginDevice());
    sendEvent (listed.get(), 1);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    const int changes = counter.changes;

    sendEvent (stranger.get(), 0);
    EXPECT_TRUE (logText().contains ("removeDevice: removing device not in list"));
    EXPECT_EQ (stranger->references(), 0);

    sendEvent (listed.get(), 2);  // carries no reference
    EXPECT_EQ (listed->references(), 1);
    EXPECT_EQ (manager->getNumDevices(), 1);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (counter.changes, changes);
}

TEST_F (DeviceManagerTest, ErrorEventsMarkTheCurrentDevice)
{
    struct Case
    {
        bool withCode, withReason;
        int expectedCode;
        const char* message;
    };
    const Case cases[] = { { true, true, 17, "sensor not responding" },
                           { false, true, -1, "sensor not responding" },
                           { true, false, 23, "setDeviceError unknown error" },
                           { false, false, -1, "setDeviceError unknown error" } };
    auto fake = VornObjectPtr<FakePluginDevice>::adopt (new FakePluginDevice());
    sendEvent (fake.get(), 1);
    auto device = manager->getCurrentDevice();
    ASSERT_NE (device, nullptr);

    for (const auto& c : cases)
    {
        device->setCommandState (Device::stateDone);
        auto* info = makeErrorResult (c.withCode ? &c.expectedCode : nullptr, c.withReason ? "sensor not responding" : nullptr);
        sendEvent (fake.get(), 3, info);
        int kind = 0, code = 0;
        device->getError (kind, code);
        EXPECT_EQ (kind, Device::errorKindDevice);
        EXPECT_EQ (code, c.expectedCode);
        EXPECT_EQ (device->getCommandState(), Device::stateError);
        EXPECT_TRUE (logText().contains (juce::String ("message='") + c.message + "'"));
    }
    EXPECT_EQ (fake->references(), 1);  // only the device's: every event reference was dropped
}

TEST_F (DeviceManagerTest, ErrorsWithoutExactlyOneDeviceAreDropped)
{
    auto a = VornObjectPtr<FakePluginDevice>::adopt (new FakePluginDevice());
    auto b = VornObjectPtr<FakePluginDevice>::adopt (new FakePluginDevice ("kestrow"));
    sendEvent (a.get(), 3, makeErrorResult (nullptr, "x"));
    EXPECT_TRUE (logText().contains ("getDevice=00000000"));
    sendEvent (a.get(), 1);
    sendEvent (b.get(), 1);
    sendEvent (a.get(), 3, makeErrorResult (nullptr, "x"));
    int kind = 0, code = 0;
    manager->getDevice (0)->getError (kind, code);
    EXPECT_EQ (code, -1);
    EXPECT_EQ (a->references(), 1);
}

TEST_F (DeviceManagerTest, RemovalInTheMiddleOfACommandIsSafe)
{
    auto fake = VornObjectPtr<FakePluginDevice>::adopt (new FakePluginDevice());
    fake->script = [] (const std::string&, VornAttributeSet_I*, VornAttributeSet_I*&) { return VornResult_Async; };
    sendEvent (fake.get(), 1);
    auto device = manager->getCurrentDevice();
    device->startCommand ("readWorkouts", nullptr, 60000);
    ASSERT_TRUE (fake->waitForCommands (1));

    sendEvent (fake.get(), 0);
    EXPECT_TRUE (device->isDetached());
    EXPECT_FALSE (device->isBusy());
    device = nullptr;  // the plug-in still holds the listener: the device lives on

    fake->report (VornResult_Async, 1, 2);
    fake->report (VornResult_Success, 2, 2);  // releases the last reference
    EXPECT_EQ (fake->references(), 0);
}

TEST_F (DeviceManagerTest, APlugInWhoseServiceThrowsIsLoggedAndTheOthersAreServed)
{
    const juce::File folder = dataHome.getRoot().getChildFile ("plugins");
    folder.createDirectory();
    ASSERT_TRUE (juce::File (LINKORA_BIN_DIR).getChildFile ("testplugins/throwing_test_plugin.so").copyFileTo (folder.getChildFile ("ZylPlugin.so")));
    ASSERT_TRUE (juce::File (LINKORA_BIN_DIR).getChildFile ("TorvanePlugin.so").copyFileTo (folder.getChildFile ("TorvanePlugin.so")));
    ASSERT_TRUE (manager->loadPlugins (folder));

    plugIn ("torvane-healthy");
    for (int pass = 0; pass < 3; ++pass)
        manager->serviceOnce();
    juce::StringArray lines;
    lines.addLines (logText());
    int thrown = 0;
    for (auto& line : lines)
        thrown += line.contains ("exception 'service failed on purpose' in sport_driver::service()") ? 1 : 0;
    EXPECT_EQ (thrown, 3);
    // The plug-in after the throwing one was still served: its device attached.
    EXPECT_EQ (manager->getNumDevices(), 1);
}
} // namespace Linkora::Test
