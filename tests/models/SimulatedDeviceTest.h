#pragma once

// The device models' routines against the local member web service and the simulated
// plug-ins: a recording user interface that answers boxes from a script, and a fixture that
// loads the plug-ins once per suite and plugs scenario devices in.

#include "MemberServiceFixture.h"
#include "WebTestSupport.h"
#include "core/ConfigFile.h"
#include "core/Log.h"
#include "core/Options.h"
#include "core/ResultCodes.h"
#include "core/DataFolder.h"
#include "core/StateStore.h"
#include "StateRecordingUserInterface.h"
#include "core/UserInterface.h"
#include "devices/DeviceManager.h"
#include "models/BasicDeviceModel.h"
#include "models/DeviceModels.h"
#include "program/ConfigHttpDownload.h"

#include <json/json.h>
#include <cstdlib>
#include <algorithm>
#include <deque>
#include <vector>

namespace Linkora::Test
{
inline constexpr int waitMs = 30000;

/** Records what the routine shows and answers its boxes from a script. */
class RecordingUserInterface : public StateRecordingUserInterface
{
public:
    struct Box
    {
        int kind;
        LinkoraError error;
        /** An update offer that says the update restores the device to its factory settings. */
        bool restoresFactorySettings = false;
    };

    void setProgress (double fraction) override { progress.push_back (fraction); }
    int runErrorAlert (const LinkoraError& error, const juce::String&) override
    {
        errorAlerts.push_back ({ -1, error });
        return ModalResult::otherButton;
    }
    int runUpdateBox (int kind, const juce::String&, const juce::String& text, const LinkoraError& error,
                      bool restoresFactorySettings) override
    {
        updateBoxes.push_back ({ kind, error, restoresFactorySettings });
        moreInfoTexts.add (text);
        return next (updateAnswers, ModalResult::rightmostButton);
    }
    int runFirmwareAlert (int kind, const LinkoraError& error) override
    {
        alerts.push_back ({ kind, error });
        return next (alertAnswers, ModalResult::rightmostButton);
    }
    int runDeviceAlert (int kind) override
    {
        deviceAlerts.push_back (kind);
        return next (alertAnswers, ModalResult::rightmostButton);
    }
    void quitApplication() override { ++quitRequests; }

    static int next (std::deque<int>& answers, int otherwise)
    {
        if (answers.empty())
            return otherwise;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::vector<double> progress;
    std::vector<Box> updateBoxes, alerts, errorAlerts;
    std::vector<int> deviceAlerts;
    juce::StringArray moreInfoTexts;
    std::deque<int> updateAnswers, alertAnswers;
    int quitRequests = 0;
};

inline bool contains (const std::vector<MainWindowState>& states, MainWindowState wanted)
{
    return std::find (states.begin(), states.end(), wanted) != states.end();
}

inline juce::String readLog()
{
    return getTestLogFile().loadFileAsString();
}

/** Sets an option for one test and puts its earlier value back: the options live as long as
    the test program, and one test's setting must not change how the next one runs. */
class ScopedOption
{
public:
    ScopedOption (const juce::String& name, const juce::String& value)
        : m_name (name), m_old (Options::getInstance()->getStringOption (name))
    {
        Options::getInstance()->setOptionFromText (name, value, OptionSource::CommandLine);
    }
    ~ScopedOption() { Options::getInstance()->setOptionFromText (m_name, m_old, OptionSource::CommandLine); }

private:
    juce::String m_name, m_old;
    JUCE_DECLARE_NON_COPYABLE (ScopedOption)
};

class SimulatedDeviceTest : public MemberServiceTest
{
protected:
    static void SetUpTestSuite()
    {
        // The plug-ins take up a new scenario file, and deliver a device's timed events, on
        // their poll: at the shipped 250 ms every plug-in and every answer waits that long.
        // The files are written whole (renamed into place), so a short settle is safe.
        ::setenv ("LINKORA_SIM_POLL_MS", "20", 0);
        auto* options = Options::getInstance();
        options->setBoolOption ("exit-on-detach", false, OptionSource::CommandLine);
        setLogEncryptionDisabled (true);  // the checks read debug lines
        registerConfigHttpDownload();
        registerDeviceModels();
        auto* manager = DeviceManager::getInstance();
        loaded = manager->loadPlugins (juce::File (LINKORA_BIN_DIR));
        manager->startThread();
    }

    static void TearDownTestSuite()
    {
        DeviceManager::deleteInstance();
        ConfigFile::deleteInstance();
    }

    void SetUp() override
    {
        MemberServiceTest::SetUp();
        ASSERT_TRUE (loaded) << "the simulated plug-ins did not load";
        // Records one test leaves in the state store (a wrist unit's sensors, the sessions a
        // band sent) must not change what the next one sends.
        StateStore::deleteInstance();
        juce::File (getAppDataDirectory() + "linkora.dat").deleteFile();
        setUserInterface (&ui);
        logMark = readLog().length();
    }

    void TearDown() override
    {
        for (const auto& name : pluggedIn)
            unplug (name);
        waitUntil ([] { return DeviceManager::getInstance()->getNumDevices() == 0; }, waitMs, 5, true);
        // The next test starts with a state store of its own: the last write of a removed
        // device's records must be done first.
        for (auto& model : heldModels)
            waitUntilRemoved (*model);
        heldModels.clear();
        setUserInterface (nullptr);
        MemberServiceTest::TearDown();
    }

    /** A fresh configuration document from the service (after the faults that shape it). */
    void downloadConfiguration()
    {
        ConfigFile::deleteInstance();
        auto* config = ConfigFile::getInstance();
        config->startThread();
        ASSERT_TRUE (waitUntil ([config] { return config->wasDownloadSuccessful(); }, waitMs)) << "no configuration";
        ASSERT_FALSE (config->isUsingBuiltIn());
    }

    /** A clean service and window whose configuration document gives the firmware images a
        damaged digest ("wrong", "missing", "short"). */
    void downloadConfigurationWithDigestFault (const char* digestFault)
    {
        service().reset();
        ui = RecordingUserInterface();
        Json::Value fault;
        fault["digest"] = digestFault;
        service().setFault ("firmware", fault);
        downloadConfiguration();
    }

    /** Plugs in a simulated device: a scenario of plugins/scenarios with some attributes and
        command answers changed. Answers the device model once it is ready. */
    BasicDeviceModel* plugIn (const char* scenario, const Json::Value& attributes, const Json::Value& commands = {})
    {
        const auto file = nextScenarioFile (scenario);
        file.replaceWithText (scenarioText (scenario, attributes, commands));
        return waitForTakeUp (file.getFileNameWithoutExtension());
    }

    /** The text of a scenario of plugins/scenarios with some attributes and command answers changed. */
    static juce::String scenarioText (const char* scenario, const Json::Value& attributes, const Json::Value& commands = {})
    {
        Json::Value document;
        {
            const auto text = juce::File (LINKORA_SCENARIO_DIR).getChildFile (juce::String (scenario) + ".json").loadFileAsString();
            Json::Reader().parse (text.toStdString(), document);
        }
        for (const auto& key : attributes.getMemberNames())
            document["attributes"][key] = attributes[key];
        for (const auto& key : commands.getMemberNames())
            document["commands"][key] = commands[key];
        return juce::String (Json::StyledWriter().write (document));
    }

    /** Where a scenario file plugs a device in: a new name in the simulator folder, whose file
        is deleted (the device unplugged) when the test ends. */
    juce::File nextScenarioFile (const char* scenario)
    {
        const auto name = juce::String (scenario) + "-" + juce::String (++plugCount);
        const auto folder = simulatorFolder();
        folder.createDirectory();
        pluggedIn.add (name);
        return folder.getChildFile (name + ".json");
    }

    static juce::File simulatorFolder()
    {
        return juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {}))
            .getChildFile ("Vorn/VornNet Linkora/simulator");
    }

    /** Waits until the device manager has taken up the device plugged in as `name` and it is
        ready; answers its model. */
    BasicDeviceModel* waitForTakeUp (const juce::String& name)
    {
        // A wait that runs out says which one it was and what it saw last.
        auto* manager = DeviceManager::getInstance();
        if (! waitUntil ([&] { return manager->getCurrentDevice() != nullptr; }, waitMs, 5, true))
        {
            ADD_FAILURE() << "the device manager never took up " << name << " (devices: " << manager->getNumDevices() << ")";
            return nullptr;
        }
        // A device pulled out before it was ready and put back again is a new device, and the
        // program takes that one up: the wait follows whichever device is attached now.
        auto device = manager->getCurrentDevice();
        const bool ready = waitUntil (
            [&]
            {
                if (auto current = manager->getCurrentDevice(); current != nullptr)
                    device = current;
                return device->getCommandState() == Device::stateDone && ! device->isDetached();
            },
            waitMs, 5, true);
        // The test uses the model through a plain pointer: held here until the test ends, it
        // is never destroyed on the plug-in's thread while the test still reads it.
        heldModels.push_back (device);
        if (! ready)
        {
            ADD_FAILURE() << name << " was taken up but never finished its first commands (command state "
                          << (int) device->getCommandState() << (device->isDetached() ? ", detached" : "")
                          << ", devices: " << manager->getNumDevices() << ")";
            return nullptr;
        }
        return dynamic_cast<BasicDeviceModel*> (device.get());
    }

    void unplug (const juce::String& name)
    {
        simulatorFolder().getChildFile (name + ".json").deleteFile();
    }

    /** Unplugs the device and waits until the program has let go of it: marked detached and
        its records written to the state store (which comes after the mark). */
    bool unplugAndWaitUntilDetached (const juce::String& name, Device& device)
    {
        unplug (name);
        return waitUntilRemoved (device);
    }

    static bool waitUntilRemoved (Device& device)
    {
        auto* manager = DeviceManager::getInstance();
        return waitUntil ([&] { return device.isDetached() && ! manager->isRemovingDevice(); }, waitMs, 5, true);
    }

    juce::String logSinceStart() const { return readLog().substring (logMark); }

    RecordingUserInterface ui;
    juce::StringArray pluggedIn;
    std::vector<VornObjectPtr<Device>> heldModels;
    int logMark = 0;
    static inline bool loaded = false;
    static inline int plugCount = 0;
};
} // namespace Linkora::Test
