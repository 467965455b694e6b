#pragma once

// Linkora::WebManager: the member web service's account calls of the older device models
// (PIN flow, PIN hash, sync-complete notice, a token for a PIN, member-site pages). The
// answers are XML documents whose top element holds named children ("status", "pin",
// "pinStatus", "token", "hash", ...); a "status" that begins with "success" (letter case
// ignored) accepts the call.
//
// Every routine runs on the message thread as a resumable routine (non-zero while it
// runs, 0 when done) on the request frame the two web managers share (WebRequestFrame.h),
// which follows the polling contract of the HTTP worker. The PIN values and the routines'
// states are kept per manager object.

#include "WebRequestFrame.h"
#include "WebServices.h"

#include <json/json.h>
#include <juce_core/juce_core.h>
#include <array>
#include <memory>

namespace Linkora
{
class HttpRequest;

class WebManager
{
public:
    /** Ids of the member services in Linkora::WebException::serviceId. */
    enum ServiceId
    {
        generateTokenId = 5,
        generatePinId = 23,
        getPinStatusId = 24,
        hashmeId = 25,
        syncCompleteId = 26
    };

    /** Wait points: a routine's state word while it waits. */
    enum WaitPoint
    {
        waitVerifiedUser = 172,
        waitGeneratePin = 259,
        waitPinStatus = 368,
        waitPinHash = 467,
        waitSyncComplete = 554,
        waitGenerateToken = 611,
        waitFirstPin = 729,
        waitVerifyPinStatus = 741,
        waitFreshPin = 772
    };

    /** The device attributes the verified-user routine reads and writes ("athlete.1.pin",
        "athlete.1.userName", "athlete.1.screenName", "athlete.1.gender", "athlete.1.dob"). */
    class MemberAttributes
    {
    public:
        virtual ~MemberAttributes() = default;
        /** A text attribute; "" when missing. */
        virtual juce::String getTextAttribute (const juce::String& key) = 0;
        virtual void setTextAttribute (const juce::String& key, const juce::String& value) = 0;
    };

    /** The longest time generateToken keeps the calling thread. */
    static constexpr int defaultBlockingLimitMs = 5000;

    explicit WebManager (const juce::String& groupKey = "sd");
    virtual ~WebManager();

    /** The request variables handed to every catalogue request (the owner fills them). */
    Json::Value& getVariables() noexcept { return m_variables; }

    /** A request for the named service with no variables, or none when it is not defined;
        its answer is prepared as XML (HttpRequest::takeResponseXml). */
    HttpRequestHandle createRequest (const juce::String& serviceName) const;

    //==============================================================================
    /** Asks for a new PIN: hasPin() and getCurrentPin() tell the outcome. */
    int generatePinProtoThread();
    /** Asks for the PIN's status; the accepted answer is kept for getVerifiedPinProtoThread.
        A 503 answer throws WebException {503, 24, 0}. */
    int getPinStatusProtoThread (const juce::String& pin);
    /** Runs the PIN flow: the given PIN (or, when empty, a new one) is checked up to five
        times until the service reports it "confirmed" or "unconfirmed". A "replace" answer
        moves on to the new PIN; "invalid" throws LinkoraException (12, 9). */
    int getVerifiedPinProtoThread (const juce::String& pin, juce::String& outPin, std::unique_ptr<juce::XmlElement>& outAnswer,
                                   bool& outOk);
    /** The PIN flow for a device: on success writes "athlete.1.pin" and, for a confirmed
        PIN, the member's e-mail, screen name, gender and date of birth. */
    int getVerifiedUserProtoThread (MemberAttributes& device, bool useStoredPin, bool& outOk, juce::String& outPin);
    /** Asks for the PIN's hash: getPinHashBytes() then holds its first eight characters. */
    int getPinHashProtoThread (const juce::String& pin, bool& outOk);
    /** Tells the service that an upload for the PIN is complete. */
    int syncCompleteProtoThread (const juce::String& pin, bool& outOk);

    /** A token for the PIN, as a routine. Throws WebException {0, 5, 1} when the service
        is missing from the catalogue. */
    int generateTokenProtoThread (const juce::String& pin, juce::String& token, bool& outOk);
    /** The same, waiting on the calling thread for at most the blocking limit: the token,
        or the empty text on any failure. Never on the message thread (which runs the routine
        form on its timer instead): there it asserts, logs and answers "" at once. It runs
        its own request, apart from the routine form's, and waits by sleeping. */
    juce::String generateToken (const juce::String& pin);
    static void setBlockingLimitMs (int milliseconds) noexcept;

    /** Opens login-url + "/" + path in the user's browser; false when no browser could be
        started (the user has been told). */
    bool launchBrowser (const juce::String& path);

    //==============================================================================
    bool hasPin() const noexcept { return m_havePin; }
    const juce::String& getCurrentPin() const noexcept { return m_currentPin; }
    bool isPinVerified() const noexcept { return m_pinVerified; }
    int getPinAttempts() const noexcept { return m_pinAttempts; }
    /** The last PIN check found no usable status answer. */
    bool hasPinCheckFailed() const noexcept { return m_pinCheckFailed; }
    /** The accepted answer of the last PIN-status query, kept for the PIN flow; none when
        the query failed or was refused. */
    const juce::XmlElement* getPinStatusAnswer() const noexcept { return m_pinStatusAnswer.get(); }
    /** The last PIN hash: 8 bytes, zero-filled. */
    const std::array<juce::uint8, 8>& getPinHashBytes() const noexcept { return m_pinHashBytes; }

private:
    /** One routine per request service (WebManager.cpp has their table). */
    static constexpr std::size_t routineCount = 5;

    /** How a request routine ended without interpreting an answer. */
    enum class Ending
    {
        abandoned,      // no device attached any more
        webFailure,     // a WebException, passed on
        otherFailure    // any other exception, swallowed
    };

    /** The routine with that wait point: one call of the shared request frame in `slot`.
        `interpret (request, answer element)` reads the finished request; `clearResult
        (ending)` clears the routine's result when it ends without one. */
    template <int waitPoint, typename Interpret, typename Clear>
    int runRequest (WebRoutineSlot& slot, const Json::Value& variables, const juce::String* pinBody, Interpret&& interpret,
                    Clear&& clearResult);
    template <int waitPoint, typename Interpret, typename Clear>
    int runRequest (const Json::Value& variables, const juce::String* pinBody, Interpret&& interpret, Clear&& clearResult);
    /** generateTokenProtoThread in the given slot. */
    int runGenerateToken (WebRoutineSlot& slot, const juce::String& pin, juce::String& token, bool& outOk);

    /** A refused or unreadable answer: a clear line with the call, the HTTP status and the
        answer's "status"; the answer itself only at debug level. */
    void logRefusal (int line, const char* what, const char* serviceName, const HttpRequest& request,
                     const juce::XmlElement* answer) const;
    /** A refused answer: the routine's own clear line (`what`, e.g. "generate-pin failed:"),
        then the answer, which may carry a PIN or a token, only at debug level. */
    static void logFailure (int line, const char* what, const HttpRequest& request);

    HttpServers m_servers;
    Json::Value m_variables { Json::objectValue };

    juce::String m_currentPin;
    bool m_havePin = false, m_pinVerified = false, m_pinCheckFailed = false;
    int m_pinAttempts = 0;
    juce::String m_lastPinStatus;
    std::unique_ptr<juce::XmlElement> m_pinStatusAnswer;
    std::array<juce::uint8, 8> m_pinHashBytes {};

    std::array<WebRoutineSlot, routineCount> m_routines;
    int m_verifiedPinState = 0, m_verifiedUserState = 0;
    juce::String m_userPin;
    std::unique_ptr<juce::XmlElement> m_userAnswer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WebManager)
};
} // namespace Linkora
