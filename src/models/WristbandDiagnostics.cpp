/*
 * Collects a wristband's state for an error report and stores it as archive items, while the upm
 * id goes into the caller's device description. The first-generation path sends commands to the
 * band and then reads attributes; the second-generation path reads attributes only. A command is
 * started on the message thread, and the packing thread polls until it ends. When a command cannot
 * be started in time, a flag makes the later ones of the same report fail at once.
 */
#include "WristbandDiagnostics.h"

#include "core/DiagnosticsArchive.h"
#include "core/Log.h"
#include "devices/Device.h"

#include <juce_events/juce_events.h>
#include <json/json.h>
#include <atomic>
#include <memory>
#include <vector>

namespace Linkora
{
static constexpr const char* kLogSource = "WristbandDiagnostics";

namespace
{
struct Timestamp
{
    const char* logLine;
    const char* command;
    const char* key;
    const char* attribute;
};

// gatherFirstGeneration walks this table twice, first to run the commands and then to read the
// attributes, so a new row needs its command, JSON key and attribute to belong together.
constexpr Timestamp timestamps[] = {
    { "st-wt ts-dev-init\n", "timestamp-device-init", "deviceInit", "device.timestamp.device-init" },
    { "st-wt ts-asses-start\n", "timestamp-assessment-start", "assessmentStart", "device.timestamp.assessment-start" },
    { "st-wt ts-kinex-reset\n", "timestamp-kinex-reset", "kinexReset", "device.timestamp.kinex-reset" },
    { "st-wt ts-goal-reset\n", "timestamp-goal-reset", "goalReset", "device.timestamp.goal-reset" },
};

/** What the start on the message thread reports back; shared, because the packer may give
    up waiting before the message thread gets to it. */
struct StartRequest
{
    juce::WaitableEvent answered;
    // The waiting thread writes abandoned and the message thread writes started. The latter is
    // read only after answered was signalled, since before that false may just mean not yet tried.
    std::atomic<bool> abandoned { false }, started { false };
};
} // namespace

WristbandDiagnostics::WristbandDiagnostics (Device& band, std::function<bool()> isBandRoutineRunning)
    : m_band (band), m_isBandRoutineRunning (std::move (isBandRoutineRunning))
{
}

//==============================================================================
bool WristbandDiagnostics::startWhenIdle (const char* command)
{
    // An empty callback counts as no routine running. A refusal here is not final: runCommand
    // tries again until its time is up.
    if (m_band.isBusy() || m_band.isDetached() || (m_isBandRoutineRunning && m_isBandRoutineRunning()))
        return false;
    return m_band.startCommand (command, nullptr, commandLimitMs);
}

bool WristbandDiagnostics::runCommand (const char* command)
{
    // Without this, the six commands of a first-generation report could each wait 2000 ms for a
    // busy band, 12 seconds in all; with it, only the first one waits.
    if (m_bandBusyElsewhere)
        return false;
    const auto start = juce::Time::getMillisecondCounter();
    // Unsigned subtraction stays right when the millisecond counter wraps: from 0xFFFFFFF0 to 0x10
    // gives 32 ms.
    const auto elapsed = [start] { return juce::Time::getMillisecondCounter() - start; };
    bool started = false;
    while (! started && elapsed() < commandLimitMs && ! m_band.isDetached())
    {
        auto* messages = juce::MessageManager::getInstanceWithoutCreating();
        if (messages == nullptr || messages->isThisTheMessageThread())
        {
            // No message loop runs a routine meanwhile (or this is its thread): start here.
            started = startWhenIdle (command);
        }
        else
        {
            // The lambda shares ownership of the request, so a late run on the message thread
            // still has a valid object to look at and signal after this loop has moved on.
            auto request = std::make_shared<StartRequest>();
            VornObjectPtr<Device> keep (&m_band);
            juce::MessageManager::callAsync ([this, request, keep, command] {
                if (! request->abandoned)
                    request->started = startWhenIdle (command);
                request->answered.signal();
            });
            // Waits only for what is left of the limit: after 300 ms that is 1700. The jmin keeps
            // the unsigned difference from wrapping; after 2500 ms it would otherwise turn into a
            // negative timeout, which JUCE takes as waiting without end.
            if (! request->answered.wait ((int) (commandLimitMs - juce::jmin (commandLimitMs, elapsed()))))
            {
                request->abandoned = true;
                // The message thread may have been taking it just now.
                started = request->answered.wait (0) && request->started;
                break;
            }
            started = request->started;
        }
        if (! started)
            juce::Thread::sleep (pollMs);
    }
    // A detached band also leaves the loop without a start, so it ends the report's commands in
    // the same way.
    if (! started)
    {
        // A band that stays busy is in the middle of a flow: the report does not wait for
        // each of its commands in turn.
        m_bandBusyElsewhere = true;
        LK_LOG (4, "  the band is busy: no further device commands for this report\n");
        return false;
    }
    // The device manager's polling ends the command at its limit; the margin only guards
    // against a band whose thread is stuck in the plug-in.
    while (m_band.isBusy() && elapsed() < 2 * commandLimitMs + Device::threadStopMarginMs)
        juce::Thread::sleep (pollMs);
    // Leaving the wait is not yet success, because the time may have run out or the band may have
    // been detached. The bound counts from the entry of this method and so covers both the wait
    // for an idle band and the command itself.
    return m_band.getCommandState() == Device::stateDone && ! m_band.isDetached();
}

bool WristbandDiagnostics::readBinary (const char* key, std::vector<juce::uint8>& bytes) const
{
    bytes.clear();
    auto* plugin = m_band.getPluginDevice();
    if (plugin == nullptr || plugin->getAttributeType (key) != VornDataType_Binary)
    {
        LK_LOG (4, "  could not read %s property\n", key);
        return false;
    }
    // An unreadable value counts as empty: nothing to add, nothing to log.
    if (! getBinaryAttribute (m_band, key, bytes))
        bytes.clear();
    return true;
}

Json::Value WristbandDiagnostics::toArray (const std::vector<juce::uint8>& bytes)
{
    Json::Value array (Json::arrayValue);
    for (auto b : bytes)
        array.append ((Json::UInt) b);
    return array;
}

// Absent attributes appear as false, an empty string or 0, so an imprintState of 0 in the document
// may also mean that the band gave no value.
Json::Value WristbandDiagnostics::desktopDataBlock() const
{
    LK_LOG (4, "gathering DDB\n");
    Json::Value block (Json::objectValue);
    block["clockAutoset"] = m_band.getAttributeAsBoolean ("device.clock.autoset", false);
    block["heightMetric"] = m_band.getAttributeAsBoolean ("athlete.1.height.metric", false);
    block["weightMetric"] = m_band.getAttributeAsBoolean ("athlete.1.weight.metric", false);
    block["din"] = m_band.getAttributeAsString ("athlete.1.din", {}).toStdString();
    block["udi"] = m_band.getAttributeAsString ("athlete.1.udi", {}).toStdString();
    block["deviceGroupConfigId"] = m_band.getAttributeAsString ("athlete.1.deviceGroupConfigId", {}).toStdString();
    block["imprintState"] = m_band.getAttributeAsUInteger ("athlete.1.imprint-state", 0);
    int64_t updated = 0;
    // This getter reports through its result code, so a failed read is set back to 0 whatever it
    // left in the variable.
    if (auto* plugin = m_band.getPluginDevice(); plugin == nullptr || plugin->getAttributeAsS64Integer ("athlete.1.profileUpdateDate", &updated) != VornResult_Success)
        updated = 0;
    block["profileUpdateDate"] = (Json::Int64) updated;
    return block;
}

void WristbandDiagnostics::addDocument (DiagnosticsArchive& archive, const Json::Value& document, const char* name)
{
    const auto text = Json::StyledWriter().write (document);
    LK_LOG (4, "writing device info to archive\n");
    archive.addMemoryItem (text.data(), text.size(), name);
}

bool WristbandDiagnostics::addUpmId (DiagnosticsArchive* archive, Json::Value& device)
{
    LK_LOG (4, "gathering upm-id\n");
    // Written before the archive is looked at, so the device description gets the id even when
    // there is nothing to pack.
    device["upmId"] = m_band.getAttributeAsString ("athlete.1.upm-id", {}).toStdString();
    if (archive != nullptr)
        return true;
    LK_LOG (4, "no archiver, no further info gathered\n");
    return false;
}

//==============================================================================
void WristbandDiagnostics::gatherFirstGeneration (DiagnosticsArchive* archive, Json::Value& device)
{
    // The flag belongs to one report; left set, it would keep a later report from sending commands
    // to a band that is idle again.
    m_bandBusyElsewhere = false;
    if (! addUpmId (archive, device))
        return;

    LK_LOG (4, "getting fault-log data\n");
    if (runCommand ("fault-log"))
    {
        std::vector<juce::uint8> faultLog;
        if (readBinary ("fault-log", faultLog) && ! faultLog.empty())
        {
            LK_LOG (4, "storing fault-log data into archive\n");
            archive->addMemoryItem (faultLog.data(), faultLog.size(), "torvaneFaultLog");
        }
    }
    else
        LK_LOG (4, "  failed\n");

    Json::Value info (Json::objectValue);
    std::vector<juce::uint8> status;
    LK_LOG (4, "st-wt status\n");
    if (! runCommand ("status"))
        LK_LOG (4, "  failed\n");
    else if (readBinary ("device.status", status) && ! status.empty())
        LK_LOG (4, "read %u bytes of status data\n", (unsigned) status.size());
    // After a failed command or read the vector is still empty, so the document keeps its status
    // key with an empty array.
    info["status"] = toArray (status);

    LK_LOG (4, "gathering NP ts data\n");
    for (const auto& t : timestamps)
    {
        LK_LOG (4, "%s", t.logLine);
        if (! runCommand (t.command))
            LK_LOG (4, "  failed\n");
    }
    LK_LOG (4, "storing ts properties\n");
    Json::Value stamps (Json::objectValue);
    // The stamps are read whether or not their commands succeeded; an attribute without a value
    // gives 0, and no key is dropped.
    for (const auto& t : timestamps)
        stamps[t.key] = m_band.getAttributeAsUInteger (t.attribute, 0);
    info["timestamps"] = stamps;
    info["desktopDataBlock"] = desktopDataBlock();
    addDocument (*archive, info, "torvaneInfo.json");
}

void WristbandDiagnostics::gatherSecondGeneration (DiagnosticsArchive* archive, Json::Value& device)
{
    if (! addUpmId (archive, device))
        return;

    Json::Value info (Json::objectValue);
    // The first generation reads this same key as binary. When the type is not an unsigned
    // integer, the status key is left out of the document, whereas selfTest is written even when
    // empty.
    if (m_band.getPluginDevice() != nullptr && m_band.getPluginDevice()->getAttributeType ("device.status") == VornDataType_UInteger)
        info["status"] = m_band.getAttributeAsUInteger ("device.status", 0);
    else
        LK_LOG (4, "  could not read %s property\n", "device.status");

    std::vector<juce::uint8> selfTest;
    if (getBinaryAttribute (m_band, "device.self-test", selfTest) && ! selfTest.empty())
        LK_LOG (4, "read %u bytes of self-test results\n", (unsigned) selfTest.size());
    else
        selfTest.clear();
    info["selfTest"] = toArray (selfTest);
    info["desktopDataBlock"] = desktopDataBlock();
    addDocument (*archive, info, "TorvaneSeInfo.json");
}
} // namespace Linkora
