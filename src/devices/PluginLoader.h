#pragma once

// Loading the five device plug-in libraries: dlopen from the program's own
// folder in the fixed order, the three entry points looked up with dlsym, the plug-in
// objects started, served and released, the escape-hatch switch and the close.
//
// A plug-in's open or start may throw (the simulated ones start a thread in start, which the
// system refuses under an address-space limit): that is logged and never leaves the loader.
// A plug-in whose start threw stays listed, is not served, and its start is tried again by
// the service passes every pluginStartRetryMs until it succeeds; then it is served as ever.

#include "PluginServices.h"
#include "VornObjectPtr.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace Linkora
{
class PluginLoader
{
public:
    /** The plug-in libraries in load order. */
    static const juce::StringArray& getPluginFileNames();

    /** How long a plug-in whose start failed waits before its next start. */
    static constexpr juce::uint32 pluginStartRetryMs = 2000;

    /** The folder that holds the running executable (where the plug-ins are). */
    static juce::File getExecutableFolder();

    explicit PluginLoader (PluginServices& services);
    /** Releases the plug-in objects that are left. Library handles are never freed. */
    ~PluginLoader();

    /** Releases every plug-in object (shutdown, after closePlugins and before the devices go). */
    void releasePlugins();

    /** Publishes the services attributes, then loads, opens and starts each library of
        `folder` in order. True when at least one library gave a plug-in object (also when its
        start failed: the service passes start it later). */
    bool loadPlugins (const juce::File& folder);

    /** Number of plug-in objects, in load order. */
    int getNumPlugins() const { return (int) m_plugins.size(); }
    VornPlugin_I* getPlugin (int index) const;
    /** The library file name of a listed plug-in ("TorvanePlugin.so"). */
    juce::String getPluginFileName (int index) const;

    /** Calls `service` (operation 4) of one plug-in; exceptions pass to the caller. A plug-in
        whose start failed is started first once its wait is over, and served only once started. */
    void servicePlugin (int index);
    /** One pass over every plug-in; a throwing plug-in is logged and the pass goes on. */
    void serviceAll();

    /** Sets "plugin.escape-hatch" through each module's "VornPluginGetAttributes". */
    void setPluginEscapeHatch (bool flag);

    /** Calls "VornPluginClose" for each module in load order (once). */
    void closePlugins();

private:
    struct Module
    {
        juce::String fileName;
        void* handle = nullptr;
        VornPluginCloseProc close = nullptr;
        VornPluginGetAttributesProc getAttributes = nullptr;
    };

    struct Plugin
    {
        VornObjectPtr<VornPlugin_I> object;
        juce::String fileName;
        bool started = false;
        juce::uint32 failedAt = 0;   // the millisecond counter at its last failed start
    };

    /** Calls the plug-in's start; false (logged) when it threw. */
    static bool startPlugin (Plugin& plugin);

    PluginServices& m_services;
    std::vector<Module> m_modules;
    std::vector<Plugin> m_plugins;
    bool m_closed = false;
};
} // namespace Linkora
