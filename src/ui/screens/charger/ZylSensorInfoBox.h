#pragma once

#include "ZylSensor.h"
#include "devices/ChargerPoller.h"
#include "ui/toolkit/ModalBox.h"

namespace Linkora
{
class Device;

/**
    The information box of one puck, opened by a click on it: the puck's firmware version and
    serial number, with OK. While it is open the puck's LED blinks, on screen and on the puck
    itself (the charger's identify request), so the user sees which puck is meant; it closes by
    itself when that puck leaves the charger or the charger goes.

    Result: rightmostButton (2) for OK, Alt+F4 or the puck gone; deviceListChanged (4) when
    the device list changes. Message thread.
*/
class ZylSensorInfoBox : public ModalBox, public juce::KeyListener, private ChargerPollerListener
{
public:
    static constexpr int pollPeriodMs = 500;

    /** The identify requests a puck takes. */
    enum IdentifyMode
    {
        identifyOff = 0,   // "identify_off"
        identifyStop = 1,  // "identify_stop"
        identifyBlink = 2  // "identify"
    };

    ZylSensorInfoBox (juce::Component* owner, int bayIndex, const juce::String& version, const juce::String& serial);
    ~ZylSensorInfoBox() override;

    /** Writes the puck's identify request; another mode writes nothing. */
    static void setIdentify (Device& device, int bayIndex, int mode);

    const juce::Label& getTitleLabel() const noexcept { return m_title; }
    const juce::Label& getFirmwareLabel() const noexcept { return m_firmware; }
    const juce::Label& getSerialLabel() const noexcept { return m_serial; }
    ZylSensor& getPuck() noexcept { return m_puck; }
    ChargerPoller& getPoller() noexcept { return m_poller; }

    void paintContent (juce::Graphics&) override {}
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    using ModalBox::keyPressed;

private:
    void sensorStatus (unsigned int docked, unsigned int ready) override;
    /** Ends the box with `result` when it runs. */
    void close (int result);

    const juce::uint8 m_bayMask;
    const int m_bayIndex;
    ChargerPoller m_poller;
    ZylSensor m_puck { ZylSensor::informationMode };
    juce::Label m_title, m_firmware, m_serial;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZylSensorInfoBox)
};
} // namespace Linkora
