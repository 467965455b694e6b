#pragma once

#include "ZylSensorLED.h"

namespace Linkora
{
/**
    One shoe-sensor puck of the charger with its status LED, as a button: a click on the puck
    in the charger's body opens the puck's information box.

    Its display state says what the LED shows: idle (dark; its owner hides it), charging (the
    pulse of the stored charge: red below 20 %, yellow below 60 %, green below 100 %, steady
    green when full) or identify (a slow blink, while the information box is open). The owners
    change the state: the bay sets charging and idle, the information box identify.
    Message thread.
*/
class ZylSensor : public juce::ImageButton
{
public:
    enum Mode
    {
        bodyMode = 0,        // in a bay of the charger's body
        informationMode = 1  // in the information box: a wider picture, the LED moved right
    };

    enum DisplayState
    {
        idle = 0,
        charging = 1,
        identify = 2
    };

    explicit ZylSensor (int mode);
    ~ZylSensor() override;

    /** Stores a new charge (clamped to 0..100); while charging, a changed level picks the
        LED's animation again. */
    void setBattery (int level);
    /** Picks the animation for the level and starts it (the same one restarts). */
    void showBatteryAnimation (int level);

    /** Charging: the LED follows the stored level (none stored yet counts as 0). */
    void startCharging();
    /** Idle: the LED stops and the stored level is forgotten. */
    void goIdle();
    /** Identify: the LED blinks. */
    void startIdentify();

    int getDisplayState() const noexcept { return m_displayState; }
    int getBatteryLevel() const noexcept { return m_batteryLevel; }
    ZylSensorLED& getLed() noexcept { return m_led; }

private:
    int m_displayState = idle;
    int m_batteryLevel = -1;
    ZylSensorLED m_led;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZylSensor)
};
} // namespace Linkora
