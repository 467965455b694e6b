#include "DeviceManager.h"
#include "app/Log.h"

#include <memory>

namespace Linkora
{
static constexpr const char* kLogSource = "DeviceManager";

namespace
{
std::unique_ptr<DeviceManager> instance;
} // namespace

DeviceManager* DeviceManager::getInstance()
{
    if (instance == nullptr)
        instance.reset (new DeviceManager());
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
    const juce::ScopedLock lock (m_listLock);
    m_devices.clear();
}

bool DeviceManager::loadPlugins()
{
    return loadPlugins (PluginLoader::getExecutableFolder());
}

bool DeviceManager::loadPlugins (const juce::File& folder)
{
    return m_loader.loadPlugins (folder);
}

int DeviceManager::getNumDevices() const
{
    const juce::ScopedLock lock (m_listLock);
    return (int) m_devices.size();
}

juce::String DeviceManager::getCurrentDeviceName() const
{
    const juce::ScopedLock lock (m_listLock);
    return m_devices.size() == 1 ? juce::String (m_devices.front()->getClassName()) : juce::String();
}

void DeviceManager::handleDeviceEvent (VornObject_I* device, int event, VornAttributeSet_I* info)
{
    // The event's references are ours: the attach reference goes into the list, the others
    // are dropped when the event has been handled.
    auto held = VornObjectPtr<VornObject_I>::adopt (device);
    auto heldInfo = VornObjectPtr<VornAttributeSet_I>::adopt (info);
    if (device == nullptr)
        return;

    if (event == 1)
    {
        {
            const juce::ScopedLock lock (m_listLock);
            m_devices.push_back (std::move (held));
        }
        LK_LOG (LogInfo, "attaching %s 0x%p device to device list\n", device->getClassName(), (void*) device);
        sendChangeMessage();
    }
    else if (event == 0)
    {
        bool found = false;
        {
            const juce::ScopedLock lock (m_listLock);
            for (auto it = m_devices.begin(); it != m_devices.end(); ++it)
            {
                if (it->get() == device)
                {
                    m_devices.erase (it);
                    found = true;
                    break;
                }
            }
        }
        if (! found)
        {
            LK_LOG (LogDebug, "removeDevice: removing device not in list %p\n", (void*) device);
            return;
        }
        sendChangeMessage();
    }
}

void DeviceManager::run()
{
    while (! threadShouldExit())
    {
        m_loader.serviceAll();
        wait (100);
    }
}

void DeviceManager::unloadPlugins()
{
    // The thread stops cooperatively: it is woken from its wait and ends its pass.
    signalThreadShouldExit();
    notify();
    stopThread (200);
    m_loader.closePlugins();
}
} // namespace Linkora
