#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

namespace Linkora
{
class Device;
class Modal;

/**
    The calibration's boxes that the main window asks for, for the shoe-sensor unit attached:
    a new box of the calibration's is one class here and one line below. Each takes its sensor
    from the calibration manager, which lists the attached unit's. Message thread.
*/
class CalibrationBoxes
{
public:
    /** The calibration in one box, for the one sensor that wants it; null without a device. */
    static std::unique_ptr<Modal> makeCalibrationBox (juce::Component* owner, Device* device);
    /** The congratulations once that box was applied; null without a device. */
    static std::unique_ptr<Modal> makeCongratulations (juce::Component* owner, Device* device);
};
} // namespace Linkora
