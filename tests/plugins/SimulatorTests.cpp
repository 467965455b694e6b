// The simulated plug-ins driven directly through the public boundary (no program code):
// a minimal services object, dlopen of the built libraries, scenario files in a
// temporary data folder.

#include "vorn/VornAttributeSet.h"
#include "DeadlineScale.h"
#include "FolderWatch.h"
#include "LentObject.h"
#include "ProductScan.h"
#include "SimDevice.h"
#include "SimFirmware.h"
#include "SimValues.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Linkora::Test::Lent;
using VornPluginCommon::VornAttributeSet;

namespace
{
struct Event
{
    VornObject_I* device;
    int event;
    VornAttributeSet_I* info;
};

class FakeServices : public virtual VornAttributeSet, public virtual VornServices_v1_I
{
public:
    explicit FakeServices (const std::string& dataPath)
    {
        VornAttributeSet_I& self = *this;
        self.setAttributeFromText ("data.path", dataPath.c_str(), 65535);
        self.setAttributeFromUInteger ("log.level", 4, 65535);
        self.setAttributeFromBoolean ("log.encryptionDisabled", true, 65535);
        self.setAttributeFromText ("app.version", "6.6.21.118", 65535);
    }
    ~FakeServices() override { clear(); }

    const char* getClassName() const override { return "LinkoraServices"; }
    VornResultType getInterface (const char*, void**) override { return 3; }
    int retain() override { return 1; }
    int release() override { return 1; }
    VornResultType getServicesInterface (unsigned int version, void** out) override
    {
        if (version > 1)
            return 3;
        *out = version == 1 ? static_cast<void*> (static_cast<VornServices_v1_I*> (this))
                            : static_cast<void*> (static_cast<VornServices_I*> (this));
        return 0;
    }
    unsigned int getServicesVersion() override { return 1; }

    void deviceEventNotify (VornObject_I* device, int event, VornAttributeSet_I* info) override
    {
        std::lock_guard<std::mutex> lock (m_lock);
        m_events.push_back ({ device, event, info });
    }

    std::vector<Event> events()
    {
        std::lock_guard<std::mutex> lock (m_lock);
        return m_events;
    }

    void clear()
    {
        std::lock_guard<std::mutex> lock (m_lock);
        for (auto& e : m_events)
        {
            if (e.device != nullptr && (e.event == 0 || e.event == 1 || e.event == 3))
                e.device->release();
            if (e.info != nullptr && e.event == 3)
                e.info->release();
        }
        m_events.clear();
    }

private:
    std::mutex m_lock;
    std::vector<Event> m_events;
};

/** Records the progress reports of a command. Made only as a Lent<Listener>, which counts
    the references handed to the plug-in and keeps the test until they are back. */
class Listener : public VornCommandProgressListener_I
{
public:
    virtual ~Listener() = default;
    const char* getClassName() const override { return "TestListener"; }
    VornResultType getInterface (const char*, void**) override { return 15; }

    void progress (VornResultType result, unsigned int current, unsigned int, VornAttributeSet_I* set) override
    {
        std::lock_guard<std::mutex> lock (m_lock);
        results.push_back (result);
        lastCurrent = current;
        if (set != nullptr)
        {
            lastReason = VornSim::getText (*set, "error.reason");
            set->release();
        }
    }

    bool finished()
    {
        std::lock_guard<std::mutex> lock (m_lock);
        return ! results.empty() && results.back() != 11;
    }

    /** The results so far, while the command may still report. */
    std::vector<int> reported()
    {
        std::lock_guard<std::mutex> lock (m_lock);
        return results;
    }

    std::mutex m_lock;
    std::vector<int> results;
    unsigned lastCurrent = 0;
    std::string lastReason;
};

struct Library
{
    void* handle = nullptr;
    VornPluginOpenProc open = nullptr;
    VornPluginCloseProc close = nullptr;
    VornPluginGetAttributesProc attributes = nullptr;

    explicit Library (const std::string& name)
    {
        handle = ::dlopen ((std::string (LINKORA_BIN_DIR) + "/" + name).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return;
        open = reinterpret_cast<VornPluginOpenProc> (::dlsym (handle, "VornPluginOpen"));
        close = reinterpret_cast<VornPluginCloseProc> (::dlsym (handle, "VornPluginClose"));
        attributes = reinterpret_cast<VornPluginGetAttributesProc> (::dlsym (handle, "VornPluginGetAttributes"));
    }
};

/** Looks at `condition` every 10 ms until it holds or `ms` have passed (stretched in sanitizer
    builds and by LINKORA_TEST_TIME_FACTOR: a deadline only bounds how long a failing test
    waits), and answers whether it held; a last look is taken at the deadline. */
bool waitUntil (const std::function<bool()>& condition, int ms = 5000)
{
    const auto deadline = std::chrono::steady_clock::now()
                          + std::chrono::duration<double, std::milli> (ms * Linkora::Test::deadlineScale());
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    return condition();
}

class SimulatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("linkora-sim-" + std::to_string (::getpid()) + "-" + std::to_string (++serial));
        dataPath = (root / "Vorn" / "VornNet Linkora").string() + "/";
        simulator = root / "Vorn" / "VornNet Linkora" / "simulator";
        fs::create_directories (simulator);
        ::setenv ("LINKORA_SIM_POLL_MS", "20", 1);
        services = new FakeServices (dataPath);
    }

    void TearDown() override
    {
        for (auto& [lib, plugin] : opened)
        {
            plugin->release();
            lib->close();
        }
        opened.clear();
        delete services;
        fs::remove_all (root);
    }

    VornPlugin_I* openPlugin (const std::string& name)
    {
        auto lib = std::make_unique<Library> (name);
        EXPECT_NE (lib->handle, nullptr) << ::dlerror();
        EXPECT_NE (lib->open, nullptr);
        EXPECT_NE (lib->close, nullptr);
        EXPECT_NE (lib->attributes, nullptr);
        void* plugin = nullptr;
        lib->open (services, "", &plugin);
        EXPECT_NE (plugin, nullptr);
        auto* p = static_cast<VornPlugin_I*> (plugin);
        p->start();
        libraries.push_back (std::move (lib));
        opened.emplace_back (libraries.back().get(), p);
        return p;
    }

    void plugIn (const std::string& scenario, const std::string& as = {})
    {
        fs::copy_file (fs::path (LINKORA_SCENARIO_DIR) / scenario, simulator / (as.empty() ? scenario : as));
    }

    /** Plugs in a shipped scenario changed by `edit` (or plugs it in again: the file changes). */
    void plugInEdited (const std::string& scenario, const std::function<void (Json::Value&)>& edit,
                       const std::string& as = {})
    {
        Json::Value document;
        std::string error;
        ASSERT_TRUE (VornSim::readJsonFile ((fs::path (LINKORA_SCENARIO_DIR) / scenario).string(), document, error)) << error;
        edit (document);
        std::ofstream (simulator / (as.empty() ? scenario : as), std::ios::trunc) << VornSim::writeJson (document);
    }

    /** Sets the plug-ins' poll interval, which is also how long a file's stamp must hold before
        the file is read, to `ms` stretched like every deadline of the tests, and answers it. A
        writer that the machine holds up for longer than the interval between two of its writes
        is taken to be done: a test whose writer pauses only briefly relies on the interval
        outlasting what a busy machine does to those pauses (once seen beside 24 busy loops: a
        300 ms interval outlasted). */
    static int setSettlingInterval (int ms)
    {
        const int stretched = (int) (ms * Linkora::Test::deadlineScale());
        ::setenv ("LINKORA_SIM_POLL_MS", std::to_string (stretched).c_str(), 1);
        return stretched;
    }

    /** Services the plug-in `rounds` times, 20 ms apart: long enough for a file to settle and
        be read several times over, so an event that is not to come would have come. */
    void serviceRounds (VornPlugin_I* plugin, int rounds = 10)
    {
        for (int i = 0; i < rounds; ++i)
        {
            plugin->service();
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
    }

    /** Services the plug-in until `count` events arrived (at most 5 s, stretched as every
        deadline of the tests). */
    bool waitForEvents (VornPlugin_I* plugin, size_t count)
    {
        return waitUntil ([&] {
            plugin->service();
            return services->events().size() >= count;
        });
    }

    static VornDevice_I* deviceOf (const Event& e)
    {
        void* out = nullptr;
        if (e.device == nullptr || e.device->getInterface ("VornDevice_I", &out) != 0)
            return nullptr;
        auto* device = static_cast<VornDevice_I*> (out);
        device->release();  // the event's reference keeps it alive
        return device;
    }

    static int command (VornDevice_I* device, const char* name, VornAttributeSet* input, VornAttributeSet_I** result,
                        Listener* listener = nullptr)
    {
        if (listener != nullptr)
            listener->retain();  // the reference handed to the plug-in
        return device->doCommand (name, input, result, listener);
    }

    static inline int serial = 0;
    fs::path root, simulator;
    std::string dataPath;
    FakeServices* services = nullptr;
    std::vector<std::unique_ptr<Library>> libraries;
    std::vector<std::pair<Library*, VornPlugin_I*>> opened;
};

} // namespace

// A folder that is not there yet is watched through its parent: its arrival, a file written
// in it, its removal and its return with a new file are each seen as a change, and nothing in
// between is.
TEST (FolderWatch, SeesTheFolderArriveGoAndComeBack)
{
    const fs::path root = fs::temp_directory_path() / ("linkora-folder-watch-" + std::to_string (::getpid()));
    fs::remove_all (root);
    fs::create_directories (root);
    const fs::path folder = root / "simulator";
    VornSim::FolderWatch watch (folder.string());
    ASSERT_TRUE (watch.isWatching());
    EXPECT_TRUE (watch.takeChange());  // the first look is always a full one
    EXPECT_FALSE (watch.takeChange());

    // Something else arriving beside it is not the folder.
    std::ofstream (root / "other.txt") << "x";
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    watch.takeChange();
    EXPECT_FALSE (watch.takeChange());

    const auto steps = std::vector<std::pair<const char*, std::function<void()>>> {
        { "the folder arrives", [&] { fs::create_directory (folder); } },
        { "a file is written in it", [&] { std::ofstream (folder / "a.json") << "{}"; } },
        { "the folder goes", [&] { fs::remove_all (folder); } },
        { "the folder comes back", [&] { fs::create_directory (folder); } },
        { "a file is written in it again", [&] { std::ofstream (folder / "b.json") << "{}"; } },
    };
    for (const auto& [what, step] : steps)
    {
        SCOPED_TRACE (what);
        step();
        EXPECT_TRUE (waitUntil ([&] { return watch.takeChange(); }));
        std::this_thread::sleep_for (std::chrono::milliseconds (50));  // the step's last events
        watch.takeChange();
        EXPECT_FALSE (watch.takeChange());
    }
    fs::remove_all (root);
}

TEST_F (SimulatorTest, EntryPointsAndPluginAttributes)
{
    auto* plugin = openPlugin ("TorvanePlugin.so");
    VornAttributeSet_I* attributes = nullptr;
    ASSERT_EQ (libraries.back()->attributes (&attributes), 0);
    EXPECT_EQ (VornSim::getText (*attributes, "plugin.simulator.folder"), dataPath + "simulator/");
    EXPECT_FALSE (VornSim::getText (*attributes, "plugin.libcurl.version").empty());
    bool hatch = true;
    EXPECT_EQ (attributes->getAttributeAsBoolean ("plugin.escape-hatch", &hatch), 0);
    EXPECT_FALSE (hatch);
    attributes->release();
    EXPECT_EQ (plugin->service(), 0);
    EXPECT_TRUE (services->events().empty());
}

// Opening libcurl (and the libraries it brings) is the costliest part of loading a plug-in,
// and only "plugin.libcurl.version" needs it: the plug-ins open it when their attribute set
// is first read. Checked in a process of its own, since once any test reads the attributes
// libcurl stays loaded; the second case has a broken libcurl first on the search path.
TEST_F (SimulatorTest, LibcurlIsOpenedOnlyWhenThePluginAttributesAreFirstRead)
{
    const char* role = std::getenv ("LINKORA_SIM_FRESH_PROCESS");
    if (role == nullptr)
    {
        fs::create_directories (root / "broken");
        std::ofstream (root / "broken" / "libcurl.so.4").flush();
        const std::string self = fs::read_symlink ("/proc/self/exe").string();
        struct Case
        {
            const char* role;
            std::string environment;
        };
        for (const Case& c : { Case { "usable", "" }, Case { "broken", "LD_LIBRARY_PATH=" + (root / "broken").string() } })
        {
            const std::string command = "env -u GTEST_SHARD_INDEX -u GTEST_TOTAL_SHARDS -u GTEST_OUTPUT "
                                        "LINKORA_SIM_FRESH_PROCESS=" + std::string (c.role) + " " + c.environment + " '" + self
                                        + "' --gtest_filter=SimulatorTest.LibcurlIsOpenedOnlyWhenThePluginAttributesAreFirstRead 2>&1";
            FILE* child = ::popen (command.c_str(), "r");
            ASSERT_NE (child, nullptr);
            std::string output;
            char buffer[4096];
            for (size_t n; (n = std::fread (buffer, 1, sizeof (buffer), child)) > 0;)
                output.append (buffer, n);
            EXPECT_EQ (::pclose (child), 0) << c.role << ":\n" << output;
            EXPECT_NE (output.find ("[  PASSED  ] 1 test"), std::string::npos) << c.role << ":\n" << output;
        }
        return;
    }

    const bool usable = std::string (role) == "usable";
    const auto libcurlLoaded = [] {
        void* handle = ::dlopen ("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD);
        if (handle != nullptr)
            ::dlclose (handle);
        return handle != nullptr;
    };
    ASSERT_FALSE (libcurlLoaded());
    for (const char* name : { "TorvanePlugin.so", "TorvaneSEPlugin.so", "ZylPlugin.so", "DalritPlugin.so", "KestrowPlugin.so" })
    {
        openPlugin (name);
        EXPECT_FALSE (libcurlLoaded()) << name;
    }
    VornAttributeSet_I* attributes = nullptr;
    ASSERT_EQ (libraries.front()->attributes (&attributes), 0);
    EXPECT_FALSE (libcurlLoaded());
    EXPECT_EQ (VornSim::getText (*attributes, "plugin.libcurl.version").empty(), ! usable);
    EXPECT_EQ (libcurlLoaded(), usable);
    // The rest of the set reads the same either way.
    EXPECT_EQ (VornSim::getText (*attributes, "plugin.name"), "TorvanePlugin");
    EXPECT_EQ (attributes->getAttributeCount(), usable ? 4u : 3u);
    attributes->release();
}

TEST_F (SimulatorTest, WristbandIsCompleteForTheCore)
{
    auto* plugin = openPlugin ("TorvanePlugin.so");
    plugIn ("torvane-healthy.json", "band.json");
    ASSERT_TRUE (waitForEvents (plugin, 1));
    const Event attached = services->events()[0];
    EXPECT_EQ (attached.event, 1);
    VornDevice_I* device = deviceOf (attached);
    ASSERT_NE (device, nullptr);

    EXPECT_EQ (VornSim::getText (*device, "device.product.name"), "torvane");
    EXPECT_EQ (VornSim::getText (*device, "device.serialNumber"), "TV1A00412873");
    EXPECT_EQ (VornSim::getText (*device, "device.firmware.version"), "F1.52");
    EXPECT_EQ (VornSim::getText (*device, "device.bootloader.version"), "B1.02");
    EXPECT_EQ (VornSim::getText (*device, "device.band-name"), "Alex's Torvane");
    EXPECT_EQ (VornSim::getUInt (*device, "athlete.1.imprint-state"), 100u);
    EXPECT_EQ (VornSim::getUInt (*device, "device.battery.currentPercent"), 76u);
    bool flag = false;
    EXPECT_EQ (device->getAttributeAsBoolean ("device.status.accel-present", &flag), 0);
    EXPECT_TRUE (flag);
    EXPECT_EQ (device->getAttributeAsBoolean ("device.flag.inbootblock", &flag), 0);
    EXPECT_FALSE (flag);

    // "device.state" flips to ready after the scenario's delay (in the plug-in's service).
    EXPECT_EQ (VornSim::getText (*device, "device.state"), "attaching");
    ASSERT_TRUE (waitUntil ([&] {
        plugin->service();
        return VornSim::getText (*device, "device.state") == "ready";
    }));

    // time
    auto* input = new VornAttributeSet();
    static_cast<VornAttributeSet_I*> (input)->setAttributeFromUInteger ("time", 1718000000u, 65535);
    static_cast<VornAttributeSet_I*> (input)->setAttributeFromSInteger ("gmtOffset", -7200, 65535);
    static_cast<VornAttributeSet_I*> (input)->setAttributeFromSInteger ("dstOffset", 3600, 65535);
    VornAttributeSet_I* result = nullptr;
    EXPECT_EQ (command (device, "time", input, &result), 0);
    ASSERT_NE (result, nullptr);
    result->release();
    EXPECT_EQ (VornSim::getUInt (*device, "device.clock.time"), 1718000000u);
    EXPECT_EQ (VornSim::getSInt (*device, "device.clock.gmtOffset"), -7200);
    EXPECT_EQ (VornSim::getSInt (*device, "device.clock.dstOffset"), 3600);

    // sample-query
    EXPECT_EQ (command (device, "sample-query", nullptr, &result), 0);
    result->release();
    EXPECT_EQ (VornSim::getUInt (*device, "samples.storage.used"), 3u * 1440u);
    EXPECT_EQ (VornSim::getUInt (*device, "samples.storage.capacity"), 43200u);

    // readWorkouts from an offset, with progress counts
    Lent<Listener> listener ("the readWorkouts listener");
    input = new VornAttributeSet();
    static_cast<VornAttributeSet_I*> (input)->setAttributeFromUInteger ("sample.lso", 4000, 65535);
    static_cast<VornAttributeSet_I*> (input)->setAttributeFromSInteger ("sample.lsts", 1717440000, 65535);
    EXPECT_EQ (command (device, "readWorkouts", input, &result, &listener), 0);
    result->release();
    EXPECT_EQ (listener.references(), 1);  // the plug-in released its listener reference
    EXPECT_FALSE (listener.results.empty());
    EXPECT_EQ (listener.lastCurrent, 320u);
    EXPECT_EQ (device->getAttributeType ("workout.raw"), VornDataType_Binary);

    // convertWorkouts: one activity document
    input = new VornAttributeSet();
    static_cast<VornAttributeSet_I*> (input)->setAttributeFromUInteger ("convert.lso", 4000, 65535);
    static_cast<VornAttributeSet_I*> (input)->setAttributeFromText ("convert.tzid", "Europe/Berlin", 65535);
    static_cast<VornAttributeSet_I*> (input)->setAttributeFromText ("convert.fwversion", "F1.52", 65535);
    EXPECT_EQ (command (device, "convertWorkouts", input, &result), 0);
    result->release();
    EXPECT_EQ (VornSim::getUInt (*device, "workout.count"), 1u);
    const std::string bytes = VornSim::getBytes (*device, "workout.1.json");
    ASSERT_FALSE (bytes.empty());
    EXPECT_EQ (bytes.back(), '\0');
    Json::Value doc;
    std::string error;
    ASSERT_TRUE (VornSim::parseJson (bytes.c_str(), doc, error)) << error;
    EXPECT_EQ (doc["sampleCount"].asInt(), 320);
    EXPECT_EQ (doc["timeZoneId"].asString(), "Europe/Berlin");
    EXPECT_EQ (doc["serialNumber"].asString(), "TV1A00412873");
    EXPECT_EQ (doc["steps"].size(), 320u);

    // sync-finished
    input = new VornAttributeSet();
    static_cast<VornAttributeSet_I*> (input)->setAttributeFromUInteger ("lso", 4000, 65535);
    static_cast<VornAttributeSet_I*> (input)->setAttributeFromUInteger ("lts", 1717440000u, 65535);
    EXPECT_EQ (command (device, "sync-finished", input, &result), 0);
    result->release();
    EXPECT_EQ (VornSim::getUInt (*device, "sample.synced.lso"), 4000u);

    // Attribute writes are committed; the band is not busy.
    static_cast<VornAttributeSet_I*> (device)->setAttributeFromUInteger ("athlete.1.imprint-state", 100, 65535);
    bool committed = false;
    EXPECT_EQ (device->isCommitted ("athlete.1.imprint-state", &committed), 0);
    EXPECT_TRUE (committed);
    EXPECT_FALSE (device->isBusy());

    // upgrade: asynchronous, progress 11 ... then 0, firmware changed.
    Lent<Listener> upgrade ("the upgrade listener");
    input = new VornAttributeSet();
    const char image[] = { 1, 2, 3, 4 };
    static_cast<VornAttributeSet_I*> (input)->setAttributeFromBinary ("device.firmware.image", image, 4, 65535);
    static_cast<VornAttributeSet_I*> (input)->setAttributeFromText ("device.firmware.type", "main", 65535);
    static_cast<VornAttributeSet_I*> (input)->setAttributeFromUInteger ("device.upgrade.attempt-count", 1, 65535);
    result = nullptr;
    EXPECT_EQ (command (device, "upgrade", input, &result, &upgrade), 11);
    if (result != nullptr)
        result->release();
    EXPECT_TRUE (device->isBusy());
    ASSERT_TRUE (waitUntil ([&] { return upgrade.finished(); }));
    EXPECT_EQ (upgrade.results.back(), 0);
    EXPECT_EQ (upgrade.results.size(), 11u);  // ten steps, then the end
    EXPECT_EQ (upgrade.results.front(), 11);
    ASSERT_TRUE (upgrade.waitUntilReturned());
    EXPECT_EQ (VornSim::getText (*device, "device.firmware.version"), "F1.60");
    EXPECT_FALSE (device->isBusy());

    // eeprom-erase empties the store, with progress.
    Lent<Listener> erase ("the eeprom-erase listener");
    EXPECT_EQ (command (device, "eeprom-erase", nullptr, &result, &erase), 0);
    result->release();
    EXPECT_EQ (erase.results.size(), 5u);
    EXPECT_EQ (command (device, "sample-query", nullptr, &result), 0);
    result->release();
    EXPECT_EQ (VornSim::getUInt (*device, "samples.storage.used"), 0u);

    // restoreDefaults: factory state.
    EXPECT_EQ (command (device, "restoreDefaults", nullptr, &result), 0);
    result->release();
    EXPECT_EQ (VornSim::getUInt (*device, "athlete.1.imprint-state", 99), 0u);
    EXPECT_EQ (VornSim::getText (*device, "athlete.1.din"), "");

    // An unknown command answers a clear error.
    Lent<Listener> unknown ("the unknown command's listener");
    EXPECT_EQ (command (device, "warp-drive", nullptr, &result, &unknown), VornResult_UnknownCommand);
    ASSERT_NE (result, nullptr);
    EXPECT_NE (VornSim::getText (*result, "error.reason").find ("warp-drive"), std::string::npos);
    EXPECT_EQ (VornSim::getSInt (*result, "error.code"), VornResult_UnknownCommand);
    result->release();
    EXPECT_EQ (unknown.references(), 1);

    // Unplugged: removal event for the same device.
    fs::remove (simulator / "band.json");
    ASSERT_TRUE (waitForEvents (plugin, 2));
    EXPECT_EQ (services->events()[1].event, 0);
    EXPECT_EQ (services->events()[1].device, attached.device);
}

TEST_F (SimulatorTest, FaultsAreInjected)
{
    auto* plugin = openPlugin ("TorvanePlugin.so");
    plugIn ("torvane-faulty.json");
    ASSERT_TRUE (waitForEvents (plugin, 2));
    const auto events = services->events();
    EXPECT_EQ (events[0].event, 1);
    EXPECT_EQ (events[1].event, 3);
    EXPECT_EQ (events[1].device, events[0].device);
    ASSERT_NE (events[1].info, nullptr);
    EXPECT_EQ (VornSim::getSInt (*events[1].info, "error.code"), 7);
    EXPECT_EQ (VornSim::getText (*events[1].info, "error.reason"), "battery temperature out of range");

    // The failing upgrade ends with its error through the listener.
    VornDevice_I* device = deviceOf (events[0]);
    Lent<Listener> upgrade ("the failing upgrade's listener");
    auto* input = new VornAttributeSet();
    static_cast<VornAttributeSet_I*> (input)->setAttributeFromBinary ("device.firmware.image", "x", 1, 65535);
    VornAttributeSet_I* result = nullptr;
    EXPECT_EQ (command (device, "upgrade", input, &result, &upgrade), 11);
    ASSERT_TRUE (waitUntil ([&] { return upgrade.finished(); }));
    EXPECT_EQ (upgrade.results.back(), 9);
    EXPECT_EQ (upgrade.lastReason, "flash write verify failed");
    // The command thread lets go of the listener only after its last report.
    EXPECT_TRUE (upgrade.waitUntilReturned());
}

TEST_F (SimulatorTest, EveryFamilyAttachesOnlyItsOwnDevices)
{
    const std::vector<std::pair<std::string, std::vector<std::string>>> families = {
        { "TorvanePlugin.so", { "torvane-healthy.json" } },
        { "TorvaneSEPlugin.so", { "torvanese-healthy.json", "sarkel-healthy.json" } },
        { "ZylPlugin.so", { "zylbase-two-pucks.json" } },
        { "DalritPlugin.so", { "dalrit-shoe-runs.json" } },
        { "KestrowPlugin.so", { "kestrow-runs.json" } },
    };
    for (const auto& [lib, scenarios] : families)
        for (const auto& s : scenarios)
            plugIn (s);

    for (const auto& [lib, scenarios] : families)
    {
        services->clear();
        auto* plugin = openPlugin (lib);
        ASSERT_TRUE (waitForEvents (plugin, scenarios.size())) << lib;
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        plugin->service();
        const auto events = services->events();
        ASSERT_EQ (events.size(), scenarios.size()) << lib;
        for (const auto& e : events)
        {
            EXPECT_EQ (e.event, 1);
            VornDevice_I* device = deviceOf (e);
            ASSERT_NE (device, nullptr);
            ASSERT_TRUE (waitUntil ([&] {
                plugin->service();
                return VornSim::getText (*device, "device.state") == "ready";
            }));
            EXPECT_FALSE (VornSim::getText (*device, "device.serialNumber").empty());
            EXPECT_FALSE (VornSim::getText (*device, "device.firmware.version").empty());
            auto* input = new VornAttributeSet();
            static_cast<VornAttributeSet_I*> (input)->setAttributeFromUInteger ("time", 1718000000u, 65535);
            static_cast<VornAttributeSet_I*> (input)->setAttributeFromSInteger ("gmtOffset", 0, 65535);
            static_cast<VornAttributeSet_I*> (input)->setAttributeFromSInteger ("dstOffset", 0, 65535);
            VornAttributeSet_I* result = nullptr;
            EXPECT_EQ (command (device, "time", input, &result), 0) << lib;
            result->release();
            EXPECT_EQ (VornSim::getUInt (*device, "device.clock.time"), 1718000000u);
        }
        if (lib == "ZylPlugin.so")
        {
            VornDevice_I* charger = deviceOf (events[0]);
            EXPECT_EQ (VornSim::getUInt (*charger, "device.sensor-status"), 0x0303u);
            EXPECT_EQ (VornSim::getText (*charger, "device.product.name"), "zylbase");
        }
        if (lib == "KestrowPlugin.so" || lib == "DalritPlugin.so")
        {
            VornDevice_I* sport = deviceOf (events[0]);
            VornAttributeSet_I* result = nullptr;
            EXPECT_EQ (command (sport, "readWorkouts", nullptr, &result), 0);
            result->release();
            if (lib == "KestrowPlugin.so")
            {
                // The watch reads its raw store; converting it gives one document per run.
                EXPECT_FALSE (VornSim::getBytes (*sport, "workout.raw").empty());
                EXPECT_EQ (command (sport, "convertWorkouts", nullptr, &result), 0);
                result->release();
                EXPECT_GE (VornSim::getUInt (*sport, "workout.count"), 3u);
                EXPECT_NE (VornSim::getText (*sport, "workout.1.xml").find ("<distance>10.0"), std::string::npos);
                EXPECT_FALSE (VornSim::getBytes (*sport, "workout.1.gps").empty());
                continue;
            }
            const unsigned count = VornSim::getUInt (*sport, "workout.count");
            EXPECT_GE (count, 3u);
            Json::Value doc;
            std::string error;
            EXPECT_TRUE (VornSim::parseJson (VornSim::getBytes (*sport, "workout.1.json").c_str(), doc, error));
            EXPECT_GT (doc["distanceMeters"].asInt(), 0);
        }
    }
}

// Every plug-in reads each new file's product without parsing the file; what it reads must be
// what the full parser would, or a device goes to the wrong family or to none.
TEST (ProductScan, ReadsOnlyTheTopLevelProductAsTheParserWould)
{
    struct Case
    {
        const char* what;
        std::string text;
        const char* product;  // nullptr: none
    };
    const Case cases[] = {
        { "plain", R"({"product": "torvane", "serialNumber": "S"})", "torvane" },
        { "after a nested object with its own", R"({"attributes": {"product": "zylbase"}, "product": "torvane"})", "torvane" },
        { "only nested", R"({"attributes": {"product": "torvane"}, "events": [{"product": "x"}]})", nullptr },
        { "after arrays of objects", R"({"events": [{"product": "x"}, [{"product": "y"}]], "product": "kestrow"})", "kestrow" },
        { "after a text that quotes a member", R"({"description": "a \"product\": \"zylbase\", {[", "product": "dalrit"})", "dalrit" },
        { "after a text ending in a backslash", R"({"a": "\\", "product": "torvane"})", "torvane" },
        { "escaped key", R"({"pr\u006fduct": "torvane"})", "torvane" },
        { "escaped value", R"({"product": "tor\u0076ane\t\/\u00e9\ud83d\ude00"})", "torvane\t/\xC3\xA9\xF0\x9F\x98\x80" },
        { "a key that only starts alike", R"({"products": "torvane", "product ": "zylbase"})", nullptr },
        { "the last of two", R"({"product": "zylbase", "product": "torvane"})", "torvane" },
        { "a later non-text replaces it", R"({"product": "torvane", "product": 7})", nullptr },
        { "not a text", R"({"product": ["torvane"]})", nullptr },
        { "null", R"({"product": null})", nullptr },
        { "root is an array", R"(["product", "torvane"])", nullptr },
        { "root is a text", R"("product")", nullptr },
        { "comments", "// \"product\": \"zylbase\"\n{ /* \"product\": \"x\" */ \"product\": \"torvane\" // , \"product\": \"y\"\n }", "torvane" },
        { "trailing comma", R"({"product": "torvane", "n": [1, 2,],})", "torvane" },
        { "byte order mark", "\xEF\xBB\xBF{\"product\": \"torvane\"}", "torvane" },
        { "text after the root", R"({"product": "torvane"} {"product": "zylbase"})", "torvane" },
        { "cut off in the value", R"({"product": "torv)", nullptr },
        { "cut off after it", R"({"product": "torvane", "activity": {"steps": [1, 2)", nullptr },
        { "open comment", R"({"product": "torvane" /* })", nullptr },
        { "bad escape", R"({"product": "tor\qvane"})", nullptr },
        { "half a surrogate pair", R"({"product": "\ud83d"})", nullptr },
        { "empty", "", nullptr },
    };
    for (const auto& c : cases)
    {
        std::string product = "(untouched)";
        const bool found = VornSim::scanProduct (c.text, product);
        EXPECT_EQ (found, c.product != nullptr) << c.what;
        EXPECT_EQ (product, c.product != nullptr ? c.product : "(untouched)") << c.what;

        // Where the parser takes the text, the two agree.
        Json::Value parsed;
        std::string error;
        if (VornSim::parseJson (c.text, parsed, error))
        {
            const bool parsedHasProduct = parsed.isObject() && parsed.isMember ("product") && parsed["product"].isString();
            EXPECT_EQ (found, parsedHasProduct) << c.what;
            if (found && parsedHasProduct)
            {
                EXPECT_EQ (product, parsed["product"].asString()) << c.what;
            }
        }
    }
}

TEST_F (SimulatorTest, AProductNamedInsideAnotherFamilysScenarioAttachesNothing)
{
    // The charger's file names the band's product in a nested object that comes first.
    plugInEdited ("zylbase-two-pucks.json", [] (Json::Value& scenario) {
        scenario["notes"]["product"] = "torvane";
        scenario["description"] = "\"product\": \"torvane\"";
    });
    auto* band = openPlugin ("TorvanePlugin.so");
    auto* charger = openPlugin ("ZylPlugin.so");
    ASSERT_TRUE (waitForEvents (charger, 1));
    serviceRounds (band, 5);
    const auto events = services->events();
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (VornSim::getText (*deviceOf (events[0]), "device.product.name"), "zylbase");
}

TEST_F (SimulatorTest, BrokenScenarioIsIgnoredAndRetriedWhenFixed)
{
    auto* plugin = openPlugin ("TorvanePlugin.so");
    {
        std::ofstream bad (simulator / "broken.json");
        bad << "{ \"product\": \"torvane\", ";
    }
    // Long enough for the file to settle and be read (and refused) several times over.
    serviceRounds (plugin);
    EXPECT_TRUE (services->events().empty());
    {
        std::ofstream good (simulator / "broken.json", std::ios::trunc);
        good << R"({ "product": "torvane", "serialNumber": "TVFIXED", "attributes": { "device.firmware.version": "F1.0" } })";
    }
    ASSERT_TRUE (waitForEvents (plugin, 1));
    EXPECT_EQ (VornSim::getText (*deviceOf (services->events()[0]), "device.serialNumber"), "TVFIXED");
}

TEST_F (SimulatorTest, ScenarioNestedTooDeeplyForTheParserIsRefusedAndThePluginGoesOn)
{
    auto* plugin = openPlugin ("TorvanePlugin.so");
    {
        std::ofstream deep (simulator / "deep.json");
        deep << R"({ "product": "torvane", "serialNumber": "TVDEEP", "notes": )" << std::string (5000, '[')
             << std::string (5000, ']') << " }";
    }
    serviceRounds (plugin);
    EXPECT_TRUE (services->events().empty());
    plugIn ("torvane-healthy.json");
    ASSERT_TRUE (waitForEvents (plugin, 1));
    EXPECT_EQ (services->events()[0].event, 1);
}

TEST_F (SimulatorTest, ScenarioWrittenInTwoHalvesAttachesOnceAsOneDevice)
{
    // A scenario copied in by a writer that pauses halfway. The second half may land within
    // the same tick of the file's modification time as the first (a coarse file clock).
    struct Case
    {
        const char* name;
        bool longPause;
        bool sameModificationTime;
    };
    // A file is read once its stamp has held for a poll interval. The append and the setting
    // back of the time are two steps, and the plug-in's own thread may look between them: the
    // interval must outlast that gap on a loaded machine, or the complete file is attached
    // and then, its time put back, taken for a new one. A long pause outlasts the interval.
    const int interval = setSettlingInterval (300);
    const Case cases[] = { { "short-pause-same-tick", false, true },
                           { "long-pause-same-tick", true, true },
                           { "long-pause-new-time", true, false } };
    const std::string text = R"({ "product": "torvane", "serialNumber": "TVHALVES",
                                  "attributes": { "device.firmware.version": "F1.52" } })";
    auto* plugin = openPlugin ("TorvanePlugin.so");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        services->clear();
        const fs::path file = simulator / (std::string (c.name) + ".json");
        {
            std::ofstream first (file, std::ios::binary);
            first << text.substr (0, text.size() / 2);
        }
        const auto firstHalfTime = fs::last_write_time (file);
        const int pauseMs = c.longPause ? interval + 100 : 10;
        for (int waited = 0; waited < pauseMs; waited += 5)
        {
            plugin->service();
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
        {
            std::ofstream second (file, std::ios::binary | std::ios::app);
            second << text.substr (text.size() / 2);
        }
        if (c.sameModificationTime)
            fs::last_write_time (file, firstHalfTime);

        ASSERT_TRUE (waitForEvents (plugin, 1));
        for (int i = 0; i < 10; ++i)  // several more scans: nothing more happens
        {
            plugin->service();
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
        const auto events = services->events();
        ASSERT_EQ (events.size(), 1u);
        EXPECT_EQ (events[0].event, 1);
        EXPECT_EQ (VornSim::getText (*deviceOf (events[0]), "device.serialNumber"), "TVHALVES");

        fs::remove (file);
        ASSERT_TRUE (waitForEvents (plugin, 2));
        EXPECT_EQ (services->events()[1].event, 0);
    }
}

TEST_F (SimulatorTest, FileStillBeingWrittenIsNotAttachedUntilItStopsChanging)
{
    // A complete scenario that the writer goes on appending to (blank lines): read as soon as
    // it parses, it would attach, be removed and attach again as a new device.
    const int interval = setSettlingInterval (300);
    auto* plugin = openPlugin ("TorvanePlugin.so");
    const fs::path file = simulator / "growing.json";
    std::ofstream (file) << R"({ "product": "torvane", "serialNumber": "TVGROWING" })";
    // The writer's longest stretch between two writes, for the failure message: one past the
    // interval is a machine too busy for the interval, not a plug-in that reads too soon.
    auto lastWrite = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration longestStretch {};
    for (int i = 0; i < 10; ++i)
    {
        plugin->service();
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
        std::ofstream (file, std::ios::app) << "\n";
        const auto now = std::chrono::steady_clock::now();
        longestStretch = std::max (longestStretch, now - lastWrite);
        lastWrite = now;
        plugin->service();
    }
    ASSERT_TRUE (waitForEvents (plugin, 1));
    serviceRounds (plugin);
    const auto events = services->events();
    ASSERT_EQ (events.size(), 1u) << "the writer's longest stretch between two writes: "
                                  << std::chrono::duration_cast<std::chrono::milliseconds> (longestStretch).count()
                                  << " ms, the interval " << interval << " ms";
    EXPECT_EQ (events[0].event, 1);
}

TEST_F (SimulatorTest, ScenarioRenamedIntoPlaceFromAHiddenCopyAttachesOnceAsOneDevice)
{
    // The way JUCE's replaceWithText writes: a complete hidden copy beside the target, with the
    // target's extension, renamed into place afterwards. A writer held up between the two (a
    // loaded machine) leaves the copy there for many poll intervals; read, it would attach a
    // device that the rename removes at once, followed by the real one.
    auto* plugin = openPlugin ("TorvanePlugin.so");
    const fs::path hidden = simulator / ".band_temp1f2e3d4c.json";
    std::ofstream (hidden) << R"({ "product": "torvane", "serialNumber": "TVRENAMED" })";
    serviceRounds (plugin);
    EXPECT_TRUE (services->events().empty()) << "the hidden copy was taken up as a device";

    fs::rename (hidden, simulator / "band.json");
    ASSERT_TRUE (waitForEvents (plugin, 1));
    serviceRounds (plugin);
    const auto events = services->events();
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].event, 1);
    EXPECT_EQ (VornSim::getText (*deviceOf (events[0]), "device.serialNumber"), "TVRENAMED");
}

TEST_F (SimulatorTest, SimdeviceToolAttachesListsAndDetaches)
{
    auto* plugin = openPlugin ("KestrowPlugin.so");
    const std::string tool = std::string (LINKORA_BIN_DIR) + "/linkora-simdevice";
    ASSERT_TRUE (fs::exists (tool));
    const std::string env = "XDG_DATA_HOME='" + root.string() + "' ";
    const fs::path out = root / "out.txt";
    auto run = [&] (const std::string& args) {
        return std::system ((env + tool + " " + args + " > '" + out.string() + "' 2>&1").c_str());
    };
    auto output = [&] {
        std::ifstream in (out);
        return std::string ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    };

    EXPECT_EQ (run ("attach kestrow-runs watch"), 0);
    EXPECT_TRUE (fs::exists (simulator / "watch.json"));
    ASSERT_TRUE (waitForEvents (plugin, 1));
    EXPECT_EQ (services->events()[0].event, 1);

    EXPECT_EQ (run ("list"), 0);
    EXPECT_NE (output().find ("watch\tkestrow\tKW5F00440311"), std::string::npos) << output();
    EXPECT_NE (run ("attach kestrow-runs watch"), 0);  // already attached
    EXPECT_NE (run ("attach no-such-scenario"), 0);

    EXPECT_EQ (run ("detach watch"), 0);
    EXPECT_FALSE (fs::exists (simulator / "watch.json"));
    ASSERT_TRUE (waitForEvents (plugin, 2));
    EXPECT_EQ (services->events()[1].event, 0);
    EXPECT_NE (run ("detach watch"), 0);

    EXPECT_EQ (run ("scenarios"), 0);
    EXPECT_NE (output().find ("torvane-healthy\ttorvane"), std::string::npos);
}

TEST_F (SimulatorTest, ScenarioWithWronglyTypedValuesIsRefusedWithoutStoppingThePlugin)
{
    // Well-formed JSON whose values have the wrong types: each is refused, the plug-in goes on.
    const std::vector<std::pair<std::string, std::string>> cases = {
        { "vendor.json", R"({ "product": "torvane", "serialNumber": "TVBAD1", "vendor": 5 })" },
        { "delay.json", R"({ "product": "torvane", "serialNumber": "TVBAD2", "commitDelayMs": "soon" })" },
        { "steps.json", R"({ "product": "torvane", "serialNumber": "TVBAD3", "activity": { "steps": [ "many" ] } })" },
    };
    for (const auto& [name, text] : cases)
        std::ofstream (simulator / name) << text;
    std::ofstream (simulator / "good.json") << R"({ "product": "torvane", "serialNumber": "TVGOOD" })";

    auto* plugin = openPlugin ("TorvanePlugin.so");
    ASSERT_TRUE (waitForEvents (plugin, 1));
    for (int i = 0; i < 5; ++i)
        plugin->service();
    const auto events = services->events();
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].event, 1);
    EXPECT_EQ (VornSim::getText (*deviceOf (events[0]), "device.serialNumber"), "TVGOOD");
}

TEST_F (SimulatorTest, EventsThatCarryNoReferencesLeaveTheDeviceCountAlone)
{
    // Event 2 is not one of the reference-carrying events (0, 1, 3): the receiver releases
    // nothing, so the plug-in must not retain the device for it (nor leave its info set).
    std::ofstream (simulator / "other-event.json")
        << R"({ "product": "torvane", "serialNumber": "TVEV2",
                "events": [ { "afterMs": 0, "event": 2, "info": { "note": "hello" } } ] })";
    auto* plugin = openPlugin ("TorvanePlugin.so");
    ASSERT_TRUE (waitForEvents (plugin, 2));
    const auto events = services->events();
    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (events[0].event, 1);
    EXPECT_EQ (events[1].event, 2);
    EXPECT_EQ (events[1].device, events[0].device);

    // References now: the plug-in's own and the attach event's.
    VornObject_I* device = events[0].device;
    EXPECT_EQ (device->retain(), 3);
    device->release();
}

TEST_F (SimulatorTest, ScheduledEventsHandOverTheReferencesTheirReceiverReleases)
{
    // The receiver releases the device for 0, 1 and 3, and an info set only for 3: an info
    // set sent with 0 or 1 would never be released.
    struct Case
    {
        const char* word;
        int event;
        bool infoHandedOver;
    };
    const Case cases[] = { { "attached", VornDeviceEvent_Attached, false },
                           { "removed", VornDeviceEvent_Removed, false },
                           { "error", VornDeviceEvent_Error, true } };
    Json::Value scenario (Json::objectValue);
    scenario["product"] = "torvane";
    scenario["serialNumber"] = "TVEVENTS";
    int afterMs = 0;
    for (const auto& c : cases)
    {
        Json::Value e (Json::objectValue);
        e["afterMs"] = afterMs += 20;
        e["event"] = c.word;
        e["info"]["error.reason"] = std::string ("with the ") + c.word + " event";
        scenario["events"].append (e);
    }
    std::ofstream (simulator / "events.json") << VornSim::writeJson (scenario);

    auto* plugin = openPlugin ("TorvanePlugin.so");
    ASSERT_TRUE (waitForEvents (plugin, 1 + std::size (cases)));
    const auto events = services->events();
    ASSERT_EQ (events.size(), 1 + std::size (cases));
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        SCOPED_TRACE (cases[i].word);
        const Event& e = events[1 + i];
        EXPECT_EQ (e.event, cases[i].event);
        EXPECT_EQ (e.device, events[0].device);
        EXPECT_EQ (e.info != nullptr, cases[i].infoHandedOver);
        if (e.info != nullptr)
        {
            EXPECT_EQ (VornSim::getText (*e.info, "error.reason"), std::string ("with the ") + cases[i].word + " event");
        }
    }
    // The plug-in's own reference, the attach event's and one for each scheduled event.
    VornObject_I* device = events[0].device;
    EXPECT_EQ (device->retain(), (int) (2 + std::size (cases) + 1));
    device->release();
}

TEST_F (SimulatorTest, MistypedCommandAnswersFailTheCommand)
{
    std::ofstream (simulator / "mistyped.json")
        << R"({ "product": "torvane", "serialNumber": "TVCMD",
                "commands": { "syncResult":  { "result": "zero" },
                              "badAsync":    { "async": "yes" },
                              "asyncReason": { "async": true, "progressSteps": 0, "result": 9, "error.reason": 5 } } })";
    auto* plugin = openPlugin ("TorvanePlugin.so");
    ASSERT_TRUE (waitForEvents (plugin, 1));
    VornDevice_I* device = deviceOf (services->events()[0]);
    ASSERT_NE (device, nullptr);

    for (const char* name : { "syncResult", "badAsync" })
    {
        VornAttributeSet_I* result = nullptr;
        EXPECT_EQ (command (device, name, nullptr, &result), 2) << name;
        ASSERT_NE (result, nullptr) << name;
        EXPECT_EQ (VornSim::getSInt (*result, "error.code"), 2) << name;
        result->release();
    }

    Lent<Listener> listener ("the asyncReason listener");
    VornAttributeSet_I* result = nullptr;
    EXPECT_EQ (command (device, "asyncReason", nullptr, &result, &listener), 11);
    ASSERT_TRUE (waitUntil ([&] { return listener.finished(); }));
    EXPECT_EQ (listener.results.back(), 2);
    EXPECT_NE (listener.lastReason.find ("scenario error"), std::string::npos);
    EXPECT_TRUE (listener.waitUntilReturned());
}

/** A listener whose final report waits until the test opens the gate. */
class GatedListener : public Listener
{
public:
    void progress (VornResultType result, unsigned int current, unsigned int total, VornAttributeSet_I* set) override
    {
        if (result != 11)
        {
            std::unique_lock<std::mutex> lock (m_gateLock);
            inFinalReport = true;
            m_gate.wait (lock, [this] { return m_open; });
        }
        Listener::progress (result, current, total, set);
    }

    void open()
    {
        {
            std::lock_guard<std::mutex> lock (m_gateLock);
            m_open = true;
        }
        m_gate.notify_all();
    }

    std::atomic<bool> inFinalReport { false };

private:
    std::mutex m_gateLock;
    std::condition_variable m_gate;
    bool m_open = false;
};

TEST (SimDeviceTest, ShutdownWhileTheNextCommandWaitsForThePreviousOne)
{
    // The plug-in shuts a device down (its file went) on its own thread while the program's
    // device thread is in doCommand, waiting for the previous command's thread to end.
    Json::Value scenario;
    std::string error;
    ASSERT_TRUE (VornSim::parseJson (R"({ "product": "torvane", "serialNumber": "TVRACE",
                                          "commands": { "go": { "async": true, "progressSteps": 0 } } })",
                                     scenario, error));
    auto* simDevice = new VornSim::SimDevice (scenario, "race.json");
    ASSERT_TRUE (simDevice->isValid());
    VornDevice_I* device = simDevice;

    Lent<GatedListener> first ("the first command's listener");
    first.retain();
    ASSERT_EQ (device->doCommand ("go", nullptr, nullptr, &first), 11);
    ASSERT_TRUE (waitUntil ([&] { return first.inFinalReport.load(); }));

    Lent<Listener> second ("the second command's listener");
    second.retain();
    std::atomic<int> secondResult { -1 };
    std::thread deviceThread ([&] { secondResult = device->doCommand ("go", nullptr, nullptr, &second); });
    // Wait until the second command has taken the first command's thread over and is joining
    // it; before that, the shutdown would find the thread still the device's and rightly join it.
    EXPECT_TRUE (waitUntil ([&] { return simDevice->isWaitingForPreviousCommand(); }));

    // The device thread owns the wait for the first command's thread: the shutdown does not
    // join that thread a second time (a double join is undefined and can hang for good).
    std::atomic<bool> shutdownDone { false };
    std::thread pluginThread ([&] {
        simDevice->shutdown();
        shutdownDone = true;
    });
    EXPECT_TRUE (waitUntil ([&] { return shutdownDone.load(); }, 2000));
    first.open();
    pluginThread.join();
    deviceThread.join();

    EXPECT_EQ (secondResult.load(), 11);
    ASSERT_TRUE (waitUntil ([&] { return second.finished(); }));
    EXPECT_EQ (second.results.back(), 6);  // the device was shut down: the command is cancelled
    EXPECT_TRUE (first.waitUntilReturned());
    EXPECT_TRUE (second.waitUntilReturned());
    static_cast<VornObject_I*> (device)->release();
}

namespace
{
/** A device built straight from scenario text (no plug-in, no folder). */
VornSim::SimDevice* makeDevice (const std::string& text)
{
    Json::Value scenario;
    std::string error;
    EXPECT_TRUE (VornSim::parseJson (text, scenario, error)) << error;
    return new VornSim::SimDevice (scenario, "direct.json");
}

/** Notes each failure the test reports, so that another thread can wait for one. */
class NotingReporter : public ::testing::ScopedFakeTestPartResultReporter
{
public:
    explicit NotingReporter (::testing::TestPartResultArray* results)
        : ::testing::ScopedFakeTestPartResultReporter (INTERCEPT_ALL_THREADS, results)
    {
    }

    void ReportTestPartResult (const ::testing::TestPartResult& result) override
    {
        ::testing::ScopedFakeTestPartResultReporter::ReportTestPartResult (result);
        reported = true;
    }

    std::atomic<bool> reported { false };
};

/** A listener whose last report waits for a gate the test keeps outside it. */
class HeldListener : public Listener
{
public:
    explicit HeldListener (std::shared_future<void> gate) : m_gate (std::move (gate)) {}

    void progress (VornResultType result, unsigned int current, unsigned int total, VornAttributeSet_I* set) override
    {
        if (result != 11)
        {
            inFinalReport = true;
            m_gate.wait();
        }
        Listener::progress (result, current, total, set);
    }

    std::atomic<bool> inFinalReport { false };

private:
    std::shared_future<void> m_gate;
};
} // namespace

// The check that every lent listener is back before its test ends: one whose scope ends while
// the command thread still holds it fails the test, naming it, and is kept until the thread
// has let go (under AddressSanitizer a call into it after its scope would be reported).
TEST (SimDeviceTest, AListenerStillHeldWhenItsScopeEndsFailsTheTestByNameAndIsWaitedFor)
{
    auto* simDevice = makeDevice (R"({ "product": "torvane", "serialNumber": "TVLATE",
                                       "commands": { "go": { "async": true, "progressSteps": 0 } } })");
    ASSERT_TRUE (simDevice->isValid());
    VornDevice_I* device = simDevice;

    std::promise<void> gate;
    ::testing::TestPartResultArray failures;
    std::thread opener;
    {
        NotingReporter reporter (&failures);
        // The command thread is let go only once the listener's check has reported it.
        opener = std::thread ([&] {
            waitUntil ([&] { return reporter.reported.load(); });
            gate.set_value();
        });
        {
            Lent<HeldListener> late ("the late listener", gate.get_future().share());
            late.retain();
            EXPECT_EQ (device->doCommand ("go", nullptr, nullptr, &late), 11);
            EXPECT_TRUE (waitUntil ([&] { return late.inFinalReport.load(); }));
        }
        opener.join();
    }
    std::string reported;
    for (int i = 0; i < failures.size(); ++i)
        reported += std::string (failures.GetTestPartResult (i).message()) + "\n";
    ASSERT_EQ (failures.size(), 1) << reported;
    EXPECT_TRUE (failures.GetTestPartResult (0).nonfatally_failed());
    EXPECT_NE (std::string (failures.GetTestPartResult (0).message()).find ("the late listener went out of scope while 1 "),
               std::string::npos)
        << failures.GetTestPartResult (0).message();
    simDevice->shutdown();
    static_cast<VornObject_I*> (device)->release();
}

TEST (SimDeviceTest, BinaryAttributesAreDecodedFromBase64)
{
    std::string spread;
    for (int i = 0; i < 48; ++i)
        spread.push_back ((char) ((i * 37 + 11) % 256));
    struct Case
    {
        const char* base64;
        std::string bytes;
    };
    const Case cases[] = {
        { "TWFu", "Man" },
        { "TWE=", "Ma" },
        { "TWE", "Ma" },  // padding left out
        { "AAECA/8=", std::string ("\x00\x01\x02\x03\xff", 5) },
        { "/+/+", "\xff\xef\xfe" },
        // Long enough to run any accumulator far past 32 bits; line breaks between symbols.
        { "CzBVep/E6Q4zWH2ix+wRNluApcrv\nFDleg6jN8hc8YYar0PUaP2SJrtP4HUJnjLHW\n", spread },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.base64);
        Json::Value scenario (Json::objectValue);
        scenario["product"] = "torvane";
        scenario["serialNumber"] = "TVBLOB";
        scenario["attributes"]["device.blob"]["binary"] = c.base64;
        auto* device = new VornSim::SimDevice (scenario, "blob.json");
        ASSERT_TRUE (device->isValid()) << device->getError();
        EXPECT_EQ (device->getAttributeType ("device.blob"), VornDataType_Binary);
        EXPECT_EQ (VornSim::getBytes (*device, "device.blob"), c.bytes);
        static_cast<VornDevice_I*> (device)->release();
    }
}

TEST (SimDeviceTest, ScenarioWithInvalidBase64IsRefusedNamingTheAttribute)
{
    for (const char* text : { "TW!u", "T", "TWFu=x", "TQ===", "TQ=", "TW Fu\t==" })
    {
        SCOPED_TRACE (text);
        Json::Value scenario (Json::objectValue);
        scenario["product"] = "torvane";
        scenario["serialNumber"] = "TVBLOB";
        scenario["attributes"]["device.blob"]["binary"] = text;
        auto* device = new VornSim::SimDevice (scenario, "blob.json");
        EXPECT_FALSE (device->isValid());
        EXPECT_NE (device->getError().find ("device.blob"), std::string::npos) << device->getError();
        static_cast<VornDevice_I*> (device)->release();
    }
}

/** A listener that holds the command in its first progress step until the test opens the
    gate, and notes whether the device was busy during the last report. */
class StepGatedListener : public Listener
{
public:
    explicit StepGatedListener (VornDevice_I* device) : m_device (device) {}

    void progress (VornResultType result, unsigned int current, unsigned int total, VornAttributeSet_I* set) override
    {
        if (result == 11)
        {
            std::unique_lock<std::mutex> lock (m_gateLock);
            inStep = true;
            m_gate.wait (lock, [this] { return m_open; });
        }
        else
        {
            busyDuringLastReport = m_device->isBusy();
        }
        Listener::progress (result, current, total, set);
    }

    void open()
    {
        {
            std::lock_guard<std::mutex> lock (m_gateLock);
            m_open = true;
        }
        m_gate.notify_all();
    }

    std::atomic<bool> inStep { false };
    std::atomic<bool> busyDuringLastReport { false };

private:
    VornDevice_I* m_device;
    std::mutex m_gateLock;
    std::condition_variable m_gate;
    bool m_open = false;
};

TEST (SimDeviceTest, CommandsAreRefusedWhileAnAsynchronousOneRunsAndBusyLastsThroughItsReport)
{
    auto* simDevice = makeDevice (R"({ "product": "torvane", "serialNumber": "TVBUSY",
                                       "commands": { "upgrade": { "async": true, "progressSteps": 1, "progressStepMs": 0 },
                                                     "other":   { "async": true, "progressSteps": 0 },
                                                     "time":    { "action": "none" } } })");
    VornDevice_I* device = simDevice;
    Lent<StepGatedListener> upgrade ("the upgrade listener", device);
    upgrade.retain();
    ASSERT_EQ (device->doCommand ("upgrade", nullptr, nullptr, &upgrade), 11);
    ASSERT_TRUE (waitUntil ([&] { return upgrade.inStep.load(); }));
    EXPECT_TRUE (device->isBusy());

    // Neither a synchronous nor another asynchronous command runs meanwhile.
    for (const char* name : { "time", "other" })
    {
        SCOPED_TRACE (name);
        Lent<Listener> refused (std::string ("the refused ") + name + " command's listener");
        refused.retain();
        VornAttributeSet_I* result = nullptr;
        std::atomic<int> answer { -1 };
        std::thread caller ([&] { answer = device->doCommand (name, nullptr, &result, &refused); });
        const bool answered = waitUntil ([&] { return answer.load() != -1; });
        if (! answered)
            upgrade.open();  // the command waits for the running one instead of being refused
        caller.join();
        ASSERT_TRUE (answered);
        EXPECT_EQ (answer.load(), 6);
        ASSERT_NE (result, nullptr);
        EXPECT_EQ (VornSim::getSInt (*result, "error.code"), 6);
        EXPECT_NE (VornSim::getText (*result, "error.reason").find ("busy"), std::string::npos);
        result->release();
        EXPECT_TRUE (refused.results.empty());
        EXPECT_EQ (refused.references(), 1);
        EXPECT_TRUE (device->isBusy());  // the refusal leaves the running command's busy state alone
    }

    upgrade.open();
    ASSERT_TRUE (waitUntil ([&] { return upgrade.finished(); }));
    EXPECT_EQ (upgrade.results.back(), 0);
    EXPECT_TRUE (upgrade.busyDuringLastReport.load());
    ASSERT_TRUE (upgrade.waitUntilReturned());
    EXPECT_FALSE (device->isBusy());

    VornAttributeSet_I* result = nullptr;
    EXPECT_EQ (device->doCommand ("time", nullptr, &result, nullptr), 0);
    ASSERT_NE (result, nullptr);
    result->release();
    static_cast<VornObject_I*> (device)->release();
}

TEST (SimDeviceTest, AsynchronousCommandsStartedTogetherEachEndOnce)
{
    // Two threads start quick asynchronous commands at the same moment, many times over:
    // each is either refused or runs to its one last report; no command thread is lost.
    auto* simDevice = makeDevice (R"({ "product": "torvane", "serialNumber": "TVRUSH",
                                       "commands": { "go": { "async": true, "progressSteps": 0 } } })");
    VornDevice_I* device = simDevice;
    for (int round = 0; round < 100; ++round)
    {
        Lent<Listener> listeners[2] = { Lent<Listener> ("the first caller's listener"),
                                        Lent<Listener> ("the second caller's listener") };
        std::atomic<int> results[2] = { { -1 }, { -1 } };
        std::atomic<bool> go { false };
        std::vector<std::thread> threads;
        for (int i = 0; i < 2; ++i)
            threads.emplace_back ([&, i] {
                while (! go.load())
                    std::this_thread::yield();
                listeners[i].retain();
                results[i] = device->doCommand ("go", nullptr, nullptr, &listeners[i]);
            });
        go = true;
        for (auto& t : threads)
            t.join();
        for (int i = 0; i < 2; ++i)
        {
            ASSERT_TRUE (results[i] == 11 || results[i] == 6) << results[i];
            if (results[i] == 11)
            {
                ASSERT_TRUE (waitUntil ([&] { return listeners[i].finished(); }));
                EXPECT_EQ (listeners[i].results.size(), 1u);
                EXPECT_EQ (listeners[i].results.back(), 0);
            }
            ASSERT_TRUE (listeners[i].waitUntilReturned());
        }
    }
    simDevice->shutdown();
    EXPECT_FALSE (device->isBusy());
    static_cast<VornObject_I*> (device)->release();
}

// ---- firmware installs ------------------------------------------------------------------

namespace
{
/** The input of an "upgrade" as the program sends it. */
VornAttributeSet* upgradeInput (const std::string& image, const std::string& type, unsigned attempt = 1)
{
    auto* input = new VornAttributeSet();
    VornAttributeSet_I& set = *input;
    set.setAttributeFromBinary ("device.firmware.image", image.data(), (unsigned) image.size(), 65535);
    set.setAttributeFromText ("device.firmware.type", type.c_str(), 65535);
    set.setAttributeFromUInteger ("device.upgrade.attempt-count", attempt, 65535);
    return input;
}

/** The image that the member service serves for a firmware path, made by its own code. */
std::string servedImage (const std::string& path)
{
    const std::string command = std::string (LINKORA_PYTHON) + " -c \"import sys; sys.path.insert(0, '" LINKORA_MEMBERSERVICE_DIR
                                "'); import downloads; sys.stdout.buffer.write(downloads.firmware_image('" + path + "'))\"";
    std::string image;
    if (FILE* pipe = ::popen (command.c_str(), "r"))
    {
        char buffer[4096];
        for (size_t n; (n = std::fread (buffer, 1, sizeof (buffer), pipe)) > 0;)
            image.append (buffer, n);
        ::pclose (pipe);
    }
    return image;
}

bool boolean (VornAttributeSet_I& set, const char* name)
{
    bool value = false;
    return set.getAttributeAsBoolean (name, &value) == 0 && value;
}

/** Also notes, at each step report, whether the device said its attributes were valid. */
class InstallListener : public Listener
{
public:
    explicit InstallListener (VornAttributeSet_I* device) : m_device (device) {}

    void progress (VornResultType result, unsigned int current, unsigned int total, VornAttributeSet_I* set) override
    {
        if (result == 11)
            validDuringSteps = validDuringSteps || boolean (*m_device, "device.attributes.valid");
        Listener::progress (result, current, total, set);
    }

    std::atomic<bool> validDuringSteps { false };

private:
    VornAttributeSet_I* m_device;
};

/** Quick installs for the tests: the shipped timings are for watching by eye. */
void quickInstall (Json::Value& scenario)
{
    scenario["commands"]["upgrade"]["progressStepMs"] = 5;
    scenario["commands"]["upgrade"]["validAfterMs"] = 30;
}
} // namespace

TEST (SimDeviceTest, UpgradeInstallsTheVersionItsImageNamesForItsTypeAndRefusesOtherImages)
{
    const std::string main = VornSim::makeFirmwareImage ("main", "V1.170", std::string (1000, 'm'));
    std::string flipped = main;
    flipped[500] ^= 0x40;
    const std::string stock = R"({"device.firmware.version": "V1.158", "device.vn.firmware.version": "2.18",
                                  "device.sensor.1.version": "S3.01", "device.sensor.2.version": "S3.01",
                                  "device.custom.version": "C1"})";
    struct Case
    {
        const char* what;
        const char* firmwareKeys;  // the scenario's own table; "" for the built-in one
        const char* type;
        std::string image;
        int result;
        std::string changes;  // the version attributes after the command, as JSON
    };
    const Case cases[] = {
        { "main", "", "main", main, 0, R"({"device.firmware.version": "V1.170"})" },
        { "net", "", "net", VornSim::makeFirmwareImage ("net", "2.30", "n"), 0, R"({"device.vn.firmware.version": "2.30"})" },
        { "both pucks", "", "sensor", VornSim::makeFirmwareImage ("sensor", "S3.04", "s"), 0,
          R"({"device.sensor.1.version": "S3.04", "device.sensor.2.version": "S3.04"})" },
        { "the scenario's own key", R"({"main": "device.custom.version"})", "main", main, 0, R"({"device.custom.version": "V1.170"})" },
        { "a type the scenario's table lacks", R"({"main": "device.custom.version"})", "net",
          VornSim::makeFirmwareImage ("net", "2.30", "n"), 4, "{}" },
        { "an image of another type", "", "main", VornSim::makeFirmwareImage ("net", "2.30", "n"), 4, "{}" },
        { "a type no device takes", "", "gps", VornSim::makeFirmwareImage ("gps", "5.1", "g"), 4, "{}" },
        { "bytes without a header", "", "main", std::string ("\x01\x02\x03\x04", 4), 4, "{}" },
        { "cut short", "", "main", main.substr (0, main.size() - 100), 4, "{}" },
        { "longer than it says", "", "main", main + "xx", 4, "{}" },
        { "a byte changed", "", "main", flipped, 4, "{}" },
        { "cut inside its header", "", "main", main.substr (0, 40), 4, "{}" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Json::Value scenario, expected, keys;
        std::string error;
        ASSERT_TRUE (VornSim::parseJson (R"({ "product": "zylbase", "serialNumber": "ZBTYPES",
                                              "commands": { "upgrade": { "action": "upgrade", "progressSteps": 2, "progressStepMs": 0 } } })",
                                         scenario, error));
        ASSERT_TRUE (VornSim::parseJson (stock, scenario["attributes"], error));
        scenario["attributes"]["device.flag.inbootblock"] = true;
        scenario["attributes"]["device.attributes.valid"] = true;
        if (*c.firmwareKeys != '\0')
        {
            ASSERT_TRUE (VornSim::parseJson (c.firmwareKeys, scenario["commands"]["upgrade"]["firmwareKeys"], error));
        }
        ASSERT_TRUE (VornSim::parseJson (c.changes, expected, error));
        auto* simDevice = new VornSim::SimDevice (scenario, "types.json");
        ASSERT_TRUE (simDevice->isValid());
        VornDevice_I* device = simDevice;

        Lent<Listener> listener ("the upgrade listener");
        listener.retain();
        VornAttributeSet_I* result = nullptr;
        EXPECT_EQ (device->doCommand ("upgrade", upgradeInput (c.image, c.type), &result, &listener), c.result);
        ASSERT_NE (result, nullptr);
        if (c.result != 0)
        {
            EXPECT_EQ (VornSim::getSInt (*result, "error.code"), c.result);
            EXPECT_NE (VornSim::getText (*result, "error.reason").find ("image refused"), std::string::npos)
                << VornSim::getText (*result, "error.reason");
            EXPECT_TRUE (listener.results.empty());  // refused before the install begins
        }
        else
        {
            EXPECT_EQ (listener.results, (std::vector<int> { 11, 11 }));
        }
        result->release();

        Json::Value versions;
        ASSERT_TRUE (VornSim::parseJson (stock, versions, error));
        for (const auto& key : expected.getMemberNames())
            versions[key] = expected[key];
        for (const auto& key : versions.getMemberNames())
            EXPECT_EQ (VornSim::getText (*simDevice, key.c_str()), versions[key].asString()) << key;
        // Out of its boot block only by an install; its attributes valid again either way.
        EXPECT_EQ (boolean (*simDevice, "device.flag.inbootblock"), c.result != 0);
        EXPECT_TRUE (boolean (*simDevice, "device.attributes.valid"));
        static_cast<VornObject_I*> (device)->release();
    }
}

TEST_F (SimulatorTest, ServedImageInstallsWithProgressWhileTheAttributesReadInvalid)
{
    const std::string image = servedImage ("/vornnet/firmware/torvanese/torvanese-main-V2.52.bin");
    ASSERT_EQ (image.size(), 32768u) << "the member service's image maker did not run";
    auto* plugin = openPlugin ("TorvaneSEPlugin.so");
    plugInEdited ("torvanese-fw-mandatory.json", quickInstall);
    ASSERT_TRUE (waitForEvents (plugin, 1));
    VornDevice_I* device = deviceOf (services->events()[0]);
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (VornSim::getText (*device, "device.firmware.version"), "V2.41");

    Lent<InstallListener> install ("the install listener", device);
    EXPECT_EQ (command (device, "upgrade", upgradeInput (image, "main"), nullptr, &install), 11);
    ASSERT_TRUE (waitUntil ([&] { return install.finished(); }));
    std::vector<int> expected (10, 11);
    expected.push_back (0);
    EXPECT_EQ (install.results, expected);
    EXPECT_EQ (install.lastCurrent, 10u);
    EXPECT_FALSE (install.validDuringSteps.load());
    EXPECT_EQ (VornSim::getText (*device, "device.firmware.version"), "V2.52");
    EXPECT_FALSE (boolean (*device, "device.flag.inbootblock"));
    // Valid again after the scenario's delay, from the plug-in's own timed work.
    EXPECT_TRUE (waitUntil ([&] { return boolean (*device, "device.attributes.valid"); }));
    EXPECT_TRUE (install.waitUntilReturned());
}

TEST_F (SimulatorTest, FailingInstallsFailAsOftenAsTheScenarioSays)
{
    const std::string image = VornSim::makeFirmwareImage ("main", "V2.52", std::string (2000, 'x'));
    struct Case
    {
        const char* scenario;
        std::vector<int> ends;  // of three installs in a row
    };
    const Case cases[] = { { "torvanese-fw-fails.json", { 9, 9, 9 } }, { "torvanese-fw-fails-once.json", { 9, 0, 0 } } };
    auto* plugin = openPlugin ("TorvaneSEPlugin.so");
    size_t events = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scenario);
        plugInEdited (c.scenario, quickInstall);
        ASSERT_TRUE (waitForEvents (plugin, ++events));
        VornDevice_I* device = deviceOf (services->events()[events - 1]);
        ASSERT_NE (device, nullptr);
        std::vector<int> ends;
        std::string version = "V2.41";
        for (unsigned attempt = 1; attempt <= 3; ++attempt)
        {
            Lent<Listener> install ("the install listener of attempt " + std::to_string (attempt));
            ASSERT_EQ (command (device, "upgrade", upgradeInput (image, "main", attempt), nullptr, &install), 11);
            ASSERT_TRUE (waitUntil ([&] { return install.finished(); }));
            ASSERT_TRUE (install.waitUntilReturned());
            ends.push_back (install.results.back());
            EXPECT_EQ (VornSim::getUInt (*device, "device.upgrade.attempt-count"), attempt);
            if (install.results.back() != 0)
            {
                EXPECT_EQ (install.lastReason, "flash write verify failed");
                EXPECT_EQ (install.lastCurrent, 6u);  // it failed after six of ten steps
                EXPECT_EQ (install.results.size(), 7u);
            }
            else
            {
                version = "V2.52";
            }
            EXPECT_EQ (VornSim::getText (*device, "device.firmware.version"), version);
            EXPECT_TRUE (waitUntil ([&] { return boolean (*device, "device.attributes.valid"); }));
        }
        EXPECT_EQ (ends, c.ends);
    }
}

TEST_F (SimulatorTest, DeviceThatDropsOffMidInstallIsRemovedUntilPluggedInAgain)
{
    const std::string image = VornSim::makeFirmwareImage ("main", "V2.52", "x");
    auto* plugin = openPlugin ("TorvaneSEPlugin.so");
    plugInEdited ("torvanese-fw-dropoff.json", quickInstall);
    ASSERT_TRUE (waitForEvents (plugin, 1));
    VornDevice_I* device = deviceOf (services->events()[0]);
    ASSERT_NE (device, nullptr);

    Lent<Listener> install ("the install listener");
    ASSERT_EQ (command (device, "upgrade", upgradeInput (image, "main"), nullptr, &install), 11);
    ASSERT_TRUE (waitUntil ([&] { return install.finished(); }));
    EXPECT_EQ (install.results, (std::vector<int> { 11, 11, 11, 11, 6 }));
    EXPECT_EQ (install.lastCurrent, 4u);
    EXPECT_TRUE (install.waitUntilReturned());
    ASSERT_TRUE (waitForEvents (plugin, 2));
    EXPECT_EQ (services->events()[1].event, 0);
    EXPECT_EQ (services->events()[1].device, services->events()[0].device);
    EXPECT_EQ (VornSim::getText (*device, "device.firmware.version"), "V2.41");

    // Gone while its file stays as it is ...
    for (int i = 0; i < 10; ++i)
    {
        plugin->service();
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    EXPECT_EQ (services->events().size(), 2u);
    // ... and back, as a new device, once the file changes.
    plugInEdited ("torvanese-fw-dropoff.json", [] (Json::Value& scenario) { scenario["description"] = "again"; });
    ASSERT_TRUE (waitForEvents (plugin, 3));
    EXPECT_EQ (services->events()[2].event, 1);
    EXPECT_NE (services->events()[2].device, services->events()[0].device);
}

TEST_F (SimulatorTest, StalledInstallEndsOnlyWithItsDeviceOrThePlugin)
{
    // Two bands stall; the first is unplugged, the second goes with the plug-in's close.
    const std::string image = VornSim::makeFirmwareImage ("main", "V2.52", "x");
    auto* plugin = openPlugin ("TorvaneSEPlugin.so");
    plugInEdited ("torvanese-fw-stall.json", quickInstall, "first.json");
    ASSERT_TRUE (waitForEvents (plugin, 1));
    plugInEdited ("torvanese-fw-stall.json", quickInstall, "second.json");
    ASSERT_TRUE (waitForEvents (plugin, 2));
    const auto attached = services->events();

    Lent<Listener> installs[2] = { Lent<Listener> ("the first band's install listener"),
                                   Lent<Listener> ("the second band's install listener") };
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ (command (deviceOf (attached[(size_t) i]), "upgrade", upgradeInput (image, "main"), nullptr, &installs[i]), 11);
    ASSERT_TRUE (waitUntil ([&] { return installs[0].reported().size() == 3 && installs[1].reported().size() == 3; }));
    std::this_thread::sleep_for (std::chrono::milliseconds (150));  // thirty steps' time: nothing more
    for (auto& install : installs)
    {
        EXPECT_EQ (install.reported(), (std::vector<int> { 11, 11, 11 }));
        EXPECT_FALSE (install.finished());
    }
    EXPECT_TRUE (deviceOf (attached[0])->isBusy());

    fs::remove (simulator / "first.json");
    ASSERT_TRUE (waitUntil ([&] { return installs[0].finished(); }));
    EXPECT_EQ (installs[0].results.back(), 6);
    EXPECT_FALSE (installs[1].finished());

    libraries.back()->close();
    ASSERT_TRUE (installs[1].finished());  // the close waited for it
    EXPECT_EQ (installs[1].results.back(), 6);
    EXPECT_TRUE (installs[0].waitUntilReturned());
    EXPECT_TRUE (installs[1].waitUntilReturned());
}

namespace
{
/** Also reads the pucks' versions at the install's last report: right after the install,
    before the while in which they read empty can have passed on a loaded machine. */
class PuckVersionsListener : public Listener
{
public:
    explicit PuckVersionsListener (VornAttributeSet_I* charger) : m_charger (charger) {}

    void progress (VornResultType result, unsigned int current, unsigned int total, VornAttributeSet_I* set) override
    {
        if (result != 11)
            versionsAtEnd = { VornSim::getText (*m_charger, "device.sensor.1.version"),
                              VornSim::getText (*m_charger, "device.sensor.2.version") };
        Listener::progress (result, current, total, set);  // after it: finished() shows them
    }

    std::vector<std::string> versionsAtEnd;

private:
    VornAttributeSet_I* m_charger;
};
} // namespace

TEST_F (SimulatorTest, ChargerReportsItsPucksNewVersionOnlyAWhileAfterTheirInstall)
{
    const std::string image = servedImage ("/vornnet/firmware/zyl/zyl-sensor-S3.04.bin");
    ASSERT_EQ (image.size(), 32768u) << "the member service's image maker did not run";
    auto* plugin = openPlugin ("ZylPlugin.so");
    plugInEdited ("zylbase-fw-sensor.json", [] (Json::Value& scenario) {
        quickInstall (scenario);
        // Long enough that the install's last report comes within it on a loaded machine.
        scenario["commands"]["upgrade"]["versionsEmptyMs"]["sensor"] = (int) (1000 * Linkora::Test::deadlineScale());
    });
    ASSERT_TRUE (waitForEvents (plugin, 1));
    VornDevice_I* charger = deviceOf (services->events()[0]);
    ASSERT_NE (charger, nullptr);

    Lent<PuckVersionsListener> install ("the pucks' install listener", charger);
    ASSERT_EQ (command (charger, "upgrade", upgradeInput (image, "sensor"), nullptr, &install), 11);
    ASSERT_TRUE (waitUntil ([&] { return install.finished(); }));
    EXPECT_EQ (install.results.back(), 0);
    EXPECT_EQ (install.versionsAtEnd, (std::vector<std::string> { "", "" }));
    EXPECT_EQ (VornSim::getText (*charger, "device.firmware.version"), "Z1.12");
    // Both pucks report it again once the install's wait is over (one after the other).
    ASSERT_TRUE (waitUntil ([&] {
        return VornSim::getText (*charger, "device.sensor.1.version") == "S3.04"
               && VornSim::getText (*charger, "device.sensor.2.version") == "S3.04";
    }));
    EXPECT_EQ (VornSim::getUInt (*charger, "device.sensor-status"), 0x0303u);
    EXPECT_TRUE (install.waitUntilReturned());
}

TEST_F (SimulatorTest, ScheduledDropRemovesTheDeviceForGood)
{
    // Unlike a plain "removed" event, the device is gone: no later event of its own arrives.
    std::ofstream (simulator / "drops.json")
        << R"({ "product": "torvane", "serialNumber": "TVDROP",
                "events": [ { "afterMs": 0, "event": "dropped" }, { "afterMs": 60, "event": "error" } ] })";
    auto* plugin = openPlugin ("TorvanePlugin.so");
    ASSERT_TRUE (waitForEvents (plugin, 2));
    serviceRounds (plugin);
    const auto events = services->events();
    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (events[1].event, 0);
    EXPECT_EQ (events[1].device, events[0].device);
    // The plug-in let go of it: only the two events' references are left.
    EXPECT_EQ (events[0].device->retain(), 3);
    events[0].device->release();
}
