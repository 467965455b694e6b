/*
 * Keeps the program's settings as text in three maps keyed by option name: the value, the type,
 * and the number of the source that set it. A settings line passes through parseConfigLine, which
 * finds the option in the table, then setOptionFromText, which reads the text by the option's
 * type, then a typed setter, and ends in storeValue, which refuses a source of lower rank. The
 * numeric getters parse the stored text again on each call. Threads share the maps under the
 * options lock, which the methods take themselves. The single object starts from the table's
 * defaults, and building it also sets up the log.
 */
#include "Options.h"
#include "Exception.h"
#include "Log.h"
#include "ProcessConstants.h"
#include "ProcessLocks.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace Linkora
{
static constexpr const char* kLogSource = "Options";

namespace
{
// Null before the first getInstance and again after deleteInstance; read and changed only under
// the options lock.
Options* instance = nullptr;

int toTypeCode (OptionType type) { return (int) type; }

// A mistake typed on the command line is the user's to see where they typed it, not only in
// a log they may never open.
void tellCommandLineUser (OptionSource source, const juce::String& text)
{
    // The text goes in as an argument, not as the format, so a percent sign the user typed is
    // printed as it stands. No line break is added here; callers end their text with one.
    if (source == OptionSource::CommandLine)
        std::fprintf (stderr, "linkora: %s", text.toRawUTF8());
}

// Settings-file integers: leading white space, an optional sign and decimal digits up to
// the first other character. Answers false when no digits could be read.
bool readIntSetting (const juce::String& text, int& result)
{
    // Language ids are often written in hexadecimal ("0x0407"); everything else is decimal,
    // and a leading zero never means octal.
    const juce::String trimmed = text.trimStart();
    // Base 16 is chosen only when the prefix stands first: "0x0407" gives 1031, while "010" is
    // read in base 10 and gives 10.
    const bool hex = trimmed.startsWithIgnoreCase ("0x");
    const char* const start = trimmed.toRawUTF8();
    char* end = nullptr;
    const long value = std::strtol (start, &end, hex ? 16 : 10);
    // strtol stops at the limits of long, which can be wider than int, so the value is clamped
    // before the cast: "99999999999" becomes 2147483647 instead of wrapping round.
    result = (int) juce::jlimit ((long) std::numeric_limits<int>::min(), (long) std::numeric_limits<int>::max(), value);
    // strtol leaves end at start when it finds no digits. Trailing text is no failure: "12abc"
    // gives 12 and true. The result is written in both cases, as 0 when nothing was read.
    return end != start;
}

// Drops the success flag, so text without digits comes back as 0, just like a real "0". Code that
// must tell them apart calls readIntSetting first, as setOptionFromText does.
int parseIntSetting (const juce::String& text)
{
    int value = 0;
    readIntSetting (text, value);
    return value;
}

// Accepts the four words parseBoolSetting knows, or anything that begins with an integer. "on" is
// refused here; parseBoolSetting alone would take it for false. A word added there must be added
// here too, or setOptionFromText will reject it.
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
    // Reached only by a number cast to OptionSource that matches no enumerator.
    return "unknown";
}

// The table is built on the first call and lives until the program ends, so pointers to its rows
// stay valid; parseConfigLine keeps one while it works. Adding or removing a row also means
// changing the 64 in the constructor's size checks.
const std::vector<OptionDefinition>& getOptionTable()
{
    using T = OptionType;
    // Order matters: a settings line sets the first option whose name is a prefix of it,
    // so "config-file-server-path" must stand before "config-file".
    static const std::vector<OptionDefinition> table {
        { "calibration-range-percent", T::Double, "40.0", "allowed range around a measured shoe-sensor calibration, in percent" },
        { "connect-timeout", T::Int, "60", "web connection time-out, seconds" },
        { "low-speed-limit", T::Int, "100", "a transfer slower than this many bytes per second for low-speed-timeout fails" },
        { "low-speed-timeout", T::Int, "60", "seconds a transfer may stay below low-speed-limit" },
        { "connect-retries", T::Int, "0", "kept for older settings files; unused" },
        { "config-file-server-path", T::String, "vornnet/vornlinkora/config/config.xml", "path of the configuration document on the member web service" },
        { "config-file", T::String, "", "a configuration document of the data folder used instead of the downloaded one" },
        { "create-ui-snapshots", T::Bool, "0", "save snapshots of the main window's states" },
        { "cycleThroughAlertBoxesOnStartup", T::Bool, "0", "show every alert box once at start" },
        { "cycleThroughStatusMessagesOnStartup", T::Bool, "0", "show every status message once at start" },
        { "do-software-update", T::Bool, "0", "kept for older settings files; unused" },
        { "disable-software-update", T::Bool, "0", "never offer an update of the program itself" },
        { "disable-firmware-update", T::Bool, "0", "never update a device's firmware" },
        { "disable-workouts-sync", T::Bool, "0", "do not upload workouts" },
        { "downloads-url", T::String, "", "kept for older settings files; unused" },
        { "erase-workouts", T::Bool, "1", "erase uploaded workouts from the device" },
        { "tv-erase-workouts-percent", T::Int, "25", "first-generation band: store fill, in percent, from which uploaded workouts are erased" },
        { "exit-on-detach", T::Bool, "1", "quit when the device is unplugged" },
        { "expect-device", T::Bool, "0", "wait for a device at start and quit when none comes (also -d)" },
        { "waittime-expected-device", T::Int, "4000", "how long expect-device waits, milliseconds" },
        { "language", T::String, "", "interface language (de, pt_BR, or a list such as nl:de whose first offered one counts); empty follows LANGUAGE and the locale" },
        { "windows-locale", T::Int, "-1", "interface language as a Windows language id (1031 or 0x0407: German); -1 follows the locale" },
        { "log-level-file", T::Int, "4", "highest level written to the log file (0 none, 3 no debug lines)" },
        { "disable-log-file-encryption", T::Bool, "0", "write the log's debug lines in plain text" },
        { "log-level-console", T::Int, "0", "highest level written to the debug output" },
        { "error-report-save-local", T::Bool, "0", "save error reports into the data folder instead of sending them" },
        { "login-after-upload", T::Bool, "1", "open the member's page after an upload" },
        { "messaged-calibration-distance-miles", T::Double, "1.0", "kept for older settings files; unused" },
        { "messaged-calibration-distance-km", T::Double, "1.6", "kept for older settings files; unused" },
        { "min-calibrated-distance-miles", T::Double, "0.5", "shortest shoe-sensor calibration distance, miles" },
        { "min-calibrated-distance-km", T::Double, "0.58", "shortest shoe-sensor calibration distance, kilometres" },
        { "min-uncalibrated-distance-miles", T::Double, "0.36", "shortest uncalibrated shoe-sensor workout kept, miles" },
        { "min-uncalibrated-distance-km", T::Double, "0.8", "shortest uncalibrated shoe-sensor workout kept, kilometres" },
        { "max-walk-run-ratio-percent", T::Double, "20.0", "largest walk/run ratio, in percent, of a shoe-sensor record" },
        { "read-workouts-file", T::String, "", "take a sync's raw samples from this file of the data folder instead of the device" },
        { "save-XML", T::Bool, "0", "also save uploaded workouts as XML files" },
        { "save-raw", T::Bool, "0", "also save the raw device data to files" },
        { "server", T::String, "production", "service catalogue: the built-in \"production\" or <server>.json in the data folder" },
        { "sgee-url", T::String, defaultSgeeUrl, "GPS-ephemeris download address for the sport watch" },
        { "save-sgee", T::Bool, "0", "also save the downloaded GPS ephemeris as sgee.zip" },
        { "disable-sgee-check", T::Bool, "0", "skip the sport watch's GPS-ephemeris check" },
        { "disable-gps-patch", T::Bool, "0", "skip the sport watch's GPS patch" },
        { "upload-demo-workouts", T::Bool, "0", "sport watch: upload demonstration workouts" },
        { "attaboy-url", T::String, defaultAttaboyUrl, "address of the sport watch's motivational messages" },
        { "save-attaboy-file", T::Bool, "0", "also save the downloaded motivational messages as attaboy.txt" },
        { "read-attaboy-file", T::String, "", "read the motivational messages from this file" },
        { "start-initiation-offset", T::Int, "0", "kept for older settings files; unused" },
        { "tv-imprint-battery-level", T::Int, "4", "first-generation band setup: battery level required" },
        { "tv-imprint-battery-percent", T::Int, "0", "first-generation band setup: battery percentage required" },
        { "tv-imprint-battery-charge-rate", T::Int, "0", "first-generation band setup: charge rate required" },
        { "launch-daemon", T::Bool, "1", "start the companion daemon when it is set up to start" },
        { "kiosk", T::Bool, "0", "unattended mode: no questions, no program update" },
        { "window-level", T::Int, "0", "kept for older settings files; unused" },
        { "enable-kestrow-kinex", T::Bool, "1", "sport watch: show its motion-sensor settings" },
        { "tvse-reset-timeout", T::Int, "0", "second-generation band: reset time-out (0: the band's own)" },
        { "tvse-reset-settle", T::Int, "0", "second-generation band: settling time after a reset (0: the band's own)" },
        { "tvse-bootblock-timeout", T::Int, "0", "second-generation band: boot-block time-out (0: the band's own)" },
        { "tvse-bootblock-settle", T::Int, "0", "second-generation band: settling time in the boot block (0: the band's own)" },
        { "tvse-fake-reset", T::Bool, "0", "second-generation band: pretend resets instead of doing them" },
        { "ostrel-use-setupv2", T::Bool, "0", "open the second version of the band setup page" },
        { "disable-brick-update", T::Bool, "0", "second-generation band: do not send the goal animations" },
        { "data-interval-seconds", T::Int, "10", "sport watch: seconds between the samples of a converted workout" },
        { "xoffset", T::Int, "0", "main window: horizontal offset, pixels" },
        { "yoffset", T::Int, "0", "main window: vertical offset, pixels" },
    };
    return table;
}

// Words are tried first, because parseIntSetting would read "true" as 0. After them any non-zero
// integer counts as true, so "2" and "-1" do, and text with neither a known word nor digits is
// false.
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
    // Held over both the test and the creation, so two threads cannot each build an object. The
    // constructor takes this lock again through applyLogLevels, which works because a JUCE
    // CriticalSection may be re-entered by the thread that holds it. The pointer is still null
    // while the constructor runs, so nothing called from there may come back to getInstance.
    const juce::ScopedLock lock (getOptionsLock());
    if (instance == nullptr)
        instance = new Options();
    return instance;
}

// Pointers handed out by getInstance are dangling after this call, so users of the options must be
// finished first. Calling it with no instance does nothing.
void Options::deleteInstance()
{
    // Declared outside the locked block so that the object is destroyed after the lock has been
    // released. The shared pointer is already null by then, and a getInstance call in between
    // builds a new object.
    std::unique_ptr<Options> doomed;
    {
        const juce::ScopedLock lock (getOptionsLock());
        doomed.reset (instance);
        instance = nullptr;
    }
}

Options::Options()
{
    // The values go in exactly as the table spells them, which is why bool defaults must be
    // written "1" or "0": getBoolOption reads digits, not words.
    const auto& table = getOptionTable();
    for (const auto& row : table)
        m_optionValues.set (row.name, row.defaultValue);

    for (const auto& row : table)
    {
        m_optionTypes.set (row.name, juce::String (toTypeCode (row.type)));
        // Precedence 0 is OptionSource::Default, so any source may replace a default.
        m_optionPrecedences.set (row.name, "0");
        if (! m_optionValues.containsKey (row.name))
            LK_LOG (LogError, "m_optionValues missing key %s\n", row.name);
    }
    // The maps ignore letter case in their keys, so two rows whose names differ only in case would
    // share one entry and make the size fall below 64.
    if (m_optionPrecedences.size() != 64)
        LK_LOG (LogError, "m_optionPrecedences is not the correct size\n");
    if (m_optionValues.size() != 64)
        LK_LOG (LogError, "m_optionValues is not the correct size\n");

    // Must come after the loops, since it reads three options and getIntOption throws for a
    // missing name. With the default file level of 4 it opens the log here, before any settings
    // line has been read, unless the log is open already.
    applyLogLevels();
}

// The one place where values change after construction. Value and precedence are written under a
// single lock, so no reader sees a new value with the old source. It does not check the name:
// set() would add an unknown one, so the setters test for it first.
bool Options::storeValue (const juce::String& name, const juce::String& storedText, OptionSource source)
{
    const juce::ScopedLock lock (getOptionsLock());
    const int stored = m_optionPrecedences[name].getIntValue();
    // Equal rank may replace, so the later of two lines from the same source wins. A value from
    // the command line (3) stays when an .ini file (2) names the same option, whichever is read
    // first.
    if (stored > (int) source)
        return false;
    m_optionValues.set (name, storedText);
    m_optionPrecedences.set (name, juce::String ((int) source));
    return true;
}

// The text is stored without regard to the option's type. The existence check and storeValue lock
// separately; that is enough because names are added only in the constructor and never removed.
// The log line is written after storeValue has let go of the lock.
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

// Stored in decimal whatever form the caller read, so "0x0407" from a settings line is kept, and
// returned by getStringOption, as "1031".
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
    // Words never reach the map this way: "yes" from a settings line arrives as true and is stored
    // as "1", the form getBoolOption can read.
    if (! storeValue (name, value ? "1" : "0", source))
        return false;
    LK_LOG (LogDebug, "Option %s set to bool value %d by %s\n", name.toRawUTF8(), value ? 1 : 0, getOptionSourceName (source));
    return true;
}

// Stored as JUCE's text form of the number, which getDoubleOption turns back with parseDoubleC.
// Both ends use JUCE, so the C library's locale does not affect the round trip.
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
    // The option's type is not checked: a double option stored as "40.0" would give 40, because
    // reading stops at the point.
    return parseIntSetting (m_optionValues[name]);
}

bool Options::getBoolOption (const juce::String& name) const
{
    // Locking and the exception for an unknown name come from getIntOption.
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
    // A missing key gives an empty string, so the result alone cannot tell an unknown option from
    // one whose value is empty; getOptionType can.
    return m_optionValues[name];
}

OptionSource Options::getOptionSource (const juce::String& name) const
{
    const juce::ScopedLock lock (getOptionsLock());
    // A missing key reads as 0, so an unknown name is reported as Default. The clamp keeps the
    // cast within the four sources and must grow if a source is added.
    return (OptionSource) juce::jlimit (0, 3, m_optionPrecedences[name].getIntValue());
}

int Options::getOptionType (const juce::String& name) const
{
    const juce::ScopedLock lock (getOptionsLock());
    // The key is tested first because a missing entry would read as 0, which is the code of
    // OptionType::Int.
    return m_optionTypes.containsKey (name) ? m_optionTypes[name].getIntValue() : -1;
}

// An unknown name has type -1: it passes the readability test, falls to the default case and
// returns false without a log line or an exception, unlike the typed setters.
bool Options::setOptionFromText (const juce::String& name, const juce::String& value, OptionSource source)
{
    const int type = getOptionType (name);
    int ignored = 0;
    // Each check matches the reader used in the switch below and has to be changed along with it.
    // For "log-level-file", "abc" is refused and the level stays as it was, while "3x" is accepted
    // as 3. Strings take any text.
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
        tellCommandLineUser (source, "cannot read value <" + value + "> of option " + name + "; it keeps <"
                                         + getStringOption (name) + ">\n");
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
    // Blank lines and lines that begin with one of the three comment marks are skipped silently. A
    // mark later in the line is not a comment and stays part of the value.
    if (line.isEmpty() || line.startsWith ("#") || line.startsWith ("//") || line.startsWith (";"))
        return;

    // Only the first equals sign splits the line, so a value may contain more of them, as the
    // query part of a web address does.
    const int equals = line.indexOfChar ('=');
    const juce::String value = equals >= 0 ? line.substring (equals + 1).trim() : juce::String();
    // An empty value counts as an error, so a settings line cannot set a string option back to
    // empty; setStringOption can.
    if (equals < 0 || value.isEmpty())
    {
        if (source == OptionSource::CommandLine)
        {
            LK_LOG (LogError, "Invalid value in command line option <--%s>\n", line.toRawUTF8());
            tellCommandLineUser (source, "option <--" + line + "> has no value (--name=value)\n");
        }
        else
            LK_LOG (LogError, "Invalid value in config file <%s>\n", line.toRawUTF8());
        return;
    }

    const OptionDefinition* match = nullptr;
    for (const auto& row : getOptionTable())
    {
        // Only the start of the line is compared, so blanks before the equals sign do no harm:
        // "xoffset = 5" matches "xoffset" and sets 5. Letter case is ignored, and the name passed
        // on is the table's spelling.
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
        {
            LK_LOG (LogError, "Unknown command line option <--%s>\n", line.toRawUTF8());
            tellCommandLineUser (source, "unknown option <--" + line + "> (--help lists them)\n");
        }
        else
            LK_LOG (LogError, "unknown line in config file <%s>\n", line.toRawUTF8());
        return;
    }

    try
    {
        setOptionFromText (match->name, value, source);
        // Runs after every matched line, not just those for the log, so a changed log level
        // already holds when the next line is parsed.
        applyLogLevels();
    }
    catch (...)
    {
        // Swallowing everything here keeps the promise that nothing is thrown, so a caller reading
        // several lines can go on with the next one.
        LK_LOG (LogError, "Unknown exception caught in setting configuration\n");
    }
}

void Options::applyLogLevels()
{
    const int fileLevel = getIntOption ("log-level-file");
    // The levels and the encryption switch are set before openLog, so they are in place when the
    // log opens. A file level of 0 keeps a closed log closed, but an open one is not closed here;
    // only its level changes. Repeated calls do not open it twice, which matters because
    // parseConfigLine calls this again and again.
    setLogFileLevel (fileLevel);
    setLogConsoleLevel (getIntOption ("log-level-console"));
    setLogEncryptionDisabled (getBoolOption ("disable-log-file-encryption"));
    if (fileLevel > 0 && ! isLogOpen())
        openLog();
}
} // namespace Linkora
