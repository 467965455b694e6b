/*
 * Builds a calibration workout from one of two sources and writes it back as a record for the
 * state store. A band document that cannot be used is logged and leaves an empty workout, while a
 * bad stored record makes the constructor throw, so no object comes of it. Both paths read their
 * numbers through the same strict readers, and formatReal writes finite reals in a form that
 * readReal takes back.
 */
#include "EmpedWorkout.h"
#include "core/Log.h"
#include "core/OutsideXml.h"

#include <charconv>
#include <cmath>
#include <limits>

static constexpr const char* kLogSource = "EmpedWorkout";

namespace Linkora
{
namespace
{
/** The first child of that tag, compared ignoring case; null when there is none. */
const juce::XmlElement* childIgnoringCase (const juce::XmlElement* parent, const char* tag)
{
    // A null parent is allowed so that lookups can be chained: a level absent from the document
    // ends as empty text in textOf.
    if (parent == nullptr)
        return nullptr;
    for (auto* child : parent->getChildIterator())
        if (child->getTagName().equalsIgnoreCase (tag))
            return child;
    return nullptr;
}

juce::String textOf (const juce::XmlElement* element)
{
    return element != nullptr ? element->getAllSubText().trim() : juce::String();
}

/** One of the document's step counters, read as a difference end - begin; false for
    unreadable numbers or a counter that went backwards. Both texts empty = no count. */
bool readStepCount (const juce::XmlElement* counts, const char* beginTag, const char* endTag, int& steps)
{
    const juce::String begin = textOf (childIgnoringCase (counts, beginTag));
    const juce::String end = textOf (childIgnoringCase (counts, endTag));
    steps = 0;
    // One missing end is enough for no count: the answer is true with 0 steps, and the document
    // stays usable. With 1200 and 4700 the count below is 3500.
    if (begin.isEmpty() || end.isEmpty())
        return true;
    juce::int64 first = 0, last = 0;
    if (! EmpedWorkout::readInteger (begin, first) || ! EmpedWorkout::readInteger (end, last))
        return false;
    const juce::int64 difference = last - first;
    if (last < first || difference > std::numeric_limits<int>::max())
        return false;
    steps = (int) difference;
    return true;
}

/** A stored attribute, strictly read; absent = `fallback`. */
template <typename Reader, typename Value>
Value readStored (const juce::XmlElement& record, const char* name, Value fallback, Reader reader)
{
    // Only an absent attribute takes the fallback. One that is present but empty goes to the
    // reader, which refuses it, and the whole record is refused with it.
    if (! record.hasAttribute (name))
        return fallback;
    const juce::String text = record.getStringAttribute (name);
    Value value {};
    if (! reader (text, value))
    {
        LK_LOG (LogError, "EmpedWorkout: refused a stored workout whose \"%s\" is not a number: '%s'\n", name,
                text.toRawUTF8());
        throw EmpedWorkout::Refused ("bad number in a stored workout");
    }
    return value;
}

// Reads into 64 bits first, so that 2147483648 is refused here and does not wrap to a negative
// int. On false, value is untouched.
bool readInt32 (const juce::String& text, int& value)
{
    juce::int64 wide = 0;
    if (! EmpedWorkout::readInteger (text, wide) || wide < std::numeric_limits<int>::min()
        || wide > std::numeric_limits<int>::max())
        return false;
    value = (int) wide;
    return true;
}

bool readFlag (const juce::String& text, bool& value)
{
    if (text == "1" || text.equalsIgnoreCase ("true"))
        value = true;
    else if (text == "0" || text.equalsIgnoreCase ("false"))
        value = false;
    else
        return false;
    return true;
}

/** The acceptance test of a stored record: a real time, a real distance, real slopes. */
constexpr double minimumStoredDistance = 0.001;
constexpr double minimumStoredSlope = 0.0001;
} // namespace

//==============================================================================
bool EmpedWorkout::readInteger (const juce::String& text, juce::int64& value)
{
    const std::string bytes = text.trim().toStdString();
    const char* end = bytes.data() + bytes.size();
    long long parsed = 0;
    const auto result = std::from_chars (bytes.data(), end, parsed);
    // The parse must have reached the last character, and a number beyond 64 bits sets result.ec.
    // from_chars takes no leading plus sign, so +5 is refused while -5 is read.
    if (bytes.empty() || result.ec != std::errc() || result.ptr != end)
        return false;
    value = (juce::int64) parsed;
    return true;
}

bool EmpedWorkout::readUnsigned32 (const juce::String& text, juce::uint32& value)
{
    juce::int64 wide = 0;
    if (! readInteger (text, wide) || wide < 0 || wide > (juce::int64) std::numeric_limits<juce::uint32>::max())
        return false;
    value = (juce::uint32) wide;
    return true;
}

bool EmpedWorkout::readReal (const juce::String& text, double& value)
{
    const std::string bytes = text.trim().toStdString();
    const char* end = bytes.data() + bytes.size();
    double parsed = 0.0;
    const auto result = std::from_chars (bytes.data(), end, parsed);
    // from_chars also accepts inf and nan, which the isfinite test turns away. A decimal comma
    // stops the parse early, so 1,5 fails on the end pointer.
    if (bytes.empty() || result.ec != std::errc() || result.ptr != end || ! std::isfinite (parsed))
        return false;
    value = parsed;
    return true;
}

juce::String EmpedWorkout::formatReal (double value)
{
    // The largest double has 309 digits before the point; with sign, point and six decimals that
    // makes 317 characters, so every finite value fits. Finer decimals are lost: 0.03157949 is
    // written as 0.031579.
    char buffer[400];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::fixed, 6);
    return result.ec == std::errc() ? juce::String (buffer, (size_t) (result.ptr - buffer)) : juce::String ("0.000000");
}

//==============================================================================
EmpedWorkout::EmpedWorkout (const juce::String& documentText, int units, double walkSlope, double runSlope)
    : m_walkSlope (walkSlope), m_runSlope (runSlope), m_units (units)
{
    auto top = parseOutsideXml (documentText);
    // Only the document's fields stay at 0: the units and slopes passed by the caller are already
    // set.
    if (top == nullptr)
    {
        LK_LOG (LogError, "EmpedWorkout: the workout document does not parse; the workout is left empty\n");
        return;
    }
    readDocument (*top);
}

// Collects into locals first and assigns the counts and distance only when all of them are
// readable. A document without a summary passes as readable, with 0 steps and distance 0.
void EmpedWorkout::readDocument (const juce::XmlElement& top)
{
    const auto* summary = childIgnoringCase (&top, "runSummary");
    const auto* counts = childIgnoringCase (summary, "stepCounts");
    int walk = 0, run = 0;
    double distance = 0.0;
    const juce::String distanceText = textOf (childIgnoringCase (summary, "distance"));
    const bool readable = readStepCount (counts, "walkBegin", "walkEnd", walk)
                          && readStepCount (counts, "runBegin", "runEnd", run)
                          && (distanceText.isEmpty() || (readReal (distanceText, distance) && distance >= 0.0));
    if (! readable)
    {
        // Half a document could pass for a walk it never was: none of it is taken.
        LK_LOG (LogError, "EmpedWorkout: the workout document holds a step count or distance that is not a number; "
                          "the workout is left empty\n");
        return;
    }
    m_walkSteps = walk;
    m_runSteps = run;
    m_measuredDistance = m_actualDistance = distance;

    const juce::String id = textOf (childIgnoringCase (childIgnoringCase (&top, "userInfo"), "empedID"));
    if (id.isNotEmpty())
        m_empedId = id;

    // Without a start time the workout keeps time 0. toXml would still write it, but the record
    // constructor refuses such a record when it is read back.
    const juce::String start = textOf (childIgnoringCase (&top, "startTime"));
    if (start.isNotEmpty())
        m_startTime = parseTime (start);
}

EmpedWorkout::EmpedWorkout (const juce::XmlElement& record) : m_new (false)
{
    // The cast makes the template's value type match the 64-bit reference of readInteger; a plain
    // 0 would deduce int and not compile.
    m_startTime = juce::Time (readStored (record, "time", (juce::int64) 0, readInteger));
    m_walkSteps = readStored (record, "walk", 0, readInt32);
    m_runSteps = readStored (record, "run", 0, readInt32);
    m_measuredDistance = readStored (record, "measured", 0.0, readReal);
    m_actualDistance = readStored (record, "actual", 0.0, readReal);
    m_runSlope = readStored (record, "runSlope", 0.0, readReal);
    m_walkSlope = readStored (record, "walkSlope", 0.0, readReal);
    m_units = readStored (record, "units", 0, readInt32);
    m_calWorkout = readStored (record, "calWorkout", false, readFlag);

    // The limits themselves are refused: a measured distance of 0.001 fails and 0.0011 passes.
    // Steps, units and the actual distance are not tested here.
    if (m_startTime.toMilliseconds() == 0 || m_measuredDistance <= minimumStoredDistance
        || m_walkSlope <= minimumStoredSlope || m_runSlope <= minimumStoredSlope)
    {
        LK_LOG (LogDebug, "EmpedWorkout: refused a stored workout without a time, distance or slopes\n");
        throw Refused ("stored workout refused");
    }
}

// The attribute names must match those the record constructor reads: a renamed one would count as
// absent there and get its fallback without a log line.
std::unique_ptr<juce::XmlElement> EmpedWorkout::toXml (const juce::String& tag) const
{
    auto record = std::make_unique<juce::XmlElement> (tag);
    record->setAttribute ("time", juce::String (m_startTime.toMilliseconds()));
    record->setAttribute ("walk", juce::String (m_walkSteps));
    record->setAttribute ("run", juce::String (m_runSteps));
    record->setAttribute ("measured", formatReal (m_measuredDistance));
    record->setAttribute ("actual", formatReal (m_actualDistance));
    record->setAttribute ("units", juce::String (m_units));
    record->setAttribute ("walkSlope", formatReal (m_walkSlope));
    record->setAttribute ("runSlope", formatReal (m_runSlope));
    record->setAttribute ("calWorkout", m_calWorkout ? "1" : "0");
    return record;
}

juce::Time EmpedWorkout::parseTime (const juce::String& text)
{
    // Empty pieces are kept, so that "2014--03..." counts as a bad piece, not a missing one.
    juce::StringArray pieces;
    juce::String piece;
    for (auto c : text)
    {
        if (c == '+' || c == '-' || c == 'T' || c == ':')
        {
            pieces.add (piece);
            piece.clear();
        }
        else
        {
            piece += juce::String::charToString (c);
        }
    }
    // No separator follows the last piece, so it is added here. A time part of 07:05:30+01:00
    // gives 5 pieces, which with the 3 of the date make 8; one that ends in Z instead of an offset
    // leaves only 6 and is refused.
    pieces.add (piece);

    int fields[6] = {};
    bool readable = pieces.size() == 8;
    for (int i = 0; readable && i < 6; ++i)
        readable = readInt32 (pieces[i], fields[i]);
    // Months are checked as 1 to 12 and lowered by one below, because juce::Time counts them from
    // 0. Second 60 leaves room for a leap second.
    static const int lowest[6] = { 1970, 1, 1, 0, 0, 0 };
    static const int highest[6] = { 9999, 12, 31, 23, 59, 60 };
    for (int i = 0; readable && i < 6; ++i)
        readable = fields[i] >= lowest[i] && fields[i] <= highest[i];
    if (! readable)
    {
        LK_LOG (LogError, "bad time format\n");
        return juce::Time();
    }
    // The offset (pieces 7 and 8) is not used: the band writes its own local time.
    return juce::Time (fields[0], fields[1] - 1, fields[2], fields[3], fields[4], fields[5], 0, true);
}
} // namespace Linkora
