#include "Options.h"
#include "Exception.h"
#include "Log.h"
#include "ProcessConstants.h"
#include "ProcessLocks.h"

#include <cstdlib>
#include <memory>

namespace Linkora
{
static constexpr const char* kLogSource = "Options";

namespace
{
Options* instance = nullptr;

int toTypeCode (OptionType type) { return (int) type; }

// Settings-file integers: leading white space, an optional sign and decimal digits up to
// the first other character. Answers false when no digits could be read.
bool readIntSetting (const juce::String& text, int& result)
{
    // Language ids are often written in hexadecimal ("0x0407"); everything else is decimal,
    // and a leading zero never means octal.
    const juce::String trimmed = text.trimStart();
    const bool hex = trimmed.startsWithIgnoreCase ("0x");
    const char* const start = trimmed.toRawUTF8();
    char* end = nullptr;
    const long value = std::strtol (start, &end, hex ? 16 : 10);
    result = (int) juce::jlimit ((long) std::numeric_limits<int>::min(), (long) std::numeric_limits<int>::max(), value);
    return end != start;
}

int parseIntSetting (const juce::String& text)
{
    int value = 0;
    readIntSetting (text, value);
    return value;
}

bool isReadableBool (const juce::String& text)
{
    const juce::String word = text.trim();
    int ignored = 0;
    return word.equalsIgnoreCase ("true") || word.equalsIgnoreCase ("yes") || word.equalsIgnoreCase ("false")
           || word.equalsIgnoreCase ("no") || readIntSetting (word, ignored);
}

// A double needs a digit, after an optional sign and an optional point.
bool isReadableDouble (const juce::String& text)
{
    auto p = text.trim().getCharPointer();
    if (*p == '+' || *p == '-')
        ++p;
    if (*p == '.')
        ++p;
    return juce::CharacterFunctions::isDigit (*p);
}
} // namespace

const char* getOptionSourceName (OptionSource source)
{
    switch (source)
    {
        case OptionSource::Default: return "default";
        case OptionSource::ConfigFile: return "config file";
        case OptionSource::IniFile: return ".ini file";
        case OptionSource::CommandLine: return "command line";
    }
    return "unknown";
}

const std::vector<OptionDefinition>& getOptionTable()
{
    using T = OptionType;
    // Order matters: a settings line sets the first option whose name is a prefix of it,
    // so "config-file-server-path" must stand before "config-file".
    static const std::vector<OptionDefinition> table {
        { "calibration-range-percent", T::Double, "40.0" },
        { "connect-timeout", T::Int, "60" },
        { "low-speed-limit", T::Int, "100" },
        { "low-speed-timeout", T::Int, "60" },
        { "connect-retries", T::Int, "0" },
        { "config-file-server-path", T::String, "vornnet/vornlinkora/config/config.xml" },
        { "config-file", T::String, "" },
        { "create-ui-snapshots", T::Bool, "0" },
        { "cycleThroughAlertBoxesOnStartup", T::Bool, "0" },
        { "cycleThroughStatusMessagesOnStartup", T::Bool, "0" },
        { "do-software-update", T::Bool, "0" },
        { "disable-software-update", T::Bool, "0" },
        { "disable-firmware-update", T::Bool, "0" },
        { "disable-workouts-sync", T::Bool, "0" },
        { "downloads-url", T::String, "" },
        { "erase-workouts", T::Bool, "1" },
        { "tv-erase-workouts-percent", T::Int, "25" },
        { "exit-on-detach", T::Bool, "1" },
        { "expect-device", T::Bool, "0" },
        { "waittime-expected-device", T::Int, "4000" },
        { "language", T::String, "en_US" },
        { "windows-locale", T::Int, "-1" },
        { "log-level-file", T::Int, "4" },
        { "disable-log-file-encryption", T::Bool, "0" },
        { "log-level-console", T::Int, "0" },
        { "error-report-save-local", T::Bool, "0" },
        { "login-after-upload", T::Bool, "1" },
        { "messaged-calibration-distance-miles", T::Double, "1.0" },
        { "messaged-calibration-distance-km", T::Double, "1.6" },
        { "min-calibrated-distance-miles", T::Double, "0.5" },
        { "min-calibrated-distance-km", T::Double, "0.58" },
        { "min-uncalibrated-distance-miles", T::Double, "0.36" },
        { "min-uncalibrated-distance-km", T::Double, "0.8" },
        { "max-walk-run-ratio-percent", T::Double, "20.0" },
        { "read-workouts-file", T::String, "" },
        { "save-XML", T::Bool, "0" },
        { "save-raw", T::Bool, "0" },
        { "server", T::String, "production" },
        { "sgee-url", T::String, defaultSgeeUrl },
        { "save-sgee", T::Bool, "0" },
        { "disable-sgee-check", T::Bool, "0" },
        { "disable-gps-patch", T::Bool, "0" },
        { "upload-demo-workouts", T::Bool, "0" },
        { "attaboy-url", T::String, defaultAttaboyUrl },
        { "save-attaboy-file", T::Bool, "0" },
        { "read-attaboy-file", T::String, "" },
        { "start-initiation-offset", T::Int, "0" },
        { "tv-imprint-battery-level", T::Int, "4" },
        { "tv-imprint-battery-percent", T::Int, "0" },
        { "tv-imprint-battery-charge-rate", T::Int, "0" },
        { "launch-daemon", T::Bool, "1" },
        { "kiosk", T::Bool, "0" },
        { "window-level", T::Int, "0" },
        { "enable-kestrow-kinex", T::Bool, "1" },
        { "tvse-reset-timeout", T::Int, "0" },
        { "tvse-reset-settle", T::Int, "0" },
        { "tvse-bootblock-timeout", T::Int, "0" },
        { "tvse-bootblock-settle", T::Int, "0" },
        { "tvse-fake-reset", T::Bool, "0" },
        { "ostrel-use-setupv2", T::Bool, "0" },
        { "disable-brick-update", T::Bool, "0" },
        { "data-interval-seconds", T::Int, "10" },
        { "xoffset", T::Int, "0" },
        { "yoffset", T::Int, "0" },
    };
    return table;
}

bool parseBoolSetting (const juce::String& value)
{
    const juce::String word = value.trim();
    if (word.equalsIgnoreCase ("true") || word.equalsIgnoreCase ("yes"))
        return true;
    if (word.equalsIgnoreCase ("false") || word.equalsIgnoreCase ("no"))
        return false;
    return parseIntSetting (word) != 0;
}

double parseDoubleC (const juce::String& text)
{
    // JUCE's own number reader ignores the C library's locale.
    return text.trim().getDoubleValue();
}

//==============================================================================
Options* Options::getInstance()
{
    const juce::ScopedLock lock (getOptionsLock());
    if (instance == nullptr)
        instance = new Options();
    return instance;
}

void Options::deleteInstance()
{
    std::unique_ptr<Options> doomed;
    {
        const juce::ScopedLock lock (getOptionsLock());
        doomed.reset (instance);
        instance = nullptr;
    }
}

Options::Options()
{
    const auto& table = getOptionTable();
    for (const auto& row : table)
        m_optionValues.set (row.name, row.defaultValue);

    for (const auto& row : table)
    {
        m_optionTypes.set (row.name, juce::String (toTypeCode (row.type)));
        m_optionPrecedences.set (row.name, "0");
        if (! m_optionValues.containsKey (row.name))
            LK_LOG (LogError, "m_optionValues missing key %s\n", row.name);
    }
    if (m_optionPrecedences.size() != 64)
        LK_LOG (LogError, "m_optionPrecedences is not the correct size\n");
    if (m_optionValues.size() != 64)
        LK_LOG (LogError, "m_optionValues is not the correct size\n");

    applyLogLevels();
}

bool Options::storeValue (const juce::String& name, const juce::String& storedText, OptionSource source)
{
    const juce::ScopedLock lock (getOptionsLock());
    const int stored = m_optionPrecedences[name].getIntValue();
    if (stored > (int) source)
        return false;
    m_optionValues.set (name, storedText);
    m_optionPrecedences.set (name, juce::String ((int) source));
    return true;
}

bool Options::setStringOption (const juce::String& name, const juce::String& value, OptionSource source)
{
    {
        const juce::ScopedLock lock (getOptionsLock());
        if (! m_optionValues.containsKey (name))
            throw Exception ("Attempted to set non-existant option %s.\n", name.toRawUTF8());
    }
    if (! storeValue (name, value, source))
        return false;
    LK_LOG (LogDebug, "Option %s set to string value %s by %s\n", name.toRawUTF8(), value.toRawUTF8(), getOptionSourceName (source));
    return true;
}

bool Options::setIntOption (const juce::String& name, int value, OptionSource source)
{
    {
        const juce::ScopedLock lock (getOptionsLock());
        if (! m_optionValues.containsKey (name))
            throw Exception ("Attempted to set non-existant option %s.\n", name.toRawUTF8());
    }
    if (! storeValue (name, juce::String (value), source))
        return false;
    LK_LOG (LogDebug, "Option %s set to int value %d by %s\n", name.toRawUTF8(), value, getOptionSourceName (source));
    return true;
}

bool Options::setBoolOption (const juce::String& name, bool value, OptionSource source)
{
    {
        const juce::ScopedLock lock (getOptionsLock());
        if (! m_optionValues.containsKey (name))
            throw Exception ("Attempted to set non-existant option %s.\n", name.toRawUTF8());
    }
    if (! storeValue (name, value ? "1" : "0", source))
        return false;
    LK_LOG (LogDebug, "Option %s set to bool value %d by %s\n", name.toRawUTF8(), value ? 1 : 0, getOptionSourceName (source));
    return true;
}

bool Options::setDoubleOption (const juce::String& name, double value, OptionSource source)
{
    {
        const juce::ScopedLock lock (getOptionsLock());
        if (! m_optionValues.containsKey (name))
            throw Exception ("Attempted to set non-existent option %s.\n", name.toRawUTF8());
    }
    if (! storeValue (name, juce::String (value), source))
        return false;
    LK_LOG (LogDebug, "Option %s set to double value %f by %s\n", name.toRawUTF8(), value, getOptionSourceName (source));
    return true;
}

int Options::getIntOption (const juce::String& name) const
{
    const juce::ScopedLock lock (getOptionsLock());
    if (! m_optionValues.containsKey (name))
        throw Exception ("Attempted to get non-existant option %s.\n", name.toRawUTF8());
    return parseIntSetting (m_optionValues[name]);
}

bool Options::getBoolOption (const juce::String& name) const
{
    return getIntOption (name) != 0;
}

double Options::getDoubleOption (const juce::String& name) const
{
    const juce::ScopedLock lock (getOptionsLock());
    if (! m_optionValues.containsKey (name))
        throw Exception ("Attempted to get non-existant option %s.\n", name.toRawUTF8());
    return parseDoubleC (m_optionValues[name]);
}

juce::String Options::getStringOption (const juce::String& name) const
{
    const juce::ScopedLock lock (getOptionsLock());
    return m_optionValues[name];
}

OptionSource Options::getOptionSource (const juce::String& name) const
{
    const juce::ScopedLock lock (getOptionsLock());
    return (OptionSource) juce::jlimit (0, 3, m_optionPrecedences[name].getIntValue());
}

int Options::getOptionType (const juce::String& name) const
{
    const juce::ScopedLock lock (getOptionsLock());
    return m_optionTypes.containsKey (name) ? m_optionTypes[name].getIntValue() : -1;
}

bool Options::setOptionFromText (const juce::String& name, const juce::String& value, OptionSource source)
{
    const int type = getOptionType (name);
    int ignored = 0;
    const bool readable = type == (int) OptionType::Int ? readIntSetting (value, ignored)
                          : type == (int) OptionType::Bool ? isReadableBool (value)
                          : type == (int) OptionType::Double ? isReadableDouble (value)
                                                               : true;
    // Reading such a value as 0 once switched the log off unseen; the user's typing error
    // must neither change the option nor go unnoticed.
    if (! readable)
    {
        LK_LOG (LogError, "Cannot read value <%s> of option %s from %s; the option keeps <%s>\n", value.toRawUTF8(),
                name.toRawUTF8(), getOptionSourceName (source), getStringOption (name).toRawUTF8());
        return false;
    }

    switch (type)
    {
        case (int) OptionType::Int: return setIntOption (name, parseIntSetting (value), source);
        case (int) OptionType::Bool: return setBoolOption (name, parseBoolSetting (value), source);
        case (int) OptionType::String: return setStringOption (name, value, source);
        case (int) OptionType::Double: return setDoubleOption (name, parseDoubleC (value), source);
        default: return false;
    }
}

void Options::parseConfigLine (const juce::String& rawLine, OptionSource source)
{
    const juce::String line = rawLine.trim();
    if (line.isEmpty() || line.startsWith ("#") || line.startsWith ("//") || line.startsWith (";"))
        return;

    const int equals = line.indexOfChar ('=');
    const juce::String value = equals >= 0 ? line.substring (equals + 1).trim() : juce::String();
    if (equals < 0 || value.isEmpty())
    {
        if (source == OptionSource::CommandLine)
            LK_LOG (LogError, "Invalid value in command line option <--%s>\n", line.toRawUTF8());
        else
            LK_LOG (LogError, "Invalid value in config file <%s>\n", line.toRawUTF8());
        return;
    }

    const OptionDefinition* match = nullptr;
    for (const auto& row : getOptionTable())
    {
        if (line.startsWithIgnoreCase (row.name))
        {
            match = &row;
            break;
        }
    }
    if (match == nullptr)
    {
        // A command-line "--name=value" comes here without its hyphens; the user typed it
        // on the command line, not into a file.
        if (source == OptionSource::CommandLine)
            LK_LOG (LogError, "Unknown command line option <--%s>\n", line.toRawUTF8());
        else
            LK_LOG (LogError, "unknown line in config file <%s>\n", line.toRawUTF8());
        return;
    }

    try
    {
        setOptionFromText (match->name, value, source);
        applyLogLevels();
    }
    catch (...)
    {
        LK_LOG (LogError, "Unknown exception caught in setting configuration\n");
    }
}

void Options::applyLogLevels()
{
    const int fileLevel = getIntOption ("log-level-file");
    setLogFileLevel (fileLevel);
    setLogConsoleLevel (getIntOption ("log-level-console"));
    setLogEncryptionDisabled (getBoolOption ("disable-log-file-encryption"));
    if (fileLevel > 0 && ! isLogOpen())
        openLog();
}
} // namespace Linkora
