#pragma once

// A fixture for a band's sync against the local member web service: before each test the
// service sets up the band (a member, an identity and a token pair), which the test then plugs
// in as a simulated band with that identity.

#include "BandSyncSupport.h"
#include "SimulatedDeviceTest.h"

namespace Linkora::Test
{
class BandSyncTest : public SimulatedDeviceTest
{
protected:
    void SetUp() override
    {
        SimulatedDeviceTest::SetUp();
        band = setUpBand (service(), registrar);
    }

    /** How many requests the service had for that service name. */
    int calls (const char* serviceName) { return (int) service().requests (serviceName).size(); }

    TorvaneWebManager registrar;
    Band band;
};
} // namespace Linkora::Test
