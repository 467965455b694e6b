#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <stdexcept>

namespace Linkora
{
/**
    One shoe-sensor workout as calibration sees it: the few numbers taken from the band's
    workout document, or read back from the calibration record kept in the state store.

    Message thread only, like the records that hold it.
*/
class EmpedWorkout
{
public:
    /** Thrown by the record reader for a stored record that is refused. */
    struct Refused : std::runtime_error
    {
        using std::runtime_error::runtime_error;
    };

    /** Units of a workout: the band's display units. */
    enum Units
    {
        unitsMiles = 0,
        unitsKilometres = 1,
        unitsKilometresToo = 2,
        unitsMilesToo = 3
    };

    /** Builds a new workout from the band's workout document. A document that does not parse,
        or whose numbers cannot be read, is logged and leaves every field at 0, so that the
        record refuses it for its distance. */
    EmpedWorkout (const juce::String& documentText, int units, double walkSlope, double runSlope);

    /** Reads a calibration record of the state store; throws Refused (after a log line) for a
        record with unreadable numbers or one that fails the acceptance test. */
    explicit EmpedWorkout (const juce::XmlElement& record);

    /** The calibration record under the given tag ("walk" or "run"). */
    std::unique_ptr<juce::XmlElement> toXml (const juce::String& tag) const;

    /** The start time of the workout document as host local time; time 0 (logged as "bad time
        format") unless the text has exactly 8 pieces between "+", "-", "T" and ":". */
    static juce::Time parseTime (const juce::String& text);

    juce::Time getStartTime() const { return m_startTime; }
    int getWalkSteps() const { return m_walkSteps; }
    int getRunSteps() const { return m_runSteps; }
    /** Kilometres, as the sensor measured them. */
    double getMeasuredDistance() const { return m_measuredDistance; }
    /** Kilometres, as the user said they were once the workout served a calibration. */
    double getActualDistance() const { return m_actualDistance; }
    void setActualDistance (double kilometres) { m_actualDistance = kilometres; }
    double getWalkSlope() const { return m_walkSlope; }
    double getRunSlope() const { return m_runSlope; }
    int getUnits() const { return m_units; }
    /** The unit the calibration screens show and take the workout's distances in; kept with
        the record when it is next saved. */
    void setUnits (int units) { m_units = units; }
    bool isNew() const { return m_new; }
    const juce::String& getEmpedId() const { return m_empedId; }

    /** Whether this workout is the one chosen for the current calibration. */
    bool isCalWorkout() const { return m_calWorkout; }
    void setCalWorkout (bool chosen) { m_calWorkout = chosen; }

    //==============================================================================
    // Strict readers of the numbers that come from outside (documents, the state store):
    // the whole text must be the number, so that "12abc" or an empty text is never read as
    // a number. The reals are read in the "C" locale and must be finite.
    static bool readInteger (const juce::String& text, juce::int64& value);
    static bool readUnsigned32 (const juce::String& text, juce::uint32& value);
    static bool readReal (const juce::String& text, double& value);
    /** "%f" in the "C" locale. */
    static juce::String formatReal (double value);

private:
    void readDocument (const juce::XmlElement& top);

    juce::String m_empedId;
    juce::Time m_startTime;
    int m_walkSteps = 0;
    int m_runSteps = 0;
    double m_measuredDistance = 0.0;
    double m_actualDistance = 0.0;
    double m_walkSlope = 0.0;
    double m_runSlope = 0.0;
    int m_units = unitsMiles;
    bool m_new = true;
    bool m_calWorkout = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmpedWorkout)
};
} // namespace Linkora
