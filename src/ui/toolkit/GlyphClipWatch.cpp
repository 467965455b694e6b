/*
 * Passes each drawing call on to a software renderer over a scratch image and takes notes when a
 * glyph comes by. drawGlyph works out the box of the glyph's outline, compares it with the clip
 * and hands it to noteInk and noteLine, which turn it into component coordinates. For that the
 * class keeps its own stacks of transforms and fills, which must change in step with the
 * renderer's state: every save or layer needs its matching restore or end.
 */
#include "GlyphClipWatch.h"
#include "core/ImagePixels.h"

#include <algorithm>

namespace Linkora
{
namespace
{
/** Text of 18 px and up in a bold face (the program's faces are one style each, named so). */
bool isLargeText (const juce::Font& font)
{
    // This is the height set in the font; a transform that scales the drawing does not count.
    if (font.getHeight() < 18.0f)
        return false;
    if (font.isBold())
        return true;
    // A face may be bold by name without the style flag being set, so its name and style are
    // searched too; a part of a word is enough, as in "SemiBold".
    const auto typeface = font.getTypefacePtr();
    const auto names = typeface != nullptr ? typeface->getName() + " " + typeface->getStyle() : juce::String();
    return names.containsIgnoreCase ("bold") || names.containsIgnoreCase ("black") || names.containsIgnoreCase ("heavy");
}

/** The watch's canvas; without memory for one of its size, a single pixel, so that what is
    painted into the watch is clipped away instead of written where no pixels are (the ink it
    reports is then only what the pixel's clip lets through). */
juce::Image canvasFor (juce::Rectangle<int> size)
{
    // A size of zero or less still gives a canvas of one pixel each way, since the renderer needs
    // an image to paint into.
    auto canvas = ImagePixels::make (juce::Image::ARGB, juce::jmax (1, size.getWidth()), juce::jmax (1, size.getHeight()),
                                     true, "a glyph watch's canvas");
    return canvas.isValid() ? canvas : juce::Image (juce::Image::ARGB, 1, 1, true, juce::SoftwareImageType());
}
} // namespace

// The renderer is built on m_image, which must therefore stay declared before it.
GlyphClipWatch::GlyphClipWatch (juce::Rectangle<int> size)
    : m_image (canvasFor (size)),
      m_renderer (std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (m_image))
{
}

GlyphClipWatch::~GlyphClipWatch() = default;

// A glyph without an outline, such as a blank, counts as drawn but is neither checked against the
// clip nor noted.
void GlyphClipWatch::drawGlyph (int glyphNumber, const juce::AffineTransform& transform)
{
    ++m_glyphsDrawn;
    const auto& font = m_renderer->getFont();
    juce::Path outline;
    if (auto typeface = font.getTypefacePtr())
        typeface->getOutlineForGlyph (glyphNumber, outline);
    if (! outline.isEmpty())
    {
        // Outlines are in units of the font's height, placed as the renderer places them.
        const auto height = font.getHeight();
        // Scaled first, then moved into place: at a font height of 20 and a horizontal scale of 1,
        // an outline 0.5 wide becomes 10 wide, and the glyph's transform then puts it at its
        // position.
        const auto placed = juce::AffineTransform::scale (height * font.getHorizontalScale(), height).followedBy (transform);
        // These bounds are in the drawing's current coordinates, as getClipBounds is, so they can
        // be compared without m_transforms. The clip is judged by its bounding box, whatever its
        // real shape.
        const auto bounds = outline.getBoundsTransformed (placed);
        // A pixel of slack: antialiased edges and accents may touch the clip's edge.
        if (! getClipBounds().toFloat().expanded (1.0f).contains (bounds))
            ++m_glyphsCut;
        noteInk (bounds);
        noteLine (glyphNumber, bounds, transform);
    }
    m_renderer->drawGlyph (glyphNumber, transform);
}

// Must run while the fill, font and transform of the glyph are still in force, as it reads all
// three. One entry is kept for each pair of colour and size class, and its area is the box around
// all its glyphs, with the gaps between separate texts included.
void GlyphClipWatch::noteInk (juce::Rectangle<float> bounds)
{
    const auto area = bounds.transformedBy (m_transforms.back());
    // Gradients and image fills have no single colour; they are all noted under the default,
    // transparent one.
    const auto colour = m_fill.isColour() ? m_fill.colour : juce::Colour();
    const bool large = isLargeText (m_renderer->getFont());
    auto same = std::find_if (m_ink.begin(), m_ink.end(),
                              [&] (const Ink& ink) { return ink.colour == colour && ink.large == large; });
    if (same == m_ink.end())
        m_ink.push_back ({ colour, large, area });
    else
        same->area = same->area.getUnion (area);
}

// Finds the line by the height of the glyph's origin in the component, not by its box, since
// letters on one line differ in height and depth. Separate texts side by side on the same baseline
// join into one line.
void GlyphClipWatch::noteLine (int glyphNumber, juce::Rectangle<float> bounds, const juce::AffineTransform& glyphPlace)
{
    const auto& toComponent = m_transforms.back();
    float x = glyphPlace.getTranslationX(), baseline = glyphPlace.getTranslationY();
    // The whole point is transformed, because under a rotation or shear x also bears on the
    // baseline.
    toComponent.transformPoint (x, baseline);
    const auto box = bounds.transformedBy (toComponent);
    auto& line = m_lines[juce::roundToInt (baseline)];
    line.box = line.box.isEmpty() ? box : line.box.getUnion (box);
    line.text << juce::String::charToString ((juce::juce_wchar) glyphNumber);
}

std::vector<GlyphClipWatch::TextLine> GlyphClipWatch::getTextLines() const
{
    // The map is sorted by baseline, which gives the order from the top down.
    std::vector<TextLine> lines;
    for (const auto& [baseline, line] : m_lines)
        lines.push_back (line);
    return lines;
}

bool GlyphClipWatch::isVectorDevice() const { return false; }
void GlyphClipWatch::setOrigin (juce::Point<int> origin)
{
    // The new offset applies first and the outer transform after it: an origin of (10, 5) set
    // inside one of (100, 50) takes the point (0, 0) to (110, 55). addTransform keeps the same
    // order.
    m_transforms.back() = juce::AffineTransform::translation (origin).followedBy (m_transforms.back());
    m_renderer->setOrigin (origin);
}

void GlyphClipWatch::addTransform (const juce::AffineTransform& t)
{
    m_transforms.back() = t.followedBy (m_transforms.back());
    m_renderer->addTransform (t);
}

float GlyphClipWatch::getPhysicalPixelScaleFactor() { return m_renderer->getPhysicalPixelScaleFactor(); }
// The clip is held by the renderer alone; drawGlyph asks for it through getClipBounds, so these
// calls need no notes of their own.
bool GlyphClipWatch::clipToRectangle (const juce::Rectangle<int>& r) { return m_renderer->clipToRectangle (r); }
bool GlyphClipWatch::clipToRectangleList (const juce::RectangleList<int>& r) { return m_renderer->clipToRectangleList (r); }
void GlyphClipWatch::excludeClipRectangle (const juce::Rectangle<int>& r) { m_renderer->excludeClipRectangle (r); }
void GlyphClipWatch::clipToPath (const juce::Path& p, const juce::AffineTransform& t) { m_renderer->clipToPath (p, t); }
void GlyphClipWatch::clipToImageAlpha (const juce::Image& i, const juce::AffineTransform& t) { m_renderer->clipToImageAlpha (i, t); }
bool GlyphClipWatch::clipRegionIntersects (const juce::Rectangle<int>& r) { return m_renderer->clipRegionIntersects (r); }
juce::Rectangle<int> GlyphClipWatch::getClipBounds() const { return m_renderer->getClipBounds(); }
bool GlyphClipWatch::isClipEmpty() const { return m_renderer->isClipEmpty(); }
// The transform in force is the top of its stack and is copied, while the fill in force lives in
// m_fill and is put aside. m_transforms thus holds one entry more than m_fills.
void GlyphClipWatch::pushState()
{
    m_transforms.push_back (m_transforms.back());
    m_fills.push_back (m_fill);
}

void GlyphClipWatch::popState()
{
    // The bottom transform has to stay, as the other methods read back() unchecked; at this point
    // m_fills is empty too.
    if (m_transforms.size() <= 1)
        return;
    m_transforms.pop_back();
    m_fill = m_fills.back();
    m_fills.pop_back();
}

void GlyphClipWatch::saveState()
{
    pushState();
    m_renderer->saveState();
}

void GlyphClipWatch::restoreState()
{
    popState();
    m_renderer->restoreState();
}

void GlyphClipWatch::beginTransparencyLayer (float opacity)
{
    // The renderer saves its state when a layer begins and restores it when the layer ends, so a
    // layer takes a level on these stacks as saveState does.
    pushState();
    m_renderer->beginTransparencyLayer (opacity);
}

void GlyphClipWatch::endTransparencyLayer()
{
    popState();
    m_renderer->endTransparencyLayer();
}

void GlyphClipWatch::setFill (const juce::FillType& f)
{
    // Kept for noteInk, because a graphics context has no call that gives its fill back; the font
    // can be asked for with getFont.
    m_fill = f;
    m_renderer->setFill (f);
}
void GlyphClipWatch::setOpacity (float o) { m_renderer->setOpacity (o); }
void GlyphClipWatch::setInterpolationQuality (juce::Graphics::ResamplingQuality q) { m_renderer->setInterpolationQuality (q); }
void GlyphClipWatch::fillRect (const juce::Rectangle<int>& r, bool replace) { m_renderer->fillRect (r, replace); }
void GlyphClipWatch::fillRect (const juce::Rectangle<float>& r) { m_renderer->fillRect (r); }
void GlyphClipWatch::fillRectList (const juce::RectangleList<float>& r) { m_renderer->fillRectList (r); }
void GlyphClipWatch::fillPath (const juce::Path& p, const juce::AffineTransform& t) { m_renderer->fillPath (p, t); }
void GlyphClipWatch::drawImage (const juce::Image& i, const juce::AffineTransform& t) { m_renderer->drawImage (i, t); }
void GlyphClipWatch::drawLine (const juce::Line<float>& l) { m_renderer->drawLine (l); }
void GlyphClipWatch::setFont (const juce::Font& f) { m_renderer->setFont (f); }
const juce::Font& GlyphClipWatch::getFont() { return m_renderer->getFont(); }
} // namespace Linkora
