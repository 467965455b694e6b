#include "OutsidePicture.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Linkora::OutsidePicture
{
namespace
{
/** Text and ICC chunks are decompressed into memory of their own: a few of them are all a
    picture needs, and more is a way to make us allocate. */
constexpr png_alloc_size_t maxAncillaryChunkBytes = 1u << 20;

/** Everything one decode shares with libpng's callbacks: plain data only, so that a jump
    from the error handler skips no destructor. */
struct Decode
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    const png_byte* data = nullptr;
    size_t size = 0;
    size_t position = 0;
    char fault[160] = {};
};

void readFromMemory (png_structp png, png_bytep out, size_t length)
{
    auto* decode = static_cast<Decode*> (png_get_io_ptr (png));
    if (length > decode->size - decode->position)
        png_error (png, "the data ends inside the picture");
    std::memcpy (out, decode->data + decode->position, length);
    decode->position += length;
}

/** libpng's error handler must not return: it notes the reason and jumps back to the setjmp
    of the step that is running (readHeader or readRows). */
[[noreturn]] void onError (png_structp png, png_const_charp message)
{
    auto* decode = static_cast<Decode*> (png_get_error_ptr (png));
    std::snprintf (decode->fault, sizeof (decode->fault), "%s", message != nullptr ? message : "libpng error");
    png_longjmp (png, 1);
}

/** A warning leaves the picture usable (libpng has dropped what it warns about). */
void onWarning (png_structp, png_const_charp) {}

/** Reads the chunks up to the pixels and asks libpng for 8-bit pixels in JUCE's ARGB byte
    order, whatever the picture's colour type, depth or interlacing. False on a fault, with
    the reason in `decode.fault`. Only plain data lives across the setjmp. */
bool readHeader (Decode& decode, png_uint_32* width, png_uint_32* height)
{
    png_structp png = decode.png;
    png_infop info = decode.info;
    if (setjmp (png_jmpbuf (png)))
        return false;

    png_read_info (png, info);
    png_uint_32 w = 0, h = 0;
    int bitDepth = 0, colourType = 0;
    png_get_IHDR (png, info, &w, &h, &bitDepth, &colourType, nullptr, nullptr, nullptr);
    // Nothing is allocated for the pixels yet: refused here, the reason names the size.
    if (w == 0 || h == 0)
        png_error (png, "the picture has no pixels");
    if (w > (png_uint_32) maxSide || h > (png_uint_32) maxSide)
    {
        std::snprintf (decode.fault, sizeof (decode.fault), "the picture is %u x %u pixels, more than %d on a side",
                       (unsigned) w, (unsigned) h, maxSide);
        png_longjmp (png, 1);
    }

    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb (png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8 (png);
    if (png_get_valid (png, info, PNG_INFO_tRNS) != 0)
        png_set_tRNS_to_alpha (png);
    if (bitDepth == 16)
        png_set_scale_16 (png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb (png);
#if JUCE_LITTLE_ENDIAN
    // juce::PixelARGB in memory: blue, green, red, alpha.
    png_set_bgr (png);
    png_set_filler (png, 0xff, PNG_FILLER_AFTER);
#else
    png_set_swap_alpha (png);
    png_set_filler (png, 0xff, PNG_FILLER_BEFORE);
#endif
    png_set_interlace_handling (png);
    png_read_update_info (png, info);
    if (png_get_rowbytes (png, info) != (size_t) w * 4)
        png_error (png, "unexpected row layout");
    *width = w;
    *height = h;
    return true;
}

/** Reads every row (every pass of an interlaced picture) into `rows` and the chunks after
    them, so that a picture cut short or damaged at its end is refused. */
bool readRows (Decode& decode, png_bytepp rows)
{
    png_structp png = decode.png;
    if (setjmp (png_jmpbuf (png)))
        return false;
    png_read_image (png, rows);
    png_read_end (png, nullptr);
    return true;
}

/** The refusal of a picture whose pixels could not be had. */
juce::String noMemoryFor (png_uint_32 width, png_uint_32 height)
{
    return "no memory for the picture's " + juce::String ((juce::int64) width) + " x " + juce::String ((juce::int64) height)
           + " pixels";
}

/** A software ARGB image of that size whose pixels were had; an invalid one otherwise. */
juce::Image withPixels (int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    return pixels.data != nullptr ? image : juce::Image();
}

/** Owns libpng's structures for one decode. */
struct ReadStructs
{
    explicit ReadStructs (Decode& d) : decode (d) {}
    ~ReadStructs() { png_destroy_read_struct (&decode.png, decode.info != nullptr ? &decode.info : nullptr, nullptr); }
    Decode& decode;
};
} // namespace

juce::Image decodePng (const void* data, size_t size, juce::String* refusal)
{
    const auto refuse = [refusal] (const juce::String& reason) {
        if (refusal != nullptr)
            *refusal = reason;
        return juce::Image();
    };
    if (data == nullptr || size == 0)
        return refuse ("no data");
    if (size > maxBytes)
        return refuse ("the body has " + juce::String ((juce::int64) size) + " bytes, more than "
                       + juce::String ((juce::int64) maxBytes));
    if (size < 8 || png_sig_cmp (static_cast<png_const_bytep> (data), 0, 8) != 0)
        return refuse ("not a PNG");

    Decode decode;
    decode.data = static_cast<const png_byte*> (data);
    decode.size = size;
    decode.png = png_create_read_struct (PNG_LIBPNG_VER_STRING, &decode, onError, onWarning);
    if (decode.png == nullptr)
        return refuse ("libpng cannot start");
    const ReadStructs owner (decode);
    decode.info = png_create_info_struct (decode.png);
    if (decode.info == nullptr)
        return refuse ("libpng cannot start");
    png_set_read_fn (decode.png, &decode, readFromMemory);
    // libpng's own limit stays far above ours (a header it refuses gets its own reason), so
    // that a picture just past ours is refused with its size named, before any pixel is read.
    png_set_user_limits (decode.png, (png_uint_32) maxSide * 16, (png_uint_32) maxSide * 16);
    png_set_chunk_malloc_max (decode.png, maxAncillaryChunkBytes);

    png_uint_32 width = 0, height = 0;
    if (! readHeader (decode, &width, &height))
        return refuse (decode.fault);

    juce::Image image (juce::Image::ARGB, (int) width, (int) height, false, juce::SoftwareImageType());
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    // The toolkit does not check that it got the pixels: under an address-space limit the
    // pointer is null, and libpng would write the rows through it.
    if (pixels.data == nullptr)
        return refuse (noMemoryFor (width, height));
    std::vector<png_bytep> rows ((size_t) height);
    for (int y = 0; y < (int) height; ++y)
        rows[(size_t) y] = pixels.getLinePointer (y);
    if (! readRows (decode, rows.data()))
        return refuse (decode.fault);

    // PNG's alpha is straight; JUCE draws premultiplied pixels.
    for (int y = 0; y < (int) height; ++y)
    {
        auto* line = reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (y));
        for (int x = 0; x < (int) width; ++x)
            line[x].premultiply();
    }
    return image;
}

juce::Image fitted (const juce::Image& picture, int width, int height)
{
    if (! picture.isValid() || width < 1 || height < 1 || (picture.getWidth() == width && picture.getHeight() == height))
        return picture;
    const double scale = juce::jmin ((double) width / picture.getWidth(), (double) height / picture.getHeight());
    const int fittedWidth = juce::jlimit (1, width, juce::roundToInt (picture.getWidth() * scale));
    const int fittedHeight = juce::jlimit (1, height, juce::roundToInt (picture.getHeight() * scale));

    // Halved first, each step averaging neighbours: one resampling over a large factor would
    // take one pixel of many and leave the rest out.
    // Each image is one whose pixels were had (the toolkit's rescaled and constructor do not
    // check it): without them the page is refused.
    juce::Image source = picture;
    while (source.getWidth() >= 2 * fittedWidth && source.getHeight() >= 2 * fittedHeight)
    {
        auto half = withPixels (source.getWidth() / 2, source.getHeight() / 2);
        if (! half.isValid())
            return {};
        half.clear (half.getBounds());
        juce::Graphics halving (half);
        halving.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        halving.drawImageTransformed (source, juce::AffineTransform::scale ((float) half.getWidth() / (float) source.getWidth(),
                                                                            (float) half.getHeight() / (float) source.getHeight()));
        source = half;
    }

    auto page = withPixels (width, height);
    if (! page.isValid())
        return {};
    juce::Graphics g (page);
    g.fillAll (juce::Colours::black);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (source, (width - fittedWidth) / 2, (height - fittedHeight) / 2, fittedWidth, fittedHeight, 0, 0,
                 source.getWidth(), source.getHeight());
    return page;
}
} // namespace Linkora::OutsidePicture
