#include "ImprintMenuHotSpot.h"

namespace Linkora
{
ImprintMenuHotSpot::ImprintMenuHotSpot (std::function<void()> openProgramMenu) : m_openProgramMenu (std::move (openProgramMenu))
{
    setName ("imprint-menu");
}

bool ImprintMenuHotSpot::takesPressUnderBox (juce::Point<int>, const juce::ModifierKeys& buttons) const
{
    // Only the program's menu: the set-up menu acts on the band, and a box is up.
    return buttons.isPopupMenu();
}

void ImprintMenuHotSpot::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        // Never the button's own press: no click follows when the button is let go.
        if (m_openProgramMenu)
            m_openProgramMenu();
        return;
    }
    InvisibleButton::mouseDown (e);
}
} // namespace Linkora
