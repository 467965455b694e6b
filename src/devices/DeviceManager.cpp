#include "DeviceManager.h"
#include "AttributeKeys.h"
#include "app/Log.h"

#include <map>
#include <memory>

namespace Linkora
{
static constexpr const char* kLogSource = "DeviceManager";

namespace
{
std::unique_ptr<DeviceManager> instance;

std::map<juce::String, DeviceManager::DeviceFactory>& getFactories()
{
    static std::map<juce::String, DeviceManager::DeviceFactory> factories;
    return factories;
}

// The plug-in's device interface of an event's object (retained), or null.
VornObjectPtr<VornDevice_I> asPluginDevice (VornObject_I* object)
{
    return VornObjectPtr<VornDevice_I>::adopt (vornQueryInterface<VornDevice_I> (object, VORN_IID_DEVICE));
}
} // namespace

const juce::StringArray& DeviceManager::getDeviceTypes()
{
    static const juce::StringArray types { "dalrit", "kestrow", "torvane", "torvanese", "sarkel", "zylbase" };
    return types;
}

void DeviceManager::registerDeviceClass (const juce::String& type, DeviceFactory factory)
{
    getFactories()[type.toLowerCase()] = std::move (factory);
}

DeviceManager* DeviceManager::getInstance()
{
    if (instance == nullptr)
        instance.reset (new DeviceManager());
    return instance.get();
}

DeviceManager* DeviceManager::getInstanceWithoutCreating()
{
    return instance.get();
}

void DeviceManager::deleteInstance()
{
    instance.reset();
}

DeviceManager::DeviceManager() : juce::Thread ("device-manager")
{
    m_services.setDeviceEventHandler (this);
}

DeviceManager::~DeviceManager()
{
    unloadPlugins();
    m_services.setDeviceEventHandler (nullptr);
    std::vector<VornObjectPtr<Device>> devices;
    {
        const juce::ScopedLock lock (m_listLock);
        devices.swap (m_devices);
    }
    devices.clear();  // releases every device outside the lock
}

bool DeviceManager::loadPlugins()
{
    return loadPlugins (PluginLoader::getExecutableFolder());
}

bool DeviceManager::loadPlugins (const juce::File& folder)
{
    return m_loader.loadPlugins (folder);
}

VornObjectPtr<Device> DeviceManager::getDevice (int index) const
{
    const juce::ScopedLock lock (m_listLock);
    if (index < 0 || index >= (int) m_devices.size())
        return {};
    return m_devices[(size_t) index];
}

VornObjectPtr<Device> DeviceManager::getCurrentDevice() const
{
    const juce::ScopedLock lock (m_listLock);
    return m_devices.size() == 1 ? m_devices.front() : VornObjectPtr<Device>();
}

int DeviceManager::getNumDevices() const
{
    const juce::ScopedLock lock (m_listLock);
    return (int) m_devices.size();
}

juce::String DeviceManager::getCurrentDeviceName() const
{
    auto device = getCurrentDevice();
    return device != nullptr ? juce::String (device->getClassName()) : juce::String();
}

//==============================================================================
void DeviceManager::handleDeviceEvent (VornObject_I* device, int event, VornAttributeSet_I* info)
{
    switch (event)
    {
        case VornDeviceEvent_Attached:
            addDevice (device);
            break;

        case VornDeviceEvent_Removed:
            removeDevice (device);
            if (device != nullptr)
            {
                LK_LOG (LogDebug, "%s calling TorvaneDevice(%p)::release(), because caller retained\n",
                        "Linkora::DeviceManager::deviceEventNotify", (void*) device);
                device->release();
            }
            if (info != nullptr)
                info->release();
            break;

        case VornDeviceEvent_Error:
            setDeviceError (device, info);
            if (device != nullptr)
                device->release();
            if (info != nullptr)
                info->release();
            break;

        default:
            // Other events carry no references of ours.
            break;
    }
}

void DeviceManager::addDevice (VornObject_I* object)
{
    // The event's reference is ours: it passes to the new device, or is dropped.
    auto eventReference = VornObjectPtr<VornObject_I>::adopt (object);
    auto pluginDevice = asPluginDevice (object);
    juce::String type;
    if (pluginDevice != nullptr)
    {
        VornAttributeValue_I* value = nullptr;
        if (pluginDevice->getAttributeValue (Keys::productName, &value) == VornResult_Success && value != nullptr)
        {
            type = juce::String::fromUTF8 (value->getData());
            value->release();
        }
    }
    LK_LOG (LogInfo, "attaching %s 0x%p device to device list\n", type.toRawUTF8(), (void*) object);

    DeviceFactory factory;
    for (const auto& known : getDeviceTypes())
    {
        if (type.equalsIgnoreCase (known))
        {
            auto it = getFactories().find (known);
            if (it != getFactories().end())
                factory = it->second;
            break;
        }
    }
    if (factory == nullptr || pluginDevice == nullptr)
    {
        LK_LOG (LogError, "addDevice: unknown device type <%s>\n", type.toRawUTF8());
        return;
    }

    Device* device = factory (pluginDevice.detach());  // the device takes this reference over
    auto listed = VornObjectPtr<Device>::adopt (device);
    device->startCommandThread();
    {
        const juce::ScopedLock lock (m_listLock);
        m_devices.push_back (listed);
    }
    LK_LOG (LogInfo, "addDevice: attaching %s device %p (plugin device %p) to device list\n", type.toRawUTF8(), (void*) device,
            (void*) object);
    listed = nullptr;  // drops the creator's reference: the list holds the only one
    sendChangeMessage();
}

void DeviceManager::removeDevice (VornObject_I* object)
{
    LK_LOG (LogDebug, "removeDevice: removing device [0x%p] from our device list (in m_devices)\n", (void*) object);
    auto pluginDevice = asPluginDevice (object);
    VornObjectPtr<Device> removed;
    {
        const juce::ScopedLock lock (m_listLock);
        for (auto it = m_devices.begin(); it != m_devices.end(); ++it)
        {
            if (pluginDevice != nullptr && (*it)->getPluginDevice() == pluginDevice.get())
            {
                removed = *it;
                m_devices.erase (it);
                break;
            }
        }
    }
    if (removed == nullptr)
    {
        LK_LOG (LogDebug, "removeDevice: removing device not in list %p\n", (void*) object);
        return;
    }
    LK_LOG (LogDebug, "removeDevice: detaching removed plugin device %p\n", (void*) object);
    removed->setDetached();
    sendChangeMessage();
    // `removed` goes out of scope here: usually the last reference, which destroys the device.
}

void DeviceManager::setDeviceError (VornObject_I* object, VornAttributeSet_I* info)
{
    auto current = getCurrentDevice();
    if (current == nullptr)
    {
        LK_LOG (LogError, "setDeviceError DeviceManger::getDevice=00000000, device->m_devicePointer=00000000, pDevice=%p\n",
                (void*) object);
        return;
    }
    LK_LOG (LogError, "setDeviceError DeviceManger::getDevice=%p, device->m_devicePointer=%p, pDevice=%p\n", (void*) current.get(),
            (void*) current->getPluginDevice(), (void*) object);
    auto pluginDevice = asPluginDevice (object);
    if (pluginDevice == nullptr || current->getPluginDevice() != pluginDevice.get())
        return;

    int code = -1;
    juce::String message ("setDeviceError unknown error");
    if (info != nullptr)
    {
        int value = 0;
        if (info->getAttributeAsSInteger (Keys::errorCode, &value) == VornResult_Success)
        {
            code = value;
            LK_LOG (LogError, "setDeviceError error.code=%d\n", code);
        }
        VornAttributeValue_I* reason = nullptr;
        if (info->getAttributeValue (Keys::errorReason, &reason) == VornResult_Success && reason != nullptr)
        {
            if (reason->isText())
                message = juce::String::fromUTF8 (reason->getData());
            reason->release();
        }
    }
    current->setError (Device::errorKindDevice, code);
    LK_LOG (LogError, "setDeviceError code=%d, message='%s'\n", code, message.toRawUTF8());
    current->setCommandState (Device::stateError);
}

//==============================================================================
void DeviceManager::pollDevices()
{
    for (int i = 0;; ++i)
    {
        auto device = getDevice (i);
        if (device == nullptr)
            break;
        device->poll();
    }
}

void DeviceManager::serviceOnce()
{
    for (int i = 0; i < m_loader.getNumPlugins(); ++i)
    {
        try
        {
            m_loader.servicePlugin (i);
            pollDevices();
        }
        catch (const std::exception& e)
        {
            LK_LOG (LogError, "exception '%s' in sport_driver::service()\n", e.what());
        }
        catch (...)
        {
            LK_LOG (LogError, "unknown exception in sport_driver::service()\n");
        }
    }
}

void DeviceManager::run()
{
    while (! threadShouldExit())
    {
        serviceOnce();
        wait (100);
    }
}

void DeviceManager::unloadPlugins()
{
    for (int i = 0;; ++i)
    {
        auto device = getDevice (i);
        if (device == nullptr)
            break;
        device->stopCommandThread (100);
    }
    // Cooperative: the thread is woken from its wait and ends its pass; never killed.
    signalThreadShouldExit();
    notify();
    waitForThreadToExit (200);
    while (isThreadRunning() && ! waitForThreadToExit (1000))
        LK_LOG (LogWarning, "unloadPlugins: waiting for the device-manager thread\n");
    m_loader.closePlugins();
}
} // namespace Linkora
