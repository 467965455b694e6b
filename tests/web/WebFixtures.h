#pragma once

#include "WebTestSupport.h"
#include "web/HttpRequestHandle.h"
#include "web/HttpThread.h"
#include "web/TlsSettings.h"

#include <memory>

namespace Linkora::Test
{
/** One echo server per suite; the data folder isolated per test. */
class EchoServerTest : public DataHomeTest
{
protected:
    static void SetUpTestSuite()
    {
        server = std::make_unique<EchoServer>();
        if (! server->start())
            server.reset();
    }

    static void TearDownTestSuite()
    {
        if (server != nullptr)
            server->stop();
        server.reset();
    }

    void SetUp() override
    {
        ASSERT_NE (server, nullptr) << "the echo server did not start";
        Tls::setCatalogueCaFile (server->caFile);   // trust the server's certificates
    }

    void TearDown() override { Tls::setCatalogueCaFile ({}); }

    /** A request released through the worker when the test ends. */
    HttpRequest* track (HttpRequestHandle request)
    {
        m_requests.push_back (std::move (request));
        return m_requests.back().get();
    }

    static std::unique_ptr<EchoServer> server;

private:
    std::vector<HttpRequestHandle> m_requests;
};
} // namespace Linkora::Test
