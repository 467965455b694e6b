/*
 * Loads skin images from the embedded resources and paints them, using twice-size art on dense
 * displays. skinImage records the name of an image's twin as a property of that image;
 * drawSkinImage and paintThreeSlice later ask hiResOf for the twin when the context is dense, and
 * fall back to the plain image when there is none.
 */
#include "SkinPainting.h"

#include "core/Log.h"
#include "core/ResourceRegistry.h"


static constexpr const char* kLogSource = "SkinPainting";

namespace Linkora
{
namespace
{
/** The property of a skin image that names its twice-size twin. The twin is decoded only
    when a dense display first draws the image, and, like the image itself, lives in the
    image cache only while something draws with it: art of a theme not shown is let go. */
const juce::Identifier hiResProperty ("hiResResource");

// A scale of exactly 1.5 still counts as not dense; 2.0 is dense.
bool isDense (juce::Graphics& g) { return g.getInternalContext().getPhysicalPixelScaleFactor() > 1.5f; }
} // namespace

ThreeSliceLayout layoutThreeSlice (int leftWidth, int rightWidth, int width)
{
    ThreeSliceLayout layout;
    layout.centreX = leftWidth;
    layout.rightX = width - rightWidth;
    // Ends of 10 and 12 at width 100 give rightX 88 and centreWidth 78. At width 15, rightX is 3
    // and the centre's 3 - 10 = -7 is raised to 0.
    layout.centreWidth = juce::jmax (0, layout.rightX - layout.centreX);
    return layout;
}

void paintThreeSlice (juce::Graphics& g, const ThreeSlice& slices, int width, int height)
{
    if (! slices.isComplete())
        return;
    const auto layout = layoutThreeSlice (slices.left.getWidth(), slices.right.getWidth(), width);
    // Images are drawn with the context's current opacity, so a value left by earlier painting
    // would fade the ends.
    g.setOpacity (1.0f);
    drawSkinImage (g, slices.left, layout.leftX, 0);
    if (layout.centreWidth > 0)
    {
        // The twin is looked up, and so decoded, only on a dense context. Scaled by half, its tile
        // covers the same area as the plain one.
        const auto dense = isDense (g) ? hiResOf (slices.centre) : juce::Image();
        if (dense.isValid())
            g.setFillType (juce::FillType (dense, juce::AffineTransform::scale (0.5f)));
        else
            g.setTiledImageFill (slices.centre, 0, 0, 1.0f);
        g.fillRect (layout.centreX, 0, layout.centreWidth, height);
    }
    g.setOpacity (1.0f);
    drawSkinImage (g, slices.right, layout.rightX, 0);
}

PaintState paintStateOf (bool enabled, bool over, bool down)
{
    if (! enabled)
        return PaintState::disabled;
    if (down)
        return PaintState::down;
    return over ? PaintState::over : PaintState::up;
}

void drawButtonCaption (juce::Graphics& g, const juce::String& caption, const juce::Font& font, juce::Colour colour,
                        int width, int height)
{
    // Height 24 and ascent 10 give top 7, which leaves 17 for the text.
    const int top = (int) (((float) height - font.getAscent()) / 2.0f);
    g.setFont (font);
    g.setColour (colour);
    g.drawFittedText (caption, 2, top, width - 4, height - top, juce::Justification (12), 1, 0.5f);
}

juce::Image skinImage (const char* name)
{
    if (! hasResource (name))
    {
        LK_LOG (LogError, "skin image '%s' is not embedded\n", name);
        return {};
    }
    auto image = getResourceImage (name);
    // Cuts the four characters of _png, so sm_button_left_up_png becomes sm_button_left_up_2x_png;
    // names passed in must end that way for the twin to be found.
    const juce::String name2x = juce::String (name).dropLastCharacters (4) + "_2x_png";
    // The property sits on the pixel data that copies of a juce::Image share, so a copy held by a
    // button finds the twin too.
    if (image.isValid() && hasResource (name2x.toRawUTF8()))
        if (auto* properties = image.getProperties())
            properties->set (hiResProperty, name2x);
    return image;
}

juce::Image hiResOf (const juce::Image& image)
{
    auto* properties = image.isValid() ? image.getProperties() : nullptr;
    const auto* name2x = properties != nullptr ? properties->getVarPointer (hiResProperty) : nullptr;
    if (name2x == nullptr)
        return {};
    return getResourceImage (name2x->toString().toRawUTF8());
}

void drawSkinImage (juce::Graphics& g, const juce::Image& image, int x, int y)
{
    const auto dense = isDense (g) ? hiResOf (image) : juce::Image();
    // The target rectangle takes the plain image's size, so the twin's extra pixels add sharpness
    // and not size.
    if (dense.isValid())
        g.drawImage (dense, juce::Rectangle<float> ((float) x, (float) y, (float) image.getWidth(), (float) image.getHeight()));
    else
        g.drawImageAt (image, x, y);
}
} // namespace Linkora
