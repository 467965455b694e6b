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
#include "ui/toolkit/VornTheme.h"
#include "ui/toolkit/WrappedText.h"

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

/** How far below the save button, which sits right under the field, the refusal may start:
    the rest of the ring the field stands in. */
constexpr int mostBelowTheField = 60;
} // namespace

TEST_F (WristbandTabTest, GoalTabTakesGoalsFrom100To99999)
{
    plugIn();
    TorvaneGoalTab tab (findTheme ("torvane"));
    const struct { juce::int64 goal; bool accepted; } cases[] = { { 99, false }, { 100, true }, { 99999, true }, { 100000, false }, { 0, false } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (tab.checkGoal (c.goal), c.accepted) << c.goal;
        EXPECT_EQ (tab.getBadGoalMessage().isVisible(), ! c.accepted) << c.goal;
    }
}

// The refusal finds room in every catalogue's words: whole in the tab, clear of the goal ring
// and of every other control. It stands by the field it speaks of, under the ring, centred on
// the field, in the body text's size and a colour that reads on the tab.
TEST_F (WristbandTabTest, GoalRefusalStandsByItsFieldAndCrossesNothingInAnyLanguage)
{
    const VornTheme& theme = *findTheme ("torvane");
    for (const char* code : { "en", "de", "es", "fr", "pl", "pt_BR", "ru", "ja", "ko", "zh_CN", "zh_TW" })
    {
        SCOPED_TRACE (code);
        const ScopedGettext language (code);
        TorvaneGoalTab tab (&theme);
        EXPECT_FALSE (tab.checkGoal (99));
        auto& message = tab.getBadGoalMessage();
        expectNothingCrosses (tab, message);

        const auto field = tab.getGoalEditor().getBounds();
        EXPECT_NEAR (message.getBounds().getCentreX(), field.getCentreX(), 2) << message.getBounds().toString();
        EXPECT_GE (message.getY(), tab.getSaveButton().getBottom());
        EXPECT_LE (message.getY() - tab.getSaveButton().getBottom(), mostBelowTheField) << message.getBounds().toString();
        EXPECT_GE (message.getFont().getHeight(), theme.getBodyFont()->getHeight());
        // What the window paints behind the tab there: the theme's body picture.
        const auto behind = theme.getBodyBounds().getTopLeft() + message.getBounds().getCentre();
        const auto body = theme.getBodyImage();
        ASSERT_TRUE (body.getBounds().contains (behind));
        EXPECT_GE (contrastRatio (message.getColour(), body.getPixelAt (behind.x, behind.y)), 4.5);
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
    EXPECT_FALSE (tab.getBadGoalMessage().isVisible());

    for (const char* refused : { "99", "" })
    {
        tab.getGoalEditor().setText (refused, false);
        clickAndDeliver (tab.getSaveButton());
        EXPECT_TRUE (tab.getBadGoalMessage().isVisible()) << refused;
        EXPECT_EQ (tab.getBadGoalMessage().getText(), translate ("GoalTab::goal-out-of-range"));
        expectNothingCrosses (tab, tab.getBadGoalMessage());
        EXPECT_FALSE (written (Keys::stagedFutureGoal));
        EXPECT_EQ (userInfo.mask, 0u);
        EXPECT_TRUE (tab.getSaveButton().isEnabled());
    }

    tab.getGoalEditor().setText ("150", false);
    clickAndDeliver (tab.getSaveButton());
    EXPECT_FALSE (tab.getBadGoalMessage().isVisible());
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
