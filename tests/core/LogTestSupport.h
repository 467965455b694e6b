#pragma once

#include "TestSupport.h"
#include "core/Log.h"
#include "core/Options.h"

#include <string>
#include <vector>

namespace Linkora::Test
{
/** A log opened in a fresh data folder, closed again at the end of the test. */
class LogTest : public DataHomeTest
{
protected:
    void SetUp() override
    {
        Options::deleteInstance();
        setLogFileLevel (4);
        setLogConsoleLevel (0);
        setLogEncryptionDisabled (false);
        logFile = dataHome.getDataFolder().getChildFile ("linkora.log");
        dataHome.getDataFolder().createDirectory();
    }

    void TearDown() override
    {
        closeLog();
        Options::deleteInstance();
        setLogFileLevel (4);
        setLogConsoleLevel (0);
        setLogEncryptionDisabled (false);
    }

    void open (const std::string& banner = {})
    {
        initLog (logFile.getFullPathName().toStdString(), banner);
        ASSERT_TRUE (openLog());
    }

    /** The lines of the log file that carry a message head ("...[time][source line][tid] "). */
    std::vector<std::string> messageLines() const
    {
        std::vector<std::string> lines;
        juce::StringArray all;
        logFile.readLines (all);
        // Checked by hand: std::regex recurses per character and overflows on long lines.
        for (auto& l : all)
        {
            const juce::String rest = l.trimCharactersAtStart ("*");
            if (rest.startsWithChar ('[') && juce::CharacterFunctions::isDigit (rest[1]) && rest.contains ("]["))
                lines.push_back (l.toStdString());
        }
        return lines;
    }

    juce::File logFile;
};

/** Counts the log's message lines that contain the text. */
inline int countLines (const std::vector<std::string>& lines, const std::string& text)
{
    int n = 0;
    for (const auto& line : lines)
        if (line.find (text) != std::string::npos)
            ++n;
    return n;
}
} // namespace Linkora::Test
