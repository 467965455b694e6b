// Proxy discovery from the environment, and a real proxy (tinyproxy).

#include "WebFixtures.h"
#include "platform/ProxyEnvironment.h"
#include "web/HttpSettings.h"

using namespace Linkora;
using namespace Linkora::Test;

namespace
{
/** Clears every proxy variable for the test's lifetime. */
struct CleanProxyEnvironment
{
    ScopedEnv a { "http_proxy", nullptr }, b { "HTTP_PROXY", nullptr }, c { "https_proxy", nullptr },
        d { "HTTPS_PROXY", nullptr }, e { "no_proxy", nullptr }, f { "NO_PROXY", nullptr },
        g { "all_proxy", nullptr }, h { "ALL_PROXY", nullptr };
};
} // namespace

TEST (ProxyEnvironment, NoVariablesMeansNoSettings)
{
    CleanProxyEnvironment clean;
    Platform::ProxyEnvironmentSettings settings;
    EXPECT_FALSE (Platform::readProxyEnvironment (settings));
    juce::String host;
    juce::uint16 port = 0;
    EXPECT_FALSE (HttpSettings::getProxyForUrl ("http://example.com/", host, port));
}

TEST (ProxyEnvironment, LowerCaseWinsAndUpperCaseIsRead)
{
    CleanProxyEnvironment clean;
    ScopedEnv upper ("HTTP_PROXY", "http://upper:1111");
    ScopedEnv https ("HTTPS_PROXY", "secure:2222");
    ScopedEnv noProxy ("NO_PROXY", "localhost, .internal.example");
    Platform::ProxyEnvironmentSettings settings;
    ASSERT_TRUE (Platform::readProxyEnvironment (settings));
    EXPECT_EQ (settings.proxyList, "http=http://upper:1111;https=secure:2222");
    EXPECT_EQ (settings.bypassList, "localhost;.internal.example");
    EXPECT_FALSE (settings.autoDetect);

    ScopedEnv lower ("http_proxy", "lower:3333");
    ASSERT_TRUE (Platform::readProxyEnvironment (settings));
    EXPECT_EQ (settings.proxyList, "http=lower:3333;https=secure:2222");

    ScopedEnv all ("no_proxy", "*");
    ASSERT_TRUE (Platform::readProxyEnvironment (settings));
    EXPECT_TRUE (settings.bypassAll);
    juce::String host;
    juce::uint16 port = 0;
    EXPECT_FALSE (HttpSettings::getProxyForUrl ("http://example.com/", host, port));
}

TEST (ProxyParsing, SchemeEntriesAndUsualPorts)
{
    ProxyChoice choice;
    const juce::String list = "http=one.example:8080;https=two.example";
    ASSERT_TRUE (HttpSettings ("https://svc.example/x").parseProxyList (list, choice));
    EXPECT_EQ (choice.host, "two.example");
    EXPECT_EQ (choice.port, 443);   // mended: the scheme's usual port, not 80
    ASSERT_TRUE (HttpSettings ("http://svc.example/x").parseProxyList (list, choice));
    EXPECT_EQ (choice.host, "one.example");
    EXPECT_EQ (choice.port, 8080);

    // An entry without "=" serves every scheme.
    ASSERT_TRUE (HttpSettings ("https://svc/").parseProxyList ("all.example:3128;http=x:1", choice));
    EXPECT_EQ (choice.host, "all.example");
    EXPECT_EQ (choice.port, 3128);

    // Entries written as URLs.
    ASSERT_TRUE (HttpSettings ("http://svc/").parseProxyList ("http=http://user:p%40ss@proxy.example:3128/", choice));
    EXPECT_EQ (choice.host, "proxy.example");
    EXPECT_EQ (choice.port, 3128);
    EXPECT_TRUE (choice.hasCredentials);
    EXPECT_EQ (choice.user, "user");
    EXPECT_EQ (choice.password, "p@ss");
    EXPECT_EQ (choice.getCurlProxy(), "http://proxy.example");
    ASSERT_TRUE (HttpSettings ("https://svc/").parseProxyList ("https=https://tls-proxy.example", choice));
    EXPECT_EQ (choice.port, 443);
    ASSERT_TRUE (HttpSettings ("http://svc/").parseProxyList ("http=http://plain-proxy.example", choice));
    EXPECT_EQ (choice.port, 80);

    // No entry for the scheme: no proxy.
    EXPECT_FALSE (HttpSettings ("https://svc/").parseProxyList ("http=one:1", choice));
}

TEST (ProxyParsing, BypassMatchesHostsAndDomainSuffixesAtADot)
{
    const juce::String list = "*.corp.example; localhost ;.internal;exact.example:8443";
    EXPECT_TRUE (HttpSettings ("http://a.corp.example/x").isBypassed (list));
    EXPECT_TRUE (HttpSettings ("http://corp.example:8080/x").isBypassed (list));
    EXPECT_FALSE (HttpSettings ("http://badcorp.example/x").isBypassed (list));
    EXPECT_TRUE (HttpSettings ("http://LOCALHOST:99/").isBypassed (list));
    EXPECT_FALSE (HttpSettings ("http://notlocalhost/").isBypassed (list));
    EXPECT_TRUE (HttpSettings ("https://deep.host.internal/").isBypassed (list));
    EXPECT_FALSE (HttpSettings ("https://xinternal/").isBypassed (list));
    EXPECT_TRUE (HttpSettings ("https://exact.example:8443/").isBypassed (list));
    EXPECT_FALSE (HttpSettings ("https://exact.example/").isBypassed (list));
    EXPECT_FALSE (HttpSettings ("http://a.example/").isBypassed ("*;;"));
}

TEST (ProxyParsing, PortsOutsideOneTo65535AreRefusedNotTruncated)
{
    struct Case
    {
        const char* list;
        bool found;
        const char* host;
        int port;
    };
    const Case cases[] = {
        { "http=big.example:99999", false, "", 0 },     // once truncated to 34463
        { "http=big.example:65536", false, "", 0 },
        { "http=zero.example:0", false, "", 0 },
        { "http=word.example:80x", false, "", 0 },
        { "http=http://u:pw@big.example:123456/", false, "", 0 },
        { "http=top.example:65535", true, "top.example", 65535 },
        // A refused entry is skipped; the next one for the scheme is used.
        { "http=big.example:70000;http=next.example:3128", true, "next.example", 3128 },
        { "any.example:70000;http=next.example", true, "next.example", 80 },
    };
    for (const auto& c : cases)
    {
        ProxyChoice choice;
        EXPECT_EQ (HttpSettings ("http://svc.example/").parseProxyList (c.list, choice), c.found) << c.list;
        if (c.found)
        {
            EXPECT_EQ (choice.host, c.host) << c.list;
            EXPECT_EQ ((int) choice.port, c.port) << c.list;
        }
    }

    // Through the environment: no proxy at all rather than a wrong one.
    CleanProxyEnvironment clean;
    ScopedEnv httpProxy ("http_proxy", "http://proxy.example:99999");
    juce::String host;
    juce::uint16 port = 0;
    EXPECT_FALSE (HttpSettings::getProxyForUrl ("http://svc.example/", host, port));
}

TEST (ProxyParsing, BypassListMatchesIPv6Literals)
{
    struct Case
    {
        const char* url;
        const char* list;
        bool bypassed;
    };
    const Case cases[] = {
        { "http://[::1]:8080/x", "::1", true },
        { "http://[::1]/x", "[::1]", true },
        { "http://[0:0:0:0:0:0:0:1]/x", "::1", true },   // the same address written out
        { "http://[::1]:8080/x", "[::1]:8080", true },
        { "http://[::1]:9090/x", "[::1]:8080", false },
        { "http://[::2]/x", "::1", false },
        { "http://[fe80::1]/x", "FE80::1", true },
        { "http://localhost/x", "::1", false },
        { "http://[::1]/x", "localhost;example.com", false },
        // A bad port makes the entry ignored.
        { "http://example.com:4464/x", "example.com:70000", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (HttpSettings (c.url).isBypassed (c.list), c.bypassed) << c.url << " with " << c.list;

    // no_proxy as a person writes it, with the IPv6 loopback beside the others.
    CleanProxyEnvironment clean;
    ScopedEnv httpProxy ("http_proxy", "http://proxy.example:3128");
    ScopedEnv noProxy ("no_proxy", "localhost,127.0.0.1,::1");
    juce::String host;
    juce::uint16 port = 0;
    EXPECT_FALSE (HttpSettings::getProxyForUrl ("http://[::1]:8080/", host, port));
    EXPECT_TRUE (HttpSettings::getProxyForUrl ("http://[::2]:8080/", host, port));
    EXPECT_EQ (host, "proxy.example");
}

//==============================================================================
class RealProxyTest : public EchoServerTest
{
protected:
    static void SetUpTestSuite()
    {
        EchoServerTest::SetUpTestSuite();
        proxyFolder = juce::File::createTempFile ("linkora-proxy");
        proxy = std::make_unique<TinyProxy>();
        if (! proxy->start (proxyFolder))
            proxy.reset();
    }

    static void TearDownTestSuite()
    {
        if (proxy != nullptr)
            proxy->stop();
        proxy.reset();
        proxyFolder.deleteRecursively();
        EchoServerTest::TearDownTestSuite();
    }

    void SetUp() override
    {
        EchoServerTest::SetUp();
        ASSERT_NE (proxy, nullptr) << "tinyproxy did not start";
    }

    juce::String proxyUrl() const { return "http://127.0.0.1:" + juce::String (proxy->port); }

    /** The echo server under its mapped IPv6 address: the same sockets, but not this machine
        to the proxy rule, so the proxy serves it (this machine itself is never proxied). */
    juce::String proxiedUrl (const juce::String& path, bool https = false) const
    {
        return (https ? "https" : "http") + juce::String ("://[::ffff:127.0.0.1]:")
               + juce::String (https ? server->httpsPort : server->httpPort) + path;
    }

    static std::unique_ptr<TinyProxy> proxy;
    static juce::File proxyFolder;
    CleanProxyEnvironment clean;
};

std::unique_ptr<TinyProxy> RealProxyTest::proxy;
juce::File RealProxyTest::proxyFolder;

TEST_F (RealProxyTest, HttpProxyIsUsed)
{
    ScopedEnv httpProxy ("http_proxy", proxyUrl().toRawUTF8());
    auto* request = track (HttpRequestHandle::make (proxiedUrl ("/via-proxy"), HttpMethod::GET, false));
    const auto echo = sendAndEcho (*request);
    EXPECT_FALSE (request->hasFailed()) << request->getErrorText();
    EXPECT_EQ (request->getProxyHost(), "127.0.0.1");
    EXPECT_TRUE (echoedHeader (echo, "Via").joinIntoString ("").contains ("linkora-test-proxy")) << echo.toStyledString();
}

TEST_F (RealProxyTest, HttpsProxyTunnelsTheRequest)
{
    ScopedEnv httpsProxy ("HTTPS_PROXY", proxyUrl().toRawUTF8());
    auto* request = track (HttpRequestHandle::make (proxiedUrl ("/tunnel", true), HttpMethod::GET, false));
    const auto echo = sendAndEcho (*request);
    EXPECT_FALSE (request->hasFailed()) << request->getErrorText();
    EXPECT_EQ (echo["path"].asString(), "/tunnel");
    EXPECT_EQ (request->getProxyHost(), "127.0.0.1");
    const auto log = proxy->readLog();
    EXPECT_TRUE (log.contains ("CONNECT [::ffff:127.0.0.1]:" + juce::String (server->httpsPort))) << log;
}

TEST_F (RealProxyTest, NoProxyBypassesIt)
{
    ScopedEnv httpProxy ("http_proxy", proxyUrl().toRawUTF8());
    ScopedEnv noProxy ("no_proxy", "example.com,[::ffff:127.0.0.1]");
    auto* request = track (HttpRequestHandle::make (proxiedUrl ("/direct"), HttpMethod::GET, false));
    const auto echo = sendAndEcho (*request);
    EXPECT_FALSE (request->hasFailed()) << request->getErrorText();
    EXPECT_EQ (request->getProxyHost(), "");
    EXPECT_TRUE (echoedHeader (echo, "Via").isEmpty());
}

TEST_F (RealProxyTest, OnlyTheSchemesVariableApplies)
{
    // http_proxy does not serve https URLs (no Via possible in a tunnel: check the log).
    ScopedEnv httpProxy ("http_proxy", proxyUrl().toRawUTF8());
    const auto logBefore = proxy->readLog().length();
    auto* request = track (HttpRequestHandle::make (proxiedUrl ("/not-proxied", true), HttpMethod::GET, false));
    sendAndEcho (*request);
    EXPECT_FALSE (request->hasFailed()) << request->getErrorText();
    EXPECT_EQ (request->getProxyHost(), "");
    EXPECT_FALSE (proxy->readLog().substring (logBefore).contains ("CONNECT [::ffff:127.0.0.1]:" + juce::String (server->httpsPort)));
}

TEST_F (RealProxyTest, ThisMachineIsNeverReachedThroughAProxy)
{
    // A document from this machine is trusted because nobody on the way could change it.
    ScopedEnv httpProxy ("http_proxy", proxyUrl().toRawUTF8());
    ScopedEnv httpsProxy ("https_proxy", proxyUrl().toRawUTF8());
    const auto httpPort = juce::String (server->httpPort);
    // What the proxy would log for each, and where the echo answers from.
    struct Case
    {
        juce::String url, proxyWouldLog, echoedPath;
    };
    const Case cases[] = {
        { server->httpUrl ("/loopback-numeric"), "/loopback-numeric", "/loopback-numeric" },
        { "http://localhost:" + httpPort + "/loopback-name", "/loopback-name", "/loopback-name" },
        // Refused at once where the server has no IPv6 socket; the proxy never sees it either way.
        { "http://[::1]:" + httpPort + "/loopback-v6", "/loopback-v6", {} },
        { server->httpsUrl ("/loopback-tls"), "CONNECT 127.0.0.1:" + juce::String (server->httpsPort), "/loopback-tls" },
        // Sent on from a proxied host to this machine: that hop goes direct as well (no Via).
        { proxiedUrl ("/redirect?to=" + juce::URL::addEscapeChars (server->httpUrl ("/loopback-after-redirect"), true)),
          {}, "/loopback-after-redirect" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.url.toStdString());
        const auto logBefore = proxy->readLog().length();
        auto* request = track (HttpRequestHandle::make (c.url, HttpMethod::GET, false));
        const auto echo = sendAndEcho (*request);
        ASSERT_TRUE (request->isDone());
        EXPECT_EQ (echo["path"].asString(), c.echoedPath.toStdString());
        EXPECT_TRUE (echoedHeader (echo, "Via").isEmpty()) << echo.toStyledString();
        if (c.proxyWouldLog.isNotEmpty())
        {
            const auto proxyLog = proxy->readLog().substring (logBefore);
            EXPECT_FALSE (proxyLog.contains (c.proxyWouldLog)) << proxyLog;
            EXPECT_EQ (request->getProxyHost(), "");
        }
    }
}
