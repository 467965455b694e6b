#pragma once

#include <juce_core/juce_core.h>

namespace Linkora
{
/** Why a file of the program's records could not be written, as the user is told it. */
enum class WriteFailureReason
{
    noSpace,        // the file system (or the user's quota) is full
    noPermission,   // the folder may not be written in, or the file system is read-only
    other           // anything else the system said (an input/output error, ...)
};

/** The reason the user is told for the system's error number of a failed write. */
WriteFailureReason writeFailureReasonFor (int errorNumber);

/** The reason as the log gives it: a few words and the error's name ("no space left (ENOSPC)"). */
juce::String describeWriteFailure (int errorNumber);

/**
    Tells the user that the program's records (the state store, a settings or data file, the
    log) could not be saved. The program registers its implementation at start-up; core code
    reaches it through noteFailedWrite, never directly, so that the user is told once a run
    while the log names every failed write.
*/
class WriteFailureReporter
{
public:
    virtual ~WriteFailureReporter() = default;

    /** The first failed write of the run: `file` could not be written for `reason`. Called on
        the thread whose write failed (any thread), without locks of the caller held; it must
        not block and must not write a file itself (the log included) on this thread. */
    virtual void reportWriteFailure (const juce::File& file, WriteFailureReason reason) = 0;
};

/** Registers the program's reporter (null: none). A failure noted before one was registered
    (the log that could not be opened at start) is handed to it now. Any thread. */
void setWriteFailureReporter (WriteFailureReporter* reporter);

/** A write of `file` failed with the system's `errorNumber`: logs it, every time, and the
    first time in the run tells the user through the registered reporter. Any thread. */
void noteFailedWrite (const juce::File& file, int errorNumber);

/** The same for the log file itself, which cannot hold the line: the first line it loses
    after taking lines is said on the program's error output instead, once, until it takes
    lines again. Any thread; never called with the log's lock held. */
void noteFailedLogWrite (const juce::File& logFile, int errorNumber);

/** The log takes lines again after it lost `lostLines`: said on the error output, which said
    when it began to lose them. Any thread; never called with the log's lock held. */
void noteLogWritesAgain (const juce::File& logFile, int lostLines);

/** The log could not be opened, so the program keeps none: said on the error output with why
    (`why`: "a FIFO", the system's words, ...); a refusal for want of room or permission
    (`errorNumber`) is told to the user like a failed write. Any thread; never called with the
    log's lock held. */
void noteLogNotKept (const juce::File& logFile, const juce::String& why, int errorNumber);

/** Tests: a new run begins, whose first failed write is reported again. Any thread. */
void startNewWriteFailureRun();
} // namespace Linkora
