#pragma once

// The program's one log: "linkora.log" in the data folder, one time-stamped line per
// message, rotated when it is opened and has grown past 512 KiB. Debug lines (level 4)
// are encrypted unless encryption is switched off.
//
// Every function here may be called from any thread. Each line is formatted into the caller's
// own buffer and written to the file at once, under a short lock; only error lines are also
// synced to disk, so that no other line ever waits for the disk.

#include <cstddef>
#include <string>

namespace Linkora
{
enum LogLevel
{
    LogError = 1,
    LogWarning = 2,
    LogInfo = 3,
    LogDebug = 4
};

/** Formats a printf-style message and writes it to the file and/or the console output. */
void log (int level, const char* sourceFile, int line, const char* format, ...)
#if defined(__GNUC__)
    __attribute__ ((format (printf, 4, 5)))
#endif
    ;

/** The same for a text that is already formatted (no length limit on the plain path). */
void logText (int level, const char* sourceFile, int line, const char* text);

/** Sets the log file path and the banner written each time the file is opened. */
void initLog (const std::string& path, const std::string& banner);

/** Opens the log file at the stored path, rotating it first when it is too large. */
bool openLog();

/** Closes the file and forgets the path and the banner. */
void closeLog();

bool isLogOpen();

/** Deletes log files written by old versions of the program. */
void checkOldLogVersion();

/** The three settings that the options copy into the log. */
void setLogFileLevel (int level);
void setLogConsoleLevel (int level);
void setLogEncryptionDisabled (bool disabled);
int getLogFileLevel();

/** Tests: how often the log has synced its file to disk since the program started. */
long long getLogDiskSyncCount();

/** The file that the log writes to (empty when none is set). */
std::string getLogPath();

/** The old-log name for a log path: up to the last "." then ".old.log". */
std::string makeOldLogPath (const std::string& logPath);

/** Size past which the log is rotated when it is opened. */
constexpr long long logRotationSize = 0x80000;
} // namespace Linkora

// Each source file that logs defines its own source name, e.g.
//   static constexpr const char* kLogSource = "LinkoraApp";
#define LK_LOG(level, ...) ::Linkora::log ((level), kLogSource, __LINE__, __VA_ARGS__)
