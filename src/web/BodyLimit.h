#pragma once

// How many bytes the body of an answer may have, per kind of transfer: every HttpRequest
// carries one (HttpRequest::setBodyLimit), and the HTTP worker ends a transfer the moment its
// body passes it, or at once when the answer declares a length past it. An answer without end
// then costs what its limit allows, not all the memory there is.
//
// The limits are far above what the member web service really sends (its answers have a few
// KB, a firmware image tens of KB), so that no real answer is refused, and far below what
// would hurt: a few of them held at once stay well within the program's memory.

#include <juce_core/juce_core.h>

namespace Linkora
{
/** The most bytes a body may have, and what it is (for the log line of a refusal). */
struct BodyLimit
{
    juce::int64 bytes;
    const char* what;
};

namespace BodyLimits
{
constexpr juce::int64 kib = 1024;
constexpr juce::int64 mib = 1024 * kib;

/** A body read into memory when its creator names no other limit. */
constexpr BodyLimit answer { 4 * mib, "an answer" };
/** A body that goes to its creator's stream when the creator names no other limit: one that
    stays in memory (a first-use picture's) is bounded again by its stream, which may refuse
    sooner; 16 MiB holds any picture that the picture decoder takes. */
constexpr BodyLimit download { 16 * mib, "a download" };
/** An answer of a web service from the catalogue (JSON or XML): ours have a few KB. */
constexpr BodyLimit serviceAnswer { 1 * mib, "a web service's answer" };
constexpr BodyLimit configurationDocument { 4 * mib, "the configuration document" };
constexpr BodyLimit firmwareImage { 16 * mib, "a firmware image" };
constexpr BodyLimit gpsPatch { 16 * mib, "the GPS patch" };
constexpr BodyLimit ephemerisArchive { 4 * mib, "the ephemeris archive" };
/** Release notes and a firmware's more-info text, shown in a box. */
constexpr BodyLimit releaseNotes { 1 * mib, "release notes" };
/** The watch's motivational messages: a few short lines. */
constexpr BodyLimit watchMessages { 256 * kib, "the watch's messages" };
/** The software installer, written to a file, when its record gives no size. */
constexpr BodyLimit softwareInstaller { 512 * mib, "the software installer" };

/** What an announced size leaves over for a record that is a little off. */
constexpr juce::int64 announcedMargin = 64 * kib;

/** A download whose record announces its size: that size and a margin. */
constexpr BodyLimit announced (juce::int64 size, const char* what) noexcept
{
    return { (size > 0 ? size : 0) + announcedMargin, what };
}
} // namespace BodyLimits
} // namespace Linkora
