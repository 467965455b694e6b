// The watch's laps tab: the default automatic lap by the watch's units, the mode each radio
// writes, the favourite stat joining the loop when laps become automatic, and which editors
// the radios enable.

#include "../../InputTestSupport.h"
#include "WatchTabTest.h"
#include "ui/screens/tabs/kestrow/KestrowLapsTab.h"
#include "ui/toolkit/LapEditor.h"
#include "ui/toolkit/ToggleButtons.h"

namespace Linkora::Test
{
namespace
{
class KestrowLapsTabTest : public WatchTabTest
{
protected:
    void TearDown() override
    {
        tab.reset();
        WatchTabTest::TearDown();
    }

    // No messages are delivered here, so a default lap read straight after show() was written
    // while the tab was being shown.
    void show()
    {
        tab = std::make_unique<KestrowLapsTab> (theme());
        tab->setVisible (true);
        tab->deviceReady();
        tab->enter();
    }

    /** A click as the mouse makes it: the radio group turns the old radio off and the new
        one on, telling the tab of both. */
    void click (KestrowLapsTab::Mode mode)
    {
        auto& radio = tab->getRadio (mode);
        radio.triggerClick();
        // triggerClick() posts the click, so messages are run until the radio is on. The ASSERT
        // needs this helper to be void, and when it fails it leaves the helper, not the test that
        // called it.
        dispatchUntil ([&radio] { return radio.getToggleState(); });
        ASSERT_TRUE (radio.getToggleState());
    }

    std::unique_ptr<KestrowLapsTab> tab;
};

TEST_F (KestrowLapsTabTest, ShowingTheTabGivesANewWatchAnAutoLapOfOneMileOrOneKilometre)
{
    struct Case
    {
        std::optional<bool> metric;
        // A stored value of 0 counts as no lap: the second row's unit 1 gives way to 0 along with
        // the value. The default is 1609 with unit 0, or 1000 with unit 1 when the watch is
        // metric; a watch without the metric attribute gets the mile.
        std::optional<juce::uint32> value, units;
        juce::uint32 expectedValue, expectedUnits;
    } const cases[] = {
        { std::nullopt, std::nullopt, std::nullopt, 1609, 0 },
        { false, 0, 1, 1609, 0 },
        { true, std::nullopt, std::nullopt, 1000, 1 },
        { true, 5000, 2, 5000, 2 },  // a lap of the user's own stays
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.expectedValue);
        plugIn ([&c] (FakePluginDevice& d) {
            if (c.metric)
                d.setAttributeFromBoolean ("device.display.metric", *c.metric, VornAccess_All);
            if (c.value)
                d.setAttributeFromUInteger ("device.laps.auto.value", *c.value, VornAccess_All);
            if (c.units)
                d.setAttributeFromUInteger ("device.laps.auto.units", *c.units, VornAccess_All);
        });
        show();
        EXPECT_EQ (readUnsigned ("device.laps.auto.value"), c.expectedValue);
        EXPECT_EQ (readUnsigned ("device.laps.auto.units"), c.expectedUnits);
        tab.reset();
        detach();
    }
}

TEST_F (KestrowLapsTabTest, EachRadioWritesItsModeAndAutomaticLapsBringTheFavouriteIntoTheLoop)
{
    using M = KestrowLapsTab;
    struct Case
    {
        M::Mode from, to;
        // A code in the numbering of the loop's stats. It joins at the end when laps go from off
        // or manual to automatic or intervals, so 4 turns "1,0" into "1,0,4". Moving between
        // automatic and intervals adds nothing, nor does a code the loop cannot hold (12) or
        // already has (0).
        juce::uint32 favourite;
        const char* loopBefore;
        const char* loopAfter;
    } const cases[] = {
        { M::manual, M::automatic, 4, "1,0", "1,0,4" },      // calories joins
        { M::off, M::intervals, 2, "1,0", "1,0,2" },
        { M::automatic, M::intervals, 4, "1,7,0,3", "1,7,0,3" },  // already automatic: nothing joins
        { M::intervals, M::automatic, 4, "1,7,0,3", "1,7,0,3" },
        { M::off, M::manual, 4, "1,0", "1,0" },              // the lap display does not replace it
        { M::manual, M::automatic, 12, "1,0", "1,0" },       // no such stat in the loop
        { M::manual, M::automatic, 0, "1,0", "1,0" },        // already there
        { M::intervals, M::off, 4, "1,0", "1,0" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.from) + " -> " + juce::String ((int) c.to) + " fav " + juce::String (c.favourite));
        plugIn ([&c] (FakePluginDevice& d) {
            // The enum's numbers are the stored modes, so the cast gives the value the tab reads.
            d.setAttributeFromUInteger ("device.laps.mode", (juce::uint32) c.from, VornAccess_All);
            d.setAttributeFromUInteger ("device.workout.stat", c.favourite, VornAccess_All);
            d.setAttributeFromText ("device.workout.loop", c.loopBefore, VornAccess_All);
        });
        show();
        EXPECT_TRUE (tab->getRadio (c.from).getToggleState());
        click (c.to);
        EXPECT_EQ (readUnsigned ("device.laps.mode"), (juce::uint32) c.to);
        EXPECT_EQ (readText ("device.workout.loop"), c.loopAfter);
        tab.reset();
        detach();
    }
}

TEST_F (KestrowLapsTabTest, TheRadiosEnableTheirEditorsAndAnUnknownModeTurnsNoRadioOn)
{
    // Mode 7 belongs to no radio; the tab must show none selected rather than fall back to one,
    // and keep the automatic lap's editor disabled.
    plugIn ([] (FakePluginDevice& d) { d.setAttributeFromUInteger ("device.laps.mode", 7, VornAccess_All); });
    show();
    for (auto mode : { KestrowLapsTab::off, KestrowLapsTab::manual, KestrowLapsTab::automatic, KestrowLapsTab::intervals })
        EXPECT_FALSE (tab->getRadio (mode).getToggleState());
    EXPECT_FALSE (tab->getAutoEditor().getValueEditor().isEnabled());

    // Turning a radio on enables its own editors and disables the others'. The checks mix value
    // and units fields so that both halves of an editor are covered.
    click (KestrowLapsTab::automatic);
    EXPECT_TRUE (tab->getAutoEditor().getValueEditor().isEnabled());
    EXPECT_TRUE (tab->getAutoEditor().getUnitsCombo().isEnabled());
    EXPECT_FALSE (tab->getRunEditor().getValueEditor().isEnabled());
    EXPECT_FALSE (tab->getRestEditor().getUnitsCombo().isEnabled());

    click (KestrowLapsTab::intervals);
    EXPECT_FALSE (tab->getAutoEditor().getValueEditor().isEnabled());
    EXPECT_TRUE (tab->getRunEditor().getValueEditor().isEnabled());
    EXPECT_TRUE (tab->getRestEditor().getUnitsCombo().isEnabled());
}

TEST_F (KestrowLapsTabTest, AnAutomaticLapByTimeStaysBelowElevenMinutes)
{
    // Unit 3 makes the automatic lap a time. The value is not 0, so the default lap does not
    // replace it and its unit when the tab is shown.
    plugIn ([] (FakePluginDevice& d) {
        d.setAttributeFromUInteger ("device.laps.auto.value", 300, VornAccess_All);
        d.setAttributeFromUInteger ("device.laps.auto.units", 3, VornAccess_All);
    });
    show();
    auto& editor = tab->getAutoEditor().getValueEditor();
    // Fractions of a minute are accepted below the limit; 11 itself is already too much.
    EXPECT_TRUE (editor.isTextAcceptable ("10.5"));
    EXPECT_FALSE (editor.isTextAcceptable ("11"));
    EXPECT_FALSE (editor.isTextAcceptable ("45"));
    // The run part of an interval keeps the editor's own range.
    EXPECT_TRUE (tab->getRunEditor().getValueEditor().isTextAcceptable ("45"));
}
} // namespace
} // namespace Linkora::Test
