/*
 * Buttons that keep a pointer to a theme and leave painting, texts and sizing to it. A null
 * pointer stands for the default theme, which is looked up at each use. Binding applies texts or
 * size at once, while painting asks the theme every time.
 */
#include "ThemedButtons.h"

#include "ThemeRegistry.h"
#include "VornTheme.h"
#include "core/Language.h"

namespace Linkora
{
VornThemedButton::VornThemedButton (const VornTheme* theme, const juce::String& name, const juce::String& caption,
                                    const juce::String& secondCaption)
    : juce::Button (name), m_secondCaption (secondCaption)
{
    setButtonText (caption);
    setTheme (theme);
}

void VornThemedButton::setTheme (const VornTheme* theme)
{
    // A null theme on a new button also stops here, since m_theme starts as null; VornDrawerButton
    // relies on this to put off the texts until it can toggle.
    if (theme == m_theme)
        return;
    m_theme = theme;
    getTheme().applyButtonTexts (*this);
    repaint();
}

const VornTheme& VornThemedButton::getTheme() const { return themeOrDefault (m_theme); }

void VornThemedButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    getTheme().paintButton (*this, g, over, down);
}

VornDrawerButton::VornDrawerButton (const juce::String& name, const VornTheme* theme)
    : VornFooterButton (nullptr, name, {}, {})
{
    // Toggling first, so that the theme gives the drawer its toggled caption too.
    setClickingTogglesState (true);
    setTheme (theme);
}

ThemedSideNavButton::ThemedSideNavButton (const juce::String& messageKey, const VornTheme* theme)
    : VornThemedButton (nullptr, messageKey, translate (messageKey.toRawUTF8()), translate (messageKey.toRawUTF8()))
{
    setWantsKeyboardFocus (false);
    applyTheme (theme);
}

void ThemedSideNavButton::applyTheme (const VornTheme* theme)
{
    // Set directly rather than through setTheme(), which would skip a null or repeated theme and
    // apply the button texts. The constructor needs the sizing even for null.
    m_theme = theme;
    getTheme().sizeSideNavButton (*this);
    repaint();
}

void ThemedSideNavButton::paintButton (juce::Graphics& g, bool, bool)
{
    getTheme().paintSideNavButton (*this, g);
}
} // namespace Linkora
