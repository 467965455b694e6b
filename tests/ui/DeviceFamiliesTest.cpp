// The device-family table: every device type the program knows has its row, found by the
// model's kind name or by the plug-in's product name in any letter case; which look each
// family wears; and how a kind the table does not know is served.

#include "devices/DeviceManager.h"
#include "ui/screens/DeviceFamilies.h"
#include "ui/toolkit/ThemeRegistry.h"
#include "ui/toolkit/VornTheme.h"

#include <gtest/gtest.h>

#include <map>

namespace Linkora::Test
{
class DeviceFamiliesTest : public ::testing::Test
{
protected:
    void SetUp() override { buildThemeRegistry(); }
    void TearDown() override { destroyThemeRegistry(); }

    static juce::StringArray tabNames (const DeviceFamily& family, bool hasWorkoutLoop)
    {
        juce::StringArray names;
        for (const auto& entry : family.tabs (hasWorkoutLoop))
            names.add (entry.tabName);
        return names;
    }
};

// The configuration names a device by its product, the window by its model's kind: both must
// reach the same row, and the row its family's look.
TEST_F (DeviceFamiliesTest, EveryProductTheDeviceManagerKnowsHasARowAndALook)
{
    const std::map<juce::String, std::string> expectedLook {
        { "torvane", "torvane" }, { "torvanese", "torvane" }, { "sarkel", "torvane" },
        { "zylbase", "zyl" },     { "kestrow", "original" },  { "dalrit", "original" },
    };
    for (const auto& product : DeviceManager::getDeviceTypes())
    {
        SCOPED_TRACE (product);
        ASSERT_EQ (expectedLook.count (product), 1u) << "a product the device manager knows has no expected look here";
        const auto* family = DeviceFamilies::findProduct (product.toUpperCase());
        ASSERT_NE (family, nullptr);
        EXPECT_EQ (DeviceFamilies::findKind (family->kindName), family);
        EXPECT_EQ (&DeviceFamilies::ofKind (juce::String (family->kindName).toUpperCase()), family);
        const auto* theme = DeviceFamilies::themeFor (family->kindName);
        ASSERT_NE (theme, nullptr);
        EXPECT_EQ (theme->getName(), expectedLook.at (product));
    }
    EXPECT_EQ (DeviceFamilies::knownKinds().size(), (size_t) DeviceManager::getDeviceTypes().size());
    for (const char* unknown : { "", "torvane se", "unknown" })
        EXPECT_EQ (DeviceFamilies::findProduct (unknown), nullptr) << unknown;
}

// The window asks with the model's kind: the bands share a look, the watch and the shoe-sensor
// unit another; no device at all wears the waiting window's, and a product name is no kind.
TEST_F (DeviceFamiliesTest, KindsInAnyLetterCaseWearTheirFamilysLook)
{
    const struct
    {
        const char* kind;
        const char* look;
    } rows[] = {
        { "Torvane", "torvane" },   { "Torvane SE", "torvane" }, { "TORVANE SE", "torvane" }, { "Sarkel", "torvane" },
        { "Kestrow", "original" },  { "Dalrit", "original" },    { "Zylbase", "zyl" },        { "zylbase", "zyl" },
        { "", "nodevice" },         { "torvanese", "original" }, { "Vornwatch", "original" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.kind);
        const auto* theme = DeviceFamilies::themeFor (row.kind);
        ASSERT_NE (theme, nullptr);
        EXPECT_EQ (theme->getName(), row.look);
    }
    EXPECT_EQ (DeviceFamilies::themeFor ("Torvane"), DeviceFamilies::themeFor ("Torvane SE"));
    EXPECT_EQ (DeviceFamilies::themeFor ("Kestrow"), DeviceFamilies::themeFor ("Dalrit"));
}

// A set-up screen is what makes a band a band to the window: every wristband has one and wears
// the band's look, no other kind has one.
TEST_F (DeviceFamiliesTest, WristbandsAndOnlyWristbandsHaveASetUpScreen)
{
    for (const auto& family : DeviceFamilies::knownKinds())
    {
        SCOPED_TRACE (family.kindName);
        EXPECT_EQ (family.makeSetUpScreen != nullptr, family.isWristband);
        EXPECT_EQ (juce::String (family.themeName) == "torvane", family.isWristband);
        EXPECT_FALSE (family.isWristband && family.isCharger);
    }
}

// A kind the table does not know gets the shoe-sensor unit's body, tabs, look and words, but
// neither its sensors to count nor, having no product, a support page.
TEST_F (DeviceFamiliesTest, AnUnknownKindIsServedAsTheShoeSensorUnitWithoutItsSensors)
{
    const auto* shoeSensor = DeviceFamilies::findKind ("Dalrit");
    ASSERT_NE (shoeSensor, nullptr);
    EXPECT_TRUE (shoeSensor->hasSensorsToCalibrate);
    for (const char* unknown : { "", "Vornwatch", "torvanese" })
    {
        SCOPED_TRACE (unknown);
        EXPECT_EQ (DeviceFamilies::findKind (unknown), nullptr);
        const auto& other = DeviceFamilies::ofKind (unknown);
        EXPECT_NE (&other, shoeSensor);
        for (const bool loop : { false, true })
            EXPECT_EQ (tabNames (other, loop), tabNames (*shoeSensor, loop));
        EXPECT_EQ (other.makeBody, shoeSensor->makeBody);
        EXPECT_STREQ (other.themeName, shoeSensor->themeName);
        EXPECT_STREQ (other.statusTexts.uploaded, shoeSensor->statusTexts.uploaded);
        EXPECT_FALSE (other.hasSensorsToCalibrate);
        EXPECT_FALSE (other.isWristband || other.isCharger);
        EXPECT_EQ (other.help.page, nullptr);
    }
}
} // namespace Linkora::Test
