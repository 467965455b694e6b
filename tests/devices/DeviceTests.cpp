// The device base: command thread, progress listener, time-outs, references, attributes.
#include "FakePluginDevice.h"
#include "LentObject.h"
#include "TestSupport.h"
#include "core/Log.h"
#include "core/Options.h"
#include "devices/AttributeKeys.h"
#include "devices/OstrelDevice.h"
#include "devices/TorvaneDevice.h"
#include "devices/ZylDevice.h"
#include "models/BasicDeviceModel.h"

#include <cmath>
#include <thread>

namespace Linkora::Test
{
namespace
{
/** A device model with nothing of its own, under a chosen class name. */
class TestModel : public BasicDeviceModel
{
public:
    // The default name is the one the identity test expects back as the diagnostics' "name". The
    // adapter test passes other names, because the adapter is chosen by this class name and not by
    // an attribute of the plug-in.
    explicit TestModel (VornDevice_I* d, const char* name = "Torvane") : BasicDeviceModel (d, name, "device_name_torvane_png") {}
};
} // namespace

// Gives each test a scripted plug-in object and a device on top of it. Commands go in through the
// device and run on its command thread, where the plug-in's script answers them. Attributes are
// written straight into the plug-in and read back through the device. A test that leaves a command
// open has to report its end, or the listener reference keeps the device alive beyond TearDown.
class DeviceTest : public DataHomeTest
{
protected:
    void SetUp() override
    {
        // adopt() takes over the reference that comes with new and adds none. The count is then 1
        // for the fixture, and 2 after the retain() below. references() leaves the fixture's own
        // one out: it answers 1 while the device lives and 0 once the device has gone.
        fake = VornObjectPtr<FakePluginDevice>::adopt (new FakePluginDevice());
        fake->retain();  // the device's reference
        device = VornObjectPtr<Device>::adopt (new TestModel (fake.get()));
        // Posted commands are run by this thread, so it has to be running before a test starts
        // one.
        device->startCommandThread();
    }

    void TearDown() override
    {
        // Drops the fixture's reference, normally the last. In a test that has already set the
        // pointer to null this does nothing, and the checks below still apply.
        device = nullptr;
        // When the device thread does not end at once (a busy machine), the last release hands
        // the rest of the destruction to a thread of its own: the plug-in object comes back
        // from there.
        waitUntil ([&] { return fake->references() == 0; });
        // The wait above ignores its own result, so this check is what turns a leaked reference
        // into a failure.
        EXPECT_EQ (fake->references(), 0) << "the device must give its plug-in object back";
    }

    VornObjectPtr<FakePluginDevice> fake;
    VornObjectPtr<Device> device;
};

TEST_F (DeviceTest, BecomesReadyWhenTheDeviceSaysSoInAnyLetterCase)
{
    fake->setAttributeFromText (Keys::deviceState, "attaching", VornAccess_All);
    // poll() carries the text of the device state attribute over into the command state, so each
    // change of the attribute is followed by a poll before the state is checked.
    device->poll();
    EXPECT_EQ (device->getCommandState(), Device::stateAttaching);
    EXPECT_TRUE (device->isBusy());

    // The mixed case matters twice: the state text must be recognised without regard to case, and
    // the kind name checked below must come out in lower case.
    fake->setAttributeFromText (Keys::productName, "TorVane", VornAccess_All);
    fake->setAttributeFromText (Keys::deviceState, "ReAdY", VornAccess_All);
    device->poll();
    EXPECT_EQ (device->getCommandState(), Device::stateDone);
    EXPECT_EQ (device->getKindName(), "com.vorn.torvane.torvane");
    EXPECT_FALSE (device->isBusy());
}

TEST_F (DeviceTest, AttachTimesOutAfterFortySeconds)
{
    fake->setAttributeFromText (Keys::deviceState, "attaching", VornAccess_All);
    // poll() accepts a clock reading in milliseconds. The test hands it readings relative to the
    // device's own start time and so covers forty seconds without waiting: 39000 is still inside
    // the limit, 40001 is just past it.
    const juce::uint32 start = device->getStartTime();
    device->poll (start + 39000);
    EXPECT_EQ (device->getCommandState(), Device::stateAttaching);
    device->poll (start + 40001);
    EXPECT_EQ (device->getCommandState(), Device::stateError);
    int kind = 0, code = 0;
    device->getError (kind, code);
    EXPECT_EQ (kind, Device::errorKindDevice);
    EXPECT_EQ (code, Device::errorAttachTimeout);
}

TEST_F (DeviceTest, ACommandRunsOnTheDeviceThreadWithItsInput)
{
    std::thread::id commandThread;
    unsigned int seconds = 0;
    // The script runs on the device thread and writes to the test's locals by reference. They are
    // read only after the state has become done, when the script has returned.
    fake->script = [&] (const std::string& command, VornAttributeSet_I* input, VornAttributeSet_I*&) {
        commandThread = std::this_thread::get_id();
        EXPECT_EQ (command, "time");
        input->getAttributeAsUInteger ("time", &seconds);
        return VornResult_Success;
    };
    device->setTime (1700000000u, -3600, 0);
    ASSERT_TRUE (waitUntil ([&] { return device->getCommandState() == Device::stateDone; }));
    EXPECT_NE (commandThread, std::this_thread::get_id());
    EXPECT_EQ (seconds, 1700000000u);
    // The listener reference taken for the plug-in came back: only ours is left.
    EXPECT_TRUE (waitUntil ([&] { return device->getReferenceCount() == 1; }));
}

TEST_F (DeviceTest, AFailedCommandStoresTheDevicesErrorCode)
{
    // The cases build on each other and their order matters. The first stores 42; the second fails
    // without a code and must leave that 42 in place; the third shows that a negative code is
    // stored unchanged.
    struct Case
    {
        bool withCode;
        int code;
        int expected;
    };
    // A code that no case expects, so the first round can pass only if the command really replaced
    // it.
    device->setError (Device::errorKindDevice, 7);
    for (const auto c : { Case { true, 42, 42 }, Case { false, 0, 42 }, Case { true, -5, -5 } })
    {
        // The case is captured by value, because the script is called on the device thread and
        // should not depend on the loop variable. The status 9 only says that the command failed:
        // the stored code comes from the result object, never from the status.
        fake->script = [c] (const std::string&, VornAttributeSet_I*, VornAttributeSet_I*& result) {
            result = makeErrorResult (c.withCode ? &c.code : nullptr, "flash write failed");
            return (VornResultType) 9;
        };
        device->startCommand ("eeprom-erase", nullptr, 5000);
        ASSERT_TRUE (waitUntil ([&] { return device->getCommandState() == Device::stateError; }));
        int kind = 0, code = 0;
        device->getError (kind, code);
        EXPECT_EQ (code, c.expected);
    }
}

TEST_F (DeviceTest, AnAsynchronousCommandEndsThroughTheListener)
{
    // With an asynchronous answer the command is not over when the script returns. It stays
    // running until the plug-in reports a final result to the listener it holds.
    fake->script = [] (const std::string&, VornAttributeSet_I*, VornAttributeSet_I*&) { return VornResult_Async; };
    static const char image[] = "firmware";
    // sizeof counts the terminating zero too, so the image is 9 bytes long.
    device->startFirmwareUpgrade (image, sizeof (image), "main", 1);
    // Wait until the command has reached the plug-in, since before that there is no listener to
    // report to. The number is the total since the plug-in object was made, not the number since
    // the last wait.
    ASSERT_TRUE (fake->waitForCommands (1));
    EXPECT_EQ (device->getCommandState(), Device::stateRunning);
    EXPECT_EQ (device->getReferenceCount(), 2);  // the plug-in holds the listener

    // An asynchronous status in a report means "still going": it moves the progress, here 1 of 4 =
    // 0.25, and leaves the state alone.
    fake->report (VornResult_Async, 1, 4);
    EXPECT_FLOAT_EQ (device->getProgressFraction(), 0.25f);
    EXPECT_EQ (device->getProgressCount(), 1u);
    EXPECT_EQ (device->getCommandState(), Device::stateRunning);

    fake->report (VornResult_Async, 3, 0);  // no total: the fraction stays a number
    EXPECT_TRUE (std::isfinite (device->getProgressFraction()));

    // Any other status is final. It ends the command, and the plug-in gives the listener back,
    // which takes the count from 2 to 1. report() is called on the test's thread, so the results
    // can be checked without waiting.
    fake->report (VornResult_Success, 4, 4);
    EXPECT_EQ (device->getCommandState(), Device::stateDone);
    EXPECT_FLOAT_EQ (device->getProgressFraction(), 1.0f);
    EXPECT_EQ (device->getReferenceCount(), 1);
}

TEST_F (DeviceTest, AClockReadJustBeforeTheStartIsNoTimeOut)
{
    // The poller reads the clock on its own thread: a command (or the attach) may start
    // between that reading and the check, so "now" can lie a little before the start.
    fake->setAttributeFromText (Keys::deviceState, "attaching", VornAccess_All);
    // The times are unsigned, so a plain "now - start" would give 4294967295 here, far beyond any
    // limit. A reading before the start has to count as no time elapsed.
    device->poll (device->getStartTime() - 1);
    EXPECT_EQ (device->getCommandState(), Device::stateAttaching);

    fake->setAttributeFromText (Keys::deviceState, "ready", VornAccess_All);
    device->poll();
    fake->script = [] (const std::string&, VornAttributeSet_I*, VornAttributeSet_I*&) { return VornResult_Async; };
    // The same check for a running command, whose limit is the one passed here and not the one for
    // attaching.
    device->startCommand ("sampleQuery", nullptr, 250000);
    ASSERT_TRUE (fake->waitForCommands (1));
    device->poll (device->getStartTime() - 1);
    EXPECT_EQ (device->getCommandState(), Device::stateRunning);
    fake->report (VornResult_Success, 1, 1);
    EXPECT_EQ (device->getCommandState(), Device::stateDone);
}

TEST_F (DeviceTest, ACommandTimesOutAndALateAnswerChangesNothing)
{
    fake->script = [] (const std::string&, VornAttributeSet_I*, VornAttributeSet_I*&) { return VornResult_Async; };
    device->startRestoreDefaults();
    EXPECT_TRUE (device->isFactoryRestoreStarted());
    ASSERT_TRUE (fake->waitForCommands (1));
    const juce::uint32 start = device->getStartTime();
    // The limit itself still belongs to the allowed time: exactly at it the command goes on, one
    // millisecond later it has failed.
    device->poll (start + Device::restoreDefaultsLimitMs);
    EXPECT_EQ (device->getCommandState(), Device::stateRunning);
    device->poll (start + Device::restoreDefaultsLimitMs + 1);
    EXPECT_EQ (device->getCommandState(), Device::stateError);
    int kind = 0, code = 0;
    device->getError (kind, code);
    EXPECT_EQ (code, Device::errorExecuteTimeout);

    // The answer must not turn the error into a success. It is still needed, because it makes the
    // plug-in give up the listener reference, without which the device would outlive the test.
    fake->report (VornResult_Success, 1, 1);
    EXPECT_EQ (device->getCommandState(), Device::stateError);
}

TEST_F (DeviceTest, AFailureReportedThroughTheListenerIsAnError)
{
    fake->script = [] (const std::string&, VornAttributeSet_I*, VornAttributeSet_I*&) { return VornResult_Async; };
    device->startCommand ("sample-query", nullptr, 5000);
    ASSERT_TRUE (fake->waitForCommands (1));
    const int code = 31;
    // The final status is 12 and the code inside the result object is 31. The check below expects
    // 31, so a failure that arrives through the listener takes its code from the same place as one
    // returned by the call itself.
    fake->report (12, 1, 2, makeErrorResult (&code, "transfer broke off"));
    EXPECT_EQ (device->getCommandState(), Device::stateError);
    int kind = 0, stored = 0;
    device->getError (kind, stored);
    EXPECT_EQ (stored, 31);
}

// The device takes one command in progress and one waiting. The test fills both places, so that
// the third post finds none.
TEST_F (DeviceTest, APostWhileTheLastIsStillPendingIsRefusedAndItsInputReleased)
{
    CommandGate gate (*fake);  // blocks the device thread in the plug-in
    device->startCommand ("readWorkouts", nullptr, 5000);
    // Without this wait the first command might itself still be pending when the second is posted,
    // and the second would be the one refused.
    ASSERT_TRUE (waitUntil ([&] { return fake->commands().size() == 1; }));  // the thread sits in the plug-in
    device->startCommand ("convertWorkouts", nullptr, 5000);  // pending

    // The count is 1 after adopt() and 2 after the retain() below. startCommand owns the reference
    // it is given even when it refuses the command, so it has to bring the count back to 1.
    auto refused = VornObjectPtr<VornPluginCommon::VornAttributeSet>::adopt (new VornPluginCommon::VornAttributeSet (VornAccess_All));
    refused->retain();  // the reference handed to startCommand
    device->startCommand ("sync-finished", refused.get(), 5000);
    // retain() answers the new count, so retaining once and subtracting 1 reads the count as it
    // was. The release() on the next line undoes this probe.
    EXPECT_EQ (refused->retain() - 1, 1);  // only ours is left: the refused input was released
    refused->release();

    gate.open();
    ASSERT_TRUE (fake->waitForCommands (2));
    // The list shows both that the refused command never reached the plug-in and that the other
    // two ran in the order they were posted.
    EXPECT_EQ (fake->commands(), std::vector<std::string> ({ "readWorkouts", "convertWorkouts" }));
}

TEST_F (DeviceTest, StoppingTheThreadNeverKillsItInsideAPlugInCall)
{
    CommandGate gate (*fake);  // the plug-in call lasts until the gate opens
    device->startCommand ("eeprom-erase", nullptr, 5000);
    ASSERT_TRUE (waitUntil ([&] { return gate.inCall(); }));
    // The bound of 50 ms runs out while the thread is still inside the plug-in. The answer is then
    // false and the thread is left running rather than ended by force.
    EXPECT_FALSE (device->stopCommandThread (50));
    EXPECT_TRUE (device->isCommandThreadRunning());
    gate.open();
    // The request to stop stays in force after the failed wait: no second call is made, and the
    // thread ends by itself once the plug-in call has returned.
    ASSERT_TRUE (waitUntil ([&] { return ! device->isCommandThreadRunning(); }));
    EXPECT_TRUE (gate.leftCall());
}

TEST_F (DeviceTest, TheLastReferenceDroppedByThePlugInOnTheDeviceThreadIsSafe)
{
    CommandGate gate (*fake);  // the plug-in call lasts until the gate opens
    device->startCommand ("eeprom-erase", nullptr, 5000);
    ASSERT_TRUE (waitUntil ([&] { return gate.inCall(); }));
    device = nullptr;  // the plug-in's listener reference is now the last one
    // The device still holds its plug-in object although the test has let go of it, which shows
    // that the listener reference alone keeps it alive during the call.
    EXPECT_EQ (fake->references(), 1);
    gate.open();
    // The plug-in drops the listener on the device thread; the device goes from there.
    EXPECT_TRUE (waitUntil ([&] { return fake->references() == 0; }));
}

TEST_F (DeviceTest, InterfacesAndReferences)
{
    // Starts as a non-null value, so the check for null proves that a refused request clears the
    // pointer rather than leaving it untouched.
    void* out = reinterpret_cast<void*> (1);
    EXPECT_EQ (device->getInterface ("VornAttributeSet_I", &out), VornResult_UnknownInterface);
    EXPECT_EQ (out, nullptr);
    ASSERT_EQ (device->getInterface ("VornCommandProgressListener_I", &out), VornResult_Success);
    // A caller casts the void pointer straight to the interface. It must therefore be the address
    // of that interface within the device, which need not be the address of the device object.
    EXPECT_EQ (static_cast<VornCommandProgressListener_I*> (out), static_cast<VornCommandProgressListener_I*> (device.get()));
    EXPECT_EQ (device->getReferenceCount(), 2);
    // Gives back the reference that the successful getInterface added. retain() and release() both
    // answer the count after the change: 2, then 1, which is the fixture's own.
    device->release();
    EXPECT_EQ (device->retain(), 2);
    EXPECT_EQ (device->release(), 1);
}

TEST_F (DeviceTest, DatesOfBirthMustBeRealDates)
{
    struct Case
    {
        const char* text;
        bool valid;
    };
    // 2000 is a leap year and 1900 is not, as the full Gregorian rule has it. 1899/12/31 is a real
    // date but lies before the earliest year accepted. Text that is no date, and empty text, are
    // refused in the same way.
    for (const auto c : { Case { "1980/2/29", true }, Case { "1980/2/30", false }, Case { "1981/2/29", false },
                          Case { "2000/2/29", true }, Case { "1900/2/29", false }, Case { "1899/12/31", false },
                          Case { "1975/4/31", false }, Case { "1975/12/31", true }, Case { "1975/13/1", false },
                          Case { "1975/0/1", false }, Case { "born 1975", false }, Case { "", false } })
    {
        fake->setAttributeFromText (Keys::dateOfBirth, c.text, VornAccess_All);
        int y = 0, m = 0, d = 0;
        EXPECT_EQ (device->getDateOfBirth (y, m, d), c.valid) << c.text;
    }
}

TEST_F (DeviceTest, IdentityAccessorsAndTheirDefaults)
{
    // Nothing has been stored yet, so this is the default. A stored word is cut down to its first
    // letter: "female" gives "f".
    EXPECT_EQ (device->getGender(), "U");
    fake->setAttributeFromText (Keys::gender, "female", VornAccess_All);
    EXPECT_EQ (device->getGender(), "f");
    fake->setAttributeFromText (Keys::userName, "runner42", VornAccess_All);
    EXPECT_EQ (device->getUserDisplayName(), "runner42");
    // Once a screen name exists it is preferred to the user name, which stays stored.
    fake->setAttributeFromText (Keys::screenName, "Kim", VornAccess_All);
    EXPECT_EQ (device->getUserDisplayName(), "Kim");
    EXPECT_EQ (device->getSerialNumber(), "TV-TEST-1");
    EXPECT_EQ (device->getAttributeAsUInteger ("no.such.key", 77), 77u);
    EXPECT_EQ (device->getAttributeAsString ("no.such.key", "fallback"), "fallback");
    EXPECT_EQ (device->getBatteryChargeState(), 2);

    Json::Value identity, userData;
    fake->setAttributeFromText (Keys::firmwareVersion, "V1.170", VornAccess_All);
    // An attribute the device does not have is left out of the result instead of being written
    // with a default: "hardwareRevision" appears only after it has been set. The second call adds
    // to the same objects.
    device->gatherDiagnostics (nullptr, identity, userData);
    EXPECT_EQ (identity["name"].asString(), "Torvane");
    EXPECT_EQ (identity["serialNumber"].asString(), "TV-TEST-1");
    EXPECT_EQ (identity["firmwareVersion"].asString(), "V1.170");
    EXPECT_FALSE (identity.isMember ("hardwareRevision"));
    fake->setAttributeFromUInteger (Keys::hardwareRevision, 3, VornAccess_All);
    device->gatherDiagnostics (nullptr, identity, userData);
    EXPECT_EQ (identity["hardwareRevision"].asUInt(), 3u);
}

TEST_F (DeviceTest, BinaryAttributesAreReadOnlyWhenTheKeyHoldsBinary)
{
    // A vector with known contents, to show that a failed read leaves the caller's data as it was.
    const std::vector<juce::uint8> before { 9, 8, 7 };
    const char bytes[] = { 'a', 0, 'b', '\xff' };  // a zero inside and no terminating zero
    // The length is passed explicitly as 4, so the zero in second place must not end the data, and
    // nothing may be appended to it.
    fake->setAttributeFromBinary ("test.binary", bytes, sizeof (bytes), VornAccess_All);
    fake->setAttributeFromUInteger ("test.number", 5, VornAccess_All);

    struct Case
    {
        const char* key;
        bool found;
        std::vector<juce::uint8> expected;
    };
    const Case cases[] = { { "test.binary", true, { 'a', 0, 'b', 0xff } },
                           { Keys::serialNumber, false, before },  // text
                           { "test.number", false, before },
                           { "no.such.key", false, before } };
    for (const auto& c : cases)
    {
        std::vector<juce::uint8> read = before;
        EXPECT_EQ (getBinaryAttribute (*device, c.key, read), c.found) << c.key;
        EXPECT_EQ (read, c.expected) << c.key;
    }
}

namespace
{
/** An empty value object that the test owns (made as a Lent<EmptyValue>, which counts the
    references the device takes and gives back). */
class EmptyValue : public VornAttributeValue_I
{
public:
    virtual ~EmptyValue() = default;
    const char* getClassName() const override { return "EmptyValue"; }
    VornResultType getInterface (const char*, void** out) override
    {
        *out = nullptr;
        return VornResult_UnknownInterface;
    }
    // The pointer is valid although there are no bytes, so a reader has to go by getSize() and not
    // by a null check.
    const char* getData() override { return ""; }
    unsigned int getSize() override { return 0; }
    bool isText() override { return false; }
};
using CountedValue = Lent<EmptyValue>;

/** A plug-in device whose binary attribute "test.binary" answers a scripted get. */
class ScriptedGetDevice : public FakePluginDevice
{
public:
    // The value is borrowed: the plug-in keeps a plain pointer, so the value has to outlive it.
    // Null means that the get hands out no object.
    ScriptedGetDevice (VornResultType answer, CountedValue* value) : m_answer (answer), m_value (value) {}

    // Claims the binary type even when there is no value behind it. Otherwise the read would stop
    // at the type check and never reach the scripted get.
    VornDataType getAttributeType (const char* name) override
    {
        return std::string (name) == "test.binary" ? VornDataType_Binary : FakePluginDevice::getAttributeType (name);
    }

    VornResultType getAttributeValue (const char* name, VornAttributeValue_I** out) override
    {
        if (std::string (name) != "test.binary")
            return FakePluginDevice::getAttributeValue (name, out);
        if (m_value != nullptr)
            m_value->retain();  // handed out: the caller releases it
        *out = m_value;
        // Status and object are set independently, which allows a success that comes with a null
        // value.
        return m_answer;
    }

private:
    VornResultType m_answer;
    CountedValue* m_value;
};
} // namespace

TEST (BinaryAttributeTest, AnEmptyValueEmptiesTheVectorAndAGetThatGivesNothingAnswersFalse)
{
    struct Case
    {
        const char* name;
        VornResultType answer;
        bool withValue, found;
    };
    const Case cases[] = { { "empty value", VornResult_Success, true, true },
                           { "failed get", VornResult_NoValue, false, false },
                           { "success without a value object", VornResult_Success, false, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Declared before the plug-in and the device, so it is destroyed after both of them.
        CountedValue value ("the value handed out");
        auto plugin = VornObjectPtr<ScriptedGetDevice>::adopt (new ScriptedGetDevice (c.answer, c.withValue ? &value : nullptr));
        plugin->retain();  // the device's reference
        // No command thread is started: reading an attribute takes place on the caller's thread.
        auto device = VornObjectPtr<Device>::adopt (new TestModel (plugin.get()));
        const std::vector<juce::uint8> before { 1, 2 };
        std::vector<juce::uint8> read = before;
        EXPECT_EQ (getBinaryAttribute (*device, "test.binary", read), c.found);
        EXPECT_EQ (read, c.found ? std::vector<juce::uint8>() : before);
        // Checked while the device is still alive, so the release must have come from the read
        // itself and not from the device's destruction. The 1 that remains is the test's own.
        EXPECT_EQ (value.references(), 1);  // a value handed out was released
    }
}

TEST_F (DeviceTest, WebFailuresBecomeReportsByStatus)
{
    struct Case
    {
        int status, serviceError;
        const char* key;
        int mode;
    };
    // A service error outweighs the status: 503 with 77 is reported as a bad number or ID, while
    // 503 with 0 means unavailable and is the one case with mode 2. Statuses outside the HTTP
    // range, such as 0, 600 and -1, count as no connection.
    const Case cases[] = {
        { 101, 0, "NetError::unexpected-response", 0 },  { 302, 0, "NetError::unexpected-response", 0 },
        { 204, 0, "NetError::unexpected-data", 0 },       { 404, 0, "NetError::Error-returned-from-VornNet", 0 },
        { 503, 77, "NetError::Error-VornNet-noticed-bad-SN-or-ID", 0 },
        { 500, 1054215, "NetError::Error-VornNet-noticed-bad-SN-or-ID", 0 },
        { 503, 0, "NetError::VornNet is currently unavailable", 2 },
        { 500, 0, "NetError::Error-returned-from-VornNet", 0 }, { 0, 0, "MainWindow::no-internet-connection", 0 },
        { 600, 0, "MainWindow::no-internet-connection", 0 },   { -1, 0, "MainWindow::no-internet-connection", 0 },
    };
    for (const auto& c : cases)
    {
        // The test keeps no pointer to the exception. It reaches it again through the report,
        // which carries it along.
        std::unique_ptr<SitRep> report (device->makeSitRep (new WebException { c.status, 12, c.serviceError }));
        EXPECT_EQ (report->realm, SitRep::realmWeb);
        EXPECT_EQ (report->webFailure, 1);
        EXPECT_EQ (report->mode, c.mode) << c.status;
        EXPECT_EQ (report->text, c.key) << c.status;  // no catalogue: the key is its own text
        ASSERT_NE (report->webException, nullptr);
        EXPECT_EQ (report->webException->httpStatus, c.status);
    }
}

//==============================================================================
/** The device with a log file the test can read. */
class DeviceLogTest : public DeviceTest
{
protected:
    void SetUp() override
    {
        logFile = dataHome.getRoot().getChildFile ("device.log");
        Options::getInstance();  // created first: it copies its log settings into the log
        // The log is set up and opened before the base class creates the device, so that the
        // device and its thread find it open from the start. Encryption is turned off because the
        // tests search the file for plain text.
        initLog (logFile.getFullPathName().toStdString(), "test");
        setLogFileLevel (4);
        setLogEncryptionDisabled (true);
        openLog();
        DeviceTest::SetUp();
    }

    void TearDown() override
    {
        // The reverse of SetUp: the device goes first, and what it logs on its way out still meets
        // an open log.
        DeviceTest::TearDown();
        closeLog();
    }

    // Reads the whole file again at each call and counts lines, not hits, so a line that holds the
    // text twice counts once. The count covers everything logged since the test began.
    int linesContaining (const char* text) const
    {
        juce::StringArray lines;
        lines.addLines (readFile (logFile));
        int n = 0;
        for (auto& line : lines)
            n += line.contains (text) ? 1 : 0;
        return n;
    }

    juce::File logFile;
};

TEST_F (DeviceLogTest, SetTimeFromHostStopsWaitingWhenRefusedDetachedOrPastItsBound)
{
    const char* gaveUp = "setTimeFromHost: gave up waiting";
    // Leaves the command open until the test reports its end.
    const auto never = [] (const std::string&, VornAttributeSet_I*, VornAttributeSet_I*&) { return VornResult_Async; };

    // Refused: a command is still pending, so "time" is never posted and nothing is awaited.
    {
        CommandGate gate (*fake);
        device->startCommand ("readWorkouts", nullptr, 5000);
        ASSERT_TRUE (waitUntil ([&] { return fake->commands().size() == 1; }));
        device->startCommand ("convertWorkouts", nullptr, 5000);
        device->setTimeFromHost (true);
        EXPECT_EQ (linesContaining (gaveUp), 0);
        gate.open();
        ASSERT_TRUE (fake->waitForCommands (2));
        EXPECT_EQ (fake->commands(), std::vector<std::string> ({ "readWorkouts", "convertWorkouts" }));
    }

    // Detached while waiting: the "time" command has reached the plug-in, which holds it.
    ASSERT_TRUE (waitUntil ([&] { return ! device->isBusy(); }));
    fake->script = never;
    // setTimeFromHost blocks the test's own thread, so the detaching has to come from another one.
    // It waits for the third command in total: the two from the part above, then "time".
    std::thread unplug ([&] {
        if (fake->waitForCommands (3))
            device->setDetached();
    });
    device->setTimeFromHost (true);
    // The thread uses the device pointer, which is replaced further down, so it must have ended by
    // then.
    unplug.join();
    EXPECT_EQ (linesContaining (gaveUp), 0);
    ASSERT_TRUE (fake->waitForCommands (3));
    // Ends the open command, which returns the listener. Only then can the detached device go away
    // when the test drops it below.
    fake->report (VornResult_Success, 1, 1);

    // Attached, but nobody polls the command's time-out: the wait's own bound ends it.
    device = nullptr;
    // The detached device is of no more use, so a second one is put on the same plug-in object,
    // and it needs a plug-in reference of its own.
    fake->retain();
    device = VornObjectPtr<Device>::adopt (new TestModel (fake.get()));
    device->startCommandThread();
    device->setTimeFromHost (true);
    EXPECT_EQ (linesContaining (gaveUp), 1);
    // Only the wait has ended. The command itself is still open in the plug-in, so the device
    // stays busy until the report below.
    EXPECT_TRUE (device->isBusy());
    ASSERT_TRUE (fake->waitForCommands (4));  // the plug-in holds the listener to report to
    fake->report (VornResult_Success, 1, 1);
}

TEST_F (DeviceLogTest, AFinishAndATimeOutAtTheSameMomentEndTheCommandOnce)
{
    fake->script = [] (const std::string&, VornAttributeSet_I*, VornAttributeSet_I*&) { return VornResult_Async; };
    int errors = 0;
    const int rounds = 200;
    for (int i = 0; i < rounds; ++i)
    {
        device->startCommand ("sampleQuery", nullptr, 10);
        ASSERT_TRUE (fake->waitForCommands (i + 1));
        // The limit is 10 ms, so a reading of start + 11 is already too late, whatever the real
        // time is. The poll and the report then race for the same command, and either may win.
        const juce::uint32 late = device->getStartTime() + 11;
        std::thread timeOut ([&] { device->poll (late); });
        fake->report (VornResult_Success, 1, 1);
        timeOut.join();
        const auto state = device->getCommandState();
        // Both sides have finished by now, so the state is final. Over the 200 rounds, a time-out
        // logged for a command that ended as done would make the two counts differ at the end.
        ASSERT_TRUE (state == Device::stateDone || state == Device::stateError);
        errors += state == Device::stateError ? 1 : 0;
    }
    // Exactly the rounds that the time-out won logged it; the others ended done.
    EXPECT_EQ (linesContaining ("execute timeout - command 'sampleQuery'"), errors);
}

//==============================================================================
class AdapterTest : public DeviceTest
{
};

TEST_F (AdapterTest, FromDeviceByClassName)
{
    auto make = [&] (const char* name) {
        // Each device gives back one plug-in reference when it is destroyed, so one has to be
        // added for each device made here.
        fake->retain();
        return VornObjectPtr<Device>::adopt (new TestModel (fake.get(), name));
    };
    EXPECT_NE (dynamic_cast<TorvaneDevice*> (TorvaneDevice::fromDevice (make ("Torvane").get()).get()), nullptr);
    EXPECT_NE (dynamic_cast<OstrelDevice*> (TorvaneDevice::fromDevice (make ("Torvane SE").get()).get()), nullptr);
    EXPECT_NE (dynamic_cast<OstrelDevice*> (TorvaneDevice::fromDevice (make ("sarkel").get()).get()), nullptr);
    // An unknown class name gives null and not some general adapter, so callers have to check the
    // result.
    EXPECT_EQ (TorvaneDevice::fromDevice (make ("Kestrow").get()), nullptr);
    EXPECT_EQ (TorvaneDevice::fromDevice (nullptr), nullptr);
}

TEST_F (AdapterTest, BatteryLevelPrefersThePercentage)
{
    struct Case
    {
        int percent, level;  // -1 = absent
        unsigned int expected;
    };
    // From 50 percent on the level is 4, whatever the stored level says. Below that, or without a
    // percentage, the stored level counts: 49 with 3 gives 3. A level of 7 is out of range and
    // gives 0, as does having neither value.
    for (const auto c : { Case { 49, 7, 0 }, Case { 50, 1, 4 }, Case { 49, 3, 3 }, Case { -1, 2, 2 }, Case { -1, -1, 0 },
                          Case { 10, 4, 4 } })
    {
        // Empty binary data takes the place of a value left by the previous case, so that both
        // attributes count as absent until they are set below.
        fake->setAttributeFromBinary (Keys::batteryCurrentPercent, nullptr, 0, VornAccess_All);
        fake->setAttributeFromBinary (Keys::batteryCurrentLevel, nullptr, 0, VornAccess_All);
        if (c.percent >= 0)
            fake->setAttributeFromUInteger (Keys::batteryCurrentPercent, (unsigned) c.percent, VornAccess_All);
        if (c.level >= 0)
            fake->setAttributeFromUInteger (Keys::batteryCurrentLevel, (unsigned) c.level, VornAccess_All);
        EXPECT_EQ (TorvaneDevice (device.get()).getBatteryLevel(), c.expected) << c.percent << "/" << c.level;
    }
}

TEST_F (AdapterTest, DefaultBandNames)
{
    const juce::String product ("Torvane!");  // 8 characters
    // The limit is 40 characters for the whole name. 30 letters, 3 for "'s " and 8 for the product
    // make 41, so the user's name is dropped; with 29 letters the total is exactly 40 and it
    // stays.
    EXPECT_EQ (TorvaneDevice::makeDefaultBandName (juce::String::repeatedString ("a", 30), product), "My Torvane!");
    EXPECT_EQ (TorvaneDevice::makeDefaultBandName (juce::String::repeatedString ("a", 29), product),
               juce::String::repeatedString ("a", 29) + "'s Torvane!");
    EXPECT_EQ (TorvaneDevice::makeDefaultBandName ("", product), "My Torvane!");
}

// The goal celebration is the first band's bits 2 and 3 of its display goal, and the second
// band's own switch; both answer the values a screen writes (0 off, 2 on).
TEST_F (AdapterTest, GoalCelebrationOfBothGenerations)
{
    TorvaneDevice band (device.get());
    // 0xf3 has bits 2 and 3 clear and all the others set, so a write that touched a neighbouring
    // bit would show. Storing 2 there adds 2 << 2 = 8, which gives 0xfb.
    fake->setAttributeFromUInteger (Keys::displayGoal, 0xf3, VornAccess_All);
    EXPECT_EQ (band.getGoalCelebration(), 0u);
    ASSERT_TRUE (band.setGoalCelebration (2));
    unsigned int stored = 0;
    fake->getAttributeAsUInteger (Keys::displayGoal, &stored);
    EXPECT_EQ (stored, 0xfbu);
    EXPECT_EQ (band.getGoalCelebration(), 2u);

    OstrelDevice second (device.get());
    // The screen's value 2 is stored as a plain 1 under this band's own key.
    ASSERT_TRUE (second.setGoalCelebration (2));
    fake->getAttributeAsUInteger (Keys::goalCelebration, &stored);
    EXPECT_EQ (stored, 1u);
    EXPECT_NE (second.getGoalCelebration(), 0u);
    ASSERT_TRUE (second.setGoalCelebration (0));
    EXPECT_EQ (second.getGoalCelebration(), 0u);
    fake->getAttributeAsUInteger (Keys::displayGoal, &stored);
    EXPECT_EQ (stored, 0xfbu) << "the second band leaves the first band's display goal alone";
}

TEST_F (AdapterTest, ImprintStateWaitEndsWhenCommittedWhenDetachedOrAfterItsBound)
{
    TorvaneDevice band (device.get());
    EXPECT_TRUE (band.isImprintIncomplete());
    EXPECT_TRUE (band.setImprintStateAndWait (100, 2000));
    EXPECT_EQ (band.getImprintState(), 100u);
    EXPECT_FALSE (band.isImprintIncomplete());

    // From here on the plug-in never confirms a write, so the wait can end only through its bound
    // or through detaching.
    fake->committedWrites = false;
    EXPECT_FALSE (band.setImprintStateAndWait (50, 200));  // never committed: gives up

    // Detached once the wait is under way, i.e. has asked for the commit.
    const int checksBefore = fake->commitChecks.load();
    // The count of checks was taken before this thread starts, so only a check made by the new
    // wait lets it go on. Detaching earlier would not test a wait that is under way.
    std::thread unplug ([&] {
        if (waitUntil ([&] { return fake->commitChecks.load() > checksBefore; }))
            device->setDetached();
    });
    EXPECT_FALSE (band.setImprintStateAndWait (60, 10000));
    unplug.join();
}

TEST_F (AdapterTest, ChargerSensorFields)
{
    // The two fields share one number: the low byte 0x03 gives 3, the byte above it 0x05 gives 5.
    fake->setAttributeFromUInteger (Keys::sensorStatus, 0x0503, VornAccess_All);
    ZylDevice charger (device.get());
    EXPECT_EQ (charger.getSensorStatusLowField(), 3u);
    EXPECT_EQ (charger.getSensorStatusHighField(), 5u);
}

TEST_F (AdapterTest, ClockRoundTrip)
{
    TorvaneDevice band (device.get());
    ASSERT_TRUE (band.setClock ({ 1700000000u, -3600, 3600 }));
    const auto clock = band.getClock();
    EXPECT_EQ (clock.seconds, 1700000000u);
    EXPECT_EQ (clock.gmtOffset, -3600);
    EXPECT_EQ (clock.dstOffset, 3600);
    // The GMT offset is subtracted and the daylight offset added: 1700000000 - (-3600) + 3600 =
    // 1700007200. A negative GMT offset therefore moves local time forward.
    EXPECT_EQ (band.getDeviceLocalTime(), 1700000000LL + 3600 + 3600);
    ASSERT_TRUE (fake->waitForCommands (1));
    EXPECT_EQ (fake->commands().front(), "time");
}
} // namespace Linkora::Test
