#pragma once

#include "PluginLoader.h"
#include "PluginServices.h"
#include "VornObjectPtr.h"

#include <juce_events/juce_events.h>
#include <vector>

namespace Linkora
{
/**
    Owner of the device plug-ins and of the list of attached devices. The plug-ins report
    device arrival, removal and errors to it; every change of the list is broadcast to the
    message thread. Its "device-manager" thread gives every plug-in its service call.
*/
class DeviceManager : public juce::Thread, public juce::ChangeBroadcaster, private DeviceEventHandler
{
public:
    /** The one device manager, created on first use (message thread). */
    static DeviceManager* getInstance();
    static void deleteInstance();

    /** Loads the plug-ins from the program's own folder; true when at least one loaded. */
    bool loadPlugins();
    /** The same from a given folder. */
    bool loadPlugins (const juce::File& folder);

    /** Number of attached devices (any thread). */
    int getNumDevices() const;

    /** The class name of the only attached device; empty unless exactly one is attached. */
    juce::String getCurrentDeviceName() const;

    /** Sets "plugin.escape-hatch" in every plug-in module. */
    void setPluginEscapeHatch (bool flag) { m_loader.setPluginEscapeHatch (flag); }

    /** Shutdown: stops the thread (cooperatively) and closes every plug-in module. */
    void unloadPlugins();

    void run() override;

private:
    DeviceManager();
    ~DeviceManager() override;

    void handleDeviceEvent (VornObject_I* device, int event, VornAttributeSet_I* info) override;

    PluginServices m_services;
    PluginLoader m_loader { m_services };
    juce::CriticalSection m_listLock;
    std::vector<VornObjectPtr<VornObject_I>> m_devices;

    friend struct std::default_delete<DeviceManager>;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceManager)
};
} // namespace Linkora
