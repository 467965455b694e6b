#pragma once

// A simulated wristband that is the band the service set up: its scenario's identity and
// token pair replaced by those the service issued.

#include "TorvaneTestSupport.h"

#include <json/json.h>

namespace Linkora::Test
{
/** `attributes` with the band's DIN, UDI and token pair added. */
inline Json::Value withIdentity (const Band& band, Json::Value attributes = {})
{
    attributes["athlete.1.din"] = band.din.toStdString();
    attributes["athlete.1.udi"] = band.udi.toStdString();
    attributes["athlete.1.accessToken"] = band.accessToken.toStdString();
    attributes["athlete.1.refreshToken"] = band.refreshToken.toStdString();
    return attributes;
}
} // namespace Linkora::Test
