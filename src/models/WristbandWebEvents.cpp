/*
 * Takes a band through the web side of its registration with two resumable routines, one nested in
 * the other. The outer one obtains an identity or fetches the event list, then hands the events
 * one by one to the inner one and acknowledges them according to the outcome it left. Values
 * needed after a wait are members, since locals are lost when a routine returns to its caller;
 * both routines share m_ok. Progress is kept on the band as its imprint state, which decides what
 * the next check does. An exception on the way skips the acknowledgement.
 */
#include "WristbandWebEvents.h"

#include "TorvaneAccessTokens.h"
#include "WristbandGoals.h"
#include "WristbandProfileSync.h"
#include "core/LinkoraException.h"
#include "core/Log.h"
#include "core/OutsideJson.h"
#include "core/ResumableRoutine.h"
#include "core/UserInterface.h"
#include "devices/AttributeKeys.h"
#include "devices/Device.h"
#include "devices/TorvaneDevice.h"
#include "web/TorvaneWebManager.h"

#include <openssl/evp.h>

#include <cerrno>
#include <sys/random.h>

namespace Linkora
{
static constexpr const char* kLogSource = "WristbandWebEvents";

namespace
{
    // Below 5 a check asks for an identity, from 5 to 99 it fetches events, and from 100 on it
    // ends at once. The 10 set halfway through the set-up still lies in the fetching range, so a
    // set-up that fails after it is tried again.
    constexpr unsigned int imprintIdentityObtained = 5, imprintWebSetUp = 10, imprintComplete = 100;
    constexpr int errorIdentity = 12, subCodeNoToken = 7;
    constexpr int eventServiceId = 16, profileMissingCode = 3;
    constexpr size_t discoveryTokenSize = 6, authenticationKeySize = 16;

    /** Tokens never reach the log in clear. */
    const char* presence (const juce::String& value) { return value.isEmpty() ? "(empty)" : "(withheld)"; }

    /** A goal given as a JSON integer or boolean; negative values cannot be goals. */
    bool readGoal (const Json::Value& value, unsigned int& goal)
    {
        // JsonCpp may hold a positive number as signed or unsigned, so both types are accepted.
        // Anything else, such as a missing field, a text or 2.5, returns false and leaves `goal`
        // as it was, which applyPayloadGoals relies on for its default.
        switch (value.type())
        {
            case Json::booleanValue: goal = value.asBool() ? 1u : 0u; return true;
            case Json::uintValue: goal = (unsigned int) value.asLargestUInt(); return true;
            case Json::intValue:
                if (value.asLargestInt() < 0)
                    return false;
                goal = (unsigned int) value.asLargestInt();
                return true;
            default: return false;
        }
    }
} // namespace

// All six arguments are kept as references and must outlive this object.
WristbandWebEvents::WristbandWebEvents (Device& band, TorvaneWebManager& webManager, TorvaneAccessTokens& tokens,
                                        WristbandProfileSync& profile, WristbandGoals& goals, const WristbandStyle& style)
    : m_band (band), m_webManager (webManager), m_tokens (tokens), m_profile (profile), m_goals (goals), m_style (style)
{
}

juce::String WristbandWebEvents::text (const char* tail) const
{
    return juce::String (m_style.className) + tail;
}

bool WristbandWebEvents::hashPin (const juce::String& pin, std::vector<juce::uint8>& out)
{
    if (pin.isEmpty())
        return false;
    const auto utf8 = pin.toStdString();
    unsigned char digest[EVP_MAX_MD_SIZE] = {};
    unsigned int size = 0;
    // EVP_Digest returns 1 on success. MD5 yields 16 bytes, so the size test only guards the copy
    // of the first 6; on failure `out` has not been touched.
    if (EVP_Digest (utf8.data(), utf8.size(), digest, &size, EVP_md5(), nullptr) != 1 || size < discoveryTokenSize)
        return false;
    LK_LOG (4, "Hashing PIN, length is %d\n", pin.length());
    out.insert (out.end(), digest, digest + discoveryTokenSize);
    return true;
}

//==============================================================================
int WristbandWebEvents::fetchEvents (juce::uint32& lastCheckTime)
{
    // The try block has a function of its own because C++ lets no jump enter one, while a
    // resumable routine has to get back to its wait points.
    try
    {
        return m_webManager.getEventsProtoThread (m_response, m_responseParsed, m_ok);
    }
    catch (...)
    {
        // A failed fetch still counts as a check: the service is not asked again at once.
        lastCheckTime = juce::Time::getMillisecondCounter();
        throw;
    }
}

int WristbandWebEvents::checkWebForChangesProtoThread (bool& changed, juce::uint32& lastCheckTime)
{
    LK_ROUTINE_BEGIN (m_checkState);
    // A fully imprinted band has nothing left to look for on the web.
    if (TorvaneDevice (&m_band).getImprintState() >= imprintComplete)
        goto finish;
    // `changed` serves here as the flag that the identity was obtained, and is cleared at the end.
    // Even after a success the routine finishes, so events are fetched by the next check at the
    // earliest.
    if (TorvaneDevice (&m_band).getImprintState() < imprintIdentityObtained)
    {
        LK_ROUTINE_CALL (m_checkState, waitAcquireIdentity, m_tokens.acquireDin (changed));
        if (changed)
            TorvaneDevice (&m_band).setImprintStateAndWait (imprintIdentityObtained);
        goto finish;
    }

    TorvaneAccessTokens::copyIdentityToRequests (m_band, m_webManager);
    m_tokens.requireUdi (text ("::checkWebForChangesProtoThread calling getEventsProtoThread with empty udi").toRawUTF8());
    // Cleared once before the wait. Without this an earlier check's answer could pass for the new
    // one, and clearing inside the repeated call would wipe the results on each tick.
    m_response = Json::Value();
    m_responseParsed = false;
    m_ok = false;
    LK_ROUTINE_CALL (m_checkState, waitEvents, fetchEvents (lastCheckTime));
    lastCheckTime = juce::Time::getMillisecondCounter();
    if (! m_ok)
    {
        // The back-off counts from the time just taken. A throw from fetchEvents leaves the
        // routine before this line, so it moves the check time but does not lengthen the delay.
        m_failedChecks.noteFailure (lastCheckTime);
        goto finish;
    }
    {
        // Parsed by the HTTP worker: the answer's bytes are not read here.
        const Json::Value& document = m_response;
        if (! m_responseParsed)
        {
            LK_LOG (1, "ERROR Parsing JSON, HTTP 200\n");
            m_failedChecks.noteFailure (lastCheckTime);
            goto finish;
        }
        // The order of the tests matters: JsonCpp raises an error when a list or a text is indexed
        // by name, and when an object or a list is read with asString().
        if (! document.isObject() || ! document["status"].isString() || document["status"].asString() != "success")
        {
            LK_LOG (2, "Received unsuccessful event\n");
            m_failedChecks.noteFailure (lastCheckTime);
            goto finish;
        }
        // The back-off ends as soon as the answer is usable, before any event is handled. A
        // failure while handling an event therefore does not lengthen the delay.
        m_failedChecks.noteSuccess();
        // An "events" object instead of a list is not a list of events: there are none.
        m_events = document["events"].isArray() ? document["events"] : Json::Value (Json::arrayValue);
    }
    // Index, count and list are members because the loop is left and re-entered at its waits. The
    // list must stay unchanged until the loop ends, since the event is passed on by reference.
    m_count = m_events.size();
    for (m_index = 0; m_index < m_count; ++m_index)
    {
        LK_ROUTINE_CALL (m_checkState, waitEvent, processWebEventProtoThread (m_events[m_index]));
        // Neither this event nor those after it are acknowledged, so they remain for a later
        // check.
        if (m_outcome == EventOutcome::interrupted)
            goto finish;
        {
            const auto& id = m_events[m_index]["id"];
            // An id that is not a text, a number for instance, counts as missing. The copy goes
            // into a member because the acknowledgement may need it over several ticks.
            m_eventId = id.isString() ? juce::String::fromUTF8 (id.asCString()) : juce::String();
        }
        if (m_eventId.isEmpty())
        {
            LK_LOG (1, "%s\n", text ("::checkWebForChangesProtoThread event without an \"id\": not acknowledged").toRawUTF8());
            continue;
        }
        m_tokens.requireUdi (text ("::checkWebForChangesProtoThread calling ackEventProtoThread with empty udi").toRawUTF8());
        // The event's own web calls used the same flag, so it may still be true from them.
        m_ok = false;
        LK_ROUTINE_CALL (m_checkState, waitAck, m_webManager.ackEventProtoThread (m_eventId, m_ok));
    }

finish:
    changed = false;
    // The early ends above jump here too, so the event list is released on those paths as well.
    m_events = Json::Value();
    LK_ROUTINE_END (m_checkState);
}

//==============================================================================
void WristbandWebEvents::applyPayloadGoals (const Json::Value& payload)
{
    TorvaneDevice wrapper (&m_band);
    unsigned int current = 0, future = 0;
    // The first generation takes the day's goal at once. For the second it is only staged here,
    // and prepareBluetoothPairing makes it current when the set-up is complete.
    if (readGoal (payload["dailyGoal"], current))
    {
        if (! m_style.secondGeneration)
            wrapper.setCurrentDailyGoal (current);
        wrapper.setStagedGoal (current);
        future = current;
    }
    // Without a usable "nextDailyGoal" the day's goal carries over: a "dailyGoal" of 3000 alone
    // gives 3000 for both, and with a "nextDailyGoal" of 2500 the future goal is 2500. An explicit
    // 0 overrides the carried value, and then no future goal is written.
    readGoal (payload["nextDailyGoal"], future);
    if (future != 0)
    {
        wrapper.setStagedFutureGoal (future);
        wrapper.setFutureDailyGoal (future);
    }
    LK_LOG (4, "processWebEventProtoThread: %s setting current goal %u. %s setting future goal %u\n", current == 0 ? "not" : "", current,
            future == 0 ? "not" : "", future);
}

std::vector<juce::uint8> WristbandWebEvents::makeAuthenticationKey()
{
    // A key that every band shares would let any one who knows it pair with any band.
    std::vector<juce::uint8> key (authenticationKeySize);
    size_t filled = 0;
    // getrandom may deliver fewer bytes than asked for, or be broken off by a signal, so the loop
    // goes on behind what is already filled: after 10 of 16 bytes it asks for the last 6. Any
    // other error discards the partly filled key and returns an empty one.
    while (filled < key.size())
    {
        const auto got = ::getrandom (key.data() + filled, key.size() - filled, 0);
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            return {};
        }
        filled += (size_t) got;
    }
    return key;
}

void WristbandWebEvents::prepareBluetoothPairing()
{
    std::vector<juce::uint8> token;
    hashPin (m_band.getAttributeAsString (Keys::pin, {}), token);
    m_band.setAttributeFromBinary (Keys::bleDiscoveryToken, token.data(), token.size());
    const auto key = makeAuthenticationKey();
    if (key.empty())
        LK_LOG (1, "no random source for the band's pairing key: the key is not written\n");
    else
        m_band.setAttributeFromBinary (Keys::bleAuthenticationKey, key.data(), key.size());
    m_band.setAttributeFromBoolean (Keys::imprinted, true);

    TorvaneDevice wrapper (&m_band);
    // The goal that applyPayloadGoals staged; 0 means that there is none, and the current goal is
    // then left alone.
    const auto staged = wrapper.getStagedGoal();
    if (staged != 0)
    {
        // The band takes a new current goal only from a change of value.
        wrapper.setCurrentDailyGoal (0);
        wrapper.setCurrentDailyGoal (staged);
    }
}

// `event` is read only before the first wait. If a later step throws, the whole event is handled
// again on its next delivery, so the steps here must bear being repeated: goals and band name are
// simply written once more.
int WristbandWebEvents::processWebEventProtoThread (const Json::Value& event)
{
    LK_ROUTINE_BEGIN (m_eventState);
    // Reset for each event, or the outcome of the one before could decide whether this one is
    // acknowledged.
    m_outcome = EventOutcome::handled;
    {
        const auto& type = event["eventType"];
        if (! type.isString() || type.asString() != "setup_complete")
        {
            // Nothing here can ever handle it: acknowledged, so that it does not hold up the
            // events behind it (a set-up completion among them).
            if (type.isString())
                LK_LOG (1, "%s received Unknown Event: %s\n", text ("::processWebEventProtoThread").toRawUTF8(), type.asCString());
            else
                LK_LOG (1, "%s missing \"eventType\" field\n", text ("::processWebEventProtoThread").toRawUTF8());
            m_outcome = EventOutcome::dropped;
            LK_ROUTINE_EXIT (m_eventState);
        }
    }
    // A second completion in the same list ends up here after the first has raised the state to
    // 100. Its values are ignored, but the outcome stays "handled", so it is acknowledged.
    if (TorvaneDevice (&m_band).getImprintState() >= imprintComplete)
    {
        LK_LOG (2, "%s received unexpected setup complete event\n", text ("::processWebEventProtoThread").toRawUTF8());
        LK_ROUTINE_EXIT (m_eventState);
    }

    LK_LOG (3, "Received Setup Complete Event\n");
    {
        // The payload is JSON packed as a text inside the event's JSON, which is why it needs a
        // parse of its own.
        const auto& payloadText = event["payload"];
        // Cut like the answer it came in, when that is logged.
        const auto shownPayload = payloadText.isString()
                                      ? juce::String::fromUTF8 (payloadText.asCString()).substring (0, HttpRequest::loggedAnswerLength)
                                      : juce::String ("null");
        LK_LOG (4, "Event payload = %s\n", shownPayload.toRawUTF8());
        Json::Value payload (Json::objectValue);
        // A payload that cannot be read still completes the set-up, without its values: the
        // set-up happened, and refusing the event would strand the band below 100.
        if (! payloadText.isString())
            LK_LOG (1, "%s payload is not a text\n", text ("::processWebEventProtoThread").toRawUTF8());
        else if (! parseOutsideJson (payloadText.asString(), payload) || ! payload.isObject())
        {
            LK_LOG (1, "%s payload is not a JSON object\n", text ("::processWebEventProtoThread").toRawUTF8());
            // Whatever the parser left is replaced by an empty object, so that the lookups by name
            // below find nothing instead of failing.
            payload = Json::Value (Json::objectValue);
        }
        applyPayloadGoals (payload);
        if (payload["band_name"].isString())
        {
            const auto name = juce::String::fromUTF8 (payload["band_name"].asCString());
            TorvaneDevice wrapper (&m_band);
            wrapper.setBandName (name);
            wrapper.setStagedBandName (name);  // the push below sends this, not an older staged name
            LK_LOG (4, "processWebEventProtoThread: band name='%s'\n", name.toRawUTF8());
        }
    }

    m_webManager.setRequestVariable ("din", m_band.getAttributeAsString (Keys::din, {}));
    m_tokens.requireDin (text ("::processWebEventProtoThread calling getAccessTokenProtoThread with empty din").toRawUTF8());
    m_token = {};
    m_ok = false;
    LK_ROUTINE_CALL (m_eventState, waitToken, m_webManager.getAccessTokenProtoThread (m_token, m_ok));
    if (! m_ok)
    {
        const auto message = text ("::processWebEventProtoThread failed to acquire access token");
        LK_LOG (1, "%s\n", message.toRawUTF8());
        // Thrown as a pointer, whereas the WebException further down is thrown by value: a handler
        // that names the type has to match that form.
        throw new LinkoraException (errorIdentity, subCodeNoToken, message.toRawUTF8());
    }
    // The pair has to be on the band before copyIdentityToRequests below, which fills the request
    // variables from the band.
    m_band.setAttributeFromString (Keys::accessToken, m_token.accessToken);
    m_band.setAttributeFromString (Keys::refreshToken, m_token.refreshToken);
    LK_LOG (4, "Get Access Token Response - Access Token = %s\n", presence (m_token.accessToken));
    LK_LOG (4, "Get Access Token Response - Refresh Token = %s\n", presence (m_token.refreshToken));
    LK_LOG (4, "Get Access Token Response - Expires In = %s\n", m_token.expiresIn.toRawUTF8());
    // Raised only now that the band holds a token pair; the event stays unacknowledged until
    // the end, so a failure below is retried on the next check.
    TorvaneDevice (&m_band).setImprintStateAndWait (imprintWebSetUp);

    TorvaneAccessTokens::copyIdentityToRequests (m_band, m_webManager);
    m_tokens.requireUdi (text ("::processWebEventProtoThread calling getDevicePreferencesProtoThread with empty udi").toRawUTF8());
    LK_ROUTINE_CALL (m_eventState, waitCpc, m_profile.getCPCProfileProtoThread (m_failed));
    // What the call reported in m_failed decides nothing here; only a band that has gone ends the
    // handling, and the outcome tells the outer routine not to acknowledge.
    if (m_band.isDetached())
    {
        m_outcome = EventOutcome::interrupted;
        LK_ROUTINE_EXIT (m_eventState);
    }
    LK_ROUTINE_CALL (m_eventState, waitPreferences, m_profile.getDevicePreferencesProtoThread (m_ok));
    LK_ROUTINE_CALL (m_eventState, waitProfile, m_profile.getProfileProtoThread (m_profileRecord, m_ok, true));
    // Tested only after the profile call. The result of the preferences call is not looked at on
    // its own, so it does not stop the set-up by itself.
    if (! m_ok)
    {
        LK_LOG (1, "Unable to get profile.\n");
        throw new WebException { 200, eventServiceId, profileMissingCode };
    }

    m_band.setAttributeFromBoolean (Keys::imprinted, true);
    // From 100 on a check no longer fetches events. A step whose failure must lead to another
    // attempt therefore belongs above this line, as the token and the profile do.
    TorvaneDevice (&m_band).setImprintStateAndWait (imprintComplete);
    if (m_style.secondGeneration)
        prepareBluetoothPairing();
    {
        TorvaneDevice wrapper (&m_band);
        // Reached with an empty name when neither the payload nor the band supplied one. The name
        // made here is only staged, to be sent by the push below.
        if (wrapper.getBandName().isEmpty())
        {
            const auto name = TorvaneDevice::makeDefaultBandName (m_band.getAttributeAsString (Keys::firstName, {}), m_style.productName);
            LK_LOG (4, "setStagedBandName: %s\n", name.toRawUTF8());
            wrapper.setStagedBandName (name);
        }
    }
    // Only a staged name goes out: an empty one would wipe the member's name on the service.
    m_changeMask = TorvaneDevice (&m_band).getStagedBandName().isEmpty() ? 0 : WristbandGoals::bandNameBit;
    LK_ROUTINE_CALL (m_eventState, waitBandName, m_goals.setUserInfoProtoThread (m_changeMask));
    // The mask is 0 if no name was staged or none is left to send, and the page shown is then
    // refreshed. Being a member, it keeps its value over the wait.
    if (m_changeMask == 0)
        getUserInterface().refreshCurrentBody();
    LK_ROUTINE_END (m_eventState);
}
} // namespace Linkora
