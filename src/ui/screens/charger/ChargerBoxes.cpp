/*
 * Makes the charger's boxes and body behind their base types, answering null where a box does not
 * apply.
 */
#include "ChargerBoxes.h"
#include "ChargerScreens.h"
#include "ZylBody.h"
#include "ZylVersionBox.h"
#include "ZylWelcomeBox.h"

namespace Linkora
{
std::unique_ptr<Modal> ChargerBoxes::makeVersionBox (juce::Component* owner, Device* device)
{
    if (ChargerScreens::asCharger (device) == nullptr)
        return nullptr;
    auto box = std::make_unique<ZylVersionBox> (owner, device);
    box->buildContents();
    return box;
}

std::unique_ptr<Modal> ChargerBoxes::makeWelcomeBox (juce::Component* owner, Device* charger)
{
    // The null test must come first, as shouldGreet is given the dereferenced device. A null
    // answer means that there is no box to run.
    if (charger == nullptr || ! ZylWelcomeBox::shouldGreet (*charger))
        return nullptr;
    return std::make_unique<ZylWelcomeBox> (owner);
}

void ChargerBoxes::markPucksGreeted (Device* charger)
{
    if (charger != nullptr)
        ZylWelcomeBox::markGreeted (*charger);
}

std::unique_ptr<BodyComponent> ChargerBoxes::makeBody (const VornTheme* theme)
{
    return std::make_unique<ZylBody> (theme);
}
} // namespace Linkora
