// The progress bar's easing, taken step by step (the steps its timer would take), and its
// painting with art of known colours.

#include "ui/toolkit/VornProgressBar.h"

#include <gtest/gtest.h>

namespace Linkora::Test
{
namespace
{
const juce::Colour leftGrey (0xff101010), centreGrey (0xff202020), rightGrey (0xff303030);
const juce::Colour leftGreen (0xff00a000), centreGreen (0xff00b000), rightGreen (0xff00c000);

juce::Image solid (juce::Colour colour, int width)
{
    juce::Image image (juce::Image::ARGB, width, 10, false);
    image.clear (image.getBounds(), colour);
    return image;
}

/** Caps 6 pixels wide, tiles 1 pixel wide. */
VornProgressBar::Art testArt()
{
    return { solid (leftGrey, 6), solid (centreGrey, 1), solid (rightGrey, 6),
             solid (leftGreen, 6), solid (centreGreen, 1), solid (rightGreen, 6) };
}

/** Takes timer steps while the timer would still run; answers how many. */
int easeToTheEnd (VornProgressBar& bar)
{
    int steps = 0;
    while (bar.isEasing() && steps < 1000)
    {
        bar.step();
        ++steps;
    }
    return steps;
}

TEST (VornProgressBar, ARiseEasesInSmallStepsAndAFallIsImmediate)
{
    juce::Component parent;
    parent.setVisible (true);
    VornProgressBar bar (testArt());
    parent.addAndMakeVisible (bar);
    EXPECT_EQ (bar.getHeight(), 10);

    bar.setProgress (1.0f);
    EXPECT_FLOAT_EQ (bar.getShownValue(), 0.01f) << "the first step is taken at once";
    EXPECT_TRUE (bar.isEasing());
    bar.step();
    EXPECT_NEAR (bar.getShownValue(), 0.02f, 1e-6);
    const int steps = easeToTheEnd (bar);
    EXPECT_NEAR (steps, 98, 1) << "about 100 steps of 15 ms from empty to full";
    EXPECT_EQ (bar.getShownValue(), 1.0f);
    EXPECT_FALSE (bar.isEasing());

    bar.setProgress (0.25f);
    EXPECT_EQ (bar.getShownValue(), 0.25f);
    EXPECT_FALSE (bar.isEasing());

    bar.setProgress (0.255f);
    EXPECT_EQ (bar.getShownValue(), 0.255f) << "a rise within one step shows at once";
    EXPECT_FALSE (bar.isEasing());

    bar.setProgress (7.0f);  // limited to 1
    while (bar.getShownValue() < 0.6f)
        bar.step();
    EXPECT_TRUE (bar.isEasing());
    bar.setProgress (0.5f);  // a target below the value shown, mid-way
    EXPECT_EQ (bar.getShownValue(), 0.5f);
    EXPECT_FALSE (bar.isEasing());
}

TEST (VornProgressBar, AHiddenBarIsNotWaitedFor)
{
    VornProgressBar bar (testArt());
    bar.setProgress (0.8f);
    EXPECT_LT (bar.getShownValue(), 0.8f);
    EXPECT_FALSE (bar.isEasing()) << "the routines must not wait on a bar nobody sees";
}

// Green reaches as far as the shown fraction (less the left cap), the caps turn green at
// the ends of the range.
TEST (VornProgressBar, PaintsGreenUpToTheShownFraction)
{
    struct Case
    {
        float shown;
        juce::Colour left, right;
        int greenEnd;  // first x after the green tiles
    };
    const Case cases[] = {
        { 0.0f, leftGrey, rightGrey, 6 },
        { 0.02f, leftGreen, rightGrey, 6 },    // 4 pixels: less than the cap, no tiles
        { 0.5f, leftGreen, rightGrey, 100 },   // 94 pixels of tiles
        { 0.99f, leftGreen, rightGrey, 194 },  // the tiles end at the right cap
        { 1.0f, leftGreen, rightGreen, 194 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.shown);
        VornProgressBar bar (testArt());
        bar.setSize (200, 10);
        bar.setProgress (c.shown);
        while (bar.getShownValue() < c.shown)
            bar.step();
        const auto image = bar.createComponentSnapshot (bar.getLocalBounds());
        EXPECT_EQ (image.getPixelAt (0, 5), c.left);
        EXPECT_EQ (image.getPixelAt (5, 5), c.left);
        EXPECT_EQ (image.getPixelAt (199, 5), c.right);
        if (c.greenEnd > 6)
        {
            EXPECT_EQ (image.getPixelAt (c.greenEnd - 1, 5), centreGreen);
        }
        if (c.greenEnd < 194)
        {
            EXPECT_EQ (image.getPixelAt (c.greenEnd, 5), centreGrey);
        }
    }
}
} // namespace
} // namespace Linkora::Test
