/*
 * Supplies the default behaviour bodies inherit: lookup by component name, keyboard focus, and
 * popups placed by the theme, with the default theme standing in when none is set.
 */
#include "BodyComponent.h"

#include "ThemeRegistry.h"
#include "VornTheme.h"

namespace Linkora
{
const VornTheme& BodyComponent::getTheme() const { return themeOrDefault (m_theme); }

std::string BodyComponent::getBodyName() const { return getName().toStdString(); }

BodyComponent* BodyComponent::findBody (const juce::String& name) { return getName() == name ? this : nullptr; }

void BodyComponent::grabFocus() { grabKeyboardFocus(); }

bool BodyComponent::offerSituationReport (const SitRep&) { return false; }

void BodyComponent::showPopup (juce::Component* popup, juce::Component* anchor)
{
    if (popup == nullptr)
        return;
    // The anchor's position in the popup's parent, where the theme measures from.
    juce::Point<int> anchorPoint;
    // The anchor may sit in another branch of the component tree, so its origin is converted to
    // the popup's parent; a popup without a parent gets the anchor's position within the anchor's
    // own parent.
    if (anchor != nullptr)
        anchorPoint = popup->getParentComponent() != nullptr ? popup->getParentComponent()->getLocalPoint (anchor, juce::Point<int>())
                                                             : anchor->getPosition();
    const auto placement = getTheme().positionTooltip (*popup, anchorPoint);
    popup->setTopLeftPosition (placement.x, placement.y);
    popup->setVisible (true);
    // Passing false raises the popup without taking the keyboard focus.
    popup->toFront (false);
}

void BodyComponent::hidePopup (juce::Component* popup)
{
    if (popup != nullptr)
        popup->setVisible (false);
}
} // namespace Linkora
