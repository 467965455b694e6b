/*
 * Turns the shoe-sensor records of a device into a list to choose from, and works out the
 * distances a chosen workout may be calibrated to. loadSensors has to run first: it fills the
 * names and radio ids as parallel lists and notes which unit they came from. Later lookups go from
 * list index to radio id to a record on that same unit, and from there to a run or walk. The
 * static functions take records, times, workouts or options as arguments and don't touch the list.
 * Distances are stored in kilometres, while the calibration bounds are in miles.
 */
#include "CalibrateManager.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/Options.h"
#include "core/VornLocale.h"
#include "devices/DeviceManager.h"

namespace Linkora
{
static constexpr const char* kLogSource = "CalibrateManager";

namespace
{
CalibrateManager* instance = nullptr;

constexpr double milesPerKilometre = Emped::milesPerKilometre;

/** Miles to the unit a workout is shown in. */
double unitsPerMile (int unit)
{
    // Unit 3 (unnamed) and unknown values take the default, so their distances are counted in
    // miles.
    switch (unit)
    {
        case CalibrateManager::kilometres: return 1.609344;
        case CalibrateManager::metres:     return 1609.344;
        default:                           return 1.0;
    }
}

/** The sensors worth calibrating: not run-calibrated, with a run to calibrate with. */
bool needsRunCalibration (const Emped& sensor)
{
    return ! sensor.isRunCalibrated() && sensor.getNumRuns() > 0;
}

VornObjectPtr<Device> attachedDevice()
{
    // Asking for sensors must not bring a device manager into being, so a missing manager simply
    // counts as no device.
    auto* manager = DeviceManager::getInstanceWithoutCreating();
    return manager != nullptr ? manager->getCurrentDevice() : VornObjectPtr<Device>();
}
} // namespace

CalibrateManager& CalibrateManager::getInstance()
{
    if (instance == nullptr)
        instance = new CalibrateManager();
    return *instance;
}

void CalibrateManager::deleteInstance()
{
    // The exchange clears the pointer before the destructor runs, so instance never points at a
    // half-deleted object. A second call deletes null, which does nothing.
    delete std::exchange (instance, nullptr);
}

CalibrateManager::CalibrateManager() : m_deviceSource (&attachedDevice)
{
}

CalibrateManager::~CalibrateManager() = default;

//==============================================================================
juce::String CalibrateManager::getDistanceAbbreviation (int unit)
{
    switch (unit)
    {
        case miles:      return translate ("DistanceAbbreviation::miles");
        case kilometres: return translate ("DistanceAbbreviation::kilometers");
        case metres:     return translate ("DistanceAbbreviation::meters");
        default:         return "NA";
    }
}

juce::String CalibrateManager::getSensorDisplayName (const Emped* record, int number)
{
    if (record == nullptr)
        return {};
    if (record->getName().isNotEmpty())
        return record->getName();
    return translate ("CalibrationStep1Tab::unnamed-sensor-default-name: %d").replace ("%d", juce::String (number));
}

//==============================================================================
CalibrateManager::Listing CalibrateManager::listSensors (const juce::Array<const Emped*>& records, juce::Time now)
{
    Listing listing;
    auto list = [&listing] (int index, const juce::String& name) {
        listing.recordIndexes.add (index);
        listing.names.add (name);
    };

    // A lone record is listed without looking at its last use or radio id, and gets number 1 if it
    // has no name.
    if (records.size() == 1)
    {
        list (0, getSensorDisplayName (records[0], 1));
    }
    else
    {
        const juce::Time oldest = now - juce::RelativeTime::weeks (recentUseWeeks);
        int fallback = -1;
        juce::String fallbackName;
        // The number advances for skipped records too, so a default name depends on the record's
        // place and not on its place in the listing. With three unnamed records of which the
        // middle one is too old, record 2 is listed as number 1 and record 0 as number 3.
        int number = 1;
        for (int i = records.size(); --i >= 0; ++number)
        {
            const auto* record = records[i];
            if (record->getLastUse() >= oldest)
                list (i, getSensorDisplayName (record, number));
            // The fallback is tracked in the same pass, together with the name for its number.
            // Testing fallback < 0 first keeps records[-1] from being read. On equal last use the
            // record met first, the one with the higher index, stays.
            if (record->getRadioId() != 0 && (fallback < 0 || record->getLastUse() > records[fallback]->getLastUse()))
            {
                fallback = i;
                fallbackName = getSensorDisplayName (record, number);
            }
        }
        if (listing.recordIndexes.isEmpty() && fallback >= 0)
            list (fallback, fallbackName);
    }

    // Starts at 1 because selected is already 0. The strict comparison leaves the earlier entry
    // chosen on a tie, and an empty listing keeps selected at 0 without reading any record.
    for (int i = 1; i < listing.recordIndexes.size(); ++i)
        if (records[listing.recordIndexes[i]]->getLastUse() > records[listing.recordIndexes[listing.selected]]->getLastUse())
            listing.selected = i;
    return listing;
}

void CalibrateManager::loadSensors (Device& device)
{
    loadSensors (device, juce::Time::getCurrentTime());
}

void CalibrateManager::loadSensors (Device& device, juce::Time now)
{
    juce::Array<const Emped*> records;
    for (int i = 0; i < device.getNumEmpeds(); ++i)
        records.add (device.getEmped (i));

    // Names and radio ids are both filled in listing order, so one index serves both. The chosen
    // sensor is reset here, but the run/walk choice and the workout index keep their old values
    // and may now refer to another sensor's workouts.
    const auto listing = listSensors (records, now);
    m_names = listing.names;
    m_radioIds.clearQuick();
    for (const int index : listing.recordIndexes)
        m_radioIds.add (records[index]->getRadioId());
    m_selectedSensor = listing.selected;
    m_listedDevice = &device;
    m_listedSerial = device.getSerialNumber();
}

VornObjectPtr<Device> CalibrateManager::getListedDevice() const
{
    // Nothing has been loaded yet, or the source was replaced by an empty function, which would
    // throw if called.
    if (m_listedDevice == nullptr || ! m_deviceSource)
        return {};
    auto device = m_deviceSource();
    // Compared by address and serial number: the unit that filled the list may be gone and
    // its address taken by another object.
    if (device == nullptr || device.get() != m_listedDevice || device->isDetached() || device->getSerialNumber() != m_listedSerial)
        return {};
    return device;
}

Emped* CalibrateManager::getSensor (int index) const
{
    if (! juce::isPositiveAndBelow (index, m_radioIds.size()))
        return nullptr;
    // The lookup is repeated on each call because collecting workouts rebuilds the records; a
    // radio id still finds its sensor afterwards, where a kept pointer would dangle.
    const auto device = getListedDevice();
    return device != nullptr ? device->findEmpedByRadioId (m_radioIds[index]) : nullptr;
}

EmpedWorkout* CalibrateManager::getSelectedWorkout() const
{
    const auto* sensor = getSelectedSensor();
    if (sensor == nullptr || m_selectedWorkout < 0)
        return nullptr;
    // The same index counts into the runs or the walks depending on m_runChosen, so switching
    // between them picks a different workout. The upper bound is checked here because the record
    // is looked up afresh and may hold fewer workouts than when the index was set.
    if (m_runChosen)
        return m_selectedWorkout < sensor->getNumRuns() ? sensor->getRun (m_selectedWorkout) : nullptr;
    return m_selectedWorkout < sensor->getNumWalks() ? sensor->getWalk (m_selectedWorkout) : nullptr;
}

int CalibrateManager::getNumSensorsToCalibrate() const
{
    int count = 0;
    // A listed sensor whose record can't be found any more is passed over, so the count can drop
    // when the unit is detached.
    for (int i = 0; i < getNumSensors(); ++i)
        if (const auto* sensor = getSensor (i); sensor != nullptr && needsRunCalibration (*sensor))
            ++count;
    return count;
}

int CalibrateManager::getFirstSensorToCalibrate() const
{
    for (int i = 0; i < getNumSensors(); ++i)
        if (const auto* sensor = getSensor (i); sensor != nullptr && needsRunCalibration (*sensor))
            return i;
    // One past the last index stands for none: with three listed sensors and nothing to calibrate
    // the result is 3, for which getSensor returns null.
    return getNumSensors();
}

//==============================================================================
juce::String CalibrateManager::formatDistance (double kilometres, int unit)
{
    // Converts by way of miles, as unitsPerMile is based on them. A distance of 5 km comes out as
    // "5.00" in kilometres, "5000" in metres and about "3.11" in miles.
    const double shown = kilometres * milesPerKilometre * unitsPerMile (unit);
    return juce::String::formatted (unit == metres ? "%.0f" : "%.2f", shown);
}

juce::String CalibrateManager::formatWorkoutChoice (const EmpedWorkout* workout, bool emphasised)
{
    if (workout == nullptr)
        return {};
    const auto start = workout->getStartTime();
    // juce::Time counts months from 0, hence the + 1.
    const auto date = VornLocale::formatUserDate (start.getYear(), start.getMonth() + 1, start.getDayOfMonth());
    const int unit = workout->getUnits();
    const auto measured = formatDistance (workout->getMeasuredDistance(), unit);
    const auto unitText = getDistanceAbbreviation (unit);

    juce::String line;
    // Both forms put three tabs before their last distance, so the plain form's measured distance
    // falls in the same tab column as the emphasised form's actual distance. The two lines of the
    // result differ only in what stands before the final unit: a tab in the first, a space in the
    // second.
    if (emphasised)
    {
        const auto actual = formatDistance (workout->getActualDistance(), unit);
        line << date << "\t" << measured << " " << unitText << "\t" << VornLocale::getMenuSeparator() << "\t" << actual;
        return line + "\t" + unitText + "\n" + line + " " + unitText;
    }
    line << date << "\t\t\t" << measured;
    return line + "\t" + unitText + "\n" + line + " " + unitText;
}

//==============================================================================
double CalibrateManager::getMinimumCalibratedMiles (int unit, const Options& options)
{
    // Each unit's shortest calibration distance, in the unit its option is given in, and
    // that unit's miles. The metre unit has its own row: a metric minimum reached through
    // metres, never the miles option nor no minimum at all.
    static const struct
    {
        int unit;
        const char* option;
        double optionScale;   // option value to the row's unit
        double milesPerUnit;
    } minimums[] = {
        { miles, "min-calibrated-distance-miles", 1.0, 1.0 },
        { unnamed, "min-calibrated-distance-miles", 1.0, 1.0 },
        { kilometres, "min-calibrated-distance-km", 1.0, milesPerKilometre },
        { metres, "min-calibrated-distance-km", 1000.0, milesPerKilometre / 1000.0 },
    };
    // The kilometre and metre rows give the same minimum in miles: an option value of 2 becomes 2
    // km or 2000 m, about 1.24 miles either way.
    for (const auto& row : minimums)
        if (row.unit == unit)
            return options.getDoubleOption (row.option) * row.optionScale * row.milesPerUnit;

    // Reached only for a unit outside 0 to 3. The 0.0 returned then leaves a positive lower end of
    // the percentage range in force in getMinimumDistance.
    LK_LOG (LogError, "Impossible line reached in %s at line %d\n", juce::File (__FILE__).getFileName().toRawUTF8(), __LINE__);
    return 0.0;
}

double CalibrateManager::getMaximumDistance (const EmpedWorkout* workout, const Options& options)
{
    // With no workout the upper bound is -1.0 and the lower one is the largest double, so no
    // distance can lie between them.
    if (workout == nullptr)
        return -1.0;
    // The percentage widens the measured distance upwards: 10 km at 20 percent gives 12 km, about
    // 7.46 miles.
    const double percent = options.getDoubleOption ("calibration-range-percent");
    return (1.0 + percent / 100.0) * workout->getMeasuredDistance() * milesPerKilometre;
}

double CalibrateManager::getMinimumDistance (const EmpedWorkout* workout, const Options& options)
{
    if (workout == nullptr)
        return std::numeric_limits<double>::max();
    const double percent = options.getDoubleOption ("calibration-range-percent");
    // For 10 km at 20 percent the lower end is 8 km, about 4.97 miles. A short workout can have a
    // unit minimum above its upper bound, and then no distance fits the range.
    const double lower = (1.0 - percent / 100.0) * workout->getMeasuredDistance() * milesPerKilometre;
    return juce::jmax (lower, getMinimumCalibratedMiles (workout->getUnits(), options));
}

double CalibrateManager::getMaximumDistance() const
{
    return getMaximumDistance (getSelectedWorkout(), *Options::getInstance());
}

double CalibrateManager::getMinimumDistance() const
{
    return getMinimumDistance (getSelectedWorkout(), *Options::getInstance());
}
} // namespace Linkora
