// The fading label, tick by tick (the ticks its timer would take).

#include "ui/toolkit/VornFadingLabel.h"

#include <gtest/gtest.h>

namespace Linkora::Test
{
namespace
{
constexpr int ticksToTheEnd = VornFadingLabel::durationMs / VornFadingLabel::tickMs;

juce::Colour textColour (const VornFadingLabel& label) { return label.findColour (juce::Label::textColourId); }

TEST (VornFadingLabel, EndsExactlyOnTheEndColourAndStops)
{
    const juce::Colour start (0xff3070c0), end (0xffe0a020);
    VornFadingLabel label ("notice", "Saved", start, end);
    label.startFade();
    ASSERT_TRUE (label.isFading());
    for (int i = 1; i < ticksToTheEnd; ++i)
        label.tick();
    EXPECT_TRUE (label.isFading()) << "one tick before the end";
    EXPECT_NE (textColour (label), end);
    label.tick();
    EXPECT_FALSE (label.isFading());
    EXPECT_EQ (textColour (label), end);

    // Starting again runs the whole fade again.
    label.startFade();
    label.tick();
    EXPECT_TRUE (label.isFading());
    EXPECT_NE (textColour (label), end);
}

TEST (VornFadingLabel, GreyToTransparentChangesOnlyTheAlpha)
{
    const juce::Colour grey (0xff808080);
    VornFadingLabel label ("notice", "Saved", grey, grey.withAlpha ((juce::uint8) 0));
    label.startFade();
    juce::uint8 lastAlpha = 255;
    for (int i = 0; i < ticksToTheEnd; ++i)
    {
        label.tick();
        const auto colour = textColour (label);
        ASSERT_EQ (colour.getRed(), 0x80) << "tick " << i;
        ASSERT_EQ (colour.getGreen(), 0x80) << "tick " << i;
        ASSERT_EQ (colour.getBlue(), 0x80) << "tick " << i;
        ASSERT_LE (colour.getAlpha(), lastAlpha) << "tick " << i;
        lastAlpha = colour.getAlpha();
    }
    EXPECT_EQ (lastAlpha, 0);
}

TEST (VornFadingLabel, DifferentHuesPassThroughTheHuesBetween)
{
    // Red to blue through hue and not through RGB: halfway is a saturated green-ish hue,
    // where an RGB mix would give a dull purple.
    const auto halfway = VornFadingLabel::colourAt (juce::Colour (0xffff0000), juce::Colour (0xff0000ff), 0.5f);
    EXPECT_NEAR (halfway.getHue(), (0.0f + 2.0f / 3.0f) / 2.0f, 0.01f);
    EXPECT_NEAR (halfway.getSaturation(), 1.0f, 0.01f);
    EXPECT_GT (halfway.getGreen(), 200);

    EXPECT_EQ (VornFadingLabel::colourAt (juce::Colour (0xffff0000), juce::Colour (0xff0000ff), -0.5f), juce::Colour (0xffff0000))
        << "before the start counts as the start";
}
} // namespace
} // namespace Linkora::Test
