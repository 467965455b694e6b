// The battery indicator: the level rule, and which of the theme's images each level draws.

#include "AttachedDeviceTest.h"
#include "UiTestSupport.h"
#include "ui/toolkit/BatteryIndicator.h"
#include "ui/toolkit/ThemeRegistry.h"
#include "ui/toolkit/VornTheme.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Linkora::Test
{
namespace
{
// Every pixel gets the same opaque colour, so the inked pixels of such an image number exactly
// width times height, which the drawing tests count on.
juce::Image solid (juce::Colour colour, int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    image.clear (image.getBounds(), colour);
    return image;
}

/** Images of distinct colours and sizes, the widest and the tallest not the same one. */
std::vector<juce::Image> levelImages (int count)
{
    // With count 5 the widths are 10, 16, 12, 13, 14 and the heights 8, 8, 13, 8, 8, so image 1 is
    // the widest and image 2 the tallest. The red value 40 * i + 20 fits a juce::uint8 up to i = 5
    // (220); a seventh image would wrap round.
    std::vector<juce::Image> images;
    for (int i = 0; i < count; ++i)
        images.push_back (solid (juce::Colour ((juce::uint8) (40 * i + 20), 100, 200), 10 + (i == 1 ? 6 : i), 8 + (i == 2 ? 5 : 0)));
    return images;
}

// gtest runs SetUp and TearDown around each test. Indicators are locals of the test body, so they
// are destroyed before TearDown destroys the registry their theme came from.
class BatteryIndicatorTest : public ::testing::Test
{
protected:
    void SetUp() override { buildThemeRegistry(); }
    void TearDown() override { destroyThemeRegistry(); }

    const VornTheme& theme() { return *findTheme ("torvane"); }

    /** The indicator reading `level` (a test source). */
    std::unique_ptr<BatteryIndicator> indicatorReading (unsigned int& level)
    {
        // The level is captured by reference: a test assigns the variable and calls refresh() to
        // have it read. The variable must therefore outlive the indicator.
        return std::make_unique<BatteryIndicator> (theme(), [&level] { return level; });
    }

    // Calls paint() directly on a canvas of the indicator's current size, so no window is needed.
    // Any setImages() call has to come first, because it changes that size.
    static juce::Image painted (BatteryIndicator& indicator)
    {
        return paintInto (indicator.getWidth(), indicator.getHeight(), [&] (juce::Graphics& g) { indicator.paint (g); });
    }
};

// Each row goes straight to the static rule, without a device or a theme. Valid levels are 0 to 4.
// With no usable reading a band or a charging device gives 0, while another device that is not
// charging gives 4.
TEST (BatteryLevelRule, ReadingsGiveTheLevelShown)
{
    constexpr auto none = std::nullopt;  // not reported, or not readable
    struct Case
    {
        bool band, charging;
        std::optional<unsigned int> currentLevel, currentPercent;
        unsigned int expected;
    } const cases[] = {
        { true, false, 3, none, 3 },         // the first-generation band reports its level as is
        { true, false, 0, 76, 0 },           // a level comes before the percentage
        { true, false, 7, none, 0 },         // out of range: empty, not a crash or a blank
        { true, false, none, none, 0 },
        { true, false, 7, 76, 3 },           // out of range, but the percentage says how full
        { false, false, 2, none, 2 },        // not charging: the level it reports
        { false, false, none, 58, 2 },       // or its percentage as a level
        { false, false, none, none, 4 },     // not charging and nothing reported: full
        { false, true, 2, none, 2 },         // charging: its level
        { false, true, none, 88, 4 },
        { false, true, 88, none, 0 },        // a percentage where the level belongs is no level
        { false, true, none, none, 0 },
        { false, false, none, 101, 4 },      // a percentage out of range is none either
    };
    // An optional cannot be streamed as it is, so a failure message prints 999 for a reading that
    // was absent.
    for (const auto& c : cases)
        EXPECT_EQ (BatteryIndicator::levelFromReadings (c.band, c.charging, c.currentLevel, c.currentPercent), c.expected)
            << "band " << c.band << " charging " << c.charging << " level " << c.currentLevel.value_or (999) << " percent "
            << c.currentPercent.value_or (999);
}

// The expected values are the percentage divided by 20 without remainder, held at 4: 58 gives 2,
// 79 gives 3, and 100 would give 5 but stays at 4. The device counts as charging, so a missing
// reading would give 0 and the rows expecting 4 can get it from the percentage alone.
TEST (BatteryLevelRule, PercentagesGiveFiveEvenSteps)
{
    const std::pair<unsigned int, unsigned int> steps[] = { { 0, 0 },   { 19, 0 }, { 20, 1 }, { 39, 1 }, { 40, 2 }, { 58, 2 },
                                                            { 64, 3 }, { 76, 3 }, { 79, 3 }, { 80, 4 }, { 88, 4 }, { 100, 4 } };
    for (const auto& [percent, level] : steps)
        EXPECT_EQ (BatteryIndicator::levelFromReadings (false, true, std::nullopt, percent), level) << percent << " %";
}

TEST_F (BatteryIndicatorTest, WithoutASingleDeviceNothingIsDrawn)
{
    EXPECT_FALSE (BatteryIndicator::getBatteryLevel (nullptr).has_value());
    BatteryIndicator indicator (theme(), [] { return BatteryIndicator::getBatteryLevel (nullptr); });
    indicator.refresh();
    EXPECT_FALSE (indicator.isValid());
    EXPECT_EQ (countInkedPixels (painted (indicator)), 0) << "no battery, not an empty one";

    // A device that goes takes its level with it.
    std::optional<unsigned int> level = 3u;
    // This source returns the optional itself, so one indicator can be taken from a known level to
    // no level at all.
    BatteryIndicator shown (theme(), [&level] { return level; });
    EXPECT_TRUE (shown.refresh());
    EXPECT_GT (countInkedPixels (painted (shown)), 0);
    level.reset();
    // Losing the level counts as a change, so refresh() returns true here. A source that throws is
    // treated differently: the last level then stays.
    EXPECT_TRUE (shown.refresh());
    EXPECT_FALSE (shown.isValid());
    EXPECT_EQ (countInkedPixels (painted (shown)), 0);
}

TEST_F (BatteryIndicatorTest, EachLevelDrawsItsOwnImageAndNothingBeforeTheFirstRead)
{
    unsigned int level = 0;
    auto indicator = indicatorReading (level);
    const auto images = levelImages (5);
    // Replaces the theme's own images and resizes the indicator to hold any of the new ones: 16
    // wide because of image 1, 13 high because of image 2.
    indicator->setImages (images);
    EXPECT_EQ (indicator->getWidth(), 16) << "as wide as the widest image";
    EXPECT_EQ (indicator->getHeight(), 13) << "as tall as the tallest image";

    // The source would already answer 0, but it has not been asked. An unread level must stay
    // distinct from level 0, which has an image of its own.
    EXPECT_FALSE (indicator->isValid());
    EXPECT_EQ (countInkedPixels (painted (*indicator)), 0) << "nothing is drawn before a level was read";

    for (unsigned int i = 0; i < 5; ++i)
    {
        level = i;
        indicator->refresh();
        const auto picture = painted (*indicator);
        const auto& expected = images[i];
        // Clipping to the image's own bounds at (0, 0) checks that it is drawn in the top left
        // corner. The count after it checks that the rest stays blank: level 0 inks 10 * 8 = 80 of
        // the 16 * 13 = 208 pixels.
        EXPECT_TRUE (samePixels (picture.getClippedImage (expected.getBounds()), expected)) << "level " << i;
        EXPECT_EQ (countInkedPixels (picture), expected.getWidth() * expected.getHeight()) << "level " << i << " unscaled";
    }
}

TEST_F (BatteryIndicatorTest, AThemeWithFewerImagesDrawsNothingForTheMissingLevels)
{
    unsigned int level = 2;
    auto indicator = indicatorReading (level);
    // Three images cover levels 0 to 2. Levels 3 and 4 are still accepted and reported by
    // getLevel(), so painting has to cope with a level that has no image.
    indicator->setImages (levelImages (3));
    indicator->refresh();
    EXPECT_GT (countInkedPixels (painted (*indicator)), 0);
    for (unsigned int missing : { 3u, 4u })
    {
        level = missing;
        indicator->refresh();
        EXPECT_EQ (indicator->getLevel(), missing);
        EXPECT_EQ (countInkedPixels (painted (*indicator)), 0) << "level " << missing;
    }

    // An empty list must shrink the indicator to nothing, not leave it at the size of the earlier
    // images.
    indicator->setImages ({});
    EXPECT_EQ (indicator->getBounds().getWidth(), 0);
    EXPECT_EQ (indicator->getBounds().getHeight(), 0);
}

TEST_F (BatteryIndicatorTest, OnlyAChangedLevelRepaintsAndAFailedReadKeepsTheLevel)
{
    unsigned int level = 1;
    bool failing = false;
    // One source plays both parts: it returns the level until the flag is set, then throws in
    // place of answering.
    BatteryIndicator indicator (theme(), [&] {
        if (failing)
            throw std::runtime_error ("device gone");
        return level;
    });
    // The step from no level to the first one is a change too, so the first refresh() returns
    // true.
    EXPECT_TRUE (indicator.refresh());
    EXPECT_FALSE (indicator.refresh()) << "the same level again";
    level = 3;
    EXPECT_TRUE (indicator.refresh());

    failing = true;
    // The exception must not leave refresh(). Nothing changed, so it returns false, and level 3
    // remains valid and shown.
    EXPECT_FALSE (indicator.refresh());
    EXPECT_TRUE (indicator.isValid());
    EXPECT_EQ (indicator.getLevel(), 3u);
}

TEST_F (BatteryIndicatorTest, ThemesWithoutBatteriesGiveAnEmptyIndicator)
{
    unsigned int level = 4;
    BatteryIndicator indicator (*findTheme ("zyl"), [&level] { return level; });
    // Level 4 is read successfully, so the zero width and the invalid image come from the theme
    // having no battery images, not from a missing level.
    indicator.refresh();
    EXPECT_EQ (indicator.getWidth(), 0);
    EXPECT_FALSE (indicator.getShownImage().isValid());
}
} // namespace

/** A plug-in device that says which class of device it is, as the real plug-ins do. */
class ClassedPluginDevice : public FakePluginDevice
{
public:
    // The base always gets "torvane", whatever class name is passed, so devices made here differ
    // in what getClassName() returns.
    explicit ClassedPluginDevice (const char* className) : FakePluginDevice ("torvane"), m_className (className) {}
    const char* getClassName() const override { return m_className; }

private:
    // Keeps the pointer, not a copy of the text, so the name must outlive the device. The tests
    // pass string literals, which do.
    const char* m_className;
};

// Gives these tests their own group name on top of the attached-device fixture. It builds no theme
// registry, so a test that needs themes must do that itself.
class BatteryLevelOfADevice : public AttachedDeviceTest
{
};

TEST_F (BatteryLevelOfADevice, ReadFromTheAttachedDevicesOwnAttributes)
{
    struct Case
    {
        const char* what;
        const char* className;
        // An empty optional means the attribute is never set on the device, which is not the same
        // as reporting false or 0.
        std::optional<bool> charging;
        std::optional<unsigned int> level, percent;
        unsigned int shown;
    } const cases[] = {
        { "band, level 3", "Torvane", std::nullopt, 3u, std::nullopt, 3u },
        { "band of another letter case", "TORVANE", false, 2u, std::nullopt, 2u },
        { "band without a level", "Torvane", std::nullopt, std::nullopt, std::nullopt, 0u },
        { "band with a level out of range", "Torvane", std::nullopt, 9u, std::nullopt, 0u },
        { "watch charging, level 1", "Kestrow", true, 1u, std::nullopt, 1u },
        { "watch charging at 88 %", "Kestrow", true, std::nullopt, 88u, 4u },
        { "watch not charging, level 1", "Kestrow", false, 1u, std::nullopt, 1u },
        { "wrist unit at 58 %", "Dalrit", std::nullopt, std::nullopt, 58u, 2u },
        { "watch reporting nothing: full", "Kestrow", false, std::nullopt, std::nullopt, (unsigned int) BatteryIndicator::levelCount - 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto plugin = VornObjectPtr<FakePluginDevice>::adopt (new ClassedPluginDevice (c.className));
        // Attributes are set before attach(), so the device already carries its readings when the
        // manager first hands it out.
        if (c.charging)
            plugin->setAttributeFromBoolean ("device.battery.chargeState", *c.charging, VornAccess_All);
        if (c.level)
            plugin->setAttributeFromUInteger ("device.battery.currentLevel", *c.level, VornAccess_All);
        if (c.percent)
            plugin->setAttributeFromUInteger ("device.battery.currentPercent", *c.percent, VornAccess_All);
        attach (plugin);
        EXPECT_EQ (BatteryIndicator::getBatteryLevel (manager->getCurrentDevice().get()), std::optional<unsigned int> (c.shown));
        // Each row needs its device to be the single one attached. Left in place, it would make
        // the next row a case of several devices, which has no level.
        detach();
    }
}

// Several devices at once: none of them is the one whose battery the window would show.
TEST_F (BatteryLevelOfADevice, NoneWhileNoSingleDeviceIsAttached)
{
    for (const char* className : { "Torvane", "Torvane SE" })
    {
        auto plugin = VornObjectPtr<FakePluginDevice>::adopt (new ClassedPluginDevice (className));
        // Both devices report a valid level 3, so an empty result can come from there being two of
        // them, not from a missing reading.
        plugin->setAttributeFromUInteger ("device.battery.currentLevel", 3, VornAccess_All);
        attach (plugin);
    }
    EXPECT_FALSE (BatteryIndicator::getBatteryLevel (manager->getCurrentDevice().get()).has_value());
}

// Each family's picture at two charges, charging and not, as the window draws it with the
// family's theme: the image of the level the device reports. LINKORA_PICTURES_DIR keeps them.
TEST_F (BatteryLevelOfADevice, EachFamilyShowsItsChargeChargingOrNot)
{
    buildThemeRegistry();
    // The destructor destroys the registry however the test body is left. Declared ahead of the
    // loops, it runs after the indicators and theme references inside them are gone.
    struct ThemeRegistryEnd
    {
        ~ThemeRegistryEnd() { destroyThemeRegistry(); }
    } themeRegistryEnd;

    const struct
    {
        const char* className;
        const char* theme;
    } families[] = { { "Torvane", "torvane" }, { "Torvane SE", "torvane" }, { "Sarkel", "torvane" },
                     { "Kestrow", "original" }, { "Dalrit", "original" },    { "zylbase", "zyl" } };
    // As the simulated devices report them: the charge in percent and the level beside it.
    const struct
    {
        // The two readings agree, as 88 / 20 gives 4 and 30 / 20 gives 1, so the expected level is
        // the same whichever of them is used.
        unsigned int percent, level;
    } charges[] = { { 88, 4 }, { 30, 1 } };

    for (const auto& family : families)
        for (const auto& charge : charges)
            for (const bool charging : { true, false })
            {
                // For example "torvane-se-88-charging". The name labels failures and, after
                // "battery-", names the kept picture, so it must differ for each combination.
                const juce::String name = juce::String (family.className).replace (" ", "-").toLowerCase() + "-"
                                          + juce::String (charge.percent) + (charging ? "-charging" : "-not-charging");
                SCOPED_TRACE (name);
                auto plugin = VornObjectPtr<FakePluginDevice>::adopt (new ClassedPluginDevice (family.className));
                plugin->setAttributeFromBoolean ("device.battery.chargeState", charging, VornAccess_All);
                plugin->setAttributeFromUInteger ("device.battery.currentPercent", charge.percent, VornAccess_All);
                plugin->setAttributeFromUInteger ("device.battery.currentLevel", charge.level, VornAccess_All);
                attach (plugin);

                const VornTheme& theme = *findTheme (family.theme);
                BatteryIndicator indicator (theme, [this] { return BatteryIndicator::getBatteryLevel (manager->getCurrentDevice().get()); });
                indicator.refresh();
                EXPECT_EQ (indicator.getLevel(), charge.level);
                const auto images = theme.getBatteryImages();
                // A theme without battery images leaves the indicator zero pixels wide. Painting
                // is then skipped and an invalid image stands for "nothing drawn".
                const auto picture = indicator.getWidth() > 0 ? paintInto (indicator.getWidth(), indicator.getHeight(),
                                                                           [&] (juce::Graphics& g) { indicator.paint (g); })
                                                              : juce::Image();
                // The theme's image is converted to ARGB so that both sides of the comparison have
                // the same pixel format. A theme that has images needs one for each level used
                // here, as they are indexed by level.
                if (images.empty())
                    EXPECT_FALSE (picture.isValid()) << "a theme without batteries draws none";
                else
                    EXPECT_TRUE (samePixels (picture.getClippedImage (images[charge.level].getBounds()),
                                             images[charge.level].convertedToFormat (juce::Image::ARGB)));
                if (picture.isValid())
                    keepPicture (picture, "battery-" + name);
                detach();
            }
}
} // namespace Linkora::Test
