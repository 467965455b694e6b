/*
 * Runs one pairing as a routine that is resumed step by step. step handles re-entry, a vanished
 * charger and the time limit, and otherwise lets imprintSensorsProtoThread go on from the wait
 * point in m_state. What must outlast a wait is kept in members, since the routine returns to its
 * caller while it waits. The outcome is left in flags, which the owner reads once step answers
 * false.
 */
#include "SensorPairing.h"

#include "core/LinkoraException.h"
#include "core/Log.h"
#include "core/ResumableRoutine.h"
#include "core/WebException.h"
#include "devices/AttributeKeys.h"

#include <juce_events/juce_events.h>

namespace Linkora
{
static constexpr const char* kLogSource = "ZylVersionBox";

/** The member attributes the PIN flow reads and writes, on the charger. */
class SensorPairing::DeviceMember : public WebManager::MemberAttributes
{
public:
    explicit DeviceMember (Device& device) : m_device (device) {}
    juce::String getTextAttribute (const juce::String& key) override { return m_device.getAttributeAsString (key.toRawUTF8(), {}); }
    void setTextAttribute (const juce::String& key, const juce::String& value) override
    {
        m_device.setAttributeFromString (key.toRawUTF8(), value);
    }

private:
    Device& m_device;
};

// The time limit counts from here, not from the first step.
SensorPairing::SensorPairing (Device& device, std::function<juce::uint32()> clock)
    : m_device (&device),
      m_clock (clock ? std::move (clock) : std::function<juce::uint32()> ([] { return juce::Time::getMillisecondCounter(); })),
      m_member (std::make_unique<DeviceMember> (device))
{
    JUCE_ASSERT_MESSAGE_THREAD
    m_startTime = now();
}

SensorPairing::~SensorPairing() = default;

bool SensorPairing::step()
{
    if (m_stepping)
        return true;
    // Put back on every way out, so the next step from the poller can run.
    const juce::ScopedValueSetter<bool> stepping (m_stepping, true);
    if (m_device->isDetached())
    {
        // Nothing more can be written to a charger that went: the pairing ends unpaired.
        LK_LOG (LogDebug, "pairing: the charger went, ending\n");
        m_state = idle;
        m_sensorsPaired = false;
        return false;
    }
    const int running = imprintSensorsProtoThread();
    // Unsigned subtraction stays right when the counter wraps: from 4294967280 to 16 is 32 ms. The
    // limit is tested after the routine has had its turn.
    m_timedOut = now() - m_startTime >= timeLimitMs;
    if (running != 0 && ! m_timedOut)
        return true;
    return false;
}

// m_sensorsPaired is cleared because the hash request borrows it for its own outcome. With m_state
// idle, a further call would start from the top.
int SensorPairing::failWithInternetError()
{
    m_sensorsPaired = false;
    m_internetError = true;
    m_state = idle;
    return routineDone;
}

int SensorPairing::imprintSensorsProtoThread()
{
    try
    {
        LK_ROUTINE_BEGIN (m_state);
        m_failed = false;
        m_confirmed = false;
        m_pin.clear();
        LK_LOG (LogDebug, "pairing: acquiring PIN\n");
        m_device->setAttributeFromString (Keys::pin, {});

        LK_ROUTINE_CALL (m_state, waitVerifiedUser, m_web.getVerifiedUserProtoThread (*m_member, false, m_ok, m_pin));
        if (! m_ok)
            return failWithInternetError();

        // The token comes through the routine as well: the message thread never waits for the web.
        LK_ROUTINE_CALL (m_state, waitToken, m_web.generateTokenProtoThread (m_pin, m_token, m_ok));
        // An empty token counts as a failure even when the call reports success, as the page is
        // opened with it.
        if (! m_ok || m_token.isEmpty())
            return failWithInternetError();

        // Emptied only once a token is in hand, so a failure before this point leaves both names
        // on the charger.
        m_device->setAttributeFromString (Keys::screenName, {});
        m_device->setAttributeFromString (Keys::userName, {});
        LK_LOG (LogDebug, "pairing: launching web browser\n");
        if (! m_web.launchBrowser (m_token))
        {
            // Nobody can confirm the PIN on a page that never opened: waiting three minutes
            // for it would only hold the user up. The user has been told why.
            LK_LOG (LogDebug, "pairing: no browser for the page, ending\n");
            m_pageNotOpened = true;
            m_state = idle;
            return routineDone;
        }

        // One round is a pause, a question and a look at the answer. The flags set in a round are
        // tested at the top of the next, before its pause, so a failure or a confirmation is acted
        // on without waiting two seconds more.
        for (;;)
        {
            if (m_failed)
            {
                LK_LOG (LogDebug, "pairing: marking internet error and returning\n");
                return failWithInternetError();
            }
            if (m_confirmed)
                break;
            m_nextPoll = now() + pinPollMs;
            // The signed difference survives a wrap of the counter: a pause begun at 4294966796
            // ends at 1500, the difference runs from -2000 up to 0, and a plain comparison of the
            // two times would end it at once.
            LK_ROUTINE_WAIT_UNTIL (m_state, waitPause, (juce::int32) (now() - m_nextPoll) >= 0);
            LK_LOG (LogDebug, "paring: getting verified PIN\n");
            // Keeps the PIN being asked about apart from m_pin, which goes into the same call; as
            // a member it outlasts the steps that call takes.
            m_pinAsked = m_pin;
            LK_ROUTINE_CALL (m_state, waitPinStatus, m_web.getVerifiedPinProtoThread (m_pinAsked, m_pin, m_answer, m_ok));
            // One failed question ends the pairing; there is no second try.
            if (! m_ok || m_answer == nullptr)
            {
                LK_LOG (LogDebug, "pairing: failed to get verified PIN\n");
                m_failed = true;
            }
            else
            {
                const auto status = m_answer->getChildElementAllSubText ("pinStatus", {});
                LK_LOG (LogDebug, "paring: got verified PIN: status = '%s'\n", status.toRawUTF8());
                // Matches the start of the text in either case. Another status, or an answer
                // without one, leads to a further round.
                if (status.startsWithIgnoreCase ("confirmed"))
                {
                    m_email = m_answer->getChildElementAllSubText ("email", {});
                    m_confirmed = true;
                }
            }
            m_answer.reset();
        }

        LK_LOG (LogDebug, "pairing: got confirmed PIN, fetching hash\n");
        // Here m_sensorsPaired says no more than whether the hash arrived; it is lowered again
        // below until the charger itself reports the pairing.
        LK_ROUTINE_CALL (m_state, waitHash, m_web.getPinHashProtoThread (m_pin, m_sensorsPaired));
        if (! m_sensorsPaired)
        {
            LK_LOG (LogDebug, "failed to fetch hash, marking internet error and returning\n");
            m_internetError = true;
            m_state = idle;
            return routineDone;
        }

        LK_LOG (LogDebug, "pairing: got hash, starting write to device\n");
        // Must come before the user id is written: a true left from an earlier pairing would end
        // the wait below at once.
        m_device->setAttributeFromBoolean (Keys::sensorsPaired, false);
        {
            // The inner scope ends this reference before the next wait point, where locals would
            // be lost.
            const auto& userId = m_web.getPinHashBytes();
            m_device->setAttributeFromBinary (Keys::sensorUserId, userId.data(), userId.size());
        }
        m_sensorsPaired = false;
        LK_LOG (LogDebug, "pairing: waiting for 'sensors-paired' trigger\n");

        // A failed read counts as not yet paired. This wait has no limit of its own; step ends it
        // when the three minutes are over or the charger goes.
        LK_ROUTINE_WAIT_UNTIL (m_state, waitPaired, m_device->getAttributeAsBoolean (Keys::sensorsPaired, false));
        LK_LOG (LogDebug, "pairing: got 'sensors-paired' trigger\n");
        m_sensorsPaired = true;
        LK_ROUTINE_END (m_state);
    }
    catch (WebException* thrown)
    {
        // The exceptions are thrown as pointers, so the handler takes ownership to have them
        // deleted on return.
        const std::unique_ptr<WebException> failure (thrown);
        LK_LOG (LogError, "imprintSensorsProtoThread: caught Web Exception, service id=%d, status=%d, service error=%d\n",
                failure->serviceId, failure->httpStatus, failure->serviceErrorCode);
        return failWithInternetError();
    }
    catch (LinkoraException* thrown)
    {
        const std::unique_ptr<LinkoraException> failure (thrown);
        LK_LOG (LogError, "imprintSensorsProtoThread: caught LinkoraError code=%d, subcode=%d, error='%s'\n", failure->getCode(),
                failure->getSubCode(), failure->what());
        return failWithInternetError();
    }
}
} // namespace Linkora
