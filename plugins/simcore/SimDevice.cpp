/*
 * Plays one device from a JSON scenario: attribute writes are stamped and recorded, and commands
 * are answered from the scenario's "commands". Delayed changes and events wait in m_timed until
 * takeDueEvents() applies the changes and returns the events. doCommand() works on the calling
 * thread or on one worker thread, and both reach runAction() through perform(). m_lock guards the
 * queue, the write stamps, the samples and the worker handle; the setters lock it themselves, so
 * no device attribute may be written while it is held. shutdown() sets m_cancelled, which ends the
 * sleeps and waits of running commands.
 */
#include "SimDevice.h"
#include "SimActions.h"

#include "CpuLedgerEntry.h"

#include "SimFirmware.h"
#include "SimValues.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <pthread.h>

namespace VornSim
{
using VornPluginCommon::VornAttributeSet;
namespace fs = std::filesystem;
namespace
{
/** One sample record of "workout.raw": little-endian time, steps, kinex. */
constexpr char kRawMagic[4] = { 'V', 'S', 'R', '1' };
// The first offset and the count take four bytes each after the four of the magic, so a block of 3
// samples is 12 + 3 * 8 = 36 bytes long.
constexpr size_t kRawHeader = 12;  // magic, first offset, count
constexpr size_t kRawRecord = 8;   // uint32 time, uint16 steps, uint16 kinex

uint32_t getU32 (const std::string& in, size_t at)
{
    // Each byte passes through unsigned char, because plain char may be signed and a byte of 0x80
    // or more would then fill the upper bits with ones. The bytes 10 0E 00 00 give 0x0E10 = 3600.
    // Nothing checks the bounds here: the caller must know that four bytes follow.
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= (uint32_t) (unsigned char) in[at + (size_t) i] << (8 * i);
    return v;
}

uint16_t getU16 (const std::string& in, size_t at)
{
    return (uint16_t) ((unsigned char) in[at] | ((unsigned char) in[at + 1] << 8));
}

// The byte past the text is there to be read, since c_str() ends in a zero: a text of 3 characters
// is stored as 4 bytes.
void setBinaryText (VornAttributeSet_I& set, const char* name, const std::string& text)
{
    // Binary value holding the text and its terminating zero.
    set.setAttributeFromBinary (name, text.c_str(), (unsigned int) text.size() + 1, VornAccess_All);
}

void setError (VornAttributeSet& result, int code, const std::string& reason)
{
    VornAttributeSet_I& set = result;
    set.setAttributeFromSInteger ("error.code", code, VornAccess_All);
    set.setAttributeFromText ("error.reason", reason.c_str(), VornAccess_All);
}

/** The result of an upgrade whose image the device will not take (a real device checks the
    header before it erases anything). */
constexpr VornResultType kImageRefused = 4;
/** The result of a command that was cut off: the device went away or was shut down. */
constexpr VornResultType kCancelled = 6;
/** The result of a failing install when the scenario names none. */
constexpr VornResultType kInstallFailed = 9;

/** The attributes that hold the version of each image type, unless the scenario gives its own
    table ("firmwareKeys"): the keys the program reads. */
std::vector<std::string> versionKeysOf (const Json::Value& answer, const std::string& type)
{
    // A scenario's own table replaces the built-in one as a whole: a type it does not list yields
    // no keys, and actionUpgrade() then refuses the image. An entry may be a single text or a list
    // of texts.
    const Json::Value& table = answer["firmwareKeys"];
    if (table.isObject())
    {
        const Json::Value& keys = table[type];
        std::vector<std::string> out;
        if (keys.isString())
            out.push_back (keys.asString());
        else
            for (const auto& key : keys)
                out.push_back (key.asString());
        return out;
    }
    if (type == "main")
        return { "device.firmware.version" };
    if (type == "net")
        return { "device.vn.firmware.version" };
    if (type == "sensor")
        return { "device.sensor.1.version", "device.sensor.2.version" };
    return {};
}
} // namespace

SimDevice::SimDevice (Json::Value parsed, const std::string& sourceFile)
    : m_sourceFile (sourceFile), m_scenario (std::move (parsed))
{
    const Json::Value& scenario = m_scenario;
    // A scenario rejected here leaves the constructor with m_error set and before m_valid is, and
    // nothing has been scheduled yet.
    if (! scenario.isObject() || ! scenario["product"].isString() || ! scenario["serialNumber"].isString())
    {
        m_error = "a scenario needs the texts \"product\" and \"serialNumber\"";
        return;
    }
    m_product = scenario["product"].asString();
    m_commitDelayMs = scenario.get ("commitDelayMs", 0).asInt();

    if (scenario["activity"].isObject())
    {
        // The samples move from the JSON tree into plain int vectors, which take far less room.
        // Each array is removed only after its loop, because samples refers into the tree until
        // then.
        Json::Value& activity = m_scenario["activity"];
        m_sampleStart = activity.get ("startTime", 0).asInt64();
        m_sampleInterval = activity.get ("intervalSeconds", 60).asInt();
        for (const char* key : { "steps", "kinex" })
        {
            const Json::Value& samples = activity[key];
            auto& into = key[0] == 's' ? m_steps : m_kinex;
            into.reserve (samples.isArray() ? samples.size() : 0);
            for (const auto& v : samples)
                into.push_back (v.asInt());
            activity.removeMember (key);
        }
        // actionReadWorkouts() uses one index for both vectors, so they must be equally long. With
        // 3 steps and a single kinex value k the kinex become k, 0, 0; surplus kinex values are
        // cut off.
        m_kinex.resize (m_steps.size(), 0);
    }

    applyInitialAttributes();
    if (! m_error.empty())
        return;

    const int readyAfter = scenario.get ("readyAfterMs", 0).asInt();
    VornAttributeSet_I& self = *this;
    if (readyAfter > 0)
    {
        // With readyAfterMs 500 the device starts as "attaching", unless the scenario names a
        // state, and the first takeDueEvents() call at least 500 ms later makes it "ready". The
        // queue needs no lock yet, because no other thread knows the object during its
        // construction.
        if (! scenario["attributes"].isMember ("device.state"))
            self.setAttributeFromText ("device.state", "attaching", VornAccess_All);
        Timed t;
        t.due = Clock::now() + std::chrono::milliseconds (readyAfter);
        t.ready = true;
        m_timed.push_back (t);
    }
    else if (self.getAttributeType ("device.state") == VornDataType_None)
    {
        self.setAttributeFromText ("device.state", "ready", VornAccess_All);
    }
    scheduleEvents (scenario["events"]);
    m_valid = true;
    m_recording = true;  // from here on, writes are the program's or the device's own
}

SimDevice::~SimDevice() { shutdown(); }

void SimDevice::applyInitialAttributes (bool factory)
{
    VornAttributeSet_I& self = *this;
    // Calls through self reach this class's own setters, so these writes are stamped and logged
    // too; recordWrite() leaves them out until the constructor sets m_recording. Without a
    // "family" the product name takes its place.
    self.setAttributeFromText ("device.vendor.name", m_scenario.get ("vendor", "vorn").asCString(), VornAccess_All);
    self.setAttributeFromText ("device.family.name", m_scenario.get ("family", m_product).asCString(), VornAccess_All);
    self.setAttributeFromText ("device.product.name", m_product.c_str(), VornAccess_All);
    self.setAttributeFromText ("device.serialNumber", m_scenario["serialNumber"].asCString(), VornAccess_All);
    const Json::Value& attributes = m_scenario["attributes"];
    if (! attributes.isNull() && ! attributes.isObject())
    {
        m_error = "\"attributes\" must be an object";
        return;
    }
    // A factory restore clears the member's data; the firmware it runs (its versions and
    // whether it sits in its boot block) stays as the last install left it.
    const auto keptByRestore = [] (const std::string& name) {
        // Names are skipped for two different reasons. The "athlete.", "staged." and band-name
        // values were just cleared by "restoreDefaults" and must not come back from the scenario,
        // while the version and boot-block values must keep what an install wrote. Comparing rfind
        // (prefix, 0) with 0 tests whether the name starts with the prefix.
        return name.rfind ("athlete.", 0) == 0 || name.rfind ("staged.", 0) == 0 || name == "device.band-name"
               || name.find ("version") != std::string::npos || name == "device.flag.inbootblock";
    };
    // A scenario without "attributes" has no member names and adds nothing. The first value that
    // cannot be set ends the loop, and the attributes before it stay written.
    for (const auto& name : attributes.getMemberNames())
        if (factory && keptByRestore (name))
            continue;
        else if (! setTypedValue (self, name, attributes[name]))
        {
            m_error = "attribute \"" + name + "\" has no valid value";
            return;
        }
}

void SimDevice::scheduleEvents (const Json::Value& events)
{
    if (! events.isArray())
        return;
    std::lock_guard<std::mutex> lock (m_lock);
    for (const auto& e : events)
    {
        Timed t;
        // Each delay counts from this call and not from the entry before it: entries with 100 and
        // 300 fall due after 100 and 300 ms, not after 100 and 400.
        t.due = Clock::now() + std::chrono::milliseconds (e.get ("afterMs", 0).asInt());
        // An "attributes" entry without "set" gets an empty object instead of null, because
        // takeDueEvents() recognises attribute changes by isObject(). Texts other than the three
        // tested first become numbers: "removed" is 0, "attached" is 1, the rest are 3. A number
        // is taken as it stands.
        const Json::Value& kind = e["event"];
        if (kind.isString() && kind.asString() == "ready")
            t.ready = true;
        else if (kind.isString() && kind.asString() == "dropped")
            t.event.detach = true;
        else if (kind.isString() && kind.asString() == "attributes")
            t.attributes = e.isMember ("set") ? e["set"] : Json::Value (Json::objectValue);
        else
        {
            t.event.event = kind.isString() ? (kind.asString() == "removed" ? 0 : kind.asString() == "attached" ? 1 : 3)
                                            : kind.asInt();
            t.event.info = e["info"];
        }
        m_timed.push_back (t);
    }
}

void SimDevice::setAttributesAfter (const Json::Value& attributes, int afterMs)
{
    // Without a delay the values are written at once on the calling thread, before m_lock is
    // taken, since the setters lock it themselves. A delayed change waits for the first
    // takeDueEvents() call after its time, so it can arrive later than afterMs.
    if (afterMs <= 0)
    {
        for (const auto& key : attributes.getMemberNames())
            setTypedValue (*this, key, attributes[key]);
        return;
    }
    Timed t;
    t.due = Clock::now() + std::chrono::milliseconds (afterMs);
    t.attributes = attributes;
    std::lock_guard<std::mutex> lock (m_lock);
    m_timed.push_back (t);
}

void SimDevice::requestDetach (int afterMs)
{
    // This only queues the removal: the caller of takeDueEvents() receives the event with detach
    // set and has to act on it. A negative delay counts as 0.
    Timed t;
    t.due = Clock::now() + std::chrono::milliseconds (std::max (0, afterMs));
    t.event.event = VornDeviceEvent_Removed;
    t.event.detach = true;
    std::lock_guard<std::mutex> lock (m_lock);
    m_timed.push_back (t);
}

void SimDevice::waitForShutdown()
{
    std::unique_lock<std::mutex> lock (m_lock);
    // shutdown() sets the flag under this same mutex, so its wake-up cannot fall between the test
    // and the sleep. On a device already shut down the call returns at once.
    m_wake.wait (lock, [this] { return m_cancelled; });
}

std::vector<DueEvent> SimDevice::takeDueEvents()
{
    std::vector<DueEvent> events;
    // Due entries are sorted out under the lock and applied after it is released. Writing an
    // attribute inside the locked block would make noteWrite() lock the same mutex a second time
    // on this thread.
    std::vector<Json::Value> changes;
    bool ready = false;
    {
        std::lock_guard<std::mutex> lock (m_lock);
        const auto now = Clock::now();
        for (auto it = m_timed.begin(); it != m_timed.end();)
        {
            if (it->due > now)
            {
                ++it;
                continue;
            }
            if (it->ready)
                ready = true;
            else if (it->attributes.isObject())
                changes.push_back (it->attributes);
            else
                events.push_back (it->event);
            it = m_timed.erase (it);
        }
    }
    // The "ready" state is written first, so a "device.state" among the attribute changes due in
    // the same call has the last word.
    if (ready)
        static_cast<VornAttributeSet_I&> (*this).setAttributeFromText ("device.state", "ready", VornAccess_All);
    for (const auto& attributes : changes)
        setAttributesAfter (attributes, 0);
    return events;
}

void SimDevice::shutdown()
{
    // The plug-in's thread may call this while the program's device thread is in doCommand:
    // the worker handle changes hands only under the lock and is joined outside it.
    std::thread worker;
    {
        std::lock_guard<std::mutex> lock (m_lock);
        m_cancelled = true;
        // The move leaves m_worker empty, so a second call, such as the destructor's after an
        // earlier shutdown, finds nothing to join.
        worker = std::move (m_worker);
    }
    m_wake.notify_all();
    if (worker.joinable())
    {
        // The worker holds a reference to the device, so its own release() can be the one that
        // destroys it, and the destructor then calls this on the worker thread. A thread cannot
        // join itself; detached, it simply runs to its end.
        if (worker.get_id() == std::this_thread::get_id())
            worker.detach();
        else
            worker.join();
    }
}

bool SimDevice::sleepFor (int ms)
{
    std::unique_lock<std::mutex> lock (m_lock);
    // The result is false once the device is shut down, whether before or during the sleep, and
    // callers must then give up their work. With 0 ms this is a mere check of the flag. The
    // predicate keeps a spurious wake-up from ending the sleep early.
    if (ms > 0)
        m_wake.wait_for (lock, std::chrono::milliseconds (ms), [this] { return m_cancelled; });
    return ! m_cancelled;
}

VornResultType SimDevice::getInterface (const char* name, void** out)
{
    if (out == nullptr)
        return VornResult_InvalidArgument;
    if (name != nullptr)
    {
        // The base classes can lie at different addresses within the object, and void* forgets
        // which one it points to. The cast therefore has to name exactly the interface that was
        // asked for.
        void* p = nullptr;
        if (std::strcmp (name, VORN_IID_DEVICE) == 0)
            p = static_cast<VornDevice_I*> (this);
        else if (std::strcmp (name, VORN_IID_ATTRIBUTE_SET) == 0)
            p = static_cast<VornAttributeSet_I*> (this);
        else if (std::strcmp (name, VORN_IID_OBJECT) == 0)
            p = static_cast<VornObject_I*> (this);
        if (p != nullptr)
        {
            // The caller receives a reference of its own and has to release it. For an unknown or
            // null name no reference is taken and *out becomes null.
            retain();
            *out = p;
            return VornResult_Success;
        }
    }
    *out = nullptr;
    return VornResult_UnknownInterface;
}

// ---- attribute writes ------------------------------------------------------------------

void SimDevice::noteWrite (const char* name)
{
    if (name == nullptr)
        return;
    std::lock_guard<std::mutex> lock (m_lock);
    // Restarts the wait that isCommitted() measures. The setters call this before the value
    // changes, so whoever reads the new value does not find the stamp of an older write beside it.
    m_writes[name] = Clock::now();
}

void SimDevice::logWrite (const char* name, const std::string& value)
{
    const char* path = std::getenv ("LINKORA_SIM_WRITE_LOG");
    if (path == nullptr || *path == 0 || name == nullptr)
        return;
    std::lock_guard<std::mutex> lock (m_lock);
    // The file is opened for appending and closed again after each line, so a line can be read as
    // soon as the write is over, and several devices can add to the same file.
    if (FILE* file = std::fopen (path, "a"))
    {
        std::fprintf (file, "%s\t%s\t%s\n", m_product.c_str(), name, value.c_str());
        std::fclose (file);
    }
}

void SimDevice::recordWrite (const char* name)
{
    // What was written to the device, with the values it holds now, where a test can read it
    // back: "written/<scenario file>" beside the scenario (a folder the plug-ins never scan).
    if (name == nullptr || m_sourceFile.empty() || ! m_recording)
        return;
    // Held up to the rename, because each call writes the same temporary file and two writers
    // would mix their texts.
    std::lock_guard<std::mutex> lock (m_recordLock);
    if (std::find (m_recorded.begin(), m_recorded.end(), name) == m_recorded.end())
        m_recorded.push_back (name);
    // The record is built anew from the names written so far and the values held now. Two writes
    // to one attribute therefore leave one entry, with the later value.
    Json::Value record (Json::objectValue);
    for (const auto& key : m_recorded)
        record[key] = getTypedValue (*this, key.c_str());
    std::error_code ec;
    const fs::path source (m_sourceFile);
    const fs::path folder = source.parent_path() / "written";
    fs::create_directories (folder, ec);
    const fs::path target = folder / source.filename();
    const fs::path temporary = folder / ("." + source.filename().string() + ".part");
    if (FILE* f = std::fopen (temporary.string().c_str(), "wb"))
    {
        const std::string text = writeJson (record);
        const bool written = std::fwrite (text.data(), 1, text.size(), f) == text.size();
        std::fclose (f);
        // The rename replaces the target in one step, so a reader finds the previous record or the
        // complete new one. After a short write the previous record stays. Errors go into ec and
        // are dropped: a folder that cannot be written does not make the attribute write fail.
        if (written)
            fs::rename (temporary, target, ec);
    }
}

VornResultType SimDevice::setAttributeFromText (const char* name, const char* value, VornAccessType access)
{
    // The typed setters share one order: stamp, log, write, record. The stamp has to come before
    // the write, and the record after it because it reads the values back. Log and record are made
    // even if the base class refuses the value, whose result is what the caller gets.
    noteWrite (name);
    logWrite (name, value != nullptr ? value : "");
    const VornResultType written = VornAttributeSet::setAttributeFromText (name, value, true, access);
    recordWrite (name);
    return written;
}
VornResultType SimDevice::setAttributeFromBoolean (const char* name, bool value, VornAccessType access)
{
    noteWrite (name);
    logWrite (name, value ? "true" : "false");
    const VornResultType written = VornAttributeSet::setAttributeFromBoolean (name, value, true, access);
    recordWrite (name);
    // Reactions follow accepted writes only. They put events into the queue, so no answer of the
    // device is written inside the program's own call.
    if (written == VornResult_Success)
        reactToBooleanWrite (name, value);
    return written;
}
VornResultType SimDevice::setAttributeFromSInteger (const char* name, int value, VornAccessType access)
{
    noteWrite (name);
    logWrite (name, std::to_string (value));
    const VornResultType written = VornAttributeSet::setAttributeFromSInteger (name, value, true, access);
    recordWrite (name);
    return written;
}
VornResultType SimDevice::setAttributeFromS64Integer (const char* name, int64_t value, VornAccessType access)
{
    noteWrite (name);
    logWrite (name, std::to_string (value));
    const VornResultType written = VornAttributeSet::setAttributeFromS64Integer (name, value, true, access);
    recordWrite (name);
    return written;
}
VornResultType SimDevice::setAttributeFromUInteger (const char* name, unsigned int value, VornAccessType access)
{
    noteWrite (name);
    logWrite (name, std::to_string (value));
    const VornResultType written = VornAttributeSet::setAttributeFromUInteger (name, value, true, access);
    recordWrite (name);
    if (written == VornResult_Success)
        reactToUIntegerWrite (name, value);
    return written;
}
VornResultType SimDevice::setAttributeFromReal (const char* name, double value, VornAccessType access)
{
    noteWrite (name);
    char real[32];
    // Nine significant digits are kept: 1234567.891 is logged as 1234567.89. Even with a sign and
    // a three-digit exponent such a text fits the buffer easily.
    std::snprintf (real, sizeof real, "%.9g", value);
    logWrite (name, real);
    const VornResultType written = VornAttributeSet::setAttributeFromReal (name, value, true, access);
    recordWrite (name);
    return written;
}
VornResultType SimDevice::setAttributeFromBinary (const char* name, const char* data, unsigned int size, VornAccessType access)
{
    // Binary values are stamped and recorded but not logged. Other methods here pass null with
    // size 0 to take an attribute away, and that goes through the same steps.
    noteWrite (name);
    const VornResultType written = VornAttributeSet::setAttributeFromBinary (name, data, size, true, access);
    recordWrite (name);
    if (written == VornResult_Success)
        reactToBinaryWrite (name);
    return written;
}

VornResultType SimDevice::isCommitted (const char* key, bool* committed)
{
    if (key == nullptr || committed == nullptr)
        return VornResult_InvalidArgument;
    // With commitDelayMs 200, a key written at 1000 ms counts as uncommitted up to 1199 and as
    // committed from 1200 on; another write starts the wait again. A key that was not written at
    // all is committed.
    std::lock_guard<std::mutex> lock (m_lock);
    auto it = m_writes.find (key);
    *committed = it == m_writes.end() || Clock::now() - it->second >= std::chrono::milliseconds (m_commitDelayMs);
    return VornResult_Success;
}

// An asynchronous command counts from its start until its last report has returned, so the device
// can still be busy when m_asyncRunning is already false.
bool SimDevice::isBusy() { return m_commandsRunning.load() > 0; }

// ---- commands --------------------------------------------------------------------------

VornResultType SimDevice::doCommand (const char* command, VornAttributeSet_I* input, VornAttributeSet_I** result,
                                     VornCommandProgressListener_I* listener)
{
    const CpuLedgerEntry ledger;
    // Cleared first, because the asynchronous path hands its result set to the listener and leaves
    // this pointer as it is: the caller then finds null and not a leftover value.
    if (result != nullptr)
        *result = nullptr;
    const std::string name = command != nullptr ? command : "";
    const Json::Value& commands = m_scenario["commands"];
    // Copied, since an asynchronous command still reads it after this call has returned. A command
    // the scenario lacks gives a null value, which the isObject() test below answers as unknown.
    const Json::Value answer = commands.isObject() && commands.isMember (name) ? commands[name] : Json::Value();

    auto* resultSet = new VornAttributeSet();
    // Ends the paths that answer directly. The call owns a reference to the input and to the
    // listener and gives both back here; the result set goes to the caller, or is released if
    // nobody asked for it. Once a worker has started, the worker releases those references
    // instead, so finish must not run on that path.
    auto finish = [&] (VornResultType code) {
        if (input != nullptr)
            input->release();
        if (listener != nullptr)
            listener->release();
        if (result != nullptr)
            *result = resultSet;
        else
            resultSet->release();
        return code;
    };
    auto refuseWhileAsyncRuns = [&] {
        setError (*resultSet, 6, "device busy: command '" + name + "' refused while an asynchronous command runs");
        return finish (6);
    };

    // This looks at the flag without claiming it; two asynchronous starts that both get past are
    // told apart by the exchange further down. As the first test it also answers "busy" for a
    // command the scenario does not know.
    if (m_asyncRunning.load())
        return refuseWhileAsyncRuns();

    if (! answer.isObject())
    {
        setError (*resultSet, VornResult_UnknownCommand,
                  "unknown command '" + name + "' (not in the scenario of " + m_product + ")");
        return finish (VornResult_UnknownCommand);
    }

    bool async = false;
    int delayMs = 0, stepMs = 50;
    unsigned steps = 0, genericSteps = 0;
    try
    {
        async = answer.get ("async", false).asBool();
        delayMs = answer.get ("delayMs", 0).asInt();
        // Without "progressSteps" an asynchronous command reports 4 steps and a synchronous one
        // none. actionUpgrade() works out the same default for itself, so the two must be changed
        // together.
        steps = answer.get ("progressSteps", async ? 4 : 0).asUInt();
        stepMs = answer.get ("progressStepMs", 50).asInt();
        // An install reports its own steps: it can fail, stall or drop off between them.
        const bool actionReportsSteps = answer["action"].isString() && answer["action"].asString() == "upgrade";
        genericSteps = actionReportsSteps ? 0 : steps;
        // A device unplugged while the command runs: it never answers.
        if (answer.isMember ("dropAfterMs"))
            requestDetach (answer["dropAfterMs"].asInt());
    }
    catch (const std::exception& e)
    {
        // Nothing may be thrown across the boundary: a mistyped answer is a failed command.
        setError (*resultSet, 2, "scenario error in command '" + name + "': " + e.what());
        return finish (2);
    }

    if (! async)
    {
        // Delay and steps come before the work itself: a delayMs of 100 and 3 steps of 50 ms lead
        // to perform() after about 250 ms. A shutdown during one of the sleeps gives code 6, and
        // perform() is then skipped, so none of the command's effects reach the device.
        ++m_commandsRunning;
        auto progress = [listener] (unsigned current, unsigned total) {
            if (listener != nullptr)
                listener->progress (VornResult_Async, current, total, nullptr);
        };
        VornResultType code = VornResult_Success;
        if (! sleepFor (delayMs))
            code = 6, setError (*resultSet, 6, "command '" + name + "' cancelled");
        for (unsigned i = 1; code == VornResult_Success && i <= genericSteps; ++i)
        {
            if (! sleepFor (stepMs))
                code = 6, setError (*resultSet, 6, "command '" + name + "' cancelled");
            else
                progress (i, steps);
        }
        if (code == VornResult_Success)
            code = perform (name, answer, input, *resultSet, progress);
        --m_commandsRunning;
        return finish (code);
    }

    // Asynchronous: answer 11 now; report the steps and the end through the listener. The
    // worker handle is taken and stored by one start at a time, so a still-running thread
    // is never overwritten.
    std::lock_guard<std::mutex> starting (m_workerLock);
    // The exchange tests and claims the flag in one step, so a start that finds it already set is
    // refused. The refusal must leave the flag alone, as it belongs to the command that is
    // running.
    if (m_asyncRunning.exchange (true))
        return refuseWhileAsyncRuns();
    ++m_commandsRunning;
    // This set was meant for a direct answer. The worker fills a set of its own, which the
    // listener receives with the last report.
    resultSet->release();
    std::thread previous;
    {
        std::lock_guard<std::mutex> lock (m_lock);
        previous = std::move (m_worker);
    }
    // The worker clears m_asyncRunning before its last report, so the old thread may still be
    // inside that report. Its handle needs the join even if it has finished: assigning to a
    // std::thread that is still joinable ends the process.
    if (previous.joinable())
    {
        m_waitingForPrevious = true;
        previous.join();  // the previous asynchronous command has made its last report
        m_waitingForPrevious = false;
    }
    retain();              // the worker's reference to this device
    // The captures are copies, because the locals of doCommand() are gone while the thread runs.
    // The device itself is kept alive by the reference taken just above, which has to be taken
    // before the thread starts.
    std::thread worker ([this, name, answer, input, listener, delayMs, steps, genericSteps, stepMs] {
        const CpuLedgerEntry workerLedger;
        ::pthread_setname_np (::pthread_self(), "sim command");
        auto* endSet = new VornAttributeSet();
        unsigned done = 0;  // the last step reported, for the end report of a command cut short
        auto progress = [listener, &done] (unsigned current, unsigned total) {
            done = current;
            if (listener != nullptr)
                listener->progress (VornResult_Async, current, total, nullptr);
        };
        VornResultType code = VornResult_Success;
        bool cancelled = ! sleepFor (delayMs);
        for (unsigned i = 1; ! cancelled && i <= genericSteps; ++i)
        {
            cancelled = ! sleepFor (stepMs);
            if (! cancelled)
                progress (i, steps);
        }
        if (cancelled)
        {
            code = 6;
            setError (*endSet, 6, "command '" + name + "' cancelled");
        }
        else
        {
            code = perform (name, answer, input, *endSet, progress);
        }
        // The command has ended: a new one may start once the listener has heard it, but the
        // device stays busy until that last report is over.
        m_asyncRunning = false;
        // A command cut off after 2 of 4 steps ends with code 6 and the report 2 of 4, a
        // successful one with 4 of 4. Without a listener nobody takes the end set, so it is
        // released here.
        if (listener != nullptr)
            listener->progress (code, code == VornResult_Success ? steps : done, steps, endSet);  // the listener takes the set
        else
            endSet->release();
        --m_commandsRunning;
        if (listener != nullptr)
            listener->release();
        if (input != nullptr)
            input->release();
        // This has to stay the last statement. It may drop the final reference, and the destructor
        // then runs on this very thread, after which no member may be touched.
        release();
    });
    {
        // Stored under m_lock because shutdown() may take the handle from another thread at the
        // same moment.
        std::lock_guard<std::mutex> lock (m_lock);
        m_worker = std::move (worker);
    }
    return VornResult_Async;
}

VornResultType SimDevice::perform (const std::string& command, const Json::Value& answer, VornAttributeSet_I* input,
                                   VornAttributeSet& result, const std::function<void (unsigned, unsigned)>& progress)
{
    // Attributes written before an exception keep their new values: a failed command is not rolled
    // back.
    try
    {
        return performAnswer (command, answer, input, result, progress);
    }
    catch (const std::exception& e)
    {
        // Runs on the program's device thread or on the command's own thread: a mistyped
        // value in the scenario fails the command instead of ending the process.
        setError (result, 2, "scenario error in command '" + command + "': " + e.what());
        return 2;
    }
}

VornResultType SimDevice::performAnswer (const std::string& command, const Json::Value& answer, VornAttributeSet_I* input,
                                         VornAttributeSet& result, const std::function<void (unsigned, unsigned)>& progress)
{
    VornAttributeSet_I& self = *this;
    VornResultType code = answer.get ("result", 0).asInt();

    if (answer["action"].isString())
    {
        const VornResultType actionCode = runAction (answer["action"].asString(), answer, input, result, progress);
        // The scenario's "result" goes before the action's own code. If an action fails with 4,
        // the command answers 4, or 7 if the answer holds "result": 7. Either way the effects,
        // events and results below are left out. After a successful action they are applied even
        // when "result" names a failure.
        if (actionCode != VornResult_Success && ! answer.isMember ("result"))
            code = actionCode;
        if (actionCode != VornResult_Success)
            return code;
    }

    const Json::Value& effects = answer["effects"];
    if (effects.isObject())
        for (const auto& key : effects.getMemberNames())
        {
            // An effect is a value, or an object with "fromInput" that names the input attribute
            // to copy. Without an input, such an effect is passed over and the device keeps what
            // it had.
            const Json::Value& v = effects[key];
            if (v.isObject() && v.isMember ("fromInput"))
            {
                if (input != nullptr)
                    copyAttribute (*input, v["fromInput"].asCString(), self, key.c_str());
            }
            else
                setTypedValue (self, key, v);
        }
    // Removal follows the effects, so an attribute named in both ends up gone. A missing list is a
    // null value and gives no rounds.
    for (const auto& key : answer["removeAttributes"])
        self.setAttributeFromBinary (key.asCString(), nullptr, 0, VornAccess_All);
    scheduleEvents (answer["events"]);

    VornAttributeSet_I& out = result;
    const Json::Value& results = answer["results"];
    if (results.isObject())
        for (const auto& key : results.getMemberNames())
            setTypedValue (out, key, results[key]);
    // The error texts are set after "results" and replace entries of the same name there. A
    // failure without "error.reason" gets a general text, while the asynchronous code does not
    // count as a failure.
    if (answer.isMember ("error.code"))
        out.setAttributeFromSInteger ("error.code", answer["error.code"].asInt(), VornAccess_All);
    if (answer.isMember ("error.reason"))
        out.setAttributeFromText ("error.reason", answer["error.reason"].asCString(), VornAccess_All);
    else if (code != VornResult_Success && code != VornResult_Async)
        out.setAttributeFromText ("error.reason", ("command '" + command + "' failed").c_str(), VornAccess_All);
    return code;
}

namespace
{
/** The names of every attribute the device holds now. */
std::vector<std::string> attributeNames (VornAttributeSet_I& attributes)
{
    VornObjectIterator_I<VornAttribute_I>* it = nullptr;
    // The names are copied and the iterator is released before a caller removes anything, so no
    // iteration is open while the set changes. Each attribute that next() hands out has to be
    // released as well.
    std::vector<std::string> names;
    if (attributes.getAttributeIterator (&it) == VornResult_Success)
    {
        VornAttribute_I* a = nullptr;
        while (it->next (&a) == VornResult_Success)
        {
            names.emplace_back (a->getName());
            a->release();
        }
        it->release();
    }
    return names;
}
} // namespace

VornResultType SimDevice::runAction (const std::string& action, const Json::Value& answer, VornAttributeSet_I* input,
                                     VornAttributeSet& result, const std::function<void (unsigned, unsigned)>& progress)
{
    VornAttributeSet_I& self = *this;
    // The built-in names are tested before the registered ones, so an action registered under one
    // of them is not reached from here. A name found in neither place ends in code 2.
    if (action == "time")
    {
        // Only "time" is required. The two offsets are copied without a test, and the flag is set
        // last, once the clock values have been written.
        if (input == nullptr || input->getAttributeType ("time") == VornDataType_None)
        {
            setError (result, 2, "time: the input \"time\" is missing");
            return 2;
        }
        copyAttribute (*input, "time", self, "device.clock.time");
        copyAttribute (*input, "gmtOffset", self, "device.clock.gmtOffset");
        copyAttribute (*input, "dstOffset", self, "device.clock.dstOffset");
        self.setAttributeFromBoolean ("device.flags.timeset", true, VornAccess_All);
        return VornResult_Success;
    }
    if (action == "restoreDefaults")
    {
        // The clearing has to come before applyInitialAttributes(), which puts the scenario's
        // other values back, "workout." ones included. The imprint state and the "ready" state are
        // written after both steps, because the clearing would remove the first and a
        // "device.state" in the scenario would replace the second.
        for (const auto& n : attributeNames (self))
            if (n.rfind ("athlete.", 0) == 0 || n.rfind ("staged.", 0) == 0 || n.rfind ("workout.", 0) == 0)
                self.setAttributeFromBinary (n.c_str(), nullptr, 0, VornAccess_All);
        self.setAttributeFromBinary ("device.band-name", nullptr, 0, VornAccess_All);
        applyInitialAttributes (true);
        // Factory state: not imprinted.
        self.setAttributeFromUInteger ("athlete.1.imprint-state", 0, VornAccess_All);
        self.setAttributeFromText ("device.state", "ready", VornAccess_All);
        return VornResult_Success;
    }
    if (action == "upgrade")
        return actionUpgrade (answer, input, result, progress);
    if (action == "sampleQuery")
    {
        actionSampleQuery();
        return VornResult_Success;
    }
    if (action == "readWorkouts")
        return actionReadWorkouts (input, progress);
    if (action == "convertWorkouts")
        return actionConvertWorkouts (input, result);
    if (action == "syncFinished")
    {
        if (input != nullptr)
        {
            copyAttribute (*input, "lso", self, "sample.synced.lso");
            copyAttribute (*input, "lsts", self, "sample.synced.lsts");
        }
        return VornResult_Success;
    }
    if (action == "eepromErase")
    {
        // Five waits of 20 ms each, unless the scenario says otherwise, make about 100 ms. Nothing
        // is erased before the last of them, so a shutdown in between leaves samples and
        // attributes as they were.
        for (unsigned i = 1; i <= 5; ++i)
        {
            if (! sleepFor (answer.get ("eraseStepMs", 20).asInt()))
                return 6;
            progress (i, 5);
        }
        {
            std::lock_guard<std::mutex> lock (m_lock);
            m_steps.clear();
            m_kinex.clear();
        }
        self.setAttributeFromUInteger ("samples.storage.used", 0, VornAccess_All);
        self.setAttributeFromUInteger ("workout.storage.used", 0, VornAccess_All);
        self.setAttributeFromBinary ("workout.raw", nullptr, 0, VornAccess_All);
        return VornResult_Success;
    }
    if (action == "workoutDocuments")
    {
        actionWorkoutDocuments();
        return VornResult_Success;
    }
    if (action == "graphicsPack")
        return actionGraphicsPack (input, result);
    if (action == "activityDocuments")
    {
        actionActivityDocuments();
        return VornResult_Success;
    }
    if (action == "none")
        return VornResult_Success;
    if (action == "eraseWorkouts")
    {
        // A shoe-sensor unit's erase: its workouts go, its storage is empty, its links stay.
        for (const auto& n : attributeNames (self))
            if (n.rfind ("workout.", 0) == 0 && n.rfind ("workout.storage.", 0) != 0)
                self.setAttributeFromBinary (n.c_str(), nullptr, 0, VornAccess_All);
        // The loop above also removed "workout.count", which starts with "workout."; it is written
        // back as 0, so the program finds a count and not a missing value.
        self.setAttributeFromUInteger ("workout.count", 0, VornAccess_All);
        self.setAttributeFromUInteger ("workout.storage.used", 0, VornAccess_All);
        return VornResult_Success;
    }
    // Actions a family's plug-in adds (SimActions.h).
    if (const Action* extra = findAction (action))
        return (*extra) (ActionCall { self, m_scenario, answer, input, result, progress });
    setError (result, 2, "scenario error: unknown action '" + action + "'");
    return 2;
}

VornResultType SimDevice::actionUpgrade (const Json::Value& answer, VornAttributeSet_I* input, VornAttributeSet& result,
                                         const std::function<void (unsigned, unsigned)>& progress)
{
    VornAttributeSet_I& self = *this;
    // A non-empty image also proves that input is not null, and the reads from *input further down
    // rely on that.
    const std::string image = input != nullptr ? getBytes (*input, "device.firmware.image") : std::string();
    if (image.empty())
    {
        setError (result, 2, "upgrade: the input \"device.firmware.image\" is missing");
        return 2;
    }
    std::string type = getText (*input, "device.firmware.type");
    if (type.empty())
        type = "main";

    // What the install writes: the header's version into the type's version keys; for an image
    // without a header, the scenario's "versionByType" (a device that takes any bytes).
    Json::Value installs (Json::objectValue);
    FirmwareHeader header;
    std::string why;
    const Json::Value& byType = answer["versionByType"];
    // All refusals happen in this switch, before the attempt is counted and before an attribute of
    // the device changes. A refused image therefore uses up none of the scenario's failing
    // "attempts".
    switch (readFirmwareImage (image, header, why))
    {
        case FirmwareImageKind::damaged:
            setError (result, kImageRefused, "upgrade: image refused: " + why);
            return kImageRefused;
        case FirmwareImageKind::valid:
        {
            if (header.type != type)
            {
                setError (result, kImageRefused, "upgrade: image refused: it is a '" + header.type + "' image, not '" + type + "'");
                return kImageRefused;
            }
            const auto keys = versionKeysOf (answer, type);
            if (keys.empty())
            {
                setError (result, kImageRefused, "upgrade: image refused: this device takes no '" + type + "' images");
                return kImageRefused;
            }
            // A type can have several keys: without a table of the scenario's own, a "sensor"
            // image writes the same version under "device.sensor.1.version" and
            // "device.sensor.2.version". Each value is kept as an object with "text", the form in
            // which it is later handed to setTypedValue().
            for (const auto& key : keys)
                installs[key]["text"] = header.version;
            break;
        }
        case FirmwareImageKind::foreign:
            if (! byType.isObject() || ! byType[type].isObject())
            {
                setError (result, kImageRefused, "upgrade: image refused: not a '" + type + "' firmware image for this device");
                return kImageRefused;
            }
            installs = byType[type];
            break;
    }

    unsigned attempt;
    {
        std::lock_guard<std::mutex> lock (m_lock);
        attempt = ++m_upgradeAttempts;
    }
    copyAttribute (*input, "device.upgrade.attempt-count", self, "device.upgrade.attempt-count");

    const Json::Value& fail = answer["fail"];
    // An object under "fail" makes each attempt fail unless it holds "attempts": with "attempts":
    // 2 the first and second install fail and the third succeeds.
    const bool failing = fail.isBool() ? fail.asBool()
                                       : fail.isObject() && (! fail.isMember ("attempts") || attempt <= fail["attempts"].asUInt());
    const Json::Value& stall = answer["stall"];
    const bool stalls = stall.isBool() ? stall.asBool() : ! stall.isNull();
    const bool drops = answer.isMember ("dropAfterSteps");
    const unsigned steps = answer.get ("progressSteps", answer.get ("async", false).asBool() ? 4 : 0).asUInt();
    const unsigned stallAfter = stall.isNumeric() ? stall.asUInt() : 0;
    const unsigned dropAfter = drops ? answer["dropAfterSteps"].asUInt() : 0;
    // A failure without "afterSteps" comes after the last step. A number larger than the step
    // count has the same effect, as the loop ends at steps in any case.
    const unsigned failAfter = failing && fail.isObject() ? fail.get ("afterSteps", steps).asUInt() : steps;
    const int stepMs = answer.get ("progressStepMs", 50).asInt();
    const int validAfterMs = answer.get ("validAfterMs", 0).asInt();
    Json::Value valid (Json::objectValue);
    valid["device.attributes.valid"] = true;

    // The device's attributes are not to be trusted while it installs.
    self.setAttributeFromBoolean ("device.attributes.valid", false, VornAccess_All);
    // Each round first asks whether the install drops, stalls or ends at this point, and only then
    // sleeps and reports one more step. With 4 steps and "dropAfterSteps": 2 the listener hears 1
    // and 2 of 4, then the removal is queued. A drop or stall after step 4 still happens, because
    // both are tested before the end; beyond step 4 it is not reached. With 0 steps the tests run
    // once.
    for (unsigned done = 0;;)
    {
        if (drops && done == dropAfter)
        {
            // Pulled out mid-install: the plug-in reports the removal and shuts the device down.
            requestDetach();
            waitForShutdown();
            setError (result, kCancelled, "upgrade: the device went away during the install");
            return kCancelled;
        }
        if (stalls && done == stallAfter)
        {
            // No more progress and no end of its own; only the device's removal or the plug-in's
            // close ends it, so neither a test nor the program's shutdown waits for ever.
            waitForShutdown();
            setError (result, kCancelled, "upgrade: the stalled install ended with the device");
            return kCancelled;
        }
        if ((failing && done >= failAfter) || done >= steps)
            break;
        if (! sleepFor (stepMs))
        {
            setError (result, kCancelled, "upgrade: cancelled");
            return kCancelled;
        }
        progress (++done, steps);
    }

    if (failing)
    {
        // A plain true gives code 9 and a general reason. In an object, "error.code" follows
        // "result" unless it is given separately. The version attributes keep their old values,
        // and the boot-block flag is raised only on request.
        const VornResultType code = fail.isObject() ? fail.get ("result", kInstallFailed).asInt() : kInstallFailed;
        setError (result, fail.isObject() ? fail.get ("error.code", code).asInt() : code,
                  fail.isObject() ? fail.get ("error.reason", "firmware install failed").asString() : "firmware install failed");
        if (fail.isObject() && fail.get ("inBootBlock", false).asBool())
            self.setAttributeFromBoolean ("device.flag.inbootblock", true, VornAccess_All);
        setAttributesAfter (valid, validAfterMs);
        return code;
    }

    // A charger reports its pucks' versions only a while after their update: the version keys
    // read empty until then ("versionsEmptyMs": {"sensor": ms}).
    const Json::Value& emptyFor = answer["versionsEmptyMs"];
    // With 3000 for the type in use, its version keys read "" from now on and get their values
    // from the first takeDueEvents() call after 3 seconds. With 0 they are written straight away.
    const int emptyMs = emptyFor.isObject() ? emptyFor.get (type, 0).asInt() : 0;
    if (emptyMs > 0)
        for (const auto& key : installs.getMemberNames())
            self.setAttributeFromText (key.c_str(), "", VornAccess_All);
    setAttributesAfter (installs, emptyMs);
    self.setAttributeFromBoolean ("device.flag.inbootblock", false, VornAccess_All);
    // This delay runs independently of the one for the versions: with validAfterMs 0 and a version
    // delay of 3000 the attributes are marked valid while the version keys still read empty.
    setAttributesAfter (valid, validAfterMs);
    return VornResult_Success;
}

void SimDevice::actionSampleQuery()
{
    size_t used;
    {
        std::lock_guard<std::mutex> lock (m_lock);
        // The count is fetched under the lock and written after it, as the setters need the same
        // lock.
        used = m_steps.size();
    }
    VornAttributeSet_I& self = *this;
    // With "fixedStoreUse" the scenario's own "samples.storage.used" stays as it is; the workout
    // figure is updated all the same. The capacity below is filled in only where no value exists.
    if (! m_scenario["activity"].get ("fixedStoreUse", false).asBool())
        self.setAttributeFromUInteger ("samples.storage.used", (unsigned) used, VornAccess_All);
    self.setAttributeFromUInteger ("workout.storage.used", (unsigned) used, VornAccess_All);
    if (self.getAttributeType ("samples.storage.capacity") == VornDataType_None)
        self.setAttributeFromUInteger ("samples.storage.capacity", 43200, VornAccess_All);
}

VornResultType SimDevice::actionReadWorkouts (VornAttributeSet_I* input, const std::function<void (unsigned, unsigned)>& progress)
{
    const unsigned lso = input != nullptr ? getUInt (*input, "sample.lso", 0) : 0;
    std::vector<int> steps, kinex;
    {
        std::lock_guard<std::mutex> lock (m_lock);
        // Working on copies lets an erase on another thread empty the vectors meanwhile, and the
        // lock is not held during the progress calls.
        steps = m_steps;
        kinex = m_kinex;
    }
    // The input's offset is the index of the first sample wanted, limited to what is stored: an
    // offset of 500 with 300 samples gives first 300 and count 0, and the block then consists of
    // its 12-byte header alone.
    const size_t first = std::min<size_t> (lso, steps.size());
    const size_t count = steps.size() - first;
    std::string raw (kRawMagic, 4);
    putU32 (raw, (uint32_t) first);
    putU32 (raw, (uint32_t) count);
    for (size_t i = first; i < steps.size(); ++i)
    {
        // The index counts from the start of the whole record, not from first, so times stay the
        // same whatever the offset: start 1000, interval 60 and index 2 give 1120.
        putU32 (raw, (uint32_t) (m_sampleStart + (int64_t) i * m_sampleInterval));
        // A record has 16 bits for each value, so larger ones are held at 65535 and negative ones
        // at 0 instead of wrapping round: 70000 would otherwise become 4464.
        putU16 (raw, (uint16_t) std::max (0, std::min (65535, steps[i])));
        putU16 (raw, (uint16_t) std::max (0, std::min (65535, kinex[i])));
        // Reports about ten times in all: 95 samples give 95 / 10 = 9, hence a report after each
        // ninth sample. The test for at least 10 comes first because a smaller count would make
        // the divisor 0. The call after the loop reports the end for any count.
        if (count >= 10 && (i - first + 1) % (count / 10) == 0)
            progress ((unsigned) (i - first + 1), (unsigned) count);
    }
    progress ((unsigned) count, (unsigned) count);
    static_cast<VornAttributeSet_I&> (*this).setAttributeFromBinary ("workout.raw", raw.data(), (unsigned) raw.size(), VornAccess_All);
    return VornResult_Success;
}

VornResultType SimDevice::actionConvertWorkouts (VornAttributeSet_I* input, VornAttributeSet& result)
{
    VornAttributeSet_I& self = *this;
    const std::string raw = getBytes (self, "workout.raw");
    // An empty block is accepted and leads to a workout count of 0. Anything else must hold the
    // full header and the magic, since the reads below do not check for themselves.
    if (! raw.empty() && (raw.size() < kRawHeader || std::memcmp (raw.data(), kRawMagic, 4) != 0))
    {
        setError (result, 4, "convertWorkouts: \"workout.raw\" is not a sample record");
        return 4;
    }
    const unsigned lso = input != nullptr ? getUInt (*input, "convert.lso", 0) : 0;
    Json::Value doc (Json::objectValue);
    doc["serialNumber"] = getText (self, "device.serialNumber");
    doc["firmwareVersion"] = input != nullptr ? getText (*input, "convert.fwversion") : "";
    doc["timeZoneId"] = input != nullptr ? getText (*input, "convert.tzid") : "";
    doc["lso"] = lso;
    doc["lsts"] = input != nullptr ? getSInt (*input, "convert.lsts", 0) : 0;
    doc["intervalSeconds"] = m_sampleInterval;
    // The sample arrays are written as text straight away: a month of minutes as JSON values
    // would take a heap tenfold their text's size, on the program's thread.
    std::string stepsText = "[", kinexText = "[", caloriesText = "[";
    int64_t totalSteps = 0, totalKinex = 0, totalCalories = 0, startTime = 0;
    unsigned samples = 0;
    if (raw.size() >= kRawHeader)
    {
        const uint32_t first = getU32 (raw, 4);
        const uint32_t count = getU32 (raw, 8);
        // The loop ends at the stated count or where the bytes run out, whichever comes first. A
        // block of 30 bytes that claims 3 records yields two: the second ends at 12 + 16 = 28, the
        // third would end at 36.
        for (uint32_t i = 0; i < count && kRawHeader + (i + 1) * kRawRecord <= raw.size(); ++i)
        {
            // Samples before the requested offset are passed over: with first 100 and an offset of
            // 102, the records 0 and 1 are left out and record 2 supplies the start time.
            if (first + i < lso)
                continue;
            const size_t at = kRawHeader + i * kRawRecord;
            if (samples == 0)
                startTime = getU32 (raw, at);
            const int s = getU16 (raw, at + 4), k = getU16 (raw, at + 6);
            // An estimate rounded to whole numbers: 100 steps give 1.2 + 4.5 = 5.7, hence 6, and 0
            // steps give 1. The total adds up the rounded values, so it agrees with the array.
            const int calories = (int) std::lround (1.2 + s * 0.045);
            const char* separator = samples == 0 ? "" : ",";
            stepsText.append (separator).append (std::to_string (s));
            kinexText.append (separator).append (std::to_string (k));
            caloriesText.append (separator).append (std::to_string (calories));
            totalSteps += s;
            totalKinex += k;
            totalCalories += calories;
            ++samples;
        }
    }
    // Where the next sync starts: the end of what this document covers, which the service
    // keeps as the band's last-sync offset once it has stored the upload.
    doc["lastSyncOffset"] = raw.size() >= kRawHeader ? getU32 (raw, 4) + getU32 (raw, 8) : lso;
    doc["startTime"] = (Json::Int64) startTime;
    doc["sampleCount"] = samples;
    doc["steps"] = Json::Value (Json::arrayValue);  // each filled in below
    doc["kinex"] = Json::Value (Json::arrayValue);
    doc["calories"] = Json::Value (Json::arrayValue);
    doc["totals"]["steps"] = (Json::Int64) totalSteps;
    doc["totals"]["kinex"] = (Json::Int64) totalKinex;
    doc["totals"]["calories"] = (Json::Int64) totalCalories;
    doc["totalSteps"] = (Json::Int64) totalSteps;
    doc["totalKinex"] = (Json::Int64) totalKinex;
    doc["totalCalories"] = (Json::Int64) totalCalories;

    self.setAttributeFromUInteger ("workout.count", samples > 0 ? 1u : 0u, VornAccess_All);
    // Without samples the document of an earlier conversion is taken away, so it cannot be
    // mistaken for a new one.
    if (samples > 0)
    {
        std::string text = writeJson (doc);
        // Only the top-level arrays are empty there: a text value's quotes come escaped.
        for (auto* array : { &stepsText, &kinexText, &caloriesText })
        {
            const std::string name = array == &stepsText ? "steps" : array == &kinexText ? "kinex" : "calories";
            const std::string empty = "\"" + name + "\":[]";
            // Finds the placeholder and replaces its last two characters, the brackets, with the
            // finished array text: an empty "steps" member becomes one that holds [12,0,7]. This
            // depends on writeJson() putting no space around the colon. The totals' members of the
            // same names hold numbers, so they do not match.
            text.replace (text.find (empty) + empty.size() - 2, 2, array->append ("]"));
        }
        setBinaryText (self, "workout.1.json", text);
    }
    else
        self.setAttributeFromBinary ("workout.1.json", nullptr, 0, VornAccess_All);
    return VornResult_Success;
}

void SimDevice::actionWorkoutDocuments()
{
    VornAttributeSet_I& self = *this;
    const Json::Value& workouts = m_scenario["workouts"];
    unsigned n = 0;
    for (const auto& w : workouts)
    {
        ++n;
        // The keys count from 1, so two workouts become "workout.1.json" and "workout.2.json" with
        // a count of 2. A scenario without "workouts" gives a count of 0.
        const std::string key = "workout." + std::to_string (n) + ".json";
        setBinaryText (self, key.c_str(), writeJson (w));
    }
    self.setAttributeFromUInteger ("workout.count", n, VornAccess_All);
}

// ---- device-side answers to attribute writes ----------------------------------------------

void SimDevice::reactToBooleanWrite (const char* name, bool value)
{
    // A request flag: the device answers the program's write later, the way a charger fills
    // a puck's fault log in place of the flag that asked for it. Only a write of the flag's
    // own value reacts, so the answer (another type) never sets off a reaction of its own.
    const Json::Value& reactions = m_scenario["writeReactions"];
    if (name == nullptr || ! reactions.isObject() || ! reactions.isMember (name))
        return;
    const Json::Value& reaction = reactions[name];
    // An entry without "value" reacts to true. The events go into the queue even with no delay, so
    // the earliest answer comes with the next takeDueEvents() call.
    const Json::Value& wanted = reaction.get ("value", true);
    if (wanted.isBool() && wanted.asBool() == value)
        scheduleEvents (reaction["events"]);
}

void SimDevice::reactToUIntegerWrite (const char* name, unsigned int value)
{
    // A state the program moves the device into, which the device then moves on from by
    // itself (a band that has been set up starts its first charge).
    const Json::Value& reactions = m_scenario["writeReactions"];
    if (name == nullptr || ! reactions.isObject() || ! reactions.isMember (name))
        return;
    const Json::Value& reaction = reactions[name];
    // The value can be a plain number or an object with "uint": either 3 or {"uint": 3} reacts to
    // a write of 3. Unlike the boolean case there is no default, so an entry without a value does
    // not react here.
    Json::Value wanted = reaction.get ("value", Json::Value());
    if (wanted.isObject() && wanted.isMember ("uint"))
        wanted = wanted["uint"];
    if (wanted.isUInt() && wanted.asUInt() == value)
        scheduleEvents (reaction["events"]);
}

void SimDevice::reactToBinaryWrite (const char* name)
{
    // A value the device takes in and acts on, the way a charger pairs its pucks once it is
    // given their user id. Only entries marked "binary" react to a binary write.
    const Json::Value& reactions = m_scenario["writeReactions"];
    if (name == nullptr || ! reactions.isObject() || ! reactions.isMember (name))
        return;
    const Json::Value& reaction = reactions[name];
    // The content of the value is not looked at; the name and the mark decide.
    if (reaction.get ("binary", false).asBool())
        scheduleEvents (reaction["events"]);
}

void SimDevice::actionActivityDocuments()
{
    // The band converts what lies past its own last-sync token: an activity the service
    // accepted (and whose token the program wrote) is not offered again. A session belongs
    // to the activity whose token it carries.
    VornAttributeSet_I& self = *this;
    // A token that was not written yet reads as 0, so entries whose "lso" is 0 or missing are left
    // out even then.
    const unsigned token = getUInt (self, "device.last-sync-token", 0);
    const auto emit = [&] (const char* list, const char* prefix, const char* countKey, bool withToken) {
        unsigned n = 0;
        for (const auto& entry : m_scenario[list])
        {
            const unsigned lso = entry.get ("lso", 0).asUInt();
            if (lso <= token)
                continue;
            // The number counts the documents offered, not the entries of the list: with token 10
            // and entries at 5, 12 and 20, the second becomes "workout.1" and the third
            // "workout.2".
            ++n;
            const std::string key = std::string (prefix) + std::to_string (n);
            setBinaryText (self, (key + ".json").c_str(), writeJson (entry["document"]));
            if (withToken)
                self.setAttributeFromUInteger ((key + ".lso").c_str(), lso, VornAccess_All);
        }
        // Documents of an earlier conversion beyond this one's count are gone.
        for (unsigned stale = n + 1; self.getAttributeType ((std::string (prefix) + std::to_string (stale) + ".json").c_str()) != VornDataType_None;
             ++stale)
        {
            // The loop goes on until the first number without a document. If 3 documents were
            // there and this conversion gives 1, it removes 2 and 3 and stops at 4, which relies
            // on the numbers having no gaps.
            self.setAttributeFromBinary ((std::string (prefix) + std::to_string (stale) + ".json").c_str(), nullptr, 0, VornAccess_All);
            self.setAttributeFromBinary ((std::string (prefix) + std::to_string (stale) + ".lso").c_str(), nullptr, 0, VornAccess_All);
        }
        self.setAttributeFromUInteger (countKey, n, VornAccess_All);
    };
    emit ("activities", "workout.", "workout.count", true);
    emit ("sessions", "session.", "sessions.count", false);
}

VornResultType SimDevice::actionGraphicsPack (VornAttributeSet_I* input, VornAttributeSet& result)
{
    // A pack is its kind byte, its 16-byte signature and at least a few bytes of frames.
    const std::string pack = input != nullptr ? getBytes (*input, "device.graphics.pack") : std::string();
    // 25 bytes are the kind byte, the 16 of the signature and 8 of frames. The test also covers
    // the read of 16 bytes from offset 1 below, and a missing input, which gives an empty pack.
    if (pack.size() < 25)
    {
        setError (result, 4, "graphics-pack: the input \"device.graphics.pack\" is missing or too short");
        return 4;
    }
    VornAttributeSet_I& self = *this;
    self.setAttributeFromBinary ("device.graphics.pack.signature", pack.data() + 1, 16, VornAccess_All);
    self.setAttributeFromUInteger ("device.graphics.pack.size", (unsigned) pack.size(), VornAccess_All);
    return VornResult_Success;
}
} // namespace VornSim
