#pragma once

#include "SensorPairing.h"
#include "ZylVersionSensorInfo.h"
#include "devices/ChargerPoller.h"
#include "ui/screens/boxes/VersionBox.h"

#include <array>
#include <memory>

namespace Linkora
{
/**
    The about box while the sensor-puck charger is attached: besides the charger's own lines
    it shows the firmware and serial number of each ready puck, following the pucks while it is
    open, and offers PAIR, which links the pucks to the member's account (SensorPairing). Without
    a ready puck it is the plain about box: no rows, no PAIR, no polling.

    The pairing is stepped by a timer of the box's own, so that it also ends (and the box with
    it) when the charger goes or the time runs out while the poller has no charger to read.

    A pairing ends the box with rightmostButton (2) however it ended, except when no browser
    could be started for the member's page: the user has been told so, and the box stays open
    with PAIR offered again. Once the pucks are paired, the box's closing notice is
    getPrePairConfirmationText(), which the main window shows.
    Message thread.
*/
class ZylVersionBox : public VersionBox, private ChargerPollerListener, private juce::Timer
{
public:
    static constexpr int pollPeriodMs = 500;
    static constexpr int pairingPollPeriodMs = 200;

    /** `device` is the charger; the box keeps a reference to it while it is open. */
    ZylVersionBox (juce::Component* owner, Device* device);
    ~ZylVersionBox() override;

    /** True only with the charger attached and no puck ready (also false without a device). */
    static bool noSensorReady();

    void buildContents() override;
    void buttonClicked (juce::Button* button) override;
    void resized() override;

    /** Steps the pairing and closes the box when it ended, or offers PAIR again when its page
        could not be opened (the box's timer calls it while a pairing runs; tests may too). */
    void timerCallback() override;

    /** One step of the pairing; true while it goes on. A pairing that ended is let go, and
        the box keeps how it ended. */
    bool stepPairing();

    bool isSensorsPaired() const noexcept { return m_sensorsPaired; }
    bool hasInternetError() const noexcept { return m_internetError; }
    /** The member's e-mail address, known once the PIN was confirmed. */
    const juce::String& getEmail() const noexcept { return m_email; }
    /** The confirmation naming the member's e-mail address. */
    juce::String getPrePairConfirmationText() const;
    /** After a pairing, the confirmation naming with whose account the pucks were paired. */
    juce::String getClosingNotice() const override;

    juce::Button* getPairButton() const noexcept { return m_pair.get(); }
    ZylVersionSensorInfo* getSensorRow (int bay) const noexcept { return m_rows[(size_t) bay]; }
    ChargerPoller& getPoller() noexcept { return m_poller; }
    SensorPairing* getPairing() const noexcept { return m_pairing.get(); }
    bool isPairing() const noexcept { return m_pairing != nullptr; }
    bool isPairingTimerRunning() const noexcept { return isTimerRunning(); }

    /** Replaces the clock a new pairing times itself by (tests). */
    void setPairingClock (std::function<juce::uint32()> clock) { m_pairingClock = std::move (clock); }

protected:
    void buildFirmwareLine() override;
    void buildSerialLine() override;

private:
    void sensorStatus (unsigned int docked, unsigned int ready) override;
    void startPairing();
    /** The pairing ended: the window comes forward and the box closes. */
    void finishPairing();
    /** The pairing ended before it began, its page not opened: the box goes back to how it was
        before PAIR. */
    void offerPairingAgain();
    void setPollPeriod (int periodMs);
    juce::String firmwareRowText (const juce::String& version) const;
    juce::String serialRowText (const juce::String& serial) const;

    ChargerPoller m_poller;
    int m_pollPeriodMs = pollPeriodMs;
    std::array<ZylVersionSensorInfo*, 2> m_rows { { nullptr, nullptr } };
    std::array<std::unique_ptr<ZylVersionSensorInfo>, 2> m_ownedRows;
    juce::uint8 m_lastReady = 0;
    std::unique_ptr<juce::Button> m_pair;
    juce::String m_email;
    bool m_sensorsPaired = false, m_internetError = false, m_pageNotOpened = false;
    VornObjectPtr<Device> m_device;
    std::unique_ptr<SensorPairing> m_pairing;
    std::function<juce::uint32()> m_pairingClock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZylVersionBox)
};
} // namespace Linkora
