#pragma once

// The services object handed to every device plug-in: the published
// attribute set, the services look-up and the device-event callback. The device-event
// handling itself belongs to the device manager, which registers itself
// through DeviceEventHandler; until a handler is registered the services object only
// records (logs) the event and drops the references the event carries.

#include "vorn/VornAttributeSet.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace Linkora
{
/** Receives the plug-ins' device events. Called on the plug-ins' own threads (or inside
    their service call), possibly on several at once. The handler takes over the references
    the event carries: event 1 the device, event 0 the device, event 3 the device and the
    info set (each when not null); any other event carries none. An info set given with
    events 1 and 0 stays the plug-in's: the handler neither keeps nor releases it. */
class DeviceEventHandler
{
public:
    virtual ~DeviceEventHandler() = default;
    virtual void handleDeviceEvent (VornObject_I* device, int event, VornAttributeSet_I* info) = 0;

    /** Drops the references an event hands to its receiver, as described above: for a
        receiver that is done with them, or for an event nobody takes. */
    static void releaseEventReferences (VornObject_I* device, int event, VornAttributeSet_I* info);
};

class PluginServices : public virtual VornPluginCommon::VornAttributeSet, public virtual VornServices_v1_I
{
public:
    PluginServices();
    ~PluginServices() override;

    /** Writes "data.path", "log.level", "log.encryptionDisabled" and "app.version" with
        the virtual setters (access 65535, dirty), in that order. */
    void publishAttributes();

    /** Registers (or with null, removes) the event handler. Waits until every event that
        is being delivered to a handler has returned; must not be called from inside the
        handler. */
    void setDeviceEventHandler (DeviceEventHandler* handler);

    /** The pointer the plug-ins receive at open. */
    VornServices_I* getServicesPointer() { return this; }

    // VornObject_I: "LinkoraServices"; retain and release count nothing and answer 1.
    const char* getClassName() const override;
    VornResultType getInterface (const char* name, void** out) override;
    int retain() override;
    int release() override;

    // VornServices_I
    VornResultType getServicesInterface (unsigned int version, void** out) override;
    unsigned int getServicesVersion() override;

    // VornServices_v1_I
    void deviceEventNotify (VornObject_I* device, int event, VornAttributeSet_I* info) override;

    /** Number of events received since construction (diagnostics and tests). */
    int getEventCount() const;

private:
    std::mutex m_handlerLock;  // guards the two fields below
    DeviceEventHandler* m_handler = nullptr;
    int m_deliveries = 0;  // events being handled outside the lock
    std::condition_variable m_deliveryEnded;
    std::atomic<int> m_eventCount { 0 };
};
} // namespace Linkora
