#pragma once

#include "web/BodyCheck.h"

#include <juce_core/juce_core.h>

namespace Linkora
{
/**
    The watch's ephemeris download: a zip archive whose first entry is the image. The HTTP worker
    opens, checks and unpacks it on its own thread before the download counts as done (see
    BodyCheck.h); the routine on the message thread only takes the finished image.

    The archive is read from its end record and its first directory record alone, so what it
    costs does not grow with what else it claims to hold: one holding more entries than an
    ephemeris archive ever has, or whose first entry passes the image's size, is refused before
    anything is inflated, and the image is inflated to no more than its declared size and must
    match its CRC-32. A refused archive fails the download, with the reason in the worker's log line.
*/
class KestrowEphemerisArchive : public BodyCheck
{
public:
    /** The most entries an ephemeris archive may hold (the service sends one). */
    static constexpr int maxEntries = 16;
    /** The largest image: the first entry's size, inflated. */
    static constexpr juce::int64 maxImageBytes = 4 * 1024 * 1024;

    /** Worker thread: unpacks the image; "" when it did, else why the archive is refused. */
    juce::String check (const juce::MemoryBlock& body) override;

    /** After the download is done: the unpacked image, handed over (empty once taken). */
    juce::MemoryBlock takeImage() noexcept { return std::move (m_image); }

    /** The first entry of the archive in `image`, answering ""; or why the archive is refused,
        with `image` empty. Any thread; reads nothing outside `archive`. */
    static juce::String unpack (const juce::MemoryBlock& archive, juce::MemoryBlock& image);

private:
    juce::MemoryBlock m_image;
};
} // namespace Linkora
