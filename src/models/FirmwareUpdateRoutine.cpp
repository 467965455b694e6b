/*
 * Takes one device through a firmware update: check, question to the user, download, digest check,
 * install and clock setting. firmwareUpdateRoutine is called repeatedly until it is done and runs
 * doDownloads and doUpdate as inner routines, each with its own state number. They share
 * m_upgradePaths, which lists the images wanted, m_downloads, which holds one transfer per path in
 * the same order, and m_install, which carries the install's outcome back. reset has to supply the
 * device before a run, and startDownloads has to fill m_downloads before doDownloads sends them.
 * After an install a new firmware check decides whether another attempt follows.
 */
#include "FirmwareUpdateRoutine.h"

#include "core/ConfigFile.h"
#include "core/LinkoraException.h"
#include "core/Log.h"
#include "core/ProcessConstants.h"
#include "core/ResultCodes.h"
#include "core/ResumableRoutine.h"
#include "core/TimeHelpers.h"
#include "core/UserInterface.h"
#include "core/VornLocale.h"
#include "devices/AttributeKeys.h"
#include "devices/Device.h"
#include "devices/DeviceManager.h"
#include "devices/DeviceConfigQueries.h"
#include "devices/ZylDevice.h"
#include "platform/ThreadId.h"
#include "web/WebServices.h"

#include <cinttypes>
#include <cstring>
#include <ctime>

namespace Linkora
{
static constexpr const char* kLogSource = "FirmwareUpdateRoutine";

namespace
{
const char* yesNo (bool value)
{
    return value ? "true" : "false";
}

/** The number after a version text's first character ("V1.158" gives 1.158). */
double versionNumber (const juce::String& version)
{
    // An empty text, or one with no number after the first character, gives 0.
    return version.substring (1).getDoubleValue();
}

bool isFirstWristband (Device& device)
{
    return juce::String (device.getClassName()).equalsIgnoreCase (torvaneDeviceType);
}

bool isMainImage (const juce::String& imageType)
{
    return imageType.equalsIgnoreCase ("main");
}

/** A main upgrade of the first-generation band from this version needs a factory restore. */
bool mainUpgradeNeedsFactoryRestore (double versionBefore)
{
    // The limit itself is included: a band at exactly that version still needs the restore.
    return versionBefore <= FirmwareUpdateRoutine::factoryRestoreVersionLimit;
}

/** The device's last command ended at its time limit, not by the device's own answer. */
bool commandTimedOut (const Device& device)
{
    // Both the error state and the timeout code are required, so an error that the device reported
    // itself does not count as a timeout.
    int kind = 0, code = 0;
    device.getError (kind, code);
    return device.getCommandState() == Device::stateError && code == Device::errorExecuteTimeout;
}

/** The digest that the worker computed of the finished download matches the expected one. */
bool digestMatches (const HttpRequest& request, const juce::MemoryBlock& expected)
{
    // A request that carries no SHA-1 check gives null here, which counts as a mismatch.
    const auto* digest = request.getBodyCheck<BodySha1>();
    return digest != nullptr && digest->matches (expected);
}
} // namespace

// Sub-code -1 in the two error records stands for "no error", and the routines test for it. The
// clock holds two functions, milliseconds and host seconds, which setClock can replace together.
FirmwareUpdateRoutine::FirmwareUpdateRoutine()
    : m_downloadError { ErrorPair::firmwareDownloadFailed, -1 },
      m_digestError { ErrorPair::firmwareDigestFailed, -1 },
      m_clock { [] { return juce::Time::getMillisecondCounter(); }, [] { return (juce::int64) std::time (nullptr); } }
{
    reset (nullptr, false);
}

FirmwareUpdateRoutine::~FirmwareUpdateRoutine()
{
    cancelDownloads();
}

void FirmwareUpdateRoutine::setClock (Clock clock)
{
    m_clock = std::move (clock);
}

void FirmwareUpdateRoutine::reset (Device* device, bool recovery)
{
    // All three state numbers return to 0, or the next call would resume in the middle of an
    // earlier run. m_escapeHatch is cleared here as well, so it has to be set after reset and
    // before the first call of the routine.
    m_state = 0;
    m_installState = 0;
    m_downloadState = 0;
    m_device = device;
    m_recovery = recovery;
    m_escapeHatch = false;
    m_updateStatus = noUpdate;
    m_upgradePaths.clear();
    cancelDownloads();
    m_moreInfoRequest.reset();
    m_upgradeIndex = 0;
    m_downloadError.subCode = -1;
    m_digestError.subCode = -1;
    m_downloadsOk = false;
    m_accepted = false;
    m_abandoned = false;
    m_attempts = 0;
}

HttpServers& FirmwareUpdateRoutine::getServers()
{
    // Created on first use, by the release notes or by the first image download.
    if (m_servers == nullptr)
        m_servers = std::make_unique<HttpServers>();
    return *m_servers;
}

bool FirmwareUpdateRoutine::isDeviceCurrent() const
{
    // False without a device, and false as soon as another device becomes the current one, even if
    // this one is still attached.
    return m_device != nullptr && DeviceConfigQueries::getCurrentDevice() == m_device.get();
}

bool FirmwareUpdateRoutine::isDetached() const
{
    // Having no device counts as detached, so callers need no null check of their own.
    return m_device == nullptr || m_device->isDetached();
}

int FirmwareUpdateRoutine::finish()
{
    // Ends the run so that the next call starts from the beginning. m_updateStatus and m_abandoned
    // keep their values, so the outcome can still be read after the device is released.
    m_moreInfoRequest.reset();
    m_device = nullptr;
    m_state = 0;
    return routineDone;
}

int FirmwareUpdateRoutine::finishAsFailed()
{
    cancelDownloads();
    // The error goes to the device that is current now. If there is none, only the window shows
    // the failure.
    if (auto current = DeviceConfigQueries::getCurrentDevice())
        current->setError (ErrorPair::passedOn, ErrorPair::firmwareAttemptsExhausted);
    getUserInterface().setState (MainWindowState::DeviceError);
    return finish();
}

void FirmwareUpdateRoutine::throwUnplugged (const char* function, const char* what)
{
    LK_LOG (LogError, "%s[%p]: device unplugged during %s\n", function, (void*) (uintptr_t) Platform::currentThreadId(), what);
    // Thrown as a pointer, so a handler has to catch LinkoraException*. With "upgradeFirmware" the
    // text reads "device unplugged during upgradeFirmware".
    throw new LinkoraException (ErrorPair::unpluggedDuringUpdate, ErrorPair::unpluggedDuringUpdateSubCode,
                                (juce::String ("device unplugged during ") + what).toRawUTF8());
}

int FirmwareUpdateRoutine::checkFirmware (bool fillList)
{
    if (m_device == nullptr || ! ConfigFile::exists())
        return noUpdate;
    // Without fillList the path list is left untouched, but the address and file of the release
    // notes are passed for filling either way.
    return ConfigFile::getInstance()->getFirmwareUpdateStatus (DeviceConfigQueries (m_device.get()), fillList ? &m_upgradePaths : nullptr,
                                                               VornLocale::getLocaleName(), &m_moreInfoUrl, &m_moreInfoFile);
}

//==============================================================================
int FirmwareUpdateRoutine::firmwareUpdateRoutine()
{
    // The device is released on every way out, the exceptions included: a reference kept
    // after the end would keep the model that owns this routine alive.
    struct ReleaseOnThrow
    {
        FirmwareUpdateRoutine& routine;
        // Counted at entry and compared on the way out, so the release happens only when an
        // exception leaves this call. An ordinary return at a wait point must keep the device for
        // the next call.
        int exceptions = std::uncaught_exceptions();
        ~ReleaseOnThrow()
        {
            if (std::uncaught_exceptions() > exceptions)
            {
                routine.m_moreInfoRequest.reset();
                routine.m_device = nullptr;
            }
        }
    } releaseOnThrow { *this };

    // Looked up anew on each call, because locals do not last from one wait point to the next.
    auto* config = ConfigFile::exists() ? ConfigFile::getInstance() : nullptr;
    const auto configDownloadRunning = [&]
    {
        // All three must hold for the wait to go on: a stopped download thread or a download past
        // its time limit ends it.
        return config != nullptr && config->isDownloading() && config->isThreadRunning()
               && now() - config->getDownloadStartTime() < configDownloadWaitMs;
    };

    LK_ROUTINE_BEGIN (m_state);
    m_attempts = 0;
    if (m_device == nullptr)
        return finish();

    // The escape hatch counts only together with recovery. Its status is fixed, so the
    // configuration document is not asked yet.
    if (m_recovery && m_escapeHatch)
    {
        m_updateStatus = deviceInBadState;
    }
    else if (m_recovery)
    {
        // The returned status is dropped on purpose: recovery treats the update as required
        // whatever the versions say. The call still serves to fetch the release notes' address and
        // file.
        checkFirmware (false);
        m_updateStatus = requiredUpdate;
    }
    else
    {
        m_updateStatus = checkFirmware (false);
    }
    // Nothing to do by the document in use, unless that is the built-in copy: a fresher
    // one may be on its way.
    if (m_updateStatus == noUpdate && config != nullptr && ! config->isUsingBuiltIn())
        return finish();

    // Also ends when the device stops being the current one, which is why the same test follows
    // the wait.
    LK_ROUTINE_WAIT_UNTIL (m_state, waitForConfigDownload, ! configDownloadRunning() || ! isDeviceCurrent());
    if (! isDeviceCurrent())
        return finish();

    if (config != nullptr && ! config->wasDownloadSuccessful())
    {
        LK_LOG (LogDebug, "Notifying the ConfigFile thread to retry its download\n");
        config->notify();
        m_waitStart = now();
        // The retry may never begin (the download thread has stopped): the wait is bounded,
        // and the routine then goes on with the document it has.
        LK_ROUTINE_WAIT_UNTIL_ANSWERING (m_state, waitForConfigRetryStart,
                                         config->isDownloading() || now() - m_waitStart >= configRetryStartWaitMs,
                                         routineCalleeRunning);
        if (! config->isDownloading())
            LK_LOG (LogInfo, "The ConfigFile download retry did not start within %u ms; going on with the document in use\n",
                    (unsigned) configRetryStartWaitMs);

        LK_ROUTINE_WAIT_UNTIL (m_state, waitForConfigRetry, ! configDownloadRunning() || ! isDeviceCurrent());
        if (! isDeviceCurrent())
            return finish();
        LK_LOG (LogDebug, "After waiting for the config-file download retry, time since dl-start = %u, dl-success = %s\n",
                (unsigned) (now() - config->getDownloadStartTime()), yesNo (config->wasDownloadSuccessful()));
        if (! config->wasDownloadSuccessful())
        {
            LK_LOG (LogDebug, "Killing ConfigFile downloader thread, after retry failure\n");
            // After a second failure the download thread is told to stop. The notify wakes it if
            // it is sleeping, so that it sees the request; nothing here waits for it to end.
            config->signalThreadShouldExit();
            config->notify();
        }
    }

    // The final status, now with the list of upgrade paths.
    if (m_recovery && m_escapeHatch)
    {
        // The escape hatch takes the images for the device without comparing versions through
        // checkFirmware. Without a configuration document the list stays empty and the run ends
        // below with nothing to do.
        m_upgradePaths.clear();
        if (config != nullptr)
            config->getFirmwareImages (DeviceConfigQueries (m_device.get()), m_upgradePaths);
        m_updateStatus = deviceInBadState;
    }
    else if (m_recovery)
    {
        checkFirmware (true);
        m_updateStatus = requiredUpdate;
    }
    else
    {
        m_updateStatus = checkFirmware (true);
    }
    LK_LOG (LogInfo, "Update status is %d, recovery=%s, escape-hatch=%s\n", m_updateStatus, yesNo (m_recovery),
            yesNo (m_recovery && m_escapeHatch));
    LK_LOG (LogInfo, "Found %d firmware upgrade paths\n", m_upgradePaths.size());
    // The device model may strike images from the list, so the count is only final after this
    // call.
    m_device->filterFirmwareImages (m_upgradePaths);
    LK_LOG (LogInfo, "After filtering, %d firmware upgrade paths remain\n", m_upgradePaths.size());
    if (m_upgradePaths.isEmpty())
    {
        // Holds for recovery too: a required status with no image left to install becomes
        // noUpdate.
        m_updateStatus = noUpdate;
        return finish();
    }
    for (const auto& path : m_upgradePaths)
        LK_LOG (LogInfo, "    \"%s\": %s\n", path.imageType.toRawUTF8(), path.url.toRawUTF8());

    m_moreInfoText = {};
    // The release notes are optional. If the request cannot be made or fails, the text stays empty
    // and the question is asked all the same.
    if (! m_escapeHatch && m_moreInfoFile.isNotEmpty())
    {
        m_moreInfoRequest = getServers().createRequestForUrl (m_moreInfoFile);
        if (m_moreInfoRequest)
        {
            m_moreInfoRequest->setBodyLimit (BodyLimits::releaseNotes);
            m_moreInfoRequest->send();
            LK_ROUTINE_WAIT_UNTIL (m_state, waitForMoreInfo, m_moreInfoRequest->isDone() || ! isDeviceCurrent());
            if (m_moreInfoRequest->isDone() && ! m_moreInfoRequest->hasFailed())
                m_moreInfoText = m_moreInfoRequest->getResponseText();
            // Dropped before the device is checked, so the request is gone on both ways out.
            m_moreInfoRequest.reset();
            if (! isDeviceCurrent())
                return finish();
        }
    }

    m_accepted = askToUpdate (m_moreInfoUrl, m_moreInfoText);
    if (! m_accepted)
        return finish();

    // Each round is one full attempt. The user was asked before the loop, and later rounds do not
    // ask again before downloading.
    for (;;)
    {
        // One attempt: download, check, install.
        getUserInterface().setState (MainWindowState::UpdatingFirmware);
        m_downloadsOk = false;
        // Cleared for each attempt, so that its first download pass is not taken for a retry pass.
        m_retryNeeded = false;

        for (;;)
        {
            if (! startDownloads())
                break;
            // Remembered here because doDownloads overwrites m_retryNeeded. First pass: false
            // here, a wrong digest sets m_retryNeeded, and all images are fetched again. Second
            // pass: true here, so another wrong digest goes to askToRetry instead of a third
            // silent fetch.
            m_retryStarted = m_retryNeeded;
            LK_ROUTINE_CALL (m_state, waitForDownloads, doDownloads());
            if (m_downloadsOk || isDetached())
                break;
            cancelDownloads();
            if (m_retryNeeded && ! m_retryStarted)
                continue;  // a missing or wrong digest on the first pass: fetch all again, silently
            m_accepted = askToRetry();
            // A declined retry of a required update, or a device list that changed while the
            // alert was up, ends the update here: no further attempt without asking.
            if (m_abandoned)
                return finish();
            if (! m_accepted)
                break;
        }

        // Tested before the results are looked at: an unplugged device ends the run with an
        // exception, not as a failed download.
        if (isDetached())
            throwUnplugged ("firmwareUpdateRoutine", "upgradeFirmware");
        // A digest that was still missing or wrong on the retry pass ends the whole update.
        // askToRetry has already reported it.
        if (m_digestError.subCode != -1)
            return finish();
        if (m_downloadsOk)
        {
            // The attempt number passed on is 1-based: m_attempts is 0 during the first round,
            // which gives 1.
            LK_ROUTINE_CALL (m_state, waitForInstall, doUpdate (m_attempts + 1));
            m_accepted = false;
            if (m_install.timedOut)
            {
                // A device that stopped answering is not used further in this sync: nothing
                // more is sent to it, and its error record stays the update's.
                m_abandoned = true;
                return finishAsFailed();
            }
            if (m_install.factoryRestoreFailed)
            {
                // The main upgrade is incomplete without its factory restore: the device is not
                // used further in this sync, and the window says so.
                getUserInterface().setState (MainWindowState::DeviceError);
                m_abandoned = true;
                cancelDownloads();
                return finish();
            }
            // The success state and its pause are shown only when this is the sole device. The
            // manager is looked up without creating one.
            if (DeviceManager::getInstanceWithoutCreating() != nullptr && DeviceManager::getInstanceWithoutCreating()->getNumDevices() == 1)
            {
                getUserInterface().setState (MainWindowState::FirmwareUpdated);
                m_waitStart = now();
                LK_ROUTINE_WAIT_UNTIL (m_state, waitAfterInstall, now() - m_waitStart >= afterInstallPauseMs);
            }
        }
        else if (m_recovery)
        {
            // A device in recovery has nothing to fall back on when its images cannot be had, so
            // it is given up instead of going round again.
            m_abandoned = true;
            cancelDownloads();
            return finish();
        }

        // End of the attempt.
        cancelDownloads();
        if (++m_attempts >= maxAttempts)
        {
            LK_LOG (LogError, "Error %d: Firmware upgrade failed > 3 times\n", ErrorPair::firmwareAttemptsExhausted);
            return finishAsFailed();
        }
        // This check judges the install: a device that now reports the wanted versions gives
        // noUpdate and the run ends. Otherwise the list is filled and filtered anew, and the next
        // round fetches what it names.
        m_updateStatus = checkFirmware (true);
        m_device->filterFirmwareImages (m_upgradePaths);
        if (m_upgradePaths.isEmpty())
            m_updateStatus = noUpdate;
        if (m_updateStatus == noUpdate)
            return finish();  // up to date
        m_accepted = true;
    }
    LK_ROUTINE_END (m_state);
}

//==============================================================================
bool FirmwareUpdateRoutine::askToUpdate (const juce::String& moreInfoUrl, const juce::String& moreInfoText)
{
    if (m_updateStatus == noUpdate)
        return false;
    // The escape hatch goes ahead without asking.
    if (m_escapeHatch)
        return true;

    auto& ui = getUserInterface();
    bool sensorBox = false;
    if (m_recovery)
    {
        if (m_updateStatus == optionalUpdate)
            m_updateStatus = deviceInBadState;
    }
    else if (m_device != nullptr && juce::String (m_device->getClassName()).equalsIgnoreCase (zylDeviceType))
    {
        // For the charger, the field read here decides whether there is anything to update. Zero
        // ends the update without showing a box.
        if (ZylDevice (m_device.get()).getSensorStatusHighField() == 0)
            return false;  // no puck to update
        sensorBox = true;
    }

    // Applies to optional and required updates only. A device in a bad state goes past this test,
    // since its update is meant to bring it back.
    if ((m_updateStatus == optionalUpdate || m_updateStatus == requiredUpdate) && m_device != nullptr && ! m_device->m_isBootBlockAvailable)
    {
        ui.runErrorAlert ({ ErrorPair::bootBlockUnavailable, -1 }, m_device->getClassName());
        return false;
    }

    // Starts as the bad-state box and is replaced for the other two statuses. The error code is
    // filled in only when the bad-state box is shown.
    int kind = UpdateBoxKind::deviceInBadState;
    LinkoraError error;
    if (m_updateStatus == optionalUpdate)
        kind = sensorBox ? UpdateBoxKind::optionalSensorFirmware : UpdateBoxKind::optionalFirmware;
    else if (m_updateStatus == requiredUpdate)
        kind = sensorBox ? UpdateBoxKind::requiredSensorFirmware : UpdateBoxKind::requiredFirmware;
    else
        error.code = ErrorPair::firmwareDeviceBadState;

    // The last argument tells the box beforehand whether the install will end in a factory
    // restore.
    const int result = ui.runUpdateBox (kind, moreInfoUrl, moreInfoText, error, needsFactoryRestore());
    // Without a box there is no answer, so the update is declined and the program is asked to
    // quit.
    if (result == ModalResult::noBox)
    {
        LK_LOG (LogError, "Failed to create modal box!\n");
        ui.quitApplication();
        return false;
    }
    return takeAnswer (result, true);
}

bool FirmwareUpdateRoutine::needsFactoryRestore() const
{
    // Foretells for the question what doUpdate decides later. Both go through
    // mainUpgradeNeedsFactoryRestore, so the limit has to be changed there and not in one of the
    // callers.
    if (m_device == nullptr || ! isFirstWristband (*m_device))
        return false;
    for (const auto& path : m_upgradePaths)
        if (isMainImage (path.imageType)
            && mainUpgradeNeedsFactoryRestore (versionNumber (m_device->getFirmwareVersion (path.imageType, -1))))
            return true;
    return false;
}

bool FirmwareUpdateRoutine::askToRetry()
{
    if (m_device == nullptr)
        return false;

    auto& ui = getUserInterface();
    // A digest error takes precedence over a download error when the alert is chosen.
    const bool digestFailed = m_digestError.subCode != -1;
    const int result = digestFailed ? ui.runFirmwareAlert (FirmwareAlertKind::digestFailed, m_digestError)
                                    : ui.runFirmwareAlert (FirmwareAlertKind::downloadFailed, m_downloadError);
    // A digest failure is only reported: its box has no retry.
    return takeAnswer (result, ! digestFailed);
}

bool FirmwareUpdateRoutine::takeAnswer (int result, bool goOnWhenAccepted)
{
    // The rightmost button is the accepting one; whether that means going on is up to the caller.
    // For a digest alert it returns false without marking the device as abandoned.
    if (result == ModalResult::rightmostButton)
        return goOnWhenAccepted;
    if (result == ModalResult::deviceListChanged)
    {
        // The answer came from a change of the device list and not from the user, so the device is
        // given up but the program keeps running.
        m_abandoned = true;
        return false;
    }
    if (m_updateStatus != optionalUpdate)
    {
        // A required update refused: the program cannot go on with this device.
        m_abandoned = true;
        getUserInterface().quitApplication();
    }
    return false;
}

void FirmwareUpdateRoutine::cancelDownloads()
{
    m_downloads.clear();  // each handle hands its request back to the HTTP worker
}

void FirmwareUpdateRoutine::updateProgress()
{
    if (m_device == nullptr)
        return;
    // A command that is not running counts as complete, so the bar does not drop back when an
    // install ends.
    double fraction = m_device->getCommandState() == Device::stateRunning ? (double) m_device->getProgressFraction() : 1.0;
    const int count = m_upgradePaths.size();
    if (count > 1)
        fraction = fraction / count + (double) m_upgradeIndex / count;
    getUserInterface().setProgress (juce::jlimit (0.0, 1.0, fraction));
}

//==============================================================================
bool FirmwareUpdateRoutine::startDownloads()
{
    if (m_device == nullptr)
        return false;
    if (m_upgradePaths.isEmpty())
    {
        LK_LOG (LogError, "Firmware update needed but no updates to do?\n");
        return false;
    }
    // Transfers of an earlier pass are dropped first, so that m_downloads matches m_upgradePaths
    // entry for entry. The requests are only prepared here; doDownloads sends them.
    cancelDownloads();
    for (const auto& path : m_upgradePaths)
    {
        LK_LOG (LogInfo, "Downloading firmware: %s - %s\n", path.imageType.toRawUTF8(), path.url.toRawUTF8());
        // The paths stay as they are: a later attempt downloads them again.
        m_downloads.push_back ({ path.imageType, getServers().createRequestForUrl (path.url), path.digest });
        // An entry whose request could not be created stays in the list, and doDownloads reports
        // it as a failed download.
        if (auto& request = m_downloads.back().request)
        {
            request->setBodyLimit (BodyLimits::firmwareImage);
            request->setAnswerForm (AnswerForm::bytes);
            // An image of up to 16 MiB: its digest is computed on the worker's thread.
            request->setBodyCheck (std::make_unique<BodySha1>());
        }
    }
    return true;
}

int FirmwareUpdateRoutine::doDownloads()
{
    LK_ROUTINE_BEGIN (m_downloadState);
    // Has to be read before the flag is cleared on the next line; it decides below whether a bad
    // digest is retried or reported.
    m_isRetryPass = m_retryNeeded;
    m_retryNeeded = false;
    m_downloadsOk = false;
    m_downloadError.subCode = -1;
    m_digestError.subCode = -1;

    for (size_t i = 0; i < m_downloads.size(); ++i)
    {
        if (m_isRetryPass)
            LK_LOG (LogDebug, "doDownloads: starting download number %d\n", (int) i + 1);
        // All requests are sent before the first wait, so the transfers can run side by side.
        if (m_downloads[i].request)
            m_downloads[i].request->send();
    }

    // Every transfer has to end before any image is looked at.
    for (m_transferIndex = 0; m_transferIndex < m_downloads.size(); ++m_transferIndex)
    {
        // An entry without a request counts as ended, or the wait would never finish. The index is
        // a member because this loop returns to the caller between transfers.
        LK_ROUTINE_WAIT_UNTIL (m_downloadState, waitForTransfers,
                               ! m_downloads[m_transferIndex].request || m_downloads[m_transferIndex].request->isDone());
        if (m_isRetryPass)
            LK_LOG (LogInfo, "doDownloads: retried download number %d is finished or failed\n", (int) m_transferIndex + 1);
        LK_ROUTINE_YIELD (m_downloadState, checkNextTransfer, routineWaiting);
    }

    for (size_t i = 0; i < m_downloads.size(); ++i)
    {
        const auto& download = m_downloads[i];
        const int number = (int) i + 1;
        const char* url = download.request ? download.request->getUrl().c_str() : "";
        if (m_isRetryPass)
            LK_LOG (LogInfo, "doDownloads: processing retried download number %d\n", number);

        if (! download.request || download.request->hasFailed())
        {
            LK_LOG (LogError, "doDownloads: download number %d failed to url %s\n", number, url);
            // Any value other than -1 marks the error as set. A failed transfer ends the pass at
            // once, and the images after it are not looked at.
            m_downloadError.subCode = 1;
            LK_ROUTINE_EXIT (m_downloadState);
        }
        // A SHA-1 digest has exactly 20 bytes. On the first pass a wrong length only asks for a
        // retry; on the retry pass it becomes an error.
        if (download.digest.getSize() != 20)
        {
            if (! m_isRetryPass)
            {
                LK_LOG (LogInfo, "doDownloads: download number %d missing or invalid SHA-1 digest! Will retry. url=%s\n", number, url);
                m_retryNeeded = true;
                // Goes on to the other images, so a failed transfer further down the list is still
                // found in this pass.
                continue;
            }
            m_digestError.subCode = ErrorPair::firmwareDigestMissing;
            LK_LOG (LogError, "doDownloads: download number %d missing or invalid SHA-1 digest. url=%s\n", number, url);
            LK_ROUTINE_EXIT (m_downloadState);
        }
        if (! digestMatches (*download.request, download.digest))
        {
            if (! m_isRetryPass)
            {
                LK_LOG (LogInfo, "doDownloads: download number %d did not match SHA1 digest! Will retry. url=%s\n", number, url);
                m_retryNeeded = true;
                continue;
            }
            m_digestError.subCode = ErrorPair::firmwareDigestMismatch;
            LK_LOG (LogError, "doDownloads: download number %d did not match SHA1 digest! url=%s\n", number, url);
            LK_ROUTINE_EXIT (m_downloadState);
        }
    }

    // Reached only when no image ended the pass early. One image that asked for a retry is enough
    // to make the whole set count as not downloaded, so nothing is installed in part.
    m_downloadsOk = ! m_retryNeeded;
    LK_LOG (LogDebug, "doDownloads: firmware downloads %s\n", m_downloadsOk ? "succeeded" : "failed");
    LK_ROUTINE_END (m_downloadState);
}

//==============================================================================
int FirmwareUpdateRoutine::doUpdate (int attemptNumber)
{
    auto& install = m_install;
    Device* device = m_device.get();
    // Stands before the resume point and so is tested on each call. The state is set to 0 because
    // the routine will not be resumed.
    if (device == nullptr)
    {
        LK_LOG (LogError, "Expecting a device in %s %s\n", "Linkora::FirmwareUpdateRoutine::doUpdate", __FILE__);
        getUserInterface().quitApplication();
        m_installState = 0;
        return routineDone;
    }

    LK_ROUTINE_BEGIN (m_installState);
    {
        const juce::String kind (device->getClassName());
        // Replaced as a whole, so that timedOut and factoryRestoreFailed from an earlier attempt
        // cannot reach the caller again.
        install = InstallValues();
        install.firstWristband = isFirstWristband (*device);
        // Used for logging only; -1 stands for every other kind of device.
        install.imprintState = install.firstWristband ? (int) device->getAttributeAsUInteger (Keys::imprintState, 0) : -1;
        install.charger = kind.equalsIgnoreCase (zylDeviceType);
    }
    LK_LOG (LogDebug, "Device is%s in bootblock\n", device->getAttributeAsBoolean (Keys::inBootBlock, false) ? "" : " not");

    // A clock set by hand has to be put back after the install. The host's seconds are saved with
    // it, so that the time the install takes can be added later. In the boot block the clock is
    // not saved.
    if (! device->isClockSetAutomatically() && ! device->getAttributeAsBoolean (Keys::inBootBlock, false))
    {
        install.restoreClock = true;
        install.savedHostSeconds = m_clock.hostSeconds();
        // If the device reports no time, the host's seconds stand in for it.
        install.savedDeviceTime = device->getAttributeAsUInteger (Keys::clockTime, (unsigned) install.savedHostSeconds);
        install.savedGmtOffset = device->getAttributeAsSInteger (Keys::clockGmtOffset, getTimezoneOffset());
        install.savedDstOffset = device->getAttributeAsSInteger (Keys::clockDstOffset, 0);
        install.savedAutoSet = false;
        LK_LOG (LogDebug, "Saving these values for restoration:  manual time=%d, gmtOff=%d, dstOff=%d, autoSet=%s\n",
                (int) install.savedDeviceTime, install.savedGmtOffset, install.savedDstOffset, yesNo (install.savedAutoSet));
    }
    else
    {
        install.restoreClock = false;
        LK_LOG (LogDebug, "Before upgrade, device time = %d, gmt offset = %d, dst offset = %d, localtzoff = %d, clockAutoSet = %s\n",
                (int) device->getAttributeAsUInteger (Keys::clockTime, 0), device->getAttributeAsSInteger (Keys::clockGmtOffset, 0),
                device->getAttributeAsSInteger (Keys::clockDstOffset, 0), getTimezoneOffset(),
                yesNo (device->isClockSetAutomatically()));
    }

    LK_LOG (LogDebug, "Number of Upgrades: %d\n", (int) m_downloads.size());
    if (install.firstWristband)
        LK_LOG (LogDebug, "doUpdate: In Update-thread, Imprinting state = %d\n", install.imprintState);

    for (m_upgradeIndex = 0; m_upgradeIndex < (int) m_downloads.size(); ++m_upgradeIndex)
    {
        {
            const auto& download = m_downloads[(size_t) m_upgradeIndex];
            // Read before the install starts, since the device may report the new version
            // afterwards and the restore decision depends on the old one.
            if (install.firstWristband)
                install.versionBefore = versionNumber (device->getFirmwareVersion (download.imageType, -1));
            LK_LOG (LogInfo, "Upgrading %s\n", download.imageType.toRawUTF8());
            // The image stays in m_downloads for the whole install; the caller cancels the
            // downloads only after doUpdate has ended.
            const auto& body = download.request->getResponseBody();
            device->startFirmwareUpgrade (body.getData(), body.getSize(), download.imageType, (unsigned) attemptNumber);
        }

        // The comma expression moves the progress bar on each call before it tests for the end of
        // the command.
        LK_ROUTINE_WAIT_UNTIL_ANSWERING (m_installState, waitForUpgradeCommand,
                                         (updateProgress(),
                                          device->getCommandState() == Device::stateDone || device->getCommandState() == Device::stateError
                                              || device->isDetached()),
                                         routineWaiting);
        // Checked ahead of the timeout, so an unplugged device is reported as unplugged.
        if (device->isDetached())
            throwUnplugged ("doUpdate", "upgradeFirmware");
        if (commandTimedOut (*device))
        {
            // The device stopped answering mid-install: what it holds now is unknown, and
            // another install would only wait out the same limit again. The caller ends the
            // update as failed.
            LK_LOG (LogError, "doUpdate: the device ended no install of %s within %u ms\n",
                    m_downloads[(size_t) m_upgradeIndex].imageType.toRawUTF8(), (unsigned) Device::upgradeLimitMs);
            install.timedOut = true;
            LK_ROUTINE_EXIT (m_installState);
        }

        {
            // The command's own result is not looked at: the next firmware check tells
            // whether the new version took.
            const auto& imageType = m_downloads[(size_t) m_upgradeIndex].imageType;
            LK_LOG (LogInfo, "doUpdate: firmware upgraded to %s\n", device->getFirmwareVersion (imageType, -1).toRawUTF8());
            if (install.firstWristband && isMainImage (imageType))
            {
                LK_LOG (LogInfo, "Imprinting State = %d\n", install.imprintState);
                LK_LOG (LogInfo, "From Version = %f\n", install.versionBefore);
                if (mainUpgradeNeedsFactoryRestore (install.versionBefore))
                {
                    LK_LOG (LogInfo, "Factory Restore will be required to complete main firmware upgrade\n");
                    // Only noted here. The restore runs once, after all images are installed, so
                    // it does not come between two installs.
                    install.factoryRestoreNeeded = true;
                }
                else
                {
                    LK_LOG (LogInfo, "No Factory Restore required by main firmware upgrade path\n");
                }
            }
        }
    }

    if (install.factoryRestoreNeeded && ! device->isDetached())
    {
        LK_LOG (LogInfo, "Factory Restore required, calling factoryResetProtoThread().\n");
        install.factoryRestoreSucceeded = false;
        LK_ROUTINE_CALL (m_installState, waitForFactoryRestore, device->restoreDefaults (install.factoryRestoreSucceeded));
        if (install.factoryRestoreSucceeded)
        {
            LK_LOG (LogInfo, "Factory Restore completed.\n");
            getUserInterface().setState (MainWindowState::UpdatingFirmware);
        }
        else if (device->isDetached())
        {
            // Only logged, with factoryRestoreFailed left false: the detached check further down
            // throws for this case.
            LK_LOG (LogError, "doUpdate: factory restore failed. Device unplugged.\n");
        }
        else
        {
            // Reported as what it is: the caller ends the update as failed.
            LK_LOG (LogError, "doUpdate: factory restore failed; the main firmware upgrade is not complete.\n");
            install.factoryRestoreFailed = true;
        }
    }

    if (install.charger && ! device->isDetached())
    {
        LK_LOG (LogInfo, "letting things settle in after ZYL sensor update...\n");
        m_waitStart = now();
        // Waits until sensors 1 and 2 both report a version. If either stays silent, the full
        // sensorSettleMs passes and the routine goes on regardless.
        LK_ROUTINE_WAIT_UNTIL (m_installState, waitForSensorSettle,
                               (device->getAttributeAsString (Keys::sensorKey (1, "version").toRawUTF8()).isNotEmpty()
                                && device->getAttributeAsString (Keys::sensorKey (2, "version").toRawUTF8()).isNotEmpty())
                                   || now() - m_waitStart >= sensorSettleMs);
        LK_LOG (LogInfo, "...resuming after ZYL sensor update\n");
    }

    if (device->isDetached())
        throwUnplugged ("doUpdate", "firmware upgrade routine");

    LK_LOG (LogInfo, "Done with Upgrades\n");
    m_waitStart = now();
    // A device without this attribute counts as valid because of the default, so it does not wait.
    // Running out of time is logged and does not end the update.
    LK_ROUTINE_WAIT_UNTIL_ANSWERING (m_installState, waitForValidAttributes,
                                     device->getAttributeAsBoolean (Keys::attributesValid, true) || device->isDetached()
                                         || now() - m_waitStart >= validAttributesWaitMs,
                                     routineCalleeRunning);
    if (! device->getAttributeAsBoolean (Keys::attributesValid, true) && ! device->isDetached())
        LK_LOG (LogError, "doUpdate: the device reported no valid attributes within %u ms\n", (unsigned) validAttributesWaitMs);

    if (install.firstWristband)
        LK_LOG (LogDebug, "%s: At setTime (end of Update-thread), Imprinting state = %d\n", "Linkora::FirmwareUpdateRoutine::doUpdate",
                (int) device->getAttributeAsUInteger (Keys::imprintState, 0));
    LK_LOG (LogDebug, "ClockAutoSet is %s after upgrade\n", yesNo (device->isClockSetAutomatically()));
    // The clock code below needs an attached device. One that leaves during the last wait ends the
    // routine quietly, without an exception.
    if (device->isDetached())
        LK_ROUTINE_EXIT (m_installState);

    if (install.restoreClock)
    {
        // Keeps the clock's own offset from the host. Saved device time 1000 at host second 5000,
        // with the host now at 5090, gives 90 seconds elapsed and a device time of 1090.
        const auto elapsed = m_clock.hostSeconds() - install.savedHostSeconds;
        LK_LOG (LogDebug, "UpgradeElapsedTime = %d seconds\n", (int) elapsed);
        const auto deviceTime = (juce::uint32) (install.savedDeviceTime + elapsed);
        LK_LOG (LogDebug, "Restoring adjusted Device time, gmtOff after upgrade: %d, %d\n", (int) deviceTime, install.savedGmtOffset);
        device->setTime (deviceTime, install.savedGmtOffset, install.savedDstOffset);
        // The attributes are written beside the setTime call, so that the values held for the
        // device agree with the clock just set.
        device->setAttributeFromUInteger (Keys::clockTime, deviceTime);
        device->setAttributeFromSInteger (Keys::clockGmtOffset, install.savedGmtOffset);
        device->setAttributeFromSInteger (Keys::clockDstOffset, install.savedDstOffset);
        device->setClockSetAutomatically (install.savedAutoSet);
    }
    else
    {
        LK_LOG (LogDebug, "Setting clock because either AutoSet==on or device arrived in bootblock\n");
        // Automatic setting is switched on only while the host's time is applied and then put
        // back. A device that arrived in the boot block with it off thus keeps it off.
        const bool autoSet = device->isClockSetAutomatically();
        device->setClockSetAutomatically (true);
        device->setTimeFromHost (false);
        device->setClockSetAutomatically (autoSet);
    }
    LK_ROUTINE_END (m_installState);
}
} // namespace Linkora
