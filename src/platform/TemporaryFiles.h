#pragma once

#include <juce_core/juce_core.h>

namespace Linkora::Platform
{
/** Creates an empty file that only this user may read, write and run, when nothing exists at
    that path yet (a link placed there is not followed). False when the path is taken or the
    file cannot be made: a file in a shared temporary folder must be our own. */
bool createNewPrivateFile (const juce::File& file);

/** Makes a file that we wrote runnable by this user alone (mode 0700), never through a link.
    False when it is no regular file of ours or its mode cannot be set. */
bool makePrivateProgram (const juce::File& file);

/** True when the path names a regular file (not a link to one) that belongs to this user. */
bool isOwnRegularFile (const juce::File& file);
} // namespace Linkora::Platform
