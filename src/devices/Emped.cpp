/*
 * Keeps the workout history of one linked sensor as a list of walks and a list of runs, and
 * calibrates the sensor from it. Workouts come in through addWorkout or from a stored record
 * through fromXml; both use offerWorkout, which screens them by units, distance and step mix, and
 * insert, which keeps a list sorted and bounded. Calibrating computes a factor from one chosen
 * workout, writes it to the band, and only then marks the workout and persists the records.
 * Changes to the record are made under the state store's lock.
 */
#include "Emped.h"
#include "AttributeKeys.h"
#include "Device.h"
#include "core/Log.h"
#include "core/Options.h"
#include "core/StateStore.h"

#include <cmath>

static constexpr const char* kLogSource = "Emped";

namespace Linkora
{
namespace
{
// One lock for all sensor records, not one per object. It is re-entrant, which fromXml needs: it
// holds the lock while offerWorkout takes it again.
juce::CriticalSection& storeLock()
{
    return StateStore::getInstance()->getLock();
}
} // namespace

// The entries of m_lists must stay in the order of walk and run, which index them. The first
// string is the XML tag of the list's workouts, the second the suffix of its factor's key on the
// band.
Emped::Emped (Device& device, int linkSlot, juce::uint32 radioId)
    : m_device (device),
      m_linkSlot (linkSlot),
      m_radioId (radioId),
      m_lists { { "walk", Keys::linkWalkCal, {}, false }, { "run", Keys::linkRunCal, {}, false } }
{
}

Emped::~Emped() = default;

void Emped::setSerialText (const juce::String& text)
{
    const juce::ScopedLock lock (storeLock());
    m_serialText = text;
}

void Emped::setName (const juce::String& name)
{
    const juce::ScopedLock lock (storeLock());
    m_name = name;
}

//==============================================================================
std::unique_ptr<juce::XmlElement> Emped::toXml() const
{
    auto element = std::make_unique<juce::XmlElement> ("emped");
    element->setAttribute ("id", juce::String (m_radioId));
    element->setAttribute ("sn", m_serialText);
    element->setAttribute ("name", m_name);
    // Written as text in milliseconds, the form that readNumber in fromXml takes back.
    element->setAttribute ("lastUse", juce::String (m_lastUse.toMilliseconds()));
    // The calWalk and calRun attributes that fromXml understands are not written here; without
    // them no workout is marked by its position.
    for (const auto& list : m_lists)
        for (auto* workout : list.workouts)
            element->addChildElement (workout->toXml (list.tag).release());
    return element;
}

void Emped::fromXml (const juce::XmlElement& element)
{
    const juce::ScopedLock lock (storeLock());

    // A number that cannot be read is not taken as 0: a record would then lose its sensor
    // (id), its history (lastUse) or mark the wrong workout.
    auto readNumber = [&] (const char* name, juce::int64 fallback) {
        const juce::String text = element.getStringAttribute (name);
        juce::int64 value = fallback;
        // A missing attribute gives the fallback silently; only one that is present but unreadable
        // is logged.
        if (element.hasAttribute (name) && ! EmpedWorkout::readInteger (text, value))
        {
            LK_LOG (LogError, "Emped::fromXml: \"%s\" of sensor record %u is not a number: '%s'\n", name, m_radioId,
                    text.toRawUTF8());
            // Makes the fallback the result, whatever the failed read left in the variable.
            value = fallback;
        }
        return value;
    };

    juce::uint32 radioId = 0;
    const juce::String idText = element.getStringAttribute ("id", "0");
    // Refused before any member is assigned, so the object keeps its earlier state.
    if (! EmpedWorkout::readUnsigned32 (idText, radioId))
    {
        LK_LOG (LogError, "Emped::fromXml: refused a sensor record whose \"id\" is not a radio id: '%s'\n", idText.toRawUTF8());
        return;
    }
    // Set before readNumber is first called, because its log line names the sensor by this id.
    m_radioId = radioId;
    m_serialText = element.getStringAttribute ("sn");
    m_name = element.getStringAttribute ("name");
    m_lastUse = juce::Time (readNumber ("lastUse", m_lastUse.toMilliseconds()));
    // In the order of walk and run. The fallback -1 matches no position, as the counters below
    // start at 0.
    const juce::int64 calIndex[2] = { readNumber ("calWalk", -1), readNumber ("calRun", -1) };

    // Without an id or serial text the workouts are not read, but the fields assigned above stay.
    if (m_radioId == 0 || m_serialText.isEmpty())
        return;

    // Counts the workouts the reader could build, per kind, whether or not the list kept them.
    // With calRun 2 and four run elements of which the second is unreadable, the others count as
    // 0, 1 and 2, so the fourth is meant.
    juce::int64 accepted[2] = { 0, 0 };
    for (auto* child : element.getChildIterator())
    {
        int kind = -1;
        for (int k = walk; k <= run; ++k)
            if (child->getTagName().equalsIgnoreCase (m_lists[k].tag))
                kind = k;
        if (kind < 0)
            continue;

        std::unique_ptr<EmpedWorkout> workout;
        try
        {
            workout = std::make_unique<EmpedWorkout> (*child);
        }
        catch (const EmpedWorkout::Refused&)
        {
            continue;  // logged by the reader; not counted
        }
        // Taken before the move, and usable only if the workout was kept; otherwise it has already
        // been deleted.
        EmpedWorkout* offered = workout.get();
        const bool kept = offerWorkout (std::move (workout));
        if (kept && accepted[kind] == calIndex[kind])
            offered->setCalWorkout (true);
        ++accepted[kind];
    }
}

//==============================================================================
bool Emped::addWorkout (std::unique_ptr<EmpedWorkout> workout)
{
    const bool kept = offerWorkout (std::move (workout));
    // Persisted even after a refusal, since the offer may have moved m_lastUse. The store's lock
    // taken by offerWorkout is free again by now.
    m_device.persistLinkRecords();
    return kept;
}

bool Emped::offerWorkout (std::unique_ptr<EmpedWorkout> workout)
{
    if (workout == nullptr)
        return false;
    const juce::ScopedLock lock (storeLock());
    auto* options = Options::getInstance();
    const double ratioLimit = options->getDoubleOption ("max-walk-run-ratio-percent") / 100.0;
    // A range of 10 percent gives a factor of 1.1.
    const double rangeFactor = 1.0 + options->getDoubleOption ("calibration-range-percent") / 100.0;

    // Done before the checks, so a refused workout still counts as use of the sensor. The time
    // only moves forward, whatever order workouts arrive in.
    if (workout->getStartTime() > m_lastUse)
        m_lastUse = workout->getStartTime();

    // Measured distances are in kilometres; distance and both minimums are brought to the
    // workout's own unit before they are compared.
    double distance = 0.0, minimumUncalibrated = 0.0, minimumCalibrated = 0.0;
    switch (workout->getUnits())
    {
        case EmpedWorkout::unitsMiles:
        case EmpedWorkout::unitsMilesToo:
            minimumUncalibrated = options->getDoubleOption ("min-uncalibrated-distance-miles");
            minimumCalibrated = options->getDoubleOption ("min-calibrated-distance-miles");
            distance = workout->getMeasuredDistance() * milesPerKilometre;
            break;
        case EmpedWorkout::unitsKilometres:
        case EmpedWorkout::unitsKilometresToo:
            minimumUncalibrated = options->getDoubleOption ("min-uncalibrated-distance-km");
            minimumCalibrated = options->getDoubleOption ("min-calibrated-distance-km");
            distance = workout->getMeasuredDistance();
            break;
        default:
            // Without units the distance means nothing: kept, such a workout would calibrate the
            // sensor to a factor of 0.
            LK_LOG (LogError, "Impossible line reached in %s at line %d", __FILE__, __LINE__);
            m_lists[walk].refused = true;
            return false;
    }
    // The range lets a slightly short workout through: at 10 percent and a calibrated minimum of
    // 1.0, a distance of 0.95 counts as 1.045 and passes, while 0.9 counts as 0.99 and is refused.
    if (distance < minimumUncalibrated || distance * rangeFactor < minimumCalibrated)
    {
        m_lists[walk].refused = true;
        return false;
    }

    // The quotient in single precision, compared in double: a share of exactly the limit
    // (180 of 900) lies just above it and is refused.
    const int walkSteps = workout->getWalkSteps();
    const int runSteps = workout->getRunSteps();
    // Equal counts go to the runs. With no steps at all the share is 0, so the workout passes as a
    // run.
    const bool isWalk = walkSteps > runSteps;
    const int more = isWalk ? walkSteps : runSteps;
    const int fewer = isWalk ? runSteps : walkSteps;
    const float share = more != 0 ? (float) fewer / (float) more : 0.0f;
    WorkoutList& list = m_lists[isWalk ? walk : run];
    if ((double) share > ratioLimit)
    {
        list.refused = true;
        return false;
    }
    return insert (list, std::move (workout));
}

bool Emped::insert (WorkoutList& list, std::unique_ptr<EmpedWorkout> workout)
{
    // The start time identifies a workout within its list.
    if (findByTime (list, workout->getStartTime()) != nullptr)
        return false;  // the same workout, offered again

    // Keeps the list newest first: between entries of 10:00 and 08:00, one of 09:00 goes in at
    // index 1.
    int at = 0;
    while (at < list.workouts.size() && list.workouts[at]->getStartTime() > workout->getStartTime())
        ++at;
    EmpedWorkout* added = list.workouts.insert (at, workout.release());

    if (list.workouts.size() > maxWorkoutsPerList)
    {
        // The oldest workout that is not the calibration workout goes (the first found on
        // ties); only when every one carries the mark does the oldest of all go.
        int oldest = -1;
        // The second pass runs only if the first found no unmarked workout. Of 12:00, 10:00 and a
        // marked 08:00, the first pass picks 10:00.
        for (int pass = 0; pass < 2 && oldest < 0; ++pass)
            for (int i = 0; i < list.workouts.size(); ++i)
                if ((pass == 1 || ! list.workouts[i]->isCalWorkout())
                    && (oldest < 0 || list.workouts[i]->getStartTime() < list.workouts[oldest]->getStartTime()))
                    oldest = i;
        list.workouts.remove (oldest);
    }
    // The workout just added may itself have been the oldest and be gone, so its pointer is only
    // compared, never followed.
    return list.workouts.contains (added);
}

//==============================================================================
bool Emped::setWalkCalibration (int index, double actualMiles) { return setCalibration (walk, index, actualMiles); }
bool Emped::setRunCalibration (int index, double actualMiles) { return setCalibration (run, index, actualMiles); }

double Emped::slopeOf (const EmpedWorkout& workout, Kind kind)
{
    return kind == walk ? workout.getWalkSlope() : workout.getRunSlope();
}

bool Emped::setCalibration (Kind kind, int index, double actualMiles)
{
    WorkoutList& list = m_lists[kind];
    EmpedWorkout* chosen = list.workouts[index];  // null outside the list
    // Written as a negated comparison so that NaN is rejected too.
    if (chosen == nullptr || ! (actualMiles > 0.0) || ! std::isfinite (actualMiles))
        return false;

    // With a slope of 1.0, 5 km measured is about 3.107 miles; against 3.2 actual miles the factor
    // is about 0.971.
    const double factor = chosen->getMeasuredDistance() * milesPerKilometre * slopeOf (*chosen, kind) / actualMiles;
    // Catches a measured distance or slope of zero, which would write a factor of 0 to the band.
    if (! std::isfinite (factor) || ! (factor > 0.0))
    {
        LK_LOG (LogError, "Emped::setCalibration: no %s factor for sensor %u from workout %d (factor %f)\n", list.tag,
                m_radioId, index, factor);
        return false;
    }
    // Written before the record changes: a band that did not take the factor is not calibrated.
    // The band is written outside the store's lock, which the plug-in's thread may want meanwhile.
    const juce::String key = Keys::shoeSensorLinkKey ((unsigned int) m_linkSlot, list.factorSuffix);
    if (! m_device.setAttributeFromReal (key.toRawUTF8(), factor))
    {
        LK_LOG (LogError, "Emped::setCalibration: the band did not take %s = %f\n", key.toRawUTF8(), factor);
        return false;
    }
    {
        const juce::ScopedLock lock (storeLock());
        // The workout keeps kilometres while the caller gives miles: 3.2 miles are stored as about
        // 5.15.
        chosen->setActualDistance (actualMiles / milesPerKilometre);
        // Clears the mark on the rest of this list, so it has a single calibration workout; the
        // other list is not touched.
        for (auto* workout : list.workouts)
            workout->setCalWorkout (workout == chosen);
    }
    m_device.persistLinkRecords();
    return true;
}

bool Emped::isWalkCalibrated() const { return isCalibrated (walk); }
bool Emped::isRunCalibrated() const { return isCalibrated (run); }

bool Emped::isCalibrated (Kind kind) const
{
    // A marked workout settles it without asking the device.
    if (firstMarkedIndex (m_lists[kind]) >= 0)
        return true;
    const juce::String key = Keys::shoeSensorLinkKey ((unsigned int) m_linkSlot, m_lists[kind].factorSuffix);
    const double factor = m_device.getAttributeAsReal (key.toRawUTF8(), -1.0);
    // Factors between the two bounds, ends included, count as the factory setting.
    return factor < factoryFactorLow || factor > factoryFactorHigh;
}

//==============================================================================
EmpedWorkout* Emped::findByTime (const WorkoutList& list, juce::Time time)
{
    for (auto* workout : list.workouts)
        if (workout->getStartTime() == time)
            return workout;
    return nullptr;
}

int Emped::firstMarkedIndex (const WorkoutList& list)
{
    for (int i = 0; i < list.workouts.size(); ++i)
        if (list.workouts[i]->isCalWorkout())
            return i;
    return -1;
}

// Here and in the getters below the workout still belongs to its list, and a later insert into a
// full list may delete it.
EmpedWorkout* Emped::findWalkByTime (juce::Time time) const { return findByTime (m_lists[walk], time); }
EmpedWorkout* Emped::findRunByTime (juce::Time time) const { return findByTime (m_lists[run], time); }
// Valid means carrying the calibration mark; as the list is newest first, this is the newest such
// walk.
int Emped::getFirstValidWalkIndex() const { return firstMarkedIndex (m_lists[walk]); }
// With no marked walk the index is -1, for which the array returns null.
EmpedWorkout* Emped::getFirstValidWalk() const { return m_lists[walk].workouts[getFirstValidWalkIndex()]; }
int Emped::getFirstValidRunIndex() const { return firstMarkedIndex (m_lists[run]); }
EmpedWorkout* Emped::getFirstValidRun() const { return m_lists[run].workouts[getFirstValidRunIndex()]; }
int Emped::getNumWalks() const { return m_lists[walk].workouts.size(); }
EmpedWorkout* Emped::getWalk (int index) const { return m_lists[walk].workouts[index]; }
int Emped::getNumRuns() const { return m_lists[run].workouts.size(); }
EmpedWorkout* Emped::getRun (int index) const { return m_lists[run].workouts[index]; }
// Set by refusals in offerWorkout; a duplicate or a workout dropped from a full list does not set
// it.
bool Emped::wasWalkRefused() const { return m_lists[walk].refused; }
bool Emped::wasRunRefused() const { return m_lists[run].refused; }
} // namespace Linkora
