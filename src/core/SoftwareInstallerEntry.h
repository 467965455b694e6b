#pragma once

#include <juce_core/juce_core.h>
#include <optional>

namespace Linkora
{
/** The software installer that the configuration's update names for this system: where to
    fetch it, what to give it and how to know that the file is whole. */
struct SoftwareInstallerEntry
{
    /** Where to download the installer (absolute, or a path joined to the catalogue's base URL);
        empty when there is no update or no installer for this system. */
    juce::String url;
    /** A program that the record names to run the download with. Never run: the downloaded,
        checked file is the only thing started, so a record that names one is refused. */
    juce::String program;
    /** The arguments, in order; the text "${installer}" in one stands for the downloaded file. */
    juce::StringArray arguments;
    /** The record gave a "sha1"; `digest` is then its 20 bytes, or empty when the text was
        malformed (which no download can match). */
    bool hasDigest = false;
    juce::MemoryBlock digest;
    /** The record gave a "size"; `size` is then its byte count, or -1 when the text was not a
        number (which no download can match). */
    bool hasSize = false;
    juce::int64 size = -1;
};
} // namespace Linkora
