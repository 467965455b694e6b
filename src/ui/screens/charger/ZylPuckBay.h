#pragma once

#include "ZylSensor.h"
#include "ui/toolkit/ImageComponent.h"

namespace Linkora
{
/**
    One bay of the charger's body: the charger's picture, and beside it either the text that
    asks for a puck or the puck's battery picture and percentage, with the puck and its LED.
    A bay is absent (the text shown) or present (the puck shown) and moves between the two
    only through setBattery. Message thread.
*/
class ZylPuckBay : public juce::Component
{
public:
    explicit ZylPuckBay (int bayIndex);
    ~ZylPuckBay() override;

    /** Null: no ready puck in the bay. Otherwise the puck's charge in percent. */
    void setBattery (const int* percent);

    /** The battery picture's index (0 to 4) for a charge. */
    static int batteryImageIndex (int percent) noexcept;

    int getBayIndex() const noexcept { return m_bayIndex; }
    bool isPresent() const noexcept { return m_present; }
    ZylSensor& getPuck() noexcept { return m_puck; }
    const juce::Label& getPercentLabel() const noexcept { return m_percent; }
    const juce::Label& getInsertLabel() const noexcept { return m_insert; }
    const ImageComponent& getBatteryImage() const noexcept { return m_battery; }
    int getBatteryImageIndex() const noexcept { return m_lastImageIndex; }

private:
    static const juce::Array<juce::Image>& batteryImages();

    const int m_bayIndex;
    bool m_present = false;
    int m_lastBattery = -1;
    int m_lastImageIndex = -1;
    ImageComponent m_charger { juce::Image() };
    ZylSensor m_puck { ZylSensor::bodyMode };
    ImageComponent m_battery { juce::Image() };
    juce::Label m_percent { "pct", "100%" };
    juce::Label m_insert { "insert" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZylPuckBay)
};
} // namespace Linkora
