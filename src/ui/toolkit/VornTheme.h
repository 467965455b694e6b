#pragma once

#include "ThemeFonts.h"
#include "WidgetArtProvider.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace Linkora
{
class VornThemedButton;

/** Where a tooltip bubble goes next to its anchor, and how its arrow points. */
struct TooltipPlacement
{
    int x = 0, y = 0;
    int arrowOffset = 22;    // x of the arrow within the bubble
    bool arrowBelow = false; // the bubble stands above the anchor, its arrow at the bottom
};

/** What a screen draws a text as; each role is one of the theme's numbered fonts. */
enum class ThemeFontRole
{
    label, small, title, heading, body, note, value, caption, editor, spinField, radio, checkBox, tooltip
};

/** What a screen colours a text as; each role is one of the theme's numbered colours. */
enum class ThemeColourRole
{
    title, label, link, linkOver, heading, bodyText, note, value, caption, message,
    spinField, radioOn, radioOff, checkBoxOn, checkBoxOff
};

/**
    The appearance of a device family: fonts, colours, the body and header images, the
    widget art (through its art provider), the side-navigation layout and the painting of
    themed buttons. Themes are built once at start-up (after the fonts), shared by every
    screen and deleted at shutdown. Message thread.
*/
class VornTheme
{
public:
    /** The message key of the main window's web-site link button. */
    static constexpr const char* webSiteButtonKey = "MainWindow::web-site";

    /** A theme without an art provider gets a DefaultArtProvider. */
    VornTheme (std::string name, std::unique_ptr<IWidgetArtProvider> artProvider);
    virtual ~VornTheme();

    //==============================================================================
    /** Fonts 1 to 27, never null; the theme or the font registry owns them. 15 and 16 are
        font 2 unless the theme has its own. The themes and their tests speak of fonts by
        number; everything else asks by role (fontFor and the getters below). */
    virtual const juce::Font* themeFont (int number) const;

    /** Colours 28 to 59 (54 takes a field kind). 56 and 58 default to 29, 57 to 56, 59 to 58.
        As with the fonts, only the themes and their tests ask by number. */
    virtual juce::Colour themeColour (int number) const;
    virtual juce::Colour themeColour54 (const juce::String& fieldKind) const;

    //==============================================================================
    // The named fonts and colours the screens ask for, each one of the numbered ones above
    // (one table in VornTheme.cpp says which), so every tab reads the same names. A font is
    // never null.
    const juce::Font* fontFor (ThemeFontRole role) const;
    juce::Colour colourFor (ThemeColourRole role) const;
    /** The number of the font or colour that a role stands for. */
    static int fontNumberOf (ThemeFontRole role);
    static int colourNumberOf (ThemeColourRole role);

    const juce::Font* getLabelFont() const { return fontFor (ThemeFontRole::label); }
    const juce::Font* getSmallFont() const { return fontFor (ThemeFontRole::small); }
    const juce::Font* getTitleFont() const { return fontFor (ThemeFontRole::title); }
    const juce::Font* getHeadingFont() const { return fontFor (ThemeFontRole::heading); }
    const juce::Font* getBodyFont() const { return fontFor (ThemeFontRole::body); }
    const juce::Font* getNoteFont() const { return fontFor (ThemeFontRole::note); }
    const juce::Font* getValueFont() const { return fontFor (ThemeFontRole::value); }
    const juce::Font* getCaptionFont() const { return fontFor (ThemeFontRole::caption); }
    const juce::Font* getEditorFont() const { return fontFor (ThemeFontRole::editor); }
    const juce::Font* getSpinFieldFont() const { return fontFor (ThemeFontRole::spinField); }
    const juce::Font* getRadioFont() const { return fontFor (ThemeFontRole::radio); }
    const juce::Font* getCheckBoxFont() const { return fontFor (ThemeFontRole::checkBox); }
    const juce::Font* getTooltipFont() const { return fontFor (ThemeFontRole::tooltip); }
    juce::Colour getTitleColour() const { return colourFor (ThemeColourRole::title); }
    juce::Colour getLabelColour() const { return colourFor (ThemeColourRole::label); }
    juce::Colour getLinkColour() const { return colourFor (ThemeColourRole::link); }
    juce::Colour getLinkOverColour() const { return colourFor (ThemeColourRole::linkOver); }
    juce::Colour getHeadingColour() const { return colourFor (ThemeColourRole::heading); }
    juce::Colour getBodyTextColour() const { return colourFor (ThemeColourRole::bodyText); }
    juce::Colour getNoteColour() const { return colourFor (ThemeColourRole::note); }
    juce::Colour getValueColour() const { return colourFor (ThemeColourRole::value); }
    juce::Colour getCaptionColour() const { return colourFor (ThemeColourRole::caption); }
    juce::Colour getMessageColour() const { return colourFor (ThemeColourRole::message); }
    juce::Colour getSpinFieldColour() const { return colourFor (ThemeColourRole::spinField); }
    juce::Colour getRadioOnColour() const { return colourFor (ThemeColourRole::radioOn); }
    juce::Colour getRadioOffColour() const { return colourFor (ThemeColourRole::radioOff); }
    juce::Colour getCheckBoxOnColour() const { return colourFor (ThemeColourRole::checkBoxOn); }
    juce::Colour getCheckBoxOffColour() const { return colourFor (ThemeColourRole::checkBoxOff); }

    /** Where a tab goes in a 721 x 329 body, and the side navigation beside it. */
    juce::Rectangle<int> getTabArea() const { return getBodyBounds(); }
    juce::Rectangle<int> getSideNavArea() const { return getSideNavBounds(); }
    /** Where a popup bubble goes next to its anchor (a point in the popup's parent). */
    juce::Point<int> getPopupPosition (juce::Component& popup, juce::Point<int> anchor) const;
    /** Whether the theme has a side-menu icon for a side-navigation button (by its caption key). */
    bool hasSideNavIcon (const juce::Button& button) const { return hasSideMenuIcons (button.getName()); }

    //==============================================================================
    virtual ThreeSlice getFieldImages (const juce::String& kind) const;
    virtual std::vector<juce::Image> getBatteryImages() const;
    virtual std::pair<juce::Image, juce::Image> getSpinUpImages() const;
    virtual std::pair<juce::Image, juce::Image> getSpinDownImages() const;
    virtual juce::Image getBodyImage() const = 0;
    virtual juce::Image getHeaderImage() const = 0;
    /** Null (invalid) for themes without a shadow under the header. */
    virtual juce::Image getHeaderShadowImage() const = 0;
    virtual bool hasDevice() const { return true; }

    //==============================================================================
    virtual juce::Rectangle<int> getBodyBounds() const { return { 238, 0, 483, 329 }; }
    virtual juce::Rectangle<int> getSideNavBounds() const { return { 0, 0, 230, 329 }; }
    virtual juce::Point<int> getSideNavButtonSize() const;
    int getSideNavInset() const { return (238 - getSideNavBounds().getWidth()) / 2; }
    virtual bool sizeSideNavButton (juce::Button& button) const;

    /** Gives a themed button its texts (by its name) and its footer size; false when the
        theme has no footer images. */
    virtual bool applyButtonTexts (VornThemedButton& button) const;
    virtual void paintSideNavHighlight (juce::Button& button, juce::Graphics& g) const;
    virtual void paintFooterButton (juce::Button& button, juce::Graphics& g, bool over, bool down) const;
    virtual void paintSideNavContent (VornThemedButton& button, juce::Graphics& g, bool over, bool down) const;
    virtual void paintButtonText (juce::Button& button, juce::Graphics& g) const;
    virtual void paintSideNavButton (VornThemedButton& button, juce::Graphics& g) const;
    virtual void paintButton (VornThemedButton& button, juce::Graphics& g, bool over, bool down) const;
    virtual bool hasSideMenuIcons (const juce::String& key) const;
    virtual void paintTooltip (juce::Component& tooltip, juce::Graphics& g, const TooltipPlacement& placement) const;
    /** Sizes a tooltip bubble to its text; themes without bubbles leave it alone. */
    virtual void sizeTooltip (juce::Component& tooltip, const juce::String& text) const;
    virtual TooltipPlacement positionTooltip (juce::Component& tooltip, juce::Point<int> anchor) const;
    virtual int getFooterButtonWidth (VornThemedButton& button) const;
    virtual void paintFooterButtonText (VornThemedButton& button, juce::Graphics& g) const;
    virtual void paintDrawerButton (VornThemedButton& button, juce::Graphics& g) const;
    /** Where the drawer button's caption starts: behind the arrow in the left margin. */
    int drawerCaptionX() const;

    //==============================================================================
    const std::string& getName() const { return m_name; }
    const IWidgetArtProvider& getArtProvider() const { return *m_artProvider; }
    /** The caption the no-device screen shows over its body; null for other themes. */
    juce::Component* getCaptionComponent() const { return m_caption.get(); }

protected:
    /** Colours 28 to 59 as ARGB; 0 leaves a colour to the defaults above. */
    void setColours (const std::array<juce::uint32, 32>& argb);
    /** Font `number` of this theme (one the theme or the registry owns). */
    void setFont (int number, const juce::Font* font);
    /** Keeps a font of the theme's own and returns it. */
    const juce::Font* ownFont (juce::Font font);
    void setCaptionComponent (std::unique_ptr<juce::Component> caption) { m_caption = std::move (caption); }

    std::map<juce::String, juce::String> m_buttonTexts;         // button name -> text
    std::map<juce::String, juce::String> m_toggledButtonTexts;  // button name -> text when toggled
    int m_footerLeftMargin = 13, m_footerRightMargin = 13;

private:
    const juce::Font& footerFontFor (const juce::Button& button) const;

    std::string m_name;
    std::unique_ptr<juce::Component> m_caption;
    std::unique_ptr<IWidgetArtProvider> m_artProvider;
    std::array<const juce::Font*, 28> m_fonts {};
    std::vector<std::unique_ptr<juce::Font>> m_ownFonts;
    std::array<std::optional<juce::Colour>, 32> m_colours;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornTheme)
};
} // namespace Linkora
