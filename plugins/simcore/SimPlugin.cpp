#include "SimPlugin.h"

#include "CpuLedgerEntry.h"
#include "PluginAttributeSet.h"
#include "ProductScan.h"
#include "SimValues.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <pthread.h>

namespace fs = std::filesystem;

namespace VornSim
{
namespace
{
std::string lower (std::string text)
{
    std::transform (text.begin(), text.end(), text.begin(), [] (unsigned char c) { return (char) std::tolower (c); });
    return text;
}

int pollMs()
{
    if (const char* v = std::getenv ("LINKORA_SIM_POLL_MS"))
        return std::max (10, std::atoi (v));
    return 250;
}

bool trace() { return std::getenv ("LINKORA_SIM_TRACE") != nullptr; }

/** A hidden file is a writer's temporary copy on its way to being renamed into place (JUCE's
    replaceWithText puts its copy beside the target, with the target's extension). Taken up, it
    would attach a device that the rename removes at once, followed by the real one as a new
    device: a writer held up between the two on a loaded machine made one band arrive twice. */
bool isTemporaryName (const fs::path& path)
{
    const std::string name = path.filename().string();
    return ! name.empty() && name.front() == '.';
}

/** Whether the receiver of an event takes over a device reference (and the info set). */
bool carriesReferences (int event)
{
    return event == VornDeviceEvent_Attached || event == VornDeviceEvent_Removed || event == VornDeviceEvent_Error;
}
} // namespace

SimPlugin::SimPlugin (const Family& family, VornServices_I* services)
    : m_family (family), m_attributes (new PluginAttributeSet())
{
    void* v1 = nullptr;
    if (services != nullptr && services->getServicesInterface (1, &v1) == VornResult_Success)
        m_services = static_cast<VornServices_v1_I*> (v1);
    if (m_services != nullptr)
    {
        const std::string dataPath = getText (*m_services, "data.path");
        if (! dataPath.empty())
            m_folder = dataPath + (dataPath.back() == '/' ? "" : "/") + "simulator/";
    }
    m_watch = std::make_unique<FolderWatch> (m_folder);
    VornAttributeSet_I& attributes = *m_attributes;
    attributes.setAttributeFromBoolean ("plugin.escape-hatch", false, VornAccess_All);
    attributes.setAttributeFromText ("plugin.name", family.libraryName, VornAccess_All);
    attributes.setAttributeFromText ("plugin.simulator.folder", m_folder.c_str(), VornAccess_All);
}

SimPlugin::~SimPlugin()
{
    close();
    m_attributes->release();
}

VornAttributeSet_I* SimPlugin::getAttributesRetained()
{
    m_attributes->retain();
    return m_attributes;
}

VornResultType SimPlugin::getInterface (const char* name, void** out)
{
    if (out == nullptr)
        return VornResult_InvalidArgument;
    if (name != nullptr && (std::strcmp (name, VORN_IID_PLUGIN) == 0 || std::strcmp (name, VORN_IID_OBJECT) == 0))
    {
        retain();
        *out = std::strcmp (name, VORN_IID_PLUGIN) == 0 ? static_cast<void*> (static_cast<VornPlugin_I*> (this))
                                                        : static_cast<void*> (static_cast<VornObject_I*> (this));
        return VornResult_Success;
    }
    *out = nullptr;
    return VornResult_UnknownInterface;
}

int SimPlugin::release()
{
    const int n = --m_count;
    if (n == 0)
        delete this;
    return n;
}

VornResultType SimPlugin::start()
{
    std::lock_guard<std::mutex> lock (m_threadLock);
    if (m_thread.joinable() || m_closed)
        return VornResult_Success;
    m_stopThread = false;
    m_thread = std::thread ([this] {
        // Named after its library (at most 15 characters), so that a look at the process's
        // threads tells the simulator's apart from the program's.
        ::pthread_setname_np (::pthread_self(), std::string (m_family.libraryName).substr (0, 15).c_str());
        // An idle plug-in sleeps until its folder changes; the poll interval counts only
        // while something waits for time.
        while (! m_stopThread)
        {
            try
            {
                scan();
            }
            catch (const std::exception&)
            {
                // Memory that ran out (under an address-space limit) must not end the program
                // that loaded us: the folder is looked at again after a poll interval.
                m_lookAgain = true;
            }
            if (m_stopThread)
                break;
            // Set before the check: a service call's look after it wakes the wait.
            m_threadWaitsForChange = true;
            const bool timed = needsTimedLook() || m_lookAgain;
            m_threadWaitsForChange = ! timed;
            m_watch->wait (timed ? pollMs() : -1);
            m_threadWaitsForChange = false;
        }
    });
    return VornResult_Success;
}

VornResultType SimPlugin::stop()
{
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock (m_threadLock);
        m_stopThread = true;
        thread = std::move (m_thread);
    }
    m_watch->wake();
    if (thread.joinable())
        thread.join();
    return VornResult_Success;
}

VornResultType SimPlugin::getPluginAttributes (VornAttributeSet_I** out)
{
    if (out == nullptr)
        return VornResult_InvalidArgument;
    *out = getAttributesRetained();
    return VornResult_Success;
}

VornResultType SimPlugin::service()
{
    // While the plug-in's own thread sleeps until the folder changes, that thread looks as
    // soon as something arrives: a look here would only read the empty watch again, ten
    // times a second.
    if (! m_threadWaitsForChange)
        scan();
    return VornResult_Success;
}

bool SimPlugin::ownsProduct (const std::string& product) const
{
    const std::string p = lower (product);
    return std::find (m_family.productNames.begin(), m_family.productNames.end(), p) != m_family.productNames.end();
}

void SimPlugin::notify (VornObject_I* device, int event, VornAttributeSet_I* info)
{
    if (trace())
        std::fprintf (stderr, "[%s] device event %d for %p\n", m_family.libraryName, event, (void*) device);
    if (m_services != nullptr)
    {
        m_services->deviceEventNotify (device, event, info);
        return;
    }
    if (! carriesReferences (event))
        return;
    if (device != nullptr)
        device->release();
    if (info != nullptr)
        info->release();
}

bool SimPlugin::needsTimedLook()
{
    std::lock_guard<std::recursive_mutex> lock (m_scanLock);
    if (! m_watch->isWatching() || ! m_unsettled.empty())
        return true;
    for (const auto& [name, slot] : m_slots)
        if (slot.device != nullptr)
            return true;
    return false;
}

void SimPlugin::scan()
{
    const CpuLedgerEntry ledger;
    std::lock_guard<std::recursive_mutex> lock (m_scanLock);
    if (m_closed || m_folder.empty())
        return;
    // Taken first: a change that comes during this look is seen by the next one.
    const bool again = m_lookAgain.exchange (false);
    if (! m_watch->takeChange() && ! needsTimedLook() && ! again)
        return;

    // What is in the folder now.
    std::map<std::string, Stamp> present;
    std::error_code ec;
    for (fs::directory_iterator it (m_folder, ec), end; ! ec && it != end; it.increment (ec))
    {
        std::error_code fileError;
        if (! it->is_regular_file (fileError) || it->path().extension() != ".json" || isTemporaryName (it->path()))
            continue;
        Stamp stamp;
        if (Stamp::of (it->path(), stamp))
            present[it->path().filename().string()] = stamp;
    }

    // Removed (or rewritten) files: the device goes.
    for (auto it = m_slots.begin(); it != m_slots.end();)
    {
        auto found = present.find (it->first);
        if (found != present.end() && found->second == it->second.stamp)
        {
            ++it;
            continue;
        }
        removeDevice (it->second);
        it = m_slots.erase (it);
    }

    // New or changed files are read once their stamp has held for a poll interval: a file
    // still being copied in is neither attached half-written nor attached twice.
    for (auto it = m_unsettled.begin(); it != m_unsettled.end();)
        it = present.count (it->first) == 0 ? m_unsettled.erase (it) : std::next (it);
    const auto now = std::chrono::steady_clock::now();
    for (const auto& [name, stamp] : present)
    {
        if (m_slots.count (name) != 0)
            continue;
        auto seen = m_unsettled.find (name);
        if (seen == m_unsettled.end() || seen->second.stamp != stamp)
        {
            m_unsettled[name] = { stamp, now };
            continue;
        }
        if (now - seen->second.since < std::chrono::milliseconds (pollMs()))
            continue;
        m_unsettled.erase (seen);
        takeUp (name, stamp);
    }

    // A look from the service call may leave work that waits for time (a file settling, a
    // device attached): the thread must not sleep through it.
    if (m_threadWaitsForChange && needsTimedLook())
        m_watch->wake();

    // Timed work of the attached devices.
    for (auto& [name, slot] : m_slots)
    {
        if (slot.device == nullptr)
            continue;
        for (const auto& due : slot.device->takeDueEvents())
        {
            if (due.detach)
            {
                // The device went away by itself: removed until its file changes (the slot
                // keeps the file's stamp, so the same file is not read again).
                if (trace())
                    std::fprintf (stderr, "[%s] %s dropped off\n", m_family.libraryName, name.c_str());
                removeDevice (slot);
                break;
            }
            VornObject_I* object = static_cast<VornDevice_I*> (slot.device);
            // The receiver of an attach or removal event takes no info set: only the error
            // event hands one over, and for the other events it stays the plug-in's.
            const bool handsOver = carriesReferences (due.event);
            const bool takesInfo = due.event != VornDeviceEvent_Attached && due.event != VornDeviceEvent_Removed;
            VornAttributeSet_I* info = nullptr;
            if (takesInfo && due.info.isObject())
            {
                auto* set = new VornPluginCommon::VornAttributeSet();
                for (const auto& key : due.info.getMemberNames())
                    setTypedValue (*set, key, due.info[key]);
                info = set;
            }
            // Only the events whose receiver releases the device get a reference.
            if (handsOver)
                object->retain();
            notify (object, due.event, info);
            if (! handsOver && info != nullptr)
                info->release();
        }
    }
}

void SimPlugin::removeDevice (Slot& slot)
{
    SimDevice* device = slot.device;
    if (device == nullptr)
        return;
    slot.device = nullptr;
    VornObject_I* object = static_cast<VornDevice_I*> (device);
    object->retain();  // the reference the event hands to the receiver
    // The program hears of the removal before the device's running command ends as
    // cancelled: a command that failed because its device went finds the device gone, as it
    // does with a band pulled out, whatever the threads' timing.
    notify (object, VornDeviceEvent_Removed, nullptr);
    device->shutdown();
    object->release();  // the plug-in's own
}

bool SimPlugin::Stamp::of (const fs::path& file, Stamp& stamp)
{
    std::error_code error;
    stamp.modified = (int64_t) fs::last_write_time (file, error).time_since_epoch().count();
    if (! error)
        stamp.size = fs::file_size (file, error);
    return ! error;
}

void SimPlugin::takeUp (const std::string& name, const Stamp& stamp)
{
    Slot slot;
    slot.stamp = stamp;
    // Every plug-in looks at every file, so the others' files are only scanned for their
    // product: a band's weeks of samples are parsed once, by the plug-in that owns them.
    std::string text, product, error;
    const bool read = readTextFile (m_folder + name, text);
    // The stamp the file settled with may be older than the bytes read: a writer held up in the
    // middle of its write on a loaded machine can finish between the last look and the read.
    // Kept under the older stamp, the device would be taken for a rewritten file at the next
    // look, removed (its running command cancelled) and attached again as another device.
    Stamp current;
    if (! Stamp::of (m_folder + name, current))
        return;  // gone: the next look forgets it
    if (current != stamp)
    {
        m_unsettled[name] = { current, std::chrono::steady_clock::now() };
        return;
    }
    if (! read)
        error = "cannot open " + m_folder + name;
    else if (! scanProduct (text, product) || ! ownsProduct (product))
    {
        m_slots[name] = slot;
        return;
    }
    Json::Value scenario;
    if (! error.empty() || ! parseJson (text, scenario, error))
    {
        if (trace())
            std::fprintf (stderr, "[%s] %s: %s\n", m_family.libraryName, name.c_str(), error.c_str());
        m_slots[name] = slot;  // read again when the file changes
        return;
    }
    text = std::string();
    if (! scenario.isObject() || ! scenario["product"].isString() || ! ownsProduct (scenario["product"].asString()))
    {
        m_slots[name] = slot;
        return;
    }
    SimDevice* device = nullptr;
    try
    {
        device = new SimDevice (std::move (scenario), m_folder + name);
    }
    catch (const std::exception& e)
    {
        // A value of the wrong type in well-formed JSON: refused like any bad scenario.
        std::fprintf (stderr, "[%s] scenario %s refused: %s\n", m_family.libraryName, name.c_str(), e.what());
        m_slots[name] = slot;
        return;
    }
    if (! device->isValid())
    {
        std::fprintf (stderr, "[%s] scenario %s refused: %s\n", m_family.libraryName, name.c_str(), device->getError().c_str());
        static_cast<VornDevice_I*> (device)->release();
        m_slots[name] = slot;
        return;
    }
    slot.device = device;
    m_slots[name] = slot;
    VornObject_I* object = static_cast<VornDevice_I*> (device);
    object->retain();  // passes to the receiver with the attach event
    notify (object, VornDeviceEvent_Attached, nullptr);
}

void SimPlugin::close()
{
    {
        std::lock_guard<std::mutex> lock (m_threadLock);
        m_closed = true;  // no watcher thread starts after this
    }
    stop();
    std::lock_guard<std::recursive_mutex> lock (m_scanLock);
    for (auto& [name, slot] : m_slots)
        if (slot.device != nullptr)
        {
            slot.device->shutdown();
            static_cast<VornDevice_I*> (slot.device)->release();
        }
    m_slots.clear();
    m_unsettled.clear();
}

VornResultType openPlugin (SimPlugin*& slot, const Family& family, VornServices_I* services, void** plugin)
{
    if (slot != nullptr)
        closePlugin (slot);
    slot = new SimPlugin (family, services);  // the library's own reference
    if (plugin != nullptr)
    {
        slot->retain();  // handed out: the program releases it
        *plugin = static_cast<VornPlugin_I*> (slot);
    }
    return VornResult_Success;
}

VornResultType closePlugin (SimPlugin*& slot)
{
    if (slot == nullptr)
        return VornResult_Success;
    slot->close();
    slot->release();
    slot = nullptr;
    return VornResult_Success;
}

VornResultType getPluginAttributes (SimPlugin* slot, VornAttributeSet_I** out)
{
    if (out == nullptr)
        return VornResult_InvalidArgument;
    if (slot == nullptr)
    {
        *out = nullptr;
        return VornResult_NotFound;
    }
    *out = slot->getAttributesRetained();
    return VornResult_Success;
}
} // namespace VornSim
