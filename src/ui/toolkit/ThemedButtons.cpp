#include "ThemedButtons.h"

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
    if (theme == m_theme)
        return;
    m_theme = theme;
    if (m_theme != nullptr)
        m_theme->applyButtonTexts (*this);
    repaint();
}

void VornThemedButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    if (m_theme != nullptr)
        m_theme->paintButton (*this, g, over, down);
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
    m_theme = theme;
    if (m_theme != nullptr)
        m_theme->sizeSideNavButton (*this);
    repaint();
}

void ThemedSideNavButton::paintButton (juce::Graphics& g, bool, bool)
{
    if (m_theme != nullptr)
        m_theme->paintSideNavButton (*this, g);
}
} // namespace Linkora
