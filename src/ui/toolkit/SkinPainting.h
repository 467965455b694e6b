#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <utility>

namespace Linkora
{
/** The left, centre and right images of a three-slice face. */
struct ThreeSlice
{
    juce::Image left, centre, right;

    /** True when all three images are there. */
    bool isComplete() const { return left.isValid() && centre.isValid() && right.isValid(); }
};

/** Where the three slices of a face of width `width` go. The centre band is empty when the
    face is narrower than its two ends; the right end then overlaps the left one. */
struct ThreeSliceLayout
{
    int leftX = 0;        // always 0
    int centreX = 0;      // the left end's width
    int centreWidth = 0;  // from the left end to the right end, never negative
    int rightX = 0;       // width minus the right end's width
};

/** The layout of a face with ends `leftWidth` and `rightWidth` at `width`. */
ThreeSliceLayout layoutThreeSlice (int leftWidth, int rightWidth, int width);

/** Paints a three-slice face over (0, 0, width, height): the ends unscaled, the centre tiled
    (anchored at 0, 0, so the pattern does not move with the width). Message thread. */
void paintThreeSlice (juce::Graphics& g, const ThreeSlice& slices, int width, int height);

/** The state a button is painted in. The tests run in this order: disabled wins over down,
    down over over. */
enum class PaintState { disabled, down, over, up };

/** The state of a button: disabled when it or a parent is disabled. */
PaintState paintStateOf (bool enabled, bool over, bool down);

/** The image sets of a skinned button per state. A state without a set of its own shows the
    up set (a button without a disabled set keeps its up face). */
template <typename Set>
struct StateSets
{
    std::array<Set, 4> sets;  // indexed by PaintState
    std::array<bool, 4> present { false, false, false, false };

    void set (PaintState state, Set value)
    {
        sets[(size_t) state] = std::move (value);
        present[(size_t) state] = true;
    }

    const Set& forState (PaintState state) const
    {
        return present[(size_t) state] ? sets[(size_t) state] : sets[(size_t) PaintState::up];
    }
};

/** Draws a caption the way the image buttons place it: fitted in (2, t, W - 4, H - t) with
    t = (H - ascent) / 2, centred horizontally, top, one line, minimum scale 0.5. */
void drawButtonCaption (juce::Graphics& g, const juce::String& caption, const juce::Font& font, juce::Colour colour,
                        int width, int height);

/** The image of a resource name through the image cache; an invalid image (and a logged
    line) when the name is not embedded, so a missing image never ends the program. Its
    twice-size twin (the name with _2x before _png), when embedded, is decoded when a dense
    display first draws the image (drawSkinImage, hiResOf). */
juce::Image skinImage (const char* name);

/** The twice-size twin of an image that skinImage gave (decoded on first use), or an
    invalid image. */
juce::Image hiResOf (const juce::Image& image);

/** Draws a skin image at (x, y) in its own size; where the context has twice the pixels or
    more (a dense display), from its twice-size twin, so that it stays sharp. */
void drawSkinImage (juce::Graphics& g, const juce::Image& image, int x, int y);
} // namespace Linkora
