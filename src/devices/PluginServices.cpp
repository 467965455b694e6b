#include "PluginServices.h"
#include "AttributeKeys.h"

#include "core/DataFolder.h"
#include "core/Log.h"
#include "core/Options.h"
#include "platform/OutsideText.h"
#include "core/ProcessConstants.h"

#include <exception>

static constexpr const char* kLogSource = "DeviceManager";

namespace Linkora
{
PluginServices::PluginServices() : VornPluginCommon::VornAttributeSet (VornAccess_All) {}

PluginServices::~PluginServices() = default;

void PluginServices::publishAttributes()
{
    auto* options = Options::getInstance();
    VornAttributeSet_I& set = *this;
    set.setAttributeFromText (Keys::dataPath, getAppDataDirectory().toRawUTF8(), VornAccess_All);
    set.setAttributeFromUInteger (Keys::logLevel, (unsigned int) options->getIntOption ("log-level-file"), VornAccess_All);
    set.setAttributeFromBoolean (Keys::logEncryptionDisabled, options->getBoolOption ("disable-log-file-encryption"), VornAccess_All);
    set.setAttributeFromText (Keys::appVersion, applicationVersion, VornAccess_All);
}

void PluginServices::setDeviceEventHandler (DeviceEventHandler* handler)
{
    std::unique_lock<std::mutex> lock (m_handlerLock);
    m_handler = handler;
    // An event already handed to the old handler may still run: the handler must outlive it.
    m_deliveryEnded.wait (lock, [this] { return m_deliveries == 0; });
}

const char* PluginServices::getClassName() const { return VORN_IID_SERVICES; }

VornResultType PluginServices::getInterface (const char* name, void** out)
{
    if (name == nullptr || out == nullptr || textFromOutside (name).compareIgnoreCase (VORN_IID_SERVICES) != 0)
        return VornResult_Unsupported;
    *out = static_cast<VornServices_I*> (this);
    return VornResult_Success;
}

int PluginServices::retain() { return 1; }
int PluginServices::release() { return 1; }

VornResultType PluginServices::getServicesInterface (unsigned int version, void** out)
{
    if (out == nullptr || version > 1)
        return VornResult_Unsupported;
    if (version == 1)
        *out = static_cast<VornServices_v1_I*> (this);
    else
        *out = static_cast<VornServices_I*> (this);
    return VornResult_Success;
}

unsigned int PluginServices::getServicesVersion() { return 1; }

void PluginServices::deviceEventNotify (VornObject_I* device, int event, VornAttributeSet_I* info)
{
    ++m_eventCount;
    LK_LOG (4, "deviceEventNotify: device %p, event %d, info %p\n", (void*) device, event, (void*) info);

    // The handler runs outside the lock: it may wait for a device thread that is itself
    // reporting an event. The delivery count keeps it registered until the call has ended.
    DeviceEventHandler* handler = nullptr;
    {
        std::lock_guard<std::mutex> lock (m_handlerLock);
        handler = m_handler;
        if (handler != nullptr)
            ++m_deliveries;
    }
    if (handler != nullptr)
    {
        try
        {
            handler->handleDeviceEvent (device, event, info);
        }
        catch (const std::exception& e)  // nothing may be thrown into the plug-in
        {
            LK_LOG (1, "deviceEventNotify: exception '%s' while handling event %d\n", e.what(), event);
        }
        catch (...)
        {
            LK_LOG (1, "deviceEventNotify: unknown exception while handling event %d\n", event);
        }
        {
            std::lock_guard<std::mutex> lock (m_handlerLock);
            --m_deliveries;
        }
        m_deliveryEnded.notify_all();
        return;
    }
    // Nobody takes the device: drop the references the event carries.
    DeviceEventHandler::releaseEventReferences (device, event, info);
}

void DeviceEventHandler::releaseEventReferences (VornObject_I* device, int event, VornAttributeSet_I* info)
{
    const bool carriesDevice = event == VornDeviceEvent_Attached || event == VornDeviceEvent_Removed || event == VornDeviceEvent_Error;
    if (carriesDevice && device != nullptr)
        device->release();
    // Attach and removal hand over the device only; their info set stays the plug-in's.
    if (event == VornDeviceEvent_Error && info != nullptr)
        info->release();
}

int PluginServices::getEventCount() const
{
    return m_eventCount.load();
}
} // namespace Linkora
