#pragma once

// The controller driven pass by pass: fake plug-in devices put into the device list as their
// plug-in would, a device model of the test's choosing built for them, and a user interface
// that records what the controller and its routines show.

#include "../devices/FakePluginDevice.h"
#include "ProgramLog.h"
#include "TestSupport.h"
#include "core/ConfigFile.h"
#include "core/Log.h"
#include "core/Options.h"
#include "core/ResultCodes.h"
#include "StateRecordingUserInterface.h"
#include "core/UserInterface.h"
#include "devices/DeviceManager.h"
#include "program/LinkoraController.h"
#include "web/HttpThread.h"
#include "program/BackgroundReporter.h"
#include "program/NewDeviceRoutine.h"

#include <functional>
#include <vector>

namespace Linkora::Test
{
/** Records what the controller shows; the boxes answer what the test scripts. */
class RecordingUserInterface : public StateRecordingUserInterface
{
public:
    void setState (MainWindowState s) override
    {
        ++stateCalls;
        StateRecordingUserInterface::setState (s);
    }
    void showSitRep (const SitRep& report) override { reports.push_back (report); }
    void newDevice() override { ++newDevices; }
    int runEscapeHatchBox() override { return escapeHatchBox ? escapeHatchBox() : 1; }
    int runErrorAlert (const LinkoraError& error, const juce::String&) override
    {
        errorAlerts.push_back (error);
        return ModalResult::otherButton;
    }
    bool launchInBrowser (const juce::String& url) override
    {
        browserLaunches.add (url);
        return true;
    }
    void updateCurrentBody() override { ++bodyUpdates; }
    void setWebPageOpened (bool opened) override { webPageOpened = opened; }
    PendingModalBox getPendingModalBox() const override { return pendingBox; }
    void setShowPendingModalBoxNow (bool now) override { pendingBox.showNow = now; }
    void showPendingModalBox() override
    {
        ++pendingBoxesShown;
        pendingBox = {};
    }
    void startPendingModalBoxTimer (int intervalMs) override { pendingBoxTimers.push_back (intervalMs); }

    std::vector<SitRep> reports;
    std::vector<LinkoraError> errorAlerts;
    juce::StringArray browserLaunches;
    std::function<int()> escapeHatchBox;
    int newDevices = 0, bodyUpdates = 0;
    /** Every call of setState, a repeated state's too. */
    int stateCalls = 0;
    bool webPageOpened = false;
    PendingModalBox pendingBox;
    int pendingBoxesShown = 0;
    std::vector<int> pendingBoxTimers;
};

/** A fresh controller, device list and log per test; the first-generation band's plug-in
    type ("torvane") builds the model `Model`. */
template <class Model>
class ControllerTest : public DataHomeTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (openProgramLog (dataHome));
        // The program's own update is not what these tests are about.
        Options::getInstance()->setBoolOption ("disable-software-update", true, OptionSource::CommandLine);
        setLogFileLevel (LogDebug);

        DeviceManager::registerDeviceClass ("torvane", [] (VornDevice_I* d) { return lastCreated = new Model (d); });
        manager = DeviceManager::getInstance();
        ui = RecordingUserInterface();
        setUserInterface (&ui);
        controller = LinkoraController::getInstance();
        controller->resetForTests();
        controller->setStartTime (juce::Time::getMillisecondCounter());
        // No HTTP worker runs here: the web ping gives up at its first look.
        controller->getNewDeviceRoutine().getWebPing().setClock ([t = juce::uint32 (0)]() mutable { return t += 5000; });
    }

    void TearDown() override
    {
        // A background report may still be packing the data folder that the test is about to
        // remove: stop it first, as shutdown does.
        NewDeviceRoutine::getBackgroundReporter().stop();
        controller->resetForTests();
        controller->getNewDeviceRoutine().getWebPing().setClock (nullptr);
        for (auto& fake : plugged)
            unplug (fake);
        plugged.clear();
        DeviceManager::deleteInstance();
        ConfigFile::deleteInstance();
        HttpThread::deleteInstance();
        setUserInterface (nullptr);
        closeLog();
        Options::deleteInstance();
    }

    juce::File logFile() const { return dataHome.getDataFolder().getChildFile ("linkora.log"); }
    juce::String logText() const { return logFile().loadFileAsString(); }

    /** Attaches a device as its plug-in would; `setUp` shapes its attributes first. */
    Model* plugIn (const std::function<void (FakePluginDevice&)>& setUp = nullptr)
    {
        auto fake = VornObjectPtr<FakePluginDevice>::adopt (new FakePluginDevice());
        if (setUp)
            setUp (*fake);
        fake->retain();  // passes to the device list with the event
        lastCreated = nullptr;
        manager->getServices().deviceEventNotify (fake.get(), VornDeviceEvent_Attached, nullptr);
        plugged.push_back (fake);
        return lastCreated;
    }

    void unplug (const VornObjectPtr<FakePluginDevice>& fake)
    {
        fake->retain();  // the receiver releases the plug-in's reference
        manager->getServices().deviceEventNotify (fake.get(), VornDeviceEvent_Removed, nullptr);
    }

    void unplug (Device* device)
    {
        for (auto it = plugged.begin(); it != plugged.end(); ++it)
            if (static_cast<VornDevice_I*> (it->get()) == device->getPluginDevice())
            {
                unplug (*it);
                plugged.erase (it);
                return;
            }
        FAIL() << "not plugged in";
    }

    int pass() { return controller->update(); }

    /** Runs the message loop (the controller's and the launcher's timers) until `condition` holds. */
    bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 5000)
    {
        return waitUntil (condition, timeoutMs, 10, true);
    }

    void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    RecordingUserInterface ui;
    DeviceManager* manager = nullptr;
    LinkoraController* controller = nullptr;
    std::vector<VornObjectPtr<FakePluginDevice>> plugged;
    static inline Model* lastCreated = nullptr;
};
} // namespace Linkora::Test
