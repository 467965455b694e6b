/*
 * Builds a dialog button for a caption and hands its ownership to the caller.
 */
#include "BoxButtons.h"
#include "SkinnedButtons.h"

namespace Linkora
{
std::unique_ptr<juce::Button> createBoxButton (const juce::String& text)
{
    auto button = std::make_unique<VornDialogButton> (text);
    button->setWantsKeyboardFocus (false);
    return button;
}
} // namespace Linkora
