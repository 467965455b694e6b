#include "SoftwareUpdateRoutine.h"

#include "core/ConfigFile.h"
#include "core/Log.h"
#include "core/Options.h"
#include "core/ProcessConstants.h"
#include "core/ResultCodes.h"
#include "core/ResumableRoutine.h"
#include "core/Sha1.h"
#include "core/UserInterface.h"
#include "core/VornLocale.h"
#include "devices/DeviceConfigQueries.h"
#include "platform/Processes.h"
#include "platform/TemporaryFiles.h"
#include "web/RunnableSource.h"
#include "web/WebServices.h"

#include <juce_events/juce_events.h>
#include <cstring>
#include <optional>

namespace Linkora
{
static constexpr const char* kLogSource = "SoftwareUpdateRoutine";

namespace
{
/** The arguments of the installer handed to shutdown; set with it, read at shutdown (after
    the configuration is gone). */
juce::StringArray& pendingArguments()
{
    static juce::StringArray arguments;
    return arguments;
}

/** The file of a download under way: the controller that owns the routine is never deleted,
    so shutdown removes it through this. */
juce::File& unfinishedDownload()
{
    static juce::File file;
    return file;
}

/** Stands in an argument for the downloaded installer. */
constexpr const char* installerPlaceholder = "${installer}";

/** What every installer file of ours is named with (after a random number and a dot). */
constexpr const char* installerNameStart = "VornLinkora";

/** The characters a temporary file name keeps from the installer's URL. */
juce::String safeNamePart (const juce::String& text)
{
    return text.retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-");
}

/** The SHA-1 of a whole file; empty when it cannot be read. */
std::vector<std::uint8_t> fileSha1 (const juce::File& file)
{
    std::vector<std::uint8_t> digest;
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return digest;
    Sha1 sha1;
    juce::HeapBlock<char> buffer (65536);
    for (;;)
    {
        const int read = in.read (buffer.getData(), 65536);
        if (read < 0)
            return digest;
        if (read == 0)
            break;
        sha1.input (buffer.getData(), (size_t) read);
    }
    if (! sha1.result (digest))
        digest.clear();
    return digest;
}
} // namespace

SoftwareUpdateRoutine::SoftwareUpdateRoutine() : m_clock ([] { return juce::Time::getMillisecondCounter(); }) {}

SoftwareUpdateRoutine::~SoftwareUpdateRoutine()
{
    discardDownload();
    m_releaseNotesRequest.reset();
}

void SoftwareUpdateRoutine::setClock (Clock clock)
{
    m_clock = std::move (clock);
}

HttpServers& SoftwareUpdateRoutine::getServers()
{
    if (m_servers == nullptr)
        m_servers = std::make_unique<HttpServers>();
    return *m_servers;
}

int SoftwareUpdateRoutine::finish()
{
    m_releaseNotesRequest.reset();
    m_state = 0;
    return routineDone;
}

//==============================================================================
int SoftwareUpdateRoutine::run()
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto device = DeviceConfigQueries::getCurrentDevice();
    m_quiet = Options::getInstance()->getBoolOption ("kiosk");
    auto* config = ConfigFile::exists() ? ConfigFile::getInstance() : nullptr;
    const auto configDownloadRunning = [&]
    {
        return config != nullptr && config->isThreadRunning() && m_clock() - config->getDownloadStartTime() < configDownloadWaitMs;
    };

    LK_ROUTINE_BEGIN (m_state);
    if (isInstallerPending())
    {
        // A kiosk keeps running with its installer waiting for shutdown: one is enough.
        LK_LOG (LogInfo, "SW update already downloaded; it is installed at shutdown\n");
        return finish();
    }
    m_updateKind = config != nullptr ? DeviceConfigQueries::getSoftwareUpdateInfo() : 0;
    if (m_updateKind == 0)
    {
        LK_LOG (LogInfo, "No SW update available\n");
        return finish();
    }

    // A fresher document may be on its way; without a device to wait for (and not in a kiosk,
    // which updates on its own) there is nobody to ask, so the routine does not wait then.
    LK_ROUTINE_WAIT_UNTIL (m_state, waitForConfigDownload, ! configDownloadRunning() || ! (m_quiet || device != nullptr));
    if (configDownloadRunning() || config == nullptr || ! config->wasDownloadSuccessful())
        return finish();
    m_updateKind = DeviceConfigQueries::getSoftwareUpdateInfo();
    if (m_updateKind == 0)
    {
        LK_LOG (LogInfo, "No SW update available\n");
        return finish();
    }
    // An installer we would refuse to start is not offered: neither asked about nor fetched.
    if (! takeInstallerRecord())
        return finish();

    if (m_quiet)
    {
        LK_LOG (LogInfo, "Starting quiet SW update\n");
        m_quietFailures = 0;
        startDownload();
        for (;;)
        {
            LK_ROUTINE_WAIT_UNTIL (m_state, waitForQuietDownload, ! m_request || m_request->isDone());
            if (finishSoftwareUpdate())
                return finish();
            // Retried without asking, but not for ever: a kiosk whose server keeps failing
            // gives up until the next device comes.
            if (++m_quietFailures >= maxQuietFailures)
            {
                LK_LOG (LogError, "Quiet SW update failed %d times in a row; no installer this time\n", m_quietFailures);
                return finish();
            }
            startDownload();
        }
    }

    if (device == nullptr)
        return finish();

    m_moreInfoUrl = {};
    m_moreInfoFile = {};
    m_releaseNotes = {};
    config->getSoftwareUpdateMoreInfo (VornLocale::getLocaleName(), m_moreInfoUrl, m_moreInfoFile);
    if (m_moreInfoUrl.isNotEmpty())
    {
        m_releaseNotesRequest = getServers().createRequestForUrl (m_moreInfoUrl);
        if (m_releaseNotesRequest)
        {
            m_releaseNotesRequest->setBodyLimit (BodyLimits::releaseNotes);
            m_releaseNotesRequest->send();
            LK_ROUTINE_WAIT_UNTIL (m_state, waitForReleaseNotes, m_releaseNotesRequest->isDone() || device == nullptr);
            if (device == nullptr)
                return finish();
            // Notes that cannot be fetched leave the offer without them.
            if (! m_releaseNotesRequest->hasFailed())
                m_releaseNotes = m_releaseNotesRequest->getResponseText();
            m_releaseNotesRequest.reset();
        }
    }

    {
        int kind = UpdateBoxKind::optionalSoftware;
        if (m_updateKind == 1)
        {
            LK_LOG (LogInfo, "Optional SW update available\n");
        }
        else if (m_updateKind == 2)
        {
            LK_LOG (LogInfo, "SW update required\n");
            kind = UpdateBoxKind::requiredSoftware;
            if (! config->isDeviceSupported (DeviceConfigQueries (device.get())))
            {
                LK_LOG (LogInfo, "SW update required for device support\n");
                kind = UpdateBoxKind::softwareRequiredForDevice;
            }
        }
        else
        {
            LK_LOG (LogError, "IMPOSSIBLE SOFTWARE UPDATE CONDITION\n");
            return finish();
        }

        const int result = getUserInterface().runUpdateBox (kind, m_moreInfoUrl, m_releaseNotes, LinkoraError {}, false);
        if (result != ModalResult::rightmostButton)
        {
            decline (result);
            return finish();
        }
    }

    LK_LOG (LogInfo, "Starting SW update\n");
    getUserInterface().setState (MainWindowState::DownloadingSoftware);
    startDownload();
    for (;;)
    {
        LK_ROUTINE_WAIT_UNTIL (m_state, waitForDownload, hasDownloadEnded());
        if (finishSoftwareUpdate())
            return finish();
        if (DeviceConfigQueries::getCurrentDevice() == nullptr)
            return finish();
        {
            const int result = getUserInterface().runDeviceAlert (DeviceAlertKind::softwareDownloadFailed);
            if (result != ModalResult::rightmostButton)
            {
                decline (result);
                return finish();
            }
        }
        startDownload();
    }
    LK_ROUTINE_END (m_state);
}

void SoftwareUpdateRoutine::decline (int result)
{
    LK_LOG (LogInfo, "SW update declined\n");
    // A required update that the user turns down leaves a program that may not go on; a device
    // that went away took the question with it.
    if (m_updateKind == 2 && result != ModalResult::deviceListChanged)
        getUserInterface().quitApplication();
}

//==============================================================================
bool SoftwareUpdateRoutine::startDownload()
{
    if (m_request)
        LK_LOG (LogDebug, "RESTARTING DOWNLOAD %s %d\n", "SoftwareUpdateRoutine.cpp", __LINE__);
    // The old file goes with its transfer: a restart never leaves a partial installer behind.
    discardDownload();

    if (! takeInstallerRecord())
        return false;
    const juce::String name = installerNameStart + safeNamePart (m_installer.url.fromLastOccurrenceOf ("/", false, false));
    m_installerFile = createUniqueTempFile (name);
    if (m_installerFile == juce::File())
    {
        LK_LOG (LogError, "startDownload: no temporary file for the installer\n");
        return false;
    }
    unfinishedDownload() = m_installerFile;
    m_stream = std::make_unique<juce::FileOutputStream> (m_installerFile);
    if (! m_stream->openedOk())
    {
        LK_LOG (LogError, "startDownload: cannot write '%s'\n", m_installerFile.getFullPathName().toRawUTF8());
        discardDownload();
        return false;
    }
    m_request = getServers().createRequestForUrl (m_installerUrl, m_stream.get());
    if (! m_request)
    {
        discardDownload();
        return false;
    }
    m_request->setBodyLimit (m_installer.hasSize ? BodyLimits::announced (m_installer.size, BodyLimits::softwareInstaller.what)
                                                 : BodyLimits::softwareInstaller);
    LK_LOG (LogInfo, "Downloading SW update '%s' into '%s'\n", m_installerUrl.toRawUTF8(), m_installerFile.getFullPathName().toRawUTF8());
    m_request->send();
    return true;
}

bool SoftwareUpdateRoutine::takeInstallerRecord()
{
    m_installer = {};
    m_installerUrl = {};
    if (ConfigFile::exists())
    {
        const auto current = DeviceConfigQueries::getCurrentDevice();
        std::optional<DeviceConfigQueries> attached;
        if (current != nullptr)
            attached.emplace (current.get());
        m_installer = ConfigFile::getInstance()->getSoftwareInstaller (attached ? &*attached : nullptr);
    }
    if (m_installer.url.isEmpty())
    {
        LK_LOG (LogError, "startDownload: the configuration names no installer for this system\n");
        return false;
    }

    // What we start is the file we fetched and checked, nothing else: a record that names
    // another program, or that cannot tell us whether the file is the one it means, is
    // refused as a whole rather than half obeyed.
    const juce::String url = getServers().resolveUrl (m_installer.url);
    juce::String fault;
    if (m_installer.program.isNotEmpty())
        fault = "the record names a program to run ('" + m_installer.program + "'); only the downloaded installer is started";
    else if (! m_installer.hasDigest)
        fault = "the record gives no SHA-1 to check the download against";
    else if (m_installer.digest.isEmpty())
        fault = "the record's SHA-1 is not 40 hexadecimal digits";
    else if (m_installer.hasSize && m_installer.size < 0)
        fault = "the record's size is not a number";
    else if (! RunnableSource::mayCarryRunnable (url))
        fault = "'" + url + "' is neither HTTPS nor on this machine";
    if (fault.isNotEmpty())
    {
        LK_LOG (LogError, "SW update installer refused: %s\n", fault.toRawUTF8());
        m_installer = {};
        return false;
    }
    m_installerUrl = url;
    return true;
}

bool SoftwareUpdateRoutine::hasDownloadEnded()
{
    if (! m_request || m_request->isDone())
        return true;
    getUserInterface().setProgress (downloadProgress());
    return false;
}

double SoftwareUpdateRoutine::downloadProgress() const
{
    if (! m_request)
        return 0.0;
    int received = 0, expected = 0;
    m_request->getProgress (received, expected);
    if (expected <= 0)
        return 0.0;
    return juce::jlimit (0.0, 1.0, (double) received / (double) expected);
}

void SoftwareUpdateRoutine::releaseTransfer()
{
    // The request goes first: once the worker has it back it writes no more into the stream.
    m_request.reset();
    m_stream.reset();
}

void SoftwareUpdateRoutine::discardDownload()
{
    releaseTransfer();
    if (m_installerFile != juce::File() && m_installerFile != getDownloadedInstaller())
        m_installerFile.deleteFile();
    m_installerFile = juce::File();
    unfinishedDownload() = juce::File();
}

bool SoftwareUpdateRoutine::isDownloadWhole()
{
    if (! m_request || ! m_request->isDone() || m_request->hasFailed() || m_stream == nullptr)
    {
        if (m_request && m_request->hasFailed())
            LK_LOG (LogError, "SW update download failed: status %d %s\n", m_request->getStatus(), m_request->getErrorText().toRawUTF8());
        return false;
    }
    int received = 0, expected = 0;
    m_request->getProgress (received, expected);
    m_stream->flush();
    const bool written = m_stream->getStatus().wasOk();
    releaseTransfer();

    const juce::int64 size = m_installerFile.getSize();
    const char* fault = nullptr;
    if (! written)
        fault = "the file could not be written";
    else if (size <= 0)
        fault = "the download is empty";
    else if (expected >= 0 && size != expected)
        fault = "the download is shorter or longer than the server announced";
    else if (m_installer.hasSize && size != m_installer.size)
        fault = "the size differs from the configuration's";
    else
    {
        // Every record we take gives one (takeInstallerRecord); none at all matches nothing.
        const auto digest = fileSha1 (m_installerFile);
        if (m_installer.digest.getSize() != digest.size() || digest.empty()
            || std::memcmp (m_installer.digest.getData(), digest.data(), digest.size()) != 0)
            fault = "the SHA-1 differs from the configuration's";
    }
    if (fault != nullptr)
    {
        LK_LOG (LogError, "SW update download refused (%lld bytes): %s\n", (long long) size, fault);
        return false;
    }
    return true;
}

bool SoftwareUpdateRoutine::finishSoftwareUpdate()
{
    if (! isDownloadWhole())
    {
        discardDownload();
        return false;
    }
    getDownloadedInstaller() = m_installerFile;
    pendingArguments() = m_installer.arguments;
    m_installerFile = juce::File();
    unfinishedDownload() = juce::File();
    if (! m_quiet)
    {
        LK_LOG (LogInfo, "finishSoftwareUpdate quitting application\n");
        getUserInterface().quitApplication();
    }
    return true;
}

juce::File SoftwareUpdateRoutine::createUniqueTempFile (const juce::String& nameEnding)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    auto& random = juce::Random::getSystemRandom();
    // A taken name is tried again with another number; a folder we cannot write ends it.
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto file = folder.getChildFile (juce::String::toHexString (random.nextInt64()) + "." + nameEnding);
        if (Platform::createNewPrivateFile (file))
            return file;
    }
    return {};
}

void SoftwareUpdateRoutine::dropUnfinishedDownload()
{
    auto& file = unfinishedDownload();
    if (file != juce::File() && file != getDownloadedInstaller())
        file.deleteFile();
    file = juce::File();
}

bool SoftwareUpdateRoutine::startPendingInstaller()
{
    const juce::File installer = getDownloadedInstaller();
    if (! isInstallerPending() || installer.getSize() <= 0)
    {
        LK_LOG (LogInfo, "doSoftwareInstall no software update\n");
        return false;
    }
    const juce::String path = installer.getFullPathName();
    juce::StringArray arguments;
    for (const auto& argument : pendingArguments())
        arguments.add (argument.replace (installerPlaceholder, path));
    // The download is the program: written by us, for us, and checked against its digest.
    // It stays until the next start (removeLeftoverInstallers): an installer that is a
    // script is read by its interpreter after the start, and one may be told its own path.
    // Runnable by this user only: adding execute bits for all would let others run it.
    if (! Platform::makePrivateProgram (installer) || ! Platform::startProcess (installer, arguments))
    {
        LK_LOG (LogError, "doSoftwareInstall failed to launch update installer '%s'\n", path.toRawUTF8());
        return false;
    }
    LK_LOG (LogInfo, "doSoftwareInstall launched software update installer '%s'\n", path.toRawUTF8());
    return true;
}

void SoftwareUpdateRoutine::removeLeftoverInstallers()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const juce::String pattern = juce::String ("*.") + installerNameStart + "*";
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, pattern, juce::File::findFiles))
    {
        const auto file = entry.getFile();
        // Only a regular file of this user: a shared temporary folder holds other people's
        // files, and a link named like ours is not ours to follow.
        if (file == getDownloadedInstaller() || ! Platform::isOwnRegularFile (file))
            continue;
        if (file.deleteFile())
            LK_LOG (LogInfo, "removed the leftover installer '%s'\n", file.getFullPathName().toRawUTF8());
        else
            LK_LOG (LogWarning, "cannot remove the leftover installer '%s'\n", file.getFullPathName().toRawUTF8());
    }
}
} // namespace Linkora
