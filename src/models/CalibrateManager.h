#pragma once

#include "devices/Device.h"
#include "devices/Emped.h"

#include <juce_core/juce_core.h>
#include <functional>
#include <limits>

namespace Linkora
{
class Options;

/**
    The state of shoe-sensor distance calibration behind the calibration screens: which
    shoe sensors of the attached wrist unit are offered, which one is chosen, whether a run
    or a walk is calibrated and which recorded workout was picked.

    The sensor records belong to the device and are deleted whenever it collects its
    workouts again or goes away, so the list never holds a record pointer: it keeps each
    listed sensor's radio id, and every accessor finds the record afresh on the wrist unit
    that filled the list, while that unit is still the attached device. A record pointer
    handed out is valid for the caller's own step only, like Device::findEmpedByRadioId.

    The screens name the two distance bounds getUpperDistanceLimit and getLowerDistanceLimit;
    here they are getMaximumDistance and getMinimumDistance.

    One instance per process; message thread only.
*/
class CalibrateManager
{
public:
    /** A listed sensor is one used within so many weeks. */
    static constexpr int recentUseWeeks = 26;

    /** Distance units of a workout (EmpedWorkout::getUnits). */
    enum DistanceUnit
    {
        miles = 0,
        kilometres = 1,
        metres = 2,
        unnamed = 3   // shown as "NA", counted like miles
    };

    /** Where the listed sensors are looked up: the attached device (the device manager's
        current device unless a test replaces it). */
    using DeviceSource = std::function<VornObjectPtr<Device>()>;

    /** The instance, made on first use. */
    static CalibrateManager& getInstance();
    /** Deletes the instance (shutdown); the next getInstance makes a fresh one. */
    static void deleteInstance();

    CalibrateManager();
    virtual ~CalibrateManager();

    //==============================================================================
    /** The translated abbreviation of a distance unit; "NA" for any other. */
    static juce::String getDistanceAbbreviation (int unit);

    /** Rebuilds the list from the device's shoe-sensor records: the only record whatever its
        age; else every record used within recentUseWeeks, walked from the last to the first
        and numbered 1, 2, ... in that order; when none qualifies, the most recently used
        record that has a radio id. Chooses the most recently used listed sensor. */
    void loadSensors (Device& device);
    void loadSensors (Device& device, juce::Time now);

    /** What loadSensors lists from a set of records: their indexes in listing order, their
        display names and the index (into the listing) of the chosen one. */
    struct Listing
    {
        juce::Array<int> recordIndexes;
        juce::StringArray names;
        int selected = 0;
    };
    static Listing listSensors (const juce::Array<const Emped*>& records, juce::Time now);

    /** The record's name, or the translated default name with its number; "" for none. */
    static juce::String getSensorDisplayName (const Emped* record, int number);

    //==============================================================================
    int getNumSensors() const noexcept { return m_radioIds.size(); }
    const juce::StringArray& getSensorDisplayNames() const noexcept { return m_names; }
    /** Renames a listed sensor as the screens show it (the record keeps its own name); an
        index outside the list changes nothing. */
    void setSensorDisplayName (int index, const juce::String& name)
    {
        if (juce::isPositiveAndBelow (index, m_names.size()))
            m_names.set (index, name);
    }
    /** The listed sensor's record, found now; null when it is gone (the unit went, or its
        records were rebuilt without that sensor) or the index is out of range. */
    Emped* getSensor (int index) const;

    int getSelectedSensorIndex() const noexcept { return m_selectedSensor; }
    void setSelectedSensorIndex (int index) noexcept { m_selectedSensor = index; }
    bool isRunChosen() const noexcept { return m_runChosen; }
    void setRunChosen (bool run) noexcept { m_runChosen = run; }
    int getSelectedWorkoutIndex() const noexcept { return m_selectedWorkout; }
    void setSelectedWorkoutIndex (int index) noexcept { m_selectedWorkout = index; }

    Emped* getSelectedSensor() const { return getSensor (m_selectedSensor); }
    /** The chosen run (or walk) of the chosen sensor; null when none is chosen or it is gone. */
    EmpedWorkout* getSelectedWorkout() const;

    /** Listed sensors not run-calibrated that have a run marked as the calibration workout. */
    int getNumSensorsToCalibrate() const;
    /** The first listed sensor not run-calibrated that has any run; the number of listed
        sensors when there is none (0 for an empty list). */
    int getFirstSensorToCalibrate() const;

    //==============================================================================
    /** The chooser text of a workout: two lines of date, measured distance and, for the
        emphasised (calibration) workout, the actual distance; "" for none. */
    static juce::String formatWorkoutChoice (const EmpedWorkout* workout, bool emphasised);
    /** A distance in kilometres shown in a unit ("%.0f" for metres, "%.2f" otherwise). */
    static juce::String formatDistance (double kilometres, int unit);

    /** The largest distance in miles the user may enter for the chosen workout; -1.0 with none. */
    double getMaximumDistance() const;
    /** The smallest: the larger of the range's lower end and the unit's own minimum; the
        largest finite double with no workout chosen. */
    double getMinimumDistance() const;
    /** The same bounds for a given workout (none: the fallbacks above). */
    static double getMaximumDistance (const EmpedWorkout* workout, const Options& options);
    static double getMinimumDistance (const EmpedWorkout* workout, const Options& options);
    /** The shortest calibration distance, in miles, of a workout in that unit; 0 (logged)
        for a unit that has none. */
    static double getMinimumCalibratedMiles (int unit, const Options& options);

    /** Replaces where the sensors are looked up (tests). */
    void setDeviceSource (DeviceSource source) { m_deviceSource = std::move (source); }

private:
    /** The device that filled the list, while it is still attached; null otherwise. */
    VornObjectPtr<Device> getListedDevice() const;

    juce::StringArray m_names;
    juce::Array<juce::uint32> m_radioIds;
    int m_selectedSensor = 0;
    bool m_runChosen = false;
    int m_selectedWorkout = -1;

    // The unit that filled the list: compared, never followed (it may be gone).
    const Device* m_listedDevice = nullptr;
    juce::String m_listedSerial;
    DeviceSource m_deviceSource;

    JUCE_DECLARE_NON_COPYABLE (CalibrateManager)
};
} // namespace Linkora
