// Simulated "ZylPlugin" library: devices of the product(s) zylbase from scenario files.
// No functions are taken from the program; the simulator itself makes no web calls.

#include "SimPlugin.h"

namespace
{
const VornSim::Family& family()
{
    static const VornSim::Family f { "ZylPlugin", { "zylbase" } };
    return f;
}

} // namespace

VORN_SIM_DEFINE_PLUGIN (family())
