#include "WriteFailureReporter.h"
#include "Log.h"
#include "platform/DebugOutput.h"

#include <cerrno>
#include <mutex>

static constexpr const char* kLogSource = "WriteFailureReporter";

namespace Linkora
{
namespace
{
std::mutex reporterLock;
WriteFailureReporter* registered = nullptr;
bool toldThisRun = false;

/** The run's first failure, kept for a reporter that is not registered yet. */
struct Pending
{
    bool waiting = false;
    juce::File file;
    WriteFailureReason reason = WriteFailureReason::other;
};
Pending pending;

const char* errorName (int errorNumber)
{
    switch (errorNumber)
    {
        case ENOSPC: return "ENOSPC";
        case EDQUOT: return "EDQUOT";
        case EFBIG: return "EFBIG";
        case EACCES: return "EACCES";
        case EPERM: return "EPERM";
        case EROFS: return "EROFS";
        case EIO: return "EIO";
        default: return nullptr;
    }
}

/** Tells the registered reporter, or keeps it for the next one, when this is the run's first. */
void tellOnce (const juce::File& file, int errorNumber)
{
    const auto reason = writeFailureReasonFor (errorNumber);
    WriteFailureReporter* reporter = nullptr;
    {
        const std::lock_guard<std::mutex> lock (reporterLock);
        if (toldThisRun)
            return;
        toldThisRun = true;
        reporter = registered;
        if (reporter == nullptr)
            pending = { true, file, reason };
    }
    // Outside the lock: the reporter may take a while to hand the box to the message thread.
    // Registration and shutdown happen on the message thread while no write can fail on
    // another one that outlives the reporter (the workers are stopped first).
    if (reporter != nullptr)
        reporter->reportWriteFailure (file, reason);
}
} // namespace

WriteFailureReason writeFailureReasonFor (int errorNumber)
{
    switch (errorNumber)
    {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return WriteFailureReason::noSpace;
        case EACCES:
        case EPERM:
        case EROFS:
            return WriteFailureReason::noPermission;
        default:
            return WriteFailureReason::other;
    }
}

juce::String describeWriteFailure (int errorNumber)
{
    juce::String words;
    switch (writeFailureReasonFor (errorNumber))
    {
        case WriteFailureReason::noSpace: words = "no space left"; break;
        case WriteFailureReason::noPermission: words = errorNumber == EROFS ? "read-only file system" : "no permission"; break;
        case WriteFailureReason::other: words = "system error " + juce::String (errorNumber); break;
    }
    if (const char* name = errorName (errorNumber))
        words << " (" << name << ")";
    return words;
}

void setWriteFailureReporter (WriteFailureReporter* reporter)
{
    Pending kept;
    {
        const std::lock_guard<std::mutex> lock (reporterLock);
        registered = reporter;
        if (reporter == nullptr || ! pending.waiting)
            return;
        kept = pending;
        pending = {};
    }
    reporter->reportWriteFailure (kept.file, kept.reason);
}

void noteFailedWrite (const juce::File& file, int errorNumber)
{
    // Told first: on a full disk the log line may fail too, and the user is to hear of this file.
    tellOnce (file, errorNumber);
    LK_LOG (LogError, "%s could not be written (%s); it keeps its earlier contents\n", file.getFullPathName().toRawUTF8(),
            describeWriteFailure (errorNumber).toRawUTF8());
}

void noteFailedLogWrite (const juce::File& logFile, int errorNumber)
{
    const juce::String line = "the log " + logFile.getFullPathName() + " could not be written (" + describeWriteFailure (errorNumber)
                              + "); its lines are lost until it can be written again\n";
    Platform::writeDebugOutput (line.toRawUTF8());
    tellOnce (logFile, errorNumber);
}

void noteLogWritesAgain (const juce::File& logFile, int lostLines)
{
    const juce::String line = "the log " + logFile.getFullPathName() + " is written again; " + juce::String (lostLines)
                              + (lostLines == 1 ? " line" : " lines") + " of it could not be written\n";
    Platform::writeDebugOutput (line.toRawUTF8());
}

void noteLogNotKept (const juce::File& logFile, const juce::String& why, int errorNumber)
{
    const juce::String line = "no log is kept: " + logFile.getFullPathName() + " cannot be used (" + why + ")\n";
    Platform::writeDebugOutput (line.toRawUTF8());
    if (writeFailureReasonFor (errorNumber) != WriteFailureReason::other)
        tellOnce (logFile, errorNumber);
}

void startNewWriteFailureRun()
{
    const std::lock_guard<std::mutex> lock (reporterLock);
    toldThisRun = false;
    pending = {};
}
} // namespace Linkora
