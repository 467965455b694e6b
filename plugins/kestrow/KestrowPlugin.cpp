// Simulated "KestrowPlugin" library: devices of the product(s) kestrow from scenario files.
// No functions are taken from the program; the simulator itself makes no web calls.

#include "KestrowRuns.h"
#include "SimPlugin.h"

namespace
{
const VornSim::Family& family()
{
    // The watch's own actions are in place before its first device is read.
    static const bool actionsRegistered = (VornSim::registerWatchActions(), true);
    (void) actionsRegistered;
    static const VornSim::Family f { "KestrowPlugin", { "kestrow" } };
    return f;
}

} // namespace

VORN_SIM_DEFINE_PLUGIN (family())
