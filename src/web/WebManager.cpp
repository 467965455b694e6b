#include "WebManager.h"

#include "HttpRequest.h"
#include "HttpThread.h"
#include "WebManagerSupport.h"
#include "WebPolling.h"
#include "core/LinkoraException.h"
#include "core/Log.h"
#include "core/ResumableRoutine.h"
#include "core/WebException.h"

#include <atomic>
#include <cstdio>

static constexpr const char* kLogSource = "WebManager";

namespace Linkora
{
namespace
{
std::atomic<int> blockingLimitMs { WebManager::defaultBlockingLimitMs };

juce::String childText (const juce::XmlElement& answer, const char* name)
{
    return answer.getChildElementAllSubText (name, {});
}

bool isAccepted (const juce::XmlElement& answer)
{
    return childText (answer, "status").startsWithIgnoreCase ("success");
}

const char* yesNo (bool value) { return value ? "true" : "false"; }
} // namespace

WebManager::WebManager (const juce::String& groupKey) : m_servers (groupKey) {}

WebManager::~WebManager()
{
    for (auto* slot : { &m_generatePin, &m_pinStatus, &m_pinHash, &m_syncComplete, &m_generateToken })
        releaseRequest (slot->request);
}

HttpRequest* WebManager::createRequest (const juce::String& serviceName) const
{
    return m_servers.createRequest (serviceName);
}

void WebManager::setBlockingLimitMs (int milliseconds) noexcept { blockingLimitMs = milliseconds; }

void WebManager::logRefusal (int line, const char* what, const char* serviceName, const HttpRequest& request,
                             const juce::XmlElement* answer) const
{
    // The clear line names the call and how it ended; the answer itself, which may carry a
    // PIN, a token or a hash, goes only into the (encrypted) debug log.
    const auto status = answer != nullptr ? clearLogText (childText (*answer, "status").substring (0, 40)) : juce::String ("none");
    log (LogError, kLogSource, line, "%s: service \"%s\", HTTP %d, status '%s'\n", what, serviceName, request.getStatus(),
         status.toRawUTF8());
    logText (LogDebug, kLogSource, line, (request.getResponseText() + "\n").toRawUTF8());
}

//==============================================================================
// Common steps of the request routines: start (release what is left, create, body, send),
// wait while a device is attached, then interpret the finished request and release it.
// A WebException passes on after the result is cleared; any other exception is swallowed
// and ends the routine without result.
template <int waitPoint, typename Interpret, typename Clear>
int WebManager::runRequest (RoutineSlot& slot, const char* serviceName, int serviceId, const Json::Value& variables,
                            const juce::String* pinBody, Interpret&& interpret, Clear&& clearResult)
{
    const auto giveUp = [&] (Ending ending) {
        slot.state = 0;
        releaseRequest (slot.request);
        clearResult (ending);
        return (int) routineDone;
    };
    try
    {
        PollResult poll = PollResult::Waiting;
        LK_ROUTINE_BEGIN (slot.state);
        releaseRequest (slot.request);
        slot.request = m_servers.createRequest (serviceName, variables);
        if (slot.request == nullptr)
            throw new WebException { 0, serviceId, 1 };
        if (pinBody != nullptr)
            slot.request->setPinBody (*pinBody);
        slot.request->send();

        LK_ROUTINE_WAIT_UNTIL (slot.state, waitPoint, (poll = pollRequest (slot.request)) != PollResult::Waiting);
        if (poll == PollResult::Abandoned)
        {
            clearResult (Ending::abandoned);
            LK_ROUTINE_EXIT (slot.state);
        }
        {
            auto xml = slot.request->getResponseXml();
            interpret (*slot.request, std::move (xml));
        }
        releaseRequest (slot.request);
        LK_ROUTINE_END (slot.state);
    }
    catch (WebException*)
    {
        giveUp (Ending::webFailure);
        throw;
    }
    // The program's other exceptions travel as pointers: swallowing one must delete it.
    // Nothing is caught blindly, so a pointer of a type unknown here is not lost silently.
    catch (LinkoraException* failure)
    {
        delete failure;
        return giveUp (Ending::otherFailure);
    }
    catch (HttpMethod::InvalidMethodException* failure)
    {
        delete failure;
        return giveUp (Ending::otherFailure);
    }
    catch (const std::exception&)
    {
        return giveUp (Ending::otherFailure);
    }
}

int WebManager::generatePinProtoThread()
{
    return runRequest<waitGeneratePin> (
        m_generatePin, "generate_pin", generatePinId, m_variables, nullptr,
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
                logRefusal (__LINE__, "generate-pin failed", "generate_pin", request, answer.get());
                m_havePin = false;
                return;
            }
            const auto pin = childText (*answer, "pin");
            if (pin.isEmpty())
            {
                logRefusal (__LINE__, "generate-pin failed, no pin", "generate_pin", request, answer.get());
                m_havePin = false;
                return;
            }
            noteSecret (pin);
            m_currentPin = pin;
            LK_LOG (LogDebug, "pin = %s\n", pin.toRawUTF8());
            m_havePin = true;
        },
        [this] (Ending ending) {
            m_havePin = false;
            if (ending == Ending::webFailure)
                LK_LOG (LogError, "generatePinProtoThread: failed to create \"generate_pin\" web service request\n");
            else if (ending == Ending::otherFailure)
                LK_LOG (LogError, "exception generating pin\n");
        });
}

int WebManager::getPinStatusProtoThread (const juce::String& pin)
{
    if (m_pinStatus.state == 0)
    {
        noteSecret (pin);
        LK_LOG (LogDebug, "get pin status for: %s\n", pin.toRawUTF8());
    }

    return runRequest<waitPinStatus> (
        m_pinStatus, "get_pin_status", getPinStatusId, m_variables, &pin,
        [this] (const HttpRequest& request, std::unique_ptr<juce::XmlElement> answer) {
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
                logRefusal (__LINE__, "get-pin-status failed", "get_pin_status", request, answer.get());
                return;
            }
            noteSecret (childText (*answer, "pin"));
            m_pinStatusAnswer = std::move (answer);
        },
        [this] (Ending) { m_pinStatusAnswer.reset(); });
}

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

    for (;;)
    {
        if (! m_havePin)
            break;
        if (m_pinVerified)
        {
            outPin = m_currentPin;
            outAnswer = std::move (m_pinStatusAnswer);
            outOk = true;
            LK_ROUTINE_EXIT (m_verifiedPinState);
        }
        if (m_pinAttempts > 4 || m_pinCheckFailed)
            break;
        ++m_pinAttempts;
        m_pinStatusAnswer.reset();

        LK_ROUTINE_CALL (m_verifiedPinState, waitVerifyPinStatus, getPinStatusProtoThread (m_currentPin));
        if (m_pinStatusAnswer == nullptr)
        {
            m_pinCheckFailed = true;
            continue;
        }
        m_lastPinStatus = childText (*m_pinStatusAnswer, "pinStatus");
        LK_LOG (LogDebug, "pin status= %s\n", m_lastPinStatus.toRawUTF8());

        if (m_lastPinStatus.startsWithIgnoreCase ("confirmed") || m_lastPinStatus.startsWithIgnoreCase ("unconfirmed"))
        {
            m_pinVerified = true;
            continue;
        }
        if (m_lastPinStatus.startsWithIgnoreCase ("replace"))
        {
            const auto newPin = childText (*m_pinStatusAnswer, "pin");
            if (newPin.isEmpty())
                m_havePin = false;
            else
            {
                LK_LOG (LogDebug, "new pin = %s\n", newPin.toRawUTF8());
                m_currentPin = newPin;
            }
            continue;
        }
        if (m_lastPinStatus.startsWithIgnoreCase ("invalid"))
        {
            m_verifiedPinState = 0;
            throw new LinkoraException (12, 9, "get PIN status returned 'invalid'");
        }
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
    m_userPin = useStoredPin ? device.getTextAttribute ("athlete.1.pin") : juce::String();
    m_userAnswer.reset();
    LK_ROUTINE_CALL (m_verifiedUserState, waitVerifiedUser, getVerifiedPinProtoThread (m_userPin, outPin, m_userAnswer, outOk));

    if (outOk)
    {
        device.setTextAttribute ("athlete.1.pin", outPin);
        if (m_userAnswer != nullptr && childText (*m_userAnswer, "pinStatus").startsWithIgnoreCase ("confirmed"))
        {
            const auto& answer = *m_userAnswer;
            struct Copy { const char* child; const char* attribute; const char* line; };
            for (const auto& c : { Copy { "email", "athlete.1.userName", "  email       = <%s>\n" },
                                   Copy { "screenName", "athlete.1.screenName", "  screen-name = <%s>\n" },
                                   Copy { "gender", "athlete.1.gender", "  gender      = <%s>\n" } })
            {
                const auto value = childText (answer, c.child);
                if (value.isEmpty())
                    continue;
                log (LogDebug, kLogSource, __LINE__, c.line, value.toRawUTF8());
                device.setTextAttribute (c.attribute, value);
            }
            const auto dob = childText (answer, "dateOfBirth");
            if (dob.isNotEmpty())
            {
                LK_LOG (LogDebug, "  DOB         = <%s>\n", dob.toRawUTF8());
                int month = 0, day = 0, year = 0;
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
    if (m_pinHash.state == 0)
        noteSecret (pin);
    Json::Value variables = m_variables;
    variables["pin"] = pin.toStdString();
    return runRequest<waitPinHash> (
        m_pinHash, "hashme", hashmeId, variables, nullptr,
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
    if (m_syncComplete.state == 0)
        noteSecret (pin);
    return runRequest<waitSyncComplete> (
        m_syncComplete, "sync_complete", syncCompleteId, m_variables, &pin,
        [this, &outOk] (const HttpRequest& request, std::unique_ptr<juce::XmlElement> answer) {
            outOk = answer != nullptr && isAccepted (*answer);
            if (! outOk)
                logRefusal (__LINE__, "sync-complete failed", "sync_complete", request, answer.get());
        },
        [&outOk] (Ending) { outOk = false; });
}

int WebManager::generateTokenProtoThread (const juce::String& pin, juce::String& token, bool& outOk)
{
    if (m_generateToken.state == 0)
    {
        noteSecret (pin);
        LK_LOG (LogDebug, "generate token for pin '%s'\n", pin.toRawUTF8());
    }

    return runRequest<waitGenerateToken> (
        m_generateToken, "generate_token", generateTokenId, m_variables, &pin,
        [this, &token, &outOk] (const HttpRequest& request, std::unique_ptr<juce::XmlElement> answer) {
            token = {};
            outOk = false;
            if (answer == nullptr)
                return;
            if (! isAccepted (*answer))
            {
                logRefusal (__LINE__, "generate-token failed", "generate_token", request, answer.get());
                return;
            }
            token = childText (*answer, "token");
            if (token.isEmpty())
            {
                logRefusal (__LINE__, "generate-token failed, no token", "generate_token", request, answer.get());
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
    // Drives the routine on the calling thread for at most the blocking limit, keeping the
    // message loop running meanwhile, so that a silent service neither holds the interface
    // for the transfer's whole 140 seconds nor freezes it for the seconds it waits.
    if (m_blockingCallRunning)
    {
        // Called again from a message delivered while the first call waits: the routine's
        // request belongs to that call.
        LK_LOG (LogError, "generateToken: a call is already waiting\n");
        return {};
    }
    const juce::ScopedValueSetter<bool> running (m_blockingCallRunning, true);
    juce::String token;
    bool ok = false;
    releaseRequest (m_generateToken.request);
    m_generateToken.state = 0;
    try
    {
        if (! waitKeepingMessagesFlowing ([&] { return generateTokenProtoThread (pin, token, ok) == routineDone; },
                                          blockingLimitMs.load()))
        {
            LK_LOG (LogError, "generateToken: no answer within %d ms\n", blockingLimitMs.load());
            releaseRequest (m_generateToken.request);
            m_generateToken.state = 0;
            return {};
        }
    }
    catch (WebException* e)
    {
        LK_LOG (LogError, "generateToken: failed to create \"generate_token\" web service request\n");
        delete e;
        return {};
    }
    return ok ? token : juce::String();
}

void WebManager::launchBrowser (const juce::String& path)
{
    auto url = m_servers.getLoginUrl();
    if (! url.endsWith ("/"))
        url << "/";
    if (path.isNotEmpty())
        url << path;
    LK_LOG (LogDebug, "launch to <%s>\n", url.toRawUTF8());
    launchInBrowser (url);
}
} // namespace Linkora
