#pragma once

#include "TestSupport.h"
#include "core/Log.h"
#include "core/Options.h"

#include <cstdio>
#include <string>
#include <unistd.h>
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

/** What the program writes on its error output while this lives, kept instead in a file. */
class ErrorOutputCapture
{
public:
    ErrorOutputCapture()
    {
        std::fflush (stderr);
        saved = ::dup (STDERR_FILENO);
        if (kept != nullptr && saved >= 0)
            ::dup2 (::fileno (kept), STDERR_FILENO);
    }

    ~ErrorOutputCapture()
    {
        std::fflush (stderr);
        if (saved >= 0)
        {
            ::dup2 (saved, STDERR_FILENO);
            ::close (saved);
        }
        if (kept != nullptr)
            std::fclose (kept);
    }

    /** The lines written so far. */
    std::vector<std::string> lines() const
    {
        std::fflush (stderr);
        std::vector<std::string> result;
        if (kept == nullptr)
            return result;
        std::string text;
        char buffer[4096];
        ssize_t got = 0;
        for (off_t at = 0; (got = ::pread (::fileno (kept), buffer, sizeof (buffer), at)) > 0; at += got)
            text.append (buffer, (size_t) got);
        size_t start = 0;
        for (size_t end; (end = text.find ('\n', start)) != std::string::npos; start = end + 1)
            result.push_back (text.substr (start, end - start));
        if (start < text.size())
            result.push_back (text.substr (start));
        return result;
    }

private:
    std::FILE* kept = std::tmpfile();
    int saved = -1;

    JUCE_DECLARE_NON_COPYABLE (ErrorOutputCapture)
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
