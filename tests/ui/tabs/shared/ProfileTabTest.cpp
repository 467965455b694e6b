// The profile tab of the watch and the shoe-sensor unit against an attached watch: the weight
// as shown in each unit, what typing and a change of units store, the distance units, and the
// member's facts or the log-in button.

#include "../../InputTestSupport.h"
#include "WatchTabTest.h"
#include "core/Language.h"
#include "ui/screens/tabs/shared/ProfileTab.h"
#include "ui/toolkit/SkinnedButtons.h"
#include "ui/toolkit/VornFadingLabel.h"
#include "ui/toolkit/VornNumberEditor.h"

namespace Linkora::Test
{
namespace
{
// Each test plugs in a fake watch with chosen attributes, calls show() to build a tab on it, works
// the tab's controls and reads the attributes back. The tab is built by show() and not by a set-up
// step, so a test can fill in the attributes first; type() and label() need show() to have run.
class ProfileTabTest : public WatchTabTest
{
protected:
    void TearDown() override
    {
        // The tab goes first, so it never outlives anything the base fixture takes down.
        tab.reset();
        WatchTabTest::TearDown();
    }

    void show()
    {
        tab = std::make_unique<ProfileTab> (theme());
        tab->setVisible (true);
        tab->deviceReady();
    }

    void type (const juce::String& text)
    {
        // Selecting the whole text makes the typed characters replace it: over a shown "154",
        // typing "150" leaves "150" and not a mix of the two.
        auto& field = tab->getWeightEditor();
        field.setHighlightedRegion (0, field.getText().length());
        typeText (field, field, text);
    }

    juce::Label& label (const char* name) { return *find<juce::Label> (*tab, name); }

    std::unique_ptr<ProfileTab> tab;
};

TEST_F (ProfileTabTest, ShowsTheStoredWeightInTheChosenUnitAndNeverWritesWhileShowing)
{
    struct Case
    {
        // Empty means the attribute is never set, which differs from a stored 0.0 although both
        // show an empty field.
        std::optional<double> kilograms;
        bool metric;
        const char* shown;
        bool noteStarts;  // the note waits in its start colour: no weight entered
    } const cases[] = {
        { 70.0, false, "154", false },   // 70 x 2.20462262 = 154.32
        { 70.0, true, "70", false },
        { 0.0, false, "", true },
        { -3.0, true, "", true },
        { std::nullopt, false, "", true },
        { 500.0, false, "", true },      // 1102 lb does not fit the three-digit field
        { 1000.0, true, "", true },
        { 453.0, false, "999", false },  // 998.7 lb rounds to the largest that fits
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.kilograms.value_or (-99.0)) + (c.metric ? " kg" : " lb"));
        plugIn ([&c] (FakePluginDevice& d) {
            if (c.kilograms)
                d.setAttributeFromReal ("athlete.1.weight", *c.kilograms, VornAccess_All);
            d.setAttributeFromBoolean ("athlete.1.weight.metric", c.metric, VornAccess_All);
        });
        show();
        EXPECT_EQ (tab->getWeightEditor().getText(), c.shown);
        // Index 0 is pounds and index 1 kilograms.
        EXPECT_EQ (tab->getWeightUnits().getSelectedItemIndex(), c.metric ? 1 : 0);
        // For the case without a weight this also checks that the tab does not create the
        // attribute.
        EXPECT_EQ (! tab->getWeightNote().isFading(), c.noteStarts);
        // Showing a weight, even one the field cannot hold, leaves the stored one alone.
        EXPECT_EQ (readReal ("athlete.1.weight"), c.kilograms);
        // The tab goes before the watch it shows is detached; the next case plugs in its own.
        tab.reset();
        detach();
    }
}

TEST_F (ProfileTabTest, TypingStoresKilogramsAndAChangeOfUnitTakesTheTypedNumberInTheNewUnit)
{
    // No unit is set here, and the expected values below rest on the tab then taking pounds.
    plugIn ([] (FakePluginDevice& d) { d.setAttributeFromReal ("athlete.1.weight", 70.0, VornAccess_All); });
    show();
    tab->enter();
    type ("150");
    // 150 / 2.20462262 = 68.0388555, so the typed number was read as pounds and stored as
    // kilograms.
    EXPECT_NEAR (readReal ("athlete.1.weight").value_or (0), 68.0388555, 1e-6);
    EXPECT_TRUE (tab->getWeightNote().isFading());

    // The synchronous notification runs the tab's handler before this call returns, so the
    // attributes can be read on the next line.
    tab->getWeightUnits().setSelectedItemIndex (1, juce::sendNotificationSync);
    // The typed 150 keeps its digits and changes its meaning: the stored weight goes from 68.04 kg
    // to 150 kg, and the field is not converted to 68.
    EXPECT_NEAR (readReal ("athlete.1.weight").value_or (0), 150.0, 1e-9);
    EXPECT_EQ (readBoolean ("athlete.1.weight.metric"), true);
    EXPECT_EQ (tab->getWeightEditor().getText(), "150");
}

TEST_F (ProfileTabTest, AChangeOfUnitWithoutTypingOnlyShowsTheStoredWeightConverted)
{
    plugIn ([] (FakePluginDevice& d) {
        d.setAttributeFromReal ("athlete.1.weight", 70.0, VornAccess_All);
        d.setAttributeFromBoolean ("athlete.1.weight.metric", true, VornAccess_All);
    });
    show();
    tab->enter();
    tab->getWeightUnits().setSelectedItemIndex (0, juce::sendNotificationSync);
    EXPECT_EQ (tab->getWeightEditor().getText(), "154");
    // The comparison is exact on purpose: storing the rounded 154 lb back would give about 69.85
    // kg.
    EXPECT_EQ (readReal ("athlete.1.weight"), 70.0);
    EXPECT_EQ (readBoolean ("athlete.1.weight.metric"), false);
}

TEST_F (ProfileTabTest, TheDistanceUnitsAreReadAndWritten)
{
    plugIn ([] (FakePluginDevice& d) { d.setAttributeFromBoolean ("device.display.metric", true, VornAccess_All); });
    show();
    EXPECT_EQ (tab->getDistanceUnits().getSelectedItemIndex(), 1);
    // Starting from true, the change to false and then back makes each expected value the result
    // of a real write.
    tab->getDistanceUnits().setSelectedItemIndex (0, juce::sendNotificationSync);
    EXPECT_EQ (readBoolean ("device.display.metric"), false);
    tab->getDistanceUnits().setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_EQ (readBoolean ("device.display.metric"), true);
}

TEST_F (ProfileTabTest, AMemberShowsNameBirthdayAndGenderAndANewDeviceTheLogInButton)
{
    struct Case
    {
        // An empty name stands for a watch without a member; its birthday and gender stay hidden
        // even though both are set.
        const char* screenName;
        // Shown only when it reads as year/month/day, so "May 17" hides the caption and the value
        // but not the gender.
        const char* dob;
        const char* gender;
        bool login, dobShown, genderShown;
        const char* genderText;
    } const cases[] = {
        { "runner7", "1980/5/17", "F", false, true, true, "Gender::female" },
        { "runner7", "May 17", "M", false, false, true, "Gender::male" },
        { "runner7", "1980/5/17", "", false, true, true, "Gender::unknown" },
        { "", "1980/5/17", "F", true, false, false, nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.screenName) + " " + c.dob);
        plugIn ([&c] (FakePluginDevice& d) {
            d.setAttributeFromText ("athlete.1.screenName", c.screenName, VornAccess_All);
            d.setAttributeFromText ("athlete.1.dob", c.dob, VornAccess_All);
            d.setAttributeFromText ("athlete.1.gender", c.gender, VornAccess_All);
        });
        show();
        EXPECT_EQ (tab->getLoginButton().isVisible(), c.login);
        EXPECT_EQ (label ("dob-caption").isVisible(), c.dobShown);
        EXPECT_EQ (label ("dob-value").isVisible(), c.dobShown);
        EXPECT_EQ (label ("dob-value").getText().isNotEmpty(), c.dobShown);
        EXPECT_EQ (label ("gender-value").isVisible(), c.genderShown);
        // The log-in case has no expected text, since its gender label is hidden.
        if (c.genderText != nullptr)
        {
            EXPECT_EQ (label ("gender-value").getText(), translate (c.genderText));
        }
        if (c.login)
        {
            // The form starts under the button.
            EXPECT_GT (label ("username-value").getY(), tab->getLoginButton().getBottom());
        }
        else
        {
            EXPECT_EQ (label ("username-value").getText(), c.screenName);
        }
        tab.reset();
        detach();
    }
}
} // namespace
} // namespace Linkora::Test
