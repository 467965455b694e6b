/*
 * Checks PluginServices from a plug-in's side: interface look-up, reference counts, published
 * attributes and the delivery of device events. The event tests register a handler, notify from
 * one or more threads and then set the handler to null. That last step comes before the scope ends
 * because the handler, declared after the services, is destroyed first.
 */
#include "BoundaryTestHelpers.h"

#include "core/Options.h"

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace Linkora;
using Linkora::Test::LoaderTest;
using Linkora::Test::RecordingHandler;

TEST (PluginServices, InterfaceLookUpIgnoresCaseOfTheServiceName)
{
    PluginServices services;
    void* out = nullptr;
    EXPECT_EQ (services.getInterface ("LinkoraServices", &out), 0);
    EXPECT_EQ (out, static_cast<VornServices_I*> (&services));
    // Reset so that the second look-up has to write the pointer itself.
    out = nullptr;
    EXPECT_EQ (services.getInterface ("lInKoRaSeRvIcEs", &out), 0);
    EXPECT_NE (out, nullptr);
    // A marker address that is only compared, never dereferenced: a refused look-up returns 3 and
    // must leave the caller's pointer as it was.
    void* untouched = reinterpret_cast<void*> (0x1);
    EXPECT_EQ (services.getInterface ("VornObject_I", &untouched), 3);
    EXPECT_EQ (untouched, reinterpret_cast<void*> (0x1));
    EXPECT_STREQ (services.getClassName(), "LinkoraServices");
}

TEST (PluginServices, VersionsAndCounts)
{
    PluginServices services;
    void* out = nullptr;
    EXPECT_EQ (services.getServicesInterface (0, &out), 0);
    EXPECT_EQ (out, static_cast<VornServices_I*> (&services));
    EXPECT_EQ (services.getServicesInterface (1, &out), 0);
    // The cast picks the exact base subobject. A void* carries no type, so the caller can only
    // cast it back correctly if the address is that of the requested version's interface.
    EXPECT_EQ (out, static_cast<VornServices_v1_I*> (&services));
    void* untouched = reinterpret_cast<void*> (0x2);
    EXPECT_EQ (services.getServicesInterface (2, &untouched), 3);
    EXPECT_EQ (untouched, reinterpret_cast<void*> (0x2));
    EXPECT_EQ (services.getServicesVersion(), 1u);
    // The count is fixed at 1. A real count would end at 1 + 5 - 7 = -1 here, so unbalanced calls
    // must not matter.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (services.retain(), 1);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (services.release(), 1);
}

TEST_F (LoaderTest, PublishedAttributes)
{
    PluginServices services;
    services.publishAttributes();
    VornServices_v1_I* v1 = nullptr;
    // An assertion, because the lines below dereference v1.
    ASSERT_EQ (services.getServicesInterface (1, reinterpret_cast<void**> (&v1)), 0);
    const juce::String dataPath = RecordingHandler::textOf (v1, "data.path");
    EXPECT_TRUE (dataPath.endsWith ("/Vorn/VornNet Linkora/")) << dataPath;
    unsigned int level = 0;
    EXPECT_EQ (v1->getAttributeAsUInteger ("log.level", &level), 0);
    EXPECT_EQ ((int) level, Options::getInstance()->getIntOption ("log-level-file"));
    EXPECT_EQ (v1->getAttributeType ("log.level"), VornDataType_UInteger);
    EXPECT_EQ (v1->getAttributeType ("log.encryptionDisabled"), VornDataType_Boolean);
    EXPECT_EQ (RecordingHandler::textOf (v1, "app.version"), "6.6.21.118");
    // The four are the ones read above; publishing another attribute means raising this number.
    EXPECT_EQ (v1->getAttributeCount(), 4u);
}

TEST (PluginServices, EventsWithoutHandlerDropTheirReferences)
{
    PluginServices services;
    auto* device = new VornPluginCommon::VornAttributeSet();
    // The device's count goes 1, 2 with this retain, 1 after Attached, 2 with the next retain and
    // 1 after Error, so the final release returns 0.
    device->retain();  // for the event
    services.deviceEventNotify (device, VornDeviceEvent_Attached, nullptr);
    device->retain();
    auto* info = new VornPluginCommon::VornAttributeSet();
    services.deviceEventNotify (device, VornDeviceEvent_Error, info);  // info released
    services.deviceEventNotify (device, 2, nullptr);                   // nothing released
    EXPECT_EQ (device->release(), 0);
    // Events count even when no handler receives them.
    EXPECT_EQ (services.getEventCount(), 3);
}

TEST (PluginServices, EventsGoToTheRegisteredHandler)
{
    PluginServices services;
    RecordingHandler handler;
    services.setDeviceEventHandler (&handler);
    auto* device = new VornPluginCommon::VornAttributeSet();
    static_cast<VornAttributeSet_I*> (device)->setAttributeFromText ("device.product.name", "torvane", 65535);
    device->retain();
    services.deviceEventNotify (device, VornDeviceEvent_Attached, nullptr);
    ASSERT_EQ (handler.count(), 1u);
    EXPECT_EQ (handler.get (0).event, 1);
    EXPECT_EQ (handler.get (0).product, "torvane");
    services.setDeviceEventHandler (nullptr);
    handler.clear();
    EXPECT_EQ (device->release(), 0);
}

namespace
{
/** A handler whose event 2 waits for an event 4 delivered from another thread, like a
    removal that waits for a device thread which is itself reporting an event. */
class NestingHandler : public DeviceEventHandler
{
public:
    explicit NestingHandler (PluginServices& s) : services (s) {}

    void handleDeviceEvent (VornObject_I*, int event, VornAttributeSet_I*) override
    {
        // Runs on the thread started by event 2. A promise can be set only once, so each handler
        // object serves one such pair of events.
        if (event == 4)
        {
            inner.set_value();
            return;
        }
        other = std::thread ([this] { services.deviceEventNotify (nullptr, 4, nullptr); });
        // The limit turns a blocked inner event into a failed expectation instead of a hang.
        // Joining here instead could deadlock if the inner event had to wait for this call to
        // return.
        innerDelivered = inner.get_future().wait_for (std::chrono::seconds (5)) == std::future_status::ready;
    }

    PluginServices& services;
    std::thread other;  // joined by the test once the outer event has returned
    std::promise<void> inner;
    bool innerDelivered = false;
};

/** A handler that stays in its call until it is let go. */
class BlockingHandler : public DeviceEventHandler
{
public:
    void handleDeviceEvent (VornObject_I*, int, VornAttributeSet_I*) override
    {
        entered = true;
        std::unique_lock<std::mutex> lock (m_lock);
        // The predicate covers spurious wake-ups and a letGo that came before the wait.
        m_released.wait (lock, [this] { return m_open; });
        left = true;
    }

    void letGo()
    {
        {
            // Changing the flag under the mutex keeps the wake-up from slipping between the
            // waiter's test of it and its sleep.
            std::lock_guard<std::mutex> lock (m_lock);
            m_open = true;
        }
        m_released.notify_all();
    }

    std::atomic<bool> entered { false }, left { false };

private:
    std::mutex m_lock;
    std::condition_variable m_released;
    bool m_open = false;
};
} // namespace

TEST (PluginServices, AnEventIsDeliveredWhileAnotherIsStillBeingHandled)
{
    PluginServices services;
    NestingHandler handler (services);
    services.setDeviceEventHandler (&handler);
    services.deviceEventNotify (nullptr, 2, nullptr);
    // Needed before the handler goes: destroying a joinable std::thread terminates the program.
    handler.other.join();
    EXPECT_TRUE (handler.innerDelivered);
    services.setDeviceEventHandler (nullptr);
}

TEST (PluginServices, RemovingTheHandlerWaitsForTheEventItIsHandling)
{
    PluginServices services;
    BlockingHandler handler;
    services.setDeviceEventHandler (&handler);
    std::thread plugin ([&] { services.deviceEventNotify (nullptr, 2, nullptr); });
    // Without this wait the removal could overtake the event, which would then find no handler and
    // never set entered.
    while (! handler.entered)
        std::this_thread::yield();

    std::atomic<bool> removed { false };
    std::thread removal ([&] {
        services.setDeviceEventHandler (nullptr);
        removed = true;
    });
    // Gives the removal time to return too early. A slow thread cannot fail the check, since
    // removed stays false until the call returns.
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    EXPECT_FALSE (removed.load());  // the handler is still in use
    // Must precede both joins, as both threads depend on the handler returning.
    handler.letGo();
    removal.join();
    plugin.join();
    EXPECT_TRUE (handler.left.load());

    services.deviceEventNotify (nullptr, 2, nullptr);  // no handler now: not delivered
    EXPECT_EQ (services.getEventCount(), 2);
}
