/*
 * Checks a registry that hands out embedded data by name as raw bytes, streams, decoded images and
 * unscrambled text. Most tests read an item that is already registered when they run, while others
 * first register static bytes under a name of their own. The registry, its image cache and its
 * decoder are shared by the whole program, so a test that swaps the decoder puts it back through
 * DecoderSetForTest, and a test that needs an uncached image uses a fresh name.
 */
#include "core/Exception.h"
#include "core/ResourceRegistry.h"
#include "core/ResourceScrambleKey.h"

#include <gtest/gtest.h>

#include <atomic>

namespace Linkora::Test
{
// Nothing in the test registers the icon, so finding it shows that the registration ran during
// static initialisation.
TEST (ResourceRegistry, EmbeddedItemsAreRegisteredBeforeMain)
{
    EXPECT_TRUE (hasResource ("icon_32x32_png"));
    const auto image = loadResourceImage ("icon_32x32_png");
    EXPECT_EQ (image.getWidth(), 32);
    EXPECT_EQ (image.getHeight(), 32);
}

// Equal pixel addresses mean that the second call returned the same pixels and did not decode the
// item again. Both images are alive at the comparison, so an address cannot have been reused.
TEST (ResourceRegistry, CachedImagesAreShared)
{
    const auto a = getResourceImage ("icon_32x32_png");
    const auto b = getResourceImage ("icon_32x32_png");
    ASSERT_TRUE (a.isValid());
    EXPECT_EQ (a.getPixelData(), b.getPixelData());
}

namespace
{
/** A decoder that counts its calls and decodes nothing, as the checking decoder does when no
    memory for the pixels was to be had. */
std::atomic<int> starvedDecodes { 0 };
juce::Image starvedDecoder (const void*, size_t, const char*)
{
    ++starvedDecodes;
    return {};
}

/** The toolkit's decoder back once the test ends, whatever it asserted. */
struct DecoderSetForTest
{
    // The constructor installs the decoder for the whole program and the destructor passes null to
    // bring the default back, so an ASSERT that leaves the test early cannot leak the decoder into
    // later tests.
    explicit DecoderSetForTest (ResourceImageDecoder decoder) { setResourceImageDecoder (decoder); }
    ~DecoderSetForTest() { setResourceImageDecoder (nullptr); }
};
} // namespace

TEST (ResourceRegistry, AnImageTheDecoderRefusesIsNotDrawnNorKeptAndIsAskedForAgain)
{
    // An item of its own: what an earlier test put in the cache is served from there.
    static const juce::uint8 bytes[] = { 0x89, 'P', 'N', 'G' };
    // The registry keeps the pointer and makes no copy, so the bytes are static and outlive the
    // test.
    registerResource ("starved_test_png", bytes, sizeof (bytes));
    const DecoderSetForTest starved (&starvedDecoder);
    starvedDecodes = 0;
    EXPECT_FALSE (loadResourceImage ("starved_test_png").isValid());
    EXPECT_FALSE (getResourceImage ("starved_test_png").isValid());
    EXPECT_FALSE (getResourceImage ("starved_test_png").isValid());
    // One decode comes from loadResourceImage and one from each getResourceImage call. Had the
    // invalid image been cached, the last call would not have decoded and the count would be 2.
    EXPECT_EQ (starvedDecodes.load(), 3);
}

TEST (ResourceRegistry, TheToolkitsDecoderComesBackWhenNoneIsSet)
{
    {
        const DecoderSetForTest starved (&starvedDecoder);
        EXPECT_FALSE (loadResourceImage ("icon_32x32_png").isValid());
    }
    EXPECT_EQ (loadResourceImage ("icon_32x32_png").getWidth(), 32);
}

TEST (ResourceRegistry, UnknownNamesThrowWithTheName)
{
    // The unary plus turns each captureless lambda into a plain function pointer. Without it the
    // lambdas would have different types and could not share one initializer list.
    for (auto getter : { +[] { getResourceStream ("missing_png"); }, +[] { loadResourceImage ("missing_png"); },
                         +[] { getResourceImage ("missing_png"); },
                         +[] {
                             const void* d;
                             size_t s;
                             getResourceData ("missing_png", d, s);
                         } })
    {
        try
        {
            getter();
            // Reached only when the getter did not throw; without it such a getter would pass
            // unnoticed.
            FAIL();
        }
        catch (const Exception& e)
        {
            EXPECT_STREQ (e.what(), "resource 'missing_png' not found.\n");
        }
    }
}

TEST (ResourceRegistry, RegisteredItemsAreServedWithoutCopying)
{
    static const char data[] = "embedded bytes";
    // The size leaves out the terminating zero: the array has 15 bytes and 14 are registered.
    registerResource ("test_item_txt", data, sizeof (data) - 1);
    const void* out = nullptr;
    size_t size = 0;
    getResourceData ("test_item_txt", out, size);
    EXPECT_EQ (out, data);
    EXPECT_EQ (size, sizeof (data) - 1);
    EXPECT_EQ (getResourceStream ("test_item_txt")->readEntireStreamAsString(), "embedded bytes");
}

TEST (ResourceRegistry, UnscramblingUsesTheKeyCyclicallyAndUndoesItself)
{
    // 17 bytes reach one past index 15, so the last byte shows the key starting over. For example
    // plain[16] is 16 * 13 = 208 = 0xd0, and 0xd0 ^ 0xe4 gives 0x34.
    std::uint8_t plain[17];
    for (int i = 0; i < 17; ++i)
        plain[i] = (std::uint8_t) (i * 13);
    const auto once = unscrambleResource (plain, sizeof (plain));
    const auto* bytes = static_cast<const std::uint8_t*> (once.getData());
    EXPECT_EQ (bytes[0], (std::uint8_t) (plain[0] ^ 0xe4));
    EXPECT_EQ (bytes[15], (std::uint8_t) (plain[15] ^ 0xa8));
    EXPECT_EQ (bytes[16], (std::uint8_t) (plain[16] ^ 0xe4));  // key byte 0 again
    // XOR with the same key bytes cancels out, so the same function both scrambles and
    // unscrambles.
    const auto twice = unscrambleResource (once.getData(), once.getSize());
    EXPECT_EQ (twice, juce::MemoryBlock (plain, sizeof (plain)));
}

TEST (ResourceRegistry, ScrambledTextsReadBackAsText)
{
    if (! hasResource ("production_json_obtxt"))
        GTEST_SKIP() << "no built-in catalogue embedded";
    const juce::String text = getUnscrambledText ("production_json_obtxt");
    EXPECT_TRUE (text.trimStart().startsWith ("{"));
    EXPECT_TRUE (juce::JSON::parse (text).isObject());
}
} // namespace Linkora::Test
