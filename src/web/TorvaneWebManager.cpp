/*
 * Runs the calls to the member web service as resumable routines that the caller polls until they
 * report done. A call's prepare step builds a RequestSpec from the shared request variables, the
 * common frame carries the request, and the interpret step turns the finished answer into a
 * Verdict and filled output structures. Values of one answer feed later requests through those
 * variables: the imprint stores the DIN that the access-token call requires, and the token calls
 * store the credentials. Depending on the call, a 401 is reported in the outcome or thrown like
 * other failures, and a lost account leaves as a LinkoraException.
 */
#include "TorvaneWebManager.h"

#include "HttpRequest.h"
#include "WebManagerSupport.h"
#include "core/LinkoraException.h"
#include "core/Log.h"
#include "core/Options.h"
#include "platform/OutsideText.h"
#include "core/ResultCodes.h"
#include "core/ResumableRoutine.h"
#include "core/WebException.h"

#include <atomic>
#include <iterator>
#include <limits>
#include <memory>

static constexpr const char* kLogSource = "TorvaneWebManager";

namespace Linkora
{
namespace
{
// Compared exactly with the "error" text of an answer, where a match starts an account reset, so
// the wording must stay equal to what the service sends.
constexpr const char* accessTokenNotFound = "Access Token not found for the Device Information supplied";
// Matched as text, not as a number: "0x101501" would not match although its value is the same. The
// message below is the second way to recognise the case.
constexpr const char* userDoesNotExistCode = "0x00101501";
constexpr const char* userDoesNotExistMessage = "vornnet user does not exist.";
// 24 * 60 * 60 * 1000 milliseconds, the step from today to tomorrow when daily goals are sorted.
constexpr juce::int64 dayMs = 86400000;

/** The request variables that hold a credential rather than an identity (the DIN and the
    user-device id name a band; they grant nothing without a token). */
bool isSecretVariable (const juce::String& name)
{
    // The comparison is exact and case-sensitive. Both spellings of the refresh token are listed
    // because storeTokens() writes both.
    for (const char* secret : { "access-token", "refresh-token", "refresh_token", "one-time-token", "pin" })
        if (name == secret)
            return true;
    return false;
}

// Shared by all managers, and atomic because the setter and the thread that waits in the blocking
// one-time-token call may differ.
std::atomic<int> blockingLimitMs { TorvaneWebManager::defaultBlockingLimitMs };

// Member access that never trips jsoncpp's assertions on a value that is no object.
const Json::Value& member (const Json::Value& value, const char* key)
{
    // Static, because the function returns a reference: a missing member reads as this null value,
    // which has to outlive the call.
    static const Json::Value none;
    if (! value.isObject())
        return none;
    // find() takes the key as a begin/end range and gives a null pointer for an absent key, so
    // looking up never adds a member.
    const auto* found = value.find (key, key + std::strlen (key));
    return found != nullptr ? *found : none;
}

// Tests the type only: an empty string counts as present, while a number, null or a missing member
// does not.
bool isString (const Json::Value& value, const char* key) { return member (value, key).isString(); }

// Answers come from outside: a member's text may hold any bytes, a zero among them.
juce::String fromJson (const Json::Value& value)
{
    // The begin/end form keeps the true length, so a zero byte inside the text does not cut it
    // short. getString() returns false for a value that is no string, which gives an empty text
    // here.
    const char* begin = nullptr;
    const char* end = nullptr;
    return value.getString (&begin, &end) ? textFromOutside (begin, (size_t) (end - begin)) : juce::String();
}

// A real member read as the number it is, integral or not; 0.0 when it is no number.
double numberOf (const Json::Value& value, const char* key)
{
    // Takes the number without a range check, so negative values pass through to the caller.
    const auto& v = member (value, key);
    return v.isNumeric() ? v.asDouble() : 0.0;
}

// A whole number that fits the 64-bit field; 0 otherwise (also for one of 2^63 or more,
// which jsoncpp would refuse to convert).
juce::int64 integralOf (const Json::Value& value, const char* key)
{
    // An integral real counts as whole: 5.0 gives 5, while 5.5, the text "5" and a missing member
    // give 0. The caller therefore cannot tell a real 0 from an unusable value.
    const auto& v = member (value, key);
    return v.isInt64() ? (juce::int64) v.asInt64() : 0;
}

std::string styled (const Json::Value& value) { return Json::StyledWriter().write (value); }

juce::String responseLine (const juce::String& head, const juce::String& body) { return head + body; }
} // namespace

namespace
{
using Id = TorvaneServiceId;
using Manager = TorvaneWebManager;

// One row per routine: its service (id and catalogue name) and where it waits.
constexpr WebRoutineRow torvaneRoutines[] = {
    { (int) Id::imprint,              "imprint",                Manager::waitImprint },
    { (int) Id::getAccessToken,       "get-access-token",       Manager::waitGetAccessToken },
    { (int) Id::sync,                 "sync",                   Manager::waitSync },
    { (int) Id::oneTimeToken,         "one-time-token",         Manager::waitOneTimeToken },
    { (int) Id::getProfile,           "get-profile",            Manager::waitGetProfile },
    { (int) Id::getDevicePreferences, "get-device-prefs",       Manager::waitGetDevicePreferences },
    { (int) Id::refreshAccessToken,   "refresh-access-token",   Manager::waitRefreshAccessToken },
    { (int) Id::getSyncParams,        "get-sync-params",        Manager::waitGetSyncParams },
    { (int) Id::listDailyGoals,       "list-daily-goals",       Manager::waitListDailyGoals },
    { (int) Id::createDailyGoal,      "create-daily-goal",      Manager::waitCreateDailyGoal },
    { (int) Id::updateDailyGoal,      "update-daily-goal",      Manager::waitUpdateDailyGoal },
    { (int) Id::getDeviceInfo,        "get-device-info",        Manager::waitGetDeviceInfo },
    { (int) Id::getEvents,            "get-events",             Manager::waitGetEvents },
    { (int) Id::ackEvent,             "ack-event",              Manager::waitAckEvent },
    { (int) Id::resetLastSyncOffset,  "reset-last-sync-offset", Manager::waitResetLastSyncOffset },
    { (int) Id::createSession,        "create-session",         Manager::waitCreateSession },
    { (int) Id::setDeviceInfo,        "set-device-info",        Manager::waitSetDeviceInfo },
    { (int) Id::getCpcProfile,        "get-cpc-profile",        Manager::waitGetCpcProfile },
    { (int) Id::dailySummary,         "daily-summary",          Manager::waitDailySummary },
};

/** The row (and slot) index of the routine that waits at `waitPoint`. */
constexpr std::size_t routineIndex (int waitPoint) { return findWebRoutine (torvaneRoutines, waitPoint); }

/** The row (and slot) index of the routine that calls the service. */
constexpr std::size_t serviceIndex (TorvaneServiceId id) { return findWebService (torvaneRoutines, (int) id); }
} // namespace

// Looks the id up in the routine table, so the names exist in one place only. An id without a row
// gives "" and never a null pointer.
const char* getTorvaneServiceName (TorvaneServiceId id) noexcept
{
    // The lookup reports an unknown id by an index outside the table, hence the bounds check
    // before the row is read.
    const auto index = serviceIndex (id);
    return index < std::size (torvaneRoutines) ? torvaneRoutines[index].serviceName : "";
}

//==============================================================================
TorvaneWebManager::TorvaneWebManager (const juce::String& groupKey) : m_servers (groupKey)
{
    // m_routines is indexed by row number, so a row added without raising routineCount would reach
    // past the slots; the build stops instead.
    static_assert (std::size (torvaneRoutines) == routineCount, "one row per routine");
}

// The routines' requests go with their slots.
TorvaneWebManager::~TorvaneWebManager() = default;

void TorvaneWebManager::setRequestVariable (const juce::String& name, const juce::String& value)
{
    // Whatever fills a credential variable (a band's stored tokens, a fresh answer) goes into
    // URLs and bodies that the log may show: it is a secret from here on.
    if (isSecretVariable (name))
        noteSecret (value);
    // Kept as UTF-8 in a JSON object; a variable of the same name is overwritten, and an empty
    // value stays as an empty entry.
    m_variables[name.toStdString()] = value.toStdString();
}

juce::String TorvaneWebManager::getRequestVariable (const juce::String& name) const
{
    // An unset variable and one set to "" both read as empty, which is what the DIN check in
    // getAccessTokenProtoThread() relies on.
    return textOf (m_variables, name.toRawUTF8());
}

juce::String TorvaneWebManager::textOf (const Json::Value& object, const char* key)
{
    // Missing members and other types all give an empty text. Code that must tell "absent" from
    // "empty" asks isString() first.
    const auto& v = member (object, key);
    return v.isString() ? fromJson (v) : juce::String();
}

// Takes effect for every manager in the process, as the limit is not a member.
void TorvaneWebManager::setBlockingLimitMs (int milliseconds) noexcept { blockingLimitMs = milliseconds; }

// Gives the slot that holds the request and state of a service's routine. The same index serves
// table and slots, which the constructor's static_assert keeps at equal length.
WebRoutineSlot& TorvaneWebManager::slotOf (TorvaneServiceId id) noexcept
{
    const auto index = serviceIndex (id);
    jassert (index < routineCount);
    // An id without a row asserts in debug builds; otherwise it falls back to slot 0, so that the
    // returned reference is at least a real slot.
    return m_routines[index < routineCount ? index : 0];
}

int TorvaneWebManager::getRoutineState (TorvaneServiceId id) const noexcept
{
    // Reads the state without changing it. An unknown id gives 0, the same value that
    // getAccessTokenProtoThread() sets when it abandons a call.
    const auto index = serviceIndex (id);
    return index < routineCount ? m_routines[index].state : 0;
}

//==============================================================================
// The routines run on the shared frame (WebRequestFrame.h); this adds how an answer ends
// the call: the verdict sets the success flag, and a failed one throws
// WebException {status, id, 0} (the request is released on the way out).
template <int waitPoint, typename Prepare, typename Interpret>
int TorvaneWebManager::runRequest (WebRoutineSlot& slot, bool& success, Prepare&& prepare, Interpret&& interpret)
{
    // Found at compile time, so a wait point that has no row in the table stops the build and
    // needs no check at run time.
    constexpr auto index = routineIndex (waitPoint);
    static_assert (index < routineCount, "a routine without a row");
    const auto& row = torvaneRoutines[index];
    return runWebRequestFrame<waitPoint> (
        slot, row, m_servers, AnswerForm::json, std::forward<Prepare> (prepare),
        [&] (const HttpRequest& request) {
            // Cleared before the answer is read, because interpret() may throw and the caller must
            // then not see an old true.
            success = false;
            // The answer's JSON belongs to the request. Whatever a caller keeps must be copied out
            // by interpret(), before the request is released.
            const WebAnswer answer = readAnswer (request);
            const Verdict verdict = interpret (answer);
            // Only "answered" sets the flag. "refused" ends the routine without an exception and
            // with success false, and the reason is in the call's output structure.
            success = verdict == Verdict::answered;
            // Thrown as a pointer, so a handler has to catch WebException*. The last field is 0
            // here; handleServiceError() throws the same type with the service's own code in it.
            if (verdict == Verdict::failed)
                throw new WebException { answer.status, row.serviceId, 0 };
        },
        [&success] { success = false; });
}

// The usual form, working on the manager's own slot for this wait point. Two overlapping calls of
// one routine would share that slot, which is why the blocking one-time-token call uses the form
// above with a local slot.
template <int waitPoint, typename Prepare, typename Interpret>
int TorvaneWebManager::runRequest (bool& success, Prepare&& prepare, Interpret&& interpret)
{
    return runRequest<waitPoint> (m_routines[routineIndex (waitPoint)], success, std::forward<Prepare> (prepare),
                                  std::forward<Interpret> (interpret));
}

// The common course of a call with an outcome structure: an unparsed answer fails, 200 goes to
// readSuccess(), 401 is reported through the outcome, and any other status becomes an exception.
// Calls that deviate from this use runRequest() directly.
template <int waitPoint, typename Prepare, typename ReadSuccess>
int TorvaneWebManager::runServiceRequest (bool& success, WebCallOutcome& outcome, const char* missingErrorLine,
                                          Prepare&& prepare, ReadSuccess&& readSuccess)
{
    // Taken from the table row of the wait point, so the slot released on an error is the one this
    // routine runs on.
    constexpr auto id = (TorvaneServiceId) torvaneRoutines[routineIndex (waitPoint)].serviceId;
    return runRequest<waitPoint> (success, std::forward<Prepare> (prepare), [&] (const WebAnswer& a) {
        if (! isParsedAnswer (a))
            return Verdict::failed;
        // Exactly 200 is success here; a 201 or 204 takes the error path below, unlike in
        // createSessionProtoThread(), which accepts every 2xx.
        if (a.status == 200)
            return readSuccess (a);
        // Reads the service's error fields, so it may throw before it returns a verdict.
        return refusalOrFailure (a, outcome, missingErrorLine, slotOf (id), id);
    });
}

// Logs the answer and tells whether it held JSON. A failed transfer also ends here as false, with
// status 0, because readAnswer() marks it as not parsed.
bool TorvaneWebManager::isParsedAnswer (const WebAnswer& a)
{
    // Uses the text prepared for the log and not the raw body, which may hold credentials.
    LK_LOG (LogDebug, "HTTP %d Response\n%s\n", a.status, a.logged.toRawUTF8());
    if (! a.parsed)
    {
        LK_LOG (LogError, "ERROR Parsing JSON\n");
        return false;
    }
    return true;
}

TorvaneWebManager::WebAnswer TorvaneWebManager::readAnswer (const HttpRequest& request)
{
    // A failed transfer reads as no answer at all, whatever status came before it failed: it is
    // told as a failed connection, not as data that could not be read.
    static const Json::Value none;
    // With status 0 none of the status checks for 200 or 401 can match, so a transfer that broke
    // off after a 200 header is not taken for a success.
    if (request.hasTransferFailed())
        return { 0, {}, {}, none, false };
    // Converted and parsed by the HTTP worker already: nothing of the answer's size is done here.
    return { request.getStatus(), request.getResponseText(), request.getResponseTextForLog(), request.getResponseJson(),
             request.hasResponseJson() };
}

TorvaneWebManager::RequestSpec TorvaneWebManager::withBody (Json::Value variables, const Json::Value& body)
{
    // The variables travel beside the body, so a call can have its own values in both, as
    // updateDailyGoalProtoThread() does. The body is the indented JSON text.
    return RequestSpec { std::move (variables), RequestSpec::Body::payload, textFromOutside (styled (body)) };
}

// Returns the shared variables plus values for one call. They go into a copy, so a goal's time
// range or an event id does not linger in m_variables for later requests, as a value given to
// setRequestVariable() does.
Json::Value TorvaneWebManager::variablesWith (std::initializer_list<std::pair<const char*, juce::String>> extra) const
{
    Json::Value copy = m_variables;
    // An extra value replaces a shared variable of the same name, in the copy only.
    for (const auto& [name, value] : extra)
        copy[name] = value.toStdString();
    return copy;
}

// Clears the error texts as well, since the caller may pass a structure that still holds the
// reason of an earlier failed call.
void TorvaneWebManager::succeed (WebCallOutcome& outcome)
{
    outcome.result = "success";
    outcome.error = {};
    outcome.errorDescription = {};
}

// Handles a 401. With an error text the verdict is "answered", so the caller gets success == true
// together with result "failure": it must look at both, because the flag only says that the
// service gave a usable reply.
TorvaneWebManager::Verdict TorvaneWebManager::unauthorised (const WebAnswer& answer, WebCallOutcome& outcome,
                                                            const char* missingErrorLine) const
{
    // The text is passed on unchanged, so the caller can react to it, for instance by refreshing
    // its token.
    if (isString (answer.json, "error"))
    {
        outcome.result = "failure";
        outcome.error = textOf (answer.json, "error");
        outcome.errorDescription = {};
        return Verdict::answered;
    }
    // A 401 without an error text tells the caller nothing to act on, so it becomes a failure and
    // runRequest() throws.
    LK_LOG (LogError, "%s", missingErrorLine);
    return Verdict::failed;
}

// Turns an error status into an exception, either a specific one from handleServiceError() or,
// through the returned verdict, the plain WebException of runRequest().
TorvaneWebManager::Verdict TorvaneWebManager::serviceFailure (const WebAnswer& answer, WebRoutineSlot& slot, TorvaneServiceId id,
                                                              bool errorLineFirst)
{
    // The order matters because the handler may throw: with errorLineFirst the status is logged in
    // any case, without it only when the handler returns.
    if (errorLineFirst)
        LK_LOG (LogError, "HTTP Error %d\n", answer.status);
    // A copy: the answer's document goes with its request, which the handler releases first.
    handleServiceError (Json::Value (answer.json), slot.request, answer.status, (int) id);
    if (! errorLineFirst)
        LK_LOG (LogError, "HTTP Error %d\n", answer.status);
    return Verdict::failed;
}

TorvaneWebManager::Verdict TorvaneWebManager::refusalOrFailure (const WebAnswer& answer, WebCallOutcome& outcome,
                                                                const char* missingErrorLine, WebRoutineSlot& slot,
                                                                TorvaneServiceId id) const
{
    // Only 401 counts as a refusal that the caller may see in its outcome; 403, 404 or 500 go on
    // to the exception path.
    if (answer.status == 401)
        return unauthorised (answer, outcome, missingErrorLine);
    return serviceFailure (answer, slot, id);
}

// Releases the request, then looks for a known error in the answer and throws accordingly. It
// returns normally when it finds nothing specific. `answer` must not be part of the request's own
// document, which is gone after the first statement.
void TorvaneWebManager::handleServiceError (const Json::Value& answer, HttpRequestHandle& request, int httpStatus, int serviceId)
{
    // Done before anything can be thrown, so the slot holds no finished request when the exception
    // reaches the caller.
    request.reset();

    // Both members are needed: an "errorCode" without result "failure" is ignored here, and the
    // "error" form below is tried instead.
    if (textOf (answer, "result") == "failure" && isString (answer, "errorCode"))
    {
        const auto errorCode = textOf (answer, "errorCode");
        // Either the code or the message is enough. Both mean that the account is gone on the
        // server, so the caller gets an account reset and not a plain web error.
        if (errorCode == userDoesNotExistCode
            || (isString (answer, "errorMessage") && textOf (answer, "errorMessage") == userDoesNotExistMessage))
            throw new LinkoraException (ErrorPair::accountReset, ErrorPair::accountResetUserDoesNotExist, "User does not exist");
        // The hex reading skips characters that are no hex digits, the "x" among them:
        // "0x00101502" gives 0x101502, which is 1053954.
        throw new WebException { httpStatus, serviceId, errorCode.getHexValue32() };
    }

    // The second error form has a text but no code. Only one text is special; any other is logged,
    // and the caller then fails the call with code 0.
    if (isString (answer, "error"))
    {
        const auto error = textOf (answer, "error");
        // The text comes from outside, so it is cleaned for the log. It also reaches LK_LOG as an
        // argument of "%s", so a percent sign in it is not taken as a format.
        const auto line = "TorvaneWebManager error service id=" + juce::String (serviceId) + ", error='" + clearLogText (error) + "'";
        LK_LOG (LogError, "%s\n", line.toRawUTF8());
        // Compares the text as it was received, not the cleaned copy, which might differ.
        if (error == accessTokenNotFound)
            throw new LinkoraException (ErrorPair::accountReset, ErrorPair::accountResetAccessTokenNotFound, line.toRawUTF8());
    }
}

// The one place that replaces the stored credentials, so that the three variables stay in step.
// Two empty strings erase them, which getAccessTokenProtoThread() uses.
void TorvaneWebManager::storeTokens (const juce::String& accessToken, const juce::String& refreshToken)
{
    // The catalogue takes the access token from "access-token". The refresh token is kept
    // under both spellings that earlier code used, so that neither can go stale.
    noteSecret (accessToken);
    noteSecret (refreshToken);
    // Requests prepared from now on take the new values, as they are built from m_variables.
    setRequestVariable ("access-token", accessToken);
    setRequestVariable ("refresh-token", refreshToken);
    setRequestVariable ("refresh_token", refreshToken);
}

//==============================================================================
int TorvaneWebManager::deviceImprintProtoThread (const ImprintRequest& request, ImprintAnswer& answer, bool& success)
{
    // The device introduces itself and receives the two ids that name it in later calls. There is
    // no outcome structure, so every problem ends as a WebException.
    return runRequest<waitImprint> (
        success,
        [&] {
            Json::Value body (Json::objectValue);
            // The type is always sent, with a default when the caller gives none; the fields below
            // are optional.
            body["deviceType"] = request.deviceType.isEmpty() ? "TORVANE" : request.deviceType.toStdString();
            // Holds pointers to the request's own strings, so nothing is copied; the table lives
            // only while the body is built.
            const std::pair<const char*, const juce::String*> optional[] = {
                { "deviceName", &request.deviceName },     { "deviceString", &request.deviceString },
                { "serialNo", &request.serialNo },         { "color", &request.color },
                { "firmwareVersion", &request.firmwareVersion }, { "softwareVersion", &request.softwareVersion },
                { "carrier", &request.carrier } };
            // Empty fields are left out and not sent as "", so the service sees them as absent.
            for (const auto& [name, text] : optional)
                if (text->isNotEmpty())
                    body[name] = text->toStdString();
            LK_LOG (LogDebug, "deviceImprintProtoThread: imprint request\n");
            return withBody (m_variables, body);
        },
        [&] (const WebAnswer& a) {
            if (! isParsedAnswer (a))
                return Verdict::failed;
            // Both ids are checked before either is stored, so a half-filled answer leaves the old
            // pair in place. A 401 is no special case here and fails too.
            if (a.status != 200 || ! isString (a.json, "din") || ! isString (a.json, "userDeviceId"))
                return Verdict::failed;
            answer.din = textOf (a.json, "din");
            answer.userDeviceId = textOf (a.json, "userDeviceId");
            // From here on other calls work with the new device; getAccessTokenProtoThread()
            // refuses to run while "din" is empty.
            setRequestVariable ("din", answer.din);
            setRequestVariable ("udi", answer.userDeviceId);
            return Verdict::answered;
        });
}

// Exchanges the DIN for a token pair. Apart from the account resets, problems end as "refused"
// with the reason in `answer`, so callers have to check the flag and the result and not wait for a
// WebException.
int TorvaneWebManager::getAccessTokenProtoThread (TokenAnswer& answer, bool& success)
{
    success = false;
    // Checked on every entry, resumed ones included, since the routine is entered again for each
    // poll. Without a DIN there is no account to ask for.
    if (getRequestVariable ("din").isEmpty())
    {
        // This throw happens outside the request frame, so the state is set back by hand;
        // otherwise the next call would resume in the middle of this one.
        slotOf (TorvaneServiceId::getAccessToken).state = 0;
        throw new LinkoraException (ErrorPair::accountReset, ErrorPair::accountResetEmptyDin,
                                    "TorvaneWebManager::getAccessTokenProtoThread DIN is empty");
    }

    return runRequest<waitGetAccessToken> (
        success, [&] { return RequestSpec { m_variables }; },
        [&] (const WebAnswer& a) {
            LK_LOG (LogDebug, "getAccessTokenProtoThread HTTP %d response\n%s\n", a.status, a.logged.toRawUTF8());
            // Filled for every finished request, also a refused one; 0 means that the transfer
            // itself failed.
            answer.httpStatus = a.status;
            answer.errorDescription = {};
            // Covers a failed transfer as well as a body that is no JSON. Neither throws, unlike
            // in the refresh call.
            if (! a.parsed)
            {
                LK_LOG (LogError,
                        "TorvaneWebManager::getAccessTokenProtoThread error parsing JSON failed, HTTP resonse code %d\n",
                        a.status);
                answer.result = "failure";
                answer.error = "TorvaneWebManager::getAccessTokenProtoThread parse failed";
                return Verdict::refused;
            }
            if (a.status == 200)
            {
                // The old pair is dropped before the answer is read, so that an incomplete 200
                // cannot leave outdated credentials in use.
                storeTokens ({}, {});
                answer.accessToken = textOf (a.json, "access_token");
                // Expected as text: a JSON number would read as empty here. It is not part of the
                // check below, so a missing lifetime does not fail the call.
                answer.expiresIn = textOf (a.json, "expires_in");
                answer.refreshToken = textOf (a.json, "refresh_token");
                storeTokens (answer.accessToken, answer.refreshToken);
                // One token alone is not enough. The variables then hold what did arrive: with
                // only an access token, both refresh spellings are empty.
                if (answer.accessToken.isEmpty() || answer.refreshToken.isEmpty())
                {
                    answer.result = "failure";
                    answer.error = "TorvaneWebManager::getAccessTokenProtoThread unknown error";
                    return Verdict::refused;
                }
                succeed (answer);
                return Verdict::answered;
            }
            answer.result = "failure";
            const auto error = textOf (a.json, "error");
            // The service does not know this DIN, so trying again would not help; the caller is
            // told to reset the account.
            if (error == accessTokenNotFound)
            {
                // Frees the request before throwing. `error` is a copy of its own, but a.json must
                // not be read after this.
                slotOf (TorvaneServiceId::getAccessToken).request.reset();
                LK_LOG (LogError, "TorvaneWebManager::getAccessTokenProtoThread invalid DIN\n");
                throw new LinkoraException (ErrorPair::accountReset, ErrorPair::accountResetAccessTokenNotFound, accessTokenNotFound);
            }
            // An "error" that is present but empty is passed on as it is; the general text stands
            // in only when the member is missing or no string.
            answer.error = isString (a.json, "error") ? error
                                                      : juce::String ("TorvaneWebManager::getAccessTokenProtoThread unknown error");
            return Verdict::refused;
        });
}

// Trades a refresh token for a new pair. Unlike the access-token call it leaves the stored
// credentials alone until a complete answer is there, and an unreadable answer throws.
int TorvaneWebManager::refreshAccessTokenProtoThread (const juce::String& refreshToken, TokenAnswer& answer, bool& success)
{
    return runRequest<waitRefreshAccessToken> (
        success,
        [&] {
            Json::Value body (Json::objectValue);
            body["grant_type"] = "refresh_token";
            // The token comes from the argument and not from the stored variable, so the caller
            // decides which one is spent.
            body["refresh_token"] = refreshToken.toStdString();
            return withBody (m_variables, body);
        },
        [&] (const WebAnswer& a) {
            answer.httpStatus = a.status;
            LK_LOG (LogDebug, "HTTP %d Response\n%s\n", a.status, a.logged.toRawUTF8());
            if (! a.parsed)
            {
                LK_LOG (LogError, "refreshAccessTokenProtoThread error parsing JSON\n");
                return Verdict::failed;
            }
            // All three texts must be present before anything is stored; a 200 that lacks one
            // falls through to the checks below.
            if (a.status == 200 && isString (a.json, "access_token") && isString (a.json, "expires_in")
                && isString (a.json, "refresh_token"))
            {
                answer.accessToken = textOf (a.json, "access_token");
                answer.expiresIn = textOf (a.json, "expires_in");
                answer.refreshToken = textOf (a.json, "refresh_token");
                storeTokens (answer.accessToken, answer.refreshToken);
                succeed (answer);
                return Verdict::answered;
            }
            // Looked at for every status, so a 200 that carries an error text and no tokens is
            // also a refusal. The old tokens stay stored.
            if (isString (a.json, "error"))
            {
                answer.result = "failure";
                answer.error = textOf (a.json, "error");
                answer.errorDescription = {};
                LK_LOG (LogError, "refreshAccessTokenProtoThread error '%s'\n", clearLogText (answer.error).toRawUTF8());
                return Verdict::refused;
            }
            // The body may carry the new tokens: it is in the debug line above, not here.
            LK_LOG (LogError, "refreshAccessTokenProtoThread unknown JSON response (HTTP %d, %d bytes)\n", a.status,
                    (int) a.body.getNumBytesAsUTF8());
            return Verdict::failed;
        });
}

// The routine form, for callers that poll from a timer; its request and state live in the
// manager's slot between calls.
int TorvaneWebManager::generateOneTimeTokenProtoThread (const juce::String& din, juce::String& token, bool& success)
{
    return runOneTimeToken (slotOf (TorvaneServiceId::oneTimeToken), din, token, success);
}

// The body shared by the routine form and the blocking form. The slot comes from the caller, so a
// blocking call does not disturb a routine that is under way.
int TorvaneWebManager::runOneTimeToken (WebRoutineSlot& slot, const juce::String& din, juce::String& token, bool& success)
{
    return runRequest<waitOneTimeToken> (
        slot, success,
        [&] {
            // Writes the shared variable, so the DIN given here stays in force for later requests
            // of this manager.
            setRequestVariable ("din", din);
            return RequestSpec { m_variables };
        },
        [&] (const WebAnswer& a) {
            if (! isParsedAnswer (a))
                return Verdict::failed;
            if (a.status == 200)
            {
                // A 200 without the token text is a failure, as the caller would otherwise go on
                // with an empty token.
                if (! isString (a.json, "onetimetoken"))
                {
                    LK_LOG (LogError, "Generate Token, Unexpected Response, HTTP 200\n");
                    return Verdict::failed;
                }
                token = textOf (a.json, "onetimetoken");
                // Noted before the first log line that mentions it, and even that line shows only
                // a prefix.
                noteSecret (token);
                LK_LOG (LogInfo, "Created One Time Token: %s\n", secretPrefix (token).toRawUTF8());
                return Verdict::answered;
            }
            // A 401 gets no special treatment, as there is no outcome to report it in. The
            // caller's slot is passed on, so the right request is released.
            return serviceFailure (a, slot, TorvaneServiceId::oneTimeToken);
        });
}

// The blocking form: polls the routine and sleeps in between. It returns "" on the message thread
// and on a timeout, while a failure told by the service leaves as an exception, so callers need to
// handle both.
juce::String TorvaneWebManager::generateOneTimeTokenProtoThread (const juce::String& din)
{
    // A nested message loop here would run any message (a timer tick, a device event, a
    // second call) inside whatever called this. The message thread drives the routine
    // form on its timer instead; this form is for other threads only.
    if (isOnMessageThread())
    {
        jassertfalse;
        LK_LOG (LogError, "one-time-token request: called on the message thread, which must use the routine form\n");
        return {};
    }
    // A slot of its own: the routine form's request and state are left alone, and the
    // request goes with the slot whichever way this call ends (a throw included).
    WebRoutineSlot slot;
    juce::String token;
    bool success = false;
    // The lambda enters the routine again on each round until it is done. `token` and `success`
    // are locals outside it, so they keep their values between rounds.
    if (! waitBySleeping ([&] { return runOneTimeToken (slot, din, token, success) == routineDone; }, blockingLimitMs.load()))
    {
        LK_LOG (LogError, "one-time-token request timed out after %d ms\n", blockingLimitMs.load());
        return {};
    }
    return success ? token : juce::String();
}

// Builds the address from the catalogue's login URL and opens it in the browser. The result is
// that of the launch; it does not say whether the page loaded.
bool TorvaneWebManager::launchSetupPage (const juce::String& token, bool plainAccountPage)
{
    auto address = m_servers.getLoginUrl();
    // The base may come with or without a final slash; one is added only when missing, so the path
    // below never starts with two.
    if (! address.endsWith ("/"))
        address << "/";
    // The plain account page takes no token, so a token given together with this flag is ignored.
    if (plainAccountPage)
        address << "linkora/";
    else
    {
        // The option chooses between two versions of the page. The token becomes the last path
        // part: "setup/" and "abc" give "setup/abc", and an empty token leaves the bare page.
        address << (Options::getInstance()->getBoolOption ("ostrel-use-setupv2") ? "setup_v2/" : "setup/");
        if (token.isNotEmpty())
            address << token;
    }
    LK_LOG (LogDebug, "launch to <%s>\n", address.toRawUTF8());
    return launchInBrowser (address);
}

// Sends a payload that the caller has already composed; it goes out unchanged as the body.
int TorvaneWebManager::createSessionProtoThread (const juce::String& payload, WebCallOutcome& outcome, bool& success)
{
    return runRequest<waitCreateSession> (
        success,
        [&] { return RequestSpec { m_variables, RequestSpec::Body::payload, payload }; },
        [&] (const WebAnswer& a) {
            LK_LOG (LogDebug, "%s\n", responseLine ("HTTP " + juce::String (a.status) + " response:\n", a.logged).toRawUTF8());
            // Every 2xx is a success, and the body need not be JSON, as nothing is read from it.
            if (a.status >= 200 && a.status < 300)
            {
                succeed (outcome);
                return Verdict::answered;
            }
            // A refused session is reported to the caller (never thrown): an expired access
            // token shows as "invalid_token" so that the caller can refresh and retry.
            outcome.result = "failure";
            // The most specific text wins: "error", then "errorCode", then the status. A 500 with
            // an HTML body gives "HTTP 500", and a failed transfer gives "HTTP 0".
            outcome.error = isString (a.json, "error")       ? textOf (a.json, "error")
                            : isString (a.json, "errorCode") ? textOf (a.json, "errorCode")
                                                             : "HTTP " + juce::String (a.status);
            outcome.errorDescription = isString (a.json, "errorMessage") ? textOf (a.json, "errorMessage") : juce::String();
            LK_LOG (LogError, "createSessionProtoThread failed: HTTP %d, error '%s'\n", a.status,
                    clearLogText (outcome.error).toRawUTF8());
            return Verdict::refused;
        });
}

// The check that both profile calls make before looking at the status; it differs from
// isParsedAnswer() in telling an empty answer from an unreadable one.
bool TorvaneWebManager::isReadableProfileAnswer (const WebAnswer& a)
{
    LK_LOG (LogDebug, "%s", ("HTTP " + juce::String (a.status) + " Response: \n" + a.logged + "\n").toRawUTF8());
    // Tested before the JSON check, because an empty body is not parsed either and would otherwise
    // be logged as a parse error.
    if (a.body.isEmpty())
    {
        LK_LOG (LogError, "Response is empty - no JSON to parse. This would happen if the net is down, & DNS fails "
                          "to resolve a URL...\n");
        return false;
    }
    if (! a.parsed)
    {
        LK_LOG (LogError, "ERROR Parsing JSON\n");
        return false;
    }
    return true;
}

// Fetches the member's profile. On 200 nearly every field is overwritten, missing ones with a
// default, so the caller cannot mix an old profile with a new one; deviceList has its own rule
// below.
int TorvaneWebManager::getProfileProtoThread (WebProfile& profile, bool& success)
{
    return runRequest<waitGetProfile> (
        success,
        [&] {
            LK_LOG (LogDebug, "getProfileProtoThread(), vars[accessToken] = '%s'\n",
                    m_variables.isMember ("access-token") ? getRequestVariable ("access-token").toRawUTF8() : "NULL");
            return RequestSpec { m_variables };
        },
        [&] (const WebAnswer& a) {
            if (! isReadableProfileAnswer (a))
                return Verdict::failed;
            if (a.status == 200)
            {
                const auto& j = a.json;
                succeed (profile);
                profile.screenName = textOf (j, "screenName");
                profile.firstName = textOf (j, "firstName");
                profile.lastName = textOf (j, "lastName");
                profile.email = textOf (j, "email");
                profile.weight = numberOf (j, "weight");
                profile.height = numberOf (j, "height");
                // A missing gender gets the placeholder "U" and a missing pin "no-pin-yet", while
                // an empty text from the service is kept as empty.
                profile.gender = isString (j, "gender") ? textOf (j, "gender") : juce::String ("U");
                profile.dateOfBirth = integralOf (j, "dateOfBirth");
                profile.updateDate = integralOf (j, "updateDate");
                profile.initiationStart = integralOf (j, "initiationStart");
                profile.initiationTimeZoneId = textOf (j, "initiationTimeZoneId");
                // Checked first because asInt() throws for a number outside the 32-bit range; such
                // a value, like a missing one, counts as 0.
                profile.initiationStatus = member (j, "initiationStatus").isInt() ? member (j, "initiationStatus").asInt() : 0;
                profile.dailyGoal = numberOf (j, "dailyGoal");
                profile.pin = isString (j, "pin") ? textOf (j, "pin") : juce::String ("no-pin-yet");
                // Only a pin that the service sent is a credential; the placeholder is not noted
                // as one.
                if (isString (j, "pin"))
                    noteSecret (profile.pin);
                const auto& devices = member (j, "deviceList");
                // A missing list clears the old one. A member of any other type is ignored, so the
                // caller's former list stays.
                if (devices.isArray() || devices.isNull())
                    profile.deviceList = devices;
                return Verdict::answered;
            }
            if (a.status == 401)
                return unauthorised (a, profile, "getProfileProtoThread error field missing\n");
            // The final argument logs the status before the error handler runs, which may throw.
            return serviceFailure (a, slotOf (TorvaneServiceId::getProfile), TorvaneServiceId::getProfile, true);
        });
}

// Reads the name and the unit settings from the "entity" part of the answer. A 401 ends
// differently from the one in getProfileProtoThread(): the reason is filled in, but the call still
// fails.
int TorvaneWebManager::getCPCProfileProtoThread (CpcProfile& profile, bool& success)
{
    return runRequest<waitGetCpcProfile> (
        success,
        [&] {
            LK_LOG (LogDebug, "TorvaneWebManager::getCPCProfileProtoThread(), vars[accessToken] = '%s'\n",
                    m_variables.isMember ("access-token") ? getRequestVariable ("access-token").toRawUTF8() : "NULL");
            return RequestSpec { m_variables };
        },
        [&] (const WebAnswer& a) {
            if (! isReadableProfileAnswer (a))
                return Verdict::failed;
            if (a.status == 200)
            {
                succeed (profile);
                // The name is cleared first, so a missing one ends as empty. The two unit flags
                // are not cleared and keep the caller's values when the service sends none.
                profile.firstName = {};
                const auto& entity = member (a.json, "entity");
                if (! entity.isNull())
                {
                    // Metric is everything except the one imperial text, compared exactly: "CM"
                    // gives true, "FT/INCHES" gives false. The weight works in the same way with
                    // "POUNDS".
                    if (isString (entity, "heightUnit"))
                        profile.heightMetric = textOf (entity, "heightUnit") != "FT/INCHES";
                    if (isString (entity, "weightUnit"))
                        profile.weightMetric = textOf (entity, "weightUnit") != "POUNDS";
                    if (isString (entity, "firstName"))
                        profile.firstName = textOf (entity, "firstName");
                }
                return Verdict::answered;
            }
            if (a.status == 401)
            {
                // This service wraps its refusal in a one-element array.
                const auto& unwrapped = a.json.isArray() && a.json.size() == 1 ? a.json[0] : a.json;
                // "error" is preferred and "errorCode" is the fallback; a null key means that the
                // refusal gave no reason.
                const char* errorKey = isString (unwrapped, "error") ? "error" : isString (unwrapped, "errorCode") ? "errorCode" : nullptr;
                if (errorKey != nullptr)
                {
                    profile.result = "failure";
                    profile.error = textOf (unwrapped, errorKey);
                    profile.errorDescription = textOf (unwrapped, "errorMessage");
                }
                else
                    LK_LOG (LogError, "getCPCProfileProtoThread error field missing\n");
                // Makes runRequest() throw even when a reason was found, so the caller finds it in
                // `profile` after catching the WebException.
                return Verdict::failed;
            }
            return serviceFailure (a, slotOf (TorvaneServiceId::getCpcProfile), TorvaneServiceId::getCpcProfile, true);
        });
}

// Reads which figures the device shows and how it is worn. All four flags are set on each 200, so
// a setting that the answer omits turns off.
int TorvaneWebManager::getDevicePreferencesProtoThread (DevicePreferences& preferences, bool& success)
{
    return runServiceRequest<waitGetDevicePreferences> (
        success, preferences,
        "getDevicePreferencesProtoThread error field missing\n",
        [&] {
            LK_LOG (LogDebug, "getDevicePreferences: accessToken = %s\n", getRequestVariable ("access-token").toRawUTF8());
            return RequestSpec { m_variables };
        },
        [&] (const WebAnswer& a) {
            succeed (preferences);
            const auto& p = member (a.json, "preference");
            // The service may write a flag as true or as 1. Everything else is false: 2, the text
            // "1", a missing member, or a missing "preference" object.
            const auto flag = [&p] (const char* key) {
                const auto& v = member (p, key);
                if (v.isBool())
                    return v.asBool();
                return v.isUInt() && v.asUInt() == 1;
            };
            preferences.showSteps = flag ("TORVANESTEPS");
            preferences.showCalories = flag ("TORVANECALORIES");
            preferences.showKinex = flag ("TORVANEKINEX");
            preferences.isLeftOrientation = flag ("TORVANEISLEFTORIENTATION");
            return Verdict::answered;
        });
}

//==============================================================================
int TorvaneWebManager::getSyncParamsProtoThread (SyncParams& params, bool& success)
{
    return runServiceRequest<waitGetSyncParams> (
        success, params,
        "getSyncParamsProtoThread error field missing\n",
        [&] { return RequestSpec { m_variables }; },
        [&] (const WebAnswer& a) {
            succeed (params);
            params.upmid = textOf (a.json, "upmid");
            params.vornnetid = textOf (a.json, "vornnetid");
            // The offset is read as the number it is, also when it comes as an integral
            // real number (12345.0); a fraction, a negative or a too large value is no offset.
            const auto& offset = member (a.json, "lastSyncOffset");
            // The offset has 32 bits: 4294967295 is the largest that passes and 4294967296 gives
            // 0. Booleans are tested apart, with true counting as 1.
            params.lastSyncOffset = offset.isBool() ? (offset.asBool() ? 1u : 0u) : offset.isUInt() ? offset.asUInt() : 0u;
            const auto& stamp = member (a.json, "lastSyncTimeStamp");
            // The same rule in 64 bits and with a sign, so a negative time stamp is kept where a
            // negative offset is not.
            params.lastSyncTimeStamp = stamp.isBool() ? (stamp.asBool() ? 1 : 0) : stamp.isInt64() ? (juce::int64) stamp.asInt64() : 0;
            return Verdict::answered;
        });
}

// Uploads activity data that the caller has already encoded as the body, and reads back the
// current totals.
int TorvaneWebManager::syncActivityProtoThread (const juce::String& uploadBody, SyncAnswer& answer, bool& success)
{
    return runRequest<waitSync> (
        success, [&] { return RequestSpec { m_variables, RequestSpec::Body::payload, uploadBody }; },
        [&] (const WebAnswer& a) {
            LK_LOG (LogDebug, "%s", ("HTTP " + juce::String (a.status) + " response:\n" + a.logged + "\n").toRawUTF8());
            if (! a.parsed)
            {
                LK_LOG (LogError, "ERROR Parsing JSON, HTTP %d\n", a.status);
                return Verdict::failed;
            }
            if (a.status == 200)
            {
                // Emptied first, so that an answer without activities does not show the id of the
                // previous upload.
                answer.activityId = {};
                const auto& activities = member (a.json, "activities");
                // Only the first activity is looked at; further ones in the list are ignored.
                if (activities.isArray() && activities.size() > 0 && ! activities[0u].isNull())
                    answer.activityId = textOf (activities[0u], "activityId");

                const auto& metrics = member (a.json, "currentMetrics");
                // A missing or null "currentMetrics" counts as metrics whose totals are all 0,
                // because null converts to 0. A text or an array sets hasMetrics to false and
                // leaves the former totals untouched, so check the flag before using them.
                answer.hasMetrics = metrics.isObject() || metrics.isNull();
                if (answer.hasMetrics)
                {
                    answer.startTime = (juce::uint64) member (metrics, "startTime").asUInt64();
                    answer.totalCalories = member (metrics, "totalCalories").asUInt();
                    answer.totalSteps = member (metrics, "totalSteps").asUInt();
                    answer.totalKinex = member (metrics, "totalKinex").asUInt();
                    answer.totalLifetimeKinex = member (metrics, "totalLifetimeKinex").asUInt();
                    answer.totalStars = member (metrics, "totalStars").asUInt();
                    answer.recentStarTime = (juce::int64) member (metrics, "recentStarTime").asInt64();
                }
                answer.deviceGroupConfigId = textOf (a.json, "deviceGroupConfigId");
                // Comes after the totals are read, so the outcome says "success" only once the
                // whole answer has been taken over.
                succeed (answer);
                return Verdict::answered;
            }
            // An expired token shows up in `answer` as a reported refusal, so the caller can renew
            // it and upload again.
            return refusalOrFailure (a, answer, "syncActivityProtoThread error field missing\n", slotOf (TorvaneServiceId::sync),
                                    TorvaneServiceId::sync);
        });
}

// Fetches the totals of one day. There is no outcome structure, so a refusal with 401 is thrown
// like any other error.
int TorvaneWebManager::getDailySummaryProtoThread (const juce::String& date, DailySummary& summary, bool& success)
{
    return runRequest<waitDailySummary> (
        success,
        [&] {
            // Set in the shared variables, so the date stays there after the call until the next
            // one replaces it.
            setRequestVariable ("DDMMYY", date);
            return RequestSpec { m_variables };
        },
        [&] (const WebAnswer& a) {
            LK_LOG (LogDebug, "HTTP %d Response\n%s\n", a.status, a.logged.toRawUTF8());
            if (! a.parsed)
            {
                LK_LOG (LogError, "ERROR parsing JSON, HTTP %d\n", a.status);
                return Verdict::failed;
            }
            if (a.status == 200)
            {
                const auto& s = member (a.json, "summary");
                // Stricter than the sync call: a missing or null "summary" fails, so a day without
                // data is not mistaken for a day of zeros.
                if (! s.isObject())
                    return Verdict::failed;
                summary.startDate = (juce::uint64) member (s, "startDate").asUInt64();
                summary.calories = member (s, "calories").asUInt();
                summary.steps = member (s, "steps").asUInt();
                summary.totalKinex = member (s, "totalKinex").asUInt();
                summary.lifetimeKinex = member (s, "lifetimeKinex").asUInt();
                summary.stars = member (s, "stars").asUInt();
                summary.recentStarTime = (juce::int64) member (s, "recentStarTime").asInt64();
                return Verdict::answered;
            }
            return serviceFailure (a, slotOf (TorvaneServiceId::dailySummary), TorvaneServiceId::dailySummary);
        });
}

// Asks the service to forget its sync position. The success flag only means that a reply came;
// whether the reset worked is in outcome.result.
int TorvaneWebManager::resetLastSyncOffsetProtoThread (WebCallOutcome& outcome, bool& success)
{
    return runServiceRequest<waitResetLastSyncOffset> (
        success, outcome,
        "resetLastSyncOffsetProtoThread error field missing\n",
        [&] { return RequestSpec { m_variables }; },
        [&] (const WebAnswer& a) {
            // Passes on the service's own word. A 200 without a "result" text counts as "failure",
            // though the verdict is still "answered".
            outcome.result = isString (a.json, "result") ? textOf (a.json, "result") : juce::String ("failure");
            outcome.error = {};
            outcome.errorDescription = {};
            return Verdict::answered;
        });
}

// Fetches the goals of a time range and sorts them into today and tomorrow, measured from
// range.start in milliseconds.
int TorvaneWebManager::listDailyGoalsProtoThread (const DailyGoalRange& range, DailyGoals& goals, bool& success)
{
    return runServiceRequest<waitListDailyGoals> (
        success, goals,
        "listDailyGoalsProtoThread error field missing\n",
        [&] {
            return RequestSpec { variablesWith ({ { "start-time", juce::String (range.start) },
                                                  { "end-time", juce::String (range.end) } }) };
        },
        [&] (const WebAnswer& a) {
            const auto& list = member (a.json, "dailyGoalList");
            // A missing or null list is accepted as "no goals", since its size is 0; any other
            // type fails before `goals` is touched.
            if (! list.isArray() && ! list.isNull())
                return Verdict::failed;
            succeed (goals);
            // Both slots start afresh, so a goal from an earlier call does not survive when the
            // new list lacks it.
            goals.today = DailyGoalSlot();
            goals.tomorrow = DailyGoalSlot();
            goals.unexpected = false;

            // One probe moment inside each day. The extra millisecond is needed because the test
            // is strict: with range.start 0, t1 is 1 and t2 is 86400001, so a goal from 0 to
            // 86400000 is today's and one from 86400000 to 172800000 is tomorrow's.
            const juce::int64 t1 = range.start + 1;
            const juce::int64 t2 = t1 + dayMs;
            for (Json::ArrayIndex i = 0; i < list.size(); ++i)
            {
                const auto& element = list[i];
                const auto startTime = (juce::int64) member (element, "startTime").asInt64();
                const auto endTime = (juce::int64) member (element, "endTime").asInt64();
                DailyGoalSlot* slot = nullptr;
                // Today is tried first, so a goal that spans both moments fills only today's slot.
                // When two goals fall on the same day, the later one in the list wins.
                if (startTime < t1 && t1 < endTime)
                    slot = &goals.today;
                else if (startTime < t2 && t2 < endTime)
                    slot = &goals.tomorrow;
                // A goal outside both days is logged and flagged, but the rest of the list is
                // still read and the call still succeeds.
                if (slot == nullptr)
                {
                    LK_LOG (LogError, "Received unexpected start(%lld)/end(%lld) times for goal %d\n", (long long) startTime,
                            (long long) endTime, (int) i);
                    goals.unexpected = true;
                    continue;
                }
                slot->challengeId = textOf (element, "challengeId");
                slot->status = textOf (element, "status");
                slot->startTime = integralOf (element, "startTime");
                slot->endTime = integralOf (element, "endTime");
                slot->targetValue = numberOf (element, "targetValue");
                slot->progress = numberOf (element, "progress");
                slot->present = true;
            }
            return Verdict::answered;
        });
}

namespace
{
// The part of the body that creating and updating a goal have in common, so the two requests
// cannot drift apart.
Json::Value goalBody (const DailyGoalChange& change)
{
    Json::Value body (Json::objectValue);
    body["challengeType"] = change.challengeType.toStdString();
    // The cast names jsoncpp's own 64-bit type, as its value constructors are overloaded for
    // several integer types.
    body["dailyGoalDate"] = (Json::Int64) change.dailyGoalDate;
    body["targetValue"] = change.targetValue;
    body["tzOffset"] = change.tzOffset.toStdString();
    body["dstOffset"] = change.dstOffset.toStdString();
    return body;
}
} // namespace

int TorvaneWebManager::createDailyGoalProtoThread (const DailyGoalChange& change, WebCallOutcome& outcome, bool& success)
{
    return runServiceRequest<waitCreateDailyGoal> (
        success, outcome,
        "createDailyGoalProtoThread error field missing\n",
        [&] {
            LK_LOG (LogDebug, "Create Daily Goal Request\n");
            return withBody (m_variables, goalBody (change));
        },
        [&] (const WebAnswer& a) {
            // The new goal's id is the proof that it was created. It is not handed back; the
            // caller gets it by listing the goals.
            if (! isString (a.json, "challengeId"))
                return Verdict::failed;
            succeed (outcome);
            return Verdict::answered;
        });
}

int TorvaneWebManager::updateDailyGoalProtoThread (const DailyGoalChange& change, WebCallOutcome& outcome, bool& success)
{
    return runServiceRequest<waitUpdateDailyGoal> (
        success, outcome,
        "updateDailyGoalProtoThread error field missing\n",
        [&] {
            auto body = goalBody (change);
            // The update adds its own time to the common body, while the goal's id travels as a
            // request variable and not in the body.
            body["updateDate"] = (Json::Int64) change.updateDate;
            LK_LOG (LogDebug, "Update Daily Goal Request\n");
            return withBody (variablesWith ({ { "challenge-id", change.challengeId } }), body);
        },
        [&] (const WebAnswer& a) {
            // The service's own word is passed on, so a 200 with "failure" sets the flag to true;
            // the caller has to read outcome.result.
            if (! isString (a.json, "result"))
                return Verdict::failed;
            outcome.result = textOf (a.json, "result");
            outcome.error = {};
            outcome.errorDescription = {};
            return Verdict::answered;
        });
}

int TorvaneWebManager::getDeviceInfoProtoThread (WebDeviceInfo& info, bool& success)
{
    return runServiceRequest<waitGetDeviceInfo> (
        success, info,
        "getDeviceInfoProtoThread error field missing\n",
        [&] { return RequestSpec { m_variables }; },
        [&] (const WebAnswer& a) {
            succeed (info);
            // A field that the answer lacks keeps the value the caller had. deviceString is
            // different: it is always overwritten, with the flag beside it.
            if (isString (a.json, "din"))
                info.din = textOf (a.json, "din");
            if (isString (a.json, "serialNumber"))
                info.serialNumber = textOf (a.json, "serialNumber");
            if (isString (a.json, "deviceType"))
                info.deviceType = textOf (a.json, "deviceType");
            // Tells "no device string" from an empty one, a difference that
            // setDeviceInfoProtoThread() needs when it writes the data back.
            info.hasDeviceString = isString (a.json, "deviceString");
            info.deviceString = textOf (a.json, "deviceString");
            return Verdict::answered;
        });
}

// Writes the device data. Only deviceString and deviceType are sent; the DIN and the serial number
// in `info` are not.
int TorvaneWebManager::setDeviceInfoProtoThread (const WebDeviceInfo& info, bool& success)
{
    return runRequest<waitSetDeviceInfo> (
        success,
        [&] {
            Json::Value body (Json::objectValue);
            // The flag decides and not the text, so an empty string can be sent on purpose, while
            // an absent one is left out.
            if (info.hasDeviceString)
                body["deviceString"] = info.deviceString.toStdString();
            body["deviceType"] = info.deviceType.toStdString();
            return withBody (m_variables, body);
        },
        [&] (const WebAnswer& a) {
            LK_LOG (LogDebug, "HTTP %d Response\n%s\n", a.status, a.logged.toRawUTF8());
            // The answer needs to be JSON, but none of its fields are read: a 401 or another error
            // status gives a WebException with code 0.
            return a.parsed && a.status == 200 ? Verdict::answered : Verdict::failed;
        });
}

int TorvaneWebManager::getEventsProtoThread (Json::Value& events, bool& parsed, bool& success)
{
    return runRequest<waitGetEvents> (
        success, [&] { return RequestSpec { m_variables }; },
        [&] (const WebAnswer& a) {
            LK_LOG (LogDebug, "HTTP %d Response\n%s\n", a.status, a.logged.toRawUTF8());
            // Also catches a failed transfer, whose status is 0.
            if (a.status != 200)
                return Verdict::failed;
            // A 200 that is no JSON is not an error of the call: the caller gets success with
            // parsed == false and must check that before it reads `events`.
            parsed = a.parsed;
            // Copied, because the answer's document is released together with the request.
            events = a.json;
            return Verdict::answered;
        });
}

// Confirms one event to the service. The id goes into a copy of the variables, so it cannot slip
// into the next request.
int TorvaneWebManager::ackEventProtoThread (const juce::String& eventId, bool& success)
{
    return runRequest<waitAckEvent> (
        success,
        [&] { return RequestSpec { variablesWith ({ { "event-id", eventId } }) }; },
        [&] (const WebAnswer& a) {
            LK_LOG (LogDebug, "HTTP %d Response\n%s\n", a.status, a.logged.toRawUTF8());
            if (a.status != 200 || ! a.parsed)
                return Verdict::failed;
            // The service's status text is only logged; a 200 with JSON counts as confirmed
            // whatever the text says.
            LK_LOG (LogInfo, "Ack status     = %s\n", clearLogText (textOf (a.json, "status")).toRawUTF8());
            return Verdict::answered;
        });
}
} // namespace Linkora
