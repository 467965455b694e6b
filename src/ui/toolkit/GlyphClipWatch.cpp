#include "GlyphClipWatch.h"

namespace Linkora
{
GlyphClipWatch::GlyphClipWatch (juce::Rectangle<int> size)
    : m_image (juce::Image::ARGB, juce::jmax (1, size.getWidth()), juce::jmax (1, size.getHeight()), true,
               juce::SoftwareImageType()),
      m_renderer (std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (m_image))
{
}

GlyphClipWatch::~GlyphClipWatch() = default;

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
        const auto placed = juce::AffineTransform::scale (height * font.getHorizontalScale(), height).followedBy (transform);
        // A pixel of slack: antialiased edges and accents may touch the clip's edge.
        if (! getClipBounds().toFloat().expanded (1.0f).contains (outline.getBoundsTransformed (placed)))
            ++m_glyphsCut;
        const auto inImage = placed.followedBy (m_transform);
        const int baseline = juce::roundToInt (juce::Point<float>().transformedBy (inImage).y);
        const auto box = outline.getBoundsTransformed (inImage);
        auto& line = m_lines[baseline];
        line.box = line.box.isEmpty() ? box : line.box.getUnion (box);
        line.text << juce::String::charToString ((juce::juce_wchar) glyphNumber);
    }
    m_renderer->drawGlyph (glyphNumber, transform);
}

std::vector<GlyphClipWatch::TextLine> GlyphClipWatch::getTextLines() const
{
    std::vector<TextLine> lines;
    for (const auto& [baseline, line] : m_lines)
        lines.push_back (line);
    return lines;
}

bool GlyphClipWatch::isVectorDevice() const { return false; }
void GlyphClipWatch::setOrigin (juce::Point<int> origin)
{
    m_transform = juce::AffineTransform::translation (origin.toFloat()).followedBy (m_transform);
    m_renderer->setOrigin (origin);
}

void GlyphClipWatch::addTransform (const juce::AffineTransform& t)
{
    m_transform = t.followedBy (m_transform);
    m_renderer->addTransform (t);
}

float GlyphClipWatch::getPhysicalPixelScaleFactor() { return m_renderer->getPhysicalPixelScaleFactor(); }
bool GlyphClipWatch::clipToRectangle (const juce::Rectangle<int>& r) { return m_renderer->clipToRectangle (r); }
bool GlyphClipWatch::clipToRectangleList (const juce::RectangleList<int>& r) { return m_renderer->clipToRectangleList (r); }
void GlyphClipWatch::excludeClipRectangle (const juce::Rectangle<int>& r) { m_renderer->excludeClipRectangle (r); }
void GlyphClipWatch::clipToPath (const juce::Path& p, const juce::AffineTransform& t) { m_renderer->clipToPath (p, t); }
void GlyphClipWatch::clipToImageAlpha (const juce::Image& i, const juce::AffineTransform& t) { m_renderer->clipToImageAlpha (i, t); }
bool GlyphClipWatch::clipRegionIntersects (const juce::Rectangle<int>& r) { return m_renderer->clipRegionIntersects (r); }
juce::Rectangle<int> GlyphClipWatch::getClipBounds() const { return m_renderer->getClipBounds(); }
bool GlyphClipWatch::isClipEmpty() const { return m_renderer->isClipEmpty(); }
void GlyphClipWatch::saveState()
{
    m_savedTransforms.push_back (m_transform);
    m_renderer->saveState();
}

void GlyphClipWatch::restoreState()
{
    if (! m_savedTransforms.empty())
    {
        m_transform = m_savedTransforms.back();
        m_savedTransforms.pop_back();
    }
    m_renderer->restoreState();
}
void GlyphClipWatch::beginTransparencyLayer (float opacity)
{
    // A layer is a saved state too: the transform inside it is the one around it.
    m_savedTransforms.push_back (m_transform);
    m_renderer->beginTransparencyLayer (opacity);
}

void GlyphClipWatch::endTransparencyLayer()
{
    if (! m_savedTransforms.empty())
    {
        m_transform = m_savedTransforms.back();
        m_savedTransforms.pop_back();
    }
    m_renderer->endTransparencyLayer();
}
void GlyphClipWatch::setFill (const juce::FillType& f) { m_renderer->setFill (f); }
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
