#pragma once

#include "WristbandDesktopData.h"
#include "WristbandGoals.h"
#include "WristbandProfileSync.h"
#include "WristbandWebEvents.h"

namespace Linkora
{
/** The member-account routines of one wristband: goals and band name, profile sync, web
    events and the desktop-data rebuild, all on the band's web manager and token pair. */
struct WristbandAccount
{
    WristbandAccount (Device& band, TorvaneWebManager& webManager, TorvaneAccessTokens& tokens, const WristbandStyle& style)
        : goals (band, webManager, tokens, style),
          profile (band, webManager, tokens, goals, style),
          events (band, webManager, tokens, profile, goals, style),
          desktopData (band, webManager, tokens, profile, style)
    {
    }

    WristbandGoals goals;
    WristbandProfileSync profile;
    WristbandWebEvents events;
    WristbandDesktopData desktopData;

    JUCE_DECLARE_NON_COPYABLE (WristbandAccount)
};
} // namespace Linkora
