// The shoe-sensor calibration manager: which sensors it lists and chooses, the distance
// bounds per unit, the chooser texts, and that it never follows a sensor record that the
// unit's refresh or its removal has freed (the address sanitizer runs these tests).

#include "CalibrationUnitTest.h"
#include "models/CalibrateManager.h"

#include <limits>
#include <memory>

namespace Linkora::Test
{
namespace
{
/** A workout document of the unit with that measured distance. */
juce::String workoutDocument (double kilometres)
{
    // The distance is written with four decimals, so 1.609344 km becomes 1.6093. The bounds tests
    // compare within 1e-9 and therefore need distances that four decimals hold exactly, such as
    // 0.5 or 10. The step counts span a walk from 0 to 1500 and an empty run.
    return "<sportsData><runSummary><distance>" + juce::String (kilometres, 4)
         + "</distance><stepCounts><walkBegin>0</walkBegin><walkEnd>1500</walkEnd><runBegin>0</runBegin><runEnd>0</runEnd>"
           "</stepCounts></runSummary><startTime>2024-06-01T09:00:00+02:00</startTime></sportsData>";
}
} // namespace

// Both bounds come back in miles whatever the workout's unit. The lower one is the larger of the
// unit's own minimum and the range's lower end; the upper one is the range's upper end alone.
TEST (CalibrateManagerBounds, EachUnitHasItsOwnMinimum)
{
    auto& options = *Options::getInstance();
    const double milesPerKm = Emped::milesPerKilometre;
    // The option is a percentage: 40 gives 0.4, which makes the range 0.6 to 1.4 times the
    // measured distance.
    const double range = options.getDoubleOption ("calibration-range-percent") / 100.0;
    const double minimumMiles = options.getDoubleOption ("min-calibrated-distance-miles");
    const double minimumKm = options.getDoubleOption ("min-calibrated-distance-km");
    const struct
    {
        int unit;
        double kilometres;
        double expectedMinimum;
    } cases[] = {
        // Short workouts: the unit's minimum lies above the range's lower end.
        { CalibrateManager::miles, 0.5, minimumMiles },
        { CalibrateManager::unnamed, 0.5, minimumMiles },
        { CalibrateManager::kilometres, 0.5, minimumKm * milesPerKm },
        { CalibrateManager::metres, 0.5, minimumKm * 1000.0 * milesPerKm / 1000.0 },
        { 7, 0.5, (1.0 - range) * 0.5 * milesPerKm },   // no unit, no minimum
        // Long ones: the range decides.
        { CalibrateManager::miles, 10.0, (1.0 - range) * 10.0 * milesPerKm },
        { CalibrateManager::metres, 10.0, (1.0 - range) * 10.0 * milesPerKm },
    };
    for (const auto& c : cases)
    {
        const EmpedWorkout workout (workoutDocument (c.kilometres), c.unit, 0.0316, 0.0316);
        EXPECT_NEAR (CalibrateManager::getMinimumDistance (&workout, options), c.expectedMinimum, 1e-9) << "unit " << c.unit;
        EXPECT_NEAR (CalibrateManager::getMaximumDistance (&workout, options), (1.0 + range) * c.kilometres * milesPerKm, 1e-9);
    }
    // The metre unit's minimum is metric: not the miles option, and not the missing minimum of an unknown unit.
    EXPECT_NE (CalibrateManager::getMinimumCalibratedMiles (CalibrateManager::metres, options), minimumMiles);
    // The check above would also pass for a minimum of zero, so this one rules that out.
    EXPECT_GT (CalibrateManager::getMinimumCalibratedMiles (CalibrateManager::metres, options), 0.0);

    // Without a workout the maximum is -1 and the minimum the largest double, so no distance can
    // lie between the two and a caller comparing against them accepts nothing.
    EXPECT_EQ (CalibrateManager::getMaximumDistance (nullptr, options), -1.0);
    EXPECT_EQ (CalibrateManager::getMinimumDistance (nullptr, options), std::numeric_limits<double>::max());
}

TEST (CalibrateManagerBounds, DefaultRangeAroundOneKilometre)
{
    const EmpedWorkout workout (workoutDocument (1.0), CalibrateManager::miles, 0.0316, 0.0316);
    const auto& options = *Options::getInstance();
    EXPECT_NEAR (CalibrateManager::getMaximumDistance (&workout, options), 0.87, 0.001);
    EXPECT_NEAR (CalibrateManager::getMinimumDistance (&workout, options), 0.5, 1e-9);
}

TEST (CalibrateManagerTexts, DistancesInTheWorkoutsUnit)
{
    // One mile expressed in kilometres, about 1.6093, because formatDistance takes kilometres and
    // converts to the unit asked for. Metres are shown without decimals, the other units with two.
    const double oneMileKm = 1.0 / Emped::milesPerKilometre;
    const struct
    {
        int unit;
        const char* text;
    } cases[] = {
        { CalibrateManager::miles, "1.00" },
        { CalibrateManager::kilometres, "1.61" },
        { CalibrateManager::metres, "1609" },
        { CalibrateManager::unnamed, "1.00" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (CalibrateManager::formatDistance (oneMileKm, c.unit), c.text) << "unit " << c.unit;

    EXPECT_EQ (CalibrateManager::getDistanceAbbreviation (CalibrateManager::unnamed), "NA");
    EXPECT_TRUE (CalibrateManager::formatWorkoutChoice (nullptr, true).isEmpty());

    const EmpedWorkout workout (workoutDocument (oneMileKm), CalibrateManager::metres, 0.0316, 0.0316);
    // A choice is a text of two lines. The first has tab-separated columns ending in distance and
    // unit; the second ends with the two joined by a space.
    const auto plain = juce::StringArray::fromLines (CalibrateManager::formatWorkoutChoice (&workout, false));
    const auto marked = juce::StringArray::fromLines (CalibrateManager::formatWorkoutChoice (&workout, true));
    ASSERT_EQ (plain.size(), 2);
    ASSERT_EQ (marked.size(), 2);
    const auto meters = CalibrateManager::getDistanceAbbreviation (CalibrateManager::metres);
    // Three tabs before the distance mean that the two columns ahead of it are empty in the
    // unmarked form.
    EXPECT_TRUE (plain[0].endsWith ("\t\t\t1609\t" + meters)) << plain[0];
    EXPECT_TRUE (plain[1].endsWith ("\t\t\t1609 " + meters)) << plain[1];
    // Empty columns count as tokens too, so this checks the number of columns and not that each
    // one is filled.
    EXPECT_EQ (juce::StringArray::fromTokens (marked[0], "\t", {}).size(), 5) << marked[0];   // date, measured, separator, actual, unit
    EXPECT_TRUE (marked[1].endsWith ("\t1609 " + meters)) << marked[1];
}

//==============================================================================
class CalibrateManagerTest : public CalibrationUnitTest
{
protected:
    /** A record of the unit's that was last used `weeks` before `now`. */
    std::unique_ptr<Emped> record (Device& unit, juce::uint32 radioId, double weeks, const char* name)
    {
        auto emped = std::make_unique<Emped> (unit, 0, radioId);
        juce::XmlElement element ("emped");
        element.setAttribute ("id", juce::String (radioId));
        element.setAttribute ("name", name);
        // The last use is stored as milliseconds since the epoch, counted back from the fixed
        // scenario time, so the ages don't depend on the day the tests run.
        element.setAttribute ("lastUse", juce::String ((scenarioNow - juce::RelativeTime::weeks (weeks)).toMilliseconds()));
        emped->fromXml (element);
        return emped;
    }
};

// Listing walks the records from last to first, but a display number counts every record,
// including those left out. With ages 1, 30 and 2 weeks, record 2 gets number 1, the old record 1
// would be number 2 and is dropped, and record 0 keeps number 3. The selection is a position in
// the listing, not a record index: here 1, which is record 0, used a week ago.
TEST_F (CalibrateManagerTest, ListsRecentSensorsInWalkingOrderAndChoosesTheLatest)
{
    auto* unit = plugInCalibrationUnit();
    ASSERT_NE (unit, nullptr);

    const struct
    {
        const char* name;
        std::vector<double> ages;           // weeks since last use, in the unit's order
        std::vector<int> listed;            // record indexes, in listing order
        std::vector<juce::String> numbers;  // display number of each listed (unnamed) record
        int selected;
    } cases[] = {
        { "three, one old", { 1, 30, 2 }, { 2, 0 }, { "1", "3" }, 1 },
        { "two old ones: only the later", { 40, 27 }, { 1 }, { "1" }, 0 },
        { "a single old one", { 100 }, { 0 }, { "1" }, 0 },
        { "none", {}, {}, {}, 0 },
    };
    for (const auto& c : cases)
    {
        // This vector owns the records and the view only points at them. Growing the vector moves
        // the owning pointers and not the records, so pointers already in the view stay valid.
        std::vector<std::unique_ptr<Emped>> records;
        juce::Array<const Emped*> view;
        for (size_t i = 0; i < c.ages.size(); ++i)
        {
            // An empty name makes the display name fall back on the number, which is what the
            // cases check.
            records.push_back (record (*unit, (juce::uint32) (100 + i), c.ages[i], ""));
            view.add (records.back().get());
        }
        const auto listing = CalibrateManager::listSensors (view, scenarioNow);
        ASSERT_EQ (listing.recordIndexes.size(), (int) c.listed.size()) << c.name;
        for (size_t i = 0; i < c.listed.size(); ++i)
        {
            EXPECT_EQ (listing.recordIndexes[(int) i], c.listed[i]) << c.name;
            EXPECT_EQ (listing.names[(int) i],
                       CalibrateManager::getSensorDisplayName (records[(size_t) c.listed[i]].get(), c.numbers[i].getIntValue()))
                << c.name;
            // The comparison above would still hold if the display name ignored its number, so the
            // number itself is looked for as well.
            EXPECT_TRUE (listing.names[(int) i].contains (c.numbers[i])) << c.name;
        }
        // An empty listing also selects 0, so a selection says nothing until the listing is known
        // to have entries.
        EXPECT_EQ (listing.selected, c.selected) << c.name;
    }

    const auto named = record (*unit, 7, 1, "Left shoe");
    EXPECT_EQ (CalibrateManager::getSensorDisplayName (named.get(), 4), "Left shoe");
    EXPECT_TRUE (CalibrateManager::getSensorDisplayName (nullptr, 1).isEmpty());
}

TEST_F (CalibrateManagerTest, CountsSensorsThatNeedARunCalibration)
{
    auto* unit = plugInCalibrationUnit();
    ASSERT_NE (unit, nullptr);
    auto& manager = CalibrateManager::getInstance();
    ASSERT_EQ (manager.getNumSensors(), 2);

    // The first sensor runs on the factory factor and has runs, none of them marked; the
    // second has its own run factor.
    const int first = manager.getSensor (0)->getRadioId() == 107187 ? 0 : 1;
    // The index was set to 1 merely because sensor 0 did not match; this confirms that the sensor
    // there is the one meant.
    ASSERT_EQ (manager.getSensor (first)->getRadioId(), 107187u);
    ASSERT_GT (manager.getSensor (first)->getNumRuns(), 0);
    // -1 stands for no marked run, even though the sensor has runs.
    ASSERT_EQ (manager.getSensor (first)->getFirstValidRunIndex(), -1);
    EXPECT_EQ (manager.getNumSensorsToCalibrate(), 1);
    EXPECT_EQ (manager.getFirstSensorToCalibrate(), first);
}

TEST_F (CalibrateManagerTest, ChosenSensorSurvivesRefreshAndVanishesWithTheUnit)
{
    auto* unit = plugInCalibrationUnit();
    ASSERT_NE (unit, nullptr);
    auto& manager = CalibrateManager::getInstance();
    ASSERT_GT (manager.getNumSensors(), 0);
    manager.setRunChosen (false);
    manager.setSelectedWorkoutIndex (0);
    // A sensor may have no workout at the chosen index, so the sensors are tried in turn until one
    // gives a workout.
    for (int i = 0; i < manager.getNumSensors() && manager.getSelectedWorkout() == nullptr; ++i)
        manager.setSelectedSensorIndex (i);
    ASSERT_NE (manager.getSelectedWorkout(), nullptr);
    const double maximum = manager.getMaximumDistance();
    // The id is kept rather than the sensor pointer, since the refresh below frees the record it
    // points at.
    const auto radioId = manager.getSelectedSensor()->getRadioId();

    // The unit's records are built anew: the manager finds the new ones.
    unit->collectWorkouts();
    ASSERT_NE (manager.getSelectedSensor(), nullptr);
    EXPECT_EQ (manager.getSelectedSensor()->getRadioId(), radioId);
    EXPECT_DOUBLE_EQ (manager.getMaximumDistance(), maximum);

    // Records dropped altogether.
    unit->clearEmpeds();
    EXPECT_EQ (manager.getSelectedSensor(), nullptr);
    EXPECT_EQ (manager.getSelectedWorkout(), nullptr);
    EXPECT_EQ (manager.getMaximumDistance(), -1.0);
    // The records are collected again so that the unit has some to lose when it is unplugged;
    // otherwise the checks below would only repeat the result of the clearing.
    unit->collectWorkouts();

    // The unit goes: nothing of it is followed any more.
    unplug (pluggedIn[pluggedIn.size() - 1]);
    ASSERT_TRUE (waitUntil ([] { return DeviceManager::getInstance()->getNumDevices() == 0; }, waitMs, 5, true));
    // Leaving the device list does not yet mean that the unit is destroyed. Waiting for that makes
    // the calls below run after its memory is gone, where following an old pointer would show.
    ASSERT_TRUE (Device::waitForPendingDestroys (waitMs));
    // The count and the names must agree with each other; how many sensors remain listed is left
    // open.
    EXPECT_EQ (manager.getNumSensors(), manager.getSensorDisplayNames().size());
    EXPECT_EQ (manager.getSelectedSensor(), nullptr);
    EXPECT_EQ (manager.getSelectedWorkout(), nullptr);
    EXPECT_EQ (manager.getMaximumDistance(), -1.0);
    EXPECT_EQ (manager.getMinimumDistance(), std::numeric_limits<double>::max());
    EXPECT_EQ (manager.getNumSensorsToCalibrate(), 0);
}
} // namespace Linkora::Test
