#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

namespace Linkora::Platform
{
/** From here on every file and folder the process makes is its user's alone (umask 077): the
    log, the state store and the downloaded documents hold tokens and device data that no other
    local user may read. Call once, first thing in main, before any thread starts. */
void keepNewFilesPrivate();

/** The file-creation mask the process had before keepNewFilesPrivate: what the programs it
    starts (browser, installer, daemon) get back, since their files are not ours to hide. */
mode_t inheritedFileMask();

/** Takes group and other permissions off the folder and everything in it (files and folders,
    at any depth, never following a link): the data folder of an earlier version was made
    readable by all. False when an entry could not be changed (the rest are still done). */
bool makeFolderPrivate (const juce::File& folder);
} // namespace Linkora::Platform
