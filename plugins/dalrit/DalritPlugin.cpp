// Simulated "DalritPlugin" library: devices of the product(s) dalrit from scenario files.
// The plug-ins link the system libcurl like the program (no functions are taken from
// the program); the simulator itself makes no web calls.

#include "SimPlugin.h"

#include <curl/curl.h>

namespace
{
// The plug-in's libcurl (the system one): its version is published as "plugin.libcurl.version".
const char* curlVersion() { return curl_version(); }

const VornSim::Family& family()
{
    static const VornSim::Family f { "DalritPlugin", { "dalrit" }, &curlVersion };
    return f;
}

} // namespace

VORN_SIM_DEFINE_PLUGIN (family())
