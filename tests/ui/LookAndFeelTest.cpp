/*
 * Checks a look and feel in two ways: by asking it for measurements (column layouts, widths,
 * heights, fonts) and by painting widgets into images whose pixels are then counted or compared.
 * The two fixtures each hold a language and a look and feel, and their helpers turn a text and a
 * few flags into an image, so a test reads as a comparison of pictures. Pictures are mostly
 * compared with each other rather than with stored ones. Some tests change state shared by the
 * whole process, such as the bell ringer, the default look and the resource registry, and put it
 * back before they end.
 */
#include "UiTestSupport.h"
#include "core/ResourceRegistry.h"
#include "platform/SystemBell.h"
#include "ui/toolkit/VornFonts.h"
#include "ui/toolkit/VornLookAndFeel.h"
#include "ui/toolkit/VornSkinImages.h"

#include <gtest/gtest.h>
#include <vector>

namespace Linkora
{
namespace
{
using Test::countDifferentPixels;
using Test::countInkedPixels;
using Test::paintInto;
using Test::samePixels;
using Test::ScopedLanguage;
using Test::ScopedTestLog;
using Column = VornLookAndFeel::TabColumn;

//==============================================================================
// Columns of a text cut at its tabs: stop i places column i; -1 (or no stop) ends the list,
// and whatever text is left becomes one column after the previous one.
struct TabCase
{
    const char* name;
    const char* text;
    // Offsets from the box's left edge. A negative one other than -1 gives the column's right edge
    // instead: with the box at x 24, a stop of 120 starts a column at 144 and -200 ends one at
    // 224.
    std::vector<int> stops;
    std::vector<std::tuple<const char*, int, int, bool>> columns;  // text, left, right (0: box right), right-aligned
};

// A beep must be heard: it rings the display's bell, not a bell character on standard output
// that nobody reads, and it rings once a beep, from any component in the program's look.
TEST (VornLookAndFeel, AlertSoundRingsTheDisplaysBell)
{
    int rings = 0;
    // Setting a ringer hands back the one before it, which is kept so that it can be reinstalled
    // below.
    auto previous = Platform::setBellRinger ([&rings] { ++rings; });
    VornLookAndFeel look;
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    // The label has no look of its own and no parent, so it falls back to the default look set
    // above.
    juce::Label anyWidget;
    testing::internal::CaptureStdout();
    juce::LookAndFeel::getDefaultLookAndFeel().playAlertSound();
    anyWidget.getLookAndFeel().playAlertSound();
    const auto written = testing::internal::GetCapturedStdout();
    // The default look must be cleared while the local it points to is still alive.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    Platform::setBellRinger (std::move (previous));
    // One ring came through the default look and one through the label.
    EXPECT_EQ (rings, 2);
    EXPECT_EQ (written.find ('\a'), std::string::npos);
}

TEST (VornLookAndFeel, TabStopsSplitTextIntoColumns)
{
    // The box's right edge is 24 + 300 = 324, which is what a right of 0 in the table stands for.
    const juce::Rectangle<int> box (24, 1, 300, 20);
    const juce::Font font (juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::plain);
    // Measured with its trailing blank: a column without a left stop of its own begins one blank
    // after the previous text.
    const int mon = font.getStringWidth ("Mon ");

    // In the -1 case "Mon" starts at 24 + 10 = 34, the -1 ends the list so that 250 is never used,
    // and the remaining "5 km\t30 min" becomes one column with its tab turned into a blank.
    const TabCase cases[] {
        { "no stops: one column, tabs as blanks", "Mon\t5 km", {}, { { "Mon 5 km", 24, 0, false } } },
        { "left stops", "Mon\t5 km", { 0, 120 }, { { "Mon", 24, 0, false }, { "5 km", 144, 0, false } } },
        { "right-aligned column ends at minus the stop", "Mon\t5 km", { 0, -200 },
          { { "Mon", 24, 0, false }, { "5 km", 24 + mon, 224, true } } },
        { "the list ends at -1: the rest is one column", "Mon\t5 km\t30 min", { 10, -1, 250 },
          { { "Mon", 34, 0, false }, { "5 km 30 min", 34 + mon, 0, false } } },
        { "more stops than columns", "Mon", { 0, 100, 200 }, { { "Mon", 24, 0, false } } },
        { "empty text draws nothing", "", { 0, 100 }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Array<int> stops;
        for (int s : c.stops)
            stops.add (s);
        const auto columns = VornLookAndFeel::layoutTabbedText (c.text, box, stops, font);
        // A fatal check, because the loop below indexes the expected columns by the actual count.
        ASSERT_EQ (columns.size(), c.columns.size());
        for (size_t i = 0; i < columns.size(); ++i)
        {
            const auto& [text, left, right, rightAligned] = c.columns[i];
            EXPECT_EQ (columns[i].text, text);
            EXPECT_EQ (columns[i].area.getX(), left);
            EXPECT_EQ (columns[i].area.getRight(), right == 0 ? box.getRight() : right);
            EXPECT_EQ (columns[i].area.getY(), box.getY());
            EXPECT_EQ (columns[i].area.getHeight(), box.getHeight());
            EXPECT_EQ (columns[i].justification,
                       rightAligned ? juce::Justification::centredRight : juce::Justification::centredLeft);
        }
    }
}

TEST (VornLookAndFeel, TabStopsTravelOnTheComponent)
{
    juce::ComboBox box;
    EXPECT_TRUE (VornLookAndFeel::getTabStops (&box).isEmpty());
    EXPECT_TRUE (VornLookAndFeel::getTabStops (nullptr).isEmpty());
    VornLookAndFeel::setTabStops (box, { 0, -150, -1 });
    // The list comes back whole, with the -1 still in it: it is the layout that stops there, not
    // the storing.
    EXPECT_EQ (VornLookAndFeel::getTabStops (&box), juce::Array<int> ({ 0, -150, -1 }));
}

//==============================================================================
/** A combo box painted with the look and feel, fonts built for English. */
class ComboBoxPainting : public ::testing::Test
{
protected:
    // Lends the box the fixture's look for the length of one snapshot. What the tests read from
    // the box afterwards is therefore read without that look.
    juce::Image paint (juce::ComboBox& box)
    {
        box.setLookAndFeel (&lookAndFeel);
        box.setSize (220, 34);
        auto image = box.createComponentSnapshot (box.getLocalBounds(), false);
        box.setLookAndFeel (nullptr);
        return image;
    }

    juce::Image paintWithItem (const juce::String& text, const juce::Array<int>& stops = {})
    {
        juce::ComboBox box;
        box.addItem (text, 1);
        // The item has to be selected for the box to show any text; no listener needs to hear of
        // it.
        box.setSelectedId (1, juce::dontSendNotification);
        VornLookAndFeel::setTabStops (box, stops);
        return paint (box);
    }

    // Declared before the look and feel, because members are built in order and the language must
    // be set when the look is constructed.
    ScopedLanguage language { "en" };
    VornLookAndFeel lookAndFeel;
};

// A two-line item shows its first line in the menu and its second in the box.
TEST_F (ComboBoxPainting, BoxShowsThePartAfterTheLineFeed)
{
    const auto twoLines = paintWithItem ("Monday, 12 March\nMon");
    EXPECT_TRUE (samePixels (twoLines, paintWithItem ("Mon")));
    // Guards the check above, which would also pass if the box drew no text at all.
    EXPECT_FALSE (samePixels (twoLines, paintWithItem ("Monday, 12 March")));
}

TEST_F (ComboBoxPainting, BoxDrawsColumnsAtItsTabStops)
{
    // Text starts 15 px into the box; the second column at stop 140.
    const juce::Rectangle<int> secondColumn (15 + 140, 0, 40, 34);
    const auto withStops = paintWithItem ("Mon\t5", { 0, 140 });
    const auto without = paintWithItem ("Mon\t5");
    const auto plainBox = paintWithItem ("Mon");

    EXPECT_GT (countDifferentPixels (withStops, plainBox, secondColumn), 10);
    // Without stops the tab is just a blank, so the "5" follows "Mon" directly and ends well to
    // the left of x 155.
    EXPECT_EQ (countDifferentPixels (without, plainBox, secondColumn), 0);
}

// A disabled box is drawn at opacity 0.6 and its text colour carries the same alpha.
TEST_F (ComboBoxPainting, DisabledBoxIsDrawnAtSixTenths)
{
    juce::ComboBox enabled, disabled;
    disabled.setEnabled (false);
    const auto on = paint (enabled);
    const auto off = paint (disabled);

    // The two boxes were painted with the same look yet differ here, so the faded colour belongs
    // to the box itself. 0.6 of 255 is 153.
    EXPECT_EQ (enabled.findColour (juce::ComboBox::textColourId), VornLookAndFeel::colourTextGrey);
    EXPECT_EQ (disabled.findColour (juce::ComboBox::textColourId).getAlpha(), 153);
    // The band above the text: the box's own drawing, not the text over it.
    int opaque = 0;
    // Only pixels that are fully opaque in the enabled box are compared, since a half-transparent
    // edge pixel would fade to something other than 153.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < on.getWidth(); ++x)
            if (on.getPixelAt (x, y).getAlpha() == 255)
            {
                ++opaque;
                EXPECT_NEAR (off.getPixelAt (x, y).getAlpha(), 153, 1) << x << "," << y;
            }
    // The band has 220 x 6 = 1320 pixels; this makes sure the loop really compared a good share of
    // them.
    EXPECT_GT (opaque, 500);
}

TEST_F (ComboBoxPainting, WidthMakesRoomForTheWidestItemAndTheButton)
{
    const auto right = hasResource (SkinImages::dropdownRight) ? getResourceImage (SkinImages::dropdownRight).getWidth() : 30;
    juce::ComboBox box;
    // An empty box still gets a least width: with the fallback of 30 for the button that is max
    // (48, 61) = 61.
    EXPECT_EQ (VornLookAndFeel::getComboBoxWidth (box), std::max (48, right + 31));

    box.addItem ("km", 1);
    box.addItem ("Kilometres per hour", 2);
    box.addItem ("Every day of the week\nDaily", 3);  // the box shows "Daily"
    const int widest = VornFonts::m_gothamMedium12b->getStringWidth ("Kilometres per hour");
    // The long first line of the third item must not count, or the box would come out wider than
    // its shown texts need. With a button of 30 the second term wins, giving widest + 61.
    EXPECT_EQ (VornLookAndFeel::getComboBoxWidth (box), std::max (widest + 48, widest + right + 31));
}

//==============================================================================
class PopupMenuPainting : public ::testing::Test
{
protected:
    // Takes highlighted before active, while the drawing call wants active first; keep the two
    // apart when adding flags.
    juce::Image paintItem (const juce::String& text, bool highlighted, bool active = true, bool ticked = false)
    {
        return paintInto (200, 22, [&] (juce::Graphics& g) {
            lookAndFeel.drawPopupMenuItem (g, { 0, 0, 200, 22 }, false, active, highlighted, ticked, false, text, {},
                                           nullptr, nullptr);
        });
    }

    ScopedLanguage language { "en" };
    VornLookAndFeel lookAndFeel;
};

TEST_F (PopupMenuPainting, ItemShowsThePartBeforeTheLineFeed)
{
    EXPECT_TRUE (samePixels (paintItem ("Monday, 12 March\nMon", false), paintItem ("Monday, 12 March", false)));
    EXPECT_FALSE (samePixels (paintItem ("Monday, 12 March\nMon", false), paintItem ("Mon", false)));
}

TEST_F (PopupMenuPainting, HighlightFillsTheItemAndSeparatorIsALine)
{
    const auto highlighted = paintItem ("Mon", true);
    // x 5 lies left of the check column and the text, so the pixel shows the plain fill.
    EXPECT_EQ (highlighted.getPixelAt (5, 10), VornLookAndFeel::colourMenuHighlight);
    EXPECT_EQ (highlighted.getPixelAt (0, 10).getAlpha(), 0);  // one pixel in from each side

    const auto separator = paintInto (200, 10, [&] (juce::Graphics& g) {
        lookAndFeel.drawPopupMenuItem (g, { 0, 0, 200, 10 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
    });
    EXPECT_EQ (separator.getPixelAt (100, 5), juce::Colour (187, 187, 187));
    // As many inked pixels as the image is wide: a single row from edge to edge.
    EXPECT_EQ (countInkedPixels (separator), 200);
}

TEST_F (PopupMenuPainting, InactiveItemIsFaded)
{
    const auto active = paintItem ("Mon", false);
    const auto inactive = paintItem ("Mon", false, false);
    // Letter edges are blended, so only the strongest pixel of each picture tells the opacity the
    // text was drawn with.
    int maxActive = 0, maxInactive = 0;
    for (int y = 0; y < active.getHeight(); ++y)
        for (int x = 0; x < active.getWidth(); ++x)
        {
            maxActive = std::max (maxActive, (int) active.getPixelAt (x, y).getAlpha());
            maxInactive = std::max (maxInactive, (int) inactive.getPixelAt (x, y).getAlpha());
        }
    EXPECT_EQ (maxActive, 255);
    // About three tenths of 255.
    EXPECT_NEAR (maxInactive, 76, 1);
}

TEST_F (PopupMenuPainting, TickedItemShowsACheckEvenWithoutItsImage)
{
    // The strip from x 13 to 24, which an unticked item leaves empty.
    const juce::Rectangle<int> checkColumn (13, 0, 11, 22);
    EXPECT_EQ (countInkedPixels (paintItem ("Mon", false), checkColumn), 0);
    EXPECT_GT (countInkedPixels (paintItem ("Mon", false, true, true), checkColumn), 5);
}

struct SizeCase
{
    int standardHeight;
    int expectedHeight;
};

TEST_F (PopupMenuPainting, SeparatorSizeIsHalfTheStandardHeight)
{
    // Zero and negative heights mean none was given and yield 10. Otherwise the height is halved
    // and rounded down: 21 gives 10, 30 gives 15.
    for (const auto c : { SizeCase { 0, 10 }, SizeCase { -4, 10 }, SizeCase { 21, 10 }, SizeCase { 30, 15 } })
    {
        SCOPED_TRACE (c.standardHeight);
        int width = 0, height = 0;
        lookAndFeel.getIdealPopupMenuItemSize ({}, true, c.standardHeight, width, height);
        EXPECT_EQ (width, 50);
        EXPECT_EQ (height, c.expectedHeight);
    }
}

// A menu that no combo box widens must still be wide enough for its longest item.
TEST_F (PopupMenuPainting, ItemIsWideEnoughForItsText)
{
    const juce::String text ("Check for software updates");
    int width = 0, height = 0;
    lookAndFeel.getIdealPopupMenuItemSize (text, false, 0, width, height);
    const auto font = lookAndFeel.getPopupMenuFont();
    // The text needs 24 pixels before it and 4 after it.
    EXPECT_GE (width, 24 + font.getStringWidth (text) + 4);
    EXPECT_EQ (height, juce::roundToInt (font.getAscent()) + 8);
}

TEST_F (PopupMenuPainting, MenuWindowsHaveADropShadow)
{
    EXPECT_EQ (lookAndFeel.getMenuWindowFlags(), 256);
}

TEST (VornLookAndFeel, MenuFontIsTightenedForSomeCjkFaces)
{
    struct Case
    {
        const char* language;
        float kerning;
    };
    for (const auto c : { Case { "en", 0.0f }, Case { "zh_CN", -0.05f }, Case { "ko", -0.05f }, Case { "zh_TW", 0.0f } })
    {
        SCOPED_TRACE (c.language);
        ScopedLanguage language (c.language);
        // Built anew for each language, after the language is set.
        VornLookAndFeel lookAndFeel;
        EXPECT_FLOAT_EQ (lookAndFeel.getPopupMenuFont().getExtraKerningFactor(), c.kerning);
        EXPECT_FLOAT_EQ (lookAndFeel.getPopupMenuFont().getHeight(), VornFonts::m_gothamMedium12a->getHeight());
    }
}

//==============================================================================
// Scroll bars draw the theme's images when they are there and flat shapes when not.
TEST (VornLookAndFeel, ScrollBarDrawsWithOrWithoutItsImages)
{
    ScopedLanguage language ("en");
    VornLookAndFeel lookAndFeel;
    juce::ScrollBar bar (true);

    // The thumb starts at 50 and is 60 long, so rows 0 to 39 show the track alone and rows 60 to
    // 99 lie wholly within the thumb.
    const auto track = paintInto (20, 200, [&] (juce::Graphics& g) {
        lookAndFeel.drawScrollbar (g, bar, 0, 0, 20, 200, true, 50, 60, false, false);
    });
    EXPECT_GT (countInkedPixels (track, { 0, 0, 20, 40 }), 0);   // the track
    EXPECT_GT (countInkedPixels (track, { 0, 60, 20, 40 }), 0);   // the thumb

    // The toolkit numbers directions clockwise from up, so these are up and down, the two a
    // vertical bar uses.
    for (const auto direction : { 0, 2 })
    {
        const auto button = paintInto (15, 15, [&] (juce::Graphics& g) {
            lookAndFeel.drawScrollbarButton (g, bar, 15, 15, direction, true, false, false);
        });
        EXPECT_GT (countInkedPixels (button), 0) << "direction " << direction;
    }
}

TEST (VornLookAndFeel, ScrollBarButtonUsesItsImageAtTheRightEdge)
{
    // A red 6x4 arrow: the down arrow sits at the top, the up arrow at the bottom, both right.
    static juce::MemoryBlock png;
    // Encoded once per process. The block is static because the registry is handed a bare pointer
    // to its bytes.
    if (png.isEmpty())
    {
        juce::Image red (juce::Image::ARGB, 6, 4, true);
        red.clear (red.getBounds(), juce::Colours::red);
        // The stream trims the block to the written size when it is destroyed at the end of this
        // scope, so the size read below is exact.
        juce::MemoryOutputStream out (png, false);
        juce::PNGImageFormat().writeImageToStream (red, out);
    }
    // The skin's own arrows come back afterwards: the registry outlives the test, and a later
    // test of the same process reads them.
    struct Replaced
    {
        const char* name;
        const void* data = nullptr;
        size_t size = 0;
    };
    struct PutBack
    {
        std::vector<Replaced> items;
        // Runs after the look and feel declared further down is gone, and however the test is
        // left.
        ~PutBack()
        {
            for (const auto& item : items)
                registerResource (item.name, item.data, item.size);
        }
    } putBack;
    for (const char* name : { SkinImages::scrollbarDownArrowUp, SkinImages::scrollbarUpArrowUp })
    {
        Replaced original { name };
        // The current data must be looked up before the red arrow takes over its name.
        getResourceData (name, original.data, original.size);
        putBack.items.push_back (original);
        registerResource (name, png.getData(), png.getSize());
    }

    VornLookAndFeel lookAndFeel;
    juce::ScrollBar bar (true);
    const auto paint = [&] (int direction) {
        return paintInto (15, 15, [&] (juce::Graphics& g) {
            lookAndFeel.drawScrollbarButton (g, bar, 15, 15, direction, true, false, false);
        });
    };
    const auto down = paint (2);
    EXPECT_EQ (countInkedPixels (down), 24);
    // All 24 pixels (6 x 4) lie in the top right corner: 15 - 6 = 9 from the left. The up arrow
    // starts at row 15 - 4 = 11.
    EXPECT_EQ (countInkedPixels (down, { 9, 0, 6, 4 }), 24);
    const auto up = paint (0);
    EXPECT_EQ (countInkedPixels (up, { 9, 11, 6, 4 }), 24);
}
} // namespace
} // namespace Linkora
