#pragma once

// The simulated plug-in of one device family: watches the simulator folder
// (data.path + "simulator/") for scenario files, attaches a SimDevice for each file whose
// product belongs to the family and removes it when the file goes.

#include "FolderWatch.h"
#include "SimDevice.h"

#include "vorn/VornAttributeSet.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace VornSim
{
struct Family
{
    const char* libraryName;                 // "TorvanePlugin"
    std::vector<std::string> productNames;   // lower case: "torvane"
};

class SimPlugin final : public VornPlugin_I
{
public:
    SimPlugin (const Family& family, VornServices_I* services);

    /** The folder watched ("" when the services gave no data path). */
    const std::string& getSimulatorFolder() const { return m_folder; }
    /** The plug-in's own attribute set (retained for the caller). */
    VornAttributeSet_I* getAttributesRetained();

    /** One look at the folder and the timed work of every device; nothing while the folder
        has not changed and no file or device has work that waits for time. */
    void scan();

    /** Stops the watcher thread and every device; drops the plug-in's device references. */
    void close();

    // VornObject_I
    const char* getClassName() const override { return "SimulatedPlugin"; }
    VornResultType getInterface (const char* name, void** out) override;
    int retain() override { return ++m_count; }
    int release() override;

    // VornPlugin_I
    VornResultType start() override;
    VornResultType stop() override;
    VornResultType getPluginAttributes (VornAttributeSet_I** out) override;
    VornResultType service() override;

private:
    ~SimPlugin();

    /** What tells one version of a scenario file from another: a file copied in can change
        its size within one tick of the modification time. */
    struct Stamp
    {
        int64_t modified = 0;
        uintmax_t size = 0;
        bool operator== (const Stamp& other) const { return modified == other.modified && size == other.size; }
        bool operator!= (const Stamp& other) const { return ! (*this == other); }
        /** The stamp of a file as it is now; false when it cannot be read. */
        static bool of (const std::filesystem::path& file, Stamp& stamp);
    };

    struct Slot
    {
        SimDevice* device = nullptr;  // the plug-in's own reference; null for other families' files
        Stamp stamp;                  // of the file when it was read
    };

    /** A new or changed file, not read until its stamp holds for a poll interval. */
    struct Sighting
    {
        Stamp stamp;
        std::chrono::steady_clock::time_point since;
    };

    /** Whether the watcher thread must look again after a poll interval even when the folder
        does not change: a file settling, a device with timed work, or no folder watch. */
    bool needsTimedLook();
    bool ownsProduct (const std::string& product) const;
    void notify (VornObject_I* device, int event, VornAttributeSet_I* info);
    /** Shuts the slot's device down, reports its removal (event 0) and drops the plug-in's
        reference; the slot stays, empty. */
    void removeDevice (Slot& slot);
    /** Reads a settled file and attaches its device when it is one of this family's; a file
        that changed while it was read waits to settle again. */
    void takeUp (const std::string& name, const Stamp& stamp);

    Family m_family;
    VornServices_v1_I* m_services = nullptr;
    std::string m_folder;
    VornPluginCommon::VornAttributeSet* m_attributes;
    std::atomic<int> m_count { 1 };

    std::recursive_mutex m_scanLock;  // one scan at a time
    std::map<std::string, Slot> m_slots;
    std::map<std::string, Sighting> m_unsettled;

    std::unique_ptr<FolderWatch> m_watch;  // the thread waits on it instead of waking every poll interval

    std::mutex m_threadLock;
    std::atomic<bool> m_stopThread { false };
    std::atomic<bool> m_threadWaitsForChange { false };  // ... with no time-out
    std::atomic<bool> m_lookAgain { false };  // a look that failed is made again after a poll interval
    std::thread m_thread;
    std::atomic<bool> m_closed { false };  // set under m_threadLock, so no thread starts after close
};

/** Entry-point helpers shared by the five libraries (one plug-in object per library). */
VornResultType openPlugin (SimPlugin*& slot, const Family& family, VornServices_I* services, void** plugin);
VornResultType closePlugin (SimPlugin*& slot);
VornResultType getPluginAttributes (SimPlugin* slot, VornAttributeSet_I** out);
} // namespace VornSim

/** Defines the three entry points of a simulated plug-in library. */
#define VORN_SIM_DEFINE_PLUGIN(familyExpression)                                                              \
    namespace                                                                                                 \
    {                                                                                                         \
    VornSim::SimPlugin* g_simPlugin = nullptr;                                                                \
    std::mutex g_simPluginLock;                                                                               \
    }                                                                                                         \
    VORN_PLUGIN_EXPORT VornResultType VornPluginOpen (VornServices_I* services, const char*, void** plugin)   \
    {                                                                                                         \
        std::lock_guard<std::mutex> lock (g_simPluginLock);                                                   \
        return VornSim::openPlugin (g_simPlugin, familyExpression, services, plugin);                         \
    }                                                                                                         \
    VORN_PLUGIN_EXPORT VornResultType VornPluginClose()                                                       \
    {                                                                                                         \
        std::lock_guard<std::mutex> lock (g_simPluginLock);                                                   \
        return VornSim::closePlugin (g_simPlugin);                                                            \
    }                                                                                                         \
    VORN_PLUGIN_EXPORT VornResultType VornPluginGetAttributes (VornAttributeSet_I** out)                      \
    {                                                                                                         \
        std::lock_guard<std::mutex> lock (g_simPluginLock);                                                   \
        return VornSim::getPluginAttributes (g_simPlugin, out);                                               \
    }
