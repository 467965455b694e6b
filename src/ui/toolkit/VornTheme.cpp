/*
 * Resolves a theme's numbered fonts and colours, with fallbacks, and paints its side-navigation,
 * footer and drawer buttons from the art provider's images. Named roles go through two lookup
 * tables to a number, then through the virtual themeFont or themeColour, so a subclass override
 * also reaches callers that ask by role. A themed button is first given its captions and size by
 * applyButtonTexts, then painted by paintButton or paintSideNavButton, background before text.
 * Sizing and painting share the same font choice, margins and drawer caption position, so a change
 * to one of these moves both together.
 */
#include "VornTheme.h"

#include "ThemedButtons.h"
#include "VornLookAndFeel.h"
#include "core/Language.h"

namespace Linkora
{
VornTheme::VornTheme (std::string name, std::unique_ptr<IWidgetArtProvider> artProvider)
    : m_name (std::move (name)), m_artProvider (std::move (artProvider))
{
    // The getters and painters below dereference the provider without a check, so a null one is
    // replaced here.
    if (m_artProvider == nullptr)
        m_artProvider = std::make_unique<DefaultArtProvider>();
    // Captions are translated once, here, and kept in maps keyed by button name; applyButtonTexts
    // hands out these stored strings.
    m_buttonTexts[webSiteButtonKey] = translate (webSiteButtonKey);
    m_buttonTexts["MainWindow::help"] = translate ("MainWindow::help");
    m_buttonTexts["MainWindow::drawer-button"] = translate ("ButtonText::CLOSE");
    m_toggledButtonTexts["MainWindow::drawer-button"] = translate ("MainWindow::drawer-button");
}

VornTheme::~VornTheme() = default;

//==============================================================================
const juce::Font* VornTheme::themeFont (int number) const
{
    // Debug builds stop on a number out of range; release builds clamp it, so 0 reads slot 1 and
    // 40 reads slot 27. Slot 0 of the array is unused.
    jassert (number >= 1 && number <= 27);
    const auto* font = m_fonts[(size_t) juce::jlimit (1, 27, number)];
    // The fallback calls the virtual themeFont again, so an override's font 2 is the one returned.
    if (font == nullptr && (number == 15 || number == 16))
        return themeFont (2);
    // A slot that was not set still yields a usable font from the shared registry, because callers
    // such as footerFontFor dereference the result.
    jassert (font != nullptr);
    return font != nullptr ? font : ThemeFonts::shared (ThemeFonts::Shared::gothamMedium14);
}

juce::Colour VornTheme::themeColour (int number) const
{
    // Colour 28 sits in slot 0 and 59 in slot 31, hence the subtraction before the clamp.
    jassert (number >= 28 && number <= 59);
    if (const auto& colour = m_colours[(size_t) juce::jlimit (0, 31, number - 28)])
        return *colour;
    // Unset colours follow a chain through the virtual call: 59 asks for 58, which asks for 29.
    // The chain ends there because 29 has no case of its own and drops to the black fallback if it
    // is unset too.
    switch (number)
    {
        case 56: case 58: return themeColour (29);
        case 57: return themeColour (56);
        case 59: return themeColour (58);
        default: break;
    }
    jassertfalse;  // every theme sets the others
    return juce::Colours::black;
}

// The base theme ignores the field kind and gives one colour 54; a theme whose field kinds differ
// in colour overrides this.
juce::Colour VornTheme::themeColour54 (const juce::String&) const { return themeColour (54); }

//==============================================================================
namespace
{
/** Which numbered font each named font is. The watch and shoe-sensor theme's label, small
    and title fonts are its 10, 11 and 18 pixel book faces (9, 17 and 6). */
constexpr std::pair<ThemeFontRole, int> fontRoles[] = {
    { ThemeFontRole::label, 9 },      { ThemeFontRole::small, 17 },   { ThemeFontRole::title, 6 },
    { ThemeFontRole::heading, 20 },   { ThemeFontRole::body, 1 },     { ThemeFontRole::note, 8 },
    { ThemeFontRole::value, 2 },      { ThemeFontRole::caption, 13 }, { ThemeFontRole::editor, 1 },
    { ThemeFontRole::spinField, 24 }, { ThemeFontRole::radio, 15 },   { ThemeFontRole::checkBox, 16 },
    { ThemeFontRole::tooltip, 13 },
};

/** Which numbered colour each named colour is: titles in the dark grey (28), labels in the
    text grey (29), links in the light grey (30) turning red under the mouse (45). */
constexpr std::pair<ThemeColourRole, int> colourRoles[] = {
    { ThemeColourRole::title, 28 },   { ThemeColourRole::label, 29 },    { ThemeColourRole::link, 30 },
    { ThemeColourRole::linkOver, 45 }, { ThemeColourRole::heading, 28 }, { ThemeColourRole::bodyText, 29 },
    { ThemeColourRole::note, 30 },    { ThemeColourRole::value, 28 },    { ThemeColourRole::caption, 29 },
    { ThemeColourRole::message, 45 },  { ThemeColourRole::spinField, 55 },  { ThemeColourRole::radioOff, 56 },
    { ThemeColourRole::radioOn, 57 },  { ThemeColourRole::checkBoxOff, 58 }, { ThemeColourRole::checkBoxOn, 59 },
};
} // namespace

// A linear search of the small table. A role added to the enum needs a row there, or debug builds
// assert and release builds use font 1.
int VornTheme::fontNumberOf (ThemeFontRole role)
{
    for (const auto& [named, number] : fontRoles)
        if (named == role)
            return number;
    jassertfalse;
    return 1;
}

// Works as fontNumberOf does, with colour 28 as the result for a role without a row.
int VornTheme::colourNumberOf (ThemeColourRole role)
{
    for (const auto& [named, number] : colourRoles)
        if (named == role)
            return number;
    jassertfalse;
    return 28;
}

// For example, radio maps to 15, which becomes font 2 when the theme has no font 15.
const juce::Font* VornTheme::fontFor (ThemeFontRole role) const { return themeFont (fontNumberOf (role)); }
juce::Colour VornTheme::colourFor (ThemeColourRole role) const { return themeColour (colourNumberOf (role)); }

// Keeps only the corner of the tooltip placement and drops the arrow details. With the base
// positionTooltip this is (0, 0).
juce::Point<int> VornTheme::getPopupPosition (juce::Component& popup, juce::Point<int> anchor) const
{
    const auto placement = positionTooltip (popup, anchor);
    return { placement.x, placement.y };
}

// Replaces the whole table, so a zero entry also clears a colour set earlier. Since 0 means
// "unset", fully transparent black cannot be stored as a colour.
void VornTheme::setColours (const std::array<juce::uint32, 32>& argb)
{
    for (size_t i = 0; i < argb.size(); ++i)
        m_colours[i] = argb[i] == 0 ? std::optional<juce::Colour>() : juce::Colour (argb[i]);
}

// Only the pointer is kept, so the font must outlive its use by the theme. The number is neither
// checked nor clamped here and must be 1 to 27.
void VornTheme::setFont (int number, const juce::Font* font) { m_fonts[(size_t) number] = font; }

// Each font is allocated separately, so the returned pointer stays valid when the vector grows; it
// lives as long as the theme. Pass it to setFont to give it a number.
const juce::Font* VornTheme::ownFont (juce::Font font)
{
    m_ownFonts.push_back (std::make_unique<juce::Font> (std::move (font)));
    return m_ownFonts.back().get();
}

//==============================================================================
ThreeSlice VornTheme::getFieldImages (const juce::String& kind) const { return m_artProvider->getFieldImages (kind); }
std::vector<juce::Image> VornTheme::getBatteryImages() const { return m_artProvider->getBatteryImages(); }
std::pair<juce::Image, juce::Image> VornTheme::getSpinUpImages() const { return m_artProvider->getSpinUpImages(); }
std::pair<juce::Image, juce::Image> VornTheme::getSpinDownImages() const { return m_artProvider->getSpinDownImages(); }

//==============================================================================
juce::Point<int> VornTheme::getSideNavButtonSize() const
{
    // A side-navigation button is exactly as large as its highlight image, which
    // paintSideNavHighlight draws unscaled at the origin.
    const auto highlight = skinImage ("side_nav_highlight_png");
    return { highlight.getWidth(), highlight.getHeight() };
}

bool VornTheme::sizeSideNavButton (juce::Button& button) const
{
    const auto size = getSideNavButtonSize();
    button.setSize (size.x, size.y);
    return true;
}

bool VornTheme::applyButtonTexts (VornThemedButton& button) const
{
    // Checked before anything is changed: on false the button keeps its texts and size.
    const auto footer = m_artProvider->getFooterButtonImages (button.getName());
    if (footer.empty() || ! footer.front().isValid())
        return false;
    // A button whose name is not in the map keeps the text it already has.
    const auto text = m_buttonTexts.find (button.getName());
    if (text != m_buttonTexts.end())
        button.setButtonText (text->second);
    if (button.getClickingTogglesState())
    {
        const auto toggled = m_toggledButtonTexts.find (button.getName());
        if (toggled != m_toggledButtonTexts.end())
            button.setSecondCaption (toggled->second);
    }
    // This must come after the captions are set, because the width is measured from both of them.
    button.setSize (getFooterButtonWidth (button), footer.front().getHeight());
    return true;
}

void VornTheme::paintSideNavHighlight (juce::Button& button, juce::Graphics& g) const
{
    if (button.getToggleState())
        drawSkinImage (g, skinImage ("side_nav_highlight_png"), 0, 0);
}

void VornTheme::paintFooterButton (juce::Button& button, juce::Graphics& g, bool over, bool down) const
{
    const auto images = m_artProvider->getFooterButtonImages (button.getName());
    // Three slices make one state, so fewer than six images cannot supply both the up and the
    // click set, and no frame is drawn.
    if (images.size() < 6)
        return;
    // Sets in the order up, click, over; a state without a set of its own shows the up set.
    StateSets<ThreeSlice> sets;
    sets.set (PaintState::up, { images[0], images[1], images[2] });
    sets.set (PaintState::down, { images[3], images[4], images[5] });
    if (images.size() >= 9)
        sets.set (PaintState::over, { images[6], images[7], images[8] });
    const auto state = paintStateOf (button.isEnabled(), over, down);
    paintThreeSlice (g, sets.forState (state), button.getWidth(), button.getHeight());
}

void VornTheme::paintSideNavContent (VornThemedButton& button, juce::Graphics& g, bool over, bool down) const
{
    const bool toggled = button.getToggleState();
    juce::Image icon;
    // Asking first matters: the provider may throw std::out_of_range for an unknown key, and
    // hasSideMenuIcons catches that.
    if (hasSideMenuIcons (button.getName()))
    {
        const auto icons = m_artProvider->getSideMenuIcons (button.getName());
        // The first icon is for an enabled, toggled button; a disabled one gets the second even
        // when toggled.
        icon = button.isEnabled() && toggled ? icons.first : icons.second;
    }
    const int iconWidth = icon.isValid() ? icon.getWidth() : 0;
    if (icon.isValid())
        drawSkinImage (g, icon, 7, 7);
    // With an icon 20 pixels wide the caption starts at 36 and, in a 230 pixel button, is 169
    // wide, ending 25 short of the right edge. Without an icon it has 16 pixels free on both
    // sides.
    const int x = icon.isValid() ? iconWidth + 16 : 16;
    const int width = icon.isValid() ? button.getWidth() - iconWidth - 41 : button.getWidth() - 32;
    const auto caption = toggled && button.getSecondCaption().isNotEmpty() ? button.getSecondCaption() : button.getButtonText();
    // A long caption takes a second line rather than shrinking beside its siblings.
    g.setFont (ThemeFonts::fitFontInLines (*ThemeFonts::shared (ThemeFonts::Shared::gothamBold16), caption, width,
                                           (float) button.getHeight(), 2));
    g.setColour (toggled ? VornLookAndFeel::colourTextRed : (over && ! down) ? juce::Colour (73, 72, 72) : juce::Colour (118, 118, 118));
    // Justification 33 is JUCE's left (1) plus vertically centred (32).
    g.drawFittedText (caption, x, 0, width, button.getHeight(), juce::Justification (33), 2, 1.0f);
}

// Used for measuring in getFooterButtonWidth as well as for painting, so that the width fits the
// text drawn.
const juce::Font& VornTheme::footerFontFor (const juce::Button& button) const
{
    return button.getName() == webSiteButtonKey ? *themeFont (11) : *themeFont (10);
}

void VornTheme::paintButtonText (juce::Button& button, juce::Graphics& g) const
{
    const auto& font = footerFontFor (button);
    // Centres one line of text: a 30 pixel button and a font 17.5 high give 6.25, cut to 6, and
    // the box height is rounded up to 18 so the line is not clipped.
    const int top = (int) (((float) button.getHeight() - font.getHeight()) * 0.5f);
    g.setFont (font);
    g.setColour (themeColour (29));
    g.drawFittedText (button.getButtonText(), m_footerLeftMargin, top, button.getWidth() - m_footerLeftMargin - m_footerRightMargin,
                      (int) std::ceil (font.getHeight()), juce::Justification::centredTop, 1, 0.5f);
}

void VornTheme::paintSideNavButton (VornThemedButton& button, juce::Graphics& g) const
{
    // The highlight goes first, or it would cover the icon and caption.
    paintSideNavHighlight (button, g);
    paintSideNavContent (button, g, button.isOver(), button.isDown());
}

void VornTheme::paintButton (VornThemedButton& button, juce::Graphics& g, bool over, bool down) const
{
    paintFooterButton (button, g, over, down);
    // The drawer type is tested first, so a button matching both types is painted as a drawer
    // button.
    if (dynamic_cast<VornDrawerButton*> (&button) != nullptr)
        paintDrawerButton (button, g);
    else if (dynamic_cast<VornFooterButton*> (&button) != nullptr)
        paintFooterButtonText (button, g);
    else
        paintButtonText (button, g);
}

// Treats a key the provider throws std::out_of_range for like one with an invalid first icon.
// Other exceptions pass through to the caller.
bool VornTheme::hasSideMenuIcons (const juce::String& key) const
{
    try
    {
        return m_artProvider->getSideMenuIcons (key).first.isValid();
    }
    catch (const std::out_of_range&)
    {
        return false;
    }
}

// The base theme has no tooltip bubbles: these three do nothing or return a default placement, and
// a theme with bubbles overrides them together.
void VornTheme::paintTooltip (juce::Component&, juce::Graphics&, const TooltipPlacement&) const {}
void VornTheme::sizeTooltip (juce::Component&, const juce::String&) const {}
TooltipPlacement VornTheme::positionTooltip (juce::Component&, juce::Point<int>) const { return {}; }

int VornTheme::getFooterButtonWidth (VornThemedButton& button) const
{
    const auto& font = footerFontFor (button);
    // The wider of the two captions decides, so toggling the button does not call for a new size.
    const int widest = juce::jmax (ThemeFonts::fitFont (font, button.getButtonText()).getStringWidth (button.getButtonText()),
                                   ThemeFonts::fitFont (font, button.getSecondCaption()).getStringWidth (button.getSecondCaption()));
    // The drawer's caption starts behind its arrow: the button is that much wider, or the
    // caption would be squeezed to fit.
    const int captionX = dynamic_cast<VornDrawerButton*> (&button) != nullptr ? drawerCaptionX() : m_footerLeftMargin;
    // With both margins 13 and a widest caption of 60, a plain button is 86 wide; a drawer button
    // with a 9 pixel arrow is 60 + 24 + 13 = 97.
    return widest + captionX + m_footerRightMargin;
}

int VornTheme::drawerCaptionX() const
{
    const int arrowX = m_footerLeftMargin - 6;
    const auto arrow = skinImage ("drawer_arrow_down_png");
    // Equals the larger of arrowX and 15, plus the arrow's width: margin 13 gives arrowX 7, so 8 +
    // 7 + 9 = 24 for a 9 pixel arrow. The down arrow is measured whatever the button's state, so
    // the caption does not shift when the art changes.
    return juce::jmax (0, 15 - arrowX) + arrowX + (arrow.isValid() ? arrow.getWidth() : 0);
}

void VornTheme::paintFooterButtonText (VornThemedButton& button, juce::Graphics& g) const { paintButtonText (button, g); }

void VornTheme::paintDrawerButton (VornThemedButton& button, juce::Graphics& g) const
{
    const bool toggled = button.getToggleState();
    // Disabled wins over toggled, so a disabled button shows the inactive down arrow even while
    // toggled.
    const auto arrow = skinImage (! button.isEnabled() ? "drawer_arrow_down_inactive_png"
                                  : toggled           ? "drawer_arrow_up_png"
                                                      : "drawer_arrow_down_png");
    // The arrow stands in the left margin; the caption runs from behind it to the right margin.
    const int arrowX = m_footerLeftMargin - 6;
    if (arrow.isValid())
        drawSkinImage (g, arrow, arrowX, (button.getHeight() - arrow.getHeight()) / 2);
    const int captionX = drawerCaptionX();
    // An empty second caption falls back to the button's normal text.
    const auto caption = toggled && button.getSecondCaption().isNotEmpty() ? button.getSecondCaption() : button.getButtonText();
    const auto& font = footerFontFor (button);
    g.setFont (font);
    g.setColour (button.isEnabled() ? themeColour (29) : themeColour (40));
    g.drawFittedText (caption, captionX, 0, button.getWidth() - captionX - m_footerRightMargin, button.getHeight(),
                      juce::Justification::centredLeft, 1, 0.5f);
}
} // namespace Linkora
