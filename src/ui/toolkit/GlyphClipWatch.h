#pragma once

#include <juce_graphics/juce_graphics.h>
#include <map>
#include <memory>
#include <vector>

namespace Linkora
{
/**
    A graphics context that paints like the software renderer and notes every glyph drawn
    partly outside the clip in force: text that a component's bounds (or an ancestor's) cut.
    It also notes where the glyphs lie, so that a look at the screen can find a text's ink:
    the area each colour of text covers, and each line of text (the glyphs on one baseline)
    with its box and characters. Used to look over a painted layout, never to show anything.
    Message thread only.
*/
class GlyphClipWatch : public juce::LowLevelGraphicsContext
{
public:
    /** Paints into a scratch image of `size`. */
    explicit GlyphClipWatch (juce::Rectangle<int> size);
    ~GlyphClipWatch() override;

    /** Glyphs drawn, and how many of them reached outside the clip by more than a pixel. */
    int getGlyphsDrawn() const { return m_glyphsDrawn; }
    int getGlyphsCut() const { return m_glyphsCut; }

    /** The area that the glyphs drawn in one fill colour cover, in the coordinates of the
        painted component (not cut by the clip); large text (18 px bold and up) apart from
        the rest, since it reads with less contrast. */
    struct Ink
    {
        juce::Colour colour;
        bool large = false;
        juce::Rectangle<float> area;
    };

    /** The ink of each fill colour and size, in the order they were first drawn with. */
    const std::vector<Ink>& getInk() const { return m_ink; }

    /** A line of text drawn: glyphs that share a baseline. */
    struct TextLine
    {
        /** The box around its glyphs' outlines, in the coordinates of the painted component. */
        juce::Rectangle<float> box;
        /** Its characters in the order drawn, where the glyphs are the characters' own (the
            skin's faces number their glyphs so); blanks draw no glyph and are not in it. */
        juce::String text;
    };

    /** The lines of text drawn, from the top line down. */
    std::vector<TextLine> getTextLines() const;

    bool isVectorDevice() const override;
    void setOrigin (juce::Point<int>) override;
    void addTransform (const juce::AffineTransform&) override;
    float getPhysicalPixelScaleFactor() override;
    bool clipToRectangle (const juce::Rectangle<int>&) override;
    bool clipToRectangleList (const juce::RectangleList<int>&) override;
    void excludeClipRectangle (const juce::Rectangle<int>&) override;
    void clipToPath (const juce::Path&, const juce::AffineTransform&) override;
    void clipToImageAlpha (const juce::Image&, const juce::AffineTransform&) override;
    bool clipRegionIntersects (const juce::Rectangle<int>&) override;
    juce::Rectangle<int> getClipBounds() const override;
    bool isClipEmpty() const override;
    void saveState() override;
    void restoreState() override;
    void beginTransparencyLayer (float opacity) override;
    void endTransparencyLayer() override;
    void setFill (const juce::FillType&) override;
    void setOpacity (float) override;
    void setInterpolationQuality (juce::Graphics::ResamplingQuality) override;
    void fillRect (const juce::Rectangle<int>&, bool replaceExistingContents) override;
    void fillRect (const juce::Rectangle<float>&) override;
    void fillRectList (const juce::RectangleList<float>&) override;
    void fillPath (const juce::Path&, const juce::AffineTransform&) override;
    void drawImage (const juce::Image&, const juce::AffineTransform&) override;
    void drawLine (const juce::Line<float>&) override;
    void setFont (const juce::Font&) override;
    const juce::Font& getFont() override;
    void drawGlyph (int glyphNumber, const juce::AffineTransform&) override;

private:
    void noteInk (juce::Rectangle<float> bounds);
    void noteLine (int glyphNumber, juce::Rectangle<float> bounds, const juce::AffineTransform& glyphPlace);
    /** The transform and fill kept aside as the renderer saves its state, and taken back. */
    void pushState();
    void popState();

    juce::Image m_image;
    std::unique_ptr<juce::LowLevelGraphicsSoftwareRenderer> m_renderer;
    int m_glyphsDrawn = 0, m_glyphsCut = 0;
    // The transform from the drawing's coordinates to the component's, kept beside the
    // renderer's own (which it does not hand out): the last is the one in force.
    std::vector<juce::AffineTransform> m_transforms { juce::AffineTransform() };
    juce::FillType m_fill;
    std::vector<juce::FillType> m_fills;
    std::vector<Ink> m_ink;
    std::map<int, TextLine> m_lines;  // by baseline, in whole pixels of the component

    JUCE_DECLARE_NON_COPYABLE (GlyphClipWatch)
};
} // namespace Linkora
