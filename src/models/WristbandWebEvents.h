#pragma once

#include "WristbandStyle.h"
#include "core/RetryBackoff.h"
#include "web/TorvaneWebRecords.h"

#include <json/json.h>
#include <juce_core/juce_core.h>
#include <vector>

namespace Linkora
{
class Device;
class TorvaneAccessTokens;
class TorvaneWebManager;
class WristbandGoals;
class WristbandProfileSync;

/**
    The web check of a band in registration: until the band has its identity it asks the
    service for one; afterwards it fetches the band's pending web events, handles each and
    acknowledges it. The event "setup_complete" finishes the set-up: goals and band name
    from its payload, a fresh token pair, display units, preferences and the profile, and
    the imprint state 100.

    An event that can never be handled (an unknown type) is logged and acknowledged, so that
    it does not hold up the events behind it; one whose handling failed on the way (no token,
    no profile) is not acknowledged, and the service offers it again on the next check.

    Message thread only; 4 while a routine waits, 0 when done; an exception resets it.
*/
class WristbandWebEvents
{
public:
    WristbandWebEvents (Device& band, TorvaneWebManager& webManager, TorvaneAccessTokens& tokens, WristbandProfileSync& profile,
                        WristbandGoals& goals, const WristbandStyle& style);

    /** One web check. `lastCheckTime` gets the millisecond counter once the events were
        fetched; `changed` always ends false (the event handling refreshes on its own). */
    int checkWebForChangesProtoThread (bool& changed, juce::uint32& lastCheckTime);
    /** After a check whose answer could not be used (refused, unreadable, unsuccessful), the
        next one waits a growing delay instead of the usual interval. */
    bool isWaitingAfterFailedCheck (juce::uint32 now) const noexcept { return m_failedChecks.isWaiting (now); }
    /** Handles one event (read only). */
    int processWebEventProtoThread (const Json::Value& event);

    /** What became of the last event handled. */
    enum class EventOutcome
    {
        handled,     // done: acknowledge it
        dropped,     // can never be handled: acknowledge it so it stops blocking
        interrupted  // the band went during the handling: leave it for the next check
    };
    EventOutcome getLastOutcome() const noexcept { return m_outcome; }

    /** The second band's discovery token: the first 6 bytes of the MD5 digest of the PIN's
        UTF-8 bytes, appended to `out`. False (nothing appended) without a PIN. */
    static bool hashPin (const juce::String& pin, std::vector<juce::uint8>& out);
    /** A fresh pairing key for the second band's radio: 16 bytes from the system's random
        source, new for every pairing; empty when the source fails (nothing weaker is used). */
    static std::vector<juce::uint8> makeAuthenticationKey();

    enum WaitPoint
    {
        waitAcquireIdentity = 110,
        waitEvents = 120,
        waitEvent = 130,
        waitAck = 140,
        waitToken = 210,
        waitCpc = 220,
        waitPreferences = 230,
        waitProfile = 240,
        waitBandName = 250
    };

private:
    /** The event fetch; the check time is taken also when it throws. */
    int fetchEvents (juce::uint32& lastCheckTime);
    juce::String text (const char* tail) const;
    void applyPayloadGoals (const Json::Value& payload);
    void prepareBluetoothPairing();

    Device& m_band;
    TorvaneWebManager& m_webManager;
    TorvaneAccessTokens& m_tokens;
    WristbandProfileSync& m_profile;
    WristbandGoals& m_goals;
    const WristbandStyle& m_style;

    int m_checkState = 0, m_eventState = 0;
    bool m_ok = false, m_failed = false;
    Json::Value m_response;
    bool m_responseParsed = false;
    Json::Value m_events;
    Json::ArrayIndex m_index = 0, m_count = 0;
    juce::String m_eventId;
    EventOutcome m_outcome = EventOutcome::handled;
    TokenAnswer m_token;
    WebProfile m_profileRecord;
    juce::uint32 m_changeMask = 0;
    RetryBackoff m_failedChecks;

    JUCE_DECLARE_NON_COPYABLE (WristbandWebEvents)
};
} // namespace Linkora
