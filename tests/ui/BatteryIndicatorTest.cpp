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
juce::Image solid (juce::Colour colour, int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    image.clear (image.getBounds(), colour);
    return image;
}

/** Images of distinct colours and sizes, the widest and the tallest not the same one. */
std::vector<juce::Image> levelImages (int count)
{
    std::vector<juce::Image> images;
    for (int i = 0; i < count; ++i)
        images.push_back (solid (juce::Colour ((juce::uint8) (40 * i + 20), 100, 200), 10 + (i == 1 ? 6 : i), 8 + (i == 2 ? 5 : 0)));
    return images;
}

class BatteryIndicatorTest : public ::testing::Test
{
protected:
    void SetUp() override { buildThemeRegistry(); }
    void TearDown() override { destroyThemeRegistry(); }

    const VornTheme& theme() { return *findTheme ("torvane"); }

    /** The indicator reading `level` (a test source). */
    std::unique_ptr<BatteryIndicator> indicatorReading (unsigned int& level)
    {
        return std::make_unique<BatteryIndicator> (theme(), [&level] { return level; });
    }

    static juce::Image painted (BatteryIndicator& indicator)
    {
        return paintInto (indicator.getWidth(), indicator.getHeight(), [&] (juce::Graphics& g) { indicator.paint (g); });
    }
};

TEST (BatteryLevelRule, ReadingsGiveTheLevelShown)
{
    constexpr unsigned int unreadable = BatteryIndicator::levelCount;  // what a failed read yields
    struct Case
    {
        bool band, charging;
        unsigned int currentLevel, expected;
    } const cases[] = {
        { true, false, 3, 3 },            // the first-generation band reports its level as is
        { true, false, 0, 0 },
        { true, false, 7, 0 },            // out of range: empty, not a crash or a blank
        { true, false, unreadable, 0 },
        { false, false, 2, 4 },           // not charging (or no charge state): full
        { false, true, 2, 2 },            // charging: its level
        { false, true, 9, 0 },
        { false, true, unreadable, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (BatteryIndicator::levelFromReadings (c.band, c.charging, c.currentLevel), c.expected)
            << "band " << c.band << " charging " << c.charging << " level " << c.currentLevel;
}

TEST_F (BatteryIndicatorTest, WithoutADeviceTheLevelIsEmpty)
{
    EXPECT_EQ (BatteryIndicator::getBatteryLevel (nullptr), 0u);
    BatteryIndicator indicator (theme(), [] { return BatteryIndicator::getBatteryLevel (nullptr); });
    indicator.refresh();
    ASSERT_TRUE (indicator.isValid());
    EXPECT_EQ (indicator.getLevel(), 0u);
    EXPECT_TRUE (samePixels (painted (indicator).getClippedImage ({ 0, 0, theme().getBatteryImages()[0].getWidth(),
                                                                     theme().getBatteryImages()[0].getHeight() }),
                             theme().getBatteryImages()[0].convertedToFormat (juce::Image::ARGB)))
        << "the emptiest image of the theme";
}

TEST_F (BatteryIndicatorTest, EachLevelDrawsItsOwnImageAndNothingBeforeTheFirstRead)
{
    unsigned int level = 0;
    auto indicator = indicatorReading (level);
    const auto images = levelImages (5);
    indicator->setImages (images);
    EXPECT_EQ (indicator->getWidth(), 16) << "as wide as the widest image";
    EXPECT_EQ (indicator->getHeight(), 13) << "as tall as the tallest image";

    EXPECT_FALSE (indicator->isValid());
    EXPECT_EQ (countInkedPixels (painted (*indicator)), 0) << "nothing is drawn before a level was read";

    for (unsigned int i = 0; i < 5; ++i)
    {
        level = i;
        indicator->refresh();
        const auto picture = painted (*indicator);
        const auto& expected = images[i];
        EXPECT_TRUE (samePixels (picture.getClippedImage (expected.getBounds()), expected)) << "level " << i;
        EXPECT_EQ (countInkedPixels (picture), expected.getWidth() * expected.getHeight()) << "level " << i << " unscaled";
    }
}

TEST_F (BatteryIndicatorTest, AThemeWithFewerImagesDrawsNothingForTheMissingLevels)
{
    unsigned int level = 2;
    auto indicator = indicatorReading (level);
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

    indicator->setImages ({});
    EXPECT_EQ (indicator->getBounds().getWidth(), 0);
    EXPECT_EQ (indicator->getBounds().getHeight(), 0);
}

TEST_F (BatteryIndicatorTest, OnlyAChangedLevelRepaintsAndAFailedReadKeepsTheLevel)
{
    unsigned int level = 1;
    bool failing = false;
    BatteryIndicator indicator (theme(), [&] {
        if (failing)
            throw std::runtime_error ("device gone");
        return level;
    });
    EXPECT_TRUE (indicator.refresh());
    EXPECT_FALSE (indicator.refresh()) << "the same level again";
    level = 3;
    EXPECT_TRUE (indicator.refresh());

    failing = true;
    EXPECT_FALSE (indicator.refresh());
    EXPECT_TRUE (indicator.isValid());
    EXPECT_EQ (indicator.getLevel(), 3u);
}

TEST_F (BatteryIndicatorTest, ThemesWithoutBatteriesGiveAnEmptyIndicator)
{
    unsigned int level = 4;
    BatteryIndicator indicator (*findTheme ("zyl"), [&level] { return level; });
    indicator.refresh();
    EXPECT_EQ (indicator.getWidth(), 0);
    EXPECT_FALSE (indicator.getShownImage().isValid());
}
} // namespace

/** A plug-in device that says which class of device it is, as the real plug-ins do. */
class ClassedPluginDevice : public FakePluginDevice
{
public:
    explicit ClassedPluginDevice (const char* className) : FakePluginDevice ("torvane"), m_className (className) {}
    const char* getClassName() const override { return m_className; }

private:
    const char* m_className;
};

class BatteryLevelOfADevice : public AttachedDeviceTest
{
};

TEST_F (BatteryLevelOfADevice, ReadFromTheAttachedDevicesOwnAttributes)
{
    struct Case
    {
        const char* what;
        const char* className;
        std::optional<bool> charging;
        std::optional<unsigned int> level;
        unsigned int shown;
    } const cases[] = {
        { "band, level 3", "Torvane", std::nullopt, 3u, 3u },
        { "band of another letter case", "TORVANE", false, 2u, 2u },
        { "band without a level", "Torvane", std::nullopt, std::nullopt, 0u },
        { "band with a level out of range", "Torvane", std::nullopt, 9u, 0u },
        { "watch charging, level 1", "Kestrow", true, 1u, 1u },
        { "watch not charging: full", "Kestrow", false, 1u, (unsigned int) BatteryIndicator::levelCount - 1 },
        { "watch without a charge state: full", "Kestrow", std::nullopt, 1u, (unsigned int) BatteryIndicator::levelCount - 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto plugin = VornObjectPtr<FakePluginDevice>::adopt (new ClassedPluginDevice (c.className));
        if (c.charging)
            plugin->setAttributeFromBoolean ("device.battery.chargeState", *c.charging, VornAccess_All);
        if (c.level)
            plugin->setAttributeFromUInteger ("device.battery.currentLevel", *c.level, VornAccess_All);
        attach (plugin);
        EXPECT_EQ (BatteryIndicator::getBatteryLevel (manager->getCurrentDevice().get()), c.shown);
        detach();
    }
}
} // namespace Linkora::Test
