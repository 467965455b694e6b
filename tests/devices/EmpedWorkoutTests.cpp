// The shoe-sensor workout: the band's workout document, its start time and the calibration
// record kept in the state store.
#include "ShoeSensorTestSupport.h"
#include "devices/EmpedWorkout.h"

namespace Linkora::Test
{
namespace
{
// JUCE counts months from zero, so March comes in as 3 and is passed on as 2. The final argument
// reads the fields in the machine's own time zone, so the expected values do not depend on where
// the tests run.
juce::Time localTime (int year, int month, int day, int hour, int minute, int second)
{
    return juce::Time (year, month - 1, day, hour, minute, second, 0, true);
}

/** A stored calibration record with the given attributes (name, value, name, value, ...). */
std::unique_ptr<juce::XmlElement> storedRecord (std::initializer_list<std::pair<const char*, const char*>> attributes)
{
    // An attribute left out of the list is simply absent from the record, which is how the
    // missing-value cases below are made.
    auto record = std::make_unique<juce::XmlElement> ("walk");
    for (const auto& [name, value] : attributes)
        record->setAttribute (name, value);
    return record;
}
} // namespace

using EmpedWorkoutTest = ShoeSensorTest;

TEST_F (EmpedWorkoutTest, DocumentGivesStepsDistanceSensorAndLocalStartTime)
{
    const EmpedWorkout workout (workoutDocument ("2014-03-02T07:15:00-08:00", "3.2187", "1200", "5400", "5417", "5617"),
                                EmpedWorkout::unitsKilometres, 0.0316, 0.0322);
    // Steps are the end reading minus the start reading: 5400 - 1200 = 4200 walked and 5617 - 5417
    // = 200 run.
    EXPECT_EQ (workout.getWalkSteps(), 4200);
    EXPECT_EQ (workout.getRunSteps(), 200);
    EXPECT_DOUBLE_EQ (workout.getMeasuredDistance(), 3.2187);
    // Until setActualDistance is called, the actual distance equals the measured one.
    EXPECT_DOUBLE_EQ (workout.getActualDistance(), 3.2187);
    EXPECT_EQ (workout.getEmpedId(), "0001A2B3");
    // The document says 07:15 at -08:00, yet the result is 07:15 on the local clock: no conversion
    // between zones takes place.
    EXPECT_EQ (workout.getStartTime(), localTime (2014, 3, 2, 7, 15, 0));
    EXPECT_EQ (workout.getUnits(), EmpedWorkout::unitsKilometres);
    EXPECT_DOUBLE_EQ (workout.getWalkSlope(), 0.0316);
    EXPECT_DOUBLE_EQ (workout.getRunSlope(), 0.0322);
    EXPECT_TRUE (workout.isNew());
    EXPECT_FALSE (workout.isCalWorkout());
}

// Two outcomes are told apart. A missing end reading costs only the step count and keeps the
// distance, while broken XML or an unreadable value empties the whole workout, so the distance is
// 0 even where the document gives 2.0.
TEST_F (EmpedWorkoutTest, DocumentsThatCannotBeTrustedLeaveTheWorkoutEmpty)
{
    struct Case
    {
        const char* what;
        juce::String document;
        int walkSteps;
        double distance;
        const char* logLine;  // null: nothing to log
    };
    // "54OO" ends in two letters, not zeros. The counter running from 5400 back to 1200 would give
    // -4200 steps, and it is refused with the same log line as unreadable text.
    const Case cases[] = {
        { "walk counter without its end", workoutDocument ("2014-03-02T07:15:00-08:00", "2.0", "1200", "", "10", "60"), 0, 2.0,
          nullptr },
        { "not XML", "<sportsData><runSummary>", 0, 0.0, "does not parse" },
        { "instruction before text (the parser would never return)", "<a><?pi?>text</a>", 0, 0.0, "does not parse" },
        { "step counter with letters", workoutDocument ("", "2.0", "1200", "54OO"), 0, 0.0, "not a number" },
        { "distance with a decimal comma", workoutDocument ("", "2,5", "1200", "5400"), 0, 0.0, "not a number" },
        { "distance not finite", workoutDocument ("", "inf", "1200", "5400"), 0, 0.0, "not a number" },
        { "counter that went backwards", workoutDocument ("", "2.0", "5400", "1200"), 0, 0.0, "not a number" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const EmpedWorkout workout (c.document, EmpedWorkout::unitsMiles, 0.0316, 0.0316);
        EXPECT_EQ (workout.getWalkSteps(), c.walkSteps);
        EXPECT_DOUBLE_EQ (workout.getMeasuredDistance(), c.distance);
        // A null log line skips the check; it does not assert that the log stayed silent.
        if (c.logLine != nullptr)
        {
            EXPECT_TRUE (logged (c.logLine));
        }
    }
}

// Cut at its separators, the first text gives 2014, 03, 02, 07, 15, 00, 08 and 00. The offset
// supplies the last two pieces, so it must be present although its value is ignored: the "Z" form
// has six pieces and the form without seconds five, and both are refused.
TEST_F (EmpedWorkoutTest, StartTimeNeedsEightPieces)
{
    struct Case
    {
        const char* text;
        juce::Time expected;
    };
    // A refused text gives a default juce::Time, which is the epoch, and no exception. Having
    // eight pieces is not enough: month 13 and a letter inside the minutes fail as well.
    const Case cases[] = {
        { "2014-03-02T07:15:00-08:00", localTime (2014, 3, 2, 7, 15, 0) },
        { "2014-03-02T07:15:00+05:30", localTime (2014, 3, 2, 7, 15, 0) },  // the offset is not used
        { "2014-03-02T07:15:00Z", juce::Time() },
        { "2014-03-02T07:15", juce::Time() },
        { "2014-13-02T07:15:00+01:00", juce::Time() },
        { "2014-03-02T07:1x:00+01:00", juce::Time() },
        { "2014--3-02T07:15:00+01:00", juce::Time() },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (EmpedWorkout::parseTime (c.text), c.expected);
    }
    // Asked once for the whole table, so it needs the line from at least one refused text, not
    // from each of them.
    EXPECT_TRUE (logged ("bad time format"));
}

// A required value that is absent, or a distance that is too small, refuses the record without an
// expected log line. A value that is present but unreadable must also be logged under its
// attribute name. Step counts and the calWorkout mark may be missing, as the accepted record
// shows.
TEST_F (EmpedWorkoutTest, StoredRecordsAreAcceptedOnlyWithReadableRealValues)
{
    struct Case
    {
        const char* what;
        std::unique_ptr<juce::XmlElement> record;
        bool accepted;
        const char* logLine;
    };
    // The smallest accepted distance lies somewhere above 0.0005 and no higher than 0.002. The
    // step count 4294967297 is 2^32 + 1, which would turn into a believable 1 if it were cut to 32
    // bits.
    Case cases[] = {
        { "real record", storedRecord ({ { "time", "1393773300000" }, { "measured", "0.002" }, { "walkSlope", "0.03" }, { "runSlope", "0.03" } }),
          true, nullptr },
        { "distance too small", storedRecord ({ { "time", "1393773300000" }, { "measured", "0.0005" }, { "walkSlope", "0.03" }, { "runSlope", "0.03" } }),
          false, nullptr },
        { "no time", storedRecord ({ { "measured", "2.0" }, { "walkSlope", "0.03" }, { "runSlope", "0.03" } }), false, nullptr },
        { "no run slope", storedRecord ({ { "time", "1393773300000" }, { "measured", "2.0" }, { "walkSlope", "0.03" } }), false, nullptr },
        { "distance not a number", storedRecord ({ { "time", "1393773300000" }, { "measured", "two" }, { "walkSlope", "0.03" }, { "runSlope", "0.03" } }),
          false, "\"measured\" is not a number" },
        { "time with trailing letters", storedRecord ({ { "time", "1393773300000ms" }, { "measured", "2.0" }, { "walkSlope", "0.03" }, { "runSlope", "0.03" } }),
          false, "\"time\" is not a number" },
        { "steps beyond 32 bits", storedRecord ({ { "time", "1393773300000" }, { "walk", "4294967297" }, { "measured", "2.0" }, { "walkSlope", "0.03" }, { "runSlope", "0.03" } }),
          false, "\"walk\" is not a number" },
        { "mark neither 0 nor 1", storedRecord ({ { "time", "1393773300000" }, { "measured", "2.0" }, { "walkSlope", "0.03" }, { "runSlope", "0.03" }, { "calWorkout", "yes" } }),
          false, "\"calWorkout\" is not a number" },
    };
    // Taken by reference because the unique_ptr member makes a Case impossible to copy.
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The constructor reports a refusal by throwing, so the flag stays true unless Refused
        // arrives. An exception of another type is not caught here and fails the test.
        bool accepted = true;
        try
        {
            EmpedWorkout workout (*c.record);
            EXPECT_FALSE (workout.isNew());
        }
        catch (const EmpedWorkout::Refused&)
        {
            accepted = false;
        }
        EXPECT_EQ (accepted, c.accepted);
        if (c.logLine != nullptr)
        {
            EXPECT_TRUE (logged (c.logLine));
        }
    }
}

TEST_F (EmpedWorkoutTest, RecordRoundTripKeepsEveryValue)
{
    EmpedWorkout original (workoutDocument ("2014-03-02T07:15:00-08:00", "1.6093449", "100", "2600", "2600", "2700"),
                           EmpedWorkout::unitsMilesToo, 0.0316123456, 0.0322);
    // Differs from the measured 1.6093449, so a mix-up of the two distances on the way through the
    // record would show.
    original.setActualDistance (1.75);
    original.setCalWorkout (true);

    // The caller chooses the tag, and reading the record back works with "run" as well as with the
    // "walk" used by storedRecord.
    const auto element = original.toXml ("run");
    EXPECT_EQ (element->getTagName(), "run");
    // Six decimals survive, so 1.6093449 is rounded up to 1.609345.
    EXPECT_EQ (element->getStringAttribute ("measured"), "1.609345");  // "%f"
    EXPECT_EQ (element->getStringAttribute ("calWorkout"), "1");

    const EmpedWorkout copy (*element);
    EXPECT_EQ (copy.getStartTime(), original.getStartTime());
    EXPECT_EQ (copy.getWalkSteps(), 2500);
    EXPECT_EQ (copy.getRunSteps(), 100);
    EXPECT_EQ (copy.getUnits(), EmpedWorkout::unitsMilesToo);
    EXPECT_TRUE (copy.isCalWorkout());
    EXPECT_FALSE (copy.isNew());
    // Rounding to six decimals shifts a value by at most 0.0000005, so these four get a tolerance
    // of 1e-6 where an exact comparison would fail. The walk slope, for example, is stored as
    // 0.031612.
    EXPECT_NEAR (copy.getMeasuredDistance(), 1.6093449, 1e-6);
    EXPECT_NEAR (copy.getActualDistance(), 1.75, 1e-6);
    EXPECT_NEAR (copy.getWalkSlope(), 0.0316123456, 1e-6);
    EXPECT_NEAR (copy.getRunSlope(), 0.0322, 1e-6);
}
} // namespace Linkora::Test
