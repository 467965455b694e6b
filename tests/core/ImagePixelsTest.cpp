// Images whose pixels could not be had are refused before anything draws into them.

#include "ProgramLog.h"
#include "core/ImagePixels.h"
#include "core/Log.h"
#include "core/Options.h"

namespace Linkora::Test
{
namespace
{
/** Pixel data as the toolkit's software image has it when its allocation failed: a size and a
    format, and a null pixel pointer. */
class StarvedPixelData : public juce::ImagePixelData
{
public:
    StarvedPixelData (juce::Image::PixelFormat format, int w, int h) : juce::ImagePixelData (format, w, h) {}

    // With no pixels there is no context to give, so a juce::Graphics must not be opened on such
    // an image.
    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override { return nullptr; }
    // The Ptr takes the first reference to the new object, and from then on the reference count
    // owns it.
    juce::ImagePixelData::Ptr clone() override { return *new StarvedPixelData (pixelFormat, width, height); }
    // Defined below StarvedImageType, since make_unique needs that class complete.
    std::unique_ptr<juce::ImageType> createType() const override;

    // Only the null pointer and the zero size tell of the missing memory. Format and strides are
    // filled in as for a usable image: 640 ARGB pixels give a pixel stride of 4 and a line stride
    // of 2560. The position is ignored, as there is no address to offset.
    void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode) override
    {
        const int pixelStride = pixelFormat == juce::Image::ARGB ? 4 : (pixelFormat == juce::Image::RGB ? 3 : 1);
        bitmap.data = nullptr;
        bitmap.size = 0;
        bitmap.pixelFormat = pixelFormat;
        bitmap.pixelStride = pixelStride;
        bitmap.lineStride = pixelStride * width;
        juce::ignoreUnused (x, y);
    }
};

/** An image type whose every image got no memory for its pixels. */
class StarvedImageType : public juce::ImageType
{
public:
    // The unnamed flag asks for cleared pixels, and here there are none to clear.
    juce::ImagePixelData::Ptr create (juce::Image::PixelFormat format, int w, int h, bool) const override
    {
        return *new StarvedPixelData (format, w, h);
    }
    int getTypeID() const override { return 0x5754; }
};

std::unique_ptr<juce::ImageType> StarvedPixelData::createType() const { return std::make_unique<StarvedImageType>(); }

struct PixelCase
{
    const char* what;
    juce::Image image;
    bool hasPixels;
};
} // namespace

TEST (ImagePixels, OnlyAnImageWithItsPixelsHasThem)
{
    // The first case holds no pixel data object at all. The last one does hold one, so isValid()
    // would accept it, and only a look at the data pointer tells it from a usable image.
    const PixelCase cases[] = {
        { "no image", juce::Image(), false },
        { "a software image", juce::Image (juce::Image::ARGB, 8, 4, true, juce::SoftwareImageType()), true },
        { "a single-channel image", juce::Image (juce::Image::SingleChannel, 3, 3, false, juce::SoftwareImageType()), true },
        { "the toolkit's own kind", juce::Image (juce::Image::RGB, 5, 7, true), true },
        { "an image that got no pixels", juce::Image (juce::Image::ARGB, 640, 480, true, StarvedImageType()), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (ImagePixels::hasPixels (c.image), c.hasPixels);
    }
}

class ImagePixelsMakeTest : public DataHomeTest
{
protected:
    void SetUp() override { ASSERT_TRUE (openProgramLog (dataHome)); }
    // Both tests close the log themselves before they read it, so this is a second close and has
    // to do no harm.
    void TearDown() override
    {
        closeLog();
        Options::deleteInstance();
    }

    juce::String log() const { return dataHome.getDataFolder().getChildFile ("linkora.log").loadFileAsString(); }
};

TEST_F (ImagePixelsMakeTest, AnImageWithItsPixelsIsMadeClearedAndDrawable)
{
    auto image = ImagePixels::make (juce::Image::ARGB, 12, 9, true, "a test picture");
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getFormat(), juce::Image::ARGB);
    EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (12, 9));
    // (11, 8) is the last pixel of a 12 x 9 image, so clearing and filling are both checked at the
    // far corner.
    EXPECT_EQ (image.getPixelAt (11, 8), juce::Colour (0x00000000));
    {
        // The inner scope ends the context before the pixel is read back.
        juce::Graphics g (image);
        g.fillAll (juce::Colours::red);
    }
    EXPECT_EQ (image.getPixelAt (11, 8), juce::Colours::red);
    closeLog();
    EXPECT_FALSE (log().contains ("no memory for the pixels"));
}

TEST_F (ImagePixelsMakeTest, AnImageWithoutPixelsIsRefusedWithALogLine)
{
    const auto image = ImagePixels::make (juce::Image::ARGB, 640, 480, true, "the header's shadow", StarvedImageType());
    // A refused image comes back as a null Image, unlike the starved one, which would still count
    // as valid.
    EXPECT_FALSE (image.isValid());
    // What a paint does with it: nothing, where a fill of the image got would write through null.
    juce::Image canvas (juce::Image::ARGB, 4, 4, true, juce::SoftwareImageType());
    {
        juce::Graphics g (canvas);
        g.drawImageAt (image, 0, 0);
    }
    // The canvas was created cleared, so a transparent pixel means that nothing was drawn.
    EXPECT_EQ (canvas.getPixelAt (0, 0), juce::Colour (0x00000000));
    closeLog();
    // The line is put together from the caller's description and the size asked for, so both must
    // reach the log.
    EXPECT_TRUE (log().contains ("no memory for the pixels of the header's shadow (640 x 480): it is not drawn")) << log();
}
} // namespace Linkora::Test
