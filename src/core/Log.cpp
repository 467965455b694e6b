#include "Log.h"
#include "FileBounds.h"
#include "LogCipher.h"
#include "LogSecrets.h"
#include "Pbe.h"
#include "WriteFailureReporter.h"
#include "platform/DebugOutput.h"
#include "platform/FileWrites.h"
#include "platform/InjectedFaults.h"
#include "platform/RegularFiles.h"
#include "platform/ThreadId.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <stdio_ext.h>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sstream>
#include <mutex>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace Linkora
{
namespace
{
constexpr size_t bufferSize = 32768;
constexpr size_t longestFormat = 32718;

std::atomic<int> fileLevel { 4 };
std::atomic<int> consoleLevel { 0 };
std::atomic<bool> encryptionDisabled { false };

// The handle is guarded so that a line being written can never meet a closing file;
// each line is still formatted outside the lock, in the caller's own buffer.
std::mutex fileMutex;
FILE* logFile = nullptr;
std::string logPath;
std::string logBanner;

const char* markerFor (int level)
{
    switch (level)
    {
        case 1: return "***";
        case 2: return "**";
        case 3: return "*";
        default: return "";
    }
}

void formatTimeStamp (char* out, size_t size)
{
    timeval now {};
    ::gettimeofday (&now, nullptr);
    std::tm local {};
    const std::time_t seconds = now.tv_sec;
    ::localtime_r (&seconds, &local);
    std::snprintf (out, size, "%d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec, (int) (now.tv_usec / 1000));
}

// Lines the file did not take since it last took one, and why the last of them failed:
// the next line that goes in says so first. Guarded by fileMutex.
int lostLines = 0;
int lostLinesError = 0;
// A full disk may take part of a line before it refuses the rest: the file then ends within
// that line, and the next line that goes in ends it first. Guarded by fileMutex.
bool lineLeftOpen = false;

// The path whose log could not be opened and was said so on the error output: said once, however
// often the opening is tried again. Guarded by fileMutex.
std::string refusedPath;

std::atomic<long long> diskSyncs { 0 };

// Only error lines are synced to disk. Every line is written to the file with write(2) as it is
// logged, so the system keeps it when the program dies; a sync only guards against the system
// itself going down, and costs milliseconds that the window's thread, which logs a debug line
// for every mouse press, must not wait. Errors are rare and the lines worth having after a crash.
bool syncsToDisk (int level) { return level <= LogError; }

// Writes the head and one message line; the system's error number when it did not all go.
int printLine (const char* head, const char* stamp, const char* sourceFile, int line, unsigned threadId, const char* message)
{
    errno = 0;
    if (std::fprintf (logFile, "%s[%s][%s %d][%u] %s", head, stamp, sourceFile != nullptr ? sourceFile : "", line, threadId, message) < 0)
        return errno != 0 ? errno : EIO;
    return 0;
}

// Writes the head and the message as one line to the file, and commits an error line to disk.
// A line the file system refuses (a full disk) is counted and told to the user once a run; the
// error output hears when the log begins to lose lines and when it takes them again.
void writeLine (int level, const char* sourceFile, int line, const char* message)
{
    char stamp[32];
    formatTimeStamp (stamp, sizeof (stamp));
    const unsigned threadId = Platform::currentThreadId();

    int failed = 0;
    int linesLostBefore = 0;
    bool firstLoss = false;
    std::string path;
    {
        std::lock_guard<std::mutex> guard (fileMutex);
        if (logFile == nullptr)
            return;
        errno = 0;
        if (lineLeftOpen && std::fputc ('\n', logFile) == EOF)
            failed = errno != 0 ? errno : EIO;
        if (failed == 0 && lostLines > 0)
        {
            char note[160];
            std::snprintf (note, sizeof (note), "%d line%s of the log before this one could not be written (%s)\n", lostLines,
                           lostLines == 1 ? "" : "s", describeWriteFailure (lostLinesError).toRawUTF8());
            failed = printLine (markerFor (LogError), stamp, "Log", __LINE__, threadId, note);
        }
        if (failed == 0)
            failed = printLine (markerFor (level), stamp, sourceFile, line, threadId, message);
        // A test's refusal strikes where a full disk does: the line is in the buffer, not yet
        // in the file.
        if (failed == 0 && Platform::InjectedFaults::anyArmed())
            failed = Platform::takeInjectedWriteFailure (juce::File::getCurrentWorkingDirectory().getChildFile (logPath));
        if (failed == 0)
        {
            errno = 0;
            if (std::fflush (logFile) != 0)
                failed = errno != 0 ? errno : EIO;
            else if (syncsToDisk (level))
            {
                ++diskSyncs;
                if (::fdatasync (::fileno (logFile)) != 0 && errno != EINVAL)
                    failed = errno;
            }
        }
        path = logPath;
        if (failed == 0)
        {
            linesLostBefore = lostLines;
            lostLines = 0;
            lineLeftOpen = false;
        }
        else
        {
            // What the file did not take goes: kept in the buffer it would come out later, after
            // lines written since, or cut in the middle.
            ::__fpurge (logFile);
            std::clearerr (logFile);
            lineLeftOpen = Platform::fileEndsWithinALine (::fileno (logFile));
            firstLoss = ++lostLines == 1;
            lostLinesError = failed;
        }
    }
    const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    if (firstLoss)
        noteFailedLogWrite (file, failed);
    else if (linesLostBefore > 0)
        noteLogWritesAgain (file, linesLostBefore);
}

bool fileIsOpen()
{
    std::lock_guard<std::mutex> guard (fileMutex);
    return logFile != nullptr;
}

// Replaces the message with "ENC(<base64>)\n". False when the line must be dropped.
bool encryptMessage (const char* message, std::string& out)
{
    size_t length = std::strlen (message);
    if (length > 0 && message[length - 1] == '\n')
        --length;

    auto password = LogCipher::buildPassword();
    Pbe::Bytes passwordBytes (password.begin(), password.end());
    Pbe::Bytes plain (message, message + length);
    Pbe::Bytes block = Pbe::encrypt (passwordBytes, plain);
    Pbe::Bytes text = Pbe::base64Encode (block);
    Pbe::secureErase (passwordBytes);
    Pbe::secureErase (plain);
    std::fill (password.begin(), password.end(), 0);

    if (text.size() + 6 > bufferSize)
        return false;
    out.assign ("ENC(");
    out.append (text.begin(), text.end());
    out.append (")\n");
    return true;
}

// Every message is one line of the file: one that lacks its line end gets one, so that
// the next message does not run on after it.
void endWithLineBreak (char* message, size_t size)
{
    const size_t length = std::strlen (message);
    if (length == 0 || message[length - 1] == '\n')
        return;
    if (length + 1 < size)
    {
        message[length] = '\n';
        message[length + 1] = '\0';
    }
    else
    {
        message[size - 2] = '\n';
    }
}

bool isOldVersionWord (const std::string& word)
{
    return ! word.empty() && (word[0] == '2' || word[0] == '3' || word == "4.1.1");
}

// Deletes the file when its banner names an old program version.
void removeIfOldVersion (const std::string& path)
{
    // Only a regular file: a FIFO in the log's place would hold the start up for ever. Only
    // its first lines are looked at, so only they are read.
    const auto read = Platform::readRegularFileStart (juce::File::getCurrentWorkingDirectory().getChildFile (path),
                                                      FileBounds::logStart);
    if (! read.wasRead())
        return;
    std::string head = read.bytes.toString().toStdString();
    if (read.cut)
        head.erase (head.find_last_of ('\n') + 1);   // a line cut short could show a version it does not hold
    std::istringstream in (head);
    static const std::string prefix = "Linkora version ";
    std::string text;
    for (int i = 0; i < 10 && std::getline (in, text); ++i)
    {
        if (text.size() <= prefix.size() || text.compare (0, prefix.size(), prefix) != 0)
            continue;
        const size_t start = text.find_first_not_of (" \t\r", prefix.size());
        if (start == std::string::npos)
            continue;
        const std::string word = text.substr (start, text.find_first_of (" \t\r", start) - start);
        if (word.empty())
            continue;
        if (isOldVersionWord (word))
            std::remove (path.c_str());
        return;
    }
}

bool fileExists (const std::string& path, long long* size = nullptr)
{
    struct stat info {};
    if (::stat (path.c_str(), &info) != 0 || ! S_ISREG (info.st_mode))
        return false;
    if (size != nullptr)
        *size = (long long) info.st_size;
    return true;
}
} // namespace

void log (int level, const char* sourceFile, int line, const char* format, ...)
{
    if (format == nullptr || std::strlen (format) > longestFormat)
        return;
    if (level > fileLevel.load() && level > consoleLevel.load())
        return;

    char message[bufferSize];
    va_list args;
    va_start (args, format);
    std::vsnprintf (message, sizeof (message), format, args);  // cut at the buffer, never past it
    va_end (args);
    endWithLineBreak (message, sizeof (message));
    // Cut here, once for every caller and every level, before anything leaves the process:
    // an encrypted line is only as private as the key that every copy of the program holds.
    const auto clear = LogSecrets::redact (message);

    if (level <= consoleLevel.load())
        Platform::writeDebugOutput (clear.c_str());

    if (level > fileLevel.load() || ! fileIsOpen())
        return;

    if (level == LogDebug && ! encryptionDisabled.load())
    {
        const bool onlyLineEnd = clear.empty() || clear == "\n";
        if (! onlyLineEnd)
        {
            std::string encrypted;
            if (! encryptMessage (clear.c_str(), encrypted))
                return;
            writeLine (level, sourceFile, line, encrypted.c_str());
            return;
        }
    }
    writeLine (level, sourceFile, line, clear.c_str());
}

void logText (int level, const char* sourceFile, int line, const char* text)
{
    if (text == nullptr || (level > fileLevel.load() && level > consoleLevel.load()))
        return;
    if (level == LogDebug && ! encryptionDisabled.load())
    {
        log (level, sourceFile, line, "%s", text);
        return;
    }
    auto message = LogSecrets::redact (text);
    if (! message.empty() && message.back() != '\n')
        message += '\n';
    if (level <= consoleLevel.load())
        Platform::writeDebugOutput (message.c_str());
    if (level <= fileLevel.load())
        writeLine (level, sourceFile, line, message.c_str());
}

void initLog (const std::string& path, const std::string& banner)
{
    std::lock_guard<std::mutex> guard (fileMutex);
    logPath = path;
    logBanner = banner;
}

std::string makeOldLogPath (const std::string& path)
{
    const size_t dot = path.find_last_of ('.');
    const size_t slash = path.find_last_of ('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + ".old.log";
    return path.substr (0, dot) + ".old.log";
}

void checkOldLogVersion()
{
    std::string path;
    {
        std::lock_guard<std::mutex> guard (fileMutex);
        path = logPath;
    }
    if (path.empty())
        return;
    removeIfOldVersion (path);
    removeIfOldVersion (makeOldLogPath (path));
}

bool openLog()
{
    std::string path;
    {
        std::lock_guard<std::mutex> guard (fileMutex);
        if (logPath.empty())
            return false;
        if (logFile != nullptr)
            return true;
        path = logPath;
    }

    checkOldLogVersion();

    long long size = 0;
    if (fileExists (path, &size) && size > logRotationSize)
    {
        const std::string oldPath = makeOldLogPath (path);
        std::remove (oldPath.c_str());
        std::rename (path.c_str(), oldPath.c_str());
    }

    int openError = 0;
    juce::String whyNot;
    bool sayRefusal = false;
    const bool opened = [&] {
        std::lock_guard<std::mutex> guard (fileMutex);
        if (logFile == nullptr)
        {
            // Close-on-exec: not inherited by started programs. Anything but a regular file in the
            // log's place is left alone and the log goes to the console only.
            const int fd = Platform::openRegularFileToAppend (juce::File::getCurrentWorkingDirectory().getChildFile (path), &whyNot);
            if (fd < 0)
            {
                openError = errno;
                sayRefusal = refusedPath != path;
                refusedPath = path;
                return false;
            }
            logFile = ::fdopen (fd, "a");
            if (logFile == nullptr)
                ::close (fd);
        }
        if (logFile == nullptr)
            return false;

        const std::time_t now = std::time (nullptr);
        std::tm local {};
        ::localtime_r (&now, &local);
        char when[64] = {};
        ::asctime_r (&local, when);
        std::fprintf (logFile, "\n\nLog file opened at %s", when);
        if (! logBanner.empty())
            std::fputs (logBanner.c_str(), logFile);
        std::fflush (logFile);
        ++diskSyncs;
        ::fdatasync (::fileno (logFile));
        refusedPath.clear();
        return true;
    }();
    // Said once on the error output, the only place left to say it; a log that cannot be made
    // for want of room or of permission is also a record that cannot be saved.
    if (sayRefusal)
    {
        if (writeFailureReasonFor (openError) != WriteFailureReason::other)
            whyNot = describeWriteFailure (openError);
        noteLogNotKept (juce::File::getCurrentWorkingDirectory().getChildFile (path), whyNot, openError);
    }
    return opened;
}

void closeLog()
{
    std::lock_guard<std::mutex> guard (fileMutex);
    if (logFile != nullptr)
        std::fclose (logFile);
    logFile = nullptr;
    lostLines = 0;
    lineLeftOpen = false;
    refusedPath.clear();
    logPath.clear();
    logBanner.clear();
}

bool isLogOpen() { return fileIsOpen(); }

void setLogFileLevel (int level) { fileLevel = level; }
void setLogConsoleLevel (int level) { consoleLevel = level; }
void setLogEncryptionDisabled (bool disabled) { encryptionDisabled = disabled; }
int getLogFileLevel() { return fileLevel.load(); }
long long getLogDiskSyncCount() { return diskSyncs.load(); }

std::string getLogPath()
{
    std::lock_guard<std::mutex> guard (fileMutex);
    return logPath;
}
} // namespace Linkora
