#pragma once

#include "RecordsNotSavedReporter.h"
#include "platform/RequestPipe.h"
#include "platform/InstanceLock.h"
#include "ui/screens/main/ScreensUserInterface.h"
#include "ui/toolkit/VornLookAndFeel.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

namespace Linkora
{
/**
    The application object: brings every process-wide service up in a fixed order and
    takes them down again. Everything here runs on the message thread unless its comment says otherwise.
*/
class LinkoraApp : public juce::JUCEApplication
{
public:
    /** `commandLine`: the program's arguments joined (the runner is handed none of them). */
    explicit LinkoraApp (juce::String commandLine) : m_commandLine (std::move (commandLine)) {}

    /** Starts with the command line given to the constructor: the runner's is empty. */
    void initialise (const juce::String&) override;
    void shutdown() override;
    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    /** One instance per user is enforced by the program's own lock in the data folder
        (JUCE's lock lives in /var/tmp and would be one per machine). */
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}
    void systemRequestedQuit() override { quit(); }
    void unhandledException (const std::exception* exception, const juce::String& sourceFile, int line) override;

    /** The banner written at the top of the log each time it is opened. */
    static juce::String makeLogBanner();

    /** True when an autostart entry names the daemon and no such process runs. */
    static bool isDaemonToBeLaunched();

    /** Starts the pending installer (shutdown). */
    static void doSoftwareInstall();

private:
    void launchDaemon();
    bool checkConfiguration();
    /** False (and the program quits with 1) when the option "server" names no catalogue. */
    bool checkServerName();
    /** Refuses to start, on stderr and in a box, when the catalogue file does not parse. */
    bool checkServiceCatalogue();
    bool loadDevicePlugins();
    bool waitForExpectedDevice();
    /** Starts the device manager's thread and the controller's tick (once the plug-ins are in). */
    void startWatchingDevices();

    /** Turns a termination signal into an orderly quit: the message loop wakes on the
        signal's descriptor, so nothing polls for it. */
    void watchTerminationSignals();
    void unwatchTerminationSignals();
    /** Opens the X display connection and has its loss quit through the normal shutdown, not
        through Xlib's exit(); false when there is no display. Any thread, once. */
    static bool openWatchedDisplayConnection();
    /** With no watched display connection, says so in the log. */
    void noteDisplayConnection (bool watched);
    /** Takes the instance locks; false (and the program quits) for a second start, which has
        asked the running instance to come forward, and when no lock can be had at all. */
    bool takeInstanceLocks();
    /** A second start asks the running instance to come forward through a pipe in the data
        folder (JUCE's way of handing the command line over is not used on Linux). */
    void askRunningInstanceToComeForward();
    void listenForSecondStarts();
    void stopListeningForSecondStarts();
    /** With LINKORA_LAYOUT_REPORT naming a file, each byte written to "<file>.ask" has the
        shown layout written to that file (for test walks, which find controls by it). */
    void listenForLayoutRequests();
    void stopListeningForLayoutRequests();

    VornLookAndFeel m_lookAndFeel;
    ScreensUserInterface m_userInterface;
    RecordsNotSavedReporter m_recordsNotSaved;
    int m_watchedTerminationFd = -1;
    std::unique_ptr<Platform::InstanceLock> m_folderLock;
    std::unique_ptr<Platform::InstanceLock> m_instanceLock;
    std::unique_ptr<Platform::RequestPipe> m_comeForwardChannel;
    std::unique_ptr<Platform::RequestPipe> m_layoutRequests;
    juce::File m_layoutReport;
    const juce::String m_commandLine;
    bool m_initialiseStarted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LinkoraApp)
};
} // namespace Linkora
