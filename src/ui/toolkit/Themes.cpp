/*
 * Defines the looks as sets of numbered fonts, numbered colours and named images, plus one theme
 * that paints its own side menu and tooltips. The constructors fill the font numbers from the
 * shared tables and their own additions and load a colour table; the art getters look images up by
 * name when asked. Fonts and translated texts are settled at construction, so fonts and language
 * have to be ready before a theme is made. A tooltip is sized, then positioned, then painted,
 * because each step uses what the one before it set.
 */
#include "Themes.h"

#include "ThemedButtons.h"
#include "VornFonts.h"
#include "core/Language.h"

#include <stdexcept>

namespace Linkora
{
namespace
{
using ThemeFonts::Shared;

// Fonts every theme takes from the registry under the same numbers.
constexpr std::pair<int, Shared> commonFonts[] = {
    { 3, Shared::codentBold14b },  { 5, Shared::gothamMedium14 },  { 6, Shared::gothamBook18a },  { 7, Shared::gothamBold18 },
    { 8, Shared::gothamBook12 },   { 12, Shared::gothamMedium9 },  { 13, Shared::gothamMedium12a }, { 14, Shared::gothamMedium11 },
    { 17, Shared::gothamBook11 },  { 18, Shared::codent11 },       { 19, Shared::gothamMedium12b }, { 20, Shared::gothamBook22 },
    { 21, Shared::gothamBook18b }, { 25, Shared::codentBold22 },   { 26, Shared::codentBold14 }
};

// The condensed faces of the wristbands and the charger.
constexpr std::pair<int, Shared> condensedFonts[] = { { 1, Shared::tradeGothic14a }, { 2, Shared::tradeGothic14b },
                                                      { 4, Shared::tradeGothicBold10 }, { 9, Shared::tradeGothic14c },
                                                      { 23, Shared::tradeGothic18 } };

// Colours 28 to 59; 0 leaves a colour to the defaults of VornTheme. Text must read at 4.5:1
// against what is behind it as it is drawn, and small text, whose strokes cover few pixels
// fully, draws much lighter than its colour: the labels' grey (29, once 119 or 112) is near
// black so that a 10 px caption reads, the grey of links and notes (30, once 153 or 178) and
// the red of a message or a link under the mouse (45, once (244, 41, 0)) are those of
// VornLookAndFeel's palette (colourLinkGrey, colourTextRed). 52 marks the chosen side-menu
// entry, in the same red on the orange themes.
constexpr std::array<juce::uint32, 32> torvaneColours {
    0xff595959, 0xff282828, 0xff505050, 0xff93500d, 0xffb2b2b2, 0xff777777, 0xff777777, 0xff777777,
    0xff666666, 0xff666666, 0xffdadddf, 0xff333333, 0xffc5c5c5, 0xff767676, 0xff999999, 0xff777777,
    0xff999999, 0xffbe1900, 0xff777777, 0xff777777, 0xff999999, 0xffb2b1b1, 0xffb2b1b1, 0xffb2b1b1,
    0xff0076dc, 0xffb2b1b1, 0xff595959, 0xff666666, 0xff666666, 0,          0xff666666, 0xff666666
};
// Entry i is colour 28 + i, as in the other two tables: 0xffbe1900 at index 17 is colour 45 and at
// index 24 colour 52. The four zeros at the end leave colours 56 to 59 to the defaults.
constexpr std::array<juce::uint32, 32> orangeColours {
    0xff595959, 0xff282828, 0xff505050, 0xff93500d, 0xff999999, 0xff777777, 0xff777777, 0xff777777,
    0xff777777, 0xff999999, 0xffc5c5c5, 0xff999999, 0xffc5c5c5, 0xff767676, 0xff999999, 0xff777777,
    0xff999999, 0xffbe1900, 0xff777777, 0xff777777, 0xff999999, 0xff767676, 0xff494848, 0xff2e2e2e,
    0xffbe1900, 0xffc5c5c5, 0xff595959, 0xff595959, 0,          0,          0,          0
};
// The top byte is the opacity, so colours 49, 56, 58 and 59 are see-through blacks: 0xb2 is 178 of
// 255, about 70 %, and 0x99 is 153, or 60 %.
constexpr std::array<juce::uint32, 32> zylColours {
    0xff595959, 0xff282828, 0xff505050, 0xff93500d, 0xffb2b2b2, 0xff777777, 0xff777777, 0xff777777,
    0xff777777, 0xff999999, 0xffc5c5c5, 0xff999999, 0xffc5c5c5, 0xff767676, 0xff999999, 0xff777777,
    0xff999999, 0xffbe1900, 0xff777777, 0xff777777, 0xff999999, 0xb2000000, 0xff494848, 0xff2e2e2e,
    0xffbe1900, 0xffc5c5c5, 0xff595959, 0xff595959, 0x99000000, 0,          0x99000000, 0x99000000
};

bool isJapanese() { return VornLocale::getLocaleName().equalsIgnoreCase ("ja"); }

juce::Font withHeight (juce::Font font, float height)
{
    font.setHeight (height);
    return font;
}
} // namespace

//==============================================================================
std::vector<juce::Image> TorvaneTheme::ArtProvider::getFooterButtonImages (const juce::String&) const
{
    // Left, body and right at rest, then the same three clicked. The list carries no labels, so
    // its order has to stay.
    static const char* const names[] = { "tv_footer_button_left_up_png",    "tv_footer_button_body_up_png",
                                         "tv_footer_button_right_up_png",   "tv_footer_button_left_click_png",
                                         "tv_footer_button_body_click_png", "tv_footer_button_right_click_png" };
    return imageListOf (names);
}

ThreeSlice TorvaneTheme::ArtProvider::getFieldImages (const juce::String& kind) const
{
    if (kind == "kinex")
        return { skinImage ("tv_goal_field_left_png"), skinImage ("tv_goal_field_center_png"), skinImage ("tv_goal_field_right_png") };
    if (kind == "date-time-field")
        return { skinImage ("tv_time_left_png"), skinImage ("tv_time_center_png"), skinImage ("tv_time_right_png") };
    // Any other kind gets the plain field, so a misspelt one is not reported.
    return { skinImage ("tv_field_left_png"), skinImage ("tv_field_center_png"), skinImage ("tv_field_right_png") };
}

std::array<juce::Image, 4> TorvaneTheme::ArtProvider::getRadioImages() const
{
    static const char* const names[] = { "tv_radio_off_png", "tv_radio_off_click_png", "tv_radio_on_png", "tv_radio_on_click_png" };
    return imagesOf (names);
}

std::array<juce::Image, 4> TorvaneTheme::ArtProvider::getCheckBoxImages() const
{
    static const char* const names[] = { "tv_check_box_unchecked_png", "tv_check_box_unchecked_click_png",
                                         "tv_check_box_checked_png", "tv_check_box_checked_click_png" };
    return imagesOf (names);
}

std::pair<juce::Image, juce::Image> TorvaneTheme::ArtProvider::getSideMenuIcons (const juce::String& key) const
{
    // The first icon is for the chosen row, the second for one that isn't chosen or is disabled,
    // as paintSideNavContent() picks them.
    static const IconNames icons {
        { "MainWindow::profile", { "tv_side_menu_icon_profile_png", "tv_side_menu_icon_profile_off_png" } },
        { "MainWindow::customize", { "tv_side_menu_icon_customize_png", "tv_side_menu_icon_customize_off_png" } },
        { "MainWindow::time-date", { "tv_side_menu_icon_timedate_png", "tv_side_menu_icon_timedate_off_png" } },
        { "MainWindow::daily-goal", { "tv_side_menu_icon_dailygoal_png", "tv_side_menu_icon_dailygoal_off_png" } },
    };
    return iconsFor (icons, key);
}

std::pair<juce::Image, juce::Image> TorvaneTheme::ArtProvider::getSpinUpImages() const
{
    return { skinImage ("tv_time_spinup_up_png"), skinImage ("tv_time_spinup_down_png") };
}

std::pair<juce::Image, juce::Image> TorvaneTheme::ArtProvider::getSpinDownImages() const
{
    return { skinImage ("tv_time_spindown_up_png"), skinImage ("tv_time_spindown_down_png") };
}

//==============================================================================
TorvaneTheme::TorvaneTheme() : VornTheme ("torvane", std::make_unique<ArtProvider>())
{
    // commonFonts and condensedFonts share no number, and those set below are in neither, so the
    // order of these calls doesn't matter. Together they fill 1 to 27.
    for (const auto& [number, font] : commonFonts)
        setFont (number, ThemeFonts::shared (font));
    for (const auto& [number, font] : condensedFonts)
        setFont (number, ThemeFonts::shared (font));
    const bool japanese = isJapanese();
    // The footer's captions: in Japanese their kana come from the language's bold face,
    // measured by its em box, where a kana's ink is about four fifths of the height: a
    // smaller font than the Latin one, but no smaller than it takes to stand at 11 pixels.
    auto font10 = ThemeFonts::getFont (11, false, 16.0f);
    if (japanese)
        font10.setHeight (14.0f);
    setFont (10, ownFont (font10));
    setFont (11, ownFont (ThemeFonts::getFont (11, true, 16.0f)));
    // The font starts at 18 and may be at most 14 high, so the height is what shrinks it; the
    // width of 2000 matters only for a very long caption.
    setFont (15, ownFont (ThemeFonts::fitFontLimited (ThemeFonts::getFont (5, false, 18.0f), translate ("TimeTab::use-computer-date-time"),
                                                      2000, 14.0f, 0)));
    setFont (16, ownFont (ThemeFonts::fitFontLimited (ThemeFonts::getFont (5, false, 18.0f),
                                                      translate ("TimeTab::use-twenty-four-hour-time"), 2000, 14.0f, 0)));
    setFont (22, ownFont (ThemeFonts::getFont (11, false, 19.0f)));
    // Fitting only shrinks, so the font is first set to 20, above its target. Mode 2 limits the
    // ink to 16, which lets the digits stand taller than a limit on the whole font height would.
    setFont (24, ownFont (ThemeFonts::fitFontLimited (withHeight (ThemeFonts::getFont (6, false, 16.0f), 20.0f),
                                                      "09" + translate ("TimeOfDay::PM"), 1000, 16.0f, 2)));
    // Cyrillic words run longer: the statistics caption gets a larger face to fit into.
    const float f = juce::String (VornLocale::getScriptName()) == "Cyrillic" ? 1.45f : 1.0f;
    // Start and limit both grow with f: 16 and 9 for other scripts, 23.2 and 13.05 for Cyrillic.
    // Mode 1 holds the limit against the ascent, not the full height.
    setFont (27, ownFont (ThemeFonts::fitFontLimited (withHeight (ThemeFonts::getFont (6, false, 12.0f * f), 16.0f * f),
                                                      translate ("TorvaneCustomizeTab::stat-loop"), 1000, 9.0f * f, 1)));
    setColours (torvaneColours);
    m_buttonTexts["MainWindow::drawer-button"] = translate ("ButtonText::COLLAPSE");
}

juce::Colour TorvaneTheme::themeColour54 (const juce::String& fieldKind) const
{
    // The darker grey, 89 or 0x59 in each channel, equals entry 54 of torvaneColours, so the two
    // should change together.
    return fieldKind == "kinex" ? juce::Colour (169, 169, 169) : juce::Colour (89, 89, 89);
}

juce::Image TorvaneTheme::getBodyImage() const { return skinImage ("tv_window_body_png"); }
juce::Image TorvaneTheme::getHeaderImage() const { return skinImage ("tv_window_header_png"); }

void TorvaneTheme::paintSideNavContent (VornThemedButton& button, juce::Graphics& g, bool over, bool down) const
{
    // A toggled row is a white tab joined to the body, marked in the wristbands' blue.
    const bool toggled = button.getToggleState();
    if (toggled)
    {
        g.fillAll (juce::Colours::white);
        g.setColour (themeColour (52));
        g.fillRect (0, 0, 4, button.getHeight());
    }
    int x = 16;
    if (hasSideMenuIcons (button.getName()))
    {
        const auto icons = getArtProvider().getSideMenuIcons (button.getName());
        const auto& icon = button.isEnabled() && toggled ? icons.first : icons.second;
        drawSkinImage (g, icon, 12, (button.getHeight() - icon.getHeight()) / 2);
        // The caption starts 8 pixels right of the icon and ends 6 before the edge: an icon 24
        // wide in a row of 200 gives x = 44 and a width of 150. Without an icon it starts at 16.
        x = 12 + icon.getWidth() + 8;
    }
    const auto caption = toggled && button.getSecondCaption().isNotEmpty() ? button.getSecondCaption() : button.getButtonText();
    const int width = button.getWidth() - x - 6;
    // A long caption takes a second line rather than shrinking beside its siblings.
    g.setFont (ThemeFonts::fitFontInLines (*themeFont (22), caption, width, (float) button.getHeight(), 2));
    // Being toggled outranks the mouse, and a pressed row drops back from the hover colour 39 to
    // the resting 36.
    g.setColour (toggled ? themeColour (52) : (over && ! down) ? themeColour (39) : themeColour (36));
    // 33 is left (1) plus vertically centred (32). The scale of 1.0 rules out squeezing, as the
    // font has already been fitted for the same two lines.
    g.drawFittedText (caption, x, 0, width, button.getHeight(), juce::Justification (33), 2, 1.0f);
}

void TorvaneTheme::paintSideNavButton (VornThemedButton& button, juce::Graphics& g) const
{
    paintSideNavContent (button, g, button.isOver(), button.isDown());
}

void TorvaneTheme::paintTooltip (juce::Component& tooltip, juce::Graphics& g, const TooltipPlacement& placement) const
{
    const auto top = skinImage ("tv_tooltip_top_png"), centre = skinImage ("tv_tooltip_center_png"),
               bottom = skinImage ("tv_tooltip_bottom_png"), arrow = skinImage ("tv_tooltip_arrow_png");
    if (! (top.isValid() && centre.isValid() && bottom.isValid() && arrow.isValid()))
        return;
    const int w = tooltip.getWidth(), h = tooltip.getHeight();
    // The arrow overlaps the bubble by one pixel, so no gap shows at the joint. With an arrow of
    // 10 in a tooltip of 60, the bubble runs from 9 to 60, or from 0 to 51 when the arrow is
    // below.
    const int bubbleTop = placement.arrowBelow ? 0 : arrow.getHeight() - 1;
    const int bubbleBottom = placement.arrowBelow ? h - arrow.getHeight() + 1 : h;
    const auto stretch = [&g, w] (const juce::Image& image, int y, int height) {
        // Stretches across but crops downwards: no more source rows are taken than are drawn, so a
        // shortened last tile isn't squashed.
        g.drawImage (image, 0, y, w, height, 0, 0, image.getWidth(), juce::jmin (height, image.getHeight()));
    };
    stretch (top, bubbleTop, top.getHeight());
    // The centre is tiled between the two caps. With caps of 8, a centre of 20 and a bubble from 9
    // to 60, one tile goes at 17 with all 20 rows and one at 37 with the 15 left before 52.
    for (int y = bubbleTop + top.getHeight(); y < bubbleBottom - bottom.getHeight(); y += centre.getHeight())
        stretch (centre, y, juce::jmin (centre.getHeight(), bubbleBottom - bottom.getHeight() - y));
    stretch (bottom, bubbleBottom - bottom.getHeight(), bottom.getHeight());
    const int arrowX = placement.arrowOffset - arrow.getWidth() / 2;
    // The flip mirrors the arrow within its own height, so it still occupies 0 to that height and
    // the translation alone sets it at the bottom edge.
    if (placement.arrowBelow)
        g.drawImageTransformed (arrow, juce::AffineTransform::verticalFlip ((float) arrow.getHeight())
                                           .translated ((float) arrowX, (float) (h - arrow.getHeight())));
    else
        drawSkinImage (g, arrow, arrowX, 0);
}

void TorvaneTheme::sizeTooltip (juce::Component& tooltip, const juce::String& text) const
{
    // Wrapped as the tooltip draws it (VornTout), by the skin's line-break rules.
    const float textHeight = VornFonts::getWrappedTextHeight (*getTooltipFont(), text, (float) juce::jmax (1, tooltip.getWidth() - 32));
    const auto arrow = skinImage ("tv_tooltip_arrow_png");
    // The width is kept, so it must be set beforehand. At 200 wide the text wraps at 168; a text
    // 30.4 high and an arrow of 10 give 31 + 32 + 10 = 73. The arrow's room is the same whether it
    // ends up above or below.
    tooltip.setSize (tooltip.getWidth(), (int) std::ceil (textHeight) + 32 + arrow.getHeight());
}

// Works in the parent's coordinates and reads the tooltip's size, so sizeTooltip() comes first.
// Without a parent nothing is adjusted and the tooltip hangs below the anchor.
TooltipPlacement TorvaneTheme::positionTooltip (juce::Component& tooltip, juce::Point<int> anchor) const
{
    TooltipPlacement placement;
    placement.x = anchor.x - 22;
    placement.y = anchor.y + 17;
    if (const auto* parent = tooltip.getParentComponent())
    {
        // Keeps 10 pixels free at the parent's right edge; the arrow takes up the shift and still
        // points at the anchor. For an anchor at 380, a parent 400 wide and a tooltip of 100, x
        // goes from 358 to 290 and the arrow offset becomes 90, and 290 + 90 is 380 again.
        const int overshoot = placement.x + tooltip.getWidth() - (parent->getWidth() - 10);
        if (overshoot > 0)
        {
            placement.x -= overshoot;
            placement.arrowOffset = 22 + overshoot;
        }
        if (placement.y + tooltip.getHeight() > parent->getHeight())
        {
            // Moves the tooltip above the anchor when it would pass the parent's lower edge. For
            // an anchor at 500, an arrow of 10 and a height of 73, it runs from 435 to 508.
            placement.y = anchor.y - 2 + skinImage ("tv_tooltip_arrow_png").getHeight() - tooltip.getHeight();
            placement.arrowBelow = true;
        }
    }
    return placement;
}

int TorvaneTheme::getFooterButtonWidth (VornThemedButton& button) const
{
    const int width = VornTheme::getFooterButtonWidth (button);
    if (dynamic_cast<VornDrawerButton*> (&button) == nullptr)
        return width;
    // Makes room for the drawer's arrow and a gap of 4 on top of the base width.
    return width + skinImage ("drawer_arrow_up_png").getWidth() + 4;
}

//==============================================================================
OrangeTheme::OrangeTheme() : OrangeTheme ("original") {}

OrangeTheme::OrangeTheme (std::string name) : VornTheme (std::move (name), nullptr)
{
    for (const auto& [number, font] : commonFonts)
        setFont (number, ThemeFonts::shared (font));
    constexpr std::pair<int, Shared> own[] = { { 1, Shared::gothamBook14a }, { 2, Shared::gothamMedium14 }, { 4, Shared::gothamMedium14 },
                                               { 9, Shared::gothamBook10 },  { 10, Shared::gothamBold10 },  { 22, Shared::gothamBold16 },
                                               { 23, Shared::gothamBook14b }, { 24, Shared::gothamBook14a }, { 27, Shared::gothamBook11 } };
    // None of these numbers is in commonFonts, so nothing is set twice. 15 and 16 get no font
    // here, unlike in the other two looks.
    for (const auto& [number, font] : own)
        setFont (number, ThemeFonts::shared (font));
    setFont (11, ownFont (ThemeFonts::getFont (4, true, 10.0f)));
    setColours (orangeColours);
}

juce::Image OrangeTheme::getBodyImage() const { return skinImage ("window_body_png"); }
juce::Image OrangeTheme::getHeaderImage() const { return skinImage ("window_header_png"); }
juce::Image OrangeTheme::getHeaderShadowImage() const { return skinImage ("header_dropshadow_png"); }

//==============================================================================
ZylTheme::ZylTheme() : VornTheme ("zyl", nullptr)
{
    for (const auto& [number, font] : commonFonts)
        setFont (number, ThemeFonts::shared (font));
    for (const auto& [number, font] : condensedFonts)
        setFont (number, ThemeFonts::shared (font));
    constexpr std::pair<int, Shared> own[] = { { 10, Shared::gothamBold10 }, { 22, Shared::tradeGothicBold16 },
                                               { 24, Shared::gothamBook14a }, { 27, Shared::gothamBook11 } };
    // These four, the two tables above and the three fonts below share no number and together fill
    // 1 to 27.
    for (const auto& [number, font] : own)
        setFont (number, ThemeFonts::shared (font));
    setFont (15, ownFont (ThemeFonts::getFont (8, false, 18.0f)));
    setFont (16, ownFont (ThemeFonts::getFont (8, false, 18.0f)));
    setFont (11, ownFont (ThemeFonts::getFont (4, true, 10.0f)));
    setColours (zylColours);
}

juce::Image ZylTheme::getBodyImage() const { return skinImage ("window_body_nontab_png"); }
juce::Image ZylTheme::getHeaderImage() const { return skinImage ("zyl_window_header_png"); }
juce::Image ZylTheme::getHeaderShadowImage() const { return skinImage ("header_dropshadow_png"); }

//==============================================================================
NoDeviceTheme::NoDeviceTheme() : OrangeTheme ("nodevice")
{
    auto caption = std::make_unique<juce::Label> ("text", translate ("NoDevice::Connect your device"));
    const float height = isJapanese() ? 24.0f : 28.0f;
    // 691 leaves 15 pixels at either side of the 721 in which the caption is centred below. The
    // height asked for is also the limit.
    const auto font = ThemeFonts::fitFontLimited (ThemeFonts::getFont (11, false, height), caption->getText(), 691, height, 0);
    caption->setFont (font);
    caption->setColour (juce::Label::textColourId, juce::Colour (38, 38, 38));
    // The label is only 2 pixels wider than its text, so the default border would leave the text
    // too little room.
    caption->setBorderSize ({});
    caption->setJustificationType (juce::Justification::centred);
    const int width = font.getStringWidth (caption->getText()) + 2;
    // A text 300 wide gives a label of 302 at x = 209, the half pixel being dropped.
    caption->setBounds ((721 - width) / 2, 357, width, (int) std::ceil (font.getHeight()));
    // Comes last, since the pointer is empty after the move.
    setCaptionComponent (std::move (caption));
}

namespace
{
constexpr const char* noDeviceBody = "bands_body_png";
constexpr const char* noDeviceHeader = "no_device_window_header_png";
} // namespace

juce::Image NoDeviceTheme::getBodyImage() const { return skinImage (noDeviceBody); }
juce::Image NoDeviceTheme::getHeaderImage() const { return skinImage (noDeviceHeader); }

void NoDeviceTheme::decodeArt()
{
    // Goes by the same two constants as getHeaderImage() and getBodyImage(), so all three stay in
    // step when an image is renamed. The returned images are dropped.
    for (const char* name : { noDeviceHeader, noDeviceBody })
        skinImage (name);
}
} // namespace Linkora
