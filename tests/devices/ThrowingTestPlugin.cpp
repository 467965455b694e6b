// A plug-in whose service operation always throws: the device manager must log it and go on.
#include "StaticTestPlugin.h"

#include <stdexcept>

namespace
{
class ThrowingPlugin : public StaticTestPlugin
{
public:
    ThrowingPlugin() : StaticTestPlugin ("ThrowingPlugin") {}
    VornResultType start() override { return VornResult_Success; }
    VornResultType service() override { throw std::runtime_error ("service failed on purpose"); }
};

ThrowingPlugin plugin;
} // namespace

STATIC_TEST_PLUGIN_EXPORTS (plugin)
