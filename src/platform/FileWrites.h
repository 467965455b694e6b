#pragma once

// Writing a file's bytes is a request the file system may refuse: a full disk (ENOSPC, or a
// quota: EDQUOT), a folder the user may not write in (EACCES, EPERM) or a file system mounted
// read-only (EROFS). The number the system gave is what the caller tells the user about, so
// these calls answer it instead of a bare failure; a test can make a write fail with any of
// them without filling or locking a real disk.

#include <juce_core/juce_core.h>

#include <cstddef>

namespace Linkora::Platform
{
/** Makes a new file at `file` (nothing may stand there yet; a link is not followed) that only
    this user may read and write, whatever the file-creation mask, writes `size` bytes into it and flushes them to the disk. 0 when
    all of it reached the disk, else the system's error number; the file may then be left
    partly written (or empty) for the caller to remove. Any thread. */
int writeNewFile (const juce::File& file, const void* data, size_t size);

/** Moves `from` over `to` as one step (a rename in one folder): 0, or the system's error
    number with both left as they were. Any thread. */
int moveOver (const juce::File& from, const juce::File& to);

/** True when the file open at `fd` (for writing only, too) ends within a line: its last byte
    is no line end. Told false for an empty file, and true when the file cannot be read back.
    Any thread. */
bool fileEndsWithinALine (int fd);

/** Flushes `folder`'s entries to the disk, so that a rename in it survives a crash: 0, or the
    system's error number. Any thread. */
int syncFolder (const juce::File& folder);

/** The file that a write of `file` changes: `file` itself, or, when it is a symbolic link,
    the file its chain of links leads to (the link stays as it is). A link that leads nowhere
    answers itself. Any thread. */
juce::File followLinks (const juce::File& file);

/** Tests: the next `count` writes of the file `target` (as the caller names it: the file a
    replacement is for, the log) fail with `errorNumber`, as if the system had refused them;
    0 makes them succeed again. Armed as an injected fault (InjectedFaults.h): it ends with
    the test that armed it. Any thread. */
void failFileWrites (const juce::File& target, int errorNumber, int count);

/** The error number a test made the next write of `target` fail with (one occurrence used
    up), 0 when none: asked by the callers of the writes above before they write. Any thread. */
int takeInjectedWriteFailure (const juce::File& target);

/** Which flushes to the disk a test makes fail: those of the files writeNewFile makes in a
    folder (after all their bytes were written), or that of the folder's own entries
    (syncFolder). */
enum class SyncOf
{
    filesIn,
    folderItself
};

/** Tests: the next `count` flushes of `which` kind in `folder` fail with `errorNumber`; 0
    makes them succeed again. Armed as an injected fault: it ends with the test that armed
    it. Any thread. */
void failSyncs (const juce::File& folder, SyncOf which, int errorNumber, int count);
} // namespace Linkora::Platform
