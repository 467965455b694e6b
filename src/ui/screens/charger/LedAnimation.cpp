/*
 * Turns short text scripts into the frame lists that light a puck's LED. The first call of get
 * builds the whole table: scriptFor gives the text for a key and parse turns it into frames with
 * their images and inked areas. Later calls look up that same table, so pucks share one set of
 * frames. keyForLevel picks the key for a charge; identifyBlink is not among its answers.
 */
#include "LedAnimation.h"

#include "ui/toolkit/SkinPainting.h"

#include <map>

namespace Linkora
{
namespace
{
/** A 65-frame pulse of one colour at 30 frames a second, one loop of about two seconds. */
juce::String pulseScript (char colour)
{
    // The header asks for 30 frames a second and 65 frames; with 'r', frame 7 becomes
    // zyl_led_r0007_png for one tick.
    juce::String script ("30 65\n");
    for (int frame = 1; frame <= 65; ++frame)
        script << "zyl_led_" << colour << juce::String (frame).paddedLeft ('0', 4) << "_png 1\n";
    return script;
}
} // namespace

LedAnimation LedAnimation::parse (const juce::String& script)
{
    auto tokens = juce::StringArray::fromTokens (script, " \t\r\n", {});
    tokens.removeEmptyStrings();  // runs of white space separate once
    LedAnimation animation;
    int next = 0;
    // Past the end this gives an empty string, which reads as 0 and is then raised to its lower
    // limit: an empty script has speed 1 and no frames.
    const auto token = [&] { return next < tokens.size() ? tokens[next++] : juce::String(); };
    animation.framesPerSecond = juce::jmax (1, token().getIntValue());
    const int count = juce::jmax (0, token().getIntValue());
    animation.frames.reserve ((size_t) count);
    // A pair needs both its tokens: "15 2 a 1 b" keeps a and drops b, which has no ticks.
    for (int i = 0; i < count && next + 1 < tokens.size(); ++i)
    {
        Frame frame;
        frame.name = token();
        frame.ticks = juce::jmax (1, token().getIntValue());
        frame.image = skinImage (frame.name.toRawUTF8());
        frame.inked = inkedBounds (frame.image);
        animation.frames.push_back (std::move (frame));
    }
    return animation;
}

juce::Rectangle<int> LedAnimation::inkedBounds (const juce::Image& image)
{
    if (! image.isValid())
        return {};
    if (! image.hasAlphaChannel())
        return image.getBounds();
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    // The starting values are inside out, so the first inked pixel sets all four; right stays -1
    // when there is none.
    int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (pixels.getPixelColour (x, y).getAlpha() != 0)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }
    // Right and bottom are exclusive: a single pixel at (3, 5) gives 3, 5, 4, 6, a rectangle of 1
    // by 1.
    return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
}

juce::String LedAnimation::scriptFor (int key)
{
    switch (key)
    {
        case redPulse: return pulseScript ('r');
        case yellowPulse: return pulseScript ('y');
        case greenPulse: return pulseScript ('g');
        case steadyGreen: return "15 1\nzyl_led_g0034_png 1\n";
        case identifyBlink: return "5 2\nzyl_led_g0034_png 1\nzyl_led_g0001_png 1\n";
        default: return {};
    }
}

const LedAnimation* LedAnimation::get (int key)
{
    JUCE_ASSERT_MESSAGE_THREAD
    // Built once, in key order, and kept until the process ends: every puck shares them.
    static const std::map<int, LedAnimation> table = [] {
        std::map<int, LedAnimation> animations;
        // Relies on consecutive keys; one added after identifyBlink needs the end of the loop
        // moved.
        for (int k = redPulse; k <= identifyBlink; ++k)
            animations.emplace (k, parse (scriptFor (k)));
        return animations;
    }();
    const auto it = table.find (key);
    jassert (it != table.end());
    return it != table.end() ? &it->second : nullptr;
}

int LedAnimation::keyForLevel (int level) noexcept
{
    if (level < 20)
        return redPulse;
    if (level < 60)
        return yellowPulse;
    if (level < 100)
        return greenPulse;
    return steadyGreen;
}
} // namespace Linkora
