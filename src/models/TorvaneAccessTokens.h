#pragma once

#include "web/TorvaneWebRecords.h"

#include <juce_core/juce_core.h>

namespace Linkora
{
class Device;
class TorvaneWebManager;

/**
    The wristband's identity and its access-token pair: the DIN and UDI issued when the band
    is registered, the refresh of an expired access token (with recovery by the DIN when
    the refresh token is refused), and the guards that stop a web call from going out
    without the identity the band should have.

    Works on the band it was made for (never on whichever device is current) and through
    that band's web manager. Message thread only; each routine answers 4 while it waits and
    0 when it has finished. An exception that leaves a routine resets it, so the next call
    starts afresh.
*/
class TorvaneAccessTokens
{
public:
    /** `classPrefix` starts the texts of the recovery failure ("Torvane", "Ostrel"). */
    TorvaneAccessTokens (Device& band, TorvaneWebManager& webManager, const char* classPrefix = "Torvane");

    /** Renews the access token with the refresh token; with `allowRecover`, a refresh token
        refused with 401 "invalid_grant" leads to a new pair by the DIN. `ok` tells, once the
        routine answers 0, whether the band holds a valid pair. */
    int refreshAccessTokenProtoThread (bool& ok, bool allowRecover);

    /** A new token pair by the DIN; throws LinkoraException 12 / 7 when none is given. */
    int tryRecoverAccessToken (bool& ok);

    /** Registers the band with the service and stores the DIN and UDI it issues. */
    int acquireDin (bool& ok);

    /** Throw LinkoraException 12 / 1 (DIN) or 12 / 2 (UDI) when the band has an identity
        (imprint state 5 or more) but the web manager's request variable is empty. */
    void requireDin (const char* context) const;
    void requireUdi (const char* context) const;
    void requireDinAndUdi (const char* context) const;

    /** Copies the band's "udi", "din" and access token into the web manager's request variables. */
    void copyIdentityToRequest();

    /** The same for any wristband and its web manager. */
    static void copyIdentityToRequests (const Device& band, TorvaneWebManager& webManager);

    /** The wait points of the routines. */
    enum WaitPoint
    {
        waitRefresh = 110,
        waitRecover = 120,
        waitRecoverToken = 210,
        waitImprint = 310
    };

private:
    void requireVariable (const char* variable, int subCode, const char* context, const char* fallback) const;
    bool storeTokens (const TokenAnswer& answer);

    Device& m_band;
    TorvaneWebManager& m_webManager;
    juce::String m_prefix;
    int m_refreshState = 0, m_recoverState = 0, m_imprintState = 0;
    TokenAnswer m_refreshAnswer, m_recoverAnswer;
    ImprintRequest m_imprintRequest;
    ImprintAnswer m_imprintAnswer;

    JUCE_DECLARE_NON_COPYABLE (TorvaneAccessTokens)
};
} // namespace Linkora
