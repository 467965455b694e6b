#pragma once

#include <json/value.h>
#include <juce_core/juce_core.h>
#include <functional>
#include <vector>

namespace Linkora
{
class Device;
class DiagnosticsArchive;

/**
    What the wristbands add to an error report: the member's upm id in the device
    description and, with an archive, an information document (status, event time stamps or
    self-test results, and the band's desktop data) plus, for the first generation, the
    band's raw fault log.

    Runs on the thread that packs the report, never on the message thread's behalf: it
    blocks that thread while the band answers (each command is bounded). Its commands never
    run beside another: one starts only when the band is idle and none of the band's own
    routines is part way through, and the start itself is made on the message thread, where
    those routines run, so that no routine can post a command in between. A band that does
    not become idle in time is reported as such ("  failed") and the report is written with
    what could be read. Nothing that signs the user in is written.
*/
class WristbandDiagnostics
{
public:
    /** `isBandRoutineRunning` (message thread) tells whether one of the band's own routines
        is part way through; its commands must not be interleaved with the report's. */
    WristbandDiagnostics (Device& band, std::function<bool()> isBandRoutineRunning);

    /** The first-generation band: fault log, status bytes, time stamps ("torvaneInfo.json"). */
    void gatherFirstGeneration (DiagnosticsArchive* archive, Json::Value& device);
    /** The second-generation band: status word and self-test bytes ("TorvaneSeInfo.json"); no commands. */
    void gatherSecondGeneration (DiagnosticsArchive* archive, Json::Value& device);

    /** Each command's limit, and how long the report waits for an idle band before it. */
    static constexpr juce::uint32 commandLimitMs = 2000;
    static constexpr int pollMs = 10;

private:
    /** The upm-id step both generations share; false when there is no archive to fill. */
    bool addUpmId (DiagnosticsArchive* archive, Json::Value& device);
    /** Runs one command to its end; true when it ended done. */
    bool runCommand (const char* command);
    /** Starts the command when the band is idle and no routine of its runs (message thread). */
    bool startWhenIdle (const char* command);
    /** The bytes of a binary attribute (empty when unreadable); false (logged) when the
        attribute has another type or is absent. */
    bool readBinary (const char* key, std::vector<juce::uint8>& bytes) const;
    static Json::Value toArray (const std::vector<juce::uint8>& bytes);
    Json::Value desktopDataBlock() const;
    void addDocument (DiagnosticsArchive& archive, const Json::Value& document, const char* name);

    Device& m_band;
    std::function<bool()> m_isBandRoutineRunning;
    /** The band stayed busy with something else: this report sends no more commands. */
    bool m_bandBusyElsewhere = false;

    JUCE_DECLARE_NON_COPYABLE (WristbandDiagnostics)
};
} // namespace Linkora
