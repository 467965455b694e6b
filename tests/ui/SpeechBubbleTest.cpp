// The speech bubble's outline, rim and shadow, read from its painting.

#include "UiTestSupport.h"
#include "ui/toolkit/SpeechBubble.h"

#include <gtest/gtest.h>

namespace Linkora::Test
{
namespace
{
// The exact grey of the rim. Pixels are compared for equality, so the spots chosen below must lie
// fully inside it, clear of smoothed edges.
const juce::Colour rim (233, 233, 233);

// The bubble must have its size by now, as the image is made just as large.
juce::Image painted (SpeechBubble& bubble)
{
    return paintInto (bubble.getWidth(), bubble.getHeight(), [&bubble] (juce::Graphics& g) { bubble.paint (g); });
}

TEST (SpeechBubble, ThePointerSitsAtHalfTheHeightOnEitherSideByDefault)
{
    for (bool left : { true, false })
    {
        // The last argument is the pointer's height in the bubble, and 0 asks for the middle: y =
        // 60 of 120.
        SpeechBubble bubble (left, 12.0f, 20.0f, 0);
        bubble.setSize (200, 120);
        const auto shape = bubble.getOuterShape();
        // Points in the shape mirror as 200 - x, so 13 pairs with 187 and 9 with 191. Pixel
        // columns further down mirror as 199 - x, so 22 pairs with 177.
        const float beyondTip = left ? 9.0f : 191.0f;  // the tip lies on the margin
        EXPECT_TRUE (shape.contains (left ? 13.0f : 187.0f, 60.0f)) << "left " << left;
        EXPECT_FALSE (shape.contains (left ? 13.0f : 187.0f, 45.0f)) << "left " << left << ": away from the centre line";
        EXPECT_FALSE (shape.contains (beyondTip, 60.0f)) << "left " << left << ": the tip stops at the margin";

        const auto picture = painted (bubble);
        EXPECT_EQ (picture.getPixelAt (left ? 100 : 90, 60), juce::Colours::white) << "the body is white";
        EXPECT_EQ (picture.getPixelAt (left ? 22 : 177, 60), juce::Colours::white) << "the pointer is white inside";
        EXPECT_EQ (picture.getPixelAt (left ? 20 : 179, 66), rim) << "the rim runs along the pointer's edges";
        EXPECT_EQ (picture.getPixelAt (100, 11), rim) << "the top rim";
    }
}

TEST (SpeechBubble, APositionedPointerAndAPointerlessPanel)
{
    // Here the pointer is placed at y = 30, so the middle height, where it sits by default, must
    // be empty.
    SpeechBubble pointed (true, 12.0f, 20.0f, 30);
    pointed.setSize (200, 120);
    EXPECT_TRUE (pointed.getOuterShape().contains (13.0f, 30.0f));
    EXPECT_FALSE (pointed.getOuterShape().contains (13.0f, 60.0f));

    // A pointer of length 0 gives a plain panel whose body starts right at the margin, so the rim
    // fills rows 10 and 11.
    SpeechBubble plain (true, 0.0f, 20.0f, 0);
    plain.setSize (100, 80);
    const auto picture = painted (plain);
    EXPECT_EQ (picture.getPixelAt (50, 10), rim);
    EXPECT_EQ (picture.getPixelAt (50, 11), rim);
    EXPECT_EQ (picture.getPixelAt (50, 12), juce::Colours::white) << "a two-pixel rim";
    EXPECT_EQ (picture.getPixelAt (10, 40), rim);
    EXPECT_EQ (picture.getPixelAt (12, 40), juce::Colours::white);
    EXPECT_NE (picture.getPixelAt (5, 40).getAlpha(), 0) << "the soft shadow spreads into the margin";
    EXPECT_EQ (plain.getProperties()["radius"], juce::var (10.0)) << "drop shadows follow the corners";
}

TEST (SpeechBubble, ResizingRebuildsTheShadowToTheNewSize)
{
    SpeechBubble bubble (false, 10.0f, 16.0f, 0);
    // The shadow is made for a size, so there is none before the first one is set.
    EXPECT_FALSE (bubble.getShadowImage().isValid());
    bubble.setSize (120, 90);
    EXPECT_EQ (bubble.getShadowImage().getBounds(), juce::Rectangle<int> (0, 0, 120, 90));
    // Wider but lower than before, so neither side can be left over from the old image.
    bubble.setSize (160, 70);
    EXPECT_EQ (bubble.getShadowImage().getBounds(), juce::Rectangle<int> (0, 0, 160, 70));
    // The centre of the 160 x 70 image, far from the blurred edges.
    EXPECT_GT (bubble.getShadowImage().getPixelAt (80, 35).getAlpha(), 200) << "dark under the body";
}
// The blur reads the plain shape, never pixels it has already blurred: a blur done in place
// smears the shadow toward the bottom right, so the margins above and below differ. (The
// kernel's even size centres it one pixel down and right: the mirror row is one further.)
TEST (SpeechBubble, TheShadowSpreadsAlikeOnOppositeSides)
{
    // Without a pointer the shape is symmetrical, so any difference between opposite sides comes
    // from the blur.
    SpeechBubble bubble (false, 0.0f, 0.0f, 0);
    bubble.setSize (160, 100);
    const auto& shadow = bubble.getShadowImage();
    // Summing a whole row evens out single pixels and gives one number for the shadow's strength
    // at that distance from the edge.
    const auto rowAlpha = [&] (int y) {
        int sum = 0;
        for (int x = 0; x < shadow.getWidth(); ++x)
            sum += shadow.getPixelAt (x, y).getAlpha();
        return sum;
    };
    const auto columnAlpha = [&] (int x) {
        int sum = 0;
        for (int y = 0; y < shadow.getHeight(); ++y)
            sum += shadow.getPixelAt (x, y).getAlpha();
        return sum;
    };
    // Starts at 1 because the opposite row is height - d: 1 pairs with 99, while 0 would ask for
    // row 100, outside the image.
    for (int d = 1; d < SpeechBubble::margin; ++d)
    {
        const int top = rowAlpha (d), bottom = rowAlpha (shadow.getHeight() - d);
        const int left = columnAlpha (d), right = columnAlpha (shadow.getWidth() - d);
        // The allowance is a fifth of the larger sum plus 40: for 1000 it is 240. The fixed part
        // matters in the faint outer rows, where a fifth of a tiny sum would allow almost nothing.
        EXPECT_NEAR (top, bottom, 0.2 * juce::jmax (top, bottom) + 40) << "row " << d;
        EXPECT_NEAR (left, right, 0.2 * juce::jmax (left, right) + 40) << "column " << d;
    }
}

} // namespace
} // namespace Linkora::Test
