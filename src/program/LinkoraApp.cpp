#include "LinkoraApp.h"
#include "BackgroundReporter.h"
#include "NewDeviceRoutine.h"
#include "WindowServices.h"

#include "core/ConfigFile.h"
#include "core/CurlLibrary.h"
#include "ConfigHttpDownload.h"
#include "core/DataFolder.h"
#include "core/Language.h"
#include "LinkoraController.h"
#include "core/LinkoraError.h"
#include "core/Log.h"
#include "core/Options.h"
#include "core/Pbe.h"
#include "core/PowerApiManager.h"
#include "core/ProcessConstants.h"
#include "core/ResourceRegistry.h"
#include "core/StartupSettings.h"
#include "core/StateStore.h"
#include "core/TimeZone.h"
#include "devices/DeviceConfigQueries.h"
#include "devices/DeviceManager.h"
#include "models/CalibrateManager.h"
#include "models/DeviceModels.h"
#include "platform/Autostart.h"
#include "platform/DebugOutput.h"
#include "platform/DisplayConnection.h"
#include "platform/FixedSizeHints.h"
#include "platform/FrameRestacks.h"
#include "platform/LostWindows.h"
#include "platform/MessageLoopWake.h"
#include "platform/PrivateFiles.h"
#include "platform/QueuedEventsWatch.h"
#include "platform/Processes.h"
#include "platform/SystemInfo.h"
#include "platform/SystemTray.h"
#include "platform/TerminationSignals.h"
#include "platform/BesideWork.h"
#include "platform/ThreadStarts.h"
#include "platform/WebBrowser.h"
#include "ui/screens/boxes/AlertFactory.h"
#include "ui/screens/main/BodyHost.h"
#include "ui/screens/main/MainWindow.h"
#include "ui/screens/main/WindowFrame.h"
#include "ui/toolkit/ThemedButtons.h"
#include "ui/screens/tray/TrayMenuController.h"
#include "ui/screens/boxes/VornAlertBox.h"
#include "ui/screens/boxes/ErrorReporterBox.h"
#include "ui/toolkit/LayoutReport.h"
#include "LinkoraStatePackager.h"
#include "ui/toolkit/ThemeRegistry.h"
#include "ui/toolkit/Themes.h"
#include "ui/toolkit/VornTheme.h"
#include "ui/toolkit/VornFonts.h"
#include "web/HttpThread.h"
#include "web/WebPolling.h"
#include "web/WebServices.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace Linkora
{
static constexpr const char* kLogSource = "LinkoraApp";

namespace
{
bool httpWorkerCreated = false;

// Shows the error alert for a configuration error; true when the application must quit.
bool reportConfigurationError (const LinkoraError& error)
{
    const auto device = DeviceManager::getInstance()->getCurrentDevice();
    std::unique_ptr<VornAlertBox> alert (showErrorAlert (error, device.get()));
    if (alert == nullptr)
        return false;
    alert->runModal();
    juce::JUCEApplicationBase::quit();
    return true;
}

/** Runs `body` on a thread of its own beside the caller; when no thread can be had (logged,
    where the log is open yet) it runs on the caller's thread when its result is asked for.
    Start-up loses only the overlap, never the work. */
template <typename Body>
auto runBeside (const char* name, Body body)
{
    Platform::BesideWork<decltype (body())> work (name, std::move (body));
    if (! work.hasOwnThread())
        LK_LOG (LogWarning, "no thread for %s: it runs on the message thread\n", name);
    return work;
}
} // namespace

const juce::String LinkoraApp::getApplicationName() { return applicationName; }
const juce::String LinkoraApp::getApplicationVersion() { return applicationVersion; }

juce::String LinkoraApp::makeLogBanner()
{
    return juce::String ("Linkora version ") + applicationVersion + "\nBuilt " + __DATE__ + " :: " + __TIME__
           + "\nRunning on " + Platform::getOperatingSystemName() + " " + Platform::getOperatingSystemRelease() + "\n\n";
}

bool LinkoraApp::isDaemonToBeLaunched()
{
    return Platform::isDaemonRegisteredForAutostart() && ! Platform::isProcessRunning (daemonExecutableName);
}

void LinkoraApp::launchDaemon()
{
    const juce::File daemon =
        juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile (daemonExecutableName);
    std::printf ("launching daemon: %s\n", daemon.getFullPathName().toRawUTF8());
    std::fflush (stdout);
    Platform::startProcess (daemon);
}

void LinkoraApp::doSoftwareInstall()
{
    // The update routine knows how its installer is started (its arguments) and refuses one
    // that is missing or empty.
    SoftwareUpdateRoutine::startPendingInstaller();
}

void LinkoraApp::watchTerminationSignals()
{
    Platform::installTerminationHandler();
    const int fd = Platform::getTerminationEventFd();
    if (fd < 0)
    {
        LK_LOG (LogError, "no descriptor for termination signals: a signal ends the program without its shutdown\n");
        return;
    }
    m_watchedTerminationFd = fd;
    // The descriptor stays readable once a signal came: one quit is all it takes, so the
    // callback stops watching it.
    juce::LinuxEventLoop::registerFdCallback (fd, [this] (int) {
        unwatchTerminationSignals();
        LK_LOG (LogInfo, "termination signal received\n");
        juce::JUCEApplicationBase::quit();
    });
}

void LinkoraApp::unwatchTerminationSignals()
{
    if (m_watchedTerminationFd < 0)
        return;
    juce::LinuxEventLoop::unregisterFdCallback (m_watchedTerminationFd);
    m_watchedTerminationFd = -1;
}

bool LinkoraApp::openWatchedDisplayConnection()
{
    Platform::openDisplayConnection();
    return Platform::watchDisplayConnection ([] {
        LK_LOG (LogError, "display connection lost: shutting down\n");
        juce::JUCEApplicationBase::quit();
    });
}

void LinkoraApp::noteDisplayConnection (bool watched)
{
    if (watched)
    {
        // Events an answer from the server read into Xlib's queue must not wait there for the
        // next event: a key pressed on a menu did nothing until the mouse moved.
        Platform::startQueuedEventsWatch();
        // A window of one size says so, so that a tiling window manager floats it at its size.
        Platform::keepFixedSizeHints();
        // A menu stays open when a click raises the frame of the window under it.
        Platform::keepMenusThroughFrameRestacks();
        return;
    }
    // The program still runs: a device plugged in is taken up and synced without a window
    // (a start by the device launcher before the desktop is there, say).
    const char* display = std::getenv ("DISPLAY");
    LK_LOG (LogError, "no display connection (DISPLAY=%s): running without a window\n", display != nullptr ? display : "");
}

namespace
{
juce::File comeForwardPipe() { return juce::File (getAppDataDirectory() + "come-forward"); }

/** A window manager that took the shown window's map and size and never carried them out
    (and went) left it off the screen, or at another size, while the toolkit thinks it shown. */
void putBackIfLost (juce::Component& window)
{
    auto* peer = window.getPeer();
    if (peer == nullptr)
        return;
    // In the server's pixels, as the toolkit places its windows.
    const auto area = juce::Desktop::getInstance().getDisplays().logicalToPhysical (peer->getBounds());
    if (Platform::putLostWindowOnScreen (peer->getNativeHandle(), area.getX(), area.getY(), area.getWidth(), area.getHeight()))
        LK_LOG (LogInfo, "the main window was off the screen or at another size: it is put back\n");
}
} // namespace

bool LinkoraApp::takeInstanceLocks()
{
    // The lock on the data folder itself is the one that counts: whatever is put at the lock
    // file's path (a folder, a link, a file that cannot be opened) cannot take it away. The
    // lock file is still locked for the versions before, which look at it alone.
    const juce::File dataFolder (getAppDataDirectory());
    const juce::File lockFile (getAppDataDirectory() + "juceAppLock_" + applicationName);
    m_folderLock = std::make_unique<Platform::InstanceLock> (dataFolder, Platform::InstanceLock::Target::folder);
    m_instanceLock = std::make_unique<Platform::InstanceLock> (lockFile);
    if (m_folderLock->isHeldElsewhere() || m_instanceLock->isHeldElsewhere())
    {
        askRunningInstanceToComeForward();
        quit();
        return false;
    }
    // Said where it can be seen: the log is not open yet.
    if (! m_folderLock->isHeld() && ! m_instanceLock->isHeld())
    {
        std::fprintf (stderr, "no instance lock can be had (data folder %s: %s; %s: %s): not starting\n",
                      dataFolder.getFullPathName().toRawUTF8(), m_folderLock->getFailure().toRawUTF8(),
                      lockFile.getFullPathName().toRawUTF8(), m_instanceLock->getFailure().toRawUTF8());
        setApplicationReturnValue (1);
        quit();
        return false;
    }
    if (! m_instanceLock->isHeld())
        std::fprintf (stderr, "instance lock %s cannot be used (%s): the data folder's lock keeps a second copy out\n",
                      lockFile.getFullPathName().toRawUTF8(), m_instanceLock->getFailure().toRawUTF8());
    if (! m_folderLock->isHeld())
        std::fprintf (stderr, "the data folder %s cannot be locked (%s): only the instance lock %s keeps a second copy out\n",
                      dataFolder.getFullPathName().toRawUTF8(), m_folderLock->getFailure().toRawUTF8(),
                      lockFile.getFullPathName().toRawUTF8());
    return true;
}

void LinkoraApp::askRunningInstanceToComeForward()
{
    juce::String failure;
    if (Platform::RequestPipe::ask (comeForwardPipe(), failure))
        std::fprintf (stderr, "%s runs already for this user (data folder %s): it was asked to come forward\n",
                      applicationName, getAppDataDirectory().toRawUTF8());
    else
        std::fprintf (stderr, "%s runs already for this user (data folder %s): it could not be asked to come forward (%s)\n",
                      applicationName, getAppDataDirectory().toRawUTF8(), failure.toRawUTF8());
}

void LinkoraApp::listenForSecondStarts()
{
    m_comeForwardChannel = std::make_unique<Platform::RequestPipe> (comeForwardPipe());
    const int fd = m_comeForwardChannel->getFd();
    if (fd < 0)
    {
        LK_LOG (LogError, "no pipe for second starts (%s): a second start cannot bring this window forward\n",
                m_comeForwardChannel->getFailure().toRawUTF8());
        m_comeForwardChannel.reset();
        return;
    }
    juce::LinuxEventLoop::registerFdCallback (fd, [this] (int) {
        if (m_comeForwardChannel == nullptr || ! m_comeForwardChannel->takeRequests())
            return;
        LK_LOG (LogInfo, "second start: coming forward\n");
        // Only a window that start-up has shown; a start-up that gave up has none to show.
        if (auto* window = MainWindow::getInstanceWithoutCreating())
        {
            const bool wasShown = window->isOnDesktop() && window->isVisible();
            window->bringToFront();
            if (wasShown)
                putBackIfLost (*window);
        }
    });
}

void LinkoraApp::stopListeningForSecondStarts()
{
    if (m_comeForwardChannel == nullptr)
        return;
    juce::LinuxEventLoop::unregisterFdCallback (m_comeForwardChannel->getFd());
    m_comeForwardChannel.reset();
}

void LinkoraApp::listenForLayoutRequests()
{
    const auto wanted = juce::SystemStats::getEnvironmentVariable ("LINKORA_LAYOUT_REPORT", {});
    if (wanted.isEmpty() || ! juce::File::isAbsolutePath (wanted))
        return;
    m_layoutReport = juce::File (wanted);
    m_layoutRequests = std::make_unique<Platform::RequestPipe> (m_layoutReport.getSiblingFile (m_layoutReport.getFileName() + ".ask"));
    const int fd = m_layoutRequests->getFd();
    if (fd < 0)
    {
        LK_LOG (LogError, "no pipe for layout requests (%s)\n", m_layoutRequests->getFailure().toRawUTF8());
        m_layoutRequests.reset();
        return;
    }
    juce::LinuxEventLoop::registerFdCallback (fd, [this] (int) {
        if (m_layoutRequests == nullptr || ! m_layoutRequests->takeRequests())
            return;
        // Whole or not at all: the reader waits for the file to appear.
        const auto part = m_layoutReport.getSiblingFile (m_layoutReport.getFileName() + ".part");
        if (! part.replaceWithText (describeShownLayout()) || ! part.moveFileTo (m_layoutReport))
            LK_LOG (LogError, "the layout could not be written to %s\n", m_layoutReport.getFullPathName().toRawUTF8());
    });
}

void LinkoraApp::stopListeningForLayoutRequests()
{
    if (m_layoutRequests == nullptr)
        return;
    juce::LinuxEventLoop::unregisterFdCallback (m_layoutRequests->getFd());
    m_layoutRequests.reset();
}

void LinkoraApp::unhandledException (const std::exception* exception, const juce::String&, int)
{
    LK_LOG (LogError, "exception: %s\n", exception != nullptr ? exception->what() : "unknown exception");
}

//==============================================================================
bool LinkoraApp::checkConfiguration()
{
    try
    {
        ConfigFile::getInstance();
    }
    catch (const LinkoraError& error)
    {
        if (reportConfigurationError (error))
            return false;
    }
    return true;
}

bool LinkoraApp::loadDevicePlugins()
{
    registerDeviceModels();
    // Web routines keep waiting for an answer only while a device is attached.
    setDeviceCountProvider ([] {
        auto* devices = DeviceManager::getInstanceWithoutCreating();
        return devices != nullptr ? devices->getNumDevices() : 0;
    });
    // The watch's ephemeris address comes from the configuration record of the device.
    setEphemerisUrlProvider ([] { return DeviceConfigQueries::getEphemerisUrl(); });
    if (DeviceManager::getInstance()->loadPlugins())
        return true;
    LK_LOG (LogError, "no valid device plugin: the program cannot work without one\n");
    std::unique_ptr<VornAlertBox> alert (
        new VornAlertBox (MainWindow::getInstance(), "LinkoraApp::no-valid-device-plugin", { "ButtonText::QUIT" }));
    MainWindow::getInstance()->runModalBox (alert.get());
    quit();
    return false;
}

bool LinkoraApp::waitForExpectedDevice()
{
    auto* options = Options::getInstance();
    auto* devices = DeviceManager::getInstance();
    if (! options->getBoolOption ("expect-device") || devices->getNumDevices() > 0)
        return true;

    const int waitTime = options->getIntOption ("waittime-expected-device");
    if (waitTime == 0)
    {
        LK_LOG (LogDebug, "wait for device skipped\n");
        return true;
    }
    const juce::uint32 start = juce::Time::getMillisecondCounter();
    for (;;)
    {
        const bool arrived = devices->getNumDevices() > 0;
        juce::Thread::sleep (50);
        if (arrived)
            return true;
        if ((int) (juce::Time::getMillisecondCounter() - start) >= waitTime)
        {
            LK_LOG (LogDebug, "wait for device timed out -- quitting application\n");
            quit();
            return false;
        }
    }
}

bool LinkoraApp::checkServerName()
{
    // A mistyped name would otherwise talk to the production service without a word.
    const juce::String server = Options::getInstance()->getStringOption ("server");
    if (WebServices::hasCatalogue (server))
        return true;
    const juce::String file = WebServices::catalogueFile (server).getFullPathName();
    // A file that is there but cannot serve is named with its fault, not called missing.
    if (const juce::String fault = WebServices::catalogueFileFault (server); fault.isNotEmpty())
    {
        LK_LOG (LogError, "Unknown server <%s>: catalogue %s not read: it is %s; none built in: not starting\n",
                server.toRawUTF8(), file.toRawUTF8(), fault.toRawUTF8());
        std::fprintf (stderr, "linkora: unknown server <%s>: catalogue %s not read: it is %s; none built in: not starting\n",
                      server.toRawUTF8(), file.toRawUTF8(), fault.toRawUTF8());
    }
    else
    {
        LK_LOG (LogError, "Unknown server <%s>: no catalogue %s and none built in: not starting\n", server.toRawUTF8(),
                file.toRawUTF8());
        std::fprintf (stderr, "linkora: unknown server <%s>: no catalogue %s and none built in: not starting\n",
                      server.toRawUTF8(), file.toRawUTF8());
    }
    setApplicationReturnValue (1);
    quit();
    return false;
}

bool LinkoraApp::checkServiceCatalogue()
{
    // A catalogue file that does not parse leaves no service to call: every device would be
    // taken up and then fail at its first call, with the reason in the log alone.
    const auto catalogue = WebServices::getInstance();
    if (catalogue->getFileFailure().isEmpty())
        return true;
    const auto path = catalogue->getSource();
    const auto why = catalogue->getFileFailure();
    LK_LOG (LogError, "The service catalogue %s cannot be read (%s): not starting\n", path.toRawUTF8(), why.toRawUTF8());
    std::fprintf (stderr, "linkora: the service catalogue %s cannot be read (%s): not starting\n", path.toRawUTF8(),
                  why.toRawUTF8());
    std::unique_ptr<VornAlertBox> alert (
        new VornAlertBox (MainWindow::getInstance(), "LinkoraApp::unreadable-service-catalogue", { "ButtonText::QUIT" }));
    MainWindow::getInstance()->runModalBox (alert.get());
    setApplicationReturnValue (1);
    quit();
    return false;
}

void LinkoraApp::initialise (const juce::String&)
{
    JUCE_ASSERT_MESSAGE_THREAD
    // A second start of the same user asks the running instance to come forward and leaves
    // at once, exit code 0: shutdown does nothing unless initialise got past this point.
    // Without a data folder the paths below would name files in the current folder, which
    // is not ours to write in: refuse to start instead (the reason is already on stderr).
    if (getAppDataDirectory().isEmpty())
    {
        std::fprintf (stderr, "no data folder: not starting\n");
        setApplicationReturnValue (1);
        quit();
        return;
    }
    if (! takeInstanceLocks())
        return;
    m_initialiseStarted = true;
    // The log's first encrypted line comes soon; the cryptography library's first use is
    // readied beside the display connection and the suspend watch instead of before that line.
    auto cryptographyReady = runBeside ("cryptography", [] { Pbe::prepare(); });
    // An earlier version left the folder and its files readable by every local user.
    const bool madePrivate = Platform::makeFolderPrivate (juce::File (getAppDataDirectory()));

    Platform::attachParentConsole();

    setLogFileLevel (4);
    setLogConsoleLevel (0);
    setLogEncryptionDisabled (false);
    initLog ((getAppDataDirectory() + "linkora.log").toStdString(), makeLogBanner().toStdString());
    openLog();
    if (! madePrivate)
        LK_LOG (LogError, "Some files of the data folder %s could not be made private\n", getAppDataDirectory().toRawUTF8());
    watchTerminationSignals();
    // The display connection is opened beside the reading of the settings and the
    // configuration below, which never show anything: opening it is mostly waiting for the
    // display server's answers.
    // It is watched from the moment it is open: a display lost before that ends the program
    // through Xlib's exit(), without its shutdown.
    auto displayOpened = runBeside ("display connection", [] { return openWatchedDisplayConnection(); });
    listenForSecondStarts();
    listenForLayoutRequests();

    try
    {
        PowerApiManager::getInstance()->start();
    }
    catch (const PMException& e)
    {
        // PowerApiManager has logged why; the program runs on without it.
        LK_LOG (LogInfo, "initialise: running without the suspend watch\n");
    }

    loadIniFiles (juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory());
    applyCommandLine (m_commandLine);
    if (! checkServerName())
        return;

    if (Options::getInstance()->getBoolOption ("launch-daemon") && isDaemonToBeLaunched())
        launchDaemon();

    const juce::String locale = initialiseLanguage();
    LK_LOG (LogInfo, "locale = %s\n", locale.toRawUTF8());
    // An installer started by the last run (or left by one that died) has done its work.
    SoftwareUpdateRoutine::removeLeftoverInstallers();
    // So have the pages that forwarded an earlier run's browser to an address with a token.
    Platform::removeForwardingPages (juce::File (getAppDataDirectory()));

    // A configuration error is reported in a box: the display is needed from here on.
    noteDisplayConnection (displayOpened.get());
    // A configuration error on the first creation is reported like the later check's.
    if (! checkConfiguration())
        return;
    setTimeZoneMappingSource ([] { return ConfigFile::getInstance()->getTimeZoneMappings(); });
    LK_LOG (LogInfo, "timezone = %s\n", resolveTimeZoneId().toRawUTF8());

    {
        // The fonts and the first screen's art are made ready on threads of their own while
        // this one sets up the toolkit's desktop: where no settings daemon runs, that waits
        // tens of milliseconds for an outside program with this thread idle. Neither asks the
        // desktop or a look-and-feel for anything; the themes, which measure their texts with
        // the fonts through the look-and-feel, are built once both are done.
        auto fonts = runBeside ("fonts", [] { VornFonts::initialise(); });
        auto art = runBeside ("first screen art", [] { NoDeviceTheme::decodeArt(); });
        juce::Desktop::getInstance();
        fonts.get();
        art.get();
    }
    buildThemeRegistry();
    juce::LookAndFeel::setDefaultLookAndFeel (&m_lookAndFeel);

    if (! checkConfiguration() || ! checkServiceCatalogue())
        return;

    // Waiting for an expected device needs the plug-ins before the window; otherwise the
    // window shows first and the plug-ins load from the message loop right after.
    const bool expectsDevice = Options::getInstance()->getBoolOption ("expect-device");
    if (expectsDevice)
    {
        if (! loadDevicePlugins())
            return;
        if (! waitForExpectedDevice())
            return;
    }

    HttpThread::getInstance();
    httpWorkerCreated = true;
    registerConfigHttpDownload();

    auto* window = MainWindow::getInstance();
    window->setServices (std::make_unique<WindowServices>());
    setUserInterface (&m_userInterface);
    // From here a record that cannot be saved (or the log, which may have failed already) is
    // told in a box, once a run.
    setWriteFailureReporter (&m_recordsNotSaved);
    // The alert boxes' REPORT sends the user's own report (not a background one).
    setErrorReportPackager ([] (LinkoraError error) { return LinkoraStatePackager ({ error.code, error.subCode, 0 }); });
    setErrorReportSaver ([] (LinkoraError error) { return saveLinkoraStateReport ({ error.code, error.subCode, 0 }); });
    // The icon waits for a tray host when the desktop has none yet (a panel that starts with
    // the program at a login), and docks in each one that takes the tray later.
    if (! Platform::isSystemTrayPresent())
        LK_LOG (LogInfo, "no system tray: the tray icon waits for one\n");
    TrayMenuController::getInstance()->createTrayIcon();
    window->getFrame().getDrawerButton().setEnabled (false);
    window->getBodyHost().enter();
    window->bringToFront();
    // A worker that cannot start now is logged and started by the next request.
    HttpThread::getInstance()->start();

    if (expectsDevice)
        startWatchingDevices();
    else
        juce::MessageManager::callAsync ([this] {
            bool loaded = false;
            try
            {
                loaded = loadDevicePlugins();
            }
            catch (const std::exception& e)
            {
                // The plug-ins that loaded before it are watched all the same: a failure here must
                // not leave the program never looking for a device.
                LK_LOG (LogError, "loading the device plug-ins failed: %s: watching with those that loaded\n", e.what());
                loaded = true;
            }
            if (loaded)
                startWatchingDevices();
        });
}

void LinkoraApp::startWatchingDevices()
{
    // A device plugged in before the start is found by the device manager's first pass. A
    // thread that cannot be had now is logged and tried again until it runs.
    DeviceManager::getInstance()->startWatching();
    auto* controller = LinkoraController::getInstance();
    DeviceManager::getInstance()->addChangeListener (controller);
    controller->startRoutine();
}

void LinkoraApp::shutdown()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (! m_initialiseStarted)
        return;

    unwatchTerminationSignals();
    stopListeningForSecondStarts();
    stopListeningForLayoutRequests();
    Platform::releaseMessageLoopWake();
    Platform::stopQueuedEventsWatch();
    LK_LOG (LogInfo, "shutdown\n");
    // The session ended under the program: it shut down in order, but not because it was asked to.
    if (Platform::isDisplayConnectionLost())
        setApplicationReturnValue (1);
    PowerApiManager::getInstance()->setRunning (false);
    destroyThemeRegistry();

    LinkoraController::getInstance()->stopTimer();
    NewDeviceRoutine::getBackgroundReporter().stop();
    DeviceManager::getInstance()->removeChangeListener (LinkoraController::getInstance());
    DeviceManager::getInstance()->unloadPlugins();

    // The configuration's download thread uses the HTTP worker and the options: it must be
    // gone before they are, or it would create them again.
    ConfigFile::deleteInstance();
    ConfigFile::setDownloadStarter ({});
    setTimeZoneMappingSource ({});

    setErrorReportPackager ({});
    setErrorReportSaver ({});
    if (httpWorkerCreated)
    {
        HttpThread::getInstance()->stop (200);
        HttpThread::getInstance()->stop (200);
        HttpThread::deleteInstance();
        httpWorkerCreated = false;
    }
    CurlLibrary::cleanUp();
    // The worker writes no more: a download that the quit cut short goes, whether or not an
    // earlier one is waiting to be installed.
    SoftwareUpdateRoutine::dropUnfinishedDownload();

    setWriteFailureReporter (nullptr);
    setUserInterface (nullptr);
    MainWindow::deleteInstance();
    setDeviceCountProvider ({});
    setEphemerisUrlProvider ({});
    DeviceManager::deleteInstance();
    deleteResourceRegistry();
    VornFonts::shutdown();

    StateStore::getInstance()->save();

    Options::deleteInstance();
    TrayMenuController::getInstance()->deleteTrayIcon();
    TrayMenuController::deleteInstance();
    CalibrateManager::deleteInstance();
    StateStore::deleteInstance();
    PowerApiManager::deleteInstance();

    resetAppDataDirectory();
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    if (isInstallerPending())
        doSoftwareInstall();

    LK_LOG (LogInfo, "shutdown complete\n");
    closeLog();
    m_instanceLock.reset();
    m_folderLock.reset();
}
} // namespace Linkora
