#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

namespace Linkora
{
class BodyComponent;
class Device;
class Modal;
class VornTheme;

/**
    The charger's boxes and body that the main window asks for, each made for the attached
    device: a new box of the charger's is one class here and one line below. Message thread.
*/
class ChargerBoxes
{
public:
    /** The about box with the pucks and their pairing; null for another device or none. */
    static std::unique_ptr<Modal> makeVersionBox (juce::Component* owner, Device* device);
    /** The greeting for pucks the charger holds for the first time; null when none is due. */
    static std::unique_ptr<Modal> makeWelcomeBox (juce::Component* owner, Device* charger);
    /** The charger's ready pucks have seen the greeting. */
    static void markPucksGreeted (Device* charger);
    /** The charger's body with its bays. */
    static std::unique_ptr<BodyComponent> makeBody (const VornTheme* theme);
};
} // namespace Linkora
