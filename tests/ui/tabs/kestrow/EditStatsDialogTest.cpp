// The edit-stats dialog of the watch's customize tab: which stat boxes it offers and ticks
// from the watch's loop, the loop each click writes (always in pace form), the refused
// untick of the last box with its beep, and the preview moving off a stat that left the loop.

#include "WatchTabTest.h"
#include "platform/SystemBell.h"
#include "ui/screens/tabs/kestrow/EditStatsDialog.h"
#include "ui/screens/tabs/kestrow/KestrowCustomizeTab.h"
#include "ui/toolkit/ToggleButtons.h"

namespace Linkora::Test
{
namespace
{
// Counts beeps in place of ringing the real bell, and owns the tab whose dialog the tests drive. A
// test first plugs in a watch with its attributes, then calls show(), clicks boxes and reads back
// what was stored.
class EditStatsDialogTest : public WatchTabTest
{
protected:
    void SetUp() override
    {
        WatchTabTest::SetUp();
        // The ringer captures this, so the one it replaces is kept and put back in TearDown; left
        // in place, it would count into a fixture that is gone.
        previousBell = Platform::setBellRinger ([this] { ++beeps; });
    }

    void TearDown() override
    {
        tab.reset();
        Platform::setBellRinger (previousBell);
        WatchTabTest::TearDown();
    }

    // The dialog belongs to the tab, so the reference ends with tab.reset() or the next show(). It
    // exists only once deviceReady() has run, which is why that call must come before the
    // dereference.
    EditStatsDialog& show()
    {
        tab = std::make_unique<KestrowCustomizeTab> (theme());
        tab->setVisible (true);
        tab->deviceReady();
        tab->enter();
        deliverMessages();
        return *tab->getEditStatsDialog();
    }

    /** The stat codes of the boxes, and of the ticked ones. */
    static std::vector<int> codes (const EditStatsDialog& dialog, bool tickedOnly)
    {
        std::vector<int> list;
        for (auto* box : dialog.getStatBoxes())
            if (! tickedOnly || box->getToggleState())
                list.push_back (box->getTag().getIntValue());
        return list;
    }

    static VornCheckBoxButton& box (const EditStatsDialog& dialog, int code)
    {
        for (auto* b : dialog.getStatBoxes())
            if (b->getTag().getIntValue() == code)
                return *b;
        throw std::runtime_error ("no box for that stat");
    }

    // The synchronous notification has the dialog handle the click before this returns, so a test
    // can read the written loop on its next line.
    static void click (VornCheckBoxButton& b) { b.setToggleState (! b.getToggleState(), juce::sendNotificationSync); }

    std::unique_ptr<KestrowCustomizeTab> tab;
    std::function<void()> previousBell;
    int beeps = 0;
};

TEST_F (EditStatsDialogTest, OffersTheWatchsStatsAndTicksTheLoopAsShown)
{
    struct Case
    {
        const char* name;
        bool speed;
        const char* firmware;
        juce::uint32 heartSensors;
        const char* loop;
        // Both lists hold box codes, which differ from the stored ones under speed: stored 1 and 7
        // are boxes 10 and 11. So "7,0" on C200 ticks 11 and 0 with speed, but just 0 with pace,
        // where that firmware has no box 7. An empty loop ticks every box offered.
        std::vector<int> offered, ticked;
    } const cases[] = {
        { "pace", false, "C261", 0, "1,0,2", { 1, 7, 0, 2, 8, 4, 5 }, { 1, 0, 2 } },
        { "speed shows a stored pace as speed", true, "C261", 0, "1,0,2", { 10, 11, 0, 2, 8, 4, 5 }, { 10, 0, 2 } },
        { "old firmware", false, "C200", 0, "7,0", { 1, 0, 2, 8, 4, 5 }, { 0 } },
        { "old firmware, speed", true, "C200", 0, "7,0", { 10, 11, 0, 2, 8, 4, 5 }, { 11, 0 } },
        { "heart-rate sensor", false, "C261", 1, "3", { 1, 7, 0, 2, 8, 4, 5, 3 }, { 3 } },
        { "empty loop", false, "C261", 0, "", { 1, 7, 0, 2, 8, 4, 5 }, { 1, 7, 0, 2, 8, 4, 5 } },
        // A damaged entry is no stat: it must not tick distance (0), or the next click would
        // put distance into the watch's loop.
        { "damaged entry", false, "C261", 0, "1,x,2", { 1, 7, 0, 2, 8, 4, 5 }, { 1, 2 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        plugIn ([&c] (FakePluginDevice& d) {
            d.setAttributeFromBoolean ("device.display.speed", c.speed, VornAccess_All);
            d.setAttributeFromText ("device.firmware.version", c.firmware, VornAccess_All);
            d.setAttributeFromUInteger ("sensor.type.2.linked.count", c.heartSensors, VornAccess_All);
            d.setAttributeFromText ("device.workout.loop", c.loop, VornAccess_All);
        });
        const auto& dialog = show();
        EXPECT_EQ (codes (dialog, false), c.offered);
        EXPECT_EQ (codes (dialog, true), c.ticked);
        tab.reset();
        detach();
    }
}

TEST_F (EditStatsDialogTest, AClickWritesTheLoopInPaceFormAndKeepsHeartRateWithoutASensor)
{
    plugIn ([] (FakePluginDevice& d) {
        d.setAttributeFromBoolean ("device.display.speed", true, VornAccess_All);
        d.setAttributeFromText ("device.workout.loop", "1,0,2", VornAccess_All);
    });
    auto& dialog = show();
    click (box (dialog, 4));
    // Box 10, still ticked, is written as 1, and the new 4 joins. The 3 ends the loop although the
    // seeded one had none and no sensor is set up here.
    EXPECT_EQ (readText ("device.workout.loop"), "1,0,2,4,3");
    click (box (dialog, 10));
    EXPECT_EQ (readText ("device.workout.loop"), "0,2,4,3");

    click (dialog.getAutoLoopBox());
    EXPECT_EQ (readBoolean ("device.workout.loop.auto"), true);
    EXPECT_EQ (beeps, 0);
}

TEST_F (EditStatsDialogTest, TheLastTickedStatCannotBeUntickedAndBeeps)
{
    plugIn ([] (FakePluginDevice& d) { d.setAttributeFromText ("device.workout.loop", "0", VornAccess_All); });
    auto& dialog = show();
    // With a second box ticked the click below would be an ordinary untick, so the test stops here
    // if there is one.
    ASSERT_EQ (codes (dialog, true), std::vector<int> ({ 0 }));
    click (box (dialog, 0));
    // click() has switched the box off by itself, so a ticked box here means the dialog switched
    // it back on.
    EXPECT_TRUE (box (dialog, 0).getToggleState());
    EXPECT_EQ (beeps, 1);
    EXPECT_EQ (readText ("device.workout.loop"), "0");
}

TEST_F (EditStatsDialogTest, UntickingTheStatShownRollsThePreviewOnToTheNextInTheLoop)
{
    plugIn ([] (FakePluginDevice& d) { d.setAttributeFromText ("device.workout.loop", "1,0,4", VornAccess_All); });
    auto& dialog = show();
    // Preview rows are numbered apart from stat codes: code 1 is row 0 and code 0 is row 4.
    ASSERT_EQ (tab->getPreviewRow(), 0);  // pace
    click (box (dialog, 1));
    EXPECT_EQ (tab->getPreviewRow(), 4);  // distance
    click (box (dialog, 8));              // a stat not shown: the preview stays
    EXPECT_EQ (tab->getPreviewRow(), 4);
}
} // namespace
} // namespace Linkora::Test
