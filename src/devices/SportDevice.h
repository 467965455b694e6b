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
    A check that got no PIN (the service refused or answered nonsense) makes the next one
    wait a growing delay instead of the interval.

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
    /** Checks on, repeating, due at once. */
    void startWebChecks() override;
    /** Checks off. */
    void stopWebChecks() override;
    /** True when checks are on and checkIntervalMs have passed since the last check ended
        (or, after a check that got no PIN, its back-off). */
    bool isWebCheckDue() override;
    /** After a check: keeps repeating checks on while the user has no display name, else
        turns checks off (always after a single scheduled check). */
    void configureNextWebCheck() override;

    /** Runs the model's PIN routine (filling `pin`; its success flag is `changed`) and, when the
        user's display name appeared during it, the model's user-records routine with that PIN.
        Answers 4 while either runs, 0 when done. Its state is the process's one web check:
        one device is checked at a time. */
    int checkWebForChangesProtoThread (juce::String& pin, bool& changed) override;
    /** Nothing on the computer is derived from these devices' data: done at once. */
    int rebuildDesktopDataProtoThread() override;

protected:
    /** The millisecond clock the checks are timed by (the JUCE millisecond counter unless a
        test replaces it). */
    using Clock = std::function<juce::uint32()>;
    void setClock (Clock clock) { m_clock = std::move (clock); }

private:
    juce::uint32 now() const { return m_clock(); }

    Clock m_clock { [] { return juce::Time::getMillisecondCounter(); } };
    bool m_checksEnabled = false;
    bool m_singleCheck = false;
    RetryBackoff m_failedChecks;
    juce::uint32 m_lastCheckTime = 0;

    JUCE_DECLARE_NON_COPYABLE (SportDevice)
};
} // namespace Linkora
