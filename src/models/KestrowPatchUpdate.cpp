/*
 * Updates the watch's firmware and then its GPS receiver patch, as two resumable routines that are
 * called again until they finish. A call picks up at the last wait point, so anything needed after
 * a wait lives in members, while locals are set anew on each call. The patch routine looks up the
 * patch, asks the member, downloads, checks the digest, and then hands the body to the watch.
 * m_request carries that body from the download loop to the end of the install command, and the
 * error sub-codes tell the loop which kind of failure it met.
 */
#include "KestrowPatchUpdate.h"
#include "Kestrow.h"
#include "core/ConfigFile.h"
#include "core/Log.h"
#include "core/Options.h"
#include "core/ResultCodes.h"
#include "core/ResumableRoutine.h"
#include "core/Sha1.h"
#include "core/UserInterface.h"
#include "core/VornLocale.h"
#include "core/WebException.h"
#include "devices/DeviceConfigQueries.h"
#include "vorn/VornAttributeSet.h"

#include <cstring>
#include <vector>

namespace Linkora
{
static constexpr const char* kLogSource = "KestrowPatchUpdate";

//==============================================================================
int KestrowPatchUpdate::firmwareUpdateProtoThread (bool& abandoned, bool recovery)
{
    auto& updater = m_watch.getFirmwareUpdater();

    LK_ROUTINE_BEGIN (m_firmwareState);
    abandoned = false;
    // Placed behind the routine's start, so that a resumed call does not reset an update under
    // way.
    updater.reset (&m_watch, recovery);
    LK_ROUTINE_CALL (m_firmwareState, waitFirmware, updater.firmwareUpdateRoutine());
    if (updater.isAbandoned())
    {
        abandoned = true;
        LK_ROUTINE_EXIT (m_firmwareState);
    }
    if (m_watch.isDetached() || Options::getInstance()->getBoolOption ("disable-gps-patch"))
        LK_ROUTINE_EXIT (m_firmwareState);
    LK_ROUTINE_CALL (m_firmwareState, waitPatch, gpsPatchUpdateProtoThread (abandoned));
    LK_ROUTINE_END (m_firmwareState);
}

//==============================================================================
int KestrowPatchUpdate::queryPatch()
{
    if (! ConfigFile::exists())
        return 0;
    DeviceConfigQueries device (&m_watch);
    m_kind = ConfigFile::getInstance()->getGpsPatchInfo (device, VornLocale::getLocaleName(), m_url, m_moreInfoUrl, m_moreInfoFile,
                                                          m_digest);
    return m_kind;
}

int KestrowPatchUpdate::askToInstall()
{
    auto& ui = getUserInterface();
    int result = ui.runUpdateBox (isRequired() ? UpdateBoxKind::requiredGpsPatch : UpdateBoxKind::optionalGpsPatch, m_moreInfoUrl,
                                  m_moreInfoText, {}, false);
    // Without a box nobody can answer, so the application is asked to quit even for an optional
    // patch, and the caller sees a refusal.
    if (result == ModalResult::noBox)
    {
        LK_LOG (LogError, "Failed to create modal box!\n");
        ui.quitApplication();
        return ModalResult::otherButton;
    }
    // A required patch may not be declined: any answer but acceptance quits, except a changed
    // device list, which the caller turns into stop.
    if (isRequired() && result != ModalResult::rightmostButton && result != ModalResult::deviceListChanged)
        ui.quitApplication();
    return result;
}

int KestrowPatchUpdate::reportDownloadFailure()
{
    auto& ui = getUserInterface();
    int result = ui.runFirmwareAlert (isRequired() ? FirmwareAlertKind::gpsPatchDownloadFailedRequired
                                                   : FirmwareAlertKind::gpsPatchDownloadFailedOptional,
                                      m_downloadError);
    // Turned into a refusal before the test below, so a missing box quits the application for a
    // required patch alone.
    if (result == ModalResult::noBox)
        result = ModalResult::otherButton;
    if (isRequired() && result != ModalResult::rightmostButton && result != ModalResult::deviceListChanged)
        ui.quitApplication();
    return result;
}

void KestrowPatchUpdate::reportDigestFailure()
{
    getUserInterface().runFirmwareAlert (FirmwareAlertKind::gpsPatchDigestFailed, m_digestError);
}

bool KestrowPatchUpdate::checkDigest()
{
    const char* const suffix = m_retriesLeft > 0 ? "Will retry." : "";
    if (m_digest.getSize() != Sha1::digestSize)
    {
        m_digestError.subCode = ErrorPair::firmwareDigestMissing;
        LK_LOG (LogError, "gpsPatchUpdateProtoThread invalid SHA1 digest. %s\n", suffix);
        return false;
    }
    const auto* digest = m_request->getBodyCheck<BodySha1>();
    if (digest == nullptr || ! digest->matches (m_digest))
    {
        m_digestError.subCode = ErrorPair::firmwareDigestMismatch;
        LK_LOG (LogError, "gpsPatchUpdateProtoThread SHA1 mismatch. %s\n", suffix);
        return false;
    }
    return true;
}

int KestrowPatchUpdate::gpsPatchUpdateProtoThread (bool& stop)
{
    auto& watch = m_watch;
    auto& ui = getUserInterface();
    auto* config = ConfigFile::exists() ? ConfigFile::getInstance() : nullptr;
    stop = false;

    LK_ROUTINE_BEGIN (m_patchState);
    m_retriesLeft = 1;
    m_downloadRetriesLeft = maxDownloadRetries;
    m_installed = false;
    m_downloadError = { ErrorPair::gpsPatchDownloadFailed, -1 };
    m_digestError = { ErrorPair::gpsPatchDigestFailed, -1 };
    m_moreInfoText.clear();
    // A first look that ends the run before any waiting when the current document names no patch.
    if (queryPatch() == 0)
        LK_ROUTINE_EXIT (m_patchState);

    // The unsigned difference stays right when the millisecond counter wraps: a start of
    // 0xffffff00 and a present count of 0x00000100 give 512 ms.
    LK_ROUTINE_WAIT_UNTIL (m_patchState, waitConfigDownload,
                           watch.isDetached() || config == nullptr || ! config->isDownloading()
                               || juce::Time::getMillisecondCounter() - config->getDownloadStartTime() >= configDownloadWaitMs);
    if (watch.isDetached())
    {
        stop = true;
        LK_ROUTINE_EXIT (m_patchState);
    }
    // Asked again because a freshly downloaded document may name another patch or none; the prompt
    // and the download use the values from this query.
    if (config == nullptr || ! config->wasDownloadSuccessful() || queryPatch() == 0)
        LK_ROUTINE_EXIT (m_patchState);

    if (m_moreInfoFile.isNotEmpty())
    {
        m_request = watch.getServers().createRequestForUrl (m_moreInfoFile);
        if (m_request)
        {
            m_request->setBodyLimit (BodyLimits::releaseNotes);
            m_request->send();
            LK_ROUTINE_WAIT_UNTIL (m_patchState, waitMoreInfo, watch.pollWhileAttached (m_request) != PollResult::Waiting);
            // The handle is empty if the poll abandoned the request. A failed fetch just leaves
            // the text empty, and the prompt still appears.
            if (m_request && ! m_request->hasFailed())
                m_moreInfoText = m_request->getResponseText();
            m_request.reset();
        }
    }
    if (watch.isDetached())
    {
        stop = true;
        LK_ROUTINE_EXIT (m_patchState);
    }

    {
        const int answer = askToInstall();
        if (answer == ModalResult::deviceListChanged)
            stop = true;
        if (answer != ModalResult::rightmostButton)
            LK_ROUTINE_EXIT (m_patchState);
    }
    LK_LOG (LogInfo, "updating GPS patch\n");

    for (;;)
    {
        // Cleared on each pass, so the sub-codes describe this attempt alone; the choice after a
        // failure depends on it.
        m_downloadError.subCode = -1;
        m_digestError.subCode = -1;
        ui.setState (MainWindowState::UpdatingGpsPatch);
        m_request = watch.getServers().createRequestForUrl (m_url);
        if (! m_request)
            throw new WebException { 0, downloadServiceId, 1, 0 };
        m_request->setBodyLimit (BodyLimits::gpsPatch);
        m_request->setAnswerForm (AnswerForm::bytes);
        // The patch's digest is computed on the worker's thread, not the window's.
        m_request->setBodyCheck (std::make_unique<BodySha1>());
        m_request->send();

        LK_ROUTINE_WAIT_UNTIL (m_patchState, waitDownload, watch.pollWhileAttached (m_request) != PollResult::Waiting);
        // An abandoned poll empties the handle, so it must be tested before hasFailed is called on
        // it.
        if (watch.isDetached() || ! m_request)
        {
            stop = true;
            LK_ROUTINE_EXIT (m_patchState);
        }

        if (m_request->hasFailed())
            m_downloadError.subCode = 1;
        else if (checkDigest())
            break;
        m_request.reset();

        // Still -1 means the download itself failed, as checkDigest sets a sub-code whenever it
        // returns false.
        if (m_digestError.subCode == -1)
        {
            // With three retries the member is asked after failures one to three; a fourth failure
            // ends the run without a box.
            if (m_downloadRetriesLeft <= 0)
            {
                LK_LOG (LogError, "gpsPatchUpdateProtoThread: the GPS patch could not be downloaded after %d attempts\n",
                        maxDownloadRetries + 1);
                LK_ROUTINE_EXIT (m_patchState);
            }
            const int answer = reportDownloadFailure();
            if (answer == ModalResult::deviceListChanged)
            {
                stop = true;
                LK_ROUTINE_EXIT (m_patchState);
            }
            if (answer != ModalResult::rightmostButton)
                LK_ROUTINE_EXIT (m_patchState);
            --m_downloadRetriesLeft;
        }
        else if (m_retriesLeft > 0)
        {
            LK_LOG (LogError, "gpsPatchUpdateProtoThread retrying\n");
            // Not refilled by download retries, so a second digest failure in the run is final
            // even if a failed download came between.
            --m_retriesLeft;
        }
        else
        {
            reportDigestFailure();
            LK_ROUTINE_EXIT (m_patchState);
        }
    }

    LK_ROUTINE_WAIT_UNTIL (m_patchState, waitIdleBeforeInstall, ! watch.isBusy());
    {
        const auto& body = m_request->getResponseBody();
        auto* input = new VornPluginCommon::VornAttributeSet (VornAccess_All);
        input->setAttributeFromBinary ("patch", static_cast<const char*> (body.getData()), (unsigned int) body.getSize(), VornAccess_All);
        // A refused start is kept in a member, since the wait that follows spans calls. A watch
        // that has gone is left to the test after the wait.
        m_installFailed = ! watch.isDetached() && ! watch.startCommand ("gpspatch-update", input, installLimitMs);
    }
    // Written out instead of using the wait macro, because each call during the install also moves
    // the progress bar.
    m_patchState = waitInstall;
    LK_ROUTINE_ENTRY (waitInstall)
    if (watch.isBusy())
    {
        ui.setProgress (watch.getCommandState() == Device::stateRunning ? (double) watch.getProgressFraction() : 1.0);
        return routineWaiting;
    }
    m_request.reset();
    if (watch.isDetached())
    {
        stop = true;
        LK_ROUTINE_EXIT (m_patchState);
    }
    // Has to be read before gpspatch-query starts, as the command state would then no longer be
    // that of the install.
    m_installFailed = m_installFailed || watch.hasCommandFailed();
    if (m_installFailed)
        LK_LOG (LogError, "gpsPatchUpdateProtoThread: the watch did not take the GPS patch\n");
    watch.startCommand ("gpspatch-query", nullptr, queryLimitMs);
    ui.setProgress (1.0);
    LK_ROUTINE_WAIT_UNTIL (m_patchState, waitQuery, ! watch.isBusy());
    // The query runs after a failed install too, and its own result is not looked at: the
    // install's outcome and an attached watch decide m_installed.
    if (! m_installFailed && ! watch.isDetached())
    {
        m_installed = true;
        ui.setState (MainWindowState::GpsPatchUpdated);
        LK_LOG (LogInfo, "GPS patch updated\n");
    }
    LK_ROUTINE_END (m_patchState);
}
} // namespace Linkora
