// HTTP requests without a network: methods, encoding, header and parameter lists, file: URLs.

#include "WebFixtures.h"
#include "web/HttpMethod.h"
#include "web/HttpRequest.h"
#include "web/HttpThread.h"

#include <memory>

using namespace Linkora;
using namespace Linkora::Test;

// Checks what a request does on its own, without a network: how method names are read, how
// addresses, headers and parameters are normalised as they are set, and how a "file:" address is
// answered from the data folder. The plain cases set values on a request and read them back
// without sending it. The "file:" cases put a file into the data folder of their fixture and
// expect the answer to be there when send() returns, so they assert isDone() directly instead of
// waiting for it.
TEST (HttpMethod, FromStringIgnoresCase)
{
    EXPECT_EQ (HttpMethod::fromString ("get"), HttpMethod::GET);
    EXPECT_EQ (HttpMethod::fromString ("PuT"), HttpMethod::PUT);
    EXPECT_EQ (HttpMethod::fromString ("POST"), HttpMethod::POST);
    EXPECT_EQ (HttpMethod::fromString ("Head"), HttpMethod::HEAD);
    EXPECT_EQ (HttpMethod::GET.getIndex(), 0);
    EXPECT_EQ (HttpMethod::PUT.getIndex(), 1);
    EXPECT_EQ (HttpMethod::POST.getIndex(), 2);
    EXPECT_EQ (HttpMethod::HEAD.getIndex(), 3);
    EXPECT_STREQ (HttpMethod::HEAD.getName(), "HEAD");
}

TEST (HttpMethod, UnknownNameThrowsPointer)
{
    try
    {
        HttpMethod::fromString ("delete");
        FAIL() << "no exception";
    }
    catch (HttpMethod::InvalidMethodException* caught)
    {
        // The exception arrives as a pointer, so whoever catches it has to delete it; the
        // unique_ptr does so at the end of the handler.
        const std::unique_ptr<HttpMethod::InvalidMethodException> failure (caught);
    }
}

TEST (HttpRequestUnit, UrlEncoding)
{
    EXPECT_EQ (HttpRequest::urlEncode ("http://h/a b"), "http://h/a%20b");
    // A percent sign that begins no two-digit escape is itself encoded: nothing follows it here,
    // so it becomes %25.
    EXPECT_EQ (HttpRequest::urlEncode ("http://h/100%"), "http://h/100%25");
    EXPECT_EQ (HttpRequest::urlEncode ("http://h/x?a=1&b=2#f;p@q:r~s_t-u.v"), "http://h/x?a=1&b=2#f;p@q:r~s_t-u.v");
    EXPECT_EQ (HttpRequest::urlEncode ("http://h/\xc3\xa9"), "http://h/%c3%a9");
    // The brackets of an IPv6 host are delimiters, as ":" is.
    EXPECT_EQ (HttpRequest::urlEncode ("http://[::1]:8080/x"), "http://[::1]:8080/x");
    // Already percent-encoded text is not encoded a second time.
    EXPECT_EQ (HttpRequest::urlEncode ("http://h/a%20b%2Fc"), "http://h/a%20b%2Fc");
    // "zz" are no hex digits, so this percent sign is plain text, while %20 and %2F above pass
    // unchanged.
    EXPECT_EQ (HttpRequest::urlEncode ("http://h/%zz"), "http://h/%25zz");

    HttpRequest request ("http://h/path with space", HttpMethod::GET, false);
    EXPECT_EQ (request.getUrl(), "http://h/path%20with%20space");
}

TEST (HttpRequestUnit, SetHeaderReplacesIgnoringCase)
{
    HttpRequest request ("http://h/", HttpMethod::GET, false);
    request.setHeader ("X-Token", "one");
    request.setHeader ("Accept", "text/plain");
    request.setHeader ("x-token", "two");
    const auto entries = request.getHeaderEntries();
    ASSERT_EQ (entries.size(), 2);
    // The later entry takes the place of the first one but brings its own spelling of the name:
    // three calls leave two entries, "x-token" still before "Accept".
    EXPECT_EQ (entries[0], "x-token: two");
    EXPECT_EQ (entries[1], "Accept: text/plain");
    // CR and LF cannot inject header lines.
    request.setHeader ("X-Evil", "a\r\nInjected: yes");
    EXPECT_EQ (request.getHeaderEntries()[2], "X-Evil: aInjected: yes");
}

TEST (HttpRequestUnit, SetParamReplacesAndEncodes)
{
    HttpRequest request ("http://h/", HttpMethod::GET, false);
    request.setParam ("a", "1");
    request.setParam ("b", "x y&z=1");
    request.setParam ("a", "3");
    request.setParam ("c", "already%20encoded");
    const auto entries = request.getParamEntries();
    ASSERT_EQ (entries.size(), 3);
    EXPECT_EQ (entries[0], "a=3");
    // A value is encoded more strictly than a whole address: "&" and "=" would split the
    // parameter, so they become %26 and %3d here, though urlEncode leaves both alone.
    EXPECT_EQ (entries[1], "b=x%20y%26z%3d1");
    EXPECT_EQ (entries[2], "c=already%20encoded");
}

class FileUrlTest : public DataHomeTest
{
};

TEST_F (FileUrlTest, ServedSynchronouslyFromTheDataFolder)
{
    ASSERT_TRUE (dataHome.getDataFolder().createDirectory());
    const auto file = dataHome.getDataFolder().getChildFile ("eph data.bin");
    ASSERT_TRUE (file.replaceWithText ("ephemeris-bytes"));

    auto request = HttpRequestHandle::make ("FILE:eph data.bin", HttpMethod::GET, false);
    EXPECT_EQ (request->getLocalPath(), file.getFullPathName());
    request->send();
    ASSERT_TRUE (request->isDone());
    EXPECT_FALSE (request->hasFailed());
    EXPECT_EQ (request->getStatus(), 200);
    EXPECT_EQ (request->getResponseText(), "ephemeris-bytes");
    // The integer division and multiplication cut the file's time to whole seconds, the precision
    // of an HTTP date: 1500999 ms becomes 1500000 ms.
    EXPECT_EQ (request->getLastModified().toMilliseconds(), (file.getCreationTime().toMilliseconds() / 1000) * 1000);
    request.reset();   // a "file:" request never reached the worker: released at once
}

TEST_F (FileUrlTest, AnswerTheXmlParserNeverGetsThroughIsNoDocument)
{
    ASSERT_TRUE (dataHome.getDataFolder().createDirectory());
    const struct
    {
        const char* body;
        bool parses;
    } cases[] = {
        { "<response><?pi?><status>success</status></response>", true },
        { "<response><status>success</status><?pi?>text</response>", false },
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (dataHome.getDataFolder().getChildFile ("answer.xml").replaceWithText (c.body));
        auto request = HttpRequestHandle::make ("file:answer.xml", HttpMethod::GET, false);
        request->setAnswerForm (AnswerForm::xml);
        request->send();
        ASSERT_TRUE (request->isDone());
        // A body that does not parse shows as a null document; the request itself is done in both
        // cases, so a caller has to test the pointer before using it.
        EXPECT_EQ (request->takeResponseXml() != nullptr, c.parses) << c.body;
    }
}

TEST_F (FileUrlTest, MissingFileIs404)
{
    auto request = HttpRequestHandle::make ("file:missing.bin", HttpMethod::GET, false);
    request->send();
    ASSERT_TRUE (request->isDone());
    EXPECT_TRUE (request->hasFailed());
    EXPECT_EQ (request->getStatus(), 404);
    EXPECT_EQ (request->getResponseSize(), 0);
}

TEST_F (FileUrlTest, DotDotSegmentsAreRefusedAlsoWhenEncoded)
{
    // A file beside the data folder, which a "file:" URL must never reach.
    ASSERT_TRUE (dataHome.getDataFolder().getChildFile ("sub").createDirectory());
    ASSERT_TRUE (dataHome.getDataFolder().getSiblingFile ("secret.txt").replaceWithText ("secret"));
    ASSERT_TRUE (dataHome.getDataFolder().getChildFile ("a..b.bin").replaceWithText ("dots in a name"));

    // The last address would lead back into the data folder, to a file that exists, and is refused
    // all the same: what counts is that a ".." segment is there, not where the path ends.
    for (const char* url : { "file:../secret.txt", "file:%2e%2e/secret.txt", "file:%2E%2E%2Fsecret.txt",
                             "file:sub/../../secret.txt", "file:sub/..%2f..%2fsecret.txt", "file:..\\secret.txt",
                             "file:sub/../a..b.bin" })
    {
        auto request = HttpRequestHandle::make (url, HttpMethod::GET, false);
        // The refusal already shows as an empty local path before anything is sent; send() then
        // turns it into a 404 without a body.
        EXPECT_EQ (request->getLocalPath(), "") << url;
        request->send();
        ASSERT_TRUE (request->isDone()) << url;
        EXPECT_TRUE (request->hasFailed()) << url;
        EXPECT_EQ (request->getStatus(), 404) << url;
        EXPECT_EQ (request->getResponseSize(), 0) << url;
        EXPECT_TRUE (request->getErrorText().contains ("..")) << url << ": " << request->getErrorText();
    }

    // Two dots inside a name are no segment of their own.
    auto request = HttpRequestHandle::make ("file:a..b.bin", HttpMethod::GET, false);
    request->send();
    EXPECT_FALSE (request->hasFailed()) << request->getErrorText();
    EXPECT_EQ (request->getResponseText(), "dots in a name");
}
