#pragma once

// A fixture for the watch's tabs: the real watch model over a fake plug-in device, the real
// themes, and readers of what the tabs wrote into the device's attributes.

#include "../SuiteSkin.h"
#include "../AttachedDeviceTest.h"
#include "models/Kestrow.h"
#include "ui/toolkit/ThemeRegistry.h"
#include "ui/toolkit/VornFonts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace Linkora::Test
{
class WatchTabTest : public SkinnedSuite<AttachedDeviceTest>
{
protected:
    void SetUp() override
    {
        AttachedDeviceTest::SetUp();
        DeviceManager::registerDeviceClass ("kestrow", [] (VornDevice_I* d) -> Device* { return new Kestrow (d); });
    }

    const VornTheme* theme() const { return findTheme ("original"); }

    /** The watch arrives with the attributes `prepare` gives it (firmware C261 unless set). */
    void plugIn (const std::function<void (FakePluginDevice&)>& prepare = {})
    {
        watch = VornObjectPtr<FakePluginDevice>::adopt (new FakePluginDevice ("kestrow"));
        watch->setAttributeFromText ("device.firmware.version", "C261", VornAccess_All);
        if (prepare)
            prepare (*watch);
        attach (watch);
        ASSERT_NE (manager->getCurrentDevice(), nullptr);
    }

    std::optional<juce::uint32> readUnsigned (const char* key) const
    {
        unsigned int value = 0;
        return watch->getAttributeAsUInteger (key, &value) == VornResult_Success ? std::optional<juce::uint32> (value) : std::nullopt;
    }
    std::optional<bool> readBoolean (const char* key) const
    {
        bool value = false;
        return watch->getAttributeAsBoolean (key, &value) == VornResult_Success ? std::optional<bool> (value) : std::nullopt;
    }
    std::optional<double> readReal (const char* key) const
    {
        double value = 0;
        return watch->getAttributeAsReal (key, &value) == VornResult_Success ? std::optional<double> (value) : std::nullopt;
    }
    juce::String readText (const char* key) const
    {
        const auto device = manager->getCurrentDevice();
        return device != nullptr ? device->getAttributeAsString (key, {}) : juce::String();
    }

    /** Delivers the asynchronous change messages of combo boxes. */
    static void deliverMessages() { juce::MessageManager::getInstance()->runDispatchLoopUntil (30); }

    /** The child of that component name, anywhere below `parent`. */
    template <typename Type = juce::Component>
    static Type* find (juce::Component& parent, const juce::String& name)
    {
        for (auto* child : parent.getChildren())
        {
            if (child->getName() == name)
                if (auto* found = dynamic_cast<Type*> (child))
                    return found;
            if (auto* below = find<Type> (*child, name))
                return below;
        }
        return nullptr;
    }

    VornObjectPtr<FakePluginDevice> watch;
};
} // namespace Linkora::Test
