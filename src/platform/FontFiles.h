#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace Linkora::Platform
{
/** One face inside an installed font file (a collection file holds several). */
struct FontFile
{
    juce::File file;
    int faceIndex = 0;
};

/** The installed file of the face with exactly that family and style name, as fontconfig
    lists it; nothing when no installed face carries both names (fontconfig's look-alike
    substitutes do not count, so a missing package shows as missing). Outline formats are
    preferred over Type 1 copies of the same face. Any thread. */
std::optional<FontFile> findFontFile (const juce::String& family, const juce::String& style);

/** Lets go of fontconfig's configuration (shutdown, once no face is looked up any more); a
    later look-up loads it again. Without it the configuration outlives the program's own
    memory and leak checks count it. */
void releaseFontConfiguration();

/** The bytes of the face, ready for a loader that only ever reads the first face of a file:
    for a face inside a collection the collection's directory is rewritten so that the
    wanted face comes first. Empty when the file cannot be read or the index is not in it.
    Any thread. */
juce::MemoryBlock readFontFace (const FontFile& face);
} // namespace Linkora::Platform
