/*
 * Runs the member service's PIN, hash, token and sync-complete calls, whose answers are XML, as
 * routines that the caller repeats until they report routineDone. Each request routine hands
 * runRequest one function that reads the answer and one that clears the result when none came. The
 * user check calls the PIN check, which in turn alternates between generating a PIN and asking for
 * its status. These pass their results through shared members such as m_currentPin, m_havePin and
 * m_pinStatusAnswer, so a separate PIN call must not run in the middle of a check. generateToken
 * is the blocking form and polls the token routine on a slot of its own.
 */
#include "WebManager.h"

#include "HttpRequest.h"
#include "WebManagerSupport.h"
#include "core/LinkoraException.h"
#include "core/Log.h"
#include "core/ResultCodes.h"
#include "core/ResumableRoutine.h"
#include "core/WebException.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <thread>

static constexpr const char* kLogSource = "WebManager";

namespace Linkora
{
namespace
{
// One limit for the whole process, not per manager. It is atomic because generateToken reads it on
// other threads while a setter may write it.
std::atomic<int> blockingLimitMs { WebManager::defaultBlockingLimitMs };

// One row per request routine: its service and where it waits.
constexpr WebRoutineRow memberRoutines[] = {
    { WebManager::generatePinId, "generate_pin", WebManager::waitGeneratePin },
    { WebManager::getPinStatusId, "get_pin_status", WebManager::waitPinStatus },
    { WebManager::hashmeId, "hashme", WebManager::waitPinHash },
    { WebManager::syncCompleteId, "sync_complete", WebManager::waitSyncComplete },
    { WebManager::generateTokenId, "generate_token", WebManager::waitGenerateToken },
};

/** The row (and slot) index of the routine that waits at `waitPoint`. */
constexpr std::size_t routineIndex (int waitPoint) { return findWebRoutine (memberRoutines, waitPoint); }

// A missing child and an empty one both give "", so callers test isEmpty() for either case.
juce::String childText (const juce::XmlElement& answer, const char* name)
{
    return answer.getChildElementAllSubText (name, {});
}

// Compares only the start and ignores case: "SUCCESS" passes, while a missing status reads as ""
// and counts as a refusal.
bool isAccepted (const juce::XmlElement& answer)
{
    return childText (answer, "status").startsWithIgnoreCase ("success");
}

const char* yesNo (bool value) { return value ? "true" : "false"; }
} // namespace

WebManager::WebManager (const juce::String& groupKey) : m_servers (groupKey)
{
    // A routine's row index is also its slot index in m_routines, so the table and the array must
    // have equal length.
    static_assert (std::size (memberRoutines) == routineCount, "one row per routine");
}

// The routines' requests go with their slots.
WebManager::~WebManager() = default;

HttpRequestHandle WebManager::createRequest (const juce::String& serviceName) const
{
    // May be null, which is passed on; the caller has to test the handle before using it.
    auto request = m_servers.createRequest (serviceName);
    if (request)
        request->setAnswerForm (AnswerForm::xml);
    return request;
}

// Affects every manager. A call that is already waiting keeps the limit it started with.
void WebManager::setBlockingLimitMs (int milliseconds) noexcept { blockingLimitMs = milliseconds; }

// Takes a null answer for a reply that is not XML and then shows the status as 'none'. The caller
// passes its own line number, so that the log points at the failing call and not at this helper.
void WebManager::logRefusal (int line, const char* what, const char* serviceName, const HttpRequest& request,
                             const juce::XmlElement* answer) const
{
    // The clear line names the call and how it ended; the answer itself, which may carry a
    // PIN, a token or a hash, goes only into the (encrypted) debug log.
    const auto status = answer != nullptr ? clearLogText (childText (*answer, "status").substring (0, 40)) : juce::String ("none");
    log (LogError, kLogSource, line, "%s: service \"%s\", HTTP %d, status '%s'\n", what, serviceName, request.getStatus(),
         status.toRawUTF8());
    logText (LogDebug, kLogSource, line, (request.getResponseTextForLog() + "\n").toRawUTF8());
}

// The short form for callers that have no need of service name and status in the clear line: only
// `what` goes there, the reply text to the debug log.
void WebManager::logFailure (int line, const char* what, const HttpRequest& request)
{
    log (LogError, kLogSource, line, "%s\n", what);
    logText (LogDebug, kLogSource, line, (request.getResponseTextForLog() + "\n").toRawUTF8());
}

//==============================================================================
// The request routines run on the shared frame (WebRequestFrame.h); this adds how they
// end without an answer. A WebException passes on after the result is cleared; the
// program's other exceptions are swallowed (and deleted) and end the routine without result.
template <int waitPoint, typename Interpret, typename Clear>
int WebManager::runRequest (WebRoutineSlot& slot, const Json::Value& variables, const juce::String* pinBody,
                            Interpret&& interpret, Clear&& clearResult)
{
    constexpr auto index = routineIndex (waitPoint);
    static_assert (index < routineCount, "a routine without a row");
    // Frees the slot before clearing the result, so the next call of the routine starts a new
    // request instead of resuming the one that failed.
    const auto giveUp = [&] (Ending ending) {
        slot.state = 0;
        slot.request.reset();
        clearResult (ending);
        return (int) routineDone;
    };
    try
    {
        // An exception thrown by `interpret` also lands in the handlers below. A 503 thrown by the
        // PIN status reader therefore clears the result and frees the slot before it reaches the
        // caller.
        return runWebRequestFrame<waitPoint> (
            slot, memberRoutines[index], m_servers, AnswerForm::xml,
            [&] {
                // A null pinBody means that the call sends variables only; otherwise the PIN is
                // the request body.
                if (pinBody == nullptr)
                    return WebRequestSpec { variables };
                return WebRequestSpec { variables, WebRequestSpec::Body::pin, *pinBody };
            },
            [&] (HttpRequest& request) { interpret (request, request.takeResponseXml()); },
            [&] { clearResult (Ending::abandoned); });
    }
    catch (WebException* thrown)
    {
        // Owns the exception while the clean-up runs; release() then hands the same object on, and
        // whoever catches it must delete it.
        std::unique_ptr<WebException> failure (thrown);
        giveUp (Ending::webFailure);
        throw failure.release();
    }
    // Nothing is caught blindly, so a pointer of a type unknown here is not lost silently.
    catch (LinkoraException* thrown)
    {
        const std::unique_ptr<LinkoraException> failure (thrown);
        return giveUp (Ending::otherFailure);
    }
    catch (HttpMethod::InvalidMethodException* thrown)
    {
        const std::unique_ptr<HttpMethod::InvalidMethodException> failure (thrown);
        return giveUp (Ending::otherFailure);
    }
    catch (const std::exception&)
    {
        // Standard exceptions are thrown by value, so there is nothing to delete here, unlike in
        // the pointer handlers above.
        return giveUp (Ending::otherFailure);
    }
}

// Uses the manager's own slot for the wait point, which allows one running call of each routine
// per manager.
template <int waitPoint, typename Interpret, typename Clear>
int WebManager::runRequest (const Json::Value& variables, const juce::String* pinBody, Interpret&& interpret, Clear&& clearResult)
{
    return runRequest<waitPoint> (m_routines[routineIndex (waitPoint)], variables, pinBody, std::forward<Interpret> (interpret),
                                  std::forward<Clear> (clearResult));
}

// Reports through m_havePin and m_currentPin. A failure clears only the flag and leaves the old
// PIN text in place, so m_currentPin must not be used without testing m_havePin first.
int WebManager::generatePinProtoThread()
{
    return runRequest<waitGeneratePin> (
        m_variables, nullptr,
        [this] (const HttpRequest& request, std::unique_ptr<juce::XmlElement> answer) {
            if (answer == nullptr)
            {
                // An answer that cannot be read gives no PIN: the old one must not pass for new.
                logRefusal (__LINE__, "generate-pin failed, the answer is not XML", "generate_pin", request, nullptr);
                m_havePin = false;
                return;
            }
            if (! isAccepted (*answer))
            {
                logFailure (__LINE__, "generate-pin failed:", request);
                m_havePin = false;
                return;
            }
            const auto pin = childText (*answer, "pin");
            if (pin.isEmpty())
            {
                logFailure (__LINE__, "generate-pin failed, no pin:", request);
                m_havePin = false;
                return;
            }
            // Comes before the log line below, so the PIN is already noted as a secret when it is
            // first logged.
            noteSecret (pin);
            m_currentPin = pin;
            LK_LOG (LogDebug, "pin = %s\n", pin.toRawUTF8());
            m_havePin = true;
        },
        [this] (Ending ending) {
            m_havePin = false;
            // An abandoned request ends without a log line; only real failures are logged.
            if (ending == Ending::webFailure)
                LK_LOG (LogError, "generatePinProtoThread: failed to create \"generate_pin\" web service request\n");
            else if (ending == Ending::otherFailure)
                LK_LOG (LogError, "exception generating pin\n");
        });
}

int WebManager::getPinStatusProtoThread (const juce::String& pin)
{
    // State 0 is the first call of a request. Later polls skip this block, so the line is logged
    // once and not on every tick.
    if (m_routines[routineIndex (waitPinStatus)].state == 0)
    {
        noteSecret (pin);
        LK_LOG (LogDebug, "get pin status for: %s\n", pin.toRawUTF8());
    }

    return runRequest<waitPinStatus> (
        m_variables, &pin,
        [this] (const HttpRequest& request, std::unique_ptr<juce::XmlElement> answer) {
            // Dropped before any check, so that no early return or throw leaves an earlier PIN's
            // answer behind. Afterwards a null m_pinStatusAnswer stands for an unreadable, refused
            // or abandoned request alike.
            m_pinStatusAnswer.reset();
            if (request.getStatus() == 503)
                throw new WebException { 503, getPinStatusId, 0 };
            if (answer == nullptr)
            {
                LK_LOG (LogDebug, "get pin status result = NULL\n");
                return;
            }
            LK_LOG (LogDebug, "get PIN status result = %s\n", childText (*answer, "status").toRawUTF8());
            if (! isAccepted (*answer))
            {
                logFailure (__LINE__, "get-pin-status failed:", request);
                return;
            }
            noteSecret (childText (*answer, "pin"));
            m_pinStatusAnswer = std::move (answer);
        },
        [this] (Ending) { m_pinStatusAnswer.reset(); });
}

// Finds a PIN that the service confirms or at least knows, starting from `pin` or, when that is
// empty, from a new one. The function returns at every wait, so its progress lives in members and
// not in locals. `pin` is read only before the first wait, but the three outputs must be valid on
// every call, as they are written at the end.
int WebManager::getVerifiedPinProtoThread (const juce::String& pin, juce::String& outPin,
                                           std::unique_ptr<juce::XmlElement>& outAnswer, bool& outOk)
{
    LK_ROUTINE_BEGIN (m_verifiedPinState);
    outOk = false;
    m_havePin = m_pinVerified = m_pinCheckFailed = false;
    m_pinAttempts = 0;
    m_pinStatusAnswer.reset();
    m_lastPinStatus = {};
    if (pin.isNotEmpty())
    {
        m_currentPin = pin;
        m_havePin = true;
    }
    else
        LK_ROUTINE_CALL (m_verifiedPinState, waitFirstPin, generatePinProtoThread());

    // Each `continue` returns to the stop tests at the top, so they decide every outcome except an
    // invalid PIN. m_havePin is false here when generating failed or a replacement came without a
    // PIN.
    for (;;)
    {
        if (! m_havePin)
            break;
        // Tested before the attempt limit, so a PIN verified on the fifth and last check still
        // counts.
        if (m_pinVerified)
        {
            outPin = m_currentPin;
            outAnswer = std::move (m_pinStatusAnswer);
            outOk = true;
            LK_ROUTINE_EXIT (m_verifiedPinState);
        }
        // Allows five status checks. If each one answers "replace" with a new PIN, the count is 5
        // after the fifth, 5 > 4 holds and the loop ends without success.
        if (m_pinAttempts > 4 || m_pinCheckFailed)
            break;
        ++m_pinAttempts;
        m_pinStatusAnswer.reset();

        LK_ROUTINE_CALL (m_verifiedPinState, waitVerifyPinStatus, getPinStatusProtoThread (m_currentPin));
        if (m_pinStatusAnswer == nullptr)
        {
            // A status call without a usable answer is not repeated; the next turn stops at the
            // test above.
            m_pinCheckFailed = true;
            continue;
        }
        m_lastPinStatus = childText (*m_pinStatusAnswer, "pinStatus");
        LK_LOG (LogDebug, "pin status= %s\n", m_lastPinStatus.toRawUTF8());

        // Both words are needed, since "unconfirmed" does not start with "confirmed". Either one
        // verifies the PIN; getVerifiedUserProtoThread tells them apart later.
        if (m_lastPinStatus.startsWithIgnoreCase ("confirmed") || m_lastPinStatus.startsWithIgnoreCase ("unconfirmed"))
        {
            m_pinVerified = true;
            continue;
        }
        // The replacement is not taken on trust: the next turn asks for its status, which uses up
        // another attempt.
        if (m_lastPinStatus.startsWithIgnoreCase ("replace"))
        {
            const auto newPin = childText (*m_pinStatusAnswer, "pin");
            if (newPin.isEmpty())
                m_havePin = false;
            else
            {
                noteSecret (newPin);
                LK_LOG (LogDebug, "new pin = %s\n", newPin.toRawUTF8());
                m_currentPin = newPin;
            }
            continue;
        }
        if (m_lastPinStatus.startsWithIgnoreCase ("invalid"))
        {
            // The throw bypasses the routine's normal end, so the state is reset by hand;
            // otherwise the next call would resume in the middle. This exception arises outside
            // runRequest, is not swallowed there and reaches the caller.
            m_verifiedPinState = 0;
            throw new LinkoraException (ErrorPair::accountReset, ErrorPair::accountResetPinInvalid, "get PIN status returned 'invalid'");
        }
        // Any other status, an empty one included, gets a fresh PIN, which the next turn checks.
        LK_ROUTINE_CALL (m_verifiedPinState, waitFreshPin, generatePinProtoThread());
    }

    LK_LOG (LogError, "getVerifiedPinProtoThread failed: havePin=%s, pin=%s verified=%s, failed=%s, attempts=%d, status=%s\n",
            yesNo (m_havePin), m_currentPin.isEmpty() ? "NULL" : secretPrefix (m_currentPin).toRawUTF8(), yesNo (m_pinVerified),
            yesNo (m_pinCheckFailed), m_pinAttempts, clearLogText (m_lastPinStatus).toRawUTF8());
    m_pinStatusAnswer.reset();
    outOk = false;
    LK_ROUTINE_END (m_verifiedPinState);
}

int WebManager::getVerifiedUserProtoThread (MemberAttributes& device, bool useStoredPin, bool& outOk, juce::String& outPin)
{
    LK_ROUTINE_BEGIN (m_verifiedUserState);
    // Kept in a member because the PIN check is called again after each wait. An empty stored PIN
    // has the same effect as useStoredPin being false: a new one is generated.
    m_userPin = useStoredPin ? device.getTextAttribute ("athlete.1.pin") : juce::String();
    m_userAnswer.reset();
    LK_ROUTINE_CALL (m_verifiedUserState, waitVerifiedUser, getVerifiedPinProtoThread (m_userPin, outPin, m_userAnswer, outOk));

    if (outOk)
    {
        // Stored for an unconfirmed PIN too, so a later call with useStoredPin can check the same
        // PIN again.
        device.setTextAttribute ("athlete.1.pin", outPin);
        // Only a confirmed PIN brings member details into the device attributes.
        if (m_userAnswer != nullptr && childText (*m_userAnswer, "pinStatus").startsWithIgnoreCase ("confirmed"))
        {
            const auto& answer = *m_userAnswer;
            struct Copy { const char* child; const char* attribute; const char* line; };
            for (const auto& c : { Copy { "email", "athlete.1.userName", "  email       = <%s>\n" },
                                   Copy { "screenName", "athlete.1.screenName", "  screen-name = <%s>\n" },
                                   Copy { "gender", "athlete.1.gender", "  gender      = <%s>\n" } })
            {
                const auto value = childText (answer, c.child);
                // A detail missing from the answer leaves the attribute's earlier value untouched.
                if (value.isEmpty())
                    continue;
                // c.line is the format string, so each row of the table needs exactly one %s.
                log (LogDebug, kLogSource, __LINE__, c.line, value.toRawUTF8());
                device.setTextAttribute (c.attribute, value);
            }
            const auto dob = childText (answer, "dateOfBirth");
            if (dob.isNotEmpty())
            {
                LK_LOG (LogDebug, "  DOB         = <%s>\n", dob.toRawUTF8());
                int month = 0, day = 0, year = 0;
                // The service sends month/day/year and the attribute holds year/month/day without
                // leading zeros: "4/9/1985" becomes "1985/4/9". A text such as "13/1/1985" fails
                // the month test and changes nothing.
                if (std::sscanf (dob.toRawUTF8(), "%d/%d/%d", &month, &day, &year) == 3 && month >= 1 && month <= 12
                    && day >= 1 && day <= 31 && year >= 1900)
                    device.setTextAttribute ("athlete.1.dob", juce::String (year) + "/" + juce::String (month) + "/" + juce::String (day));
            }
        }
    }
    m_userAnswer.reset();
    LK_ROUTINE_END (m_verifiedUserState);
}

int WebManager::getPinHashProtoThread (const juce::String& pin, bool& outOk)
{
    if (m_routines[routineIndex (waitPinHash)].state == 0)
        noteSecret (pin);
    // The PIN goes into a copy, so it does not stay in m_variables and travel with later requests.
    Json::Value variables = m_variables;
    variables["pin"] = pin.toStdString();
    return runRequest<waitPinHash> (
        variables, nullptr,
        [this, &outOk] (const HttpRequest& request, std::unique_ptr<juce::XmlElement> answer) {
            outOk = false;
            if (answer == nullptr || ! isAccepted (*answer))
            {
                logRefusal (__LINE__, "hashme failed", "hashme", request, answer.get());
                return;
            }
            const auto hash = childText (*answer, "hash");
            noteSecret (hash);
            LK_LOG (LogInfo, "hashme returned '%s'\n", secretPrefix (hash).toRawUTF8());
            // Clears what a longer earlier hash would leave behind. The characters are stored as
            // they are, not decoded from hexadecimal: "ab12" fills four bytes with 'a', 'b', '1',
            // '2'. Text beyond the array is cut off. After a failed call the old bytes remain, so
            // outOk must be tested first.
            m_pinHashBytes.fill (0);
            const auto* text = hash.toRawUTF8();
            for (size_t i = 0; i < m_pinHashBytes.size() && text[i] != 0; ++i)
                m_pinHashBytes[i] = (juce::uint8) text[i];
            outOk = true;
        },
        [&outOk] (Ending) { outOk = false; });
}

int WebManager::syncCompleteProtoThread (const juce::String& pin, bool& outOk)
{
    if (m_routines[routineIndex (waitSyncComplete)].state == 0)
        noteSecret (pin);
    return runRequest<waitSyncComplete> (
        m_variables, &pin,
        [&outOk] (const HttpRequest& request, std::unique_ptr<juce::XmlElement> answer) {
            // An unreadable answer counts as a refusal.
            outOk = answer != nullptr && isAccepted (*answer);
            if (! outOk)
                logFailure (__LINE__, "sync-complete failed:", request);
        },
        [&outOk] (Ending) { outOk = false; });
}

int WebManager::generateTokenProtoThread (const juce::String& pin, juce::String& token, bool& outOk)
{
    return runGenerateToken (m_routines[routineIndex (waitGenerateToken)], pin, token, outOk);
}

// Shared by the routine form and the blocking form, which differ only in the slot they pass. The
// caller keeps `slot`, `token` and `outOk` alive until the routine is done.
int WebManager::runGenerateToken (WebRoutineSlot& slot, const juce::String& pin, juce::String& token, bool& outOk)
{
    if (slot.state == 0)
    {
        noteSecret (pin);
        LK_LOG (LogDebug, "generate token for pin '%s'\n", pin.toRawUTF8());
    }

    return runRequest<waitGenerateToken> (
        slot, m_variables, &pin,
        [&token, &outOk] (const HttpRequest& request, std::unique_ptr<juce::XmlElement> answer) {
            // Cleared first, so every early return below leaves an empty token and a false flag.
            token = {};
            outOk = false;
            if (answer == nullptr)
                return;
            if (! isAccepted (*answer))
            {
                logFailure (__LINE__, "generate-token failed:", request);
                return;
            }
            token = childText (*answer, "token");
            // An accepted answer without a token is still a failure, so a true outOk guarantees a
            // token that is not empty.
            if (token.isEmpty())
            {
                logFailure (__LINE__, "generate-token failed, no token:", request);
                return;
            }
            noteSecret (token);
            LK_LOG (LogDebug, "token = %s\n", token.toRawUTF8());
            outOk = true;
        },
        [&token, &outOk] (Ending) {
            token = {};
            outOk = false;
        });
}

juce::String WebManager::generateToken (const juce::String& pin)
{
    // A nested message loop here would run any message (a timer tick, a device event, a
    // second call) inside whatever called this. The message thread drives the routine
    // form on its timer instead; this form is for other threads only.
    if (isOnMessageThread())
    {
        jassertfalse;
        LK_LOG (LogError, "generateToken: called on the message thread, which must use generateTokenProtoThread\n");
        return {};
    }
    // A slot of its own: the routine form's request and state are left alone, and the
    // request goes with the slot whichever way this call ends.
    WebRoutineSlot slot;
    juce::String token;
    bool ok = false;
    try
    {
        // Repeats the routine until it is done or the limit has passed. On a timeout the request
        // may still be running; it is dropped with the local slot on return.
        if (! waitBySleeping ([&] { return runGenerateToken (slot, pin, token, ok) == routineDone; }, blockingLimitMs.load()))
        {
            LK_LOG (LogError, "generateToken: no answer within %d ms\n", blockingLimitMs.load());
            return {};
        }
    }
    catch (WebException* thrown)
    {
        // Turns the failure into the empty text and deletes the exception, so callers of this form
        // have no WebException to handle.
        const std::unique_ptr<WebException> failure (thrown);
        LK_LOG (LogError, "generateToken: failed to create \"generate_token\" web service request\n");
        return {};
    }
    // `ok` is also false when the request was refused, abandoned or ended by a swallowed
    // exception.
    return ok ? token : juce::String();
}

bool WebManager::launchBrowser (const juce::String& path)
{
    auto url = m_servers.getLoginUrl();
    // Adds the separator only when the login address lacks one. `path` should not begin with a
    // slash: "/pin" would give "//pin". An empty path opens the login page itself.
    if (! url.endsWith ("/"))
        url << "/";
    if (path.isNotEmpty())
        url << path;
    LK_LOG (LogDebug, "launch to <%s>\n", url.toRawUTF8());
    return launchInBrowser (url);
}
} // namespace Linkora
