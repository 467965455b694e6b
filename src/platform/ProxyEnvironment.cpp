#include "ProxyEnvironment.h"
#include "OutsideText.h"

#include <cstdlib>

namespace Linkora::Platform
{
namespace
{
/** The lower-case variable, else the upper-case one; "" when neither is set. */
juce::String readVariable (const char* lowerName, const char* upperName, bool& anySet)
{
    for (const char* name : { lowerName, upperName })
    {
        if (const char* value = std::getenv (name))
        {
            anySet = true;
            // A user name or password in the URL may hold any bytes.
            juce::String text = textFromOutside (value).trim();
            if (text.isNotEmpty())
                return text;
        }
    }
    return {};
}
} // namespace

bool readProxyEnvironment (ProxyEnvironmentSettings& settings)
{
    settings = ProxyEnvironmentSettings();
    bool anySet = false;
    const auto httpProxy = readVariable ("http_proxy", "HTTP_PROXY", anySet);
    const auto httpsProxy = readVariable ("https_proxy", "HTTPS_PROXY", anySet);
    const auto noProxy = readVariable ("no_proxy", "NO_PROXY", anySet);
    if (! anySet)
        return false;

    juce::StringArray list;
    if (httpProxy.isNotEmpty())
        list.add ("http=" + httpProxy);
    if (httpsProxy.isNotEmpty())
        list.add ("https=" + httpsProxy);
    settings.proxyList = list.joinIntoString (";");

    juce::StringArray bypass;
    bypass.addTokens (noProxy, ", \t", "");
    bypass.trim();
    bypass.removeEmptyStrings();
    if (bypass.contains ("*"))
        settings.bypassAll = true;
    else
        settings.bypassList = bypass.joinIntoString (";");
    return true;
}
} // namespace Linkora::Platform
