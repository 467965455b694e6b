// What the wristbands add to an error report, gathered on a thread of its own as the report
// packer does, also while the band is in the middle of a sync.

#include "SimulatedDeviceTest.h"
#include "BandSyncSupport.h"
#include "core/DataFolder.h"
#include "core/DiagnosticsArchive.h"
#include "models/Ostrel.h"
#include "models/Torvane.h"
#include "program/LinkoraStatePackager.h"

#include <gtest/gtest.h>
#include <atomic>
#include <thread>

namespace Linkora::Test
{
// Each test plugs in a simulated band, lets gather() collect its diagnostics, and checks the
// resulting Report. The report is read only after the packing thread has been joined, so the
// checks need no locking.
class WristbandDiagnosticsTest : public SimulatedDeviceTest
{
protected:
    // What one gathering yields: the device object as the band filled it, and the archive's items
    // as raw bytes keyed by item name.
    struct Report
    {
        Json::Value device { Json::objectValue };
        std::map<juce::String, juce::MemoryBlock> entries;

        // A missing entry gives a null value. Lookups on it then read as null or absent, so a
        // missing document fails the expectations instead of stopping the test with an exception.
        Json::Value document (const juce::String& name) const
        {
            Json::Value value;
            const auto it = entries.find (name);
            if (it != entries.end())
                Json::Reader().parse (it->second.toString().toStdString(), value);
            return value;
        }
    };

    /** Gathers on a thread of its own while this (the message) thread runs `tick`. */
    Report gather (Device& band, bool withArchive, const std::function<void()>& tick = {})
    {
        Report report;
        DiagnosticsArchive archive;
        Json::Value userData;
        // Set only after the band's call has returned. It is atomic because the packer writes it
        // while the message thread polls it.
        std::atomic<bool> finished { false };
        // Without an archive the band gets a null pointer, which is how a caller asks for the
        // device fields alone.
        std::thread packer ([&] {
            band.gatherDiagnostics (withArchive ? &archive : nullptr, report.device, userData);
            finished = true;
        });
        // The tick runs before the flag is read, so it runs at least once even if the packer
        // finishes at once.
        waitUntil ([&] {
            if (tick)
                tick();
            return finished.load();
        }, waitMs, 5, true);
        // Needed even when the wait above has timed out: destroying a joinable std::thread ends
        // the program. The join also orders the packer's writes before the reads below.
        packer.join();
        for (const auto& item : archive.getItems())
        {
            juce::MemoryBlock bytes;
            // An item that gives no stream is still entered, with an empty block, so counting
            // entries tells whether an item was added and not whether it had content.
            if (auto stream = item->createInputStream())
                stream->readIntoMemoryBlock (bytes);
            report.entries[item->name] = bytes;
        }
        return report;
    }

    // Searches the device object in its serialized form, so a text counts wherever it stands, as a
    // key, a value or part of either. The archive's entries follow, each read as text.
    static bool holdsText (const Report& report, const juce::String& text)
    {
        if (juce::String (Json::FastWriter().write (report.device)).contains (text))
            return true;
        for (const auto& [name, bytes] : report.entries)
            if (bytes.toString().contains (text))
                return true;
        return false;
    }
};

// The PIN is set on the band before gathering, so the last check looks for a value that the band
// really holds.
TEST_F (WristbandDiagnosticsTest, FirstBandReportsItsFaultLogStatusAndTimestamps)
{
    auto* model = dynamic_cast<Torvane*> (plugIn ("torvane-healthy", json (R"({"athlete.1.pin": "9713"})")));
    ASSERT_NE (model, nullptr);

    const auto report = gather (*model, true);
    EXPECT_EQ (report.device["upmId"].asString(), "upm-5521-0081");
    EXPECT_EQ (report.device["serialNumber"].asString(), "TV1A00412873") << "the base's identity comes first";
    ASSERT_EQ (report.entries.count ("torvaneFaultLog"), 1u);
    EXPECT_EQ (report.entries.at ("torvaneFaultLog").getSize(), 7u);

    const auto info = report.document ("torvaneInfo.json");
    EXPECT_EQ (info["status"], json ("[1, 0, 16, 2]"));
    // The expected times are whole days of 86400 seconds from a base of 1717200000: 40 days before
    // it gives 1713744000, and 3 days after it gives 1717459200.
    EXPECT_EQ (info["timestamps"]["deviceInit"].asUInt(), 1717200000u - 40 * 86400);
    EXPECT_EQ (info["timestamps"]["goalReset"].asUInt(), 1717200000u + 3 * 86400);
    EXPECT_EQ (info["desktopDataBlock"]["din"].asString(), "4F2A9C1E-77D3-4B8A-9E61-0C5B2D7A1F30");
    EXPECT_EQ (info["desktopDataBlock"]["imprintState"].asUInt(), 100u);
    EXPECT_TRUE (info["desktopDataBlock"]["clockAutoset"].asBool());
    EXPECT_FALSE (holdsText (report, "9713")) << "the PIN never goes into a report";
}

TEST_F (WristbandDiagnosticsTest, WithoutAnArchiveOnlyTheUpmIdIsAddedAndNoCommandIsSent)
{
    auto* model = dynamic_cast<Torvane*> (plugIn ("torvane-healthy", {}));
    ASSERT_NE (model, nullptr);

    const auto report = gather (*model, false);
    EXPECT_EQ (report.device["upmId"].asString(), "upm-5521-0081");
    EXPECT_TRUE (report.entries.empty());
    // The attribute's type serves as the trace of a command: it stays an unsigned integer as long
    // as the status command has not replaced it with its own answer.
    EXPECT_EQ (model->getPluginDevice()->getAttributeType ("device.status"), VornDataType_UInteger) << "the status command ran";
}

TEST_F (WristbandDiagnosticsTest, FailedCommandsLeaveEmptyValuesButTheDocumentIsWritten)
{
    // Three commands go wrong in two ways: the status answer is held back for 4000 ms, while the
    // fault log and the goal reset time answer at once with result 4.
    auto* model = dynamic_cast<Torvane*> (plugIn ("torvane-healthy", {}, json (R"({"status": {"delayMs": 4000}, "fault-log": {"result": 4},
        "timestamp-goal-reset": {"result": 4}})")));
    ASSERT_NE (model, nullptr);

    const auto report = gather (*model, true);
    // A failed fault log leaves no entry at all, unlike the values inside the document, which keep
    // their keys.
    EXPECT_EQ (report.entries.count ("torvaneFaultLog"), 0u);
    const auto info = report.document ("torvaneInfo.json");
    EXPECT_EQ (info["status"], Json::Value (Json::arrayValue));
    EXPECT_EQ (info["timestamps"]["goalReset"].asUInt(), 0u);
    // The failed goal reset time is still counted among the four, with the value 0, so a reader of
    // the report finds the same keys whatever failed.
    EXPECT_EQ (info["timestamps"].size(), 4u);
    EXPECT_TRUE (info.isMember ("desktopDataBlock"));
}

TEST_F (WristbandDiagnosticsTest, SecondBandReportsStatusAndSelfTestWithoutCommandsNorPin)
{
    auto* model = dynamic_cast<Ostrel*> (plugIn ("torvanese-healthy", {}));
    ASSERT_NE (model, nullptr);
    // Shows that the band holds this PIN before the report is made; without it the search at the
    // end could pass for lack of anything to find.
    ASSERT_EQ (model->getAttributeAsString ("athlete.1.pin"), "4711");

    const auto report = gather (*model, true);
    EXPECT_EQ (report.device["upmId"].asString(), "upm-5521-0094");
    const auto info = report.document ("TorvaneSeInfo.json");
    EXPECT_EQ (info["status"].asUInt(), 0x20000u);
    EXPECT_EQ (info["selfTest"].size(), 8u);
    EXPECT_EQ (info["desktopDataBlock"]["udi"].asString(), "TVU-0009-5120-7741");
    EXPECT_FALSE (holdsText (report, "4711"));

    // A status that cannot be read as a number is left out of the document instead of being
    // written as 0, which would look like a real status.
    model->setAttributeFromString ("device.status", "not a number");
    EXPECT_FALSE (gather (*model, true).document ("TorvaneSeInfo.json").isMember ("status"));
}

/** How long the report takes to come to the band: before the band's diagnostics it asks the
    desktop's helpers for the default browser, which answer at once or (on a busy machine, say)
    are given up on at their time limit, after the band's read has ended. */
struct BrowserHelpers
{
    // Also becomes the name of the test instance, so it may hold only letters, digits and
    // underscores.
    const char* what;
    const char* body;  // of both stand-in helpers, run by /bin/sh
};

// With exec the sleep takes over the shell's process, so ending the helper ends the sleep as well
// and no child is left running for the rest of the minute.
const BrowserHelpers browserHelpers[] = {
    { "answerAtOnce", "echo browser.desktop" },
    { "hangUntilGivenUp", "exec /bin/sleep 60" },
};

class WristbandDiagnosticsDuringASyncTest : public WristbandDiagnosticsTest,
                                            public ::testing::WithParamInterface<BrowserHelpers>
{
protected:
    /** The stand-in helpers first on the PATH while the returned object lives. */
    std::unique_ptr<ScopedEnv> useBrowserHelpers (const juce::File& folder)
    {
        // Both names get the same body, so whichever helper is asked, or both in turn, the
        // behaviour is that of the parameter.
        for (const char* name : { "xdg-settings", "xdg-mime" })
        {
            const auto tool = folder.getChildFile (name);
            // Creating a folder that already exists succeeds, so the second pass of the loop and a
            // folder left by an earlier run do no harm here.
            EXPECT_TRUE (folder.createDirectory());
            // The line ending is given explicitly because the default of replaceWithText is a
            // carriage return and line feed, and the carriage return would become part of the
            // interpreter's name in the first line.
            EXPECT_TRUE (tool.replaceWithText (juce::String ("#!/bin/sh\n") + GetParam().body + "\n", false, false, "\n"));
            EXPECT_TRUE (tool.setExecutePermission (true));
        }
        const auto path = folder.getFullPathName() + ":" + juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin");
        // The caller has to keep this object until the report is packed, since the former PATH
        // comes back when it is destroyed.
        return std::make_unique<ScopedEnv> ("PATH", path.toRawUTF8());
    }
};

TEST_P (WristbandDiagnosticsDuringASyncTest, AReportMadeDuringASyncHoldsTheBandsDiagnosticsAndNoPin)
{
    TorvaneWebManager registrar;
    const auto band = setUpBand (service(), registrar);
    auto attributes = withIdentity (band);
    // Long enough that no id or number of the report holds it by chance: the band's upm id,
    // drawn anew each run, once held "9713" ("478971321c6963ec").
    const juce::String pin = "97135280";
    attributes["athlete.1.pin"] = pin.toStdString();
    // The read of the workouts takes 3000 ms, which leaves time to start the packer while that
    // command is still running.
    auto* model = dynamic_cast<Torvane*> (plugIn ("torvane-healthy", attributes,
                                                  json (R"({"readWorkouts": {"action": "readWorkouts", "delayMs": 3000}})")));
    ASSERT_NE (model, nullptr);
    Options::getInstance()->setBoolOption ("error-report-save-local", true, OptionSource::CommandLine);
    const juce::File dataFolder (getAppDataDirectory());
    // Folders of earlier runs would break the later check that exactly one report was written.
    for (const auto& old : dataFolder.findChildFiles (juce::File::findDirectories, false, "Report_*"))
        old.deleteRecursively();
    const auto helpers = useBrowserHelpers (dataFolder.getChildFile ("browser-helpers"));

    bool uploaded = false, failed = false;
    // Stands for a routine that has not answered yet, so the first tick calls it.
    int answer = -1;
    const auto tick = [&] {
        // Once the routine is done it is not called again: a further call could start another
        // sync. Later ticks just repeat that it is done.
        if (answer != routineDone)
            answer = model->uploadWorkoutsProtoThread (uploaded, failed, {}, {});
        return answer == routineDone;
    };
    // Exceptions are caught here so that the option set above is put back before any assertion can
    // leave the test.
    const auto thrown = catchThrown ([&] {
        // Into the sync's read; then the report is packed on a thread of its own while the
        // sync goes on ticking here.
        waitUntil ([&] { return tick() || (model->getCommandName() == "readWorkouts" && model->isBusy()); }, waitMs, 5, true);
        // If the sync had already ended, the report would not be made during it. A failure here
        // leaves only the lambda, so the option is still put back.
        ASSERT_NE (answer, (int) routineDone);
        std::atomic<bool> packed { false };
        std::thread packer ([&] {
            // The temporary does its packing and is destroyed within this statement, so the flag
            // on the next line is set only when both are over.
            LinkoraStatePackager ({ -1, -1, 0 });
            packed = true;
        });
        // The sync runs on while the band reads, and is held once the read is over until the
        // report is packed: the report is made while the sync runs, however long the packer
        // takes to come to the band.
        waitUntil ([&] {
            if (model->isBusy())
                tick();
            return packed.load();
        }, waitMs, 5, true);
        packer.join();
        // Takes the sync from where it was held to its end, so that its two result flags below are
        // final.
        waitUntil (tick, waitMs, 5, true);
    });
    Options::getInstance()->setBoolOption ("error-report-save-local", false, OptionSource::CommandLine);
    ASSERT_EQ (thrown.kind, Thrown::nothing) << thrown.message;
    EXPECT_TRUE (uploaded) << "the sync went on undisturbed";
    EXPECT_FALSE (failed);
    EXPECT_EQ (model->getPluginDevice()->getAttributeType ("device.status"), VornDataType_UInteger)
        << "no report command ran beside the sync's";
    EXPECT_FALSE (logSinceStart().contains ("Device::startCommand refused"));

    const auto folders = dataFolder.findChildFiles (juce::File::findDirectories, false, "Report_*");
    ASSERT_EQ (folders.size(), 1);
    const auto metadata = folders[0].getChildFile ("error-report-metadata.json").loadFileAsString();
    Json::Value root;
    ASSERT_TRUE (Json::Reader().parse (metadata.toStdString(), root));
    // Compared with the band's own attribute and not with a constant, because this id differs from
    // run to run.
    EXPECT_EQ (root["device"]["upmId"].asString(), model->getAttributeAsString ("athlete.1.upm-id").toStdString());
    EXPECT_FALSE (metadata.contains (pin));
    juce::ZipFile archive (folders[0].getChildFile ("error-report.zip"));
    const auto* entry = archive.getEntry ("torvaneInfo.json");
    ASSERT_NE (entry, nullptr) << "the band's diagnostics are in the report";
    std::unique_ptr<juce::InputStream> stream (archive.createStreamForEntry (*entry));
    ASSERT_NE (stream, nullptr);
    Json::Value info;
    ASSERT_TRUE (Json::Reader().parse (stream->readEntireStreamAsString().toStdString(), info));
    EXPECT_EQ (info["desktopDataBlock"]["udi"].asString(), band.udi.toStdString());
    // The PIN is looked for in every entry that can be opened, not only the band's document, since
    // the report is packed from other sources too.
    for (int i = 0; i < archive.getNumEntries(); ++i)
    {
        std::unique_ptr<juce::InputStream> content (archive.createStreamForEntry (i));
        EXPECT_FALSE (content != nullptr && content->readEntireStreamAsString().contains (pin)) << archive.getEntry (i)->filename;
    }
    // Not reached after a failed assertion, so the report then stays on disk to be looked at until
    // the next run clears it.
    folders[0].deleteRecursively();
}

// Runs the test once for each helper behaviour and names each run after it.
INSTANTIATE_TEST_SUITE_P (BrowserHelpers, WristbandDiagnosticsDuringASyncTest, ::testing::ValuesIn (browserHelpers),
                          [] (const ::testing::TestParamInfo<BrowserHelpers>& helpers) { return std::string (helpers.param.what); });
} // namespace Linkora::Test
