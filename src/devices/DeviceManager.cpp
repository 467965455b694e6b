#include "DeviceManager.h"
#include "AttributeKeys.h"
#include "core/Log.h"
#include "platform/ThreadStarts.h"

#include <cinttypes>
#include <cstdint>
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
    if (instance == nullptr)
        return;
    instance->unloadPlugins();
    if (instance->isThreadRunning())
    {
        // Deleting it would free the object under its own running thread (which is never
        // killed): the manager is left in place.
        LK_LOG (LogError, "deleteInstance: the device-manager thread has not ended; the device manager is not deleted\n");
        instance.release();
        return;
    }
    instance.reset();
    // A device whose thread was still in a plug-in call finishes its destruction on a thread
    // of its own; shutdown waits for those, up to a bound.
    if (! Device::waitForPendingDestroys (pendingDestroyWaitMs))
        LK_LOG (LogError, "deleteInstance: gave up after %d ms waiting for %d device(s) to be destroyed\n", pendingDestroyWaitMs,
                Device::getPendingDestroyCount());
}

DeviceManager::DeviceManager() : juce::Thread ("device-manager")
{
    m_services.setDeviceEventHandler (this);
}

DeviceManager::~DeviceManager()
{
    unloadPlugins();
    m_services.setDeviceEventHandler (nullptr);
    // The plug-in objects go first, then the devices (each releasing its plug-in device).
    m_loader.releasePlugins();
    std::vector<VornObjectPtr<Device>> devices;
    {
        const juce::ScopedLock lock (m_listLock);
        devices.swap (m_devices);
    }
    LK_LOG (LogDebug, "~DeviceManager: releasing %d device(s)\n", (int) devices.size());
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
            // The info set of a removal stays the plug-in's (see DeviceEventHandler).
            removeDevice (device);
            if (device != nullptr)
            {
                LK_LOG (LogDebug, "%s calling TorvaneDevice(%p)::release(), because caller retained\n",
                        "Linkora::DeviceManager::deviceEventNotify", (void*) device);
                device->release();
            }
            break;

        case VornDeviceEvent_Error:
            setDeviceError (device, info);
            releaseEventReferences (device, event, info);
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
            type = Device::textOfValue (value);
            value->release();
        }
    }
    LK_LOG (LogInfo, "attaching %s 0x%" PRIxPTR " device to device list\n", type.toRawUTF8(), (uintptr_t) object);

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

    // The device takes this reference over. A model constructor that throws gives it back
    // through the base destructor; nothing may be thrown into the plug-in that reports.
    Device* device = nullptr;
    try
    {
        device = factory (pluginDevice.detach());
    }
    catch (const std::exception& e)
    {
        LK_LOG (LogError, "addDevice: creating the %s device failed: %s\n", type.toRawUTF8(), e.what());
    }
    catch (...)
    {
        LK_LOG (LogError, "addDevice: creating the %s device failed: unknown exception\n", type.toRawUTF8());
    }
    if (device == nullptr)
        return;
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
    LK_LOG (LogDebug, "removeDevice: removing device [0x%" PRIxPTR "] from our device list (in m_devices)\n", (uintptr_t) object);
    ++m_removalsUnderway;
    const auto finished = juce::ScopeGuard { [this] { --m_removalsUnderway; } };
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
    // Marked first: a routine whose command fails because the device went must find it gone,
    // not wait for the log lines and the link records.
    removed->setDetached();
    LK_LOG (LogDebug, "removeDevice: detaching removed plugin device %p\n", (void*) object);
    removed->persistLinkRecords();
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
                message = Device::textOfValue (reason);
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

bool DeviceManager::startWatching()
{
    stopTimer();
    if (m_unloaded)
        return false;
    if (isThreadRunning() || Platform::startThread (*this))
        return true;
    LK_LOG (LogError, "the device-manager thread could not be started (no thread to be had): no device is seen until it starts; "
                      "it is started again in %d ms\n",
            threadStartRetryMs);
    startTimer (threadStartRetryMs);
    return false;
}

void DeviceManager::timerCallback()
{
    if (startWatching())
        LK_LOG (LogInfo, "the device-manager thread started\n");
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
    if (m_unloaded)
        return;
    m_unloaded = true;
    stopTimer();   // no start of the thread from here on
    for (int i = 0;; ++i)
    {
        auto device = getDevice (i);
        if (device == nullptr)
            break;
        device->persistLinkRecords();
        LK_LOG (LogDebug, "unloadPlugins: stopping the thread of device %p\n", (void*) device.get());
        // A thread inside a long plug-in call stays; closing the plug-in below ends the call.
        if (! device->stopCommandThread (100))
            LK_LOG (LogDebug, "unloadPlugins: device %p is still in a plug-in call\n", (void*) device.get());
    }
    // Cooperative: the thread is woken from its wait and ends its pass; never killed. One
    // stuck in a plug-in's service call is given up on after a bound.
    signalThreadShouldExit();
    notify();
    const juce::uint32 start = juce::Time::getMillisecondCounter();
    while (! waitForThreadToExit (200))
    {
        if (juce::Time::getMillisecondCounter() - start > (juce::uint32) managerStopGiveUpMs)
        {
            LK_LOG (LogError, "unloadPlugins: gave up after %d ms waiting for the device-manager thread\n", managerStopGiveUpMs);
            break;
        }
    }
    if (! isThreadRunning())
        LK_LOG (LogDebug, "unloadPlugins: device-manager thread stopped\n");
    m_loader.closePlugins();

    // Closing the plug-ins ends the calls that device threads were still inside; each such
    // call gives back the listener reference its plug-in held. Only once those threads are
    // back is the list's reference of a device the last one, so that deleting the manager
    // destroys the device (or counts it as pending) before deleteInstance returns.
    const juce::uint32 closed = juce::Time::getMillisecondCounter();
    for (int i = 0;; ++i)
    {
        auto device = getDevice (i);
        if (device == nullptr)
            break;
        const int waited = (int) (juce::Time::getMillisecondCounter() - closed);
        if (! device->stopCommandThread (juce::jmax (0, deviceStopWaitMs - waited)))
            LK_LOG (LogError, "unloadPlugins: the thread of device %p has not left the plug-in after the plug-ins were closed\n",
                    (void*) device.get());
    }
}
} // namespace Linkora
