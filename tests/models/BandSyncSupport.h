#pragma once

// A simulated wristband that is the band the service set up (its scenario's identity and
// token pair replaced by those the service issued), and its upload run to the end.

#include "SimulatedDeviceTest.h"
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

/** What a band's upload operation ended with. */
struct UploadOutcome
{
    bool uploaded = false, failed = false;
    Thrown thrown;
};

/** Runs the band's upload to its end while the message loop runs. */
inline UploadOutcome runUpload (Device& band)
{
    UploadOutcome outcome;
    outcome.thrown = catchThrown ([&] {
        if (! waitUntil ([&] { return band.uploadWorkoutsProtoThread (outcome.uploaded, outcome.failed, {}, {}) == routineDone; }, waitMs,
                         5, true))
            ADD_FAILURE() << "the upload did not end";
    });
    return outcome;
}
} // namespace Linkora::Test
