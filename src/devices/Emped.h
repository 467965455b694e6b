#pragma once

#include "EmpedWorkout.h"

#include <juce_core/juce_core.h>
#include <memory>

namespace Linkora
{
class Device;

/**
    The record of one shoe sensor linked to a shoe-sensor band: its radio id, serial text,
    name, last use and two short lists of calibration workouts (walks and runs, newest first,
    at most maxWorkoutsPerList each). From these the calibration screens choose a workout and
    its true distance, and the record writes the new calibration factor to the band.

    Records live in their Device and are kept in the state store under the band's element.
    They are used on the message thread; every change of a list is made under the state
    store's lock, because the device manager saves the records from the plug-in's thread
    when the band is removed.
*/
class Emped
{
public:
    /** Newest first, so many at most in each list. */
    static constexpr int maxWorkoutsPerList = 5;
    /** Kilometres to miles. */
    static constexpr double milesPerKilometre = 0.621371192;
    /** The factory calibration factor lies in this window (both ends inside): a sensor whose
        factor is inside it has not been calibrated. */
    static constexpr double factoryFactorLow = 0.031578;
    static constexpr double factoryFactorHigh = 0.03158;

    /** A new, empty record of the sensor in link slot `linkSlot` (0 to 7). The record keeps a
        plain reference to the device, which owns it and so outlives it. */
    Emped (Device& device, int linkSlot, juce::uint32 radioId);
    ~Emped();

    /** The "emped" element of the state store. */
    std::unique_ptr<juce::XmlElement> toXml() const;
    /** Takes the stored record: attributes always, workouts only when it has a radio id and a
        serial text. A bad number is logged and not taken. */
    void fromXml (const juce::XmlElement& element);

    /** Offers a workout to the lists and saves the records; answers whether it was kept. */
    bool addWorkout (std::unique_ptr<EmpedWorkout> workout);
    /** The same without saving, for callers that save once after many (under the store's lock). */
    bool offerWorkout (std::unique_ptr<EmpedWorkout> workout);

    /** Writes the factor that makes the walk at `index` measure `actualMiles`, marks that walk
        as the calibration workout and saves the records. False, with nothing changed, for an
        index outside the list, a distance that is not above 0, a factor that is not a real
        positive number, or a write the band did not take. */
    bool setWalkCalibration (int index, double actualMiles);
    bool setRunCalibration (int index, double actualMiles);

    /** True when a walk (run) carries the calibration mark, or when the band's factor is
        missing or outside the factory window. */
    bool isWalkCalibrated() const;
    bool isRunCalibrated() const;

    EmpedWorkout* findWalkByTime (juce::Time time) const;
    EmpedWorkout* findRunByTime (juce::Time time) const;
    /** The first workout that carries the calibration mark: -1 (null) when none. */
    int getFirstValidWalkIndex() const;
    EmpedWorkout* getFirstValidWalk() const;
    int getFirstValidRunIndex() const;
    EmpedWorkout* getFirstValidRun() const;

    int getNumWalks() const;
    EmpedWorkout* getWalk (int index) const;
    int getNumRuns() const;
    EmpedWorkout* getRun (int index) const;
    /** Set once a walk (run) offered to the list was refused. */
    bool wasWalkRefused() const;
    bool wasRunRefused() const;

    int getLinkSlot() const { return m_linkSlot; }
    juce::uint32 getRadioId() const { return m_radioId; }
    const juce::String& getSerialText() const { return m_serialText; }
    /** Changed under the store's lock; saved with the next change or the band's removal. */
    void setSerialText (const juce::String& text);
    const juce::String& getName() const { return m_name; }
    void setName (const juce::String& name);
    juce::Time getLastUse() const { return m_lastUse; }

private:
    /** One of the two lists with its refusal flag and the band's key of its factor. */
    struct WorkoutList
    {
        const char* tag;
        const char* factorSuffix;
        juce::OwnedArray<EmpedWorkout> workouts;
        bool refused = false;
    };

    enum Kind
    {
        walk = 0,
        run = 1
    };

    bool insert (WorkoutList& list, std::unique_ptr<EmpedWorkout> workout);
    bool setCalibration (Kind kind, int index, double actualMiles);
    bool isCalibrated (Kind kind) const;
    static EmpedWorkout* findByTime (const WorkoutList& list, juce::Time time);
    static int firstMarkedIndex (const WorkoutList& list);
    static double slopeOf (const EmpedWorkout& workout, Kind kind);

    Device& m_device;
    int m_linkSlot;
    juce::uint32 m_radioId;
    juce::String m_serialText;
    juce::String m_name;
    juce::Time m_lastUse;
    WorkoutList m_lists[2];

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Emped)
};
} // namespace Linkora
