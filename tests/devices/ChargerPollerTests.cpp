// The charger poller over the simulated sensor-puck charger: puck readiness is changed by
// writing the charger's "device.sensor-status", as the charger itself would change it, and
// the poller's tick is driven directly.
#include "TestSupport.h"
#include "core/Options.h"
#include "devices/AttributeKeys.h"
#include "devices/ChargerPoller.h"
#include "devices/DeviceManager.h"
#include "models/DeviceModels.h"

namespace Linkora::Test
{
namespace
{
constexpr int pollerWaitMs = 10000, pollerPollMs = 10;

/** Writes what it is told into one log shared by all listeners, so the order across
    listeners shows too. */
class RecordingListener : public ChargerPollerListener
{
public:
    RecordingListener (const char* name, juce::StringArray& log) : m_name (name), m_log (log) {}

    void sensorReady (int puck) override { m_log.add (m_name + "ready " + juce::String (puck)); }
    void sensorNotReady (int puck) override { m_log.add (m_name + "notReady " + juce::String (puck)); }
    void sensorStatus (unsigned int present, unsigned int ready) override
    {
        m_log.add (m_name + "status " + juce::String (present) + " " + juce::String (ready));
    }

private:
    juce::String m_name;
    juce::StringArray& m_log;
};

/** What both listeners are told, the first listener's lines before the second's. */
juce::StringArray toldBoth (std::initializer_list<const char*> lines)
{
    juce::StringArray expected;
    for (const char* listener : { "A:", "B:" })
        for (const char* line : lines)
            expected.add (juce::String (listener) + line);
    return expected;
}
} // namespace

class ChargerPollerTest : public DataHomeTest
{
protected:
    void SetUp() override
    {
        Options::deleteInstance();
        dataHome.getDataFolder().createDirectory();
        registerDeviceModels();
        manager = DeviceManager::getInstance();
        simulator = dataHome.getDataFolder().getChildFile ("simulator");
        ASSERT_TRUE (simulator.createDirectory());
        ASSERT_TRUE (manager->loadPlugins (juce::File (LINKORA_BIN_DIR)));
        manager->startThread();
        poller.addListener (&first);
        poller.addListener (&second);
    }

    void TearDown() override
    {
        DeviceManager::deleteInstance();
        EXPECT_EQ (Device::getPendingDestroyCount(), 0);
        Options::deleteInstance();
    }

    void plugIn (const char* scenario, const char* as)
    {
        const juce::File source = juce::File (LINKORA_SCENARIO_DIR).getChildFile (juce::String (scenario) + ".json");
        ASSERT_TRUE (source.copyFileTo (simulator.getChildFile (juce::String (as) + ".json")));
    }

    void unplug (const char* as) { ASSERT_TRUE (simulator.getChildFile (juce::String (as) + ".json").deleteFile()); }

    bool waitForDevices (int count)
    {
        return waitUntil ([&] { return manager->getNumDevices() == count; }, pollerWaitMs, pollerPollMs, true);
    }

    /** One tick; what the listeners were told in it. */
    juce::StringArray tick()
    {
        told.clear();
        poller.timerCallback();
        return told;
    }

    DeviceManager* manager = nullptr;
    juce::File simulator;
    juce::StringArray told;
    RecordingListener first { "A:", told }, second { "B:", told };
    ChargerPoller poller;
};

TEST_F (ChargerPollerTest, ReportsEachPuckChangeOnceAndTheStatusOnEveryTick)
{
    EXPECT_TRUE (tick().isEmpty()) << "no device: nothing to tell";

    plugIn ("zylbase-two-pucks", "charger");  // both pucks present and ready: 0x0303
    ASSERT_TRUE (waitForDevices (1));
    const auto charger = manager->getCurrentDevice();
    ASSERT_NE (charger, nullptr);

    struct Step
    {
        const char* label;
        unsigned int sensorStatus;  // written before the tick; 0xffff: left as it is
        juce::StringArray expected;
    };
    const Step steps[] = {
        { "both pucks ready from the start: puck 1 first", 0xffff, toldBoth ({ "ready 1", "ready 0", "status 3 3" }) },
        { "nothing changed", 0xffff, toldBoth ({ "status 3 3" }) },
        { "puck 1 taken off", 0x0301, toldBoth ({ "notReady 1", "status 3 1" }) },
        { "the pucks swap, one lifted out", 0x0102, toldBoth ({ "ready 1", "notReady 0", "status 1 2" }) },
        { "only bit 2 set", 0x0106, toldBoth ({ "status 1 6" }) },
        { "only bit 2 cleared", 0x0102, toldBoth ({ "status 1 2" }) },
        { "a present bit only", 0x0302, toldBoth ({ "status 3 2" }) },
        { "none ready", 0x0300, toldBoth ({ "notReady 1", "status 3 0" }) },
        { "both ready again", 0x0303, toldBoth ({ "ready 1", "ready 0", "status 3 3" }) },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.label);
        if (step.sensorStatus != 0xffff)
        {
            ASSERT_TRUE (charger->setAttributeFromUInteger (Keys::sensorStatus, step.sensorStatus));
        }
        EXPECT_EQ (tick(), step.expected);
    }
}

TEST_F (ChargerPollerTest, WithTwoDevicesNothingIsToldAndTheLastFieldIsKept)
{
    plugIn ("zylbase-two-pucks", "charger");
    ASSERT_TRUE (waitForDevices (1));
    const auto charger = manager->getCurrentDevice();
    ASSERT_NE (charger, nullptr);
    ASSERT_TRUE (charger->setAttributeFromUInteger (Keys::sensorStatus, 0x0302));
    EXPECT_EQ (tick(), toldBoth ({ "ready 1", "status 3 2" }));

    plugIn ("kestrow-runs", "watch");
    ASSERT_TRUE (waitForDevices (2));
    ASSERT_TRUE (charger->setAttributeFromUInteger (Keys::sensorStatus, 0x0303));
    EXPECT_TRUE (tick().isEmpty());
    EXPECT_TRUE (tick().isEmpty());

    // One device again: the change is measured from the field before the two-device ticks.
    unplug ("watch");
    ASSERT_TRUE (waitForDevices (1));
    EXPECT_EQ (tick(), toldBoth ({ "ready 0", "status 3 3" }));
}

TEST_F (ChargerPollerTest, ListenersAreToldInOrderOnceEachUntilRemoved)
{
    plugIn ("zylbase-two-pucks", "charger");
    ASSERT_TRUE (waitForDevices (1));

    poller.addListener (&first);  // already there: still told once
    EXPECT_EQ (tick(), toldBoth ({ "ready 1", "ready 0", "status 3 3" }));

    poller.removeListener (&first);
    EXPECT_EQ (tick(), juce::StringArray ("B:status 3 3"));

    poller.removeListener (&second);
    EXPECT_TRUE (tick().isEmpty());

    // A listener added later hears changes from the poller's last field, not from its own start.
    poller.addListener (&first);
    ASSERT_TRUE (manager->getCurrentDevice()->setAttributeFromUInteger (Keys::sensorStatus, 0x0301));
    EXPECT_EQ (tick(), juce::StringArray ({ "A:notReady 1", "A:status 3 1" }));
}
} // namespace Linkora::Test
