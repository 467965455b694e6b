#pragma once

// TorvaneWebManager: every conversation of the two wristband models with the member web
// service. One resumable routine per service (2 while it runs, 0 when done), all built on
// the request frame the two web managers share (WebRequestFrame.h) and one failure handler.
//
// Every routine runs on the message thread. Its state word and its request live in this
// object (one call of each routine per manager at a time); a request still held goes
// with the manager.
//
// Failures: a routine that fails throws `new WebException {status, serviceId, code}`
// (code 1: service missing from the catalogue; 0: an unexpected or missing answer; else
// the service's "errorCode" read as hexadecimal), or `new LinkoraException` (code 12) for
// a DIN that is empty or unknown and for a member that does not exist. A 401 answer that
// carries an "error" text is no exception where a routine says so: the record says
// "failure" with that error and the success flag is true, so that the caller can refresh
// its access token and retry. When no device is attached any more while a request is in
// flight, the routine ends quietly with the success flag false.

#include "TorvaneWebRecords.h"
#include "WebRequestFrame.h"
#include "WebServices.h"

#include <json/json.h>
#include <juce_core/juce_core.h>
#include <array>

namespace Linkora
{
class HttpRequest;

class TorvaneWebManager
{
public:
    /** The wait points of the routines: the state word's value while a call waits. */
    enum WaitPoint
    {
        waitImprint = 117,
        waitGetAccessToken = 321,
        waitSync = 532,
        waitCreateSession = 667,
        waitGetDevicePreferences = 807,
        waitGetProfile = 912,
        waitGetCpcProfile = 1042,
        waitRefreshAccessToken = 1199,
        waitGetSyncParams = 1376,
        waitListDailyGoals = 1814,
        waitCreateDailyGoal = 1981,
        waitUpdateDailyGoal = 2103,
        waitGetDeviceInfo = 2203,
        waitSetDeviceInfo = 2326,
        waitResetLastSyncOffset = 2387,
        waitGetEvents = 2484,
        waitAckEvent = 2551,
        waitDailySummary = 207,
        waitOneTimeToken = 2605
    };

    /** The longest time the blocking one-time-token call keeps the calling thread. */
    static constexpr int defaultBlockingLimitMs = 5000;

    explicit TorvaneWebManager (const juce::String& groupKey = "tv");
    ~TorvaneWebManager();

    //==============================================================================
    /** Sets a request variable (a text member of the variables the catalogue's
        placeholders take), replacing an earlier value. */
    void setRequestVariable (const juce::String& name, const juce::String& value);
    /** The text of a request variable; "" when it is missing or not a text. */
    juce::String getRequestVariable (const juce::String& name) const;
    const Json::Value& getRequestVariables() const noexcept { return m_variables; }

    //==============================================================================
    // Imprint, tokens, session and profiles.
    int deviceImprintProtoThread (const ImprintRequest& request, ImprintAnswer& answer, bool& success);
    /** Needs the variable "din"; an empty one throws LinkoraException (12, 1) on every call.
        A refusal is reported in the record (success false), not thrown. */
    int getAccessTokenProtoThread (TokenAnswer& answer, bool& success);
    /** A refusal with an "error" text is reported in the record (success false). The
        new pair becomes the one that the next requests carry. */
    int refreshAccessTokenProtoThread (const juce::String& refreshToken, TokenAnswer& answer, bool& success);

    /** The one-time token for the band `din`, as a routine: `token` and `success` are set
        when it ends. Throws WebException (id 5) when the service refuses. */
    int generateOneTimeTokenProtoThread (const juce::String& din, juce::String& token, bool& success);
    /** The same, waiting on the calling thread for at most the blocking limit: the token,
        or the empty text when the last device went or the answer did not come in time.
        Throws as the routine does. Never on the message thread (which runs the routine
        form on its timer instead): there it asserts, logs and answers "" at once. It runs
        its own request, apart from the routine form's, and waits by sleeping; it sets the
        request variable "din" as the routine does, so no other routine of this manager
        may run meanwhile. */
    juce::String generateOneTimeTokenProtoThread (const juce::String& din);
    /** The blocking call's limit (tests). */
    static void setBlockingLimitMs (int milliseconds) noexcept;

    /** Opens the member site's band setup page (with the token) or, with
        `plainAccountPage`, the account page. Makes no request. False when no browser could
        be started (the user has been told). */
    bool launchSetupPage (const juce::String& token, bool plainAccountPage);

    /** Sends the session document. `success` is true only for a 2xx answer; `outcome`
        says "failure" with the service's error text otherwise. Never throws for an answer. */
    int createSessionProtoThread (const juce::String& payload, WebCallOutcome& outcome, bool& success);

    int getProfileProtoThread (WebProfile& profile, bool& success);
    int getCPCProfileProtoThread (CpcProfile& profile, bool& success);
    int getDevicePreferencesProtoThread (DevicePreferences& preferences, bool& success);

    //==============================================================================
    // Sync, goals, device information and events.
    int getSyncParamsProtoThread (SyncParams& params, bool& success);
    int syncActivityProtoThread (const juce::String& uploadBody, SyncAnswer& answer, bool& success);
    int getDailySummaryProtoThread (const juce::String& date, DailySummary& summary, bool& success);
    int resetLastSyncOffsetProtoThread (WebCallOutcome& outcome, bool& success);
    int listDailyGoalsProtoThread (const DailyGoalRange& range, DailyGoals& goals, bool& success);
    int createDailyGoalProtoThread (const DailyGoalChange& change, WebCallOutcome& outcome, bool& success);
    int updateDailyGoalProtoThread (const DailyGoalChange& change, WebCallOutcome& outcome, bool& success);
    int getDeviceInfoProtoThread (WebDeviceInfo& info, bool& success);
    int setDeviceInfoProtoThread (const WebDeviceInfo& info, bool& success);
    /** The band's web events: on an answer with status 200, `success` is set and `events` is
        the answer as the HTTP worker parsed it (`parsed`: whether it is JSON at all). */
    int getEventsProtoThread (Json::Value& events, bool& parsed, bool& success);
    int ackEventProtoThread (const juce::String& eventId, bool& success);

    //==============================================================================
    /** The common handler of a failure answer: releases the request, then throws
        LinkoraException (12, 8) for a member that does not exist, (12, 3) for the
        access-token-not-found error, WebException with the "errorCode" read as
        hexadecimal for another failure answer; otherwise logs an "error" text and returns. */
    static void handleServiceError (const Json::Value& answer, HttpRequestHandle& request, int httpStatus, int serviceId);

    /** The text of a JSON object member when it is a string, else "". */
    static juce::String textOf (const Json::Value& object, const char* key);

    /** The state word of a routine (tests; a log line naming where a routine stands). */
    int getRoutineState (TorvaneServiceId id) const noexcept;

private:
    /** One routine per service (TorvaneWebManager.cpp has their table). */
    static constexpr std::size_t routineCount = 19;

    /** What a routine sends: the variables (the manager's or a per-call copy), a body. */
    using RequestSpec = WebRequestSpec;

    /** The answer as the routines read it, as the HTTP worker prepared it; it lives no longer
        than the request it refers to. */
    struct WebAnswer
    {
        int status;
        juce::String body;
        juce::String logged;       // the body as log lines show it (HttpRequest::getResponseTextForLog)
        const Json::Value& json;   // the request's parsed answer
        bool parsed;
    };

    /** Logs a profile answer; false (logged) when it is empty or no JSON. */
    static bool isReadableProfileAnswer (const WebAnswer& answer);
    /** Logs an answer the routines' usual way; false (logged) when it is no JSON. */
    static bool isParsedAnswer (const WebAnswer& answer);

    /** How an interpreted answer ends the call. */
    enum class Verdict
    {
        answered,   // success flag true
        refused,    // success flag false, nothing thrown (the record says why)
        failed      // success flag false, WebException {status, id, 0}
    };

    /** The routine with that wait point: one call of the shared request frame in `slot`
        (by default the routine's own). `interpret` reads the answer into a Verdict; the
        success flag follows it, and Verdict::failed throws WebException {status, id, 0}. */
    template <int waitPoint, typename Prepare, typename Interpret>
    int runRequest (WebRoutineSlot& slot, bool& success, Prepare&& prepare, Interpret&& interpret);
    template <int waitPoint, typename Prepare, typename Interpret>
    int runRequest (bool& success, Prepare&& prepare, Interpret&& interpret);
    /** runRequest for the routines that read their answer the usual way: logged, no JSON
        fails, a 200 is read by `readSuccess`, any other status goes to refusalOrFailure. */
    template <int waitPoint, typename Prepare, typename ReadSuccess>
    int runServiceRequest (bool& success, WebCallOutcome& outcome, const char* missingErrorLine, Prepare&& prepare,
                           ReadSuccess&& readSuccess);
    /** generateOneTimeTokenProtoThread in the given slot. */
    int runOneTimeToken (WebRoutineSlot& slot, const juce::String& din, juce::String& token, bool& success);

    /** The slot of the routine that calls the service. */
    WebRoutineSlot& slotOf (TorvaneServiceId id) noexcept;
    Verdict unauthorised (const WebAnswer& answer, WebCallOutcome& outcome, const char* missingErrorLine) const;
    /** handleServiceError on the request in `slot` (the one the answer came in), then "HTTP Error". */
    static Verdict serviceFailure (const WebAnswer& answer, WebRoutineSlot& slot, TorvaneServiceId id, bool errorLineFirst = false);
    /** A 401 goes to unauthorised, any other status to serviceFailure. */
    Verdict refusalOrFailure (const WebAnswer& answer, WebCallOutcome& outcome, const char* missingErrorLine, WebRoutineSlot& slot,
                              TorvaneServiceId id) const;
    void storeTokens (const juce::String& accessToken, const juce::String& refreshToken);
    Json::Value variablesWith (std::initializer_list<std::pair<const char*, juce::String>> extra) const;
    static WebAnswer readAnswer (const HttpRequest& request);
    static RequestSpec withBody (Json::Value variables, const Json::Value& body);
    static void succeed (WebCallOutcome& outcome);

    HttpServers m_servers;
    Json::Value m_variables { Json::objectValue };

    std::array<WebRoutineSlot, routineCount> m_routines;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvaneWebManager)
};
} // namespace Linkora
