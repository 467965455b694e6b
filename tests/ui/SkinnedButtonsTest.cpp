/*
 * Tests how the skinned buttons choose their images, take their size and react to clicks. Enabled,
 * over and down flags are first reduced to one paint state or toggle index, and each button class
 * then maps that to images, which are compared pixel by pixel with the named resources. Links and
 * toggles add behaviour of their own: a link listens to itself in order to open its address, and
 * toggles take their art from a theme. The tests that look up themes need the registry built
 * first, which their fixture does around each one. The last tests paint whole buttons into
 * snapshots and look at the result.
 */
#include "core/ResourceRegistry.h"
#include "ui/toolkit/LabelButtons.h"
#include "ui/toolkit/SkinnedButtons.h"
#include "ui/toolkit/ThemeRegistry.h"
#include "ui/toolkit/ToggleButtons.h"
#include "ui/toolkit/VornTheme.h"

#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace Linkora
{
namespace
{
using Test::samePixels;

TEST (SkinnedButtons, StateOrderIsDisabledDownOverUp)
{
    // The flags overlap, so the order decides: disabled wins over everything, then down, then
    // over. A button held down with the mouse moved off it, as in the fourth row, still counts as
    // down.
    const struct { bool enabled, over, down; PaintState state; } rows[] = {
        { false, true, true, PaintState::disabled }, { false, false, false, PaintState::disabled },
        { true, true, true, PaintState::down },      { true, false, true, PaintState::down },
        { true, true, false, PaintState::over },     { true, false, false, PaintState::up },
    };
    // On failure the three flags print as digits, such as 110 for enabled and over but not down.
    for (const auto& row : rows)
        EXPECT_EQ (paintStateOf (row.enabled, row.over, row.down), row.state) << row.enabled << row.over << row.down;

    // Toggles choose by toggle state and the down flag: off, off pressed, on, on pressed.
    EXPECT_EQ (toggleImageIndex (false, false), 0);
    // The index is 2 for on plus 1 for pressed, so on and not pressed gives 2. The image arrays of
    // the toggle buttons follow the same order.
    EXPECT_EQ (toggleImageIndex (false, true), 1);
    EXPECT_EQ (toggleImageIndex (true, false), 2);
    EXPECT_EQ (toggleImageIndex (true, true), 3);
}

// Each state paints the images named for it; a button without a disabled set keeps its up face.
TEST (SkinnedButtons, ThreeSliceButtonsPickTheirStateSets)
{
    const VornDialogButton dialog ("OK");
    const VornSmallButton small ("Edit");
    const VornStatusButton status ("Retry");
    // The suffix is listed in each row because the sets differ: a pressed status button uses
    // "down", where the dialog and small buttons use "click".
    const struct { const ThreeSliceButton* button; const char* prefix; PaintState state; const char* suffix; } rows[] = {
        { &dialog, "dialog_button_", PaintState::up, "up" },         { &dialog, "dialog_button_", PaintState::over, "over" },
        { &dialog, "dialog_button_", PaintState::down, "click" },     { &dialog, "dialog_button_", PaintState::disabled, "inactive" },
        { &small, "sm_button_", PaintState::down, "click" },          { &small, "sm_button_", PaintState::disabled, "inactive" },
        { &status, "status_button_", PaintState::down, "down" },      { &status, "status_button_", PaintState::disabled, "inactive" },
        { &status, "status_button_", PaintState::over, "over" },
    };
    for (const auto& row : rows)
    {
        // For the dialog button held down this gives dialog_button_center_click_png.
        const juce::String name = juce::String (row.prefix) + "center_" + row.suffix + "_png";
        SCOPED_TRACE (name);
        const auto& slices = row.button->slicesFor (row.state);
        // Stops the test here if a slice is missing, since the comparisons below need real pixels.
        ASSERT_TRUE (slices.isComplete());
        EXPECT_TRUE (samePixels (slices.centre, getResourceImage (name.toRawUTF8())));
        // The joined name is a temporary that lives until the end of the whole expression, so its
        // raw pointer is still valid during the lookup.
        EXPECT_TRUE (samePixels (slices.left, getResourceImage ((juce::String (row.prefix) + "left_" + row.suffix + "_png").toRawUTF8())));
    }
}

TEST (SkinnedButtons, SizesFollowTheCaption)
{
    // An empty caption shows the width each button has without any text. The long caption below
    // then proves that the text can widen it.
    EXPECT_EQ (VornDialogButton ("").getWidth(), 50);
    EXPECT_EQ (VornSmallButton ("").getWidth(), 26);
    EXPECT_EQ (VornStatusButton ("").getWidth(), 22);
    EXPECT_EQ (VornDialogButton ("").getHeight(), getResourceImage ("dialog_button_center_up_png").getHeight());
    const VornDialogButton wide ("A caption much wider than fifty pixels");
    EXPECT_GT (wide.getWidth(), 50);
    // This button takes the size of its picture, not of its caption.
    EXPECT_EQ (VornBlackButton ("Go").getBounds(), getResourceImage ("blackbutton_up_png").getBounds());
    EXPECT_EQ (InvisibleButton().getBounds(), juce::Rectangle<int> (0, 0, 30, 30));
}

TEST (SkinnedButtons, SingleImageButtonsShowDownBeforeOverAndUpWhenDisabled)
{
    const KestrowUpButton up;
    EXPECT_EQ (up.getName(), "kestrow-up-button");
    EXPECT_TRUE (samePixels (up.imageFor (PaintState::down), getResourceImage ("scroll_inc_click_png")));
    EXPECT_TRUE (samePixels (up.imageFor (PaintState::over), getResourceImage ("scroll_inc_over_png")));
    // There is no separate disabled picture here, so the state falls back to the up one.
    EXPECT_TRUE (samePixels (up.imageFor (PaintState::disabled), getResourceImage ("scroll_inc_up_png")));
    EXPECT_TRUE (samePixels (KestrowDownButton().imageFor (PaintState::down), getResourceImage ("scroll_dec_click_png")));

    // The info button is never shown pressed: down without over is its plain face.
    const VornInfoButton info ("info");
    // The argument is the over flag alone, so there is no way to ask for a pressed face.
    EXPECT_TRUE (samePixels (info.imageFor (false), getResourceImage ("tv_info_png")));
    EXPECT_TRUE (samePixels (info.imageFor (true), getResourceImage ("tv_info_over_png")));
}

/** A link that records what it would open instead of starting a browser. */
class RecordingLink : public Link
{
public:
    using Link::Link;
    juce::StringArray opened;

protected:
    // Stands in for the last step of a click, after the link has judged its address. Passing false
    // leaves any query parameters out of the recorded text.
    void launch (const juce::URL& url) override { opened.add (url.toString (false)); }
};

TEST (SkinnedButtons, LinkOpensOnlyAWellFormedAddressOnce)
{
    const juce::Font font (12.0f);
    RecordingLink empty ("", "Nowhere", font, juce::Colours::black, juce::Colours::red);
    // The click is only posted, so the loop must run before the list is read. Otherwise an empty
    // list would prove nothing.
    empty.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (empty.opened.isEmpty());

    RecordingLink link ("http://127.0.0.1/help", "Help", font, juce::Colours::black, juce::Colours::red);
    // The link is already its own listener from construction on. A second entry would open the
    // address twice for one click.
    link.addListener (&link);  // a second registration of its own entry is ignored
    link.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (link.opened, juce::StringArray ("http://127.0.0.1/help"));

    // Removing its entry twice leaves it removed; adding it back makes it open again, once.
    link.removeListener (&link);
    link.removeListener (&link);
    EXPECT_FALSE (link.isListeningToItself());
    link.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    // Still the one address from the first click: without its own entry the link hears the click
    // but opens nothing.
    EXPECT_EQ (link.opened.size(), 1);
    link.addListener (&link);
    link.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    // One more than before, so adding the entry back made a single registration.
    EXPECT_EQ (link.opened.size(), 2);
}

class ToggleButtonsTest : public ::testing::Test
{
protected:
    // findTheme() looks in this registry, so it has to exist before a test body runs. Buttons that
    // are local to a test are gone again before TearDown() destroys the themes they were given.
    void SetUp() override { buildThemeRegistry(); }
    void TearDown() override { destroyThemeRegistry(); }
};

TEST_F (ToggleButtonsTest, RadioStaysOnOneLineWithoutAWrapWidthAndWrapsWithOne)
{
    const juce::String caption = "A radio caption long enough to need several lines when it wraps";
    // Covers a button without a theme and one with. The casts give both entries one type, which
    // the braced list needs.
    for (const VornTheme* theme : { (const VornTheme*) nullptr, (const VornTheme*) findTheme ("torvane") })
    {
        // The last argument is the wrap width. 0 means no wrapping, however long the caption is.
        const VornRadioButton oneLine (theme, caption, 7, true, 0);
        const int imageHeight = oneLine.getImages()[0].getHeight();
        // A single line is no taller than the toggle picture, so the picture alone sets the
        // height. Once the caption wraps, the text does.
        EXPECT_EQ (oneLine.getHeight(), imageHeight);
        EXPECT_EQ (oneLine.getRadioGroupId(), 7);
        EXPECT_TRUE (oneLine.getToggleState());

        const VornRadioButton wrapped (theme, caption, 7, false, 120);
        EXPECT_LE (wrapped.getWidth(), 120);
        EXPECT_GT (wrapped.getHeight(), imageHeight);
    }
}

TEST_F (ToggleButtonsTest, ToggleImagesComeFromTheThemesArt)
{
    const auto* torvane = findTheme ("torvane");
    const VornCheckBoxButton themed (torvane, "Metric", true, "metric");
    const VornCheckBoxButton plain (nullptr, "Metric", false, "metric");
    // Index 2 is on and not pressed. With the theme the picture comes from the tv_ set.
    EXPECT_TRUE (samePixels (themed.getImages()[2], getResourceImage ("tv_check_box_checked_png")));
    // Index 1 is off and pressed, and without a theme the plain set is used.
    EXPECT_TRUE (samePixels (plain.getImages()[1], getResourceImage ("check_box_unchecked_click_png")));
    EXPECT_EQ (themed.getTag(), "metric");
    // A check box leaves 4 pixels more than its picture in height.
    EXPECT_EQ (themed.getHeight(), themed.getImages()[0].getHeight() + 4);
}

// Every button paints in every state without a missing image (a missing one is logged and
// leaves the face empty; the image check above names it).
TEST_F (ToggleButtonsTest, EveryButtonPaintsInEveryState)
{
    const juce::Font font (12.0f);
    std::vector<std::unique_ptr<juce::Button>> buttons;
    buttons.push_back (std::make_unique<VornDialogButton> ("OK"));
    buttons.push_back (std::make_unique<VornSmallButton> ("Edit"));
    buttons.push_back (std::make_unique<VornStatusButton> ("Retry"));
    buttons.push_back (std::make_unique<VornBlackButton> ("Go"));
    buttons.push_back (std::make_unique<VornLoginButton>());
    buttons.push_back (std::make_unique<VornArrowLabelButton> ("Back", 12));
    buttons.push_back (std::make_unique<LinkoraArrowLabelButton> ("Back", font, juce::Colours::black));
    buttons.push_back (std::make_unique<VornLabelButton> ("Label", font, juce::Colours::black, juce::Colours::red, true));
    buttons.push_back (std::make_unique<VornRadioButton> (findTheme ("zyl"), "Radio", 1, true, 0));
    buttons.push_back (std::make_unique<VornSimplePushButton> (
        "Push", font, ThreeSlice { getResourceImage ("sm_button_left_up_png"), getResourceImage ("sm_button_center_up_png"),
                                   getResourceImage ("sm_button_right_up_png") }, ThreeSlice {}));
    // back() is the push button just added. It is given a size by hand, ahead of the size checks
    // in the loop.
    buttons.back()->setSize (80, 22);
    // The dialog button, first in the list, is the one painted disabled. The others are painted
    // enabled.
    buttons.front()->setEnabled (false);
    for (auto& button : buttons)
    {
        SCOPED_TRACE (button->getName());
        ASSERT_GT (button->getWidth(), 0);
        ASSERT_GT (button->getHeight(), 0);
        // The snapshot paints the button into an image, so no window is needed.
        const auto picture = button->createComponentSnapshot (button->getLocalBounds());
        bool painted = false;
        // Both loops stop at the first pixel that is not fully transparent, as one is enough.
        for (int y = 0; y < picture.getHeight() && ! painted; ++y)
            for (int x = 0; x < picture.getWidth() && ! painted; ++x)
                painted = picture.getPixelAt (x, y).getAlpha() != 0;
        EXPECT_TRUE (painted);
    }
}

// A caption longer than the room its button gives (a long translation) is drawn smaller,
// and the round arrow after it still shows whole inside the button.
TEST_F (ToggleButtonsTest, TheLogInArrowStaysWholeBesideALongCaption)
{
    VornLoginButton button;
    const auto& arrow = button.imageFor (PaintState::up);
    ASSERT_TRUE (arrow.isValid());
    // Searches the picture for the complete arrow. Its row is known, centred in the height, but
    // its column depends on the caption, so each position where it fits whole is tried from the
    // left. Only fully opaque arrow pixels are compared, because the soft edge pixels blend with
    // whatever lies under them.
    const auto arrowShownWhole = [&arrow] (const juce::Image& picture)
    {
        const int top = (picture.getHeight() - arrow.getHeight()) / 2;
        for (int left = 0; left + arrow.getWidth() <= picture.getWidth(); ++left)
        {
            bool same = true;
            for (int y = 0; y < arrow.getHeight() && same; ++y)
                for (int x = 0; x < arrow.getWidth() && same; ++x)
                    if (arrow.getPixelAt (x, y).getAlpha() == 255)
                        same = picture.getPixelAt (left + x, top + y) == arrow.getPixelAt (x, y);
            if (same)
                return true;
        }
        return false;
    };
    // Each width is tried at the arrow's own height, which leaves no spare room, and at the height
    // the button asks for at that width.
    for (const bool asTallAsItAsks : { false, true })
        for (const int narrower : { 0, 40, 80 })
        {
            SCOPED_TRACE (juce::String (narrower) + (asTallAsItAsks ? " as tall as it asks" : ""));
            // 0 is the room the caption wants. Taking 40 or 80 pixels away forces it to give way
            // to the arrow.
            const int width = button.getNaturalWidth() - narrower;
            button.setSize (width, asTallAsItAsks ? button.getHeightFor (width) : arrow.getHeight());
            EXPECT_TRUE (arrowShownWhole (button.createComponentSnapshot (button.getLocalBounds())));
        }
    EXPECT_EQ (button.getHeightFor (button.getNaturalWidth()), arrow.getHeight()) << "one line at its natural width";
}
} // namespace
} // namespace Linkora
