#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>
#include <memory>

namespace Linkora
{
/** Adds or replaces the item of that name. The data is the program's own and is never copied. */
void registerResource (const char* name, const void* data, size_t size);

/** A stream over the item's bytes (no copy). Throws Exception when the name is unknown. */
std::unique_ptr<juce::MemoryInputStream> getResourceStream (const char* name);

/** The item's bytes. Throws Exception when the name is unknown. */
void getResourceData (const char* name, const void*& data, size_t& size);

/** A newly decoded image of a PNG item (through the decoder set by setResourceImageDecoder);
    an invalid image when it could not be decoded. */
juce::Image loadResourceImage (const char* name);

/** The image of a PNG item through the image cache (decoded once, then shared); an invalid
    image, not kept, when it could not be decoded. */
juce::Image getResourceImage (const char* name);

/** Decodes the bytes of the PNG item `name`; an invalid image when it cannot. */
using ResourceImageDecoder = juce::Image (*) (const void* data, size_t size, const char* name);

/** The decoder of the PNG items. The toolkit's own loader serves until one is set: it does not
    check that it got memory for the pixels it decodes, and writes them through a null pointer
    when none was to be had. The program sets its checking decoder at start-up, before any
    item is decoded; null brings the toolkit's loader back. Any thread. */
void setResourceImageDecoder (ResourceImageDecoder decoder);

/** A new buffer: byte i of data combined by exclusive-or with key byte (i mod 16). */
juce::MemoryBlock unscrambleResource (const void* data, size_t size);

/** An "_obtxt" item unscrambled into text. */
juce::String getUnscrambledText (const char* name);

/** True when an item of that name is registered. */
bool hasResource (const char* name);

/** Deletes the registry's map (shutdown). Registering again rebuilds it. */
void deleteResourceRegistry();
} // namespace Linkora
