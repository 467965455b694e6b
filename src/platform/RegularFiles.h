#pragma once

// The program's own files (its settings, the state store, the configuration document, the
// catalogue, a file named by an option) live in folders that other programs can also put
// things in. A FIFO in such a place blocks open() until a writer comes, for ever; a device
// node or a folder has no bytes we could use, and a link may point anywhere. So each of
// them is opened without blocking and without following a link, and read only when the
// opened descriptor is a regular file: nothing can change between the check and the read.

#include <juce_core/juce_core.h>

#include <cstddef>

namespace Linkora::Platform
{
/** What came of reading one of the program's own files. */
struct RegularFileRead
{
    enum class Outcome
    {
        read,         ///< bytes holds the whole file
        missing,      ///< nothing by that name
        notRegular,   ///< a FIFO, folder, device, socket or a link to nothing: left as it is
        tooLarge,     ///< longer than the reader's bound
        unreadable    ///< there, but it could not be opened or read (permissions, I/O)
    };

    Outcome outcome = Outcome::missing;
    juce::MemoryBlock bytes;
    /** The file went on past the bytes read (readRegularFileStart, readRegularFileEnd). */
    bool cut = false;
    /** Why it was not read, for the caller's log line ("a FIFO", "a folder", ...); empty
        when it was. */
    juce::String reason;

    bool wasRead() const { return outcome == Outcome::read; }
    /** True for a refusal worth a log line: anything but read and missing. */
    bool isRefusal() const { return outcome != Outcome::read && outcome != Outcome::missing; }
};

/** Reads the whole of `file` when it is a regular file no longer than `maxBytes`, never
    blocking on what it finds; a symbolic link counts as what it leads to. The bound holds for
    the bytes that arrive, too: a file that grows while it is read, or says it is empty as the
    files of /proc do, is refused as tooLarge once it passes it. Any thread. */
RegularFileRead readRegularFile (const juce::File& file, size_t maxBytes);

/** As readRegularFile, but a longer file is read only as far as its first `maxBytes` (`cut`
    set): for a reader that only looks at the file's first lines. */
RegularFileRead readRegularFileStart (const juce::File& file, size_t maxBytes);

/** As readRegularFile, but of a longer file only its last `maxBytes` as it stood when opened
    are read (`cut` set); one that says it is shorter than it is (a /proc file) is read from its
    start, `maxBytes` at most. For a log, whose latest lines tell the most. */
RegularFileRead readRegularFileEnd (const juce::File& file, size_t maxBytes);

/** A descriptor to append to `file`, made (mode 0600) when nothing by that name is there: -1
    when anything but a regular file stands there or it cannot be opened, without blocking on
    it. A symbolic link counts as what it leads to, and one that leads nowhere is refused, never
    made into a file. When refused, `whyNot` (if given) says why ("a FIFO", "a device", "a
    symbolic link", or the system's words) and errno holds the system's error number, 0 when the
    open succeeded on something that is no regular file. The caller closes it. Any thread. */
int openRegularFileToAppend (const juce::File& file, juce::String* whyNot = nullptr);

/** What stands at `file` when it is neither missing nor a regular file ("a FIFO", "a folder",
    "a symbolic link" that leads nowhere, ...), a link judged by what it leads to; empty
    otherwise. Writers ask before
    they replace a file, so that they never put a file in place of something else. */
juce::String describeNonRegularFile (const juce::File& file);
} // namespace Linkora::Platform
