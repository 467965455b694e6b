// The service catalogue and the ephemeris request.

#include "OddFiles.h"
#include "WebFixtures.h"
#include "WithoutPermissionOverride.h"
#include "core/Log.h"
#include "core/Options.h"
#include "core/ResourceRegistry.h"
#include "web/WebServices.h"

#include <curl/curl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Linkora;
using namespace Linkora::Test;

namespace
{
/** The ephemeris base URL the program has when neither the options nor the configuration set one. */
juce::String builtInEphemerisBase()
{
    // The row holds the declared default, so the answer stays the same while a ScopedStringOption
    // has "sgee-url" set to something else.
    for (const auto& row : getOptionTable())
        if (juce::String (row.name) == "sgee-url")
            return row.defaultValue;
    // Reached when the table has no such row. The tests that use the result assert something about
    // its text first, so an empty base ends them there.
    return {};
}

// Gives each test a data folder and no loaded catalogue. A test first writes its catalogue and
// then makes an HttpServers handle, since making the handle loads the file. The loaded catalogue
// is shared by the whole process, so a file written later counts only after WebServices::reset().
class CatalogueTest : public EchoServerTest
{
protected:
    void SetUp() override
    {
        EchoServerTest::SetUp();
        // Drops the catalogue an earlier test loaded; otherwise this test's handles would go on
        // using it and never look at the new file.
        WebServices::reset();
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs without
        // its folder.
        ASSERT_TRUE (dataHome.getDataFolder().createDirectory());
    }

    void TearDown() override
    {
        // One of the tests opens a log inside the data folder, and it has to be closed before the
        // base class tears down. For the others there is nothing to close.
        closeLog();
        WebServices::reset();
        // An empty function takes out the provider a test installed, so that its URL does not
        // carry over into the next test.
        setEphemerisUrlProvider ({});
        EchoServerTest::TearDown();
    }

    /** Writes <name>.json into the data folder; "@HTTP@" / "@HTTPS@" become the echo
        server's origins. */
    void writeCatalogue (const juce::String& name, juce::String text)
    {
        // The two marks cannot be confused in either order: "@HTTP@" ends in "@" where "@HTTPS@"
        // has an "S". Keys are replaced as well as values, which is how the "@HTTP@" credentials
        // entry becomes the entry for the server's real port.
        text = text.replace ("@HTTP@", "http://127.0.0.1:" + juce::String (server->httpPort))
                   .replace ("@HTTPS@", "https://127.0.0.1:" + juce::String (server->httpsPort));
        // An ASSERT in a helper leaves only the helper. The calling test runs on, with the failure
        // recorded.
        ASSERT_TRUE (dataHome.getDataFolder().getChildFile (name + ".json").replaceWithText (text));
    }

    void writeStandardCatalogue() { writeCatalogue ("production", standardCatalogue); }

    // Builds the JSON object that createRequest() and substituteVariables() take their placeholder
    // values from. A name given twice keeps its last value.
    static Json::Value variables (std::initializer_list<std::pair<const char*, const char*>> values)
    {
        Json::Value v (Json::objectValue);
        for (auto& [name, value] : values)
            v[name] = value;
        return v;
    }

    // The entries are chosen in pairs that tell the lookup rules apart. "region" stands at the top
    // and again in "tv", so a group's value can be seen to win. "empty" is defined but has no
    // text, while the "missing" of get-profile is not defined at all. "generate_pin" takes the
    // params of its group where "userinfo" has its own, and "other-port" takes the headers of its
    // group where "get-profile" has its own. "sync" brings its own user and password against those
    // of the host entry.
    static inline const char* standardCatalogue = R"({
  "base-url": "@HTTP@/base",
  "login-url": "${base-url}/login",
  "error-report-email": "support@example.com",
  "region": "eu",
  "empty": "",
  "@HTTP@": { "username": "hostuser", "password": "hostpass" },
  "https:/": { "username": "legacy", "password": "must-not-leak" },
  "sd": {
    "params": { "client": "linkora" },
    "generate_pin": { "url": "@HTTP@/pin/${serial}", "method": "post" },
    "userinfo": { "url": "@HTTPS@/userinfo", "method": "GET", "params": { "own": "1" } }
  },
  "tv": {
    "region": "us",
    "headers": { "Accept": "application/json" },
    "get-profile": {
      "url": "@HTTP@/users/${userId}/profile?lang=${region}&x=${missing}",
      "method": "GET",
      "params": { "b": "2 3", "a": "1" },
      "headers": { "X-Api": "v1" }
    },
    "sync": { "url": "@HTTP@/sync/${empty}${userId}", "method": "put", "user": "tvuser", "pass": "tvpass" },
    "other-port": { "url": "http://127.0.0.1:1/x", "method": "head" },
    "bad-method": { "url": "@HTTP@/x", "method": "patch" }
  }
})";
};
} // namespace

TEST_F (CatalogueTest, ServiceBecomesRequest)
{
    writeStandardCatalogue();
    HttpServers tv ("tv");
    const auto request = tv.createRequest ("get-profile", variables ({ { "userId", "u 42" } }));
    ASSERT_NE (request.get(), nullptr);
    EXPECT_EQ (request->getMethod(), HttpMethod::GET);
    EXPECT_TRUE (request->getSendCookie());
    // The three placeholders are filled from three places: "u 42" from the caller, encoded to
    // "u%2042"; "us" from the "tv" group, ahead of the top level's "eu"; and "not-found" for a
    // name nobody defines.
    const auto expectedUrl = "http://127.0.0.1:" + juce::String (server->httpPort) + "/users/u%2042/profile?lang=us&x=not-found";
    EXPECT_EQ (juce::String (request->getUrl()), expectedUrl);
    // Parameters in jsoncpp's (name) order, the definition's own headers, the Expect entry.
    EXPECT_EQ (request->getParamEntries().joinIntoString ("&"), "a=1&b=2%203");
    // The service's headers take the place of the group's and are not merged with them, so the
    // group's "Accept" does not appear.
    EXPECT_EQ (request->getHeaderEntries().joinIntoString ("|"), "X-Api: v1|Expect: ");
    // Host credentials for exactly this origin.
    EXPECT_TRUE (request->hasCredentials());
    EXPECT_EQ (request->getCredentialUser(), "hostuser");
}

TEST_F (CatalogueTest, CatalogueRequestOnTheWire)
{
    writeStandardCatalogue();
    HttpServers tv ("tv");
    auto* request = track (tv.createRequest ("get-profile", variables ({ { "userId", "7" } })));
    ASSERT_NE (request, nullptr);
    const auto echo = sendAndEcho (*request);
    EXPECT_FALSE (request->hasFailed()) << request->getErrorText();
    EXPECT_EQ (echo["path"].asString(), "/users/7/profile");
    // The query written in the URL comes first and the params are joined on with "&", since the
    // URL already has its "?".
    EXPECT_EQ (echo["query"].asString(), "lang=us&x=not-found&a=1&b=2%203");
    EXPECT_EQ (echoedHeader (echo, "X-Api").joinIntoString (""), "v1");
    // The "Expect: " entry with nothing after the colon tells libcurl to leave that header out, so
    // the server must see none.
    EXPECT_TRUE (echoedHeader (echo, "Expect").isEmpty());
    EXPECT_EQ (echoedHeader (echo, "Authorization").joinIntoString (""), "Basic " + base64 ("hostuser:hostpass"));

    // A PUT with the definition's own credentials, which replace the host's.
    auto* sync = track (tv.createRequest ("sync", variables ({ { "userId", "7" } })));
    ASSERT_NE (sync, nullptr);
    // The payload belongs to this one request and has to be set before it is sent; the catalogue
    // describes only the URL, method, credentials and the like.
    sync->setPayload ("{\"steps\": 1}");
    const auto syncEcho = sendAndEcho (*sync);
    EXPECT_EQ (syncEcho["method"].asString(), "PUT");
    EXPECT_EQ (syncEcho["path"].asString(), "/sync/7");   // adjacent placeholders, the first empty
    EXPECT_EQ (syncEcho["body"].asString(), "{\"steps\": 1}");
    EXPECT_EQ (echoedHeader (syncEcho, "Authorization").joinIntoString (""), "Basic " + base64 ("tvuser:tvpass"));
}

// Sends each value to the echo server and compares the raw path and query, so a value that broke
// out of its place would show as an extra segment, parameter or fragment.
TEST_F (CatalogueTest, PlaceholderValuesCanChangeNeitherPathNorQuery)
{
    writeCatalogue ("production", R"({
  "base-url": "@HTTP@/base",
  "tv": {
    "get-profile": { "url": "@HTTP@/users/${userId}/profile?day=${date}&lang=en", "method": "GET" },
    "based": { "url": "${base-url}/v1/${userId}", "method": "GET" }
  }
})");
    HttpServers tv ("tv");
    struct Case
    {
        // This value lands in the path and the date in the query; both go through the same
        // encoding.
        const char* userId;
        const char* date;
        const char* path;    // as the server sees it
        const char* query;
    };
    // In "a/../b" the slashes become "%2F" and the dots stay, so the value remains one path
    // segment and there is no ".." segment to resolve. "%41" becomes "%2541", which decodes to
    // "%41" again and not to "A". A plus sign becomes "%2B", because many servers read a bare "+"
    // in a query as a space.
    const Case cases[] = {
        { "7", "01-02-21", "/users/7/profile", "day=01-02-21&lang=en" },
        { "a/../b", "01/02/21", "/users/a%2F..%2Fb/profile", "day=01%2F02%2F21&lang=en" },
        { "7?lang=de", "x&lang=de", "/users/7%3Flang%3Dde/profile", "day=x%26lang%3Dde&lang=en" },
        { "7#frag", "1#2", "/users/7%23frag/profile", "day=1%232&lang=en" },
        { "50%", "%41", "/users/50%25/profile", "day=%2541&lang=en" },   // a "%" is a value, never an escape
        { "u 42", "+", "/users/u%2042/profile", "day=%2B&lang=en" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.userId);
        Json::Value values (Json::objectValue);
        values["userId"] = c.userId;
        values["date"] = c.date;
        auto* request = track (tv.createRequest ("get-profile", values));
        ASSERT_NE (request, nullptr);
        const auto echo = sendAndEcho (*request);
        EXPECT_EQ (echo["path"].asString(), c.path);
        EXPECT_EQ (echo["query"].asString(), c.query);
    }

    // A catalogue string that begins the URL names its origin and is taken as written;
    // the variables after it are still encoded.
    Json::Value values (Json::objectValue);
    values["userId"] = "a/b";
    auto* based = track (tv.createRequest ("based", values));
    ASSERT_NE (based, nullptr);
    EXPECT_EQ (sendAndEcho (*based)["path"].asString(), "/base/v1/a%2Fb");
    // Letters, digits and "-", "_", ".", "~" pass unchanged. Other characters are encoded byte by
    // byte from their UTF-8 form in capital hex digits, so the two bytes of the accented letter
    // below give "%C3%A9" and the space gives "%20".
    EXPECT_EQ (HttpServers::encodeUrlValue ("A-z_0.9~"), "A-z_0.9~");
    EXPECT_EQ (HttpServers::encodeUrlValue (juce::String::fromUTF8 ("\xc3\xa9 ")), "%C3%A9%20");
}

TEST_F (CatalogueTest, GroupDefaultsAndCredentialsOnlyForTheirOrigin)
{
    writeStandardCatalogue();
    HttpServers sd ("sd");
    const auto pin = sd.createRequest ("generate_pin", variables ({ { "serial", "S1" } }));
    ASSERT_NE (pin.get(), nullptr);
    // The catalogue writes this method as "post" in small letters; the lookup must not depend on
    // letter case.
    EXPECT_EQ (pin->getMethod(), HttpMethod::POST);
    EXPECT_EQ (pin->getParamEntries().joinIntoString ("&"), "client=linkora");   // the group's params
    EXPECT_EQ (pin->getHeaderEntries().joinIntoString ("|"), "Expect: ");

    // An https URL: the legacy "https:/" entry names no host and gives nothing.
    const auto info = sd.createRequest ("userinfo");
    ASSERT_NE (info.get(), nullptr);
    // The service's own params replace those of the group, so "client=linkora" is absent here
    // although "generate_pin" had it.
    EXPECT_EQ (info->getParamEntries().joinIntoString ("&"), "own=1");
    EXPECT_FALSE (info->hasCredentials());

    // The same host on another port is another origin.
    HttpServers tv ("tv");
    const auto other = tv.createRequest ("other-port");
    ASSERT_NE (other.get(), nullptr);
    EXPECT_EQ (other->getMethod(), HttpMethod::HEAD);
    EXPECT_FALSE (other->hasCredentials());
    // With no headers of its own the service takes the group's, and the Expect entry follows them.
    // The ping in PlainUrlsAndPing is a HEAD request too but carries no entries.
    EXPECT_EQ (other->getHeaderEntries().joinIntoString ("|"), "Accept: application/json|Expect: ");
}

TEST_F (CatalogueTest, InvalidBytesInNamesAndValuesMakeARequestWithinTheirBuffers)
{
    // A host entry, a parameter name, a header name and a value, each ending inside a
    // sequence or holding bytes that are no UTF-8; long enough to live on the heap, where a
    // read past the end is seen.
    const std::string origin = "http://127.0.0.1:" + std::to_string (server->httpPort);
    // The host entry is cut after two bytes of a three-byte sequence, the parameter name after one
    // of two and its value after three of four. 0xff occurs nowhere in UTF-8, and 0x80 may only
    // follow a lead byte. Each hex escape is followed by a character that is no hex digit, since
    // C++ would take such a digit into the escape.
    const std::string catalogue = "{ \"" + origin + "/host-entry-cut-\xe2\x82\": { \"username\": \"u\", \"password\": \"p\" },\n"
        "  \"tv\": { \"get\": { \"url\": \"" + origin + "/cut\", \"method\": \"GET\",\n"
        "    \"params\": { \"parameter-name-cut-\xc3\": \"value-cut-\xf0\x9f\x98\" },\n"
        "    \"headers\": { \"X-Header-Name-With-\xff\": \"lone-\x80-continuation\" } } } }";
    // Written as raw bytes and not through writeCatalogue(), whose juce::String holds text and is
    // no place for invalid sequences.
    ASSERT_TRUE (dataHome.getDataFolder().getChildFile ("production.json").replaceWithData (catalogue.data(), catalogue.size()));

    HttpServers tv ("tv");
    auto* request = track (tv.createRequest ("get"));
    ASSERT_NE (request, nullptr);
    EXPECT_TRUE (request->hasCredentials());   // only the host entry's origin counts, not its cut path
    // Fatal, because the next line reads element 0. Only the intact start of each name is
    // compared; what the broken bytes turn into is left open.
    ASSERT_EQ (request->getParamEntries().size(), 1);
    EXPECT_TRUE (request->getParamEntries()[0].startsWith ("parameter-name-cut-"));
    ASSERT_EQ (request->getHeaderEntries().size(), 2);
    EXPECT_TRUE (request->getHeaderEntries()[0].startsWith ("X-Header-Name-With-"));
    const auto echo = sendAndEcho (*request);
    EXPECT_EQ (echo["path"].asString(), "/cut");
}

TEST_F (CatalogueTest, UnknownServiceAndMethod)
{
    writeStandardCatalogue();
    HttpServers tv ("tv");
    EXPECT_EQ (tv.createRequest ("no-such-service").get(), nullptr);
    // A service is looked up in the handle's own group only: "get-profile" exists in "tv", and
    // "sd" does not find it.
    EXPECT_EQ (HttpServers ("sd").createRequest ("get-profile").get(), nullptr);   // another group's
    try
    {
        // An unknown service gives null, but a known one with an unsupported method throws. FAIL
        // is reached only if nothing was thrown.
        tv.createRequest ("bad-method");
        FAIL() << "no exception";
    }
    catch (HttpMethod::InvalidMethodException* thrown)
    {
        // The exception is thrown as a pointer to a heap object, so the catcher has to delete it;
        // the unique_ptr does that.
        const std::unique_ptr<HttpMethod::InvalidMethodException> failure (thrown);
    }
}

TEST_F (CatalogueTest, ServerValuesAndPlaceholders)
{
    writeStandardCatalogue();
    HttpServers tv ("tv");
    HttpServers root;
    // No group of this name exists. The handle still works, and its lookups go to the top level,
    // as the "eu" below shows.
    HttpServers missingGroup ("zz");
    EXPECT_EQ (root.getBaseUrl(), "http://127.0.0.1:" + juce::String (server->httpPort) + "/base");
    // The catalogue's own strings may hold placeholders too: "${base-url}/login" is filled in when
    // the value is read.
    EXPECT_EQ (root.getLoginUrl(), root.getBaseUrl() + "/login");
    EXPECT_EQ (tv.getErrorReportEmail(), "support@example.com");
    EXPECT_EQ (tv.getServerValue ("region"), "us");
    EXPECT_EQ (root.getServerValue ("region"), "eu");
    EXPECT_EQ (missingGroup.getServerValue ("region"), "eu");
    // Values are put in once and not scanned again, so the "${region}" that comes from "a" stays
    // as it is. An unknown name gives "not-found", and a "${" without its closing brace is copied
    // unchanged. No URL encoding takes place here, unlike in createRequest().
    EXPECT_EQ (tv.substituteVariables ("${region}-${a}-${nothing}-${unclosed", variables ({ { "a", "${region}" } })),
               "us-${region}-not-found-${unclosed");
}

TEST_F (CatalogueTest, PlainUrlsAndPing)
{
    writeStandardCatalogue();
    HttpServers sd ("sd");
    // An address without a scheme is appended to the base URL. Requests made this way send no
    // cookie, where those made from a service definition do.
    const auto joined = sd.createRequestForUrl ("/files/a.bin");
    EXPECT_EQ (juce::String (joined->getUrl()), sd.getBaseUrl() + "/files/a.bin");
    EXPECT_FALSE (joined->getSendCookie());
    EXPECT_EQ (joined->getMethod(), HttpMethod::GET);
    EXPECT_TRUE (joined->hasCredentials());   // same origin as the host entry
    EXPECT_EQ (joined->getHeaderEntries().joinIntoString ("|"), "Expect: ");

    // The scheme must be recognised in capitals too; otherwise this address would be appended to
    // the base URL.
    const auto upper = sd.createRequestForUrl ("HTTP://elsewhere.example/x");
    EXPECT_EQ (juce::String (upper->getUrl()), "HTTP://elsewhere.example/x");
    EXPECT_FALSE (upper->hasCredentials());

    auto* ping = track (sd.createRequestForPath());
    EXPECT_EQ (ping->getMethod(), HttpMethod::HEAD);
    EXPECT_EQ (juce::String (ping->getUrl()), sd.getBaseUrl() + "/");
    EXPECT_TRUE (ping->getHeaderEntries().isEmpty());
    ping->send();
    ASSERT_TRUE (waitForDone (*ping));
    EXPECT_FALSE (ping->hasFailed()) << ping->getErrorText();
    // An answer to HEAD has no body, so the path is read from a response header and not from the
    // JSON echo.
    EXPECT_EQ (ping->getResponseHeader ("X-Echo-Path"), "/base/");
}

TEST_F (CatalogueTest, CatalogueNamesTheExtraCa)
{
    // Without "cainfo" the echo server's certificate is unknown: refused. The environment
    // names no CA (LINKORA_CA_FILE is not read).
    Tls::setCatalogueCaFile ({});
    {
        // The variable names the CA that would make the server acceptable, so the refusal below
        // proves that it has no influence.
        ScopedEnv caFromEnvironment ("LINKORA_CA_FILE", server->caFile.toRawUTF8());
        writeCatalogue ("production", "{ \"base-url\": \"@HTTPS@\" }");
        HttpServers root;
        EXPECT_EQ (Tls::getExtraCaFile(), "");
        auto* refused = track (root.createRequestForUrl ("/untrusted"));
        refused->send();
        ASSERT_TRUE (waitForDone (*refused));
        EXPECT_TRUE (refused->hasFailed());
        // Checks the reason as well, so that a server that is merely out of reach does not pass
        // for a refused certificate.
        EXPECT_EQ (refused->getCurlResult(), (int) CURLE_PEER_FAILED_VERIFICATION) << refused->getErrorText();
    }

    // With it: accepted.
    WebServices::reset();
    // Takes effect because of the reset just before it; the catalogue loaded in the block above
    // would otherwise still be in use.
    writeCatalogue ("production", "{ \"cainfo\": \"" + server->caFile + "\", \"base-url\": \"@HTTPS@\" }");
    HttpServers root;
    EXPECT_EQ (Tls::getExtraCaFile(), server->caFile);
    auto* request = track (root.createRequestForUrl ("/trusted"));
    request->send();
    ASSERT_TRUE (waitForDone (*request));
    EXPECT_FALSE (request->hasFailed()) << request->getErrorText();

    // Relative to the data folder.
    WebServices::reset();
    ASSERT_TRUE (juce::File (server->caFile).copyFileTo (dataHome.getDataFolder().getChildFile ("ca.pem")));
    writeCatalogue ("production", "{ \"cainfo\": \"ca.pem\" }");
    // Making the handle loads the catalogue, and the load is what sets the extra CA file. No
    // request is needed to see the path.
    HttpServers again;
    EXPECT_EQ (Tls::getExtraCaFile(), dataHome.getDataFolder().getChildFile ("ca.pem").getFullPathName());
}

TEST_F (CatalogueTest, FileWinsOverBuiltInCopy)
{
    // The text goes through sizeof, which counts the closing zero byte; the "- 1" keeps that byte
    // out of the resource.
    static const char builtIn[] = R"({ "base-url": "http://built-in.example/" })";
    // unscrambleResource() is used here to scramble, which relies on a second pass giving the
    // original text back. The block is static so that its bytes stay valid after the test, when
    // the registry still has the entry.
    static juce::MemoryBlock scrambled = unscrambleResource (builtIn, sizeof (builtIn) - 1);
    registerResource ("webtest_json_obtxt", scrambled.getData(), scrambled.getSize());
    // The option's value names both places to look: "webtest.json" in the data folder and the
    // resource "webtest_json_obtxt". The trailing underscore keeps the variable from hiding the
    // fixture's "server".
    ScopedStringOption server_ ("server", "webtest");

    // No file: the built-in copy.
    {
        HttpServers root;
        EXPECT_EQ (root.getBaseUrl(), "http://built-in.example/");
        EXPECT_EQ (WebServices::getInstance()->getSource(), "webtest_json_obtxt");
    }
    // A file: it wins.
    WebServices::reset();
    writeCatalogue ("webtest", R"({ "base-url": "http://from-file.example/" })");
    HttpServers root;
    EXPECT_EQ (root.getBaseUrl(), "http://from-file.example/");
    EXPECT_TRUE (WebServices::getInstance()->getSource().endsWith ("webtest.json"));
}

TEST_F (CatalogueTest, AnythingButARegularFileInTheCataloguesPlaceIsRefusedAndTheBuiltInCopyServes)
{
    static const char builtIn[] = R"({ "base-url": "http://built-in.example/" })";
    static juce::MemoryBlock scrambled = unscrambleResource (builtIn, sizeof (builtIn) - 1);
    registerResource ("webtest_json_obtxt", scrambled.getData(), scrambled.getSize());
    ScopedStringOption server_ ("server", "webtest");
    const juce::File place = dataHome.getDataFolder().getChildFile ("webtest.json");
    const juce::File log = dataHome.getDataFolder().getChildFile ("linkora.log");
    setLogFileLevel (4);
    // The log is searched as plain text below, so it has to be written unencrypted.
    setLogEncryptionDisabled (true);
    initLog (log.getFullPathName().toStdString(), {});
    ASSERT_TRUE (openLog());

    for (const auto& odd : oddFiles())
    {
        SCOPED_TRACE (odd.name);
        // Needed in each round: with a catalogue still loaded, the next odd file would never be
        // looked at.
        WebServices::reset();
        placeOddFile (place, odd);
        juce::String baseUrl;
        // Opening something that is not a regular file can block for good, as a pipe without a
        // writer does. The read therefore runs under a time limit, so that a hang becomes a failed
        // check.
        EXPECT_TRUE (finishesInTime ([&] { baseUrl = HttpServers().getBaseUrl(); }, place)) << "reading the catalogue blocked";
        EXPECT_EQ (baseUrl, "http://built-in.example/");
        EXPECT_EQ (WebServices::getInstance()->getSource(), "webtest_json_obtxt");
        EXPECT_TRUE (log.loadFileAsString().contains ("Services file " + place.getFullPathName() + " not read: it is " + odd.logged));
        // Refusing the entry must leave it as it was, neither removed nor replaced.
        EXPECT_TRUE (oddFileIsInPlace (place, odd));
        // "false" means that symbolic links are not followed: a link is removed itself and its
        // target is left alone. The place must be empty before the next entry goes in.
        ASSERT_TRUE (place.deleteRecursively (false));
    }
}

TEST_F (CatalogueTest, ACatalogueFileThatCannotServeIsNamedWithItsFaultNotCalledMissing)
{
    const juce::File place = WebServices::catalogueFile ("nosuch");
    EXPECT_FALSE (WebServices::hasCatalogue ("nosuch"));
    EXPECT_EQ (WebServices::catalogueFileFault ("nosuch"), "") << "nothing there has no fault";

    for (const auto& odd : oddFiles())
    {
        SCOPED_TRACE (odd.name);
        placeOddFile (place, odd);
        EXPECT_FALSE (WebServices::hasCatalogue ("nosuch"));
        EXPECT_EQ (WebServices::catalogueFileFault ("nosuch"), odd.logged);
        ASSERT_TRUE (place.deleteRecursively (false));
    }

    ASSERT_TRUE (place.replaceWithText (R"({ "base-url": "http://127.0.0.1:9/" })"));
    // Mode 0200 lets the owner write but not read, so the file is there and regular but cannot be
    // opened for reading.
    ASSERT_EQ (::chmod (place.getFullPathName().toRawUTF8(), 0200), 0);
    {
        // Root may read a file whatever its mode, which would make the two checks below fail; the
        // guard holds the process to the permissions for this block.
        const WithoutPermissionOverride heldToPermissions;
        EXPECT_FALSE (WebServices::hasCatalogue ("nosuch"));
        EXPECT_EQ (WebServices::catalogueFileFault ("nosuch"), "unreadable: Permission denied");
    }
    // The same file becomes usable once it can be read. No reset stands in between, so both
    // functions have to look at the file afresh on each call.
    ASSERT_EQ (::chmod (place.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_TRUE (WebServices::hasCatalogue ("nosuch"));
    EXPECT_EQ (WebServices::catalogueFileFault ("nosuch"), "");
}

TEST_F (CatalogueTest, UnparsableFileIsNotReplacedByTheBuiltInCopy)
{
    writeCatalogue ("production", "{ this is not json");
    HttpServers tv ("tv");
    // A regular file with bad content counts as the user's choice and stays the source, unlike the
    // odd entries above, which give way to the built-in copy. The handle remains usable: it
    // returns null requests and empty values.
    EXPECT_FALSE (WebServices::getInstance()->isLoaded());
    EXPECT_EQ (tv.createRequest ("get-profile").get(), nullptr);
    EXPECT_EQ (tv.getBaseUrl(), "");
}

TEST_F (CatalogueTest, AFileFarLargerThanACatalogueIsNotReadAndNotReplacedByTheBuiltInCopy)
{
    writeStandardCatalogue();
    const juce::File file = dataHome.getDataFolder().getChildFile ("production.json");
    // Lengthens the file to 2 GiB (2 << 30 = 2147483648 bytes) without filling the disk. The cast
    // comes before the shift because the result does not fit in a 32-bit int. The file still
    // begins with a valid catalogue, so only its length can be the reason for refusing it.
    ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), off_t (2) << 30), 0);   // sparse
    HttpServers tv ("tv");
    const auto services = WebServices::getInstance();
    EXPECT_FALSE (services->isLoaded());
    // The source still names the refused file, which together with the failure text says what went
    // wrong and where.
    EXPECT_EQ (services->getSource(), file.getFullPathName());
    EXPECT_EQ (services->getFileFailure(), "longer than 1048576 bytes");
    EXPECT_EQ (tv.createRequest ("get-profile").get(), nullptr);
}

TEST_F (CatalogueTest, UnknownServerNameFallsBackToProduction)
{
    // A program that already carries a production catalogue keeps it; the stand-by is registered
    // only where there is none, so the checks below name the source and not its base URL.
    if (! hasResource ("production_json_obtxt"))
    {
        static const char builtIn[] = R"({ "base-url": "http://production.example/" })";
        static juce::MemoryBlock scrambled = unscrambleResource (builtIn, sizeof (builtIn) - 1);
        registerResource ("production_json_obtxt", scrambled.getData(), scrambled.getSize());
    }
    // Neither a file nor a resource has this name, and this test writes no production.json, so
    // what is left is the built-in production copy.
    ScopedStringOption server_ ("server", "no-such-catalogue");
    HttpServers root;
    EXPECT_EQ (WebServices::getInstance()->getSource(), "production_json_obtxt");
    EXPECT_TRUE (WebServices::getInstance()->isLoaded());
}

TEST_F (CatalogueTest, OneLoadWhenThreadsRace)
{
    writeStandardCatalogue();
    std::vector<std::thread> threads;
    // Sized before the threads start and never resized, so each thread writes its own element and
    // no lock is needed.
    std::vector<const WebServices*> seen (8);
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back ([&seen, i] {
            HttpServers handle ("tv");
            seen[i] = WebServices::getInstance().get();
            const auto r = handle.createRequest ("sync");
            EXPECT_NE (r.get(), nullptr);
        });
    // All threads have to be joined before "seen" is read; the join is also what makes their
    // writes visible here.
    for (auto& t : threads)
        t.join();
    for (auto* s : seen)
        EXPECT_EQ (s, seen[0]);
}

//==============================================================================
TEST_F (CatalogueTest, EphemerisRequest)
{
    writeStandardCatalogue();
    HttpServers root;
    const auto builtInDefault = builtInEphemerisBase();
    ASSERT_TRUE (builtInDefault.startsWith ("https:"));

    // Without a configuration URL: the option's (default) value.
    {
        const auto r = root.createEphemerisRequest ("packed.ee");
        EXPECT_EQ (juce::String (r->getUrl()), HttpServers::joinUrl (builtInDefault, "packed.ee"));
        EXPECT_FALSE (r->getSendCookie());
    }
    // The configuration's URL, also when the option differs only in letter case.
    setEphemerisUrlProvider ([] { return juce::String ("https://config.example/eph/"); });
    {
        const auto r = root.createEphemerisRequest ("packed.ee");
        EXPECT_EQ (juce::String (r->getUrl()), "https://config.example/eph/packed.ee");
    }
    {
        // An option that equals the default except for letter case counts as not set, so the
        // configuration's URL still applies.
        ScopedStringOption option ("sgee-url", builtInDefault.toUpperCase());
        const auto r = root.createEphemerisRequest ("packed.ee");
        EXPECT_EQ (juce::String (r->getUrl()), "https://config.example/eph/packed.ee");
    }
    // An option that really differs wins.
    {
        // The provider installed above is still in place, so this block shows the option winning
        // over it.
        ScopedStringOption option ("sgee-url", server->httpUrl ("/eph"));
        auto* r = track (root.createEphemerisRequest ("packed.ee"));
        // An ephemeris answer is otherwise kept as bytes only, as the end of this test shows, and
        // the form has to be chosen before sending.
        r->setAnswerForm (AnswerForm::text);   // the echo is read as JSON text
        const auto echo = sendAndEcho (*r);
        EXPECT_EQ (echo["path"].asString(), "/eph/packed.ee");
    }
    // A "file:" base is used as it stands and served from the data folder.
    {
        ASSERT_TRUE (dataHome.getDataFolder().getChildFile ("local.ee").replaceWithText ("EE"));
        // The file name "packed.ee" is not appended to a "file:" base, which already names the
        // whole file.
        ScopedStringOption option ("sgee-url", "file:local.ee");
        auto* r = track (root.createEphemerisRequest ("packed.ee"));
        EXPECT_EQ (juce::String (r->getUrl()), "file:local.ee");
        // An archive: its bytes are kept, within the archive's limit, and made into no text.
        EXPECT_EQ (r->getBodyLimit().bytes, BodyLimits::ephemerisArchive.bytes);
        r->send();
        // No waiting here: a "file:" request is finished by the time send() returns.
        ASSERT_TRUE (r->isDone());
        EXPECT_EQ (r->getResponseBody().toString(), "EE");
        EXPECT_TRUE (r->getResponseText().isEmpty());
    }
}

TEST_F (CatalogueTest, EphemerisBaseComesFromTheConfigurationUnlessTheOptionReallyDiffers)
{
    writeStandardCatalogue();
    HttpServers root;
    const auto builtInDefault = builtInEphemerisBase();
    ASSERT_TRUE (builtInDefault.containsAnyOf ("abcdefghijklmnopqrstuvwxyz"));
    // The default with every other letter's case flipped: equal to it ignoring case only.
    juce::String mixedCase;
    for (int i = 0; i < builtInDefault.length(); ++i)
    {
        // Characters at even positions are put in capitals and the rest are kept, so "https:"
        // becomes "HtTpS:".
        const juce::String letter = builtInDefault.substring (i, i + 1);
        mixedCase << (i % 2 == 0 ? letter.toUpperCase() : letter);
    }
    ASSERT_NE (mixedCase, builtInDefault);

    struct Case
    {
        const char* label;
        juce::String configured;  // the configuration's ephemeris URL
        juce::String option;      // empty: the option is left at its default
        juce::String expected;
    };
    // The configured base is given with and without its final slash, and both must give exactly
    // one slash before "packed.ee". With nothing configured the option is used just as it is
    // spelled, even in mixed case. "file:" is recognised in capitals too, and then the address is
    // passed on unchanged.
    const Case cases[] = {
        { "configured, option at its default", "https://config.example/eph", {}, "https://config.example/eph/packed.ee" },
        { "configured, option differs in case only", "https://config.example/eph/", mixedCase, "https://config.example/eph/packed.ee" },
        { "configured, option differs", "https://config.example/eph/", "https://other.example/sgee", "https://other.example/sgee/packed.ee" },
        { "nothing configured, option differs", {}, "https://other.example/sgee/", "https://other.example/sgee/packed.ee" },
        { "nothing configured, option in another case", {}, mixedCase, HttpServers::joinUrl (mixedCase, "packed.ee") },
        { "nothing configured, option at its default", {}, {}, HttpServers::joinUrl (builtInDefault, "packed.ee") },
        { "configured file: base", "file:eph/current.ee", {}, "file:eph/current.ee" },
        { "file: option in capitals", "https://config.example/eph/", "FILE:eph/current.ee", "FILE:eph/current.ee" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The provider stays installed until the next round or TearDown, when the table of cases
        // is already gone, so it captures a copy of its own.
        const juce::String configured = c.configured;
        setEphemerisUrlProvider ([configured] { return configured; });
        // Held by pointer so that some rows can leave the option alone; where it is set, the end
        // of the round puts it back.
        std::unique_ptr<ScopedStringOption> option;
        if (c.option.isNotEmpty())
            option = std::make_unique<ScopedStringOption> ("sgee-url", c.option);
        // One handle serves all rows, so the provider and the option have to be read anew for each
        // request and not when the handle is made.
        const auto r = root.createEphemerisRequest ("packed.ee");
        ASSERT_NE (r.get(), nullptr);
        EXPECT_EQ (juce::String (r->getUrl()), c.expected);
    }
}

TEST_F (CatalogueTest, AConfiguredFileEphemerisIsReadFromTheDataFolder)
{
    writeStandardCatalogue();
    const juce::File file = dataHome.getDataFolder().getChildFile ("eph/current.ee");
    // The subfolder has to exist before the file can be written into it.
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText ("ephemeris bytes"));
    setEphemerisUrlProvider ([] { return juce::String ("file:eph/current.ee"); });

    HttpServers root;
    auto* r = track (root.createEphemerisRequest ("packed.ee"));
    r->send();
    ASSERT_TRUE (waitUntil ([&] { return r->isDone(); }));
    EXPECT_FALSE (r->hasFailed());
    EXPECT_EQ (r->getResponseBody().toString(), "ephemeris bytes");
}

TEST_F (CatalogueTest, AServiceAnswerPastOneMebibyteIsRefusedWhereAPlainAnswerIsTaken)
{
    // The member web service answers with a few KB: an answer of one of its services may have
    // 1 MiB, a quarter of what any other answer read into memory may have.
    constexpr juce::int64 mebibyte = 1024 * 1024;
    // The limit is inclusive: 1048576 bytes are accepted and 1048577 are not. Both numbers are
    // made into text because they become part of the URLs.
    const juce::String atLimit (mebibyte), pastLimit (mebibyte + 1);
    // The raw string is closed and reopened around each number, since nothing is substituted
    // inside it. A declared length can be refused from the header alone, while a chunked answer
    // gives no total in advance and has to be counted as it arrives.
    writeCatalogue ("production", R"({ "tv": {
      "declared-at-limit": { "url": "@HTTP@/bytes/)" + atLimit + R"(", "method": "GET" },
      "declared-past-limit": { "url": "@HTTP@/bytes/)" + pastLimit + R"(", "method": "GET" },
      "chunked-at-limit": { "url": "@HTTP@/chunked/)" + atLimit + R"(", "method": "GET" },
      "chunked-past-limit": { "url": "@HTTP@/chunked/)" + pastLimit + R"(", "method": "GET" }
    } })");
    HttpServers tv ("tv");
    const struct
    {
        const char* service;
        bool taken;
    } cases[] = { { "declared-at-limit", true }, { "declared-past-limit", false }, { "chunked-at-limit", true }, { "chunked-past-limit", false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.service);
        auto* request = track (tv.createRequest (c.service));
        ASSERT_NE (request, nullptr);
        request->send();
        ASSERT_TRUE (waitForDone (*request, 30000));
        EXPECT_EQ (request->hasFailed(), ! c.taken) << request->getErrorText();
        // Tells a refusal for size from any other failure, which hasFailed() alone would not do.
        EXPECT_EQ (request->exceededBodyLimit(), ! c.taken);
        if (c.taken)
        {
            EXPECT_EQ ((juce::int64) request->getResponseBody().getSize(), mebibyte);
        }
        else
        {
            EXPECT_TRUE (request->getErrorText().contains ("a web service's answer")) << request->getErrorText();
        }
    }

    // The same answer asked for by its address alone is no service's: it is taken whole.
    for (const char* path : { "/bytes/", "/chunked/" })
    {
        SCOPED_TRACE (path);
        // Made directly from an address, with no service definition behind it, so the general
        // limit applies: 4 MiB, going by the quarter named above.
        auto* plain = track (HttpRequestHandle::make (server->httpUrl (path + pastLimit), HttpMethod::GET, false));
        plain->send();
        ASSERT_TRUE (waitForDone (*plain, 30000));
        EXPECT_FALSE (plain->hasFailed()) << plain->getErrorText();
        EXPECT_EQ ((juce::int64) plain->getResponseBody().getSize(), mebibyte + 1);
    }
}
