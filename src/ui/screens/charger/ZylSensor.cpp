#include "ZylSensor.h"

#include "ui/toolkit/SkinPainting.h"

namespace Linkora
{
ZylSensor::ZylSensor (int mode) : juce::ImageButton ("zyl-sensor")
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto picture = skinImage (mode == informationMode ? "zyl_sensor_info_png" : "zyl_sensor_png");
    // The same picture in every state, at full opacity, without an overlay colour.
    setImages (false, false, true, picture, 1.0f, {}, picture, 1.0f, {}, picture, 1.0f, {});
    if (picture.isValid())
        setSize (picture.getWidth(), picture.getHeight());

    const auto puck = skinImage ("zyl_sensor_png");
    m_led.setBounds (mode == informationMode ? 10 : 0, 0, puck.getWidth(), puck.getHeight());
    m_led.setAlwaysOnTop (true);
    addAndMakeVisible (m_led);
}

ZylSensor::~ZylSensor()
{
    m_led.getInner().stop();
}

void ZylSensor::setBattery (int level)
{
    level = juce::jlimit (0, 100, level);
    if (level == m_batteryLevel)
        return;
    m_batteryLevel = level;
    if (m_displayState == charging)
        showBatteryAnimation (level);
}

void ZylSensor::showBatteryAnimation (int level)
{
    m_led.setLedAnimation (LedAnimation::get (LedAnimation::keyForLevel (level)));
}

void ZylSensor::startCharging()
{
    m_displayState = charging;
    // After idle no level is stored: the red pulse starts, and the bay's next reading moves it.
    const int level = juce::jmax (0, m_batteryLevel);
    m_batteryLevel = -1;
    setBattery (level);
}

void ZylSensor::goIdle()
{
    m_displayState = idle;
    m_led.clear();
    m_batteryLevel = -1;
}

void ZylSensor::startIdentify()
{
    m_displayState = identify;
    m_led.setLedAnimation (LedAnimation::get (LedAnimation::identifyBlink));
}
} // namespace Linkora
