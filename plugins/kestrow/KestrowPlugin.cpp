// Simulated "KestrowPlugin" library: devices of the product(s) kestrow from scenario files.
// The plug-ins link the system libcurl like the program (no functions are taken from
// the program); the simulator itself makes no web calls.

#include "KestrowRuns.h"
#include "SimPlugin.h"

#include <curl/curl.h>

namespace
{
// The plug-in's libcurl (the system one): its version is published as "plugin.libcurl.version".
const char* curlVersion() { return curl_version(); }

const VornSim::Family& family()
{
    // The watch's own actions are in place before its first device is read.
    static const bool actionsRegistered = (VornSim::registerWatchActions(), true);
    (void) actionsRegistered;
    static const VornSim::Family f { "KestrowPlugin", { "kestrow" }, &curlVersion };
    return f;
}

} // namespace

VORN_SIM_DEFINE_PLUGIN (family())
