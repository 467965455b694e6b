#pragma once

#include <juce_graphics/juce_graphics.h>
#include <vector>

namespace Linkora
{
/**
    A frame animation of the charger's puck LED: the frames in order, each an embedded image
    shown for a number of timer periods, and the speed those periods run at.

    The five animations the pucks show are built from small scripts on first use and kept for
    the whole process, shared by every puck. Message thread.
*/
struct LedAnimation
{
    struct Frame
    {
        juce::Image image;
        int ticks = 1;
        juce::String name;   // the image's resource name, for the log and the tests
        /** Where the image has any ink: only there does a change of frame need painting. */
        juce::Rectangle<int> inked;
    };

    /** The smallest rectangle holding every pixel of the image that is not fully transparent. */
    static juce::Rectangle<int> inkedBounds (const juce::Image& image);

    std::vector<Frame> frames;
    int framesPerSecond = 30;

    /** The animations by key. */
    enum Key
    {
        redPulse = 0,     // below 20 %
        yellowPulse = 1,  // below 60 %
        greenPulse = 2,   // below 100 %
        steadyGreen = 3,  // charged
        identifyBlink = 4
    };

    /** Parses a script: frames per second, the frame count N, then N pairs of an image's
        resource name and its ticks, all separated by white space. Images come from the skin's
        image cache; a name that is not embedded gives an empty frame (and a log line), so the
        LED shows nothing for it rather than ending the program. A script that ends early
        keeps the frames read so far. */
    static LedAnimation parse (const juce::String& script);

    /** The script of an animation key (0 to 4); empty for another key. */
    static juce::String scriptFor (int key);

    /** The animation of a key (0 to 4), built on first use; null for any other key. */
    static const LedAnimation* get (int key);

    /** The animation a puck charged to `level` percent shows. */
    static int keyForLevel (int level) noexcept;
};
} // namespace Linkora
