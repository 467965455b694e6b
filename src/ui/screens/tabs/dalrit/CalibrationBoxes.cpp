/*
 * Builds the one-box calibration and its congratulations, each owned by the caller. The device
 * decides whether a box is made and is not passed on to it.
 */
#include "CalibrationBoxes.h"
#include "CalibrationPopupStep1.h"
#include "CalibrationPopupStep2.h"

namespace Linkora
{
std::unique_ptr<Modal> CalibrationBoxes::makeCalibrationBox (juce::Component* owner, Device* device)
{
    if (device == nullptr)
        return nullptr;
    return std::make_unique<CalibrationPopupStep1> (owner);
}

std::unique_ptr<Modal> CalibrationBoxes::makeCongratulations (juce::Component* owner, Device* device)
{
    if (device == nullptr)
        return nullptr;
    return std::make_unique<CalibrationPopupStep2> (owner);
}
} // namespace Linkora
