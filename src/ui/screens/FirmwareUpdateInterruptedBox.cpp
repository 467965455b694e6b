/*
 * Hands the owner and text key to VornAlertBox with QUIT as the sole button.
 */
#include "FirmwareUpdateInterruptedBox.h"

namespace Linkora
{
FirmwareUpdateInterruptedBox::FirmwareUpdateInterruptedBox (juce::Component* owner, const juce::String& textKey)
    : VornAlertBox (owner, textKey, { "ButtonText::QUIT" }, true)
{
}
} // namespace Linkora
