// The distance a user types to calibrate with: read in the user's decimal separator and only
// when the whole text is the number, checked against the chosen workout's bounds, and a
// refusal that names the bound that refused it in the unit the user types in.

#include "UiTestSupport.h"
#include "core/Language.h"
#include "models/CalibrateManager.h"
#include "ui/screens/tabs/dalrit/CalibrationDistance.h"
#include "ui/screens/tabs/dalrit/WorkoutChoices.h"
#include "ui/toolkit/VornLookAndFeel.h"

#include <gtest/gtest.h>
#include <optional>

namespace Linkora::Test
{
namespace
{
constexpr double milesPerKm = 0.621371192;
} // namespace

TEST (CalibrationDistance, ReadsTheWholeTextInTheUsersSeparatorOrNothing)
{
    const struct
    {
        const char* text;
        juce::juce_wchar point;
        int unit;
        std::optional<double> miles;
    } cases[] = {
        { "3,5", ',', CalibrateManager::miles, 3.5 },                    // a German entry is three and a half, never 3
        { "3,5", ',', CalibrateManager::kilometres, 3.5 * milesPerKm },
        { "3500", ',', CalibrateManager::metres, 3.5 * milesPerKm },
        { "4.2", '.', CalibrateManager::miles, 4.2 },
        { "4.2", '.', CalibrateManager::unnamed, 4.2 },
        { "", '.', CalibrateManager::miles, 0.0 },                      // an empty entry is below every bound
        { "3,5", '.', CalibrateManager::miles, std::nullopt },          // not this locale's separator: no number
        { "3.5", ',', CalibrateManager::miles, std::nullopt },
        { "3.5.1", '.', CalibrateManager::miles, std::nullopt },
        { ",", ',', CalibrateManager::miles, std::nullopt },
        { ".5", '.', CalibrateManager::miles, 0.5 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.text) + " with " + juce::String::charToString (c.point) + " in unit " + juce::String (c.unit));
        const auto miles = CalibrationDistance::readMiles (c.text, c.unit, c.point);
        ASSERT_EQ (miles.has_value(), c.miles.has_value());
        if (miles.has_value())
        {
            EXPECT_NEAR (*miles, *c.miles, 1e-9);
        }
    }
}

// A run measured as 3.0 miles with the default 40 percent range: 1.8 to 4.2 miles.
TEST (CalibrationDistance, BoundsAcceptTheirEndsAndRefusalsNameTheBoundThatRefused)
{
    const ScopedGettext english ("en");
    const double lower = 1.8, upper = 4.2;
    const auto outOfRange = translate ("Calibration::distance-out-of-range");
    const auto notANumber = translate ("Calibration::distance-not-a-number");
    ASSERT_NE (notANumber, outOfRange);
    ASSERT_TRUE (notANumber.contains ("not a number")) << notANumber;
    // An empty entry (the entry drops letters, so "abc" leaves it empty) is no short distance.
    const auto missing = translate ("Calibration::distance-missing");
    ASSERT_NE (missing, "Calibration::distance-missing") << "the catalogue has no text for it";
    ASSERT_TRUE (missing.contains ("No distance")) << missing;
    const auto atLeast = [] (const char* key, const char* placeholder, const juce::String& number) {
        return translate (key).replace (placeholder, number);
    };
    const auto atLeastMiles = [&] (const char* n) { return atLeast ("Calibration::distance-must-be-at-least-_-miles.  mi: %.2f", "%.2f", n); };

    const struct
    {
        const char* text;
        int unit;
        juce::juce_wchar point;
        bool accepted;
        juce::String message;
    } cases[] = {
        { "4.2", CalibrateManager::miles, '.', true, {} },
        { "1.8", CalibrateManager::miles, '.', true, {} },
        { "4.21", CalibrateManager::miles, '.', false, outOfRange },
        { "4.25", CalibrateManager::miles, '.', false, outOfRange },
        // The relative bound refused it: that bound is named, not the option's 0.5.
        { "1.7", CalibrateManager::miles, '.', false, atLeastMiles ("1.80") },
        { "1.79", CalibrateManager::miles, '.', false, atLeastMiles ("1.80") },
        // The unnamed unit counts as miles and says so, instead of an empty message.
        { "1", CalibrateManager::unnamed, '.', false, atLeastMiles ("1.80") },
        // Kilometres and metres name the bound in their unit, rounded up so the number shown is accepted.
        { "2", CalibrateManager::kilometres, '.', false,
          atLeast ("Calibration::distance-must-be-at-least-_-km.  km: %.2f", "%.2f", "2.90") },
        { "2,8", CalibrateManager::kilometres, ',', false,
          atLeast ("Calibration::distance-must-be-at-least-_-km.  km: %.2f", "%.2f", "2,90") },
        { "2,90", CalibrateManager::kilometres, ',', true, {} },
        { "2000", CalibrateManager::metres, '.', false,
          atLeast ("Calibration::distance-must-be-at-least-_-m.  m: %.0f", "%.0f", "2897") },
        { "2897", CalibrateManager::metres, '.', true, {} },
        // Not a number here: said so, not called too far.
        { "3,5", CalibrateManager::miles, '.', false, notANumber },
        { "1.2.3", CalibrateManager::miles, '.', false, notANumber },
        { ",", CalibrateManager::kilometres, ',', false, notANumber },
        { "3,5", CalibrateManager::miles, ',', true, {} },
        // Nothing typed: said so, not called too short.
        { "", CalibrateManager::miles, '.', false, missing },
        { "", CalibrateManager::metres, ',', false, missing },
        { "  ", CalibrateManager::kilometres, '.', false, missing },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.text) + " in unit " + juce::String (c.unit));
        const auto verdict = CalibrationDistance::check (c.text, c.unit, lower, upper, c.point);
        EXPECT_EQ (verdict.accepted, c.accepted);
        EXPECT_EQ (verdict.message, c.message);
    }
}

TEST (CalibrationDistance, EntryShowsTheDistanceInTheUnitWithTheUsersSeparator)
{
    const double threeMilesKm = 3.0 / milesPerKm;
    EXPECT_EQ (CalibrationDistance::formatEntry (threeMilesKm, CalibrateManager::miles, '.'), "3.00");
    EXPECT_EQ (CalibrationDistance::formatEntry (threeMilesKm, CalibrateManager::kilometres, ','), "4,83");
    EXPECT_EQ (CalibrationDistance::formatEntry (threeMilesKm, CalibrateManager::metres, ','), "4828");
    EXPECT_EQ (CalibrationDistance::fillNumber ("at least %.2f km", "%.2f", 2.9, ','), "at least 2,90 km");
    // A chooser row's distances take the separator; its dates keep their own points.
    EXPECT_EQ (CalibrationDistance::rowWithPoint ("09.12.2026\t\t\t4.97\tmi\n09.12.2026\t\t\t4.97 mi", ','),
               "09.12.2026\t\t\t4,97\tmi\n09.12.2026\t\t\t4,97 mi");
    EXPECT_EQ (CalibrationDistance::rowWithPoint ("12/09/2026\t4.97 mi", '.'), "12/09/2026\t4.97 mi");
    // A translation without the placeholder stays as it is; one with a stray printf field is never formatted.
    EXPECT_EQ (CalibrationDistance::fillNumber ("too short", "%.2f", 2.9, '.'), "too short");
    EXPECT_EQ (CalibrationDistance::fillNumber ("%s at least %.2f", "%.2f", 2.9, '.'), "%s at least 2.90");
}

// The closed box and the open list draw the same row at stops of their own, given in the
// chooser's coordinates: the measured distance ends at x 220 in both.
TEST (WorkoutChoices, BoxAndListKeepStopsOfTheirOwn)
{
    juce::ComboBox chooser;
    WorkoutChoices::fill (nullptr, &chooser, nullptr);
    const auto box = VornLookAndFeel::getTabStops (&chooser);
    const auto list = VornLookAndFeel::getListTabStops (&chooser);
    EXPECT_EQ (box, WorkoutChoices::toLookAndFeelStops ({ -140, 155, -220 }, VornLookAndFeel::comboTextX));
    EXPECT_EQ (list, WorkoutChoices::toLookAndFeelStops ({ 105, 162, 184, 220 }, VornLookAndFeel::menuItemTextX));
    EXPECT_NE (box, list);

    const juce::Font font (12.0f);
    const juce::Rectangle<int> boxText (VornLookAndFeel::comboTextX, 0, 250 - 30, 34);
    const auto closed = VornLookAndFeel::layoutTabbedText ("Mon\t\t\t3.00 mi", boxText, box, font);
    ASSERT_EQ (closed.size(), 4u);
    EXPECT_EQ (closed[3].area.getRight(), 220);
    EXPECT_EQ (closed[3].justification, juce::Justification::centredRight);

    const juce::Rectangle<int> itemText (VornLookAndFeel::menuItemTextX, 1, 250 - 28, 20);
    const auto open = VornLookAndFeel::layoutTabbedText ("Mon\t\t\t3.00\tmi", itemText, list, font);
    ASSERT_EQ (open.size(), 5u);
    EXPECT_EQ (open[3].area.getX(), 184);
    EXPECT_EQ (open[4].area.getX(), 220);

    // Without stops of its own a list draws with the box's, as other combo boxes do.
    juce::ComboBox plain;
    VornLookAndFeel::setTabStops (plain, { 0, 100 });
    EXPECT_TRUE (VornLookAndFeel::getListTabStops (&plain).isEmpty());
    // An empty sensor gives an empty, disabled chooser with the no-runs prompt.
    EXPECT_FALSE (chooser.isEnabled());
    EXPECT_EQ (chooser.getNumItems(), 0);
    EXPECT_EQ (chooser.getTextWhenNothingSelected(), translate ("CalibrationStep1Tab::no-valid-runs"));
}
} // namespace Linkora::Test
