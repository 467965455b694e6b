// The proxy variables: http_proxy, https_proxy and no_proxy (and their upper-case forms)
// as the environment gives them, read into the settings record (platform/ProxyEnvironment.h)
// and asked for the proxy of a few addresses (web/HttpSettings.h).
//
// Input: the values of http_proxy, https_proxy, no_proxy, HTTP_PROXY, HTTPS_PROXY and
// NO_PROXY, separated by zero bytes; a missing value leaves its variable unset, and the
// rest after them is one more address to ask for.

#include "FuzzSupport.h"
#include "platform/OutsideText.h"
#include "platform/ProxyEnvironment.h"
#include "web/HttpSettings.h"
#include "web/WebServices.h"

#include <cstdint>
#include <cstdlib>

using namespace Linkora;

namespace
{
constexpr const char* variables[] = { "http_proxy", "https_proxy", "no_proxy", "HTTP_PROXY", "HTTPS_PROXY", "NO_PROXY" };
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    for (const char* name : variables)
        ::unsetenv (name);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    Fuzz::InputReader input (data, size);
    for (const char* name : variables)
    {
        if (input.isEmpty())
            ::unsetenv (name);
        else
            ::setenv (name, input.takeUntil ('\0').c_str(), 1);
    }
    const std::string extra = input.takeRest();

    Platform::ProxyEnvironmentSettings record;
    (void) Platform::readProxyEnvironment (record);

    for (const juce::String& url : { juce::String ("http://members.vornnet.example/vornnet/path"),
                                     juce::String ("https://user:pw@[::1]:8443/x?y#z"), juce::String ("https://10.0.0.1"),
                                     textFromOutside (extra) })
    {
        ProxyChoice choice;
        if (HttpSettings::getProxyForUrl (url, choice))
            (void) choice.getCurlProxy();
        (void) HttpSettings::getUrlHost (url);
        (void) HttpSettings::getUrlPort (url);
        (void) HttpServers::getOrigin (url);
    }
    for (const char* name : variables)
        ::unsetenv (name);
    return 0;
}
