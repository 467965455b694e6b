/*
 * Draws radio buttons and check boxes from theme images and sizes each one to its caption. The
 * base constructor takes the images and font from the theme once, and the derived constructors
 * measure with them to set the bounds. At paint time the theme is asked again, for the colours
 * only, so a theme passed in must outlive its buttons. Both paint methods first let the base draw
 * the image and set up the graphics context, then add the caption.
 */
#include "ToggleButtons.h"

#include "LineBreaks.h"
#include "ThemeRegistry.h"
#include "VornTheme.h"
#include "core/Language.h"

namespace Linkora
{
namespace
{
constexpr int radioTextGap = 9, checkTextGap = 8;
} // namespace

// The result indexes the image arrays, whose order must match: on and pressed gives 2 + 1 = 3.
int toggleImageIndex (bool on, bool down) { return (on ? 2 : 0) + (down ? 1 : 0); }

SkinnedToggleButton::SkinnedToggleButton (const VornTheme* theme, const juce::String& caption, bool radio)
    : juce::ToggleButton (caption), m_theme (theme)
{
    const auto& themed = themeOrDefault (theme);
    const IWidgetArtProvider& art = themed.getArtProvider();
    m_images = radio ? art.getRadioImages() : art.getCheckBoxImages();
    const auto* font = radio ? themed.getRadioFont() : themed.getCheckBoxFont();
    // A caption the theme's face lacks letters for (Japanese in a Latin face) is drawn in the
    // language's own face, at the theme's height.
    m_font = ThemeFonts::fitFont (*font, caption);
}

void SkinnedToggleButton::paintImageAndPrepareCaption (juce::Graphics& g, bool down, juce::Colour on, juce::Colour off)
{
    const auto& image = m_images[(size_t) toggleImageIndex (getToggleState(), down)];
    drawSkinImage (g, image, 0, 0);
    if (! isEnabled())
    {
        // 153 of 255 is 60% white, laid over the image's rectangle only; the caption is faded
        // separately below.
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 153));
        g.fillRect (0, 0, image.getWidth(), image.getHeight());
    }
    g.setFont (m_font);
    g.setColour (getToggleState() ? on : off);
    // Must follow setColour, which would replace the reduced opacity with the colour's own.
    if (! isEnabled())
        g.setOpacity (0.5f);
}

//==============================================================================
VornRadioButton::VornRadioButton (const VornTheme* theme, const juce::String& caption, int groupId, bool on, int wrapWidth)
    : SkinnedToggleButton (theme, caption, true)
{
    setButtonText (caption);
    setRadioGroupId (groupId);
    setToggleState (on, juce::dontSendNotification);
    const auto& image = m_images[0];
    setBounds (0, 0, image.getWidth(), image.getHeight());
    const int natural = image.getWidth() + radioTextGap + m_font.getStringWidth (caption);
    if (wrapWidth > 0)
    {
        // The width left for text: a wrap width of 200 with an image 16 wide leaves 200 - 16 - 9 =
        // 175.
        m_textWrap = wrapWidth - image.getWidth() - radioTextGap;
        // Measured as it is drawn: whole lines of the font, wrapped where paint wraps them.
        juce::GlyphArrangement wrapped;
        LineBreaks::addWrappedText (wrapped, m_font, caption, 0.0f, 0.0f, (float) juce::jmax (1, m_textWrap));
        int lines = 0;
        float lastBaseline = 0.0f;
        // Glyphs of one line share a baseline, so each change of baseline starts a new line. An
        // empty caption has no glyphs and counts 0 lines, leaving the image to set the height.
        for (int i = 0; i < wrapped.getNumGlyphs(); ++i)
            if (i == 0 || wrapped.getGlyph (i).getBaselineY() != lastBaseline)
            {
                ++lines;
                lastBaseline = wrapped.getGlyph (i).getBaselineY();
            }
        const int textHeight = (int) ((float) lines * m_font.getHeight());
        // A caption shorter than the wrap width keeps its natural width. The 2 extra pixels make
        // room for the offset at which paintButton starts the text: three lines of a font 14.5
        // high give 43 + 2 = 45.
        setSize (juce::jmin (natural, wrapWidth), juce::jmax (image.getHeight(), textHeight + 2));
    }
    else
    {
        setSize (natural, image.getHeight());
    }
}

void VornRadioButton::paintButton (juce::Graphics& g, bool, bool down)
{
    const auto& themed = themeOrDefault (m_theme);
    paintImageAndPrepareCaption (g, down, themed.getRadioOnColour(), themed.getRadioOffColour());
    const int x = m_images[0].getWidth() + radioTextGap;
    if (m_textWrap > 0)
        LineBreaks::drawWrappedText (g, getButtonText(), x, (int) m_font.getAscent() + 2, m_textWrap);
    else
        g.drawText (getButtonText(), x, 2, getWidth() - x, getHeight(), juce::Justification (1), false);
}

//==============================================================================
VornCheckBoxButton::VornCheckBoxButton (const VornTheme* theme, const juce::String& caption, bool on, const juce::String& tag)
    : SkinnedToggleButton (theme, caption, false), m_tag (tag)
{
    setButtonText (caption);
    setToggleState (on, juce::dontSendNotification);
    const auto& off = m_images[0];
    // The image is drawn at the top, so the 4 extra pixels lie below it.
    setSize (off.getWidth() + checkTextGap + m_font.getStringWidth (caption), off.getHeight() + 4);
}

void VornCheckBoxButton::paintButton (juce::Graphics& g, bool, bool down)
{
    const auto& themed = themeOrDefault (m_theme);
    paintImageAndPrepareCaption (g, down, themed.getCheckBoxOnColour(), themed.getCheckBoxOffColour());
    const int x = m_images[0].getWidth() + checkTextGap;
    // 33 is left (1) plus vertically centred (32), so the caption is centred over the full height,
    // including the extra pixels.
    g.drawText (getButtonText(), x, 0, getWidth() - x, getHeight(), juce::Justification (33), false);
}
} // namespace Linkora
