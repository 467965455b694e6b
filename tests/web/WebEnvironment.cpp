// The HTTP worker runs for the whole test program: libcurl is initialised and the
// worker started before the first test, stopped and cleaned up after the last.

#include "WebFixtures.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

namespace Linkora::Test
{
std::unique_ptr<EchoServer> EchoServerTest::server;

namespace
{
class WebEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        curl_global_init (CURL_GLOBAL_DEFAULT);
        HttpThread::getInstance()->startThread();
    }

    void TearDown() override
    {
        HttpThread::deleteInstance();
        curl_global_cleanup();
    }
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new WebEnvironment());
} // namespace
} // namespace Linkora::Test
