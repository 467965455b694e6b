// The checked decoder of pictures from outside: every colour type, depth and interlacing comes
// out as the right pixels, and damaged, cut or oversized pictures are refused rather than
// decoded (or, with JUCE's own loader, crashing the program).

#include "ui/pictures/OutsidePicture.h"
#include "ui/pictures/PictureDownloadStream.h"

#include <gtest/gtest.h>
#include <png.h>
#include <malloc.h>
#include <sys/resource.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Linkora::Test
{
namespace
{
using Bytes = std::vector<unsigned char>;
/** The straight (not premultiplied) colour a test picture has at (x, y). */
using PixelRule = std::function<juce::Colour (int x, int y)>;

struct PngSpec
{
    int width = 4, height = 3;
    int colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    int bitDepth = 8;
    bool interlaced = false;
};

void appendToBytes (png_structp png, png_bytep data, size_t length)
{
    auto* out = static_cast<Bytes*> (png_get_io_ptr (png));
    out->insert (out->end(), data, data + length);
}

/** A PNG written by libpng from rows already in the file's own sample layout. */
Bytes writePngRows (const PngSpec& spec, const std::vector<Bytes>& rows, const std::vector<png_color>& palette = {},
                    const Bytes& transparency = {})
{
    Bytes out;
    png_structp png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct (png);
    std::vector<png_bytep> pointers;
    for (const auto& row : rows)
        pointers.push_back (const_cast<png_bytep> (row.data()));
    if (setjmp (png_jmpbuf (png)) == 0)
    {
        png_set_write_fn (png, &out, appendToBytes, nullptr);
        png_set_IHDR (png, info, (png_uint_32) spec.width, (png_uint_32) spec.height, spec.bitDepth, spec.colourType,
                      spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                      PNG_FILTER_TYPE_DEFAULT);
        if (! palette.empty())
            png_set_PLTE (png, info, palette.data(), (int) palette.size());
        if (! transparency.empty())
            png_set_tRNS (png, info, transparency.data(), (int) transparency.size(), nullptr);
        png_write_info (png, info);
        png_set_interlace_handling (png);
        png_write_image (png, pointers.data());
        png_write_end (png, nullptr);
    }
    else
        out.clear();
    png_destroy_write_struct (&png, &info);
    return out;
}

/** The same picture in one of the layouts below, from a rule of straight colours. */
Bytes makePng (const PngSpec& spec, const PixelRule& colourAt)
{
    std::vector<Bytes> rows;
    for (int y = 0; y < spec.height; ++y)
    {
        Bytes row;
        for (int x = 0; x < spec.width; ++x)
        {
            const auto c = colourAt (x, y);
            const auto sample = [&] (juce::uint8 value) {
                row.push_back (value);
                if (spec.bitDepth == 16)
                    row.push_back (value);  // value * 257: scaled back to 8 bits exactly
            };
            switch (spec.colourType)
            {
                case PNG_COLOR_TYPE_RGB_ALPHA: sample (c.getRed()); sample (c.getGreen()); sample (c.getBlue()); sample (c.getAlpha()); break;
                case PNG_COLOR_TYPE_RGB: sample (c.getRed()); sample (c.getGreen()); sample (c.getBlue()); break;
                case PNG_COLOR_TYPE_GRAY_ALPHA: sample (c.getRed()); sample (c.getAlpha()); break;
                default:
                    if (spec.bitDepth == 1)  // eight pixels to a byte, the first in the high bit
                    {
                        if (x % 8 == 0)
                            row.push_back (0);
                        if (c.getRed() >= 128)
                            row.back() |= (unsigned char) (0x80 >> (x % 8));
                    }
                    else
                        sample (c.getRed());
                    break;
            }
        }
        rows.push_back (row);
    }
    return writePngRows (spec, rows);
}

/** A 4-bit palette picture of four colours, two of them translucent through tRNS. */
const juce::Colour paletteColours[] = { juce::Colour (255, 0, 0), juce::Colour ((juce::uint8) 0, 0, 255, (juce::uint8) 0),
                                        juce::Colour ((juce::uint8) 20, 200, 40, (juce::uint8) 128), juce::Colour (250, 250, 250) };
juce::Colour paletteColourAt (int x, int y) { return paletteColours[(x + 2 * y) % 4]; }

Bytes makePalettePng()
{
    const PngSpec spec { 5, 3, PNG_COLOR_TYPE_PALETTE, 4, false };
    std::vector<png_color> palette;
    Bytes alpha;
    for (const auto& c : paletteColours)
    {
        palette.push_back ({ c.getRed(), c.getGreen(), c.getBlue() });
        alpha.push_back (c.getAlpha());
    }
    std::vector<Bytes> rows;
    for (int y = 0; y < spec.height; ++y)
    {
        Bytes row ((size_t) (spec.width + 1) / 2, 0);
        for (int x = 0; x < spec.width; ++x)
            row[(size_t) x / 2] |= (unsigned char) (((x + 2 * y) % 4) << (x % 2 == 0 ? 4 : 0));
        rows.push_back (row);
    }
    return writePngRows (spec, rows, palette, alpha);
}

juce::Colour gradient (int x, int y) { return juce::Colour ((juce::uint8) (x * 20), (juce::uint8) (y * 30), (juce::uint8) (200 - x * y), (juce::uint8) 255); }
juce::Colour translucent (int x, int y) { return juce::Colour ((juce::uint8) (40 + x * 50), (juce::uint8) 90, (juce::uint8) (y * 70), (juce::uint8) (x * 80 + y * 5)); }
juce::Colour greyWithAlpha (int x, int y) { auto v = (juce::uint8) (x * 60 + y); return juce::Colour (v, v, v, (juce::uint8) (255 - x * 40 - y * 20)); }
juce::Colour blackAndWhite (int x, int y) { return (x + y) % 2 == 0 ? juce::Colours::white : juce::Colours::black; }

/** Offset of a chunk's type in a PNG (its length comes 4 bytes before, its data after). */
size_t chunkAt (const Bytes& png, const char* type)
{
    for (size_t at = 8; at + 8 <= png.size();)
    {
        const size_t length = ((size_t) png[at] << 24) | ((size_t) png[at + 1] << 16) | ((size_t) png[at + 2] << 8) | png[at + 3];
        if (std::memcmp (png.data() + at + 4, type, 4) == 0)
            return at + 4;
        at += 12 + length;
    }
    ADD_FAILURE() << "no " << type;
    return 0;
}

void putBigEndian (Bytes& bytes, size_t at, juce::uint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + (size_t) i] = (unsigned char) (value >> (24 - 8 * i));
}

/** The picture with the size its header claims changed, the header's CRC made right. */
Bytes withClaimedSize (Bytes png, juce::uint32 width, juce::uint32 height)
{
    putBigEndian (png, 16, width);
    putBigEndian (png, 20, height);
    putBigEndian (png, 29, (juce::uint32) crc32 (0, png.data() + 12, 17));
    return png;
}

Bytes cutTo (Bytes png, size_t size) { png.resize (size); return png; }
Bytes flipped (Bytes png, size_t at) { png[at] ^= 0x10; return png; }

struct Case
{
    const char* name;
    Bytes png;
    /** The expected straight colours, or none when the picture must be refused. */
    std::optional<PixelRule> pixels;
    int width = 0, height = 0;
};
} // namespace

TEST (OutsidePicture, DecodesEveryLayoutAndRefusesDamagedOrOversizedPictures)
{
    const auto good = makePng ({ 4, 3, PNG_COLOR_TYPE_RGB_ALPHA, 8, false }, translucent);
    const size_t idat = chunkAt (good, "IDAT");
    Bytes padded = good;
    padded.resize (OutsidePicture::maxBytes + 1, 0);
    Bytes withoutEnd = cutTo (good, chunkAt (good, "IEND") - 4);
    Bytes jpegLike = { 0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1 };

    const Case cases[] = {
        { "RGBA, translucent", good, translucent, 4, 3 },
        { "RGB, interlaced", makePng ({ 9, 10, PNG_COLOR_TYPE_RGB, 8, true }, gradient), gradient, 9, 10 },
        { "palette, 4-bit, with tRNS", makePalettePng(), paletteColourAt, 5, 3 },
        { "grey and alpha", makePng ({ 5, 4, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false }, greyWithAlpha), greyWithAlpha, 5, 4 },
        { "RGB, 16-bit", makePng ({ 6, 2, PNG_COLOR_TYPE_RGB, 16, false }, gradient), gradient, 6, 2 },
        { "RGBA, 16-bit, interlaced", makePng ({ 4, 3, PNG_COLOR_TYPE_RGB_ALPHA, 16, true }, translucent), translucent, 4, 3 },
        { "grey, 1-bit", makePng ({ 11, 3, PNG_COLOR_TYPE_GRAY, 1, false }, blackAndWhite), blackAndWhite, 11, 3 },
        { "truncated in its pixels", cutTo (good, idat + 10), std::nullopt },
        { "truncated before its end chunk", withoutEnd, std::nullopt },
        { "bit flipped in its pixels", flipped (good, idat + 8), std::nullopt },
        { "bad CRC of its header", flipped (good, 30), std::nullopt },
        { "header claims 12000 x 12000", withClaimedSize (good, 12000, 12000), std::nullopt },
        { "header claims 2^31 x 1", withClaimedSize (good, 0x80000000u, 1), std::nullopt },
        { "header claims zero width", withClaimedSize (good, 0, 3), std::nullopt },
        { "empty body", {}, std::nullopt },
        { "signature only", cutTo (good, 8), std::nullopt },
        { "not a PNG", jpegLike, std::nullopt },
        { "body past the byte limit", padded, std::nullopt },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::String refusal;
        const auto image = OutsidePicture::decodePng (c.png.data(), c.png.size(), &refusal);
        if (! c.pixels)
        {
            EXPECT_FALSE (image.isValid());
            EXPECT_TRUE (refusal.isNotEmpty());
            continue;
        }
        ASSERT_TRUE (image.isValid()) << refusal;
        EXPECT_TRUE (image.isARGB());
        ASSERT_EQ (image.getWidth(), c.width);
        ASSERT_EQ (image.getHeight(), c.height);
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < juce::jmin (c.width, 64); ++x)
            {
                SCOPED_TRACE (juce::String (x) + "," + juce::String (y));
                const auto expected = (*c.pixels) (x, y);
                // Stored premultiplied: what drawing with the straight colour would store.
                auto stored = *reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (x, y));
                EXPECT_EQ (stored.getAlpha(), expected.getAlpha());
                EXPECT_LE (stored.getRed(), stored.getAlpha());
                EXPECT_NEAR (stored.getRed(), expected.getRed() * expected.getAlpha() / 255.0, 1.0);
                EXPECT_NEAR (stored.getGreen(), expected.getGreen() * expected.getAlpha() / 255.0, 1.0);
                EXPECT_NEAR (stored.getBlue(), expected.getBlue() * expected.getAlpha() / 255.0, 1.0);
            }
    }
}
// The decoder takes pictures up to 4096 pixels on a side and no larger (4096 x 4096 is 64 MiB
// as ARGB): whole, valid pictures at the limit and one pixel past it, on each side. The sizes
// are written out, so that a limit raised by mistake shows here.
TEST (OutsidePicture, TakesPicturesUpTo4096PixelsOnASideAndNamesTheSizeOfALargerOne)
{
    const struct
    {
        int width, height;
        bool taken;
    } cases[] = {
        { 4096, 1, true }, { 1, 4096, true }, { 4097, 1, false }, { 1, 4097, false },
    };
    for (const auto& c : cases)
    {
        const auto size = juce::String (c.width) + " x " + juce::String (c.height);
        SCOPED_TRACE (size);
        const auto png = makePng ({ c.width, c.height, PNG_COLOR_TYPE_RGB, 8, false }, gradient);
        juce::String refusal;
        const auto image = OutsidePicture::decodePng (png.data(), png.size(), &refusal);
        if (c.taken)
        {
            ASSERT_TRUE (image.isValid()) << refusal;
            EXPECT_EQ (image.getWidth(), c.width);
            EXPECT_EQ (image.getHeight(), c.height);
            EXPECT_EQ (image.getPixelAt (c.width - 1, c.height - 1), gradient (c.width - 1, c.height - 1)) << "the last pixel read whole";
            continue;
        }
        EXPECT_FALSE (image.isValid());
        EXPECT_TRUE (refusal.contains ("the picture is " + size + " pixels, more than 4096 on a side")) << refusal;
    }
}

namespace
{
/** The process's address space now, in bytes (VmSize). */
std::uint64_t addressSpaceInUse()
{
    const auto status = juce::File ("/proc/self/status").loadFileAsString();
    const auto line = status.fromFirstOccurrenceOf ("VmSize:", false, false).upToFirstOccurrenceOf ("\n", false, false);
    return (std::uint64_t) line.trim().getLargeIntValue() * 1024;
}

/** In a child process whose address space may grow by only `room` bytes: 0 when `step` answers
    true; a crash (the toolkit writing pixels it never got) is the child's signal. */
void runWithRoom (std::uint64_t room, const std::function<bool()>& step)
{
    // The memory the test freed goes back first: a step could be served from it, within the
    // address space already counted.
    malloc_trim (0);
    const rlimit limit { addressSpaceInUse() + room, RLIM_INFINITY };
    if (setrlimit (RLIMIT_AS, &limit) != 0)
        std::_Exit (2);
    std::_Exit (step() ? 0 : 1);
}
} // namespace

// Under an address-space limit the toolkit's image gets a null pixel pointer instead of its
// pixels: a picture whose pixels cannot be had is refused, where the rows were written through
// that pointer before.
TEST (OutsidePicture, APictureWithoutMemoryForItsPixelsIsRefused)
{
    const auto png = makePng ({ 4096, 4096, PNG_COLOR_TYPE_RGB, 8, false }, [] (int, int) { return juce::Colours::teal; });
    juce::String refusal;
    ASSERT_TRUE (OutsidePicture::decodePng (png.data(), png.size(), &refusal).isValid()) << refusal << " (without a limit)";
    constexpr std::uint64_t room = 8u << 20;  // less than the 64 MiB of its pixels
    EXPECT_EXIT (runWithRoom (room, [&png] {
                     juce::String reason;
                     const auto image = OutsidePicture::decodePng (png.data(), png.size(), &reason);
                     return ! image.isValid() && reason == "no memory for the picture's 4096 x 4096 pixels";
                 }),
                 ::testing::ExitedWithCode (0), "")
        << "decoding";
}

// A picture of another size than its place is scaled once to fit it, keeping its proportions,
// centred on black; one of the place's size is left as it is.
TEST (OutsidePicture, APictureIsFittedToItsPlaceKeepingItsProportions)
{
    const auto orange = juce::Colours::orange;
    const struct
    {
        int width, height;
        juce::Rectangle<int> expectedArea;  // where the picture lands in a 560 x 300 place
    } cases[] = {
        { 560, 300, { 0, 0, 560, 300 } },
        { 4096, 4096, { 130, 0, 300, 300 } },
        { 2240, 300, { 0, 112, 560, 75 } },
        { 140, 75, { 0, 0, 560, 300 } },
        { 100, 1000, { 265, 0, 30, 300 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        juce::Image picture (juce::Image::ARGB, c.width, c.height, false, juce::SoftwareImageType());
        picture.clear (picture.getBounds(), orange);
        const auto page = OutsidePicture::fitted (picture, 560, 300);
        ASSERT_EQ (page.getBounds(), juce::Rectangle<int> (0, 0, 560, 300));
        if (c.width == 560 && c.height == 300)
        {
            EXPECT_TRUE (page == picture) << "the same image, not a copy";
            continue;
        }
        const auto inside = c.expectedArea.reduced (2), outside = juce::Rectangle<int> (0, 0, 560, 300);
        for (const auto& spot : { inside.getTopLeft(), inside.getBottomRight(), inside.getCentre() })
            EXPECT_EQ (page.getPixelAt (spot.x, spot.y), orange) << spot.toString();
        for (const auto& spot : { outside.getTopLeft(), outside.getBottomRight() - juce::Point<int> (1, 1) })
        {
            if (! c.expectedArea.reduced (-1).contains (spot))
            {
                EXPECT_EQ (page.getPixelAt (spot.x, spot.y), juce::Colours::black) << spot.toString();
            }
        }
    }
}
// The bodies of a set of pictures share one allowance: a second body that would pass what is
// left is refused, and says so, although it is within its own limit; the first keeps its bytes.
TEST (PictureDownloadStream, TheBodiesOfASetShareOneAllowance)
{
    PictureDownloadStream::SetAllowance allowance (10);
    PictureDownloadStream first (8, &allowance), second (8, &allowance), alone (4);
    const char bytes[8] = {};
    EXPECT_TRUE (first.write (bytes, 6));
    EXPECT_FALSE (second.write (bytes, 6)) << "6 + 6 bytes pass the set's 10";
    EXPECT_TRUE (second.wasRefused());
    EXPECT_TRUE (second.passedTheSetAllowance());
    EXPECT_TRUE (second.write (bytes, 4)) << "refused bytes are not counted";
    EXPECT_FALSE (first.write (bytes, 1));
    EXPECT_EQ (first.getDataSize(), 6u);

    EXPECT_FALSE (alone.write (bytes, 5));
    EXPECT_TRUE (alone.wasRefused());
    EXPECT_FALSE (alone.passedTheSetAllowance()) << "its own limit, not a set's";
}
} // namespace Linkora::Test
