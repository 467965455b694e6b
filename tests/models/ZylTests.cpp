// The sensor-puck charger model on simulated chargers: version rules, the pucks' versions,
// presence and charge, the factory restore with its reset-state wait, the firmware update
// with its settle-in wait, the escape hatch, and the pucks' entries in the error report.

#include "SimulatedDeviceTest.h"
#include "core/DiagnosticsArchive.h"
#include "core/ResumableRoutine.h"
#include "devices/AttributeKeys.h"
#include "models/Zyl.h"

#include <atomic>
#include <functional>
#include <limits>
#include <map>
#include <thread>

namespace Linkora::Test
{
namespace
{
/** What a version comparison gave: its value, or the text it threw. */
struct ZylComparison
{
    // Holds the result as it came, not just its sign, because the rows check the distance between
    // two versions. It is 0 when the comparison threw.
    int value = 0;
    std::string thrown;
};

// Catches the const char* that a refused comparison throws and returns its text, so ordering rows
// and error rows can share one table and one loop.
ZylComparison compareZylVersions (const char* a, const char* b)
{
    try
    {
        return { Zyl::compareVersionTexts (a, b), {} };
    }
    catch (const char* text)
    {
        return { 0, text };
    }
}
} // namespace

// Build numbers are subtracted: "E12" against "E10" gives 12 - 10 = 2. For plain versions the
// major part decides first, so "2.0" against "10.0" gives -8, and the minor part counts when the
// majors are equal, so "1.10" against "1.9" gives 1.
TEST (ZylFirmwareVersion, ComparesBuildNumbersAndMajorMinorVersions)
{
    const std::string invalid = "compareFirmwareVersion: invalid version";
    const std::string mismatched = "compareFirmwareVersion: mismatched version types";
    const struct
    {
        const char* a;
        const char* b;
        int value;
        std::string thrown;
    } cases[] = {
        { "E12", "E10", 2, {} },          // build numbers, not texts
        { "E12", "E9", 0, invalid },      // shorter than three characters, on either side
        { "E9", "E12", 0, invalid },
        { "B5", "B7", 0, invalid },       // shorter than three characters
        { "B15", "E15", 0, mismatched },
        { "B17", "B15", 2, {} },
        { "E1", "E12", 0, invalid },
        { "1.10", "1.9", 1, {} },         // minor 10 against 9
        { "2.0", "10.0", -8, {} },
        { "1.2.3", "1.2", 0, invalid },   // two dots
        { "123", "1.2", 0, invalid },     // no dot
        { "E12", "1.2", 0, mismatched },
        { "1.2", "E12", 0, mismatched },
        { "X12", "X13", 0, invalid },     // neither E nor B
        { "E1.12", "E1.14", 0, invalid }, // not a build number: never "equal" by its first digits
        { "E12", "E12", 0, {} },
    };
    for (const auto& c : cases)
    {
        const auto result = compareZylVersions (c.a, c.b);
        EXPECT_EQ (result.thrown, c.thrown) << c.a << " vs " << c.b;
        EXPECT_EQ (result.value, c.value) << c.a << " vs " << c.b;
    }
}

//==============================================================================
class ZylTest : public SimulatedDeviceTest
{
protected:
    /** Plugs a charger in and keeps a reference, so that it outlives its removal. */
    Zyl* plugInCharger (const char* scenario, const Json::Value& attributes = {})
    {
        // The cast gives null when nothing was taken up or another model answered, and no failure
        // is recorded here. Callers have to check the result themselves.
        auto* model = dynamic_cast<Zyl*> (plugIn (scenario, attributes));
        // Replaces the reference to the charger before, so a pointer from an earlier call must not
        // be used after this one.
        kept = model;
        return model;
    }

    /** Calls `routine` on every tick until it answers 0; false when it never did. */
    static bool runToEnd (const std::function<int()>& routine)
    {
        // An answer other than routineDone means "call me again". The routine must therefore be
        // one that remembers its place between calls, and the caller has to pass it the same
        // charger and the same flag on each tick.
        return waitUntil ([&] { return routine() == routineDone; }, waitMs, 5, true);
    }

    /** The same, its routines reading `clock`, which moves only when the test moves it. */
    Zyl* plugInOnTestClock (const char* scenario)
    {
        // Set back before the charger is plugged in, so a table row does not begin with the time
        // at which the row before it ended.
        clock = 0;
        auto* charger = plugInCharger (scenario);
        if (charger != nullptr)
            charger->setClock ([this] { return clock; });
        return charger;
    }

    // Removes the charger plugged in last. The object itself lives on through kept, which lets a
    // test go on calling a routine of a charger that is gone.
    void unplugCharger() { unplug (pluggedIn.strings.getLast()); }

    // The tests set the same bit in both bytes for a bay: 0x0303 for two pucks, 0x0202 for the
    // second alone and 0 for an empty charger.
    static Json::Value status (unsigned int value)
    {
        Json::Value attributes;
        attributes[Keys::sensorStatus]["uint"] = value;
        return attributes;
    }

    void TearDown() override
    {
        // The base class takes its devices down first, while kept still holds the charger. Letting
        // go earlier could destroy the object in the middle of that.
        SimulatedDeviceTest::TearDown();
        kept = nullptr;
    }

    VornObjectPtr<Device> kept;
    // Milliseconds as seen by a charger from plugInOnTestClock. It stands still however long the
    // test really takes, so a timed wait ends only when the test says so.
    juce::uint32 clock = 0;
};

TEST_F (ZylTest, PuckVersionsPresenceAndChargePerBay)
{
    const auto batteries = [] (unsigned int first, unsigned int second)
    {
        Json::Value attributes;
        // The attribute keys count the bays from 1, while the model's calls count the pucks from
        // 0: puck 0 reads "device.sensor.1." and puck 1 reads "device.sensor.2.".
        attributes["device.sensor.1.battery"]["uint"] = first;
        attributes["device.sensor.2.battery"]["uint"] = second;
        return attributes;
    };
    const struct
    {
        const char* what;
        const char* scenario;
        Json::Value attributes;
        // The versions do not depend on presence: the empty charger still answers "S3.04" for both
        // bays. Whoever wants to know whether a puck is there must ask isPuckPresent.
        const char* versions[2];
        bool present[2];
        // 0 without a puck, 1 while a puck that is present is still charging, 2 when those present
        // are full. A bay without a puck does not count: with the first puck absent at 20 and the
        // second at 100 the answer is 2.
        int charge;
    } cases[] = {
        { "one puck, charging", "zylbase-one-puck", {}, { "S3.04", "" }, { true, false }, 1 },
        { "two pucks, the second charging", "zylbase-pucks", {}, { "S3.04", "S3.04" }, { true, true }, 1 },
        { "two pucks, both full", "zylbase-pucks", batteries (100, 100), { "S3.04", "S3.04" }, { true, true }, 2 },
        { "only the second puck, full", "zylbase-pucks", [&] { auto a = batteries (20, 100); a[Keys::sensorStatus]["uint"] = 0x0202; return a; }(),
          { "S3.04", "S3.04" }, { false, true }, 2 },
        // A third bay does not exist: its bit names no puck, and no "device.sensor.3." key is read.
        { "only bit 2", "zylbase-pucks", status (0x0404), { "S3.04", "S3.04" }, { false, false }, 0 },
        { "empty charger", "zylbase-pucks", status (0), { "S3.04", "S3.04" }, { false, false }, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto* charger = plugInCharger (c.scenario, c.attributes);
        ASSERT_NE (charger, nullptr);

        EXPECT_EQ (charger->getFirmwareVersion ("", -1), "Z1.12");
        EXPECT_EQ (charger->getFirmwareVersion ("main", 0), "Z1.12");
        EXPECT_EQ (charger->getFirmwareVersion ("net", 0), "");
        // Indexes outside the two bays, 2 and -1, give an empty version and no error.
        EXPECT_EQ (charger->getFirmwareVersion ("sensor", 2), "");
        EXPECT_EQ (charger->getFirmwareVersion ("sensor", -1), "");
        for (int puck = 0; puck < Zyl::puckCount; ++puck)
        {
            EXPECT_EQ (charger->getFirmwareVersion ("sensor", puck), c.versions[puck]) << "puck " << puck;
            EXPECT_EQ (charger->isPuckPresent (puck), c.present[puck]) << "puck " << puck;
            EXPECT_EQ (charger->getPuckInfo (puck).has_value(), c.present[puck]) << "puck " << puck;
        }
        // Holds even in the row whose status has bit 2 set, so the index is limited by the number
        // of bays and not by the status bits.
        EXPECT_FALSE (charger->isPuckPresent (2));
        EXPECT_EQ (charger->getBatteryChargeState(), c.charge);

        unplugCharger();
        // The charger has to be gone before the next row plugs one in, so that the manager never
        // has two at a time.
        ASSERT_TRUE (waitUntil ([] { return DeviceManager::getInstance()->getNumDevices() == 0; }, waitMs, 5, true));
    }
}

TEST_F (ZylTest, PuckInfoHoldsIdentityAndBytes)
{
    auto* charger = plugInCharger ("zylbase-one-puck");
    ASSERT_NE (charger, nullptr);
    const auto info = charger->getPuckInfo (0);
    ASSERT_TRUE (info.has_value());
    EXPECT_EQ ((*info)["serialNumber"].asString(), "ZP0002C1");
    EXPECT_EQ ((*info)["firmwareVersion"].asString(), "S3.04");
    Json::Value db (Json::arrayValue), userId (Json::arrayValue);
    for (Json::UInt byte : { 1u, 0x10u, 0x20u, 0xFFu })
        db.append (byte);
    for (Json::UInt byte : { 0x55u, 0x21u, 1u })
        userId.append (byte);
    // Binary values appear as arrays of numbers, one per byte and in their order, so 0xFF is the
    // number 255 here and not a piece of text.
    EXPECT_EQ ((*info)["db"], db);
    EXPECT_EQ ((*info)["userId"], userId);

    // An empty binary value or one of another type reads as absent.
    charger->setAttributeFromBinary ("device.sensor.1.db", nullptr, 0);
    charger->setAttributeFromString ("device.sensor.1.userid", "text");
    const auto bare = charger->getPuckInfo (0);
    ASSERT_TRUE (bare.has_value());
    EXPECT_FALSE (bare->isMember ("db"));
    EXPECT_FALSE (bare->isMember ("userId"));
}

//==============================================================================
TEST_F (ZylTest, RestoreWaitsForTheResetStateAndReportsTheCommandsResult)
{
    const struct
    {
        const char* scenario;
        bool success;
        const char* logged;
    } cases[] = {
        { "zylbase-pucks", true, nullptr },
        { "zylbase-restore-stuck", false, "did not finish its restore" },  // bounded, not for ever
        { "zylbase-restore-fails", false, "the restore failed" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scenario);
        // The recorded progress of the row before would otherwise stay in the list, and its final
        // 1.0 followed by a new start would look like a bar going back.
        ui = RecordingUserInterface();
        auto* charger = plugInCharger (c.scenario);
        ASSERT_NE (charger, nullptr);
        // Bounds the wait for the reset state. It has to run out before runToEnd gives up, or the
        // stuck charger would fail as a routine that never ended and not as a restore that
        // reported failure.
        charger->setResetStateLimitMs (3000);

        // Begins as the opposite of what is expected, so a routine that never writes its result
        // fails the row.
        bool success = ! c.success;
        ASSERT_TRUE (runToEnd ([&] { return charger->restoreDefaults (success); })) << "the restore never ended";
        EXPECT_EQ (success, c.success);
        // Stays true after a failed restore as well: it tells that a restore was begun, not that
        // it worked.
        EXPECT_TRUE (charger->isFactoryRestoreStarted());
        if (c.success)
        {
            // The fallback of 99 keeps a missing attribute from passing as the finished state 0.
            EXPECT_EQ (charger->getAttributeAsUInteger (Zyl::resetStateKey, 99), 0u) << "ended before the charger was back";
            ASSERT_FALSE (ui.progress.empty());
            EXPECT_DOUBLE_EQ (ui.progress.back(), 1.0);
        }
        else
        {
            EXPECT_TRUE (logSinceStart().contains (c.logged));
        }
        for (size_t i = 0; i < ui.progress.size(); ++i)
        {
            EXPECT_GE (ui.progress[i], 0.0);
            EXPECT_LE (ui.progress[i], 1.0);
            if (i > 0)
            {
                EXPECT_GE (ui.progress[i], ui.progress[i - 1]) << "the bar went back";
            }
        }

        unplugCharger();
        ASSERT_TRUE (waitUntil ([] { return DeviceManager::getInstance()->getNumDevices() == 0; }, waitMs, 5, true));
        // Moves the start of logSinceStart to the end of the log, so that the next row cannot find
        // a message written by this one.
        logMark = readLog().length();
    }
}

TEST_F (ZylTest, RestoreProgressStaysWithinItsRangeWhenThePluginOvercounts)
{
    // A plug-in that reports more steps done than it announced.
    Json::Value commands;
    auto& restore = commands["restoreDefaults"];
    restore["action"] = "restoreDefaults";
    restore["async"] = true;
    // Four steps of 400 ms keep the command running for about 1600 ms, which leaves time for the
    // false counts to be fed in below.
    restore["progressSteps"] = 4;
    restore["progressStepMs"] = 400;  // still running once the restore looks at its progress
    // plugInCharger takes no commands, so this test plugs in directly and has to set kept itself.
    auto* charger = dynamic_cast<Zyl*> (plugIn ("zylbase-pucks", {}, commands));
    ASSERT_NE (charger, nullptr);
    kept = charger;

    bool success = false;
    ASSERT_TRUE (runToEnd ([&] {
        // Between the plug-in's own reports, the device hears of 5 steps out of 2.
        if (charger->isBusy())
            charger->progress (VornResult_Async, 5, 2, nullptr);
        return charger->restoreDefaults (success);
    }));
    EXPECT_TRUE (success);
    ASSERT_FALSE (ui.progress.empty());
    for (const double shown : ui.progress)
    {
        EXPECT_GE (shown, 0.0);
        EXPECT_LE (shown, 1.0);
    }
}

//==============================================================================
TEST_F (ZylTest, PuckFirmwareUpdateStartsAtOnceWhenBothPucksReportAndInstalls)
{
    downloadConfiguration();
    auto* charger = plugInCharger ("zylbase-fw-sensor");
    ASSERT_NE (charger, nullptr);
    // The clock stands still until the settle-in is over: only the pucks can end it.
    std::atomic<bool> clockRuns { false };
    // While this returns 0 the time limit of the settle-in cannot run out. Real time is let in
    // afterwards, because the rest of the update needs a clock that moves.
    charger->setClock ([&clockRuns] { return clockRuns ? juce::Time::getMillisecondCounter() : juce::uint32 (0); });

    bool abandoned = false;
    const auto thrown = catchThrown ([&] {
        EXPECT_TRUE (runToEnd ([&] {
            const int answer = charger->firmwareUpdateProtoThread (abandoned, false);
            // Looked up after the tick, so the clock is still at 0 during the very tick that ends
            // the settle-in.
            clockRuns = logSinceStart().contains ("resuming after puck settle-in");
            return answer;
        }));
    });
    EXPECT_EQ (thrown.kind, Thrown::nothing) << thrown.message;
    EXPECT_FALSE (abandoned);
    EXPECT_EQ (charger->getFirmwareVersion ("sensor", 0), "S3.04");
    EXPECT_EQ (charger->getFirmwareVersion ("sensor", 1), "S3.04");
    const auto log = logSinceStart();
    // indexOf gives -1 for a text that is not there. The two checks that follow therefore prove
    // that both lines exist as well as their order.
    const int paused = log.indexOf ("Linkora::Zyl::firmwareUpdateProtoThread: pausing for puck settle-in...");
    const int resumed = log.indexOf ("Linkora::Zyl::firmwareUpdateProtoThread: resuming after puck settle-in.");
    ASSERT_GE (paused, 0);
    ASSERT_GT (resumed, paused);
    EXPECT_GT (log.indexOf ("Update status is"), resumed) << "the update began before the settle-in ended";
    // A finished update has to let go of the charger; otherwise the updater would go on pointing
    // to a device that may be unplugged.
    EXPECT_EQ (charger->getFirmwareUpdater().getDevice(), nullptr);
}

TEST_F (ZylTest, SettleInWaitEndsWhenTheSecondPuckDocksOrAtItsBound)
{
    downloadConfiguration();
    const struct
    {
        const char* scenario;
        bool pucksSettle;  // the second puck docks by itself
    } cases[] = { { "zylbase-puck-docks", true }, { "zylbase-one-puck", false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scenario);
        // The clock stands at 0 in both cases. For the charger whose second puck docks, the wait
        // can thus end only through the puck and never through its bound.
        auto* charger = plugInOnTestClock (c.scenario);
        ASSERT_NE (charger, nullptr);
        const auto resumed = [this] { return logSinceStart().contains ("resuming after puck settle-in"); };

        bool abandoned = false;
        if (c.pucksSettle)
        {
            // The routine is ticked first and the log read afterwards, so the line is seen in the
            // tick that writes it. A tick that answers routineDone does not count, since the
            // update itself must still follow.
            EXPECT_TRUE (waitUntil ([&] { return charger->firmwareUpdateProtoThread (abandoned, false) != routineDone && resumed(); },
                                    waitMs, 5, true));
            EXPECT_EQ (charger->getFirmwareVersion ("sensor", 1), "S3.04");
        }
        else
        {
            // Forty ticks with 10 ms between them let about 400 ms of real time pass while the
            // test clock shows none. A wait that used real time or counted its ticks could give
            // itself away here.
            for (int tick = 0; tick < 40; ++tick)
            {
                ASSERT_NE (charger->firmwareUpdateProtoThread (abandoned, false), routineDone);
                waitUntil ([] { return false; }, 10, 5, true);
            }
            EXPECT_FALSE (resumed()) << "resumed with one puck silent and the bound not reached";
            EXPECT_EQ (charger->getFirmwareUpdater().getState(), 0);
            // The wait began at 0, so exactly puckSettleMs has now passed. Reaching the bound is
            // enough; it need not be exceeded.
            clock = Zyl::puckSettleMs;
            charger->firmwareUpdateProtoThread (abandoned, false);
            EXPECT_TRUE (resumed());
        }
        // Moves the clock on once for the rest of the update, which would otherwise see no time
        // pass on it.
        clock = 100000;
        EXPECT_TRUE (runToEnd ([&] { return charger->firmwareUpdateProtoThread (abandoned, false); }));
        EXPECT_FALSE (abandoned);

        unplugCharger();
        ASSERT_TRUE (waitUntil ([] { return DeviceManager::getInstance()->getNumDevices() == 0; }, waitMs, 5, true));
        logMark = readLog().length();
    }
}

TEST_F (ZylTest, EscapeHatchReinstallsTheChargersFirmware)
{
    downloadConfiguration();
    auto* charger = plugInCharger ("zylbase-pucks");
    ASSERT_NE (charger, nullptr);
    // Both flags start as the opposite of the expected result, so each must have been written by
    // the routine.
    bool restored = false, followUp = true;
    const auto thrown = catchThrown ([&] {
        EXPECT_TRUE (runToEnd ([&] { return charger->escapeHatchProtoThread (restored, followUp); }));
    });
    EXPECT_EQ (thrown.kind, Thrown::nothing) << thrown.message;
    EXPECT_TRUE (restored);
    EXPECT_FALSE (followUp);
    EXPECT_TRUE (charger->getFirmwareUpdater().isEscapeHatch());
    EXPECT_TRUE (ui.updateBoxes.empty()) << "the escape hatch asks nothing";
}

TEST_F (ZylTest, UnpluggingDuringAWaitEndsTheRoutine)
{
    const struct
    {
        const char* what;
        const char* scenario;
        juce::uint32 clockAfterStart;  // where the clock stands once the routine has begun
        const char* waitFor;           // an attribute value that tells the routine is in its wait
        // Gives three routines with different parameters one shape, so a single loop can drive
        // them. The escape hatch's second result is thrown away here.
        std::function<int (Zyl&, bool&)> routine;
        // The flag means something different in each row: success of the restore, abandonment of
        // the update, success of the escape hatch. Losing the charger therefore gives false, true
        // and false.
        bool flagAfter;
    } cases[] = {
        { "restore, waiting for the reset state", "zylbase-restore-stuck", Zyl::chargerPauseMs + 1, Zyl::resetStateKey,
          [] (Zyl& z, bool& flag) { return z.restoreDefaults (flag); }, false },
        { "firmware update, waiting for the pucks", "zylbase-one-puck", 0, nullptr,
          [] (Zyl& z, bool& flag) { return z.firmwareUpdateProtoThread (flag, false); }, true },
        { "escape hatch, before the update", "zylbase-pucks", 0, nullptr,
          [] (Zyl& z, bool& flag) { bool followUp = false; return z.escapeHatchProtoThread (flag, followUp); }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto* charger = plugInOnTestClock (c.scenario);
        ASSERT_NE (charger, nullptr);
        // With the largest 32-bit value as its limit, the restore will not give up by itself, and
        // its end can be put down to the unplugging.
        charger->setResetStateLimitMs (std::numeric_limits<juce::uint32>::max());

        bool flag = ! c.flagAfter;
        ASSERT_NE (c.routine (*charger, flag), routineDone);
        clock = c.clockAfterStart;
        if (c.waitFor != nullptr)
        {
            ASSERT_TRUE (waitUntil ([&] {
                EXPECT_NE (c.routine (*charger, flag), routineDone);
                // A reset state other than 0 shows that the charger has begun its reset, and not
                // being busy shows that the command is over. What remains is the wait for the
                // state to return to 0, which is where the charger is to be pulled.
                return charger->getAttributeAsUInteger (c.waitFor, 0) != 0 && ! charger->isBusy();
            }, waitMs, 5, true));
        }
        // One more tick with the charger still attached proves that the routine is waiting, so its
        // end below comes from the removal.
        ASSERT_NE (c.routine (*charger, flag), routineDone);

        unplugCharger();
        // The routine goes on being called on a charger that is no longer attached, which works
        // because kept still holds the object.
        EXPECT_TRUE (runToEnd ([&] { return c.routine (*charger, flag); })) << "still waiting for a charger that went";
        EXPECT_EQ (flag, c.flagAfter);
        ASSERT_TRUE (waitUntil ([] { return DeviceManager::getInstance()->getNumDevices() == 0; }, waitMs, 5, true));
    }
}

//==============================================================================
TEST_F (ZylTest, DiagnosticsCarryEachPresentPucksFaultLogAndIdentity)
{
    const struct
    {
        const char* what;
        const char* scenario;
        unsigned int status;
        bool present[2];
        bool faultLog[2];
    } cases[] = {
        { "both pucks", "zylbase-pucks", 0x0303, { true, true }, { true, true } },
        { "only the second puck", "zylbase-pucks", 0x0202, { false, true }, { false, true } },
        { "no puck", "zylbase-pucks", 0, { false, false }, { false, false } },
        { "pucks that never deliver their logs", "zylbase-two-pucks", 0x0303, { true, true }, { false, false } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto* charger = plugInCharger (c.scenario, status (c.status));
        ASSERT_NE (charger, nullptr);

        // As the error report gathers them: on a thread of its own, which the wait may block.
        DiagnosticsArchive archive;
        Json::Value device (Json::objectValue), userData (Json::objectValue);
        std::thread packer ([&] { charger->gatherDiagnostics (&archive, device, userData); });
        // The thread writes to the archive and to both JSON values by reference, so none of them
        // may be read before it has ended.
        packer.join();

        std::map<juce::String, juce::String> entries;
        // The entries are read by name from here on, so the test does not depend on the order in
        // which they were added.
        for (const auto& item : archive.getItems())
            entries[item->name] = item->createInputStream()->readEntireStreamAsString();
        EXPECT_EQ (device["serialNumber"].asString(), charger->getSerialNumber().toStdString()) << "identity first";
        ASSERT_EQ (entries.count ("zylInfo.json"), 1u);
        Json::Value detail;
        ASSERT_TRUE (Json::Reader().parse (entries["zylInfo.json"].toStdString(), detail));

        for (int puck = 0; puck < Zyl::puckCount; ++puck)
        {
            // Puck 0 is "A" and puck 1 is "B" in entry names and JSON keys, while the fault log
            // text counts from 1: entry "zylFaultLog-SensorB" begins with "puck 2 fault log".
            const juce::String letter = puck == 0 ? "A" : "B";
            const auto key = ("puck" + letter).toStdString();
            SCOPED_TRACE (key);
            const auto faultLog = entries.find ("zylFaultLog-Sensor" + letter);
            // Compares two truths, so a log that turns up for an absent puck fails just like one
            // that is missing. Presence alone does not promise a log: the last row has both pucks
            // and neither log.
            ASSERT_EQ (faultLog != entries.end(), c.faultLog[puck]);
            if (c.faultLog[puck])
            {
                EXPECT_TRUE (faultLog->second.startsWith ("puck " + juce::String (puck + 1) + " fault log\n"));
            }

            ASSERT_EQ (device["pucks"].isMember (key), c.present[puck]);
            ASSERT_EQ (detail.isMember (key), c.present[puck]);
            if (! c.present[puck])
                continue;
            const auto& summary = device["pucks"][key];
            // The names come back sorted, so the expected list has to be in alphabetical order.
            // Comparing the whole list also shows that the summary carries nothing else; further
            // values such as "db" belong to the detail file.
            EXPECT_EQ (summary.getMemberNames(), (std::vector<std::string> { "firmwareVersion", "serialNumber" }));
            EXPECT_EQ (summary["serialNumber"], detail[key]["serialNumber"]);
            EXPECT_EQ (detail[key].isMember ("db"), juce::String (c.scenario) == "zylbase-pucks");
        }

        unplugCharger();
        ASSERT_TRUE (waitUntil ([] { return DeviceManager::getInstance()->getNumDevices() == 0; }, waitMs, 5, true));
    }
}
} // namespace Linkora::Test
