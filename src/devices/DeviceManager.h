#pragma once

#include "Device.h"
#include "PluginLoader.h"
#include "PluginServices.h"
#include "VornObjectPtr.h"

#include <juce_events/juce_events.h>
#include <atomic>
#include <functional>
#include <vector>

namespace Linkora
{
/**
    Owner of the device plug-ins and of the list of attached devices.

    The plug-ins report device arrival, removal and errors to it (on their own threads);
    each arrival becomes an object of the matching device-model class. Every change of the
    list is broadcast to the message thread: JUCE passes no changed object, so listeners ask
    getCurrentDevice or getDevice for what is attached now instead of holding a pointer
    that may be gone. The "device-manager" thread gives every plug-in its service call and
    then polls every device for attach and command time-outs.
*/
class DeviceManager : public juce::Thread, public juce::ChangeBroadcaster, private DeviceEventHandler, private juce::Timer
{
public:
    /** Builds the device object of one device type from the plug-in's device object; the
        device takes over the reference it is given (a model constructor that throws gives it
        back through the device base's destructor). */
    using DeviceFactory = std::function<Device* (VornDevice_I*)>;

    /** The device types in the order they are matched (product names, any letter case). */
    static const juce::StringArray& getDeviceTypes();

    /** Registers the device-model class of a type (start-up, before plug-ins load). */
    static void registerDeviceClass (const juce::String& type, DeviceFactory factory);

    /** The one device manager, created on first use (message thread). */
    static DeviceManager* getInstance();
    static DeviceManager* getInstanceWithoutCreating();
    /** Shutdown: unloads the plug-ins when that has not happened, deletes the manager (plug-in
        objects first, then the devices) and waits up to pendingDestroyWaitMs for devices
        whose destruction had to wait for their thread. Never kills a thread. */
    static void deleteInstance();

    /** Bounds of the shutdown waits. */
    static constexpr int pendingDestroyWaitMs = 2000;
    static constexpr int managerStopGiveUpMs = 5000;
    /** How long, in all, unloadPlugins waits for the device threads once the plug-ins are closed. */
    static constexpr int deviceStopWaitMs = 2000;

    /** Loads the plug-ins from the program's own folder; true when at least one loaded. */
    bool loadPlugins();
    /** The same from a given folder. */
    bool loadPlugins (const juce::File& folder);

    /** The device at a list position, or null (any thread). */
    VornObjectPtr<Device> getDevice (int index) const;
    /** The only attached device; null unless exactly one is attached (any thread). */
    VornObjectPtr<Device> getCurrentDevice() const;
    int getNumDevices() const;
    /** The class name of the only attached device; empty otherwise. */
    juce::String getCurrentDeviceName() const;
    /** True while a removal is under way: the removed device is marked detached first and its
        link records are written after, so whoever replaces or reads back the state store
        waits for this too (any thread). */
    bool isRemovingDevice() const { return m_removalsUnderway.load() > 0; }

    /** Sets "plugin.escape-hatch" in every plug-in module. */
    void setPluginEscapeHatch (bool flag) { m_loader.setPluginEscapeHatch (flag); }

    /** The services object the plug-ins were given. */
    PluginServices& getServices() { return m_services; }

    /** Shutdown (once): stops every device thread and this thread (cooperatively, each wait
        bounded), then closes every plug-in module and waits up to deviceStopWaitMs for the
        device threads that were still inside a plug-in call. Devices stay in the list until
        the manager is deleted. */
    void unloadPlugins();

    /** How long the message thread waits before it starts the device-manager thread again
        when no thread could be had. */
    static constexpr int threadStartRetryMs = 2000;

    /** Starts the device-manager thread (message thread, after loadPlugins). When no thread
        can be had, that is logged and the message thread tries again every threadStartRetryMs
        until it runs (or the plug-ins are unloaded); false then. */
    bool startWatching();

    /** The device-manager thread: service each plug-in and poll every device, every 100 ms. */
    void run() override;

    /** One pass of the thread's loop (tests drive it directly). */
    void serviceOnce();

private:
    DeviceManager();
    ~DeviceManager() override;

    void handleDeviceEvent (VornObject_I* device, int event, VornAttributeSet_I* info) override;
    void addDevice (VornObject_I* pluginDevice);
    void removeDevice (VornObject_I* pluginDevice);
    void setDeviceError (VornObject_I* pluginDevice, VornAttributeSet_I* info);
    void pollDevices();
    /** The retry of startWatching. */
    void timerCallback() override;

    PluginServices m_services;
    PluginLoader m_loader { m_services };
    juce::CriticalSection m_listLock;
    std::vector<VornObjectPtr<Device>> m_devices;
    std::atomic<int> m_removalsUnderway { 0 };
    bool m_unloaded = false;  // message thread only

    friend struct std::default_delete<DeviceManager>;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceManager)
};
} // namespace Linkora
