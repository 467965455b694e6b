// The shoe-sensor unit's display tab against the simulated unit: which metrics its loop
// chooses, what a change writes back, the heart-rate choice that only a linked heart-rate
// sensor shows, the last metric that cannot be unticked, and the TOGGLE preview.

#include "SuiteSkin.h"
#include "DalritTestSupport.h"
#include "InputTestSupport.h"
#include "UiTestSupport.h"
#include "core/ResourceRegistry.h"
#include "devices/AttributeKeys.h"
#include "ui/screens/tabs/dalrit/DisplayTab.h"
#include "ui/toolkit/ThemeRegistry.h"
#include "ui/toolkit/ToggleButtons.h"
#include "ui/toolkit/VornFonts.h"

namespace Linkora::Test
{
class DisplayTabTest : public SkinnedSuite<SimulatedDeviceTest>
{
protected:
    /** The unit with a loop and, when asked, a linked heart-rate sensor. */
    Device* plugInUnit (const char* loop, unsigned int heartRateSensors, bool metric = false)
    {
        Json::Value attributes;
        attributes[Keys::workoutLoopSetting] = loop;
        attributes[Keys::displayMetric] = metric;
        if (heartRateSensors > 0)
            attributes[Keys::linkedSensorCount]["uint"] = heartRateSensors;
        plugIn ("dalrit-sync", attributes);
        return getReadyDalrit();
    }

    static void setTicked (DisplayTab& tab, int metric, bool ticked)
    {
        tab.getCheckBox (metric).setToggleState (ticked, juce::dontSendNotification);
        tab.buttonClicked (&tab.getCheckBox (metric));
    }
};

TEST_F (DisplayTabTest, LoopTextsAreTheChosenNumbersInOrder)
{
    EXPECT_EQ (DisplayTab::loopText ({ true, true, false, false, false, true }), "0,1,5");
    EXPECT_EQ (DisplayTab::loopText ({}), "");
    const auto chosen = DisplayTab::parseLoop ("5,x,1,,9,0");
    EXPECT_EQ (chosen, (std::array<bool, DisplayTab::metricCount> { true, true, false, false, false, true }));
}

// Without a heart-rate sensor the heart-rate box is hidden and the others close up; a change
// writes the loop with heart rate in it, so the unit shows it once a sensor is linked.
TEST_F (DisplayTabTest, AChangeWritesTheLoopAndKeepsAHiddenHeartRateChosen)
{
    auto* unit = plugInUnit ("0,1,5", 0);
    ASSERT_NE (unit, nullptr);
    DisplayTab tab (findTheme ("original"));
    tab.deviceReady();
    for (int metric = 0; metric < DisplayTab::metricCount; ++metric)
        EXPECT_EQ (tab.getCheckBox (metric).getToggleState(), metric == 0 || metric == 1 || metric == 5) << metric;
    EXPECT_FALSE (tab.getCheckBox (DisplayTab::heartRate).isVisible());
    EXPECT_EQ (tab.getCheckBox (4).getY(), tab.getCheckBox (2).getBottom() + 9) << "the boxes close up";

    setTicked (tab, 2, true);
    EXPECT_EQ (unit->getAttributeAsString (Keys::workoutLoopSetting), "0,1,2,3,5");
    setTicked (tab, 2, false);
    EXPECT_EQ (unit->getAttributeAsString (Keys::workoutLoopSetting), "0,1,3,5");
}

TEST_F (DisplayTabTest, WithAHeartRateSensorUntickingHeartRateLeavesItOut)
{
    auto* unit = plugInUnit ("0,3,5", 1);
    ASSERT_NE (unit, nullptr);
    DisplayTab tab (findTheme ("original"));
    tab.deviceReady();
    ASSERT_TRUE (tab.getCheckBox (DisplayTab::heartRate).isVisible());
    setTicked (tab, DisplayTab::heartRate, false);
    EXPECT_EQ (unit->getAttributeAsString (Keys::workoutLoopSetting), "0,5");
}

// The last metric shown cannot be unticked: the box is ticked again and nothing is written.
TEST_F (DisplayTabTest, TheLastChosenMetricStaysChosen)
{
    auto* unit = plugInUnit ("4", 1);
    ASSERT_NE (unit, nullptr);
    DisplayTab tab (findTheme ("original"));
    tab.deviceReady();
    setTicked (tab, 4, false);
    EXPECT_TRUE (tab.getCheckBox (4).getToggleState());
    EXPECT_EQ (unit->getAttributeAsString (Keys::workoutLoopSetting), "4");
}

// TOGGLE shows the next chosen metric's label, then its value; unticking the metric shown
// moves the preview on; a metric unit shows the kilometre label for distance.
TEST_F (DisplayTabTest, TogglePreviewsTheChosenMetricsLabelFirst)
{
    ASSERT_NE (plugInUnit ("0,1,5", 0, true), nullptr);
    DisplayTab tab (findTheme ("original"));
    tab.deviceReady();
    EXPECT_EQ (tab.getCurrentMetric(), 0) << "the preview starts on the first chosen metric";
    ASSERT_EQ (tab.getPreviewImage(), &tab.getLabelImage (0));
    const auto kilometres = getResourceImage ("display_km_png"), miles = getResourceImage ("display_mile_png");
    ASSERT_FALSE (samePixels (kilometres, miles));
    EXPECT_TRUE (samePixels (*tab.getPreviewImage(), kilometres)) << "the distance label of a metric unit";
    dispatchUntil ([&tab] { return tab.getPreviewImage() == &tab.getValueImage (0); });
    EXPECT_EQ (tab.getPreviewImage(), &tab.getValueImage (0));

    const auto pressToggle = [&tab] {
        const int before = tab.getCurrentMetric();
        tab.getToggleButton().triggerClick();
        dispatchUntil ([&tab, before] { return tab.getCurrentMetric() != before; });
    };
    pressToggle();
    EXPECT_EQ (tab.getCurrentMetric(), 1);
    EXPECT_EQ (tab.getPreviewImage(), &tab.getLabelImage (1));
    pressToggle();
    EXPECT_EQ (tab.getCurrentMetric(), 5);
    EXPECT_EQ (tab.getPreviewImage(), &tab.getLabelImage (5)) << "a second press restarts the label phase";

    setTicked (tab, 5, false);
    EXPECT_EQ (tab.getCurrentMetric(), 0);
}
} // namespace Linkora::Test
