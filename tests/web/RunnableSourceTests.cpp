// Which URLs may carry something the program runs: HTTPS anywhere, plain HTTP only from this
// machine, judged on the host that the transfer would really connect to.

#include "web/RunnableSource.h"

#include <gtest/gtest.h>

using namespace Linkora;

TEST (RunnableSource, HttpsAnywhereAndPlainHttpOnlyFromThisMachine)
{
    struct Case
    {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        { "https://members.vornnet.example/vornnet/vornlinkora/installer/setup.run", true },
        { "HTTPS://members.vornnet.example/setup.run", true },
        { "https://127.0.0.1:8443/x", true },
        { "http://127.0.0.1:8080/x", true },
        { "http://127.200.3.4/x", true },
        { "http://localhost:8080/x", true },
        { "http://LocalHost/x", true },
        { "http://[::1]:8080/x", true },
        { "http://[0:0:0:0:0:0:0:1]/x", true },
        { "http://members.vornnet.example/setup.run", false },
        { "http://128.0.0.1/x", false },
        { "http://10.0.0.1/x", false },
        { "http://[::2]/x", false },
        // Names that only look like this machine: the host is what follows the "@", or the
        // whole dotted name.
        { "http://127.0.0.1@members.vornnet.example/x", false },
        { "http://localhost@members.vornnet.example/x", false },
        { "http://127.0.0.1.members.vornnet.example/x", false },
        { "http://localhost.members.vornnet.example/x", false },
        { "http://members.vornnet.example/x?127.0.0.1", false },
        { "http://members.vornnet.example/#@127.0.0.1", false },
        // Neither scheme, or none at all.
        { "ftp://127.0.0.1/x", false },
        { "file:///tmp/setup.run", false },
        { "file:config.xml", false },
        { "vornnet/vornlinkora/installer/setup.run", false },
        { "", false },
        { "http://", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (RunnableSource::mayCarryRunnable (c.url), c.allowed) << c.url;
}
