// A plug-in whose first start throws what a refused thread start throws (std::system_error,
// EAGAIN), as a plug-in that starts a thread in start does under an address-space limit; its
// later starts succeed. It counts its starts and service calls for the test.
#include "StaticTestPlugin.h"

#include <atomic>
#include <cerrno>
#include <system_error>

namespace
{
std::atomic<int> starts { 0 };
std::atomic<int> services { 0 };

class StartFailingPlugin : public StaticTestPlugin
{
public:
    StartFailingPlugin() : StaticTestPlugin ("StartFailingPlugin") {}
    VornResultType start() override
    {
        if (++starts == 1)
            throw std::system_error (EAGAIN, std::generic_category());
        return VornResult_Success;
    }
    VornResultType service() override
    {
        ++services;
        return VornResult_Success;
    }
};

StartFailingPlugin plugin;
} // namespace

STATIC_TEST_PLUGIN_EXPORTS (plugin)

/** The calls so far, for the test (which finds them with dlsym). */
VORN_PLUGIN_EXPORT int startFailingPluginStarts() { return starts.load(); }
VORN_PLUGIN_EXPORT int startFailingPluginServices() { return services.load(); }
