/*
 * Adds the system libcurl's version to an attribute set at the first read. Each overridden read
 * runs completeOnce() and then passes the call on to the base class, so none of them can miss the
 * attribute. completeOnce() asks systemLibcurlVersion(), whose answer is kept for the whole
 * process, while the once flag belongs to one set. A further read method has to make the same call
 * first, or its answer would depend on which reads came before it.
 */
#include "PluginAttributeSet.h"

#include <dlfcn.h>
#include <string>

namespace VornSim
{
namespace
{
/** The system libcurl's version text, or null when the library or its function is missing.
    The library stays loaded: the process keeps one copy whoever else opens it. */
const char* systemLibcurlVersion()
{
    // The initializer of a function-local static runs once even when several threads arrive
    // together. Later calls reuse the copied text and do not open the library again.
    static const std::string version = [] {
        void* library = ::dlopen ("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return std::string();
        using VersionFunction = const char* (*)();
        auto curlVersion = reinterpret_cast<VersionFunction> (::dlsym (library, "curl_version"));
        const char* text = curlVersion != nullptr ? curlVersion() : nullptr;
        return std::string (text != nullptr ? text : "");
    }();
    // An empty text stands for a missing library or function alike; null then tells completeOnce()
    // to add no attribute.
    return version.empty() ? nullptr : version.c_str();
}
} // namespace

void PluginAttributeSet::completeOnce()
{
    // Threads that make their first read together wait here until one of them has added the
    // attribute.
    std::call_once (m_completed, [this] {
        if (const char* version = systemLibcurlVersion())
            VornAttributeSet::setAttributeFromText ("plugin.libcurl.version", version, VornAccess_All);
    });
}

VornDataType PluginAttributeSet::getAttributeType (const char* name)
{
    completeOnce();
    return VornAttributeSet::getAttributeType (name);
}

VornResultType PluginAttributeSet::getAttributeValue (const char* name, VornAttributeValue_I** out)
{
    completeOnce();
    return VornAttributeSet::getAttributeValue (name, out);
}

VornResultType PluginAttributeSet::getAttributeAsBoolean (const char* name, bool* out)
{
    completeOnce();
    return VornAttributeSet::getAttributeAsBoolean (name, out);
}

VornResultType PluginAttributeSet::getAttributeAsSInteger (const char* name, int* out)
{
    completeOnce();
    return VornAttributeSet::getAttributeAsSInteger (name, out);
}

VornResultType PluginAttributeSet::getAttributeAsS64Integer (const char* name, int64_t* out)
{
    completeOnce();
    return VornAttributeSet::getAttributeAsS64Integer (name, out);
}

VornResultType PluginAttributeSet::getAttributeAsUInteger (const char* name, unsigned int* out)
{
    completeOnce();
    return VornAttributeSet::getAttributeAsUInteger (name, out);
}

VornResultType PluginAttributeSet::getAttributeAsReal (const char* name, double* out)
{
    completeOnce();
    return VornAttributeSet::getAttributeAsReal (name, out);
}

unsigned int PluginAttributeSet::getAttributeCount()
{
    completeOnce();
    return VornAttributeSet::getAttributeCount();
}

VornResultType PluginAttributeSet::getAttributeIterator (VornObjectIterator_I<VornAttribute_I>** out)
{
    completeOnce();
    return VornAttributeSet::getAttributeIterator (out);
}

VornResultType PluginAttributeSet::getAttributeSubset (const char* text, VornAttributeSet_I** out)
{
    completeOnce();
    return VornAttributeSet::getAttributeSubset (text, out);
}
} // namespace VornSim
