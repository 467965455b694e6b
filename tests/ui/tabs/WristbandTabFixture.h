#pragma once

// The wristband tabs against a fake band in the device manager, with the controller's
// pending changes as a plain mask. Every seeded attribute starts clean, so a test sees
// whether a tab wrote anything (the attribute set marks each write dirty).

#include "../SuiteSkin.h"
#include "FakePluginDevice.h"
#include "ProgramLog.h"
#include "TestSupport.h"
#include "core/Log.h"
#include "core/Options.h"
#include "devices/DeviceManager.h"
#include "models/BasicDeviceModel.h"
#include "ui/screens/tabs/UserInfoChanges.h"
#include "ui/toolkit/ThemeRegistry.h"
#include "ui/toolkit/VornFonts.h"

#include <gtest/gtest.h>

namespace Linkora::Test
{
/** The controller's pending user-information changes, recorded. */
struct RecordedUserInfo : UserInfoChanges
{
    void add (juce::uint32 flags) override { mask |= flags; }
    juce::uint32 pending() const override { return mask; }
    void remove (juce::uint32 flags) override { mask &= ~flags; }
    void clearFailure() override { ++failuresCleared; }
    juce::uint32 mask = 0;
    int failuresCleared = 0;
};

class WristbandTabTest : public SkinnedSuite<DataHomeTest>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (openProgramLog (dataHome));
        DeviceManager::registerDeviceClass ("torvane", [] (VornDevice_I* d) {
            return new BasicDeviceModel (d, "Torvane", "device_name_torvane_png");
        });
        DeviceManager::registerDeviceClass ("torvanese", [] (VornDevice_I* d) {
            return new BasicDeviceModel (d, "Torvane SE", "device_name_torvane_png");
        });
        UserInfoChanges::set (&userInfo);
    }

    void TearDown() override
    {
        UserInfoChanges::set (nullptr);
        unplug();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        DeviceManager::deleteInstance();
        closeLog();
        Options::deleteInstance();
    }

    /** Plugs in a band of that product ("torvane" or "torvanese"). */
    void plugIn (const char* product = "torvane")
    {
        fake = VornObjectPtr<FakePluginDevice>::adopt (new FakePluginDevice (product));
        fake->retain();  // passes to the device list with the event
        DeviceManager::getInstance()->getServices().deviceEventNotify (fake.get(), VornDeviceEvent_Attached, nullptr);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        ASSERT_NE (DeviceManager::getInstance()->getCurrentDevice(), nullptr);
    }

    /** The band goes. */
    void unplug()
    {
        if (fake == nullptr)
            return;
        fake->retain();  // the receiver releases the plug-in's reference
        DeviceManager::getInstance()->getServices().deviceEventNotify (fake.get(), VornDeviceEvent_Removed, nullptr);
        fake = nullptr;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    /** Attribute values as the band has them before the tab looks: not written by anyone. */
    void seed (const char* key, const char* text) { fake->setAttributeFromText (key, text, false, VornAccess_All); }
    void seed (const char* key, bool value) { fake->setAttributeFromBoolean (key, value, false, VornAccess_All); }
    void seedUInt (const char* key, unsigned int value) { fake->setAttributeFromUInteger (key, value, false, VornAccess_All); }
    void seedSInt (const char* key, int value) { fake->setAttributeFromSInteger (key, value, false, VornAccess_All); }

    juce::String text (const char* key) { return DeviceManager::getInstance()->getCurrentDevice()->getAttributeAsString (key); }
    unsigned int uint (const char* key)
    {
        unsigned int value = 0;
        fake->getAttributeAsUInteger (key, &value);
        return value;
    }
    int sint (const char* key)
    {
        int value = 0;
        fake->getAttributeAsSInteger (key, &value);
        return value;
    }
    bool written (const char* key) { return fake->isDirty (key); }

    RecordedUserInfo userInfo;
    VornObjectPtr<FakePluginDevice> fake;
};
/** Clicks a button and lets the messages its click posts be delivered. */
inline void clickAndDeliver (juce::Button& button)
{
    button.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
}

} // namespace Linkora::Test
