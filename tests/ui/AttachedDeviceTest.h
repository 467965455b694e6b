#pragma once

// A fixture for widgets that read the attached device: fake plug-in devices arrive and go
// through the device manager's own notification, as a plug-in reports them.

#include "FakePluginDevice.h"
#include "ProgramLog.h"
#include "TestSupport.h"
#include "core/Log.h"
#include "core/Options.h"
#include "devices/DeviceManager.h"
#include "models/BasicDeviceModel.h"

#include <gtest/gtest.h>
#include <vector>

namespace Linkora::Test
{
class AttachedDeviceTest : public DataHomeTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (openProgramLog (dataHome));
        for (const char* product : { "torvane", "kestrow" })
            DeviceManager::registerDeviceClass (product, [product] (VornDevice_I* d) {
                return new BasicDeviceModel (d, product, "device_name_torvane_png");
            });
        manager = DeviceManager::getInstance();
    }

    void TearDown() override
    {
        while (! attached.empty())
            detach();
        // The list's last change message goes out before the manager does.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        DeviceManager::deleteInstance();
        closeLog();
        Options::deleteInstance();
    }

    /** The device arrives; the list's change message is delivered. */
    void attach (const VornObjectPtr<FakePluginDevice>& device)
    {
        device->retain();  // passes to the device list with the event
        manager->getServices().deviceEventNotify (device.get(), VornDeviceEvent_Attached, nullptr);
        attached.push_back (device);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    /** The last device to arrive goes. */
    void detach()
    {
        auto device = attached.back();
        attached.pop_back();
        device->retain();  // the receiver releases the plug-in's reference
        manager->getServices().deviceEventNotify (device.get(), VornDeviceEvent_Removed, nullptr);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    DeviceManager* manager = nullptr;
    std::vector<VornObjectPtr<FakePluginDevice>> attached;
};
} // namespace Linkora::Test
