// The device manager with the simulated plug-ins and with scripted device events.
#include "BoundaryTestHelpers.h"
#include "FakePluginDevice.h"
#include "LoggedDataHomeTest.h"
#include "devices/AttributeKeys.h"
#include "devices/DeviceManager.h"
#include "devices/Emped.h"
#include "models/BasicDeviceModel.h"
#include "models/DeviceModels.h"
#include "platform/ThreadStarts.h"

#include <dlfcn.h>

#include <json/json.h>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace Linkora::Test
{
namespace
{
juce::File scenarioFile (const char* name)
{
    return juce::File (LINKORA_SCENARIO_DIR).getChildFile (juce::String (name) + ".json");
}

// Change messages are delivered on the message thread, which is this one: the waits deliver
// them between looks.
constexpr int waitMs = 10000, pollMs = 10;
constexpr bool deliverMessages = true;

/** Counts the change messages the device manager broadcasts. */
struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
    int changes = 0;
};

/** A model whose constructor fails after its device base has been built. */
class FailingModel : public BasicDeviceModel
{
public:
    explicit FailingModel (VornDevice_I* d) : BasicDeviceModel (d, "Torvane", "device_name_torvane_png")
    {
        throw std::runtime_error ("model failed on purpose");
    }
};

/** How a pointer appears in the log lines. */
juce::String pointerText (const void* p)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%p", p);
    return text;
}

/** The position of the first line that contains `text` (-1 when none). */
int lineOf (const juce::StringArray& lines, const juce::String& text)
{
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains (text))
            return i;
    return -1;
}

/** A references count of an attribute set besides the caller's own one. */
int otherReferences (VornObject_I* object)
{
    const int n = object->retain();
    object->release();
    return n - 2;
}
} // namespace

class DeviceManagerTest : public LoggedDataHomeTest
{
protected:
    void SetUp() override
    {
        LoggedDataHomeTest::SetUp();
        registerDeviceModels();
        manager = DeviceManager::getInstance();
        manager->addChangeListener (&counter);
        simulator = dataHome.getDataFolder().getChildFile ("simulator");
        simulator.createDirectory();
    }

    void TearDown() override
    {
        if (auto* m = DeviceManager::getInstanceWithoutCreating())
            m->removeChangeListener (&counter);
        DeviceManager::deleteInstance();
        EXPECT_EQ (Device::getPendingDestroyCount(), 0);
        LoggedDataHomeTest::TearDown();
    }

    void plugIn (const char* scenario, const char* as = nullptr)
    {
        ASSERT_TRUE (scenarioFile (scenario).copyFileTo (simulator.getChildFile (juce::String (as != nullptr ? as : scenario) + ".json")));
    }

    void unplug (const char* name) { simulator.getChildFile (juce::String (name) + ".json").deleteFile(); }


    juce::StringArray logLines() const
    {
        juce::StringArray lines;
        lines.addLines (logText());
        return lines;
    }

    /** Plugs in a scenario, changed by `edit`, under the name `as`. */
    template <class Edit>
    void plugInChanged (const char* scenario, const char* as, Edit edit)
    {
        Json::Value root;
        std::ifstream in (scenarioFile (scenario).getFullPathName().toStdString());
        ASSERT_TRUE (Json::parseFromStream (Json::CharReaderBuilder(), in, &root, nullptr));
        edit (root);
        const juce::File staged = dataHome.getDataFolder().getChildFile (juce::String (as) + ".json");
        ASSERT_TRUE (staged.replaceWithText (Json::writeString (Json::StreamWriterBuilder(), root)));
        ASSERT_TRUE (staged.moveFileTo (simulator.getChildFile (staged.getFileName())));
    }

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
        ASSERT_TRUE (waitUntil ([&] { return manager->getCurrentDevice() != nullptr; }, waitMs, pollMs, deliverMessages));
        auto device = manager->getCurrentDevice();
        EXPECT_STREQ (device->getClassName(), c.className);
        ASSERT_TRUE (waitUntil ([&] { return device->getCommandState() == Device::stateDone; }, waitMs, pollMs, deliverMessages));
        EXPECT_TRUE (device->getKindName().startsWith ("com."));

        device->setTime ((juce::uint32) std::time (nullptr), 0, 0);
        ASSERT_TRUE (waitUntil ([&] { return ! device->isBusy(); }, waitMs, pollMs, deliverMessages));
        EXPECT_EQ (device->getCommandState(), Device::stateDone);
        EXPECT_TRUE (waitUntil ([&] { return counter.changes > changesBefore; }, waitMs, pollMs, deliverMessages));

        EXPECT_TRUE (waitUntil ([&] { return counter.changes > changesBefore; }, waitMs, pollMs, deliverMessages));
        const int changesBeforeRemoval = counter.changes;
        unplug (c.scenario);
        ASSERT_TRUE (waitUntil ([&] { return manager->getNumDevices() == 0; }, waitMs, pollMs, deliverMessages));
        // The removal finishes on the plug-in's thread: detached, then its reference dropped.
        EXPECT_TRUE (waitUntil ([&] { return device->isDetached() && device->getReferenceCount() == 1; }, waitMs, pollMs,
                                deliverMessages));
        EXPECT_FALSE (device->isBusy());
        EXPECT_TRUE (waitUntil ([&] { return counter.changes > changesBeforeRemoval; }, waitMs, pollMs, deliverMessages));

        // This test is the last holder: letting go destroys the device.
        const juce::String destroyed = "release destroying device " + pointerText (device.get());
        EXPECT_FALSE (logText().contains (destroyed));
        device = nullptr;
        EXPECT_TRUE (waitUntil ([&] { return logText().contains (destroyed) && Device::getPendingDestroyCount() == 0; }, waitMs,
                                pollMs, deliverMessages));
    }
}

TEST_F (DeviceManagerTest, TwoDevicesLeaveNoCurrentDevice)
{
    ASSERT_TRUE (manager->loadPlugins (juce::File (LINKORA_BIN_DIR)));
    manager->startThread();
    plugIn ("torvane-healthy");
    plugIn ("kestrow-runs");
    ASSERT_TRUE (waitUntil ([&] { return manager->getNumDevices() == 2; }, waitMs, pollMs, deliverMessages));
    EXPECT_EQ (manager->getCurrentDevice(), nullptr);
    EXPECT_EQ (manager->getCurrentDeviceName(), "");
    ASSERT_NE (manager->getDevice (1), nullptr);
    EXPECT_EQ (manager->getDevice (2), nullptr);
    EXPECT_EQ (manager->getDevice (-1), nullptr);

    unplug ("kestrow-runs");
    ASSERT_TRUE (waitUntil ([&] { return manager->getNumDevices() == 1; }, waitMs, pollMs, deliverMessages));
    ASSERT_NE (manager->getCurrentDevice(), nullptr);
    EXPECT_STREQ (manager->getCurrentDevice()->getClassName(), "Torvane");
}

TEST_F (DeviceManagerTest, ShutdownWithADeviceAttachedStopsEveryThreadInOrder)
{
    ASSERT_TRUE (manager->loadPlugins (juce::File (LINKORA_BIN_DIR)));
    manager->startThread();
    plugIn ("torvane-healthy");
    ASSERT_TRUE (waitUntil ([&] { return manager->getCurrentDevice() != nullptr; }, waitMs, pollMs, deliverMessages));
    auto device = manager->getCurrentDevice();

    manager->unloadPlugins();
    EXPECT_FALSE (manager->isThreadRunning());
    EXPECT_FALSE (device->isCommandThreadRunning());
    EXPECT_EQ (manager->getNumDevices(), 1);  // devices stay listed until the manager goes
    device = nullptr;
}

TEST_F (DeviceManagerTest, ShutdownDuringALongCommandClosesInOrderAndLetsTheCommandEnd)
{
    ASSERT_TRUE (manager->loadPlugins (juce::File (LINKORA_BIN_DIR)));
    manager->startThread();
    // A synchronous command that would take ten minutes: only closing the plug-in ends it.
    plugInChanged ("torvane-healthy", "torvane-slow", [] (Json::Value& scenario) {
        scenario["commands"]["eepromErase"] = Json::objectValue;
        scenario["commands"]["eepromErase"]["action"] = "none";
        scenario["commands"]["eepromErase"]["delayMs"] = 600000;
    });
    ASSERT_TRUE (waitUntil ([&] { return manager->getCurrentDevice() != nullptr; }, waitMs, pollMs, deliverMessages));
    auto device = manager->getCurrentDevice();
    ASSERT_TRUE (waitUntil ([&] { return device->getCommandState() == Device::stateDone; }, waitMs, pollMs, deliverMessages));
    device->startCommand ("eepromErase", nullptr, Device::upgradeLimitMs);
    // The device thread is in the plug-in.
    ASSERT_TRUE (waitUntil ([&] { return device->isPluginBusy(); }, waitMs, pollMs, deliverMessages));
    const juce::String devicePointer = pointerText (device.get());
    const juce::String pluginDevicePointer = pointerText (device->getPluginDevice());
    device = nullptr;

    manager->removeChangeListener (&counter);
    DeviceManager::deleteInstance();  // returns only once every step below has happened
    EXPECT_EQ (DeviceManager::getInstanceWithoutCreating(), nullptr);
    EXPECT_EQ (Device::getPendingDestroyCount(), 0);

    const auto lines = logLines();
    const int stopDevice = lineOf (lines, "unloadPlugins: stopping the thread of device " + devicePointer);
    const int stopManager = lineOf (lines, "unloadPlugins: device-manager thread stopped");
    const int closeFirst = lineOf (lines, "closing plugin: ZylPlugin.so");
    const int closeTorvane = lineOf (lines, "closing plugin: TorvanePlugin.so");
    const int closeLast = lineOf (lines, "closing plugin: TorvaneSEPlugin.so");
    const int releaseFirst = lineOf (lines, "releasing plugin: ZylPlugin.so");
    const int releaseLast = lineOf (lines, "releasing plugin: TorvaneSEPlugin.so");
    const int commandEnded = lineOf (lines, "command 'eepromErase'");
    const int destroyDevice = lineOf (lines, "release destroying device " + devicePointer);
    const int releasePluginDevice =
        lineOf (lines, "Linkora::Device::~Device calling TorvaneDevice(" + pluginDevicePointer + ")::release() during destruction");
    ASSERT_GE (stopDevice, 0);
    EXPECT_LT (stopDevice, stopManager);
    EXPECT_LT (stopManager, closeFirst);
    EXPECT_LT (closeFirst, closeTorvane);
    EXPECT_LT (closeTorvane, closeLast);
    EXPECT_LT (closeLast, releaseFirst);
    EXPECT_LT (releaseFirst, releaseLast);
    EXPECT_LT (releaseLast, destroyDevice);
    EXPECT_LT (destroyDevice, releasePluginDevice);
    // The command was not cut off by killing its thread: closing the plug-in ended it, and
    // the device thread came back from the plug-in on its own.
    EXPECT_LT (closeTorvane, commandEnded);
    EXPECT_LT (commandEnded, destroyDevice);
    EXPECT_FALSE (logText().contains ("gave up"));
}

TEST_F (DeviceManagerTest, ShutdownWaitsBoundedForADeviceStuckInAPlugInCall)
{
    auto fake = VornObjectPtr<FakePluginDevice>::adopt (new FakePluginDevice());
    fake->releaseListenerAtOnce = true;  // the device's last reference may go during the call
    CommandGate gate (*fake);
    sendEvent (fake.get(), 1);
    manager->getCurrentDevice()->startCommand ("eepromErase", nullptr, 1000);
    ASSERT_TRUE (waitUntil ([&] { return gate.inCall(); }, waitMs, pollMs, deliverMessages));

    manager->removeChangeListener (&counter);
    DeviceManager::deleteInstance();  // the device thread never comes back while we wait
    EXPECT_TRUE (logText().contains ("deleteInstance: gave up after"));
    EXPECT_EQ (Device::getPendingDestroyCount(), 1);
    EXPECT_EQ (fake->references(), 1);  // not destroyed under its running thread

    gate.open();  // the plug-in call returns: the device goes
    EXPECT_TRUE (waitUntil ([&] { return Device::getPendingDestroyCount() == 0; }, waitMs, pollMs, deliverMessages));
    EXPECT_EQ (fake->references(), 0);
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

TEST_F (DeviceManagerTest, AModelConstructorThatThrowsIsLoggedAndItsReferenceReleased)
{
    DeviceManager::registerDeviceClass ("torvane", [] (VornDevice_I* d) -> Device* { return new FailingModel (d); });
    auto fake = VornObjectPtr<FakePluginDevice>::adopt (new FakePluginDevice());
    sendEvent (fake.get(), 1);  // the exception must not reach the reporting plug-in
    EXPECT_EQ (manager->getNumDevices(), 0);
    EXPECT_EQ (fake->references(), 0);
    EXPECT_TRUE (logText().contains ("addDevice: creating the torvane device failed: model failed on purpose"));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (counter.changes, 0);
}

TEST_F (DeviceManagerTest, ABinaryProductNameIsReadOnlyUpToItsSize)
{
    auto fake = VornObjectPtr<FakePluginDevice>::adopt (new FakePluginDevice());
    fake->setAttributeFromBinary (Keys::productName, "kestrow", 7, VornAccess_All);  // no terminating zero
    sendEvent (fake.get(), 1);
    ASSERT_NE (manager->getCurrentDevice(), nullptr);
    EXPECT_STREQ (manager->getCurrentDevice()->getClassName(), "Kestrow");
}

TEST_F (DeviceManagerTest, InfoSetsOfAttachAndRemovalStayThePlugInsWithOrWithoutAHandler)
{
    struct Case
    {
        bool handler;
        const char* name;
    };
    for (const auto c : { Case { true, "device manager" }, Case { false, "no handler" } })
    {
        SCOPED_TRACE (c.name);
        if (! c.handler)
            manager->getServices().setDeviceEventHandler (nullptr);
        auto fake = VornObjectPtr<FakePluginDevice>::adopt (new FakePluginDevice());
        auto info = VornObjectPtr<VornPluginCommon::VornAttributeSet>::adopt (new VornPluginCommon::VornAttributeSet (VornAccess_All));
        sendEvent (fake.get(), 1, info.get());
        EXPECT_EQ (otherReferences (info.get()), 0);
        EXPECT_EQ (manager->getNumDevices(), c.handler ? 1 : 0);
        sendEvent (fake.get(), 0, info.get());
        EXPECT_EQ (otherReferences (info.get()), 0);
        EXPECT_EQ (manager->getNumDevices(), 0);
        EXPECT_TRUE (waitUntil ([&] { return fake->references() == 0; }, waitMs, pollMs, deliverMessages));
    }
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
    // The device thread may end late (a busy machine): the destruction then ends on a thread of its own.
    waitUntil ([&] { return fake->references() == 0; });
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

TEST_F (DeviceManagerTest, AttachAndRemovalLinesShowTheDevicePointerOnceAsHex)
{
    auto fake = VornObjectPtr<FakePluginDevice>::adopt (new FakePluginDevice());
    sendEvent (fake.get(), 1);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    sendEvent (fake.get(), 0);

    // "%p" already starts with "0x" on this system, so a "0x" before it doubled the prefix.
    struct Case
    {
        const char* lineText;
        const char* afterPointer;
    };
    const Case cases[] = { { "device to device list", " device to device list" },
                           { "removeDevice: removing device [", "] from our device list" } };
    const auto lines = logLines();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.lineText);
        const int at = lineOf (lines, c.lineText);
        ASSERT_GE (at, 0);
        EXPECT_FALSE (lines[at].contains ("0x0x"));
        const juce::String digits = lines[at].fromFirstOccurrenceOf ("0x", false, false).upToFirstOccurrenceOf (c.afterPointer, false, false);
        EXPECT_TRUE (digits.isNotEmpty() && digits.containsOnly ("0123456789abcdef")) << lines[at];
    }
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

TEST_F (DeviceManagerTest, ReferencesOfADeviceFromAttachThroughACommandToDestruction)
{
    auto fake = VornObjectPtr<FakePluginDevice>::adopt (new FakePluginDevice());
    fake->script = [] (const std::string&, VornAttributeSet_I*, VornAttributeSet_I*&) { return VornResult_Async; };
    sendEvent (fake.get(), 1);
    EXPECT_EQ (fake->references(), 1);  // the device's own: the event's reference passed to it
    auto device = manager->getCurrentDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getReferenceCount(), 2);  // the list's and ours

    device->startCommand ("readWorkouts", nullptr, 60000);
    ASSERT_TRUE (fake->waitForCommands (1));
    EXPECT_EQ (device->getReferenceCount(), 3);  // the plug-in holds the listener
    fake->report (VornResult_Async, 1, 2);
    EXPECT_EQ (device->getReferenceCount(), 3);
    fake->report (VornResult_Success, 2, 2);  // the plug-in is done with the listener
    EXPECT_EQ (device->getReferenceCount(), 2);

    const int changes = counter.changes;
    sendEvent (fake.get(), 0);
    EXPECT_EQ (device->getReferenceCount(), 1);  // the list let go; ours is left
    EXPECT_TRUE (device->isDetached());
    EXPECT_EQ (fake->references(), 1);           // the event's reference was dropped
    EXPECT_TRUE (waitUntil ([&] { return counter.changes > changes; }, waitMs, pollMs, deliverMessages));

    device = nullptr;
    // The device thread may end late (a busy machine): the destruction then ends on a thread of its own.
    waitUntil ([&] { return fake->references() == 0 && Device::getPendingDestroyCount() == 0; });
    EXPECT_EQ (fake->references(), 0);  // destroyed: the plug-in device given back
    EXPECT_EQ (Device::getPendingDestroyCount(), 0);
}

TEST_F (DeviceManagerTest, RemovalDuringASynchronousCommandEndsOnTheDeviceThread)
{
    auto fake = VornObjectPtr<FakePluginDevice>::adopt (new FakePluginDevice());
    CommandGate gate (*fake);
    sendEvent (fake.get(), 1);
    auto device = manager->getCurrentDevice();
    device->startCommand ("readWorkouts", nullptr, 60000);
    ASSERT_TRUE (waitUntil ([&] { return gate.inCall(); }, waitMs, pollMs, deliverMessages));

    sendEvent (fake.get(), 0);
    EXPECT_TRUE (device->isDetached());
    EXPECT_FALSE (device->isBusy());
    const juce::String destroyed = "release destroying device " + pointerText (device.get());
    device = nullptr;
    EXPECT_EQ (fake->references(), 1);  // the listener the plug-in holds keeps the device

    gate.open();  // the plug-in drops the listener on the device thread: the last reference
    EXPECT_TRUE (waitUntil ([&] { return fake->references() == 0 && Device::getPendingDestroyCount() == 0; }, waitMs, pollMs,
                            deliverMessages));
    EXPECT_TRUE (logText().contains (destroyed));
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
    // The device thread may end late (a busy machine): the destruction then ends on a thread of its own.
    waitUntil ([&] { return fake->references() == 0; });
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
    // The simulator takes a file up once it has stopped changing: serve until it attaches.
    int passes = 0;
    while (passes < 3 || (manager->getNumDevices() == 0 && passes < 500))
    {
        manager->serviceOnce();
        ++passes;
        juce::Thread::sleep (20);
    }
    int thrown = 0;
    for (auto& line : logLines())
        thrown += line.contains ("exception 'service failed on purpose' in sport_driver::service()") ? 1 : 0;
    EXPECT_EQ (thrown, passes);
    // The plug-in after the throwing one was still served: its device attached.
    EXPECT_EQ (manager->getNumDevices(), 1);
}

TEST_F (DeviceManagerTest, APlugInWhoseStartFailsIsStartedAgainWhileTheOthersAreServed)
{
    const juce::File folder = dataHome.getRoot().getChildFile ("plugins");
    folder.createDirectory();
    // In the wrist unit's place: the plug-in whose start once failed that way.
    const juce::File wristUnit = folder.getChildFile ("DalritPlugin.so");
    ASSERT_TRUE (juce::File (LINKORA_BIN_DIR).getChildFile ("testplugins/start_failing_test_plugin.so").copyFileTo (wristUnit));
    ASSERT_TRUE (juce::File (LINKORA_BIN_DIR).getChildFile ("TorvanePlugin.so").copyFileTo (folder.getChildFile ("TorvanePlugin.so")));

    // Its start throws inside the loading: logged there, and the loading goes on.
    ASSERT_TRUE (manager->loadPlugins (folder));
    EXPECT_TRUE (logText().contains ("plug-in DalritPlugin.so could not be started: Resource temporarily unavailable")) << logText();
    void* handle = ::dlopen (wristUnit.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE (handle, nullptr);
    const auto starts = reinterpret_cast<int (*)()> (::dlsym (handle, "startFailingPluginStarts"));
    const auto services = reinterpret_cast<int (*)()> (::dlsym (handle, "startFailingPluginServices"));
    ASSERT_NE (starts, nullptr);
    ASSERT_NE (services, nullptr);
    EXPECT_EQ (starts(), 1);

    // The device-manager thread serves the other plug-in at once, and this one once it is
    // started again; a plug-in that did not start is never served.
    manager->startThread();
    plugIn ("torvane-healthy");
    ASSERT_TRUE (waitUntil ([&] { return manager->getNumDevices() == 1; }, waitMs, pollMs, deliverMessages));
    ASSERT_TRUE (waitUntil ([&] { return services() > 0; }, waitMs, pollMs, deliverMessages)) << logText();
    EXPECT_EQ (starts(), 2);
    EXPECT_TRUE (logText().contains ("plug-in DalritPlugin.so started"));
    ::dlclose (handle);
}

TEST_F (DeviceManagerTest, AManagerThreadThatCannotStartIsStartedAgainAndServesTheDevice)
{
    ASSERT_TRUE (manager->loadPlugins (juce::File (LINKORA_BIN_DIR)));
    Platform::failThreadStarts ("device-manager", 1);
    EXPECT_FALSE (manager->startWatching());
    EXPECT_FALSE (manager->isThreadRunning());
    EXPECT_TRUE (logText().contains ("the device-manager thread could not be started")) << logText();

    // The plug-in reports the device on its own thread; it is ready only once the device-manager
    // thread polls it, which the message thread's retry starts.
    plugIn ("torvane-healthy");
    ASSERT_TRUE (waitUntil ([&] { return manager->getCurrentDevice() != nullptr; }, waitMs, pollMs, deliverMessages));
    auto device = manager->getCurrentDevice();
    ASSERT_TRUE (waitUntil ([&] { return device->getCommandState() == Device::stateDone; }, waitMs, pollMs, deliverMessages))
        << logText();
    EXPECT_TRUE (manager->isThreadRunning());
    EXPECT_TRUE (logText().contains ("the device-manager thread started"));
}

TEST_F (DeviceManagerTest, ADeviceWhoseThreadCannotStartRunsItsCommandsOnceItIsStartedAgain)
{
    ASSERT_TRUE (manager->loadPlugins (juce::File (LINKORA_BIN_DIR)));
    manager->startThread();
    Platform::failThreadStarts ("device", 1);
    plugIn ("torvane-healthy");
    ASSERT_TRUE (waitUntil ([&] { return manager->getCurrentDevice() != nullptr; }, waitMs, pollMs, deliverMessages));
    auto device = manager->getCurrentDevice();
    const juce::String thread = "the device thread of " + pointerText (device.get());
    EXPECT_TRUE (waitUntil ([&] { return logText().contains (thread + " could not be started"); }, waitMs, pollMs, deliverMessages))
        << logText();

    // A command posted meanwhile runs once the poll has started the thread again.
    ASSERT_TRUE (waitUntil ([&] { return device->getCommandState() == Device::stateDone; }, waitMs, pollMs, deliverMessages));
    device->setTime ((juce::uint32) std::time (nullptr), 0, 0);
    ASSERT_TRUE (waitUntil ([&] { return ! device->isBusy(); }, waitMs, pollMs, deliverMessages));
    EXPECT_EQ (device->getCommandState(), Device::stateDone);
    EXPECT_TRUE (device->isCommandThreadRunning());
    EXPECT_TRUE (logText().contains (thread + " started"));
}

TEST_F (DeviceManagerTest, ShoeSensorBandRecordsAreCollectedCalibratedAndSavedOnRemoval)
{
    constexpr juce::uint32 first = 0x0001A2B3, second = 0x00C0FFEE, unlinked = 0x00BADBAD;
    ASSERT_TRUE (manager->loadPlugins (juce::File (LINKORA_BIN_DIR)));
    manager->startThread();
    plugIn ("dalrit-shoe-calibration");
    ASSERT_TRUE (waitUntil ([&] { return manager->getCurrentDevice() != nullptr; }, waitMs, pollMs, deliverMessages));
    auto device = manager->getCurrentDevice();
    ASSERT_TRUE (waitUntil ([&] { return device->getCommandState() == Device::stateDone; }, waitMs, pollMs, deliverMessages));

    device->collectWorkouts();
    ASSERT_EQ (device->getNumEmpeds(), 2);
    EXPECT_EQ (device->findEmpedByRadioId (unlinked), nullptr);
    auto* shoe = device->findEmpedByRadioId (first);
    ASSERT_NE (shoe, nullptr);
    ASSERT_EQ (shoe->getNumWalks(), 2);
    ASSERT_EQ (shoe->getNumRuns(), 1);
    EXPECT_TRUE (shoe->wasWalkRefused()) << "the 0.3 km workout is too short";
    EXPECT_EQ (shoe->getWalk (1)->getStartTime(), juce::Time (2024, 5, 1, 9, 0, 0, 0, true));
    EXPECT_EQ (shoe->getWalk (1)->getUnits(), EmpedWorkout::unitsMiles);
    EXPECT_TRUE (shoe->isWalkCalibrated());
    EXPECT_FALSE (shoe->isRunCalibrated());
    ASSERT_NE (device->findEmpedByRadioId (second), nullptr);
    EXPECT_EQ (device->findEmpedByRadioId (second)->getNumRuns(), 1);

    // The 5.2 km run was 3.3 miles in truth: the band takes the new run factor.
    ASSERT_TRUE (shoe->setRunCalibration (0, 3.3));
    EXPECT_DOUBLE_EQ (device->getAttributeAsReal ("sensor.type.1.linked.0.runCal", -1.0), 5.2 * 0.621371192 * 0.03158 / 3.3);
    EXPECT_TRUE (shoe->isRunCalibrated());

    // A change not saved yet; unplugging the band saves it.
    shoe->setName ("trail shoes");
    unplug ("dalrit-shoe-calibration");
    // Marked detached first, its records written after: the file is read once both are done.
    ASSERT_TRUE (waitUntil ([&] { return device->isDetached() && ! manager->isRemovingDevice(); }, waitMs, pollMs,
                            deliverMessages));
    const auto disk = juce::parseXML (dataHome.getDataFolder().getChildFile ("linkora.dat"));
    ASSERT_NE (disk, nullptr);
    const auto* band = disk->getChildByAttribute ("id", "0012");
    ASSERT_NE (band, nullptr);
    const auto* sensor = band->getChildByAttribute ("id", juce::String (first));
    ASSERT_NE (sensor, nullptr);
    EXPECT_EQ (sensor->getStringAttribute ("name"), "trail shoes");
    EXPECT_EQ (sensor->getChildByName ("run")->getStringAttribute ("calWorkout"), "1");

}
} // namespace Linkora::Test
