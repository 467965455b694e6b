#include "RunnableSource.h"
#include "core/CurlLibrary.h"

#include <arpa/inet.h>
#include <memory>

namespace Linkora::RunnableSource
{
namespace
{
struct UrlDeleter
{
    void operator() (CURLU* url) const { libcurl().url_cleanup (url); }
};

/** One part of a parsed URL, in lower case; "" when it has none. */
juce::String urlPart (CURLU* url, CURLUPart part)
{
    char* text = nullptr;
    if (libcurl().url_get (url, part, &text, 0) != CURLUE_OK || text == nullptr)
        return {};
    const auto value = juce::String::fromUTF8 (text).toLowerCase();
    libcurl().free (text);
    return value;
}
} // namespace

bool isLoopbackHost (const juce::String& host)
{
    auto name = host.trim();
    if (name.equalsIgnoreCase ("localhost"))
        return true;
    if (name.startsWithChar ('[') && name.endsWithChar (']'))
        name = name.substring (1, name.length() - 1);

    // inet_pton takes only the plain dotted and colon forms, so "127.1" or "0x7f.0.0.1" are
    // not loopback here even where a resolver would make them so.
    in_addr v4 {};
    if (::inet_pton (AF_INET, name.toRawUTF8(), &v4) == 1)
        return (ntohl (v4.s_addr) >> 24) == 127;
    in6_addr v6 {};
    if (::inet_pton (AF_INET6, name.toRawUTF8(), &v6) == 1)
        return IN6_IS_ADDR_LOOPBACK (&v6);
    return false;
}

bool mayCarryRunnable (const juce::String& url)
{
    // Without libcurl's URL parser nothing can be checked, so nothing is allowed.
    if (CurlLibrary::load() == nullptr)
        return false;
    std::unique_ptr<CURLU, UrlDeleter> parsed (libcurl().url());
    if (parsed == nullptr || libcurl().url_set (parsed.get(), CURLUPART_URL, url.toRawUTF8(), 0) != CURLUE_OK)
        return false;
    const auto scheme = urlPart (parsed.get(), CURLUPART_SCHEME);
    if (scheme == "https")
        return true;
    return scheme == "http" && isLoopbackHost (urlPart (parsed.get(), CURLUPART_HOST));
}
} // namespace Linkora::RunnableSource
