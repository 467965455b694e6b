// The status panel: each setter fully replaces what the last one showed, the two
// alternations take their turns in the right order and lengths, and a text and its button
// stand centred as one group or, when too wide, with the button pinned to the right. A passing
// text ends by itself only while no other setter replaced it.

#include "TestSupport.h"
#include "UiTestSupport.h"
#include "core/Language.h"
#include "ui/screens/main/StatusPanel.h"
#include "ui/toolkit/VornFonts.h"

#include <gtest/gtest.h>

namespace Linkora::Test
{
namespace
{
struct CountingListener : StatusPanelListener
{
    void statusButtonClicked() override { ++clicks; }
    void passingTextEnded() override { ++passingEnded; }
    int clicks = 0, passingEnded = 0;
};

class StatusPanelTest : public ::testing::Test
{
protected:
    StatusPanelTest() { panel.setSize (384, 32); }

    /** The children that show, by name. */
    juce::StringArray shown()
    {
        juce::StringArray names;
        if (panel.getTextLabel().isVisible())
            names.add ("text");
        if (panel.getButton().isVisible())
            names.add ("button");
        if (panel.getProgressLabel().isVisible())
            names.add ("progress");
        if (panel.getAlternatingLabel().isVisible())
            names.add ("alternate");
        if (panel.getProgressBar().isVisible())
            names.add ("bar");
        return names;
    }

    ScopedLanguage language { "en" };
    CountingListener listener;
    StatusPanel panel { listener };
};
} // namespace

// Whatever mode was running before, a setter shows exactly its own children, and only the
// alternating modes leave a turn running.
TEST_F (StatusPanelTest, EachSetterReplacesWhatTheLastOneShowed)
{
    struct Case
    {
        const char* what;
        std::function<void (StatusPanel&)> set;
        int mode;
        const char* shown;
        int turnMs;
    };
    const Case cases[] = {
        { "text", [] (StatusPanel& p) { p.setText ("Ready"); }, StatusPanel::textMode, "text", 0 },
        { "text and button", [] (StatusPanel& p) { p.setTextWithButton ("Offline", "TRY AGAIN"); }, StatusPanel::textWithButtonMode,
          "text button", 0 },
        { "progress", [] (StatusPanel& p) { p.setProgressText ("Uploading", 0.3f); }, StatusPanel::progressMode, "progress bar", 0 },
        { "alternating progress", [] (StatusPanel& p) { p.setAlternatingProgressText ("Updating", "Keep it plugged in", 4000, 0.0f); },
          StatusPanel::alternatingProgressMode, "progress bar", 4000 },
        { "alternating, button first", [] (StatusPanel& p) { p.setAlternatingTextWithButton ("Uploaded", "Calibrate", "MORE", false); },
          StatusPanel::alternatingButtonMode, "text button", StatusPanel::buttonTurnMs },
        { "alternating, alternate first", [] (StatusPanel& p) { p.setAlternatingTextWithButton ("Uploaded", "Calibrate", "MORE", true); },
          StatusPanel::alternatingButtonMode, "alternate", StatusPanel::alternateTurnMs },
    };
    for (const auto& before : cases)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (before.what) + " then " + c.what);
            before.set (panel);
            c.set (panel);
            EXPECT_EQ (panel.getMode(), c.mode);
            EXPECT_EQ (shown().joinIntoString (" "), juce::String (c.shown));
            EXPECT_EQ (panel.getTurnMs(), c.turnMs);
        }
    }
}

// A wait the user started shows its text over an empty bar that fills as it goes, and its
// end brings back whatever showed before (a bar where it had come to); a setter called
// meanwhile has something newer to say, and the end of the wait leaves it.
TEST_F (StatusPanelTest, AWaitShowsOverWhatShowedAndGivesItBack)
{
    struct Before
    {
        const char* what;
        std::function<void (StatusPanel&)> set;
    };
    const Before befores[] = {
        { "nothing yet", [] (StatusPanel&) {} },
        { "text", [] (StatusPanel& p) { p.setText ("Ready"); } },
        { "text and button", [] (StatusPanel& p) { p.setTextWithButton ("Offline", "TRY AGAIN"); } },
        { "progress moved on", [] (StatusPanel& p) { p.setProgressText ("Uploading", 0.1f); p.setProgress (0.6f); } },
        { "alternating progress", [] (StatusPanel& p) { p.setAlternatingProgressText ("Updating", "Keep it plugged in", 4000, 0.2f); } },
        { "alternating with button", [] (StatusPanel& p) { p.setAlternatingTextWithButton ("Uploaded", "Calibrate", "MORE", true); } },
        // Given back with its time, or it would stand for good.
        { "passing text", [] (StatusPanel& p) { p.setPassingText ("Saved", 60000); } },
    };
    const auto look = [this]
    {
        return juce::String (panel.getMode()) + " " + shown().joinIntoString (" ") + " [" + panel.getTextLabel().getText() + "|"
               + panel.getProgressLabel().getText() + "|" + panel.getAlternatingLabel().getText() + "|"
               + panel.getButton().getButtonText() + "] " + juce::String (panel.getProgressBar().getTarget()) + " "
               + juce::String (panel.getTurnMs());
    };
    // In this order: the first finds the panel as it was made.
    for (const auto& before : befores)
    {
        SCOPED_TRACE (before.what);
        before.set (panel);
        const auto shownBefore = look();

        panel.showWait ("Loading your settings...");
        EXPECT_EQ (panel.getMode(), StatusPanel::progressMode);
        EXPECT_EQ (shown().joinIntoString (" "), "progress bar");
        EXPECT_EQ (panel.getProgressLabel().getText(), "Loading your settings...");
        EXPECT_EQ (panel.getProgressBar().getShownValue(), 0.0f);
        panel.setWaitProgress (0.5f);
        EXPECT_EQ (panel.getProgressBar().getTarget(), 0.5f);
        EXPECT_TRUE (panel.isShowingWait());

        panel.endWait();
        EXPECT_FALSE (panel.isShowingWait());
        if (juce::String (before.what) == "nothing yet")
            EXPECT_EQ (shown().joinIntoString (" "), "text") << "an empty line, as a new panel shows";
        else
            EXPECT_EQ (look(), shownBefore);

        panel.showWait ("Loading your settings...");
        panel.setText ("Saving your settings...");
        panel.setWaitProgress (0.9f);
        EXPECT_EQ (shown().joinIntoString (" "), "text");
        panel.endWait();
        EXPECT_EQ (panel.getTextLabel().getText(), "Saving your settings...");
        EXPECT_EQ (shown().joinIntoString (" "), "text");
    }
}

// Mode 3: the first turn lasts the given interval, every later one 2000 ms; the bar stays in
// both phases and the second text stands exactly where the first one does.
TEST_F (StatusPanelTest, AlternatingProgressTakesTurnsInOnePlace)
{
    panel.setAlternatingProgressText ("Updating firmware", "Do not remove", 4000, 0.0f);
    EXPECT_EQ (panel.getTextLabel().getBounds(), panel.getProgressLabel().getBounds());
    const char* expected[] = { "text bar", "progress bar", "text bar" };
    for (const char* phase : expected)
    {
        panel.takeTurn();
        EXPECT_EQ (shown().joinIntoString (" "), juce::String (phase));
        EXPECT_EQ (panel.getTurnMs(), StatusPanel::laterTurnMs);
    }
}

// Mode 4: the text with its button for 7000 ms, then the alternate text for 3000 ms, over
// and over.
TEST_F (StatusPanelTest, TextWithButtonTakesTurnsWithTheAlternateText)
{
    panel.setAlternatingTextWithButton ("Uploaded", "Calibration recommended.", "MORE", false);
    const std::pair<const char*, int> turns[] = {
        { "alternate", StatusPanel::alternateTurnMs },
        { "text button", StatusPanel::buttonTurnMs },
        { "alternate", StatusPanel::alternateTurnMs },
    };
    for (const auto& [phase, ms] : turns)
    {
        panel.takeTurn();
        EXPECT_EQ (shown().joinIntoString (" "), juce::String (phase));
        EXPECT_EQ (panel.getTurnMs(), ms);
    }
}

// A text that fits is centred together with the button, 5 pixels apart; one that does not is
// left-aligned and the button is pinned 5 pixels from the right edge.
TEST_F (StatusPanelTest, TextAndButtonStandAsOneGroupOrTheButtonIsPinned)
{
    panel.setTextWithButton ("Offline", "TRY AGAIN");
    auto& text = panel.getTextLabel();
    auto& button = panel.getButton();
    EXPECT_EQ (button.getX() - text.getRight(), 5);
    EXPECT_NEAR (text.getX(), panel.getWidth() - button.getRight(), 3) << "the group is centred";
    EXPECT_TRUE (text.getJustificationType() == juce::Justification::centred);

    panel.setTextWithButton (juce::String::repeatedString ("A very long status text ", 8), "TRY AGAIN");
    EXPECT_EQ (button.getRight(), panel.getWidth() - 5);
    EXPECT_EQ (text.getX(), 0);
    EXPECT_TRUE (text.getJustificationType() == juce::Justification::centredLeft);

    panel.setTextWithButton ("Offline", {});
    EXPECT_EQ (button.getWidth(), 22) << "an empty caption leaves the padding";
}

// A text too wide even at the smallest size gets its kerning back; one that fits keeps the
// full size.
TEST_F (StatusPanelTest, FittingShrinksToTwelvePixelsThenGivesUpTheKerning)
{
    EXPECT_FLOAT_EQ (StatusPanel::fittedFont ("Ready", 384).getHeight(), 14.0f);
    const auto squeezed = StatusPanel::fittedFont (juce::String::repeatedString ("much too wide ", 20), 384);
    EXPECT_FLOAT_EQ (squeezed.getHeight(), 12.0f);
    EXPECT_FLOAT_EQ (squeezed.getExtraKerningFactor(), 0.0f);
}

// A passing text ("saved") shows like any text, and once its time is over the listener puts
// back the window's own status; a setter called before then replaces it for good, so a later
// text is never ended by the time of an earlier one.
TEST_F (StatusPanelTest, APassingTextEndsByItselfUnlessASetterReplacedIt)
{
    panel.setPassingText ("Saved", 30);
    EXPECT_EQ (panel.getMode(), StatusPanel::textMode);
    EXPECT_EQ (shown().joinIntoString (","), "text");
    EXPECT_EQ (panel.getTextLabel().getText(), "Saved");
    EXPECT_GT (panel.getTurnMs(), 0);
    EXPECT_TRUE (waitUntil ([this] { return listener.passingEnded == 1; }, 5000, 5, true)) << "the passing text never ended";
    EXPECT_EQ (panel.getTurnMs(), 0) << "a passing text ends once";

    const std::function<void (StatusPanel&)> laterSetters[] = {
        [] (StatusPanel& p) { p.setText ("Saving"); },
        [] (StatusPanel& p) { p.setTextWithButton ("Offline", "TRY AGAIN"); },
        [] (StatusPanel& p) { p.setProgressText ("Uploading", 0.5f); },
    };
    for (const auto& set : laterSetters)
    {
        panel.setPassingText ("Saved", 60000);
        set (panel);
        EXPECT_EQ (panel.getTurnMs(), 0) << panel.getTextLabel().getText();
    }
    EXPECT_EQ (listener.passingEnded, 1);
}

TEST_F (StatusPanelTest, TheButtonTellsTheListener)
{
    panel.setTextWithButton ("Offline", "TRY AGAIN");
    panel.getButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (listener.clicks, 1);
}

namespace
{
/** How tall the ink of a text stands, from its highest point to its lowest. */
float inkHeight (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    juce::Path ink;
    glyphs.createPath (ink);
    return ink.getBounds().getHeight();
}

/** How many lines the text takes, wrapped at that width. */
int wrappedLines (const juce::Font& font, const juce::String& text, int width)
{
    juce::GlyphArrangement glyphs;
    glyphs.addJustifiedText (font, text, 0.0f, 0.0f, (float) width, juce::Justification::left);
    return juce::roundToInt (glyphs.getBoundingBox (0, -1, true).getHeight() / font.getHeight());
}
} // namespace

// The errors that come with a retry button, in the languages whose words run longest: beside
// the button each keeps letters of a readable size (a capital at least 9.5 pixels of ink high,
// where shrinking the text onto one line left less than 9) and takes a second line instead,
// and every word still fits the panel.
TEST_F (StatusPanelTest, AnErrorBesideItsButtonKeepsReadableLetters)
{
    const char* const errors[] = { "NetError::Error-returned-from-VornNet", "NetError::Error-VornNet-noticed-bad-SN-or-ID",
                                   "NetError::unexpected-data", "NetError::unexpected-response", "MainWindow::no-internet-connection" };
    for (const char* code : { "en", "de", "fr", "es", "pl", "pt_BR", "ru" })
    {
        ScopedLanguage shown (code);
        for (const char* key : errors)
        {
            const auto text = translate (key);
            SCOPED_TRACE (juce::String (code) + ": " + text);
            panel.setTextWithButton (text, translate ("ButtonText::TRY AGAIN"));
            const auto& label = panel.getTextLabel();
            const auto font = label.getFont();
            EXPECT_GE (inkHeight (font, "H"), 9.5f);
            EXPECT_LE (wrappedLines (font, text, label.getWidth()), (int) ((float) label.getHeight() / font.getHeight()));
            EXPECT_LE (label.getRight(), panel.getButton().getX());
        }
    }
}
} // namespace Linkora::Test
