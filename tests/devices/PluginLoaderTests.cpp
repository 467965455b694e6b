/*
 * Checks how plug-in libraries are found, opened, served and closed, using real shared libraries
 * placed in a test folder under the file names the loader looks for. Loading is judged by the
 * return value, the plug-in count and the log lines; device events travel from a plug-in's service
 * call through PluginServices to a recording handler. The services object is created before the
 * loader and outlives it, and the handler has to be set before plug-ins are served and taken out
 * again before it is destroyed. Plug-ins are closed explicitly while the loader still exists.
 */
#include "BoundaryTestHelpers.h"

#include <dlfcn.h>

using namespace Linkora;
using Linkora::Test::LoaderTest;
using Linkora::Test::RecordingHandler;

namespace
{
// The order matters: the tests compare both the loader's indices and the sequence of log lines
// with it.
const char* const kAll[] = { "ZylPlugin.so", "DalritPlugin.so", "KestrowPlugin.so", "TorvanePlugin.so", "TorvaneSEPlugin.so" };
} // namespace

TEST_F (LoaderTest, LoadsAllFivePluginsInOrder)
{
    for (auto* name : kAll)
        addPlugin (name, name);
    // Declared outside the inner block so that the loader, which refers to it, is destroyed first.
    PluginServices services;
    {
        PluginLoader loader (services);
        EXPECT_TRUE (loader.loadPlugins (pluginFolder));
        EXPECT_EQ (loader.getNumPlugins(), 5);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (loader.getPluginFileName (i), kAll[i]);
        loader.serviceAll();
        loader.closePlugins();
    }
    // The two searches cannot pick up each other's lines, since "Unable to load plugin" does not
    // contain "loading plugin".
    const auto loading = linesContaining ("loading plugin: ");
    ASSERT_EQ (loading.size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (loading[i], juce::String ("loading plugin: ") + kAll[i]);
    EXPECT_EQ (linesContaining ("Unable to load plugin").size(), 0);
}

// One usable plug-in is enough for loadPlugins to return true. The missing ones are logged in the
// loader's order and do not stop the search, so Torvane SE, which comes after the one that loads,
// is still tried.
TEST_F (LoaderTest, OnlyTorvanePresentLogsFourFailures)
{
    addPlugin ("TorvanePlugin.so", "TorvanePlugin.so");
    PluginServices services;
    PluginLoader loader (services);
    EXPECT_TRUE (loader.loadPlugins (pluginFolder));
    EXPECT_EQ (loader.getNumPlugins(), 1);
    loader.closePlugins();
    const auto failures = linesContaining ("Unable to load plugin: ");
    ASSERT_EQ (failures.size(), 4);
    EXPECT_EQ (failures[0], "Unable to load plugin: ZylPlugin.so");
    EXPECT_EQ (failures[1], "Unable to load plugin: DalritPlugin.so");
    EXPECT_EQ (failures[2], "Unable to load plugin: KestrowPlugin.so");
    EXPECT_EQ (failures[3], "Unable to load plugin: TorvaneSEPlugin.so");
    // The loading line is written for each name tried, including the four that fail.
    EXPECT_EQ (linesContaining ("loading plugin: ").size(), 5);
}

// With no plug-in found the result is false, and each of the five names leaves its own failure
// line.
TEST_F (LoaderTest, EmptyFolderLoadsNothing)
{
    PluginServices services;
    PluginLoader loader (services);
    EXPECT_FALSE (loader.loadPlugins (pluginFolder));
    EXPECT_EQ (linesContaining ("Unable to load plugin: ").size(), 5);
}

TEST_F (LoaderTest, LibraryWithoutOpenEntryIsSkipped)
{
    // The first argument is the library to use and the second the name it gets in the plug-in
    // folder, so a test library can stand where the loader expects a real plug-in.
    addPlugin ("testplugins/boundary_noopen_plugin.so", "ZylPlugin.so");
    PluginServices services;
    PluginLoader loader (services);
    EXPECT_FALSE (loader.loadPlugins (pluginFolder));
    // The library itself opens but lacks the entry point, which is logged differently from a file
    // that cannot be loaded.
    EXPECT_EQ (linesContaining ("no open proc in plugin: ZylPlugin.so").size(), 1);
}

TEST_F (LoaderTest, OpenWithoutPluginObjectIsLoggedAndSkipped)
{
    addPlugin ("testplugins/boundary_test_plugin.so", "DalritPlugin.so");
    ::setenv ("BOUNDARY_TEST_PLUGIN_NO_OBJECT", "1", 1);
    PluginServices services;
    PluginLoader loader (services);
    // The result is kept in a variable so that the environment setting is cleared before anything
    // is checked. Left in place, it would also reach the next test, which uses the same library
    // and needs its plug-in object.
    const bool loaded = loader.loadPlugins (pluginFolder);
    ::unsetenv ("BOUNDARY_TEST_PLUGIN_NO_OBJECT");
    EXPECT_FALSE (loaded);
    // A plug-in that opens without handing over an object is not counted, so later service and
    // close calls have nothing to work on.
    EXPECT_EQ (loader.getNumPlugins(), 0);
    EXPECT_EQ (linesContaining ("no plugin object from plugin: DalritPlugin.so").size(), 1);
    loader.serviceAll();  // nothing to serve, nothing crashes
    loader.closePlugins();
}

TEST_F (LoaderTest, HeaderOnlyPluginIsStartedServedAndReportsADevice)
{
    addPlugin ("testplugins/boundary_test_plugin.so", "KestrowPlugin.so");
    PluginServices services;
    RecordingHandler handler;
    services.setDeviceEventHandler (&handler);
    {
        PluginLoader loader (services);
        ASSERT_TRUE (loader.loadPlugins (pluginFolder));
        ASSERT_EQ (loader.getNumPlugins(), 1);

        // RTLD_NOLOAD gives a handle only if the library is already in the process. The start
        // counter read through it therefore belongs to the copy the loader opened, and a fresh
        // load cannot hide a missing start. The handle adds a reference, which the dlclose below
        // gives back.
        void* handle = ::dlopen (pluginFolder.getChildFile ("KestrowPlugin.so").getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE (handle, nullptr);
        auto starts = reinterpret_cast<int (*)()> (::dlsym (handle, "BoundaryTestPluginStarts"));
        ASSERT_NE (starts, nullptr);
        EXPECT_EQ (starts(), 1);
        ::dlclose (handle);

        // Loading and starting alone deliver no event; the attach arrives with the first service
        // call.
        EXPECT_EQ (handler.count(), 0u);
        loader.servicePlugin (0);
        ASSERT_EQ (handler.count(), 1u);
        auto event = handler.get (0);
        EXPECT_EQ (event.event, VornDeviceEvent_Attached);
        EXPECT_EQ (event.product, "kestrow");
        EXPECT_EQ (event.serial, "BOUNDARY-1");

        // The device answers a command through its own interface.
        auto* device = vornQueryInterface<VornDevice_I> (event.device.get(), VORN_IID_DEVICE);
        ASSERT_NE (device, nullptr);
        // The command fills this in with a set the caller owns a reference to, hence the release
        // below. The input set and the progress listener are both null here, and the command still
        // has to answer.
        VornAttributeSet_I* result = nullptr;
        EXPECT_EQ (device->doCommand ("time", nullptr, &result, nullptr), 0);
        ASSERT_NE (result, nullptr);
        EXPECT_EQ (RecordingHandler::textOf (result, "echo"), "time");
        result->release();
        device->release();
        loader.closePlugins();
    }
    // The handler was declared after the services and so is destroyed before them; clearing it
    // here keeps them from holding a dangling pointer.
    services.setDeviceEventHandler (nullptr);
}

TEST_F (LoaderTest, EscapeHatchReachesEveryPlugin)
{
    addPlugin ("TorvanePlugin.so", "TorvanePlugin.so");
    addPlugin ("ZylPlugin.so", "ZylPlugin.so");
    PluginServices services;
    PluginLoader loader (services);
    ASSERT_TRUE (loader.loadPlugins (pluginFolder));
    loader.setPluginEscapeHatch (true);
    for (auto* name : { "TorvanePlugin.so", "ZylPlugin.so" })
    {
        void* handle = ::dlopen (pluginFolder.getChildFile (name).getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE (handle, nullptr) << name;
        // The flag is read back through the library's own exported entry point instead of the
        // loader, which proves that the setting arrived inside the plug-in.
        auto get = reinterpret_cast<VornPluginGetAttributesProc> (::dlsym (handle, VORN_PLUGIN_GET_ATTRIBUTES_NAME));
        ASSERT_NE (get, nullptr);
        VornAttributeSet_I* set = nullptr;
        ASSERT_EQ (get (&set), 0);
        // Starts as false, so the check below passes only if the plug-in wrote true.
        bool flag = false;
        EXPECT_EQ (set->getAttributeAsBoolean ("plugin.escape-hatch", &flag), 0);
        EXPECT_TRUE (flag) << name;
        set->release();
        ::dlclose (handle);
    }
    loader.setPluginEscapeHatch (false);
    loader.closePlugins();
}

TEST_F (LoaderTest, WristbandScenarioAttachesAndDetaches)
{
    addPlugin ("TorvanePlugin.so", "TorvanePlugin.so");
    addPlugin ("ZylPlugin.so", "ZylPlugin.so");
    PluginServices services;
    RecordingHandler handler;
    services.setDeviceEventHandler (&handler);
    {
        PluginLoader loader (services);
        ASSERT_TRUE (loader.loadPlugins (pluginFolder));
        // A service round before the simulator folder exists must report nothing, so the events
        // counted later come from the scenario file.
        loader.serviceAll();
        EXPECT_EQ (handler.count(), 0u);

        const juce::File simulator = dataHome.getDataFolder().getChildFile ("simulator");
        ASSERT_TRUE (simulator.createDirectory());
        // Putting the scenario file into the simulator folder plays the part of plugging the
        // wristband in, and deleting it plays the part of pulling it out.
        const juce::File scenario = juce::File (LINKORA_SCENARIO_DIR).getChildFile ("torvane-healthy.json");
        ASSERT_TRUE (scenario.existsAsFile());
        ASSERT_TRUE (scenario.copyFileTo (simulator.getChildFile ("torvane-healthy.json")));

        // The plug-in delivers its events from its service call: every look serves it once.
        ASSERT_TRUE (Linkora::Test::waitUntil ([&] {
            loader.serviceAll();
            return handler.count() >= 1;
        }));
        auto attached = handler.get (0);
        EXPECT_EQ (attached.event, VornDeviceEvent_Attached);
        EXPECT_EQ (attached.product, "torvane");
        EXPECT_FALSE (attached.serial.isEmpty());

        // The attach has to be seen before the file goes; otherwise the wait for a second event
        // could not tell arrival from removal.
        ASSERT_TRUE (simulator.getChildFile ("torvane-healthy.json").deleteFile());
        ASSERT_TRUE (Linkora::Test::waitUntil ([&] {
            loader.serviceAll();
            return handler.count() >= 2;
        }));
        auto removed = handler.get (1);
        EXPECT_EQ (removed.event, VornDeviceEvent_Removed);
        // The removal must carry the very object that was attached, which lets a receiver match
        // the two by pointer.
        EXPECT_EQ (removed.device.get(), attached.device.get());
        // The wait ends at two or more events, so this exact count catches a duplicate, or an
        // event from the Zyl plug-in that is served alongside.
        EXPECT_EQ (handler.count(), 2u);
        loader.closePlugins();
    }
    services.setDeviceEventHandler (nullptr);
}
