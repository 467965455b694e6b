#pragma once

// The part every device test's plug-in shares: one static object for the library's life, which
// answers for the plug-in and object interfaces, counts references without ever deleting itself,
// stops at once and has no attributes. A plug-in of a test overrides what it does differently.
// STATIC_TEST_PLUGIN_EXPORTS(object) defines the entry points that hand that object out.
#include "vorn/VornPlugin.h"

#include <atomic>
#include <cstring>

class StaticTestPlugin : public VornPlugin_I
{
public:
    explicit StaticTestPlugin (const char* className) : m_className (className) {}
    virtual ~StaticTestPlugin() = default;

    const char* getClassName() const override { return m_className; }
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

    VornResultType stop() override { return VornResult_Success; }
    VornResultType getPluginAttributes (VornAttributeSet_I** out) override
    {
        *out = nullptr;
        return VornResult_NoValue;
    }

private:
    const char* m_className;
    std::atomic<int> m_count { 1 };
};

#define STATIC_TEST_PLUGIN_EXPORTS(object)                                                            \
    VORN_PLUGIN_EXPORT VornResultType VornPluginOpen (VornServices_I*, const char*, void** out)       \
    {                                                                                                  \
        (object).retain();                                                                             \
        *out = static_cast<VornPlugin_I*> (&(object));                                                 \
        return VornResult_Success;                                                                     \
    }                                                                                                  \
    VORN_PLUGIN_EXPORT VornResultType VornPluginClose() { return VornResult_Success; }                 \
    VORN_PLUGIN_EXPORT VornResultType VornPluginGetAttributes (VornAttributeSet_I** out)               \
    {                                                                                                  \
        *out = nullptr;                                                                                \
        return VornResult_NoValue;                                                                     \
    }
