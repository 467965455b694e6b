#pragma once

#include "core/LinkoraError.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

namespace Linkora
{
class Device;
class Modal;

/**
    The shared boxes that the main window asks for, each over `owner` and about the device
    attached (null: none): a new one is one class in this folder and one line below.
    Message thread.
*/
class WindowBoxes
{
public:
    /** The alert for an error pair; null for an error no alert speaks of. */
    static std::unique_ptr<Modal> makeErrorAlert (Device* device, LinkoraError error);
    /** An alert whose texts may be message keys (translated; other texts shown as they are);
        the error pair decides REPORT and HELP. */
    static std::unique_ptr<Modal> makeAlert (juce::Component* owner, Device* device, const juce::String& text,
                                             const juce::String& otherButton, const juce::String& rightmostButton,
                                             LinkoraError error, bool closeOnDeviceChange);
    static std::unique_ptr<Modal> makeMultipleDevicesBox (juce::Component* owner);
    /** The plain about box, filled. */
    static std::unique_ptr<Modal> makeVersionBox (juce::Component* owner);
    /** The question before a factory reset; a charger's (`resetsSensors`) resets its pucks. */
    static std::unique_ptr<Modal> makeFactoryResetAlert (Device* device, bool resetsSensors);
    /** Runs the error-report box for no particular error, in its own modal loop. */
    static void runReportBox (juce::Component* owner);
};
} // namespace Linkora
