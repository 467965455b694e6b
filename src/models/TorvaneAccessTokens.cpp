/*
 * Keeps the band's access and refresh tokens usable and obtains its identity from the web service.
 * A refresh stores the new pair on the band; if the service rejects the grant and the caller
 * allows it, the routine goes on to request a new pair by din. The imprint routine obtains the din
 * and udi themselves. Each routine has its own state variable and keeps its answer in a member, so
 * it can resume on a later tick and one can run inside another. The require methods check the web
 * manager's request variables, not the band's attributes.
 */
#include "TorvaneAccessTokens.h"
#include "devices/AttributeKeys.h"

#include "core/LinkoraException.h"
#include "core/Log.h"
#include "core/ResumableRoutine.h"
#include "devices/Device.h"
#include "web/TorvaneWebManager.h"

namespace Linkora
{
static constexpr const char* kLogSource = "TorvaneAccessTokens";

namespace
{
    constexpr unsigned int imprintStateHasIdentity = 5;
    constexpr int errorIdentity = 12;
    constexpr int subCodeNoDin = 1, subCodeNoUdi = 2, subCodeRecoveryFailed = 7;

    /** Tokens never reach the log in clear: only whether the answer carried one. */
    const char* presence (const juce::String& value) { return value.isEmpty() ? "(empty)" : "(withheld)"; }
} // namespace

TorvaneAccessTokens::TorvaneAccessTokens (Device& band, TorvaneWebManager& webManager, const char* classPrefix)
    : m_band (band), m_webManager (webManager), m_prefix (classPrefix)
{
}

void TorvaneAccessTokens::copyIdentityToRequest() { copyIdentityToRequests (m_band, m_webManager); }

void TorvaneAccessTokens::copyIdentityToRequests (const Device& band, TorvaneWebManager& webManager)
{
    // A missing attribute is passed on as empty text, which is what requireVariable later looks
    // for in the din and udi.
    webManager.setRequestVariable ("udi", band.getAttributeAsString (Keys::udi, {}));
    webManager.setRequestVariable ("din", band.getAttributeAsString (Keys::din, {}));
    webManager.setRequestVariable ("access-token", band.getAttributeAsString (Keys::accessToken, {}));
}

bool TorvaneAccessTokens::storeTokens (const TokenAnswer& answer)
{
    // Both tokens or neither: a half-written pair would leave the band with a refresh token
    // that belongs to no access token.
    const auto oldAccess = m_band.getAttributeAsString ("athlete.1.accessToken");
    // If this first write fails, the refresh token is not touched. If the second fails, the old
    // access token is written back to match the old refresh token.
    if (! m_band.setAttributeFromString ("athlete.1.accessToken", answer.accessToken))
        return false;
    if (m_band.setAttributeFromString ("athlete.1.refreshToken", answer.refreshToken))
        return true;
    m_band.setAttributeFromString ("athlete.1.accessToken", oldAccess);
    return false;
}

int TorvaneAccessTokens::refreshAccessTokenProtoThread (bool& ok, bool allowRecover)
{
    LK_ROUTINE_BEGIN (m_refreshState);
    ok = false;
    m_refreshAnswer = {};
    LK_ROUTINE_CALL (m_refreshState, waitRefresh,
                     m_webManager.refreshAccessTokenProtoThread (m_band.getAttributeAsString ("athlete.1.refreshToken"),
                                                                 m_refreshAnswer, ok));
    if (ok)
    {
        // From here ok tells whether the pair was stored on the band, not merely that the service
        // answered.
        ok = storeTokens (m_refreshAnswer);
        LK_LOG (3, "access-token refreshed.\n");
        LK_LOG (4, "Refresh Token Response - Access Token = %s\n", presence (m_refreshAnswer.accessToken));
        LK_LOG (4, "Refresh Token Response - Refresh Token = %s\n", presence (m_refreshAnswer.refreshToken));
        LK_LOG (4, "Refresh Token Response - Expires In = %s\n", m_refreshAnswer.expiresIn.toRawUTF8());
        LK_ROUTINE_EXIT (m_refreshState);
    }
    // Only status 401 together with "invalid_grant" leads to recovery. Another failure, such as a
    // status of 500, ends here with ok false and the stored tokens unchanged.
    if (! (allowRecover && m_refreshAnswer.httpStatus == 401 && m_refreshAnswer.error == "invalid_grant"))
        LK_ROUTINE_EXIT (m_refreshState);
    LK_ROUTINE_CALL (m_refreshState, waitRecover, tryRecoverAccessToken (ok));
    LK_ROUTINE_END (m_refreshState);
}

// Asks for a new token pair on the strength of the din, without using the refresh token.
int TorvaneAccessTokens::tryRecoverAccessToken (bool& ok)
{
    LK_ROUTINE_BEGIN (m_recoverState);
    ok = false;
    m_recoverAnswer = {};
    // The variable must be set before requireDin, which reads it back from the web manager;
    // otherwise the check would judge an earlier value.
    m_webManager.setRequestVariable ("din", m_band.getAttributeAsString ("athlete.1.din"));
    requireDin ((m_prefix + "::tryRecoverAccessToken calling getAccessTokenProtoThread with empty din").toRawUTF8());
    LK_ROUTINE_CALL (m_recoverState, waitRecoverToken, m_webManager.getAccessTokenProtoThread (m_recoverAnswer, ok));
    // A refused request and a pair that could not be stored are treated alike: both throw (12, 7)
    // instead of returning false to the waiting refresh.
    if (! ok || ! storeTokens (m_recoverAnswer))
    {
        ok = false;
        const auto text = m_prefix + "::tryRecoverAccessToken failed to acquire access token";
        LK_LOG (1, "%s\n", text.toRawUTF8());
        throw new LinkoraException (errorIdentity, subCodeRecoveryFailed, text.toRawUTF8());
    }
    LK_LOG (4, "Get Access Token Response - Access Token = %s\n", presence (m_recoverAnswer.accessToken));
    LK_LOG (4, "Get Access Token Response - Refresh Token = %s\n", presence (m_recoverAnswer.refreshToken));
    LK_LOG (4, "Get Access Token Response - Expires In = %s\n", m_recoverAnswer.expiresIn.toRawUTF8());
    LK_ROUTINE_END (m_recoverState);
}

int TorvaneAccessTokens::acquireDin (bool& ok)
{
    LK_ROUTINE_BEGIN (m_imprintState);
    ok = false;
    LK_LOG (3, "DIN is MISSING or INVALID\n");
    m_imprintRequest = {};
    // The class prefix given to the constructor selects the type: "Ostrel" registers as TORVANE2,
    // and other prefixes as TORVANE.
    m_imprintRequest.deviceType = m_prefix == "Ostrel" ? "TORVANE2" : "TORVANE";
    m_imprintRequest.serialNo = m_band.getSerialNumber();
    m_imprintRequest.firmwareVersion = m_band.getAttributeAsString ("device.firmware.version");
    m_imprintAnswer = {};
    LK_ROUTINE_CALL (m_imprintState, waitImprint, m_webManager.deviceImprintProtoThread (m_imprintRequest, m_imprintAnswer, ok));
    // On failure the routine leaves before the writes below, so the band keeps the din and udi it
    // had.
    if (! ok)
    {
        LK_LOG (1, "Error generating new din/udi.  Is the serial number unique?\n");
        LK_ROUTINE_EXIT (m_imprintState);
    }
    m_band.setAttributeFromString ("athlete.1.din", m_imprintAnswer.din);
    m_band.setAttributeFromString ("athlete.1.udi", m_imprintAnswer.userDeviceId);
    LK_LOG (4, "TorvaneWebManager::acquireDin, New DIN: %s\n", m_imprintAnswer.din.toRawUTF8());
    LK_LOG (4, "TorvaneWebManager::acquireDin, New UDI: %s\n", m_imprintAnswer.userDeviceId.toRawUTF8());
    LK_ROUTINE_END (m_imprintState);
}

// Throws when a band that should have an identity has an empty request variable. An imprint state
// of 4, or a missing one read as 0, passes unchecked; at 5 an empty din throws (12, 1). A null or
// empty context is replaced by the fallback text.
void TorvaneAccessTokens::requireVariable (const char* variable, int subCode, const char* context, const char* fallback) const
{
    if (m_band.getAttributeAsUInteger ("athlete.1.imprint-state", 0) < imprintStateHasIdentity)
        return;  // a band without identity may still register
    if (m_webManager.getRequestVariable (variable).isEmpty())
        throw new LinkoraException (errorIdentity, subCode, (context != nullptr && *context != 0) ? context : fallback);
}

void TorvaneAccessTokens::requireDin (const char* context) const
{
    requireVariable ("din", subCodeNoDin, context, "DIN not set");
}

void TorvaneAccessTokens::requireUdi (const char* context) const
{
    requireVariable ("udi", subCodeNoUdi, context, "UDI not set");
}

void TorvaneAccessTokens::requireDinAndUdi (const char* context) const
{
    // The din is checked first, so when both are missing the exception carries the din's sub-code,
    // 1.
    requireDin (context);
    requireUdi (context);
}
} // namespace Linkora
