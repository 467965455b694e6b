#pragma once

#include "TorvaneDevice.h"

namespace Linkora
{
/** Adds the second-generation band's PIN and goal celebration. */
class OstrelDevice : public TorvaneDevice
{
public:
    explicit OstrelDevice (Device* device);

    juce::String getPin() const;
    /** "device.goal-celebration": any value but 0 is stored as 1. */
    unsigned int getGoalCelebration() const override;
    bool setGoalCelebration (unsigned int value) override;

    /** A new second-generation band loops through item 6 until the user chooses others. */
    juce::Array<int> getDefaultDisplayLoop() const override { return { 6 }; }
};
} // namespace Linkora
