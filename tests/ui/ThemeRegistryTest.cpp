#include "ui/toolkit/ThemeRegistry.h"
#include "ui/toolkit/Themes.h"
#include "ui/toolkit/VornLookAndFeel.h"

#include <gtest/gtest.h>

#include <set>

namespace Linkora
{
namespace
{
class ThemeRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override { buildThemeRegistry(); }
    void TearDown() override { destroyThemeRegistry(); }

    static VornTheme& theme (const char* name)
    {
        auto* found = findTheme (name);
        EXPECT_NE (found, nullptr) << name;
        return *found;
    }
};

// The registry holds one theme per look, found by the look's name in any letter case; which
// family wears which look is the device-family table's, so no kind or product names a theme.
TEST_F (ThemeRegistryTest, EachLookIsFoundByItsNameAndNoDeviceKindIs)
{
    const struct { const char* name; const char* theme; } looks[] = {
        { "original", "original" }, { "ORIGINAL", "original" }, { "torvane", "torvane" }, { "Torvane", "torvane" },
        { "zyl", "zyl" }, { waitingThemeName, "nodevice" },
    };
    for (const auto& row : looks)
    {
        SCOPED_TRACE (row.name);
        const auto* found = findTheme (row.name);
        ASSERT_NE (found, nullptr);
        EXPECT_EQ (found->getName(), row.theme);
    }

    for (const char* unknown : { "", "torvane2", "zyl base", "unknown", "kestrow", "dalrit", "torvane se", "torvanese", "sarkel", "zylbase" })
        EXPECT_EQ (findTheme (unknown), nullptr) << unknown;
}

TEST_F (ThemeRegistryTest, EachLookIsOneThemeAndRebuildingReplacesThem)
{
    std::set<VornTheme*> distinct;
    for (const auto& entry : themeRegistry())
        distinct.insert (entry.second);
    EXPECT_EQ (distinct.size(), 4u);
    EXPECT_EQ (themeRegistry().size(), 4u);

    // Building again deletes the first set and starts afresh.
    buildThemeRegistry();
    destroyThemeRegistry();
    EXPECT_EQ (findTheme ("torvane"), nullptr);
    EXPECT_TRUE (themeRegistry().empty());
}

TEST_F (ThemeRegistryTest, ColoursFollowTheirDefaults)
{
    auto& torvane = theme ("torvane");
    auto& original = theme ("original");
    auto& zyl = theme ("zyl");
    auto& none = theme ("default");

    EXPECT_EQ (torvane.themeColour54 ("kinex"), juce::Colour (169, 169, 169));
    EXPECT_EQ (torvane.themeColour54 ("date-time-field"), juce::Colour (89, 89, 89));
    EXPECT_EQ (original.themeColour54 ("kinex"), juce::Colour (89, 89, 89));
    EXPECT_EQ (torvane.themeColour (57), torvane.themeColour (56));
    for (const int n : { 49, 50, 51 })
        EXPECT_EQ (torvane.themeColour (n), torvane.themeColour (53)) << n;

    // Without colours of their own, 56 to 59 fall back to 29.
    for (auto* t : { &original, &none })
        for (const int n : { 56, 57, 58, 59 })
            EXPECT_EQ (t->themeColour (n), t->themeColour (29)) << t->getName() << " " << n;
    for (const int n : { 56, 57, 58, 59 })
        EXPECT_EQ (zyl.themeColour (n), juce::Colour (0x99000000)) << n;
    EXPECT_EQ (zyl.themeColour (49), juce::Colour (0xb2000000));
    EXPECT_EQ (original.themeColour (52), VornLookAndFeel::colourTextRed);
    EXPECT_EQ (torvane.themeColour (52), juce::Colour (0, 118, 220));
}

// The tabs ask for fonts and colours by name; the watch and shoe-sensor theme's named ones are
// known: its book face at 10, 11 and 18 pixels for labels, small print and titles, and its
// title, label, link and link-under-the-mouse colours.
TEST_F (ThemeRegistryTest, NamedFontsAndColoursAreTheRightNumberedOnes)
{
    auto& watch = theme ("original");
    const struct { const char* role; const juce::Font* font; float height; } fonts[] = {
        { "label", watch.getLabelFont(), 10.0f }, { "small", watch.getSmallFont(), 11.0f }, { "title", watch.getTitleFont(), 18.0f },
    };
    for (const auto& row : fonts)
    {
        SCOPED_TRACE (row.role);
        ASSERT_NE (row.font, nullptr);
        EXPECT_FLOAT_EQ (row.font->getHeight(), row.height);
        EXPECT_EQ (row.font->getTypefaceName(), fonts[0].font->getTypefaceName());
        EXPECT_FALSE (row.font->isBold());
    }
    const struct { const char* role; juce::Colour colour, expected; } colours[] = {
        { "title", watch.getTitleColour(), juce::Colour (89, 89, 89) },
        { "label", watch.getLabelColour(), juce::Colour (40, 40, 40) },
        { "link", watch.getLinkColour(), VornLookAndFeel::colourLinkGrey },
        { "link under the mouse", watch.getLinkOverColour(), VornLookAndFeel::colourTextRed },
    };
    for (const auto& row : colours)
        EXPECT_EQ (row.colour, row.expected) << row.role;

    // Every theme answers every name.
    for (const char* name : { "torvane", "original", "zyl", "default" })
        for (auto role : { ThemeFontRole::label, ThemeFontRole::small, ThemeFontRole::title, ThemeFontRole::heading,
                           ThemeFontRole::body, ThemeFontRole::note, ThemeFontRole::value, ThemeFontRole::caption,
                           ThemeFontRole::editor })
            EXPECT_NE (theme (name).fontFor (role), nullptr) << name << " " << (int) role;
}

// A widget or body given no theme wears the waiting window's, which is built when asked for
// before anybody built the registry; a theme that was given is kept.
TEST_F (ThemeRegistryTest, TheWaitingWindowsThemeIsTheOneDefault)
{
    auto* torvane = findTheme ("torvane");
    EXPECT_EQ (&defaultTheme(), findTheme (waitingThemeName));
    EXPECT_EQ (&themeOrDefault (nullptr), &defaultTheme());
    EXPECT_EQ (&themeOrDefault (torvane), torvane);

    destroyThemeRegistry();
    EXPECT_EQ (defaultTheme().getName(), "nodevice");
    EXPECT_EQ (&defaultTheme(), findTheme (waitingThemeName));
}

// The widgets ask by role for what they drew by number; a role on the wrong number would
// swap a toggle's on and off colours or give the spin cells a caption's face.
TEST_F (ThemeRegistryTest, WidgetRolesStandForTheirNumbers)
{
    const struct { ThemeFontRole role; int number; } fonts[] = {
        { ThemeFontRole::spinField, 24 }, { ThemeFontRole::radio, 15 }, { ThemeFontRole::checkBox, 16 }, { ThemeFontRole::tooltip, 13 },
    };
    for (const auto& row : fonts)
        EXPECT_EQ (VornTheme::fontNumberOf (row.role), row.number) << (int) row.role;
    const struct { ThemeColourRole role; int number; } colours[] = {
        { ThemeColourRole::spinField, 55 }, { ThemeColourRole::radioOff, 56 },    { ThemeColourRole::radioOn, 57 },
        { ThemeColourRole::checkBoxOff, 58 }, { ThemeColourRole::checkBoxOn, 59 },
    };
    for (const auto& row : colours)
        EXPECT_EQ (VornTheme::colourNumberOf (row.role), row.number) << (int) row.role;
}

// Tabs and the side navigation take their places from the theme by name.
TEST_F (ThemeRegistryTest, TabAndSideNavigationAreasByTheme)
{
    const struct { const char* name; juce::Rectangle<int> tabs, sideNav; } rows[] = {
        { "torvane", { 148, 0, 573, 329 }, { 0, 0, 145, 329 } },
        { "original", { 238, 0, 483, 329 }, { 0, 0, 230, 329 } },
        { "zyl", { 238, 0, 483, 329 }, { 0, 0, 230, 329 } },
        { "default", { 238, 0, 483, 329 }, { 0, 0, 230, 329 } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        EXPECT_EQ (theme (row.name).getTabArea(), row.tabs);
        EXPECT_EQ (theme (row.name).getSideNavArea(), row.sideNav);
    }
}

TEST_F (ThemeRegistryTest, EveryThemeHasEveryFontAndItsImages)
{
    for (const char* name : { "torvane", "original", "zyl", "default" })
    {
        SCOPED_TRACE (name);
        auto& t = theme (name);
        for (int n = 1; n <= 27; ++n)
        {
            const auto* font = t.themeFont (n);
            ASSERT_NE (font, nullptr) << n;
            EXPECT_GT (font->getHeight(), 0.0f) << n;
        }
        EXPECT_TRUE (t.getBodyImage().isValid());
        EXPECT_TRUE (t.getHeaderImage().isValid());
        // (the picture covers the whole window below the header, not only the body: checked
        // with the layout below)
        for (const char* kind : { "kinex", "date-time-field", "text" })
            EXPECT_TRUE (t.getFieldImages (kind).isComplete()) << kind;
        for (const auto& image : t.getArtProvider().getRadioImages())
            EXPECT_TRUE (image.isValid());
        for (const auto& image : t.getArtProvider().getCheckBoxImages())
            EXPECT_TRUE (image.isValid());
        for (const auto& pair : { t.getSpinUpImages(), t.getSpinDownImages() })
            EXPECT_TRUE (pair.first.isValid() && pair.second.isValid());
        for (const auto& image : t.getArtProvider().getFooterButtonImages ("MainWindow::help"))
            EXPECT_TRUE (image.isValid());
    }
    EXPECT_FALSE (theme ("torvane").getHeaderShadowImage().isValid());
    EXPECT_FALSE (theme ("default").getHeaderShadowImage().isValid());
    EXPECT_TRUE (theme ("original").getHeaderShadowImage().isValid());
    EXPECT_FALSE (theme ("default").hasDevice());
    ASSERT_NE (theme ("default").getCaptionComponent(), nullptr);
    EXPECT_EQ (theme ("default").getCaptionComponent()->getY(), 357);
}

TEST_F (ThemeRegistryTest, BatteriesOnlyWhereTheFamilyShowsOne)
{
    EXPECT_TRUE (theme ("zyl").getBatteryImages().empty());
    EXPECT_TRUE (theme ("default").getBatteryImages().empty());
    for (const char* name : { "torvane", "original" })
    {
        const auto batteries = theme (name).getBatteryImages();
        ASSERT_EQ (batteries.size(), 5u) << name;
        for (const auto& image : batteries)
            EXPECT_TRUE (image.isValid()) << name;
    }
}

TEST_F (ThemeRegistryTest, SideMenuIconsCoverTheFamilysKeysAndRefuseOthers)
{
    const struct { const char* theme; std::vector<const char*> keys; const char* foreign; } rows[] = {
        { "original", { "MainWindow::profile", "MainWindow::customize", "MainWindow::time-date", "MainWindow::laps", "MainWindow::calibrate" },
          "MainWindow::daily-goal" },
        { "torvane", { "MainWindow::profile", "MainWindow::customize", "MainWindow::time-date", "MainWindow::daily-goal" },
          "MainWindow::laps" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.theme);
        auto& t = theme (row.theme);
        for (const char* key : row.keys)
        {
            const auto icons = t.getArtProvider().getSideMenuIcons (key);
            EXPECT_TRUE (icons.first.isValid() && icons.second.isValid()) << key;
            EXPECT_TRUE (t.hasSideMenuIcons (key)) << key;
        }
        EXPECT_THROW (t.getArtProvider().getSideMenuIcons (row.foreign), std::out_of_range);
        EXPECT_FALSE (t.hasSideMenuIcons (row.foreign));
    }
}

TEST_F (ThemeRegistryTest, LayoutOfTheBodyAndTheSideNavigation)
{
    auto& torvane = theme ("torvane");
    auto& original = theme ("original");
    EXPECT_EQ (torvane.getBodyBounds(), juce::Rectangle<int> (148, 0, 573, 329));
    EXPECT_EQ (original.getBodyBounds(), juce::Rectangle<int> (238, 0, 483, 329));
    // The window paints the body picture under the whole window below its header: it covers
    // all of that, side navigation and footer included, so no seam of another tint shows.
    for (auto* body : { &torvane, &original, &theme ("zyl"), &theme ("default") })
        EXPECT_EQ (body->getBodyImage().getBounds(), juce::Rectangle<int> (0, 0, 721, 382)) << body->getName();
    EXPECT_EQ (torvane.getSideNavButtonSize(), juce::Point<int> (145, 60));
    EXPECT_EQ (original.getSideNavInset(), 4);
    EXPECT_EQ (torvane.getSideNavInset(), 46);
}
} // namespace
} // namespace Linkora
