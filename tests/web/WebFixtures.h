#pragma once

#include "WebTestSupport.h"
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
    HttpRequest* track (HttpRequest* request)
    {
        m_requests.emplace_back (request);
        return request;
    }

    static std::unique_ptr<EchoServer> server;

private:
    struct Release
    {
        void operator() (HttpRequest* r) const { HttpThread::cancelRequest (r); }
    };
    std::vector<std::unique_ptr<HttpRequest, Release>> m_requests;
};
} // namespace Linkora::Test
