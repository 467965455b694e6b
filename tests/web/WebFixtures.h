#pragma once

#include "WebTestSupport.h"
#include "web/HttpThread.h"
#include "web/TlsSettings.h"

#include <memory>

namespace Linkora::Test
{
/** The echo server, started by the first suite that needs it and kept for the rest of the
    test program (WebEnvironment stops it after the last test); the data folder isolated
    per test. */
class EchoServerTest : public DataHomeTest
{
public:
    /** After the last test of the program. */
    static void stopServer()
    {
        if (server != nullptr)
            server->stop();
        server.reset();
    }

protected:
    static void SetUpTestSuite()
    {
        if (server == nullptr && ! startFailed)
        {
            server = std::make_unique<EchoServer>();
            if (! server->start())
            {
                server.reset();
                startFailed = true;   // not tried again by every later suite
            }
        }
    }

    /** The server stays up for the next suite. */
    static void TearDownTestSuite() {}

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
    static bool startFailed;

private:
    struct Release
    {
        void operator() (HttpRequest* r) const { HttpThread::cancelRequest (r); }
    };
    std::vector<std::unique_ptr<HttpRequest, Release>> m_requests;
};
} // namespace Linkora::Test
