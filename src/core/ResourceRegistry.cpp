/*
 * Maps names to byte ranges built into the program and serves them as raw data, streams, images or
 * unscrambled text. The embedded items are registered during static initialisation; later lookups
 * go through findItem, which throws for an unknown name. Items hold pointers, not copies, so the
 * registered bytes must outlive every use. Images pass through a replaceable decoder, and
 * getResourceImage alone adds JUCE's image cache.
 */
#include "ResourceRegistry.h"
#include "Exception.h"
#include "ResourceScrambleKey.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>

namespace Linkora
{
// Written by the build from resources/ (tools/embed).
void registerEmbeddedResources();

namespace
{
struct Item
{
    const void* data;
    size_t size;
};

using Registry = std::map<std::string, Item>;
// The null pointer is constant-initialised, so a registration made during static initialisation
// finds it valid and creates the map on demand.
std::unique_ptr<Registry> registry;

Registry& getRegistry()
{
    // This also runs after deleteResourceRegistry: a lookup then meets a new, empty map and
    // misses. No lock is taken, so registering must not overlap other use of the map.
    if (registry == nullptr)
        registry = std::make_unique<Registry>();
    return *registry;
}

// The reference stays good while other names are added, since map nodes do not move, but not past
// deleteResourceRegistry. A null name is looked up as the empty one.
const Item& findItem (const char* name)
{
    auto& map = getRegistry();
    auto it = map.find (name != nullptr ? name : "");
    if (it == map.end())
    {
        jassertfalse;
        throw Exception ("resource '%s' not found.\n", name != nullptr ? name : "");
    }
    return it->second;
}

juce::Image toolkitDecoder (const void* data, size_t size, const char*)
{
    return juce::ImageFileFormat::loadFrom (data, size);
}

// Atomic because the decoder may be replaced on one thread while another is loading an image.
std::atomic<ResourceImageDecoder> imageDecoder { &toolkitDecoder };

// Every embedded item is registered during static initialisation, before main().
struct EmbeddedRegistrar
{
    EmbeddedRegistrar() { registerEmbeddedResources(); }
};
const EmbeddedRegistrar embeddedRegistrar;
} // namespace

void registerResource (const char* name, const void* data, size_t size)
{
    getRegistry()[name] = Item { data, size };
}

bool hasResource (const char* name)
{
    return getRegistry().count (name != nullptr ? name : "") != 0;
}

std::unique_ptr<juce::MemoryInputStream> getResourceStream (const char* name)
{
    const Item& item = findItem (name);
    // The false tells the stream to refer to the item's bytes instead of copying them.
    return std::make_unique<juce::MemoryInputStream> (item.data, item.size, false);
}

void getResourceData (const char* name, const void*& data, size_t& size)
{
    const Item& item = findItem (name);
    data = item.data;
    size = item.size;
}

void setResourceImageDecoder (ResourceImageDecoder decoder)
{
    imageDecoder.store (decoder != nullptr ? decoder : &toolkitDecoder);
}

juce::Image loadResourceImage (const char* name)
{
    const Item& item = findItem (name);
    // Bypasses the cache, so each call decodes again and the result is not shared through it.
    return imageDecoder.load() (item.data, item.size, name);
}

juce::Image getResourceImage (const char* name)
{
    const Item& item = findItem (name);
    // Keyed by the item's address, as the cache keys what it decodes from memory itself.
    const auto key = (juce::int64) (juce::pointer_sized_int) item.data;
    // Two names registered over the same bytes share one cached image, because the name is no part
    // of the key.
    auto image = juce::ImageCache::getFromHashCode (key);
    if (image.isValid())
        return image;
    image = imageDecoder.load() (item.data, item.size, name);
    // A failed decode is not cached, so the next call tries again.
    if (image.isValid())
        juce::ImageCache::addImageToCache (image, key);
    return image;
}

juce::MemoryBlock unscrambleResource (const void* data, size_t size)
{
    juce::MemoryBlock block (size);
    if (size > 0)
        scrambleBytes (static_cast<const std::uint8_t*> (data), static_cast<std::uint8_t*> (block.getData()), size);
    return block;
}

juce::String getUnscrambledText (const char* name)
{
    const Item& item = findItem (name);
    const juce::MemoryBlock plain = unscrambleResource (item.data, item.size);
    // The length is passed because the block has no terminating zero; the String copies the text
    // before the block goes.
    return juce::String::fromUTF8 (static_cast<const char*> (plain.getData()), (int) plain.getSize());
}

void deleteResourceRegistry()
{
    registry.reset();
}
} // namespace Linkora
