#include "WristbandTabFixture.h"
#include "../../UiTestSupport.h"

#include "core/Language.h"
#include "core/SitRep.h"
#include "devices/AttributeKeys.h"
#include "models/Wristband.h"
#include "ui/screens/tabs/shared/TorvaneGoalTab.h"
#include "ui/toolkit/SkinnedButtons.h"
#include "ui/toolkit/ThemeRegistry.h"
#include "ui/toolkit/ToggleButtons.h"
#include "ui/toolkit/VornNumberEditor.h"

namespace Linkora::Test
{
namespace
{
/** The message lies whole in the tab, and no other control shown there (the goal ring, the
    field, its button, the caption, the celebration's choices) crosses it. */
void expectNothingCrosses (juce::Component& tab, juce::Component& message)
{
    SCOPED_TRACE (message.getName() + " at " + message.getBounds().toString());
    EXPECT_TRUE (tab.getLocalBounds().contains (message.getBounds()));
    for (auto* other : tab.getChildren())
    {
        if (other != &message && other->isVisible())
        {
            EXPECT_FALSE (other->getBounds().intersects (message.getBounds()))
                << other->getName() << " (" << typeid (*other).name() << ") at " << other->getBounds().toString();
        }
    }
}
} // namespace

TEST_F (WristbandTabTest, GoalTabTakesGoalsFrom100To99999)
{
    plugIn();
    TorvaneGoalTab tab (findTheme ("torvane"));
    const struct { juce::int64 goal; bool accepted; } cases[] = { { 99, false }, { 100, true }, { 99999, true }, { 100000, false }, { 0, false } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (tab.checkGoal (c.goal), c.accepted) << c.goal;
        EXPECT_EQ (tab.getBadGoalLabel().isVisible(), ! c.accepted) << c.goal;
    }
}

// The refusal finds room in every catalogue's words: whole in the tab, clear of the goal ring
// and of every other control.
TEST_F (WristbandTabTest, GoalRefusalCrossesNothingInAnyLanguage)
{
    for (const char* code : { "en", "de", "es", "fr", "pl", "pt_BR", "ru", "ja", "ko", "zh_CN", "zh_TW" })
    {
        SCOPED_TRACE (code);
        const ScopedGettext language (code);
        TorvaneGoalTab tab (findTheme ("torvane"));
        EXPECT_FALSE (tab.checkGoal (99));
        expectNothingCrosses (tab, tab.getBadGoalLabel());
    }
}

// A goal out of range is refused with its message and nothing reaches the band or the
// controller; a good one is staged for tomorrow and flagged, and the tab waits.
TEST_F (WristbandTabTest, GoalTabRefuses99AndStages150)
{
    plugIn();
    seedUInt (Keys::futureGoal, 1000);
    TorvaneGoalTab tab (findTheme ("torvane"));
    tab.deviceReady();
    EXPECT_EQ (tab.getGoalEditor().getText(), "1000");
    EXPECT_FALSE (tab.getBadGoalLabel().isVisible());

    for (const char* refused : { "99", "" })
    {
        tab.getGoalEditor().setText (refused, false);
        clickAndDeliver (tab.getSaveButton());
        EXPECT_TRUE (tab.getBadGoalLabel().isVisible()) << refused;
        EXPECT_EQ (tab.getBadGoalLabel().getText(), translate ("GoalTab::goal-out-of-range"));
        expectNothingCrosses (tab, tab.getBadGoalLabel());
        EXPECT_FALSE (written (Keys::stagedFutureGoal));
        EXPECT_EQ (userInfo.mask, 0u);
        EXPECT_TRUE (tab.getSaveButton().isEnabled());
    }

    tab.getGoalEditor().setText ("150", false);
    clickAndDeliver (tab.getSaveButton());
    EXPECT_FALSE (tab.getBadGoalLabel().isVisible());
    EXPECT_EQ (uint (Keys::stagedFutureGoal), 150u);
    EXPECT_EQ (uint (Keys::futureGoal), 1000u);
    EXPECT_EQ (userInfo.mask, SyncFlag::futureDailyGoal);
    EXPECT_FALSE (tab.getSaveButton().isEnabled());

    // Until the controller has sent it, the staged goal is what the tab shows.
    TorvaneGoalTab reopened (findTheme ("torvane"));
    reopened.deviceReady();
    EXPECT_EQ (reopened.getGoalEditor().getText(), "150");
    EXPECT_FALSE (reopened.getSaveButton().isEnabled());

    // The web refused it: the tab drops the goal flags and shows the band's goal again.
    SitRep refused (SitRep::realmWeb, "Torvane", "below today's points", false, false, {}, {}, {});
    refused.mode = Wristband::reportForSettingsTab;
    refused.thirdText = "GoalTab";
    userInfo.mask |= SyncFlag::currentDailyGoal | SyncFlag::bandName;
    EXPECT_FALSE (reopened.offerSituationReport (refused));
    EXPECT_EQ (userInfo.mask, SyncFlag::bandName);
    EXPECT_EQ (userInfo.failuresCleared, 1);
    EXPECT_EQ (reopened.getGoalEditor().getText(), "1000");
}

// Both generations answer the celebration as 0 or 1/2 and take 0 or 2; showing it writes
// nothing.
TEST_F (WristbandTabTest, GoalTabCelebrationOfBothGenerations)
{
    struct Case
    {
        const char* product;
        const char* key;
        unsigned int stored, storedOff, storedOn;
    };
    const Case cases[] = { { "torvane", Keys::displayGoal, 0x5, 0x1, 0x9 }, { "torvanese", Keys::goalCelebration, 1, 0, 1 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.product);
        plugIn (c.product);
        seedUInt (c.key, c.stored);
        TorvaneGoalTab tab (findTheme ("torvane"));
        tab.deviceReady();
        EXPECT_TRUE (tab.getCelebrationOn().getToggleState());
        EXPECT_FALSE (written (c.key));

        clickAndDeliver (tab.getCelebrationOff());
        EXPECT_EQ (uint (c.key), c.storedOff);
        clickAndDeliver (tab.getCelebrationOn());
        EXPECT_EQ (uint (c.key), c.storedOn);
        unplug();
    }
}
} // namespace Linkora::Test
