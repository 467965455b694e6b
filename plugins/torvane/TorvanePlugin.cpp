// Simulated "TorvanePlugin" library: devices of the product(s) torvane from scenario files.
// No functions are taken from the program; the simulator itself makes no web calls.

#include "SimPlugin.h"

namespace
{
const VornSim::Family& family()
{
    static const VornSim::Family f { "TorvanePlugin", { "torvane" } };
    return f;
}

} // namespace

VORN_SIM_DEFINE_PLUGIN (family())
