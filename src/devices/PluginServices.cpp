#include "PluginServices.h"

#include "app/DataFolder.h"
#include "app/Log.h"
#include "app/Options.h"
#include "app/ProcessConstants.h"

static constexpr const char* kLogSource = "DeviceManager";

namespace Linkora
{
PluginServices::PluginServices() : VornPluginCommon::VornAttributeSet (VornAccess_All) {}

PluginServices::~PluginServices() = default;

void PluginServices::publishAttributes()
{
    auto* options = Options::getInstance();
    VornAttributeSet_I& set = *this;
    set.setAttributeFromText ("data.path", getAppDataDirectory().toRawUTF8(), VornAccess_All);
    set.setAttributeFromUInteger ("log.level", (unsigned int) options->getIntOption ("log-level-file"), VornAccess_All);
    set.setAttributeFromBoolean ("log.encryptionDisabled", options->getBoolOption ("disable-log-file-encryption"), VornAccess_All);
    set.setAttributeFromText ("app.version", applicationVersion, VornAccess_All);
}

void PluginServices::setDeviceEventHandler (DeviceEventHandler* handler)
{
    std::lock_guard<std::recursive_mutex> lock (m_handlerLock);
    m_handler = handler;
}

const char* PluginServices::getClassName() const { return VORN_IID_SERVICES; }

VornResultType PluginServices::getInterface (const char* name, void** out)
{
    if (name == nullptr || out == nullptr || juce::String (name).compareIgnoreCase (VORN_IID_SERVICES) != 0)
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
    std::lock_guard<std::recursive_mutex> lock (m_handlerLock);
    ++m_eventCount;
    LK_LOG (4, "deviceEventNotify: device %p, event %d, info %p\n", (void*) device, event, (void*) info);
    if (m_handler != nullptr)
    {
        m_handler->handleDeviceEvent (device, event, info);
        return;
    }
    // Nobody takes the device: drop the references the event carries.
    switch (event)
    {
        case VornDeviceEvent_Attached:
        case VornDeviceEvent_Removed:
            if (device != nullptr)
                device->release();
            break;
        case VornDeviceEvent_Error:
            if (device != nullptr)
                device->release();
            if (info != nullptr)
                info->release();
            break;
        default:
            break;
    }
}

int PluginServices::getEventCount() const
{
    std::lock_guard<std::recursive_mutex> lock (m_handlerLock);
    return m_eventCount;
}
} // namespace Linkora
