// A plug-in whose first start throws what a refused thread start throws (std::system_error,
// EAGAIN), as a plug-in that starts a thread in start does under an address-space limit; its
// later starts succeed. It counts its starts and service calls for the test.
#include "vorn/VornPlugin.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace
{
std::atomic<int> starts { 0 };
std::atomic<int> services { 0 };

class StartFailingPlugin : public VornPlugin_I
{
public:
    virtual ~StartFailingPlugin() = default;
    const char* getClassName() const override { return "StartFailingPlugin"; }
    VornResultType getInterface (const char* name, void** out) override
    {
        if (name != nullptr && (std::strcmp (name, VORN_IID_PLUGIN) == 0 || std::strcmp (name, VORN_IID_OBJECT) == 0))
        {
            retain();
            *out = static_cast<VornPlugin_I*> (this);
            return VornResult_Success;
        }
        *out = nullptr;
        return VornResult_UnknownInterface;
    }
    int retain() override { return ++m_count; }
    int release() override { return --m_count; }  // static object: never deleted

    VornResultType start() override
    {
        if (++starts == 1)
            throw std::system_error (EAGAIN, std::generic_category());
        return VornResult_Success;
    }
    VornResultType stop() override { return VornResult_Success; }
    VornResultType getPluginAttributes (VornAttributeSet_I** out) override
    {
        *out = nullptr;
        return VornResult_NoValue;
    }
    VornResultType service() override
    {
        ++services;
        return VornResult_Success;
    }

private:
    std::atomic<int> m_count { 1 };
};

StartFailingPlugin plugin;
} // namespace

VORN_PLUGIN_EXPORT VornResultType VornPluginOpen (VornServices_I*, const char*, void** out)
{
    plugin.retain();
    *out = static_cast<VornPlugin_I*> (&plugin);
    return VornResult_Success;
}

VORN_PLUGIN_EXPORT VornResultType VornPluginClose() { return VornResult_Success; }

VORN_PLUGIN_EXPORT VornResultType VornPluginGetAttributes (VornAttributeSet_I** out)
{
    *out = nullptr;
    return VornResult_NoValue;
}

/** The calls so far, for the test (which finds them with dlsym). */
VORN_PLUGIN_EXPORT int startFailingPluginStarts() { return starts.load(); }
VORN_PLUGIN_EXPORT int startFailingPluginServices() { return services.load(); }
