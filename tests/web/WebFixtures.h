#pragma once

#include "WebTestSupport.h"
#include "web/HttpRequestHandle.h"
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
    HttpRequest* track (HttpRequestHandle request)
    {
        m_requests.push_back (std::move (request));
        return m_requests.back().get();
    }

    static std::unique_ptr<EchoServer> server;
    static bool startFailed;

private:
    std::vector<HttpRequestHandle> m_requests;
};
/** The Base64 text of a string's UTF-8 bytes, as a basic-authentication header carries it. */
inline juce::String base64 (const juce::String& text)
{
    return juce::Base64::toBase64 (text.toRawUTF8(), text.getNumBytesAsUTF8());
}
} // namespace Linkora::Test
