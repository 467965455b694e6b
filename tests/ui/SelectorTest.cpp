/*
 * Tests the small input controls: the spinner's two buttons, the selector that steps through a
 * list with them, the text field that shows the choice, and the hour selector built on the same
 * stepping. Spinner tests click the real buttons and must run the message loop, while selector
 * tests call spinnerUp and spinnerDown directly and read the result at once. Sizes are compared
 * with the skin images themselves, so new art does not break them. Selectors take over the spinner
 * and field they are given, but only point to the items, which the fixture keeps alive.
 */
#include "core/Language.h"
#include "ui/toolkit/HourSelector.h"
#include "ui/toolkit/SkinPainting.h"
#include "ui/toolkit/TextField.h"

#include "InputTestSupport.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace Linkora
{
namespace
{
using Test::dispatchUntil;
// The two faces of one button: at rest first, pressed second.
Spinner::ImagePair pair (const char* up, const char* down) { return { skinImage (up), skinImage (down) }; }

std::unique_ptr<Spinner> makeSpinner()
{
    return std::make_unique<Spinner> ("s", pair ("tv_time_spinup_up_png", "tv_time_spinup_down_png"),
                                      pair ("tv_time_spindown_up_png", "tv_time_spindown_down_png"));
}

// The 12 point font matters: the fitting test measures its widest item with the same one.
std::unique_ptr<TextField> makeField()
{
    return std::make_unique<TextField> ("", ThreeSlice { skinImage ("field_left_png"), skinImage ("field_center_png"),
                                                         skinImage ("field_right_png") },
                                        juce::Font (12.0f), juce::Colours::black);
}

/** Records the spinner's notifications as "up"/"down". */
struct SpinRecorder : SpinnerListener
{
    juce::StringArray heard;
    void spinnerUp (Spinner&) override { heard.add ("up"); }
    void spinnerDown (Spinner&) override { heard.add ("down"); }
};

/** A selector over the items "a" to "d". */
struct SelectorFixture : ::testing::Test
{
    // Owns the items, while the list below holds plain pointers to them. The items live on the
    // heap, so growing this vector does not move them.
    std::vector<std::unique_ptr<SelectionItem>> owned;
    SelectionItems items;

    void SetUp() override
    {
        // The second text is much the widest, which is what the fitting test relies on.
        for (auto* t : { "a", "bbbbbbbb", "c", "d" })
        {
            owned.push_back (std::make_unique<SelectionItem> (t));
            items.push_back (owned.back().get());
        }
    }
    // The cast holds because each selector here was given its display by makeField().
    static juce::String shown (const Selector& s) { return static_cast<TextField*> (s.getDisplay())->getText(); }
};

TEST (Spinner, ClicksNotifyListenersOnceEachInOrder)
{
    auto spinner = makeSpinner();
    SpinRecorder first, second;
    spinner->addListener (&first);
    spinner->addListener (&second);
    spinner->addListener (&first); // already there: no second call
    // triggerClick() only posts the click, so nothing is heard until the message loop runs below.
    spinner->getUpButton()->triggerClick();
    spinner->getDownButton()->triggerClick();
    dispatchUntil ([&] { return second.heard.size() == 2; });
    // Had the second registration counted, this list would hold four entries instead of two.
    EXPECT_EQ (first.heard, (juce::StringArray { "up", "down" }));
    EXPECT_EQ (second.heard, (juce::StringArray { "up", "down" }));

    const auto up = skinImage ("tv_time_spinup_up_png"), down = skinImage ("tv_time_spindown_up_png");
    // The buttons are stacked, so the lower one starts where the upper image ends.
    EXPECT_EQ (spinner->getHeight(), up.getHeight() + down.getHeight());
    EXPECT_EQ (spinner->getDownButton()->getY(), up.getHeight());
}

TEST (Spinner, WithoutDownImagesHasOnlyTheUpButton)
{
    Spinner spinner ("s", pair ("tv_time_spinup_up_png", "tv_time_spinup_down_png"), {});
    EXPECT_EQ (spinner.getDownButton(), nullptr);
    EXPECT_EQ (spinner.getHeight(), skinImage ("tv_time_spinup_up_png").getHeight());
    spinner.moveButton (true, 3, 4); // moves the one present
    EXPECT_EQ (spinner.getUpButton()->getPosition(), juce::Point<int> (3, 4));
    // The spinner grows to keep the moved button inside: 4 pixels above it plus the image's
    // height.
    EXPECT_EQ (spinner.getBottom() - spinner.getY(), 4 + skinImage ("tv_time_spinup_up_png").getHeight());
}

TEST_F (SelectorFixture, StepsStopOrWrapAtTheEnds)
{
    // With four items, a step up from 3 wraps to 0 and a step down from 0 wraps to 3. Without
    // wrapping both stay where they are.
    const struct { bool wrap; int start; bool up; int expected; } rows[] = {
        { false, 0, false, 0 }, { false, 3, true, 3 }, { true, 0, false, 3 }, { true, 3, true, 0 }, { false, 1, true, 2 },
    };
    for (const auto& row : rows)
    {
        Selector selector (makeSpinner(), makeField(), row.wrap);
        selector.setItems (&items, false);
        selector.setSelectedIndex (row.start);
        // Overwrites the shown text, so the check below passes only if the step writes it again,
        // even where the index stays the same.
        static_cast<TextField*> (selector.getDisplay())->setText ("stale");
        row.up ? selector.spinnerUp (*selector.getSpinner()) : selector.spinnerDown (*selector.getSpinner());
        EXPECT_EQ (selector.getSelectedIndex(), row.expected);
        EXPECT_EQ (shown (selector), items[(size_t) row.expected]->getText()); // shown again even without a move
    }
}

TEST (Selector, StepsWithoutItemsChangeNothing)
{
    // Wrapping over an empty list would divide by zero.
    for (bool wrap : { false, true })
    {
        Selector selector (makeSpinner(), makeField(), wrap);
        selector.spinnerUp (*selector.getSpinner());
        selector.spinnerDown (*selector.getSpinner());
        EXPECT_EQ (selector.getSelectedIndex(), 0);
    }
}

TEST_F (SelectorFixture, ShorterListKeepsTheSelectionInsideAndFitWidens)
{
    Selector selector (makeSpinner(), makeField(), false);
    // Here true asks for a display wide enough for the widest item.
    selector.setItems (&items, true);
    EXPECT_GE ((float) selector.getDisplay()->getTextAreaWidth(), juce::Font (12.0f).getStringWidthFloat ("bbbbbbbb"));
    EXPECT_EQ (selector.getWidth(), selector.getDisplay()->getWidth() + selector.getSpinner()->getWidth());
    // Index 3 lies past the end of the two-item list that follows, so the selection must move to
    // its last item, index 1.
    selector.setSelectedIndex (3);
    SelectionItems shorter (items.begin(), items.begin() + 2);
    selector.setItems (&shorter, false);
    EXPECT_EQ (selector.getSelectedIndex(), 1);
    // Taking the list away leaves the last shown text in place.
    selector.setItems (nullptr, false);
    EXPECT_EQ (shown (selector), juce::String ("bbbbbbbb"));
}

TEST (TextField, MarginKeepsTheTextArea)
{
    auto field = makeField();
    field->setTextAreaWidth (50);
    // The margin applies on both sides, so the field grows by 2 x 9 = 18 pixels and the text area
    // keeps its 50.
    field->setHorizontalMargin (9);
    EXPECT_EQ (field->getTextAreaWidth(), 50);
    EXPECT_EQ (field->getWidth(), skinImage ("field_left_png").getWidth() + 18 + 50 + skinImage ("field_right_png").getWidth());
}

struct HourRecorder : HourSelectorListener
{
    int calls = 0;
    void hourSelectionChanged (HourSelector&) override { ++calls; }
};

TEST (HourSelector, ItemsOfBothClocks)
{
    const auto twelve = HourSelector::hourTexts (false), twentyFour = HourSelector::hourTexts (true);
    // Taken from the translations, so the rows hold in whichever language is loaded.
    const juce::String am = translate ("TimeOfDay::AM"), pm = translate ("TimeOfDay::PM");
    // The rows sit where the 12-hour clock turns: hour 0 and hour 12 both read 12, and 13 starts
    // again at 01.
    const struct { int hour; juce::String on12, on24; } rows[] = {
        { 0, "12 " + am, "00:00" }, { 1, "01 " + am, "01:00" }, { 11, "11 " + am, "11:00" },
        { 12, "12 " + pm, "12:00" }, { 13, "01 " + pm, "13:00" }, { 23, "11 " + pm, "23:00" },
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ (twelve[row.hour], row.on12);
        EXPECT_EQ (twentyFour[row.hour], row.on24);
    }
}

TEST (HourSelector, WrapsRoundTheDayAndTellsEveryStep)
{
    HourSelector selector (nullptr, true);
    HourRecorder recorder;
    selector.addListener (&recorder);
    std::tm time {};
    time.tm_hour = 23;
    selector.setTime (time);
    selector.spinnerUp (*selector.getSpinner());
    EXPECT_EQ (selector.getSelectedIndex(), 0);
    selector.spinnerDown (*selector.getSpinner());
    EXPECT_EQ (selector.getSelectedIndex(), 23);
    // The listener was already there when setTime() ran, so a total of 2 means that only the steps
    // were told.
    EXPECT_EQ (recorder.calls, 2);

    // Values other than zero, so the zeros checked below must have been written by getTime().
    time.tm_min = 45;
    time.tm_sec = 10;
    // Changing the clock keeps the selected hour and changes only its text: 23 stays 23 but now
    // shows as 11 PM.
    selector.set24HourMode (false);
    selector.getTime (time);
    EXPECT_EQ (time.tm_hour, 23);
    EXPECT_EQ (time.tm_min, 0);
    EXPECT_EQ (time.tm_sec, 0);
    EXPECT_EQ (static_cast<TextField*> (selector.getDisplay())->getText(), HourSelector::hourTexts (false)[23]);
}
} // namespace
} // namespace Linkora
