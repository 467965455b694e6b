// Shoe-sensor records: the lists' rules, calibration, the band's element in the state store
// and its life across runs.
#include "FakePluginDevice.h"
#include "ShoeSensorTestSupport.h"
#include "devices/AttributeKeys.h"
#include "devices/Emped.h"
#include "models/Dalrit.h"

#include <vector>

namespace Linkora::Test
{
namespace
{
// Exercises sensor records both on their own and through the device that owns them, against a fake
// band whose attributes stand for the hardware. Some tests build an Emped directly on the
// fixture's device and feed it workouts or XML. Others fill the fake's attributes, call
// collectWorkouts, and then read the saved file back from disk. State shared within a test is the
// fake, the device and the state store, so attributes must be in place before the call that reads
// them. Times are whole hours after day 0, which lets expected lists be written as small integers.
constexpr juce::uint32 sensorA = 0x0001A2B3, sensorB = 0x00C0FFEE;
constexpr juce::int64 hourMs = 3600 * 1000;
constexpr juce::int64 day0Ms = 1717200000000;

/** A workout as the store keeps it (start hours after day 0, kilometres, steps, units). */
std::unique_ptr<EmpedWorkout> workoutAt (int hour, double km, int walk, int run, int units = EmpedWorkout::unitsMiles,
                                         bool marked = false)
{
    // The workout is built through its XML constructor, so it takes the form a saved one has.
    // Measured and actual distance start equal, which means a later difference between them can
    // only come from a calibration.
    juce::XmlElement record ("walk");
    record.setAttribute ("time", juce::String (day0Ms + hour * hourMs));
    record.setAttribute ("walk", walk);
    record.setAttribute ("run", run);
    record.setAttribute ("measured", EmpedWorkout::formatReal (km));
    record.setAttribute ("actual", EmpedWorkout::formatReal (km));
    record.setAttribute ("units", units);
    // These slopes differ on purpose from the 0.03158 that most tests put on the band. A
    // calibration computed from the band's factor instead of the workout's own slope would
    // therefore give another number and fail.
    record.setAttribute ("walkSlope", "0.0316");
    record.setAttribute ("runSlope", "0.0322");
    record.setAttribute ("calWorkout", marked ? "1" : "0");
    return std::make_unique<EmpedWorkout> (record);
}

/** A band that can be told to refuse every write of a real value. */
class ShoeBand : public FakePluginDevice
{
public:
    ShoeBand() : FakePluginDevice ("dalrit") {}

    using FakePluginDevice::setAttributeFromReal;
    // An override hides the base's other overloads of the same name, and the using declaration
    // above keeps them callable. While writes are refused the base is not called, so the stored
    // value stays what it was. This also applies to link() and bandWorkout(), which write reals
    // through here: set up the band first, then raise the flag.
    VornResultType setAttributeFromReal (const char* name, double value, VornAccessType access) override
    {
        return refuseWrites ? VornResult_Unsupported : FakePluginDevice::setAttributeFromReal (name, value, access);
    }

    // Atomic, so a test can flip it while a call arrives on another thread, such as the device's
    // command thread.
    std::atomic<bool> refuseWrites { false };
};

/** The start hours of a list, newest first. */
std::vector<int> hoursOf (const Emped& record, bool walks)
{
    std::vector<int> hours;
    const int count = walks ? record.getNumWalks() : record.getNumRuns();
    for (int i = 0; i < count; ++i)
    {
        const auto* workout = walks ? record.getWalk (i) : record.getRun (i);
        // Subtracting day 0 and dividing by an hour undoes workoutAt: a start of day0Ms + 7200000
        // gives 2. The division truncates, so it suits starts on the full hour.
        hours.push_back ((int) ((workout->getStartTime().toMilliseconds() - day0Ms) / hourMs));
    }
    return hours;
}
} // namespace

// Gives each test a fresh band with serial number "0012" and a Dalrit device on top of it. Records
// that a test builds on its stack refer to the device, and they are gone before TearDown drops it.
class EmpedTest : public ShoeSensorTest
{
protected:
    void SetUp() override
    {
        ShoeSensorTest::SetUp();
        fake = VornObjectPtr<ShoeBand>::adopt (new ShoeBand());
        fake->setAttributeFromText (Keys::serialNumber, "0012", VornAccess_All);
        // Adopting takes over an existing reference without adding one. The device is handed a raw
        // pointer, so it needs a reference of its own; without this line the device and the
        // fixture would both give up the same one.
        fake->retain();  // the device's reference
        device = VornObjectPtr<Device>::adopt (new Dalrit (fake.get()));
        device->startCommandThread();
    }

    void TearDown() override
    {
        // The device goes first, while the base fixture is still set up. Its hold on the plug-in
        // object may end a little later, hence the wait before the count is checked. The fixture's
        // own pointer keeps the object readable meanwhile.
        device = nullptr;
        // The records belong to the device: they must not keep it, and so its plug-in object, alive.
        waitUntil ([&] { return fake->references() == 0; });
        EXPECT_EQ (fake->references(), 0) << "the band with records must go when its last holder lets go";
        ShoeSensorTest::TearDown();
    }

    // Puts a sensor into one of the band's link slots. A record built with the same slot number
    // reads and writes the calibration factors set here, so the two numbers must agree in a test.
    void link (int slot, juce::uint32 radioId, double walkCal, double runCal)
    {
        fake->setAttributeFromUInteger (Keys::shoeSensorLinkKey ((unsigned) slot, Keys::linkRadioId).toRawUTF8(), radioId, VornAccess_All);
        fake->setAttributeFromReal (Keys::shoeSensorLinkKey ((unsigned) slot, Keys::linkWalkCal).toRawUTF8(), walkCal, VornAccess_All);
        fake->setAttributeFromReal (Keys::shoeSensorLinkKey ((unsigned) slot, Keys::linkRunCal).toRawUTF8(), runCal, VornAccess_All);
    }

    /** Workout `number` on the band, measured by `radioId`. */
    void bandWorkout (unsigned number, juce::uint32 radioId, const juce::String& document)
    {
        fake->setAttributeFromUInteger (Keys::workoutKey (number, Keys::workoutEmpedRadioId).toRawUTF8(), radioId, VornAccess_All);
        fake->setAttributeFromReal (Keys::workoutKey (number, Keys::workoutEmpedWalkCal).toRawUTF8(), 0.0316, VornAccess_All);
        fake->setAttributeFromReal (Keys::workoutKey (number, Keys::workoutEmpedRunCal).toRawUTF8(), 0.0322, VornAccess_All);
        fake->setAttributeFromText (Keys::workoutKey (number, Keys::workoutXml).toRawUTF8(), document.toRawUTF8(), VornAccess_All);
        // The count becomes the number just written, so workouts must be added in rising order
        // from 1; adding a lower number later would hide the higher ones. It is set last, when the
        // workout's other attributes are complete.
        fake->setAttributeFromUInteger (Keys::workoutCount, number, VornAccess_All);
    }

    double bandFactor (int slot, const char* suffix) const
    {
        // Reads through the device rather than the fake. A missing factor comes back as -1.0,
        // which no expected factor equals, so it cannot pass for a written one.
        return device->getAttributeAsReal (Keys::shoeSensorLinkKey ((unsigned) slot, suffix).toRawUTF8(), -1.0);
    }

    /** The "emped" element of a sensor in the band's element of `root`; null when missing. */
    static const juce::XmlElement* storedSensor (const juce::XmlElement* root, const juce::String& serial, juce::uint32 radioId)
    {
        // A null root is accepted so that a file that could not be read shows up as a missing
        // sensor. The result points into the tree of `root` and is valid only as long as that tree
        // lives.
        if (root == nullptr)
            return nullptr;
        for (auto* band : root->getChildWithTagNameIterator ("dalrit"))
            if (band->getStringAttribute ("id") == serial)
                for (auto* sensor : band->getChildWithTagNameIterator ("emped"))
                    if (sensor->getStringAttribute ("id") == juce::String (radioId))
                        return sensor;
        return nullptr;
    }

    VornObjectPtr<ShoeBand> fake;
    VornObjectPtr<Device> device;
};

// Runs a table of offers against fresh records and compares both lists and both refusal flags. The
// flags are read once, after the last offer, and a later success does not lower them: in the
// kilometre case the 1.0 km walk is kept, yet the flag from the 0.7 km walk still stands.
// Duplicates and workouts pushed out by newer ones raise no flag.
TEST_F (EmpedTest, OfferedWorkoutsFollowTheListRules)
{
    struct Offer
    {
        int hour;
        double km;
        int walk, run;
        // With these defaults most rows need only four values. A marked row has to spell out the
        // units as well, since the values are matched by position.
        int units = EmpedWorkout::unitsMiles;
        bool marked = false;
    };
    struct Case
    {
        const char* what;
        std::vector<Offer> offers;
        std::vector<int> walks, runs;  // start hours, newest first
        bool walkRefused, runRefused;
    };
    // About 0.48 km. Distances are handed over in kilometres even when the units say miles, so the
    // limit in miles has to be converted here.
    const double shortKm = 0.30 / Emped::milesPerKilometre;
    // The mix rule compares the smaller step count with the larger: 170 / 900 is about 0.189 and
    // passes, 200 / 900 is about 0.222 and fails. 180 / 900 is 0.2 on paper, but the nearest
    // single-precision value is slightly larger than the double 0.2, so it fails too. A change of
    // number type in that rule would turn this row around.
    const Case cases[] = {
        { "0.30 miles is too short, whatever its steps", { { 1, shortKm, 900, 0 } }, {}, {}, true, false },
        { "a short run raises the walk flag", { { 1, shortKm, 0, 900 } }, {}, {}, true, false },
        { "in kilometres: 0.7 km too short, 1.0 km kept", { { 1, 0.7, 900, 0, 1 }, { 2, 1.0, 900, 0, 1 } }, { 2 }, {}, true, false },
        { "unknown units are refused", { { 1, 3.0, 900, 0, 7 } }, {}, {}, true, false },
        { "900 walk / 200 run steps: too mixed", { { 1, 3.0, 900, 200 } }, {}, {}, true, false },
        { "900 / 170: a walk", { { 1, 3.0, 900, 170 } }, { 1 }, {}, false, false },
        { "900 / 180: single precision puts 0.2 above the limit", { { 1, 3.0, 900, 180 } }, {}, {}, true, false },
        { "200 walk / 900 run: too mixed a run", { { 1, 3.0, 200, 900 } }, {}, {}, false, true },
        { "no steps at all make a run", { { 1, 3.0, 0, 0 } }, {}, { 1 }, false, false },
        { "newest first", { { 5, 3.0, 900, 0 }, { 2, 3.0, 900, 0 }, { 9, 3.0, 900, 0 }, { 7, 3.0, 0, 900 } }, { 9, 5, 2 }, { 7 },
          false, false },
        { "the same start time twice in a list: the second is dropped", { { 4, 3.0, 900, 0 }, { 4, 5.0, 800, 0 }, { 4, 5.0, 0, 900 } },
          { 4 }, { 4 }, false, false },
        { "a sixth walk pushes out the oldest",
          { { 1, 3.0, 900, 0 }, { 2, 3.0, 900, 0 }, { 3, 3.0, 900, 0 }, { 4, 3.0, 900, 0 }, { 5, 3.0, 900, 0 }, { 6, 3.0, 900, 0 } },
          { 6, 5, 4, 3, 2 }, {}, false, false },
        { "a marked oldest walk stays, the next oldest goes",
          { { 1, 3.0, 900, 0, 0, true }, { 2, 3.0, 900, 0 }, { 3, 3.0, 900, 0 }, { 4, 3.0, 900, 0 }, { 5, 3.0, 900, 0 }, { 6, 3.0, 900, 0 } },
          { 6, 5, 4, 3, 1 }, {}, false, false },
        { "a sixth walk older than the rest goes at once",
          { { 6, 3.0, 900, 0 }, { 5, 3.0, 900, 0 }, { 4, 3.0, 900, 0 }, { 3, 3.0, 900, 0 }, { 2, 3.0, 900, 0 }, { 1, 3.0, 900, 0 } },
          { 6, 5, 4, 3, 2 }, {}, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new record for each row, because lists and flags would otherwise carry over from the
        // row before.
        Emped record (*device, 0, sensorA);
        for (const auto& o : c.offers)
            record.addWorkout (workoutAt (o.hour, o.km, o.walk, o.run, o.units, o.marked));
        EXPECT_EQ (hoursOf (record, true), c.walks);
        EXPECT_EQ (hoursOf (record, false), c.runs);
        EXPECT_EQ (record.wasWalkRefused(), c.walkRefused);
        EXPECT_EQ (record.wasRunRefused(), c.runRefused);
    }
    // The log is checked once for the whole table, not per row, so this holds if at least one of
    // the offers led to the message.
    EXPECT_TRUE (logged ("Impossible line reached in"));
}

TEST_F (EmpedTest, LastUseIsTheNewestWorkoutOffered)
{
    // The starts arrive as 30, 10, 20, so neither the last workout offered nor the last one
    // accepted gives the right answer; the latest start does. The run at hour 20 shows that walks
    // and runs share one last use.
    Emped record (*device, 0, sensorA);
    record.addWorkout (workoutAt (30, 3.0, 900, 0));
    record.addWorkout (workoutAt (10, 0.1, 900, 0));  // refused, yet used
    record.addWorkout (workoutAt (20, 3.0, 0, 900));
    EXPECT_EQ (record.getLastUse().toMilliseconds(), day0Ms + 30 * hourMs);
}

// The new factor is measured miles times the workout's own slope, divided by the actual miles. For
// the walk, 1.0 km is 0.621371192 miles; times 0.0316 and divided by 0.5 this gives about 0.03927.
// An actual distance of zero or less has no usable quotient and must leave band and marks
// untouched.
TEST_F (EmpedTest, CalibrationWritesTheFactorThatMakesTheWorkoutMeasureTrue)
{
    struct Case
    {
        const char* what;
        bool walk;
        double km, actualMiles;
        double expectedFactor;  // written to the band; < 0: nothing written
    };
    const Case cases[] = {
        { "walk", true, 1.0, 0.5, 1.0 * 0.621371192 * 0.0316 / 0.5 },
        { "run", false, 5.2, 3.0, 5.2 * 0.621371192 * 0.0322 / 3.0 },
        { "walk, no distance", true, 1.0, 0.0, -1.0 },
        { "run, negative distance", false, 5.2, -3.0, -1.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Resets both factors for each row. The rows share slot 3, and the first two leave new
        // factors there, which would break the refused rows that expect 0.03158.
        link (3, sensorA, 0.03158, 0.03158);
        Emped record (*device, 3, sensorA);
        record.addWorkout (workoutAt (1, c.km, c.walk ? 900 : 0, c.walk ? 0 : 900));
        record.addWorkout (workoutAt (2, c.km, c.walk ? 900 : 0, c.walk ? 0 : 900, EmpedWorkout::unitsMiles, true));
        const char* suffix = c.walk ? Keys::linkWalkCal : Keys::linkRunCal;
        // Index 1 is the older workout (hour 1); the newer one carried the mark.
        const bool written = c.walk ? record.setWalkCalibration (1, c.actualMiles) : record.setRunCalibration (1, c.actualMiles);
        auto* chosen = c.walk ? record.getWalk (1) : record.getRun (1);
        if (c.expectedFactor < 0)
        {
            EXPECT_FALSE (written);
            EXPECT_DOUBLE_EQ (bandFactor (3, suffix), 0.03158);
            // The mark is still on the newer workout at index 0, so a refused calibration does not
            // clear the old mark on its way out.
            EXPECT_EQ (c.walk ? record.getFirstValidWalkIndex() : record.getFirstValidRunIndex(), 0);
            continue;
        }
        EXPECT_TRUE (written);
        EXPECT_DOUBLE_EQ (bandFactor (3, suffix), c.expectedFactor);
        // The caller gives miles but the workout keeps kilometres: 0.5 miles is stored as about
        // 0.805 km.
        EXPECT_DOUBLE_EQ (chosen->getActualDistance(), c.actualMiles / 0.621371192);
        // The mark moves to the chosen workout alone.
        EXPECT_EQ (c.walk ? record.getFirstValidWalkIndex() : record.getFirstValidRunIndex(), 1);
        // Compares pointers, so the marked workout must be the very object in the list and not an
        // equal copy.
        EXPECT_EQ (c.walk ? record.getFirstValidWalk() : record.getFirstValidRun(), chosen);
        EXPECT_FALSE ((c.walk ? record.getWalk (0) : record.getRun (0))->isCalWorkout());
    }
}

// The list holds one walk and no run, so index 1 is just past the end, -1 lies before it, and 0 is
// already outside the empty run list. These calls must return false without touching the factor.
TEST_F (EmpedTest, CalibrationOutsideTheListOrOfABandThatRefusesChangesNothing)
{
    link (0, sensorA, 0.03158, 0.03158);
    Emped record (*device, 0, sensorA);
    record.addWorkout (workoutAt (1, 2.0, 900, 0));
    EXPECT_FALSE (record.setWalkCalibration (1, 1.0));
    EXPECT_FALSE (record.setWalkCalibration (-1, 1.0));
    EXPECT_FALSE (record.setRunCalibration (0, 1.0));
    EXPECT_DOUBLE_EQ (bandFactor (0, Keys::linkWalkCal), 0.03158);

    // Raised only after link() has stored the factors, since that goes through the same refused
    // call. Index and distance are valid now, which leaves the band's refusal as the reason for
    // the failure.
    fake->refuseWrites = true;
    EXPECT_FALSE (record.setWalkCalibration (0, 1.0));
    EXPECT_EQ (record.getFirstValidWalk(), nullptr) << "a factor the band did not take is no calibration";
    EXPECT_TRUE (logged ("the band did not take"));
}

TEST_F (EmpedTest, CalibratedMeansMarkedOrAFactorOutsideTheFactoryWindow)
{
    struct Case
    {
        double factor;  // < 0: none on the band
        bool calibrated;
    };
    // Small deviations from 0.03158 still count as the factory value: 0.031578 does, 0.0316 and
    // 0.0315 do not. A band without a factor counts as calibrated, because a missing value lies
    // outside the window as well.
    const Case cases[] = { { 0.03158, false }, { 0.031578, false }, { 0.031579, false }, { 0.0316, true }, { 0.0315, true }, { -1.0, true } };
    int slot = 0;  // a slot of its own for each case: a factor once written stays on the band
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.factor);
        if (c.factor >= 0)
            link (slot, sensorA, c.factor, c.factor);
        // The increment comes after use, so the record gets the slot that link() has just filled.
        // Six rows take slots 0 to 5; the last row leaves its slot unlinked. Slot 7 below is thus
        // still unused.
        Emped record (*device, slot++, sensorA);
        EXPECT_EQ (record.isWalkCalibrated(), c.calibrated);
        EXPECT_EQ (record.isRunCalibrated(), c.calibrated);
    }
    // Both factors are inside the factory window here, so the mark alone decides. It counts for
    // its own kind of workout: a marked walk says nothing about the runs.
    link (7, sensorA, 0.03158, 0.03158);
    Emped record (*device, 7, sensorA);
    record.addWorkout (workoutAt (1, 2.0, 900, 0, EmpedWorkout::unitsMiles, true));
    EXPECT_TRUE (record.isWalkCalibrated());
    EXPECT_FALSE (record.isRunCalibrated());
}

// Reads an element in the form that names calibrated workouts by index, writes it, and reads the
// result again. The tag "WALK" must be taken like "walk", and the unknown "note" must be skipped.
// The workouts start at hours 1, 0, 2 and 3; the one at hour 0 is far too short and is refused.
TEST_F (EmpedTest, RecordElementRoundTrip)
{
    auto stored = juce::parseXML (
        "<emped id=\"107187\" sn=\"SN-77\" name=\"left shoe\" lastUse=\"1717300000000\" calWalk=\"1\" calRun=\"0\">"
        "<walk time=\"1717203600000\" walk=\"900\" run=\"0\" measured=\"3.000000\" actual=\"3.000000\" units=\"0\" walkSlope=\"0.031600\" runSlope=\"0.032200\" calWorkout=\"0\"/>"
        "<walk time=\"1717200000000\" walk=\"900\" run=\"0\" measured=\"0.000100\" actual=\"0\" units=\"0\" walkSlope=\"0.031600\" runSlope=\"0.032200\"/>"
        "<WALK time=\"1717207200000\" walk=\"900\" run=\"0\" measured=\"4.000000\" actual=\"4.000000\" units=\"0\" walkSlope=\"0.031600\" runSlope=\"0.032200\"/>"
        "<run time=\"1717210800000\" walk=\"10\" run=\"900\" measured=\"5.000000\" actual=\"5.000000\" units=\"0\" walkSlope=\"0.031600\" runSlope=\"0.032200\"/>"
        "<note/>"
        "</emped>");
    ASSERT_NE (stored, nullptr);
    Emped record (*device, 0, sensorA);
    record.fromXml (*stored);
    // 107187 is sensorA in decimal, 0x0001A2B3, so the id read from the element agrees with the
    // one the record was built with.
    EXPECT_EQ (record.getRadioId(), 107187u);
    EXPECT_EQ (record.getSerialText(), "SN-77");
    EXPECT_EQ (record.getName(), "left shoe");
    // The refused second child is not counted: "calWalk" 1 names the 4 km walk.
    ASSERT_EQ (hoursOf (record, true), (std::vector<int> { 2, 1 }));
    // "calWalk" counts accepted walks in document order, where the 3 km walk is 0 and the 4 km
    // walk is 1. The list is sorted newest first, so that same 4 km walk ends up at index 0. The
    // index must be resolved before or apart from the sorting.
    EXPECT_TRUE (record.getWalk (0)->isCalWorkout());
    EXPECT_FALSE (record.getWalk (1)->isCalWorkout());
    ASSERT_EQ (record.getNumRuns(), 1);
    EXPECT_TRUE (record.getRun (0)->isCalWorkout());
    // Later than the newest stored workout, which starts at hour 3. Adding the workouts must not
    // pull the stored last use back.
    EXPECT_EQ (record.getLastUse().toMilliseconds(), 1717300000000);

    const auto written = record.toXml();
    EXPECT_EQ (written->getTagName(), "emped");
    // The indices are not written again. The mark travels as "calWorkout" on the workout itself,
    // so it no longer depends on the order or on refused neighbours.
    EXPECT_FALSE (written->hasAttribute ("calWalk"));
    EXPECT_FALSE (written->hasAttribute ("calRun"));
    EXPECT_EQ (written->getStringAttribute ("lastUse"), "1717300000000");
    ASSERT_EQ (written->getNumChildElements(), 3);
    EXPECT_EQ (written->getChildElement (0)->getStringAttribute ("calWorkout"), "1");

    Emped again (*device, 0, sensorA);
    again.fromXml (*written);
    EXPECT_EQ (hoursOf (again, true), hoursOf (record, true));
    EXPECT_EQ (again.getFirstValidWalkIndex(), 0);
    EXPECT_EQ (again.getFirstValidRunIndex(), 0);
    EXPECT_EQ (again.getName(), "left shoe");
}

// Two degrees of failure. An id with trailing characters discards the whole element, so the record
// keeps its own id and an empty name. A bad "lastUse" or "calWalk" costs just that value: the
// record is still read and last use stays 0.
TEST_F (EmpedTest, StoredRecordsWithBadNumbersAreRefusedAndLogged)
{
    Emped record (*device, 0, sensorA);
    record.fromXml (*juce::parseXML ("<emped id=\"12x\" sn=\"S\" name=\"kept out\"/>"));
    EXPECT_EQ (record.getRadioId(), sensorA);
    EXPECT_EQ (record.getName(), "");
    EXPECT_TRUE (logged ("whose \"id\" is not a radio id: '12x'"));

    record.fromXml (*juce::parseXML ("<emped id=\"107187\" sn=\"S\" lastUse=\"yesterday\" calWalk=\"first\"/>"));
    EXPECT_EQ (record.getLastUse().toMilliseconds(), 0);
    EXPECT_TRUE (logged ("\"lastUse\" of sensor record 107187 is not a number: 'yesterday'"));
    EXPECT_TRUE (logged ("\"calWalk\" of sensor record 107187 is not a number"));
}

TEST_F (EmpedTest, TheBandsElementIsFoundByItsSerialNumberAsText)
{
    struct Case
    {
        const char* serial;
        const char* expectedMark;  // null: no element
    };
    // Serial numbers are compared as text, so "0012" and "12" name different bands. 4294967308 is
    // 2^32 + 12 and 18446744073709551628 is 2^64 + 12; a conversion to 32 or 64 bits would turn
    // them into 12 and find the "plain" element. "0" matches an id in the document, but on an
    // element that is not a band's.
    const Case cases[] = {
        { "0012", "leading zeros" }, { "12", "plain" }, { "DR4E-ABC", "letters" },
        { "4294967308", "beyond 32 bits" },  // would be 12 cut to 32 bits
        { "18446744073709551628", nullptr }, { "", nullptr }, { "0", nullptr },
    };
    // The capital in "Dalrit" is deliberate: the tag is matched without regard to case, while the
    // id must match exactly.
    auto root = juce::parseXML ("<linkora><dalrit id=\"12\" mark=\"plain\"/><Dalrit id=\"0012\" mark=\"leading zeros\"/>"
                                "<dalrit id=\"DR4E-ABC\" mark=\"letters\"/><dalrit id=\"4294967308\" mark=\"beyond 32 bits\"/>"
                                "<other id=\"0\" mark=\"not a band\"/></linkora>");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.serial);
        fake->setAttributeFromText (Keys::serialNumber, c.serial, VornAccess_All);
        const auto* found = device->findDeviceElement (*root);
        if (c.expectedMark == nullptr)
        {
            EXPECT_EQ (found, nullptr);
            continue;
        }
        ASSERT_NE (found, nullptr);
        EXPECT_EQ (found->getStringAttribute ("mark"), c.expectedMark);
    }
}

// Changes records in four ways, by collecting, calibrating, adding and clearing, and reads the
// file anew after each. Checking the store in memory would not show whether a change had reached
// the disk.
TEST_F (EmpedTest, RecordsAreSavedToDiskWhenTheyChange)
{
    link (0, sensorA, 0.03158, 0.03158);
    bandWorkout (1, sensorA, workoutDocument ("2024-06-01T09:00:00+02:00", "2.4", "100", "3250"));
    device->collectWorkouts();
    {
        const auto disk = storeOnDisk();
        const auto* sensor = storedSensor (disk.get(), "0012", sensorA);
        ASSERT_NE (sensor, nullptr) << "collecting saves the file";
        EXPECT_EQ (sensor->getNumChildElements(), 1);
    }

    auto* record = device->findEmpedByRadioId (sensorA);
    ASSERT_NE (record, nullptr);
    ASSERT_TRUE (record->setWalkCalibration (0, 1.5));
    {
        const auto disk = storeOnDisk();
        const auto* sensor = storedSensor (disk.get(), "0012", sensorA);
        ASSERT_NE (sensor, nullptr);
        EXPECT_EQ (sensor->getChildElement (0)->getStringAttribute ("calWorkout"), "1") << "calibrating saves the file";
    }

    record->addWorkout (workoutAt (40, 3.0, 0, 900));
    // The parsed tree is a temporary that lives to the end of this expression, which is long
    // enough to count the children. Keeping the returned pointer for a later line would leave it
    // dangling.
    EXPECT_EQ (storedSensor (storeOnDisk().get(), "0012", sensorA)->getNumChildElements(), 2) << "adding saves the file";

    device->clearEmpeds();
    EXPECT_EQ (device->findEmpedByRadioId (sensorA), nullptr);
    EXPECT_EQ (storedSensor (storeOnDisk().get(), "0012", sensorA), nullptr) << "clearing saves the file";
}

// Collects workouts from two linked sensors and one that is not linked, renames and calibrates one
// record, then starts over with a new store. The file is put in place before the first collect, so
// that the other band's element can be followed through every later save.
TEST_F (EmpedTest, RecordsSurviveARestartOfTheStore)
{
    // An earlier run left a record of another band and one of this band's sensors.
    ASSERT_TRUE (storeFile().replaceWithText (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><linkora><dalrit id=\"12\"><emped id=\"5\" sn=\"x\"/></dalrit></linkora>"));
    link (0, sensorA, 0.0316, 0.03158);
    link (4, sensorB, 0.03158, 0.0322);
    bandWorkout (1, sensorA, workoutDocument ("2024-06-01T09:00:00+02:00", "2.4", "100", "3250"));
    bandWorkout (2, sensorB, workoutDocument ("2024-06-02T19:00:00+02:00", "8.0", "0", "150", "150", "10950"));
    bandWorkout (3, 0x00BADBAD, workoutDocument ("2024-06-03T19:00:00+02:00", "4.0", "0", "90", "90", "5490"));
    device->collectWorkouts();
    // Three workouts but two records: the sensor 0x00BADBAD is in no link slot, so its workout
    // creates none.
    ASSERT_EQ (device->getNumEmpeds(), 2);
    device->findEmpedByRadioId (sensorB)->setName ("right shoe");
    ASSERT_TRUE (device->findEmpedByRadioId (sensorB)->setRunCalibration (0, 5.0));

    // The next run: a new store from the file, and a band whose workouts were erased meanwhile.
    StateStore::deleteInstance();
    // With a count of 0 the band offers no workouts, so the walk and the run found below must come
    // from the file. The links stay on the band, in slots 0 and 4.
    fake->setAttributeFromUInteger (Keys::workoutCount, 0, VornAccess_All);
    device->collectWorkouts();

    auto* a = device->findEmpedByRadioId (sensorA);
    auto* b = device->findEmpedByRadioId (sensorB);
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    EXPECT_EQ (device->findEmpedByRadioId (0x00BADBAD), nullptr);
    EXPECT_EQ (a->getNumWalks(), 1);
    EXPECT_EQ (a->getLinkSlot(), 0);
    EXPECT_EQ (b->getLinkSlot(), 4);
    EXPECT_EQ (b->getName(), "right shoe");
    ASSERT_EQ (b->getNumRuns(), 1);
    EXPECT_EQ (b->getFirstValidRunIndex(), 0);
    // 5.0 miles is about 8.047 km. The distance has been through the file as decimal text, so it
    // is compared with a tolerance and not for exact equality.
    EXPECT_NEAR (b->getRun (0)->getActualDistance(), 5.0 / Emped::milesPerKilometre, 1e-6);
    // The other band's element is left as it was.
    EXPECT_NE (storedSensor (storeOnDisk().get(), "12", 5), nullptr);
}
} // namespace Linkora::Test
