#include "core/ResourceRegistry.h"
#include "ui/art/ArtTable.h"
#include "ui/toolkit/SkinPainting.h"

#include <gtest/gtest.h>

namespace Linkora
{
namespace
{
TEST (ThreeSlice, LayoutPlacesTheEndsAndTilesBetween)
{
    const struct { int left, right, width; int centreX, centreWidth, rightX; } rows[] = {
        { 8, 8, 100, 8, 84, 92 },   // the usual case
        { 8, 30, 42, 8, 4, 12 },    // uneven ends (the combo box)
        { 8, 8, 16, 8, 0, 8 },      // exactly the two ends: no centre
        { 8, 8, 10, 8, 0, 2 },      // narrower than its ends: no centre, the right end overlaps
        { 6, 6, 0, 6, 0, -6 },      // empty
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (::testing::Message() << row.left << "+" << row.right << " at " << row.width);
        const auto layout = layoutThreeSlice (row.left, row.right, row.width);
        EXPECT_EQ (layout.leftX, 0);
        EXPECT_EQ (layout.centreX, row.centreX);
        EXPECT_EQ (layout.centreWidth, row.centreWidth);
        EXPECT_EQ (layout.rightX, row.rightX);
    }
}

juce::Image solid (int w, int h, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    image.clear (image.getBounds(), colour);
    return image;
}

// Distinct colours per slice show which slice lands on which column.
TEST (ThreeSlice, PaintingPutsEverySliceOnItsColumns)
{
    const ThreeSlice slices { solid (3, 4, juce::Colours::red), solid (2, 4, juce::Colours::green), solid (4, 4, juce::Colours::blue) };
    for (const int width : { 20, 7, 5 })
    {
        SCOPED_TRACE (width);
        juce::Image canvas (juce::Image::ARGB, 24, 4, true, juce::SoftwareImageType());
        {
            juce::Graphics g (canvas);
            paintThreeSlice (g, slices, width, 4);
        }
        for (int x = 0; x < 24; ++x)
        {
            juce::Colour expected = juce::Colours::transparentBlack;
            if (x >= width - 4 && x < width)
                expected = juce::Colours::blue;
            else if (x < 3)
                expected = juce::Colours::red;
            else if (x < width - 4)
                expected = juce::Colours::green;
            EXPECT_EQ (canvas.getPixelAt (x, 2).getARGB(), expected.getARGB()) << "x " << x;
        }
    }
}

// On a display of twice the density the ends and the centre come from the twice-size art,
// pixel for pixel, instead of being blown up from the small images.
TEST (ThreeSlice, DenseDisplaysGetTheTwiceSizeArt)
{
    const ThreeSlice slices { skinImage ("dialog_button_left_up_png"), skinImage ("dialog_button_center_up_png"),
                              skinImage ("dialog_button_right_up_png") };
    ASSERT_TRUE (slices.isComplete());
    const int width = 60, height = slices.centre.getHeight();
    juce::Image dense (juce::Image::ARGB, 2 * width, 2 * height, true, juce::SoftwareImageType());
    {
        juce::Graphics g (dense);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        paintThreeSlice (g, slices, width, height);
    }
    const auto left = hiResOf (slices.left), centre = hiResOf (slices.centre), right = hiResOf (slices.right);
    ASSERT_TRUE (left.isValid() && centre.isValid() && right.isValid());
    const int rightX = 2 * (width - slices.right.getWidth());
    for (int y = 0; y < dense.getHeight(); ++y)
    {
        for (int x = 0; x < left.getWidth(); ++x)
            ASSERT_EQ (dense.getPixelAt (x, y), left.getPixelAt (x, y)) << "left end at " << x << "," << y;
        for (int x = 0; x < right.getWidth(); ++x)
            ASSERT_EQ (dense.getPixelAt (rightX + x, y), right.getPixelAt (x, y)) << "right end at " << x << "," << y;
        EXPECT_EQ (dense.getPixelAt (width, y), centre.getPixelAt (0, y)) << y;
    }
}

// A skin image's twice-size twin costs memory only once a dense display draws the image: an
// ordinary display never decodes it, and the image cache can let both go when unused.
TEST (ThreeSlice, TheTwiceSizeTwinIsDecodedOnlyWhenADenseDisplayDrawsIt)
{
    const char* name = "tv_radio_on_click_png";
    const auto twinName = Art::hiResName (name);
    ASSERT_TRUE (hasResource (twinName.c_str()));
    const void* twinData = nullptr;
    size_t twinSize = 0;
    getResourceData (twinName.c_str(), twinData, twinSize);
    // The image cache keys an embedded image by the address of its bytes.
    const auto twinIsDecoded = [twinData] {
        return juce::ImageCache::getFromHashCode ((juce::int64) (juce::pointer_sized_int) twinData).isValid();
    };
    juce::ImageCache::releaseUnusedImages();
    ASSERT_FALSE (twinIsDecoded());

    const auto image = skinImage (name);
    ASSERT_TRUE (image.isValid());
    juce::Image ordinary (juce::Image::ARGB, image.getWidth(), image.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (ordinary);
        drawSkinImage (g, image, 0, 0);
    }
    EXPECT_FALSE (twinIsDecoded());

    juce::Image dense (juce::Image::ARGB, 2 * image.getWidth(), 2 * image.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (dense);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        drawSkinImage (g, image, 0, 0);
    }
    EXPECT_TRUE (twinIsDecoded());
    const auto twin = hiResOf (image);
    ASSERT_TRUE (twin.isValid());
    EXPECT_EQ (twin.getWidth(), 2 * image.getWidth());
    EXPECT_EQ (dense.getPixelAt (1, 1), twin.getPixelAt (1, 1));
}

// The centre of every drawn set repeats without a visible step: each of its lines across the
// tiling direction is one colour, and both ends meet it with that same colour.
TEST (ThreeSlice, DrawnSetsJoinWithoutSeams)
{
    const auto& rows = Art::table();
    for (size_t i = 1; i + 1 < rows.size(); ++i)
    {
        const bool horizontal = rows[i].drawing == Art::Drawing::sliceCentre;
        if (! horizontal && rows[i].drawing != Art::Drawing::sliceMiddle)
            continue;
        SCOPED_TRACE (rows[i].name);
        // A set's rows stand together: first end, centre, last end.
        const auto first = Art::draw (rows[i - 1]), centre = Art::draw (rows[i]), last = Art::draw (rows[i + 1]);
        ASSERT_EQ (rows[i - 1].sliceStart + (horizontal ? rows[i - 1].width : rows[i - 1].height), rows[i].sliceStart);
        // pixel (along, across): along the tiling direction, across it
        const auto at = [horizontal] (const juce::Image& image, int along, int across) {
            return horizontal ? image.getPixelAt (along, across) : image.getPixelAt (across, along);
        };
        const int length = horizontal ? centre.getWidth() : centre.getHeight();
        const int breadth = horizontal ? centre.getHeight() : centre.getWidth();
        const int firstLength = horizontal ? first.getWidth() : first.getHeight();
        for (int across = 0; across < breadth; ++across)
        {
            const auto colour = at (centre, 0, across);
            for (int along = 1; along < length; ++along)
                ASSERT_EQ (at (centre, along, across), colour) << "centre not uniform at " << along << "," << across;
            EXPECT_EQ (at (first, firstLength - 1, across), colour) << "seam after the first end at " << across;
            EXPECT_EQ (at (last, 0, across), colour) << "seam before the last end at " << across;
        }
    }
}
} // namespace
} // namespace Linkora
