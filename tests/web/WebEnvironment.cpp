// The HTTP worker and the echo server run for the whole test program: libcurl is
// initialised and the worker started before the first test; the echo server starts with
// the first suite that uses it; all of them are stopped and cleaned up after the last test.

#include "WebFixtures.h"
#include "core/CurlLibrary.h"

#include <gtest/gtest.h>

namespace Linkora::Test
{
std::unique_ptr<EchoServer> EchoServerTest::server;
bool EchoServerTest::startFailed = false;

namespace
{
class WebEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        CurlLibrary::load();
        HttpThread::getInstance()->startThread();
    }

    void TearDown() override
    {
        EchoServerTest::stopServer();
        HttpThread::deleteInstance();
        CurlLibrary::cleanUp();
    }
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new WebEnvironment());
} // namespace
} // namespace Linkora::Test
