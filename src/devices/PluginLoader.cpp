/*
 * Loads a fixed set of shared libraries, opens one plug-in object from each, and then starts,
 * services and releases those objects. Two lists carry the state: m_modules holds the libraries'
 * entry points and m_plugins the objects that were opened, so a library can be in the first
 * without being in the second. The destructor releases the objects but does not call the close
 * entry points; closePlugins is a separate step for the owner.
 */
#include "PluginLoader.h"
#include "AttributeKeys.h"

#include "core/Log.h"

#include <dlfcn.h>
#include <exception>

static constexpr const char* kLogSource = "DeviceManager";

namespace Linkora
{
// This is the load order, but not the plug-in index: a library that fails to load is skipped, so
// if the first one fails the second gets index 0.
const juce::StringArray& PluginLoader::getPluginFileNames()
{
    static const juce::StringArray names { "ZylPlugin.so", "DalritPlugin.so", "KestrowPlugin.so", "TorvanePlugin.so",
                                           "TorvaneSEPlugin.so" };
    return names;
}

juce::File PluginLoader::getExecutableFolder()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
}

PluginLoader::PluginLoader (PluginServices& services) : m_services (services) {}

PluginLoader::~PluginLoader()
{
    releasePlugins();
}

void PluginLoader::releasePlugins()
{
    // The swap empties m_plugins before an object is let go, so a call that comes back into the
    // loader during a release finds no plug-ins, and a second release does nothing.
    std::vector<Plugin> plugins;
    plugins.swap (m_plugins);
    for (auto& plugin : plugins)
    {
        LK_LOG (4, "releasing plugin: %s\n", plugin.fileName.toRawUTF8());
        plugin.object = nullptr;
    }
}

bool PluginLoader::loadPlugins (const juce::File& folder)
{
    m_services.publishAttributes();

    for (const auto& name : getPluginFileNames())
    {
        LK_LOG (4, "loading plugin: %s\n", name.toRawUTF8());
        const juce::String path = folder.getChildFile (name).getFullPathName();
        // RTLD_NOW makes an unresolved symbol fail here and not at a later call. RTLD_LOCAL keeps
        // the libraries' symbols apart, which matters because all of them are asked for the same
        // entry point names.
        void* handle = ::dlopen (path.toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
        {
            LK_LOG (1, "Unable to load plugin: %s\n", name.toRawUTF8());
            if (const char* error = ::dlerror())
                LK_LOG (4, "dlopen: %s\n", error);
            continue;
        }

        auto open = reinterpret_cast<VornPluginOpenProc> (::dlsym (handle, VORN_PLUGIN_OPEN_NAME));
        if (open == nullptr)
        {
            LK_LOG (1, "no open proc in plugin: %s\n", name.toRawUTF8());
            continue;
        }

        Module module;
        module.fileName = name;
        module.handle = handle;
        module.close = reinterpret_cast<VornPluginCloseProc> (::dlsym (handle, VORN_PLUGIN_CLOSE_NAME));
        module.getAttributes = reinterpret_cast<VornPluginGetAttributesProc> (::dlsym (handle, VORN_PLUGIN_GET_ATTRIBUTES_NAME));

        void* pluginPointer = nullptr;
        try
        {
            open (m_services.getServicesPointer(), "", &pluginPointer);
        }
        catch (const std::exception& e)
        {
            LK_LOG (1, "plug-in %s could not be opened: %s\n", name.toRawUTF8(), e.what());
            // The open call may have set the pointer before it threw; clearing it keeps a
            // half-opened object out of the list.
            pluginPointer = nullptr;
        }
        catch (...)
        {
            LK_LOG (1, "plug-in %s could not be opened: unknown exception\n", name.toRawUTF8());
            pluginPointer = nullptr;
        }
        // Recorded even when no object came back, so closePlugins still calls the close entry
        // point of a library whose open was tried.
        m_modules.push_back (module);

        if (pluginPointer == nullptr)
        {
            LK_LOG (1, "no plugin object from plugin: %s\n", name.toRawUTF8());
            continue;
        }

        // The open entry point handed out a retained object: the list takes that reference.
        Plugin plugin { VornObjectPtr<VornPlugin_I>::adopt (static_cast<VornPlugin_I*> (pluginPointer)), name };
        // A plug-in that fails to start is kept and retried by servicePlugin. A true result from
        // loadPlugins therefore means that an object was opened, not that one is running.
        plugin.started = startPlugin (plugin);
        m_plugins.push_back (std::move (plugin));
    }
    return ! m_plugins.empty();
}

bool PluginLoader::startPlugin (Plugin& plugin)
{
    const auto failed = [&plugin] (const char* why) {
        LK_LOG (1, "plug-in %s could not be started: %s: it is started again in %u ms\n", plugin.fileName.toRawUTF8(), why,
                (unsigned) pluginStartRetryMs);
        plugin.failedAt = juce::Time::getMillisecondCounter();
        return false;
    };
    try
    {
        plugin.object->start();
        return true;
    }
    catch (const std::exception& e)
    {
        return failed (e.what());
    }
    catch (...)
    {
        return failed ("unknown exception");
    }
}

VornPlugin_I* PluginLoader::getPlugin (int index) const
{
    return index >= 0 && index < getNumPlugins() ? m_plugins[(size_t) index].object.get() : nullptr;
}

juce::String PluginLoader::getPluginFileName (int index) const
{
    return index >= 0 && index < getNumPlugins() ? m_plugins[(size_t) index].fileName : juce::String();
}

void PluginLoader::servicePlugin (int index)
{
    if (index < 0 || index >= getNumPlugins())
        return;
    auto& plugin = m_plugins[(size_t) index];
    if (! plugin.started)
    {
        // Calls within pluginStartRetryMs of the last failure do nothing. Another failure renews
        // failedAt and so the wait; a success goes on to service the plug-in in the same call.
        if (juce::Time::getMillisecondCounter() - plugin.failedAt < pluginStartRetryMs)
            return;
        plugin.started = startPlugin (plugin);
        if (! plugin.started)
            return;
        LK_LOG (3, "plug-in %s started\n", plugin.fileName.toRawUTF8());
    }
    plugin.object->service();
}

void PluginLoader::serviceAll()
{
    for (int i = 0; i < getNumPlugins(); ++i)
    {
        // The try sits inside the loop so that an exception from one plug-in does not keep the
        // later ones from being serviced.
        try
        {
            servicePlugin (i);
        }
        catch (const std::exception& e)
        {
            LK_LOG (1, "exception '%s' in sport_driver::service()\n", e.what());
        }
        catch (...)
        {
            LK_LOG (1, "unknown exception in sport_driver::service()\n");
        }
    }
}

void PluginLoader::setPluginEscapeHatch (bool flag)
{
    for (const auto& module : m_modules)
    {
        if (module.getAttributes == nullptr)
            continue;
        VornAttributeSet_I* set = nullptr;
        if (module.getAttributes (&set) != VornResult_Success || set == nullptr)
            continue;
        set->setAttributeFromBoolean (Keys::escapeHatch, flag, VornAccess_All);
        // The entry point hands out a reference, which is given back here once the flag is set.
        set->release();
    }
}

void PluginLoader::closePlugins()
{
    if (m_closed)
        return;
    // Set before the loop, so that a repeated or nested call cannot run a close entry point twice.
    m_closed = true;
    for (const auto& module : m_modules)
    {
        if (module.close == nullptr)
            continue;
        LK_LOG (4, "closing plugin: %s\n", module.fileName.toRawUTF8());
        module.close();
    }
}
} // namespace Linkora
