// The text and image components: links that open only web pages, wrapped and marked text,
// scaled images and the themed tooltip bubble.

#include "StateRecordingUserInterface.h"
#include "UiTestSupport.h"
#include "core/ResourceRegistry.h"
#include "ui/toolkit/FormattedText.h"
#include "ui/toolkit/GlyphClipWatch.h"
#include "ui/toolkit/ImageComponent.h"
#include "ui/toolkit/LineWithLink.h"
#include "ui/toolkit/MultilineTextComponent.h"
#include "ui/toolkit/ThemeRegistry.h"
#include "ui/toolkit/VornTheme.h"
#include "ui/toolkit/VornTout.h"

#include <gtest/gtest.h>

namespace Linkora::Test
{
namespace
{
/** Records the addresses the program would hand to the desktop's browser. */
struct BrowserRecordingUserInterface : StateRecordingUserInterface
{
    // Notes the address and reports success, so a test sees what would have been opened while no
    // browser starts.
    bool launchInBrowser (const juce::String& url) override
    {
        opened.add (url);
        return true;
    }
    // In the order of the calls. A test that checks several addresses clears it between them.
    juce::StringArray opened;
};

// Puts the recorder in place of the program's user interface for the length of each test, so that
// a click on a link ends in `ui.opened`.
class LineWithLinkTest : public ::testing::Test
{
protected:
    void SetUp() override { setUserInterface (&ui); }
    // `ui` is a member and dies with the fixture, so the global pointer to it has to be cleared
    // here.
    void TearDown() override { setUserInterface (nullptr); }

    // The same sentence every time, with only the link's address changing, so a difference between
    // cases comes from the address alone.
    static std::unique_ptr<LineWithLink> line (const juce::String& url)
    {
        return std::make_unique<LineWithLink> ("help-line", "For more help visit", "or call us any day of the week.",
                                               juce::Font (14.0f), juce::Colours::grey, " ", url, "our support pages",
                                               juce::Font (14.0f), juce::Colours::blue, juce::Colours::red);
    }

    static void click (juce::Button& button)
    {
        // triggerClick() only posts a message. The click happens once the message loop runs, so
        // without the next line the checks would come before it.
        button.triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    BrowserRecordingUserInterface ui;
};

// Each address is judged twice, by a real click and by isWebAddress(), so the two cannot drift
// apart. The refused ones cover other schemes, plain paths and names, an empty address, a web
// scheme without a host and an address with a blank in it.
TEST_F (LineWithLinkTest, OnlyWebAddressesReachTheBrowser)
{
    struct Case
    {
        const char* address;
        bool opens;
    } const cases[] = {
        { "http://127.0.0.1/help", true },
        { "https://127.0.0.1/help?topic=laps", true },
        { "HTTPS://127.0.0.1/", true },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "/usr/bin/xterm", false },
        { "xterm", false },
        { "", false },
        { "http://", false },
        { "http:///etc/passwd", false },
        { "ftp://127.0.0.1/file", false },
        { "https://127.0.0.1/a b", false },
    };
    for (const auto& c : cases)
    {
        // The recorder outlives the loop's turns. Without this, an address opened earlier would be
        // counted for a later case.
        ui.opened.clear();
        auto sentence = line (c.address);
        click (sentence->getLink());
        EXPECT_EQ (ui.opened.size(), c.opens ? 1 : 0) << c.address;
        EXPECT_EQ (WebLink::isWebAddress (c.address), c.opens) << c.address;
    }
}

// Counts clicks, to show that the listener was called exactly once and not merely that the browser
// was left alone.
struct CountingListener : juce::Button::Listener
{
    int clicks = 0;
    void buttonClicked (juce::Button*) override { ++clicks; }
};

TEST_F (LineWithLinkTest, ALinkListenerTakesTheClickInsteadOfTheBrowser)
{
    auto sentence = line ("https://127.0.0.1/help");
    CountingListener listener;
    sentence->setLinkListener (&listener);
    click (sentence->getLink());
    EXPECT_EQ (listener.clicks, 1);
    EXPECT_TRUE (ui.opened.isEmpty());
    // `listener` is declared after `sentence` and so is destroyed first. It is taken off here, or
    // the link would be left with a pointer to a dead object.
    sentence->getLink().removeListener (&listener);
}

TEST_F (LineWithLinkTest, ResizingWrapsTheSentenceAroundTheLink)
{
    auto sentence = line ("https://127.0.0.1/help");
    sentence->setSize (600, 100);
    // At 600 pixels the sentence is taken to fit on one line, and this height is the measure for
    // the narrow layout below.
    const int oneLine = sentence->getLaidOutHeight();
    EXPECT_GT (oneLine, 0);
    EXPECT_EQ (sentence->getLink().getParentComponent(), sentence.get());
    EXPECT_LT (sentence->getLink().getY(), oneLine) << "the link sits on the first line";

    sentence->setSize (120, 100);
    // Two pixels of slack for rounding: if one line is 17 high, the wrapped text must be more than
    // 32.
    EXPECT_GT (sentence->getLaidOutHeight(), 2 * oneLine - 2) << "a narrow line wraps";
    EXPECT_LE (sentence->getLaidOutWidth(), 120);
    EXPECT_EQ (sentence->getLink().getParentComponent(), sentence.get());

    // A forced line height is kept by every layout.
    sentence->setLineHeight (30);
    // One pixel taller than before on purpose: a component given the size it already has is not
    // laid out again, and the forced height would not be put to the test.
    sentence->setSize (120, 101);
    EXPECT_EQ (sentence->getLineHeight(), 30);
}

//==============================================================================
TEST (ImageComponent, ScalesEmbeddedImagesToItsFixedWidth)
{
    const char* name = "tv_tooltip_top_png";
    const auto original = getResourceImage (name);
    ASSERT_TRUE (original.isValid());

    // The width of the image given to the constructor becomes the fixed width, and later images
    // are scaled to it.
    ImageComponent scaled (juce::Image (juce::Image::ARGB, 100, 10, true));
    EXPECT_EQ (scaled.getFixedWidth(), 100);
    scaled.setImage (name);
    EXPECT_EQ (scaled.getWidth(), 100);
    // The height follows the original's proportions and is cut, not rounded: an original of 300 by
    // 50 would give 16.67, so 16.
    EXPECT_EQ (scaled.getHeight(), (int) (100.0 / original.getWidth() * original.getHeight()));
    EXPECT_EQ (scaled.getImage().getWidth(), 100);

    // Built from a null image, which has no width to fix.
    ImageComponent natural (juce::Image {});
    natural.setImage (name);
    EXPECT_EQ (natural.getBounds().getWidth(), original.getWidth()) << "no fixed width: its own size";
    EXPECT_EQ (natural.getBounds().getHeight(), original.getHeight());

    // A null name and an unknown one must both empty the component. On the first pass it still
    // holds the image from above, so this also shows that the old picture is dropped.
    for (const char* missing : { static_cast<const char*> (nullptr), "no_such_image_png" })
    {
        scaled.setImage (missing);
        EXPECT_EQ (scaled.getWidth(), 0);
        EXPECT_EQ (scaled.getHeight(), 0);
        EXPECT_FALSE (scaled.getImage().isValid());
    }
}

TEST (ImageComponent, DrawsItsImageUnscaledAtTheCorner)
{
    juce::Image image (juce::Image::ARGB, 200, 50, true);
    image.clear ({ 0, 0, 200, 50 }, juce::Colours::orange);
    ImageComponent component (image);
    EXPECT_EQ (component.getWidth(), 200);
    EXPECT_EQ (component.getHeight(), 50);
    // The canvas is exactly as large as the image, so any shift or scaling would change some
    // pixel.
    EXPECT_TRUE (samePixels (paintInto (200, 50, [&] (juce::Graphics& g) { component.paint (g); }), image));
    component.setImageObject ({});
    EXPECT_EQ (component.getWidth(), 0);
}

//==============================================================================
TEST (MultilineTextComponent, IsAsTallAsItsWrappedLines)
{
    const juce::String text ("Charge the band for two hours before its first sync, then wear it all day.");
    MultilineTextComponent wide (text, 2000);
    MultilineTextComponent narrow (text, 120);
    EXPECT_EQ (narrow.getWidth(), 120);
    EXPECT_GT (wide.getHeight(), 0);
    EXPECT_GE (narrow.getHeight(), 3 * wide.getHeight()) << "several lines at a narrow width";

    // The canvas reaches 20 rows below the component's own height, so that text running over would
    // be seen. The last check leaves out the first 4 of those rows and looks at the other 16.
    const auto picture = paintInto (120, narrow.getHeight() + 20, [&] (juce::Graphics& g) { narrow.paint (g); });
    EXPECT_GT (countInkedPixels (picture, { 0, 0, 120, narrow.getHeight() }), 0);
    EXPECT_EQ (countInkedPixels (picture, { 0, narrow.getHeight() + 4, 120, 16 }), 0) << "nothing drawn below its height";
}

//==============================================================================
/** The run texts joined without their blanks: what the reader sees, word for word. */
juce::String wordsOf (const std::vector<FormattedText::Run>& runs)
{
    // Wrapping may split a text into more runs and leave blanks at the line ends. With the blanks
    // removed, only lost, doubled or reordered letters make a difference.
    juce::String all;
    for (const auto& run : runs)
        all << run.text.removeCharacters (" ");
    return all;
}

TEST (FormattedText, AMarkedRunStaysOnTheLineWhenItFits)
{
    // The opening and closing marks differ in case on purpose: both must be recognised, and
    // neither may show up in a run's text.
    FormattedText text ("Walk <RED>ten thousand</red> steps", 1000);
    const auto runs = text.layOutRuns();
    ASSERT_EQ (runs.size(), 3u);
    EXPECT_FALSE (runs[0].marked);
    EXPECT_TRUE (runs[1].marked);
    EXPECT_EQ (runs[1].text, "ten thousand");
    EXPECT_FALSE (runs[2].marked);
    EXPECT_EQ (runs[1].y, runs[0].y) << "one line";
    EXPECT_EQ (runs[2].y, runs[0].y);
    EXPECT_GT (runs[1].x, runs[0].x);
    EXPECT_GT (runs[2].x, runs[1].x);
}

TEST (FormattedText, AMarkedRunNearTheEdgeWrapsWithoutLosingAWord)
{
    const juce::String marked ("one two three four five six seven eight");
    FormattedText text ("Some words first then <red>" + marked + "</red> and the end", 200);
    float height = 0.0f;
    const auto runs = text.layOutRuns (&height);
    EXPECT_EQ (wordsOf (runs), ("Some words first then " + marked + " and the end").removeCharacters (" "));
    // The component's height is the laid-out height cut to whole pixels.
    EXPECT_EQ (text.getHeight(), (int) height);
    EXPECT_GT (runs.back().y, runs.front().y) << "it went on to another line";

    // An unclosed mark makes the rest marked; no mark makes it all normal.
    FormattedText open ("plain <red>marked to the end", 1000);
    ASSERT_EQ (open.layOutRuns().size(), 2u);
    EXPECT_TRUE (open.layOutRuns()[1].marked);
    FormattedText none ("nothing marked", 1000);
    ASSERT_EQ (none.layOutRuns().size(), 1u);
    EXPECT_FALSE (none.layOutRuns()[0].marked);
}

//==============================================================================
TEST (VornTout, TheThemeSizesAndPlacesTheBubble)
{
    // The registry must exist before findTheme(). The inner block makes sure the bubble, which was
    // given a reference to a theme, is gone before the themes are destroyed.
    buildThemeRegistry();
    {
        const auto& theme = *findTheme ("torvane");
        juce::Component parent;
        parent.setSize (400, 300);
        VornTout tip ("Your band counts steps while you wear it.", theme);
        parent.addAndMakeVisible (tip);
        EXPECT_EQ (tip.getWidth(), getResourceImage ("tv_tooltip_top_png").getWidth());
        EXPECT_GT (tip.getHeight(), 2 * VornTout::textInset);

        tip.placeAt ({ 50, 20 });
        EXPECT_FALSE (tip.isArrowFlipped());
        EXPECT_GT (tip.getY(), 20) << "below its anchor";

        // Only 10 pixels remain to the right of this anchor and below it, so the bubble must turn
        // upwards and still keep inside the parent's 400 by 300.
        tip.placeAt ({ 390, 290 });
        EXPECT_TRUE (tip.isArrowFlipped()) << "no room below: above, arrow down";
        EXPECT_LT (tip.getBottom(), 300);
        EXPECT_LE (tip.getRight(), 400);

        const auto picture = paintInto (tip.getWidth(), tip.getHeight(), [&] (juce::Graphics& g) { tip.paint (g); });
        EXPECT_GT (countInkedPixels (picture), tip.getWidth() * tip.getHeight() / 2);
    }
    destroyThemeRegistry();
}

TEST (VornTout, JapaneseWithoutBlanksWrapsInsideTheBubble)
{
    buildThemeRegistry();
    {
        // No blank to break at: the skin's rules break between the characters.
        VornTout tip (juce::String::fromUTF8 ("バンドは身に着けている間に歩数を数え、同期するたびにVornNetへ送ります。"),
                      *findTheme ("torvane"));
        const auto area = tip.getTextArea();
        // Takes the place of an image as the drawing target and counts the glyphs drawn and those
        // cut off by the clip region.
        GlyphClipWatch watch (tip.getLocalBounds());
        {
            juce::Graphics g (watch);
            // Narrows the clip from the whole bubble to its text area, so a glyph that strays into
            // the border counts as cut.
            g.reduceClipRegion (area);
            tip.paint (g);
        }
        // The sentence has 39 characters. Without this check, a bubble that drew no text would
        // pass the next one, having cut nothing.
        EXPECT_GT (watch.getGlyphsDrawn(), 30);
        EXPECT_EQ (watch.getGlyphsCut(), 0) << "glyphs beyond the bubble's text area";
        EXPECT_GE (area.getHeight(), 2 * (int) tip.getFont().getHeight()) << "sized for more than one line";
    }
    destroyThemeRegistry();
}
} // namespace
} // namespace Linkora::Test
