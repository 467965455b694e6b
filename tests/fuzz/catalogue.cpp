// The service catalogue: "<server>.json" in the data folder, read as the program reads it
// (web/WebServices.h), and a request made for every service of every group it defines,
// with the catalogue's placeholders, host credentials, parameters and headers filled in.
// Requests to a "file:" address are sent (they are served from the data folder); no other
// request leaves the process.

#include "FuzzSupport.h"
#include "core/Options.h"
#include "platform/OutsideText.h"
#include "web/HttpRequest.h"
#include "web/WebServices.h"

#include <cstdint>
#include <memory>

using namespace Linkora;

namespace
{
constexpr const char* serverName = "fuzz-catalogue";

Json::Value makeVariables()
{
    Json::Value variables (Json::objectValue);
    variables["din"] = "0123456789abcdef";
    variables["pin"] = "12 34&5";
    variables["date"] = "2024/06/01";
    variables["access-token"] = "token/with?odd#bytes";
    return variables;
}

void inspect (const HttpRequestHandle& request)
{
    if (! request)
        return;
    (void) request->getEffectiveUrl();
    (void) request->getHeaderEntries();
    (void) request->getParamEntries();
    (void) request->getCredentialUser();
    if (juce::String (request->getUrl()).startsWithIgnoreCase ("file:"))
    {
        request->send();
        (void) request->getResponseText();
        (void) request->getLastModified();
    }
}

void makeEveryRequest (const HttpServers& servers, const Json::Value& variables)
{
    (void) servers.getBaseUrl();
    (void) servers.getLoginUrl();
    (void) servers.getErrorReportEmail();
    (void) servers.substituteVariables ("${base-url}/${din}/${missing}/${", variables);
    inspect (servers.createRequestForUrl ("vornnet/path?x=1"));
    inspect (servers.createRequestForPath());
    inspect (servers.createEphemerisRequest ("packed.ee"));

    const auto& group = servers.getGroup();
    if (! group.isObject())
        return;
    int made = 0;
    for (const auto& name : group.getMemberNames())
    {
        if (++made > 32)
            break;
        try
        {
            inspect (servers.createRequest (textFromOutside (name), variables));
        }
        catch (HttpMethod::InvalidMethodException* thrown)
        {
            const std::unique_ptr<HttpMethod::InvalidMethodException> failure (thrown);
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    Fuzz::useScratchDataFolder();
    // The catalogue reads no option an input could change.
    Options::getInstance()->setStringOption ("server", serverName, OptionSource::CommandLine);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (! Fuzz::writeDataFile (juce::String (serverName) + ".json", data, size))
        return 0;
    WebServices::reset();

    const auto variables = makeVariables();
    for (const char* group : { "", "sd", "tv" })
        makeEveryRequest (HttpServers (group), variables);
    WebServices::reset();
    return 0;
}
