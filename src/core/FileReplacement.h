#pragma once

#include <juce_core/juce_core.h>

namespace Linkora
{
/**
    Replaces a file's contents as one step: the bytes go to a temporary sibling, which is
    flushed to disk and only then moved over the file. A write that fails part-way (a full
    disk) leaves the old file as it was and answers false. Any thread.
*/
bool replaceFileContents (const juce::File& target, const void* data, size_t size);

/** The same for a text, written as UTF-8 without a byte-order mark. */
bool replaceFileContents (const juce::File& target, const juce::String& text);
} // namespace Linkora
