#pragma once

#include <juce_core/juce_core.h>

namespace Linkora
{
/**
    Replaces a file's contents as one step: the bytes go to a temporary sibling, which is
    flushed to disk and only then moved over the file; the folder is then synced so that the
    move survives a crash (a sync that fails is logged, the replacement still stands). A
    symbolic link is written through: the file it leads to is replaced beside itself and the
    link stays. A write that fails part-way (a full disk) leaves the old file as
    it was and answers false; the failure is logged with its reason and told to the user
    once a run (noteFailedWrite). Anything but a regular file at `target` (a folder, a FIFO, a
    link that leads nowhere) is left in place: the write is refused with a log line. Any thread.
*/
bool replaceFileContents (const juce::File& target, const void* data, size_t size);

/** The same for a text, written as UTF-8 without a byte-order mark. */
bool replaceFileContents (const juce::File& target, const juce::String& text);

/** A free name for a replacement's temporary beside `target`: "." + its name + ".tmp-" +
    16 hex digits. */
juce::File makeTemporarySibling (const juce::File& target);

/** Deletes the temporaries of `target` (of the file it leads to, for a link) that a run
    stopped part-way through a replacement left behind (killed, power lost): only names
    makeTemporarySibling gives, and the names earlier versions gave ("<name>_temp<hex><extension>"), never other files. Call before
    anything writes `target` in this run (start-up); answers how many were deleted. */
int removeStaleTemporaries (const juce::File& target);
} // namespace Linkora
