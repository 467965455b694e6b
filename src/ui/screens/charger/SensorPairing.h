#pragma once

#include "devices/Device.h"
#include "devices/VornObjectPtr.h"
#include "web/WebManager.h"

#include <functional>
#include <memory>

namespace Linkora
{
/**
    Links the charger's pucks to the member's account: gets a PIN, opens the member site's page
    for it in the browser, asks every two seconds whether the member has confirmed the PIN
    there, fetches the PIN's hash, writes it to the charger as the sensors' user id and waits
    until the charger reports the sensors paired. Three minutes at most.

    One object is one pairing: the version box makes a new one for each PAIR and deletes it with
    itself, so a pairing never resumes another's wait, and deleting it cancels its web requests
    (they belong to its own web manager). It is stepped from the box's poller and never blocks:
    the browser token, too, is fetched as a routine.

    Message thread.
*/
class SensorPairing
{
public:
    /** How long a pairing may take, and how often the PIN's status is asked for. */
    static constexpr juce::uint32 timeLimitMs = 180000;
    static constexpr juce::uint32 pinPollMs = 2000;

    /** Where the routine waits (0: idle). */
    enum WaitPoint
    {
        idle = 0,
        waitVerifiedUser = 1,
        waitToken = 2,
        waitPause = 3,
        waitPinStatus = 4,
        waitHash = 5,
        waitPaired = 6
    };

    /** `device` is the charger; `clock` a millisecond counter (tests give their own). */
    SensorPairing (Device& device, std::function<juce::uint32()> clock = {});
    ~SensorPairing();

    /** One step: true while the pairing goes on. When it ends, sensorsPaired(), timedOut(),
        internetError() and pageNotOpened() say how; a charger that went ends it with none of
        them set. A step that arrives while another runs (a web call may run
        the message loop) does nothing and answers true. */
    bool step();

    /** The routine itself: non-zero while it runs (4 while a web routine runs, 2 while it
        waits for time or for the charger), 0 when it ended. */
    int imprintSensorsProtoThread();

    bool sensorsPaired() const noexcept { return m_sensorsPaired; }
    bool internetError() const noexcept { return m_internetError; }
    bool timedOut() const noexcept { return m_timedOut; }
    /** The member's page could not be opened: no browser could be started. */
    bool pageNotOpened() const noexcept { return m_pageNotOpened; }
    /** The member's address, known once the PIN is confirmed. */
    const juce::String& getEmail() const noexcept { return m_email; }
    const juce::String& getPin() const noexcept { return m_pin; }
    int getWaitPoint() const noexcept { return m_state; }

    WebManager& getWebManager() noexcept { return m_web; }

private:
    class DeviceMember;
    juce::uint32 now() const { return m_clock(); }
    /** Ends the routine with an internet error; answers 0. */
    int failWithInternetError();

    VornObjectPtr<Device> m_device;
    std::function<juce::uint32()> m_clock;
    WebManager m_web { "sd" };
    std::unique_ptr<DeviceMember> m_member;

    int m_state = idle;
    bool m_stepping = false;
    juce::uint32 m_startTime = 0;
    bool m_sensorsPaired = false, m_internetError = false, m_timedOut = false, m_pageNotOpened = false;
    bool m_confirmed = false, m_failed = false, m_ok = false;
    juce::String m_pin, m_pinAsked, m_token, m_email;
    juce::uint32 m_nextPoll = 0;
    std::unique_ptr<juce::XmlElement> m_answer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SensorPairing)
};
} // namespace Linkora
