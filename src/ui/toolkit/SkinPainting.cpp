#include "SkinPainting.h"

#include "core/Log.h"
#include "core/ResourceRegistry.h"

static constexpr const char* kLogSource = "SkinPainting";

namespace Linkora
{
ThreeSliceLayout layoutThreeSlice (int leftWidth, int rightWidth, int width)
{
    ThreeSliceLayout layout;
    layout.centreX = leftWidth;
    layout.rightX = width - rightWidth;
    layout.centreWidth = juce::jmax (0, layout.rightX - layout.centreX);
    return layout;
}

void paintThreeSlice (juce::Graphics& g, const ThreeSlice& slices, int width, int height)
{
    if (! slices.isComplete())
        return;
    const auto layout = layoutThreeSlice (slices.left.getWidth(), slices.right.getWidth(), width);
    g.setOpacity (1.0f);
    g.drawImageAt (slices.left, layout.leftX, 0);
    if (layout.centreWidth > 0)
    {
        g.setTiledImageFill (slices.centre, 0, 0, 1.0f);
        g.fillRect (layout.centreX, 0, layout.centreWidth, height);
    }
    g.setOpacity (1.0f);
    g.drawImageAt (slices.right, layout.rightX, 0);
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
    return getResourceImage (name);
}
} // namespace Linkora
