#pragma once

#include <juce_core/juce_core.h>
#include <vector>

namespace Linkora
{
/** Who set an option's value, in rising precedence. */
enum class OptionSource
{
    Default = 0,
    ConfigFile = 1,   // the configuration document's properties
    IniFile = 2,      // the "linkora.ini" settings files
    CommandLine = 3
};

enum class OptionType
{
    Int = 0,
    Bool = 1,
    String = 2,
    Double = 3
};

/** The name used for a source in log lines ("default", "config file", ...). */
const char* getOptionSourceName (OptionSource source);

/** One row of the option table. */
struct OptionDefinition
{
    const char* name;
    OptionType type;
    const char* defaultValue;  // as stored: ints in decimal, bools "1"/"0"
    const char* description;   // one line for --help
};

/** The 64 options in table order; settings lines match the first row that is a prefix. */
const std::vector<OptionDefinition>& getOptionTable();

/**
    The program's typed options. Every value remembers the source that set it, and a
    source may only replace a value set by a source of equal or lower precedence.
    Options are never written back.

    Any thread may read or set options; every access runs under the options lock.
*/
class Options
{
public:
    static Options* getInstance();
    /** Deletes the instance (shutdown). The next getInstance builds a fresh one. */
    static void deleteInstance();

    /** Each returns true when the value was stored, false when a higher source holds it.
        Throws Exception for a name that is no option. */
    bool setStringOption (const juce::String& name, const juce::String& value, OptionSource source);
    bool setIntOption (const juce::String& name, int value, OptionSource source);
    bool setBoolOption (const juce::String& name, bool value, OptionSource source);
    bool setDoubleOption (const juce::String& name, double value, OptionSource source);

    /** Throw Exception for a name that is no option. */
    int getIntOption (const juce::String& name) const;
    bool getBoolOption (const juce::String& name) const;
    double getDoubleOption (const juce::String& name) const;
    /** The empty string for a name that is no option. */
    juce::String getStringOption (const juce::String& name) const;

    /** The source that set the option's current value. */
    OptionSource getOptionSource (const juce::String& name) const;

    /** Parses one settings line ("name=value") and sets at most one option. Every failure
        is logged; nothing is thrown. */
    void parseConfigLine (const juce::String& line, OptionSource source);

    /** Copies the log settings into the log and opens it when it should be open. */
    void applyLogLevels();

    /** Sets an option from its text form by the option's type (settings lines, the
        command line). Returns false when the value was not stored: a higher source holds
        it, or the text cannot be read as the option's type (an int, bool or double without
        any digit or word to read), which is logged and leaves the option as it was. */
    bool setOptionFromText (const juce::String& name, const juce::String& value, OptionSource source);

    /** The option type, or -1 when the name is no option. */
    int getOptionType (const juce::String& name) const;

private:
    Options();
    bool storeValue (const juce::String& name, const juce::String& storedText, OptionSource source);

    juce::StringPairArray m_optionValues { true };
    juce::StringPairArray m_optionPrecedences { true };
    juce::StringPairArray m_optionTypes { true };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Options)
};

/** Reads a bool from a settings value: "1", "true" and "yes" are true; "0", "false" and
    "no" false; any other text is true when its integer value is non-zero. */
bool parseBoolSetting (const juce::String& value);

/** A double written with a point as decimal separator, whatever the user's locale. */
double parseDoubleC (const juce::String& text);
} // namespace Linkora
