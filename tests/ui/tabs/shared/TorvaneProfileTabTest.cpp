#include "WristbandTabFixture.h"

#include "core/Language.h"
#include "devices/AttributeKeys.h"
#include "ui/screens/tabs/shared/TorvaneProfileTab.h"
#include "ui/toolkit/ThemeRegistry.h"

namespace Linkora::Test
{
TEST (TorvaneProfileTabTest, HeightsAndWeightsAsTheBandShowsThem)
{
    const struct { double centimetres; const char* text; } heights[] = {
        { 180.0, "5' 11\"" }, { 182.88, "6' " }, { 0.0, "" }, { 1.2, "" }, { 25.4, "10\"" },
    };
    for (const auto& h : heights)
        EXPECT_EQ (TorvaneProfileTab::formatFeetAndInches (h.centimetres), h.text) << h.centimetres;

    const struct { double kilograms; bool pounds; const char* text; } weights[] = {
        { 70.0, true, "154" }, { 70.0, false, "70" }, { 70.5, false, "70" }, { 71.5, false, "72" }, { 0.0, true, "0" },
    };
    for (const auto& w : weights)
        EXPECT_EQ (TorvaneProfileTab::formatWeight (w.kilograms, w.pounds), w.text) << w.kilograms;
}

TEST_F (WristbandTabTest, ProfileTabShowsTheMemberAsTheBandHoldsIt)
{
    plugIn();
    seed (Keys::firstName, "Sam");
    fake->setAttributeFromReal (Keys::weight, 70.0, false, VornAccess_All);
    seed (Keys::weightMetric, true);
    fake->setAttributeFromReal (Keys::displayHeight, 180.0, false, VornAccess_All);
    seed (Keys::heightMetric, false);
    seed (Keys::dateOfBirth, "1990/4/12");
    seed (Keys::gender, "f");

    TorvaneProfileTab tab (findTheme ("torvane"));
    tab.deviceReady();
    EXPECT_EQ (tab.getUsernameValue().getText(), "Sam");
    EXPECT_EQ (tab.getWeightValue().getText(), "70");
    EXPECT_TRUE (tab.getKilogramsLabel().isVisible());
    EXPECT_FALSE (tab.getPoundsLabel().isVisible());
    EXPECT_EQ (tab.getHeightValue().getText(), "5' 11\"");
    EXPECT_FALSE (tab.getHeightUnitsLabel().isVisible());
    EXPECT_EQ (tab.getDobValue().getText(), VornLocale::formatUserDate (1990, 4, 12));
    EXPECT_TRUE (tab.getDobCaption().isVisible());
    EXPECT_EQ (tab.getGenderValue().getText(), translate ("Gender::female"));
    // The value labels grow with their text.
    EXPECT_GE (tab.getHeightValue().getWidth(), tab.getHeightValue().getFont().getStringWidth ("5' 11\""));

    // A band without a member shows no date of birth and no gender.
    seed (Keys::firstName, "");
    tab.deviceReady();
    EXPECT_EQ (tab.getUsernameValue().getText(), translate ("ProfileTab::username-not-available"));
    EXPECT_FALSE (tab.getDobCaption().isVisible());
    EXPECT_FALSE (tab.getGenderValue().isVisible());
}
} // namespace Linkora::Test
