#pragma once

#include "Device.h"
#include "core/RetryBackoff.h"

#include <functional>

namespace Linkora
{
/**
    The common base of the shoe-sensor band and the GPS watch: the periodic web check.

    While such a device is attached, the controller asks it on every tick whether a check is
    due and then runs checkWebForChangesProtoThread. The check notices when the user has
    linked the device to a member account on the web side (the display name turns non-empty)
    and then fetches the user's records. After each check the controller calls
    configureNextWebCheck, which keeps a check every checkIntervalMs for as long as the user
    has no display name, and stops once a name exists or when only one check was scheduled.

    Every PIN request of the device counts, whichever routine makes it (its sync's member
    check, the new-device pass, a web check, a browser launch): one that got no PIN (the
    service refused or answered nonsense) makes the device's next PIN request and its next
    check wait a growing delay instead of the interval, and one that got a PIN ends the wait.
    Without that, a unit whose sync had just been refused asked again a second later from the
    new-device pass and once more from the first check.

    Message thread only.
*/
class SportDevice : public Device
{
public:
    /** Time between two web checks. */
    static constexpr juce::uint32 checkIntervalMs = 2000;

    explicit SportDevice (VornDevice_I* pluginDevice);

    /** Checks on, for one check only, due at once. */
    void scheduleWebCheck() override;
    /** Checks on, repeating, due at once; still held back by a wait after a failed PIN request. */
    void startWebChecks() override;
    /** Checks off. */
    void stopWebChecks() override;
    /** True when checks are on and checkIntervalMs have passed since the last check ended
        (or, after a PIN request that got none, its back-off). */
    bool isWebCheckDue() override;
    /** After a check: keeps repeating checks on while the user has no display name, else
        turns checks off (always after a single scheduled check). */
    void configureNextWebCheck() override;

    /** The device's PIN request (the model's requestPinProtoThread): not sent while the wait
        after a failed one runs, when it ends at once with `success` false; its outcome starts
        or ends that wait. */
    int getPinProtoThread (int which, bool& success, juce::String& pin) final;
    /** A PIN request that the model made by itself (its sync's member check) ended, with a
        PIN or without one. */
    void notePinOutcome (bool gotPin);
    /** The user asked: the next PIN request and web check go at once (a failure after it
        still waits longer than the last). */
    void endPinRequestWait() override { m_failedPins.endWait(); }

    /** Runs the PIN request (filling `pin`; its success flag is `changed`) and, when the
        user's display name appeared during it, the model's user-records routine with that PIN.
        Answers 4 while either runs, 0 when done. Its state is the process's one web check:
        one device is checked at a time. */
    int checkWebForChangesProtoThread (juce::String& pin, bool& changed) override;
    /** Nothing on the computer is derived from these devices' data: done at once. */
    int rebuildDesktopDataProtoThread() override;

protected:
    /** The model's own PIN request: a routine that answers 0 when done, with `success` and
        `pin` filled. Called through getPinProtoThread only. */
    virtual int requestPinProtoThread (int which, bool& success, juce::String& pin) = 0;

    /** The millisecond clock the checks are timed by (the JUCE millisecond counter unless a
        test replaces it). */
    using Clock = std::function<juce::uint32()>;
    void setClock (Clock clock) { m_clock = std::move (clock); }

private:
    juce::uint32 now() const { return m_clock(); }

    Clock m_clock { [] { return juce::Time::getMillisecondCounter(); } };
    bool m_checksEnabled = false;
    bool m_singleCheck = false;
    /** After a PIN request that got none: the device's next one and its checks wait. */
    RetryBackoff m_failedPins;
    bool m_pinRequestRunning = false;
    juce::uint32 m_lastCheckTime = 0;

    JUCE_DECLARE_NON_COPYABLE (SportDevice)
};
} // namespace Linkora
