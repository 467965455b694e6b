// A plug-in whose service operation always throws: the device manager must log it and go on.
#include "vorn/VornPlugin.h"

#include <cstring>
#include <stdexcept>

namespace
{
class ThrowingPlugin : public VornPlugin_I
{
public:
    virtual ~ThrowingPlugin() = default;
    const char* getClassName() const override { return "ThrowingPlugin"; }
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

    VornResultType start() override { return VornResult_Success; }
    VornResultType stop() override { return VornResult_Success; }
    VornResultType getPluginAttributes (VornAttributeSet_I** out) override
    {
        *out = nullptr;
        return VornResult_NoValue;
    }
    VornResultType service() override { throw std::runtime_error ("service failed on purpose"); }

private:
    int m_count = 1;
};

ThrowingPlugin plugin;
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
