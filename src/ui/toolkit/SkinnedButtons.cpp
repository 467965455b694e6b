/*
 * Draws push buttons whose faces come from skin images, with or without a caption. Several
 * constructors load their images by name and size the button from them; at each paint the mouse
 * and enabled flags pick a face, the SkinPainting functions draw it, and a caption goes on top.
 * One base class handles three-slice faces that stretch with the caption, another handles single
 * images, and several named buttons only supply names, fonts and colours. The login button instead
 * fits text and arrow into a size set from outside, and the simple push button is handed its
 * images.
 */
#include "SkinnedButtons.h"

#include "VornFonts.h"
#include "VornLookAndFeel.h"
#include "core/Language.h"

#include <cmath>

namespace Linkora
{
namespace
{
// Builds the three resource names of one state: prefix sm_button_ and state up give
// sm_button_left_up_png, then the same with center and right. A name that is not embedded leaves
// that slice invalid, and paintThreeSlice then draws no face for the set.
ThreeSlice slicesNamed (const char* prefix, const char* state)
{
    const auto name = [&] (const char* slice) { return juce::String (prefix) + slice + "_" + state + "_png"; };
    return { skinImage (name ("left").toRawUTF8()), skinImage (name ("center").toRawUTF8()), skinImage (name ("right").toRawUTF8()) };
}

// The caption of an enabled box or small button is light on the button's dark face: the grey
// of (153, 153, 153) read at 4.2:1 there as small text. A disabled one stays on its light
// inactive face in the grey of disabled text.
const juce::Colour enabledGrey (204, 204, 204), disabledGrey (197, 197, 197);
} // namespace

//==============================================================================
ThreeSliceButton::ThreeSliceButton (const juce::String& caption, const Style& style) : juce::Button (caption), m_style (style)
{
    setButtonText (caption);
    m_sets.set (PaintState::up, slicesNamed (style.prefix, "up"));
    m_sets.set (PaintState::over, slicesNamed (style.prefix, "over"));
    m_sets.set (PaintState::down, slicesNamed (style.prefix, style.downState));
    // Without a disabled name no set is stored, and forState falls back to the up set.
    if (style.disabledState != nullptr)
        m_sets.set (PaintState::disabled, slicesNamed (style.prefix, style.disabledState));
    // With padding 26 and minimum 50, a caption 20 wide gives 46 and so a button of 50, while one
    // 60 wide gives 86. The height is that of the up state's centre slice, because the slices are
    // not stretched vertically.
    const int width = captionFont().getStringWidth (caption) + style.padding;
    setSize (juce::jmax (width, style.minimumWidth), m_sets.forState (PaintState::up).centre.getHeight());
}

void ThreeSliceButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    // The state picks both the slices and the caption colour. The caption is drawn even when the
    // slices are incomplete and no face appears.
    const auto state = paintStateOf (isEnabled(), over, down);
    paintThreeSlice (g, m_sets.forState (state), getWidth(), getHeight());
    drawButtonCaption (g, getButtonText(), captionFont(),
                       state == PaintState::disabled ? m_style.disabledCaption : m_style.caption, getWidth(), getHeight());
}

juce::Font ThreeSliceButton::captionFont() const
{
    // Chosen from the current text at each call, so measuring in the constructor and painting
    // follow the same rule.
    return VornFonts::forText (*ThemeFonts::shared (m_style.font), getButtonText());
}

// Naming an inactive state makes a disabled button use that set and not the up set.
VornDialogButton::VornDialogButton (const juce::String& caption)
    : ThreeSliceButton (caption, { "dialog_button_", "click", "inactive", ThemeFonts::Shared::gothamMedium12a, enabledGrey, disabledGrey, 26, 50 })
{
}

// A minimum of 0 leaves the width at the caption's width plus 26.
VornSmallButton::VornSmallButton (const juce::String& caption)
    : ThreeSliceButton (caption, { "sm_button_", "click", "inactive", ThemeFonts::Shared::gothamMedium11, enabledGrey, disabledGrey, 26, 0 })
{
}

// A status button's 9 px caption beside the status: near black while it can be pressed (the
// grey of (118, 118, 118) read at 2.4:1 in Japanese, 4.2:1 in English), that grey once disabled.
VornStatusButton::VornStatusButton (const juce::String& caption)
    : ThreeSliceButton (caption, { "status_button_", "down", "inactive", ThemeFonts::Shared::gothamMedium9, juce::Colour (34, 34, 34),
                                   juce::Colour (118, 118, 118), 22, 0 })
{
}

//==============================================================================
SingleImageButton::SingleImageButton (const juce::String& name, const char* down, const char* over, const char* up)
    : juce::Button (name)
{
    // No disabled image is stored, so a disabled button shows the up image.
    m_images.set (PaintState::down, skinImage (down));
    m_images.set (PaintState::over, skinImage (over));
    m_images.set (PaintState::up, skinImage (up));
    const auto& face = m_images.forState (PaintState::up);
    setSize (face.getWidth(), face.getHeight());
}

void SingleImageButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    drawSkinImage (g, m_images.forState (paintStateOf (isEnabled(), over, down)), 0, 0);
    // The font pointer doubles as the switch for the caption: it stays null unless a subclass sets
    // it.
    if (m_captionFont != nullptr)
        drawButtonCaption (g, getButtonText(), *m_captionFont, m_captionColour, getWidth(), getHeight());
}

VornBlackButton::VornBlackButton (const juce::String& caption)
    : SingleImageButton (caption, "blackbutton_click_png", "blackbutton_over_png", "blackbutton_up_png")
{
    setButtonText (caption);
    // Setting the font turns on the caption in SingleImageButton::paintButton. The pointer is
    // borrowed from the shared theme fonts and is not deleted here.
    m_captionFont = ThemeFonts::shared (ThemeFonts::Shared::gothamMedium11);
    m_captionColour = juce::Colours::white;
}

// The up button takes the scroll_inc images and the down button the scroll_dec ones.
KestrowUpButton::KestrowUpButton() : SingleImageButton ("kestrow-up-button", "scroll_inc_click_png", "scroll_inc_over_png", "scroll_inc_up_png") {}

KestrowDownButton::KestrowDownButton()
    : SingleImageButton ("kestrow-down-button", "scroll_dec_click_png", "scroll_dec_over_png", "scroll_dec_up_png")
{
}

//==============================================================================
VornInfoButton::VornInfoButton (const juce::String& name)
    : juce::Button (name), m_normal (skinImage ("tv_info_png")), m_over (skinImage ("tv_info_over_png"))
{
    // Takes the larger of both images in each direction, so that neither is clipped when the mouse
    // moves on or off.
    setSize (juce::jmax (m_normal.getWidth(), m_over.getWidth()), juce::jmax (m_normal.getHeight(), m_over.getHeight()));
}

void VornInfoButton::paintButton (juce::Graphics& g, bool over, bool)
{
    drawSkinImage (g, imageFor (over), 0, 0);
}

//==============================================================================
VornLoginButton::VornLoginButton()
    : SingleImageButton ("login", "circle_arrow_lg_click_png", "circle_arrow_lg_over_png", "circle_arrow_lg_up_png")
{
}

namespace
{
constexpr int loginArrowGap = 8;
} // namespace

// Translated again at each call and not stored, so measuring and painting use the text the
// translation gives at that moment.
juce::String VornLoginButton::caption() const { return translate ("LoginButton::please-login-button"); }

int VornLoginButton::getNaturalWidth() const
{
    const auto& font = *ThemeFonts::shared (ThemeFonts::Shared::gothamBook18b);
    // The text width is rounded up so that a fraction of a pixel does not cost the caption its
    // full size: 120.3 with an arrow 30 wide gives 121 + 8 + 30 = 159.
    return (int) std::ceil (font.getStringWidthFloat (caption())) + loginArrowGap + m_images.forState (PaintState::up).getWidth();
}

// Fits the caption into the width left beside the arrow, allowing up to two lines, and reports
// through twoLines whether the fitted font still needs the second. getHeightFor and paintButton
// both rely on it, so the measured height and the painted text follow one rule.
juce::Font VornLoginButton::captionFont (int width, int height, bool& twoLines) const
{
    const auto shown = caption();
    // Kept at 1 or more, so a button narrower than its arrow does not ask for a fit in zero or
    // negative width.
    const float room = (float) juce::jmax (1, width - loginArrowGap - m_images.forState (PaintState::up).getWidth());
    const auto font = ThemeFonts::fitFontInLines (*ThemeFonts::shared (ThemeFonts::Shared::gothamBook18b), shown, (int) room,
                                                  (float) height, 2);
    // The fitted font is measured on one line: with a room of 100, a caption 150 wide needs two
    // lines and one 90 wide does not.
    twoLines = font.getStringWidthFloat (shown) > room;
    return font;
}

int VornLoginButton::getHeightFor (int width) const
{
    const int arrow = m_images.forState (PaintState::up).getHeight();
    bool twoLines = false;
    // A height of 65536 keeps the height from limiting the fit, so the width alone decides between
    // one line and two.
    const auto font = captionFont (width, 1 << 16, twoLines);
    // For two lines, a font height of 18.5 gives 37 + 4 = 41, or the arrow's height if that is
    // larger. For one line the arrow's height is returned.
    return twoLines ? juce::jmax (arrow, (int) std::ceil (2.0f * font.getHeight()) + 4) : arrow;
}

void VornLoginButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    // The caption is fitted to the room its arrow leaves, on two lines where one would
    // shrink it far, so a long translation neither runs under the arrow nor pushes it out.
    const auto shown = caption();
    const auto& image = m_images.forState (down ? PaintState::down : over ? PaintState::over : PaintState::up);
    bool twoLines = false;
    const auto font = captionFont (getWidth(), getHeight(), twoLines);
    // Uses the arrow of the current state, while captionFont uses the up arrow; the two rooms
    // agree as long as the state images are equally wide.
    const int room = juce::jmax (1, getWidth() - loginArrowGap - image.getWidth());
    // One line takes only its own width, so the arrow follows the text closely: text 63.2 wide in
    // a room of 100 gives 64 and puts the arrow at 72. Two lines take the whole room.
    const int textWidth = twoLines ? room : juce::jmin (room, (int) std::ceil (font.getStringWidthFloat (shown)));
    g.setFont (font);
    g.setColour (over || down ? VornLookAndFeel::colourTextGrey : VornLookAndFeel::colourLinkGrey);
    // The minimum scale of 1 keeps drawFittedText from squeezing the glyphs, since the font was
    // already fitted.
    g.drawFittedText (shown, 0, 0, textWidth, getHeight(), juce::Justification (33), twoLines ? 2 : 1, 1.0f);
    // Down, over and up only: the log-in button has no disabled face.
    drawSkinImage (g, image, textWidth + loginArrowGap, (getHeight() - image.getHeight()) / 2);
}

InvisibleButton::InvisibleButton() : juce::Button ("invisible") { setSize (30, 30); }

//==============================================================================
VornSimplePushButton::VornSimplePushButton (const juce::String& caption, const juce::Font& font, const ThreeSlice& up,
                                            const ThreeSlice& down)
    : juce::Button (caption), m_caption (caption), m_font (font), m_up (up), m_downSlices (down)
{
    // Only a default: paintFace reads this colour with findColour, so an owner can replace it
    // through setColour. The size is not set here and must come from the owner.
    setColour (juce::Label::textColourId, juce::Colours::black);
}

void VornSimplePushButton::setImages (const juce::Image& normal, const juce::Image& down, const juce::Image& over)
{
    // A valid normal image takes precedence over the slices in paintFace; an invalid one brings
    // the slices back.
    m_normal = normal;
    m_down = down;
    m_over = over;
    repaint();
}

void VornSimplePushButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    // A disabled button has no face of its own: it is drawn faded, face and caption alike, so
    // it never passes for the enabled one.
    const bool faded = ! isEnabled();
    if (faded)
    {
        // Clearing both flags makes the faded face the normal one, even with the mouse over the
        // button.
        over = down = false;
        // Face and caption are drawn into one layer and blended together. Each begun layer must be
        // ended, so this test and the one after paintFace have to stay the same.
        g.beginTransparencyLayer (disabledOpacity);
    }
    paintFace (g, over, down);
    if (faded)
        g.endTransparencyLayer();
}

// Draws the single image if there is one, else the slices, else the caption alone. The text
// painted is m_caption, fixed at construction, so setButtonText does not change it.
void VornSimplePushButton::paintFace (juce::Graphics& g, bool over, bool down)
{
    if (m_normal.isValid())
    {
        const auto& image = down ? (m_down.isValid() ? m_down : m_normal) : over ? (m_over.isValid() ? m_over : m_normal) : m_normal;
        drawSkinImage (g, image, 0, 0);
    }
    else if (m_up.isComplete())
    {
        paintThreeSlice (g, down && m_downSlices.isComplete() ? m_downSlices : m_up, getWidth(), getHeight());
    }
    // The top is measured once, on the unfitted font, and kept through later resizes.
    if (m_textTop == -500)
        m_textTop = (int) (((float) getHeight() - m_font.getAscent()) / 2.0f);
    // Unlike the top, the font is fitted again at each paint, so it follows the current size: a
    // width of 80 with margins of 2 leaves 76 for the text.
    const auto font = ThemeFonts::fitFontLimited (m_font, m_caption, getWidth() - 2 * m_margin, (float) getHeight(), 0);
    g.setFont (font);
    g.setColour (findColour (juce::Label::textColourId));
    g.drawFittedText (m_caption, m_margin, m_textTop, getWidth() - 2 * m_margin, getHeight() - m_textTop, juce::Justification (12), 1, 0.5f);
}
} // namespace Linkora
