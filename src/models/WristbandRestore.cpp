/*
 * Restores the band to factory defaults while moving a progress bar, then sets its clock, applies
 * the configuration file and, where there is a graphics pack, uploads it again. Every way out runs
 * through one closing label, where the result held in a member is handed to the caller. The escape
 * hatch routine wraps the restore and turns its result into the two flags for what comes next.
 */
#include "WristbandRestore.h"

#include "OstrelGraphicsPack.h"
#include "core/ConfigFile.h"
#include "core/Log.h"
#include "core/Options.h"
#include "core/ResumableRoutine.h"
#include "core/UserInterface.h"
#include "devices/Device.h"
#include "devices/DeviceConfigQueries.h"

namespace Linkora
{
static constexpr const char* kLogSource = "WristbandRestore";

// `graphicsPack` may be null: the restore then ends once the band is called ready.
WristbandRestore::WristbandRestore (Device& band, OstrelGraphicsPack* graphicsPack) : m_band (band), m_graphicsPack (graphicsPack)
{
}

void WristbandRestore::showProgress (double value)
{
    m_shown = value;
    getUserInterface().setProgress (value);
}

// `failureLine` is read only when `done` is false, so success may pass null but a failure needs a
// text.
void WristbandRestore::finish (bool done, const char* failureLine)
{
    m_done = done;
    if (done)
        return;
    LK_LOG (1, "%s", failureLine);
    // A band still attached after a failed restore is in no state to imprint: say so.
    if (! m_band.isDetached())
        getUserInterface().setState (MainWindowState::DeviceError);
}

int WristbandRestore::restoreDefaults (bool& done)
{
    LK_ROUTINE_BEGIN (m_restoreState);
    m_done = false;
    m_shown = 0.0;
    // The pretend reset leaves the band's settings alone and eases the bar up from 0, but the
    // graphics pack is still uploaded.
    if (m_graphicsPack != nullptr && Options::getInstance()->getBoolOption ("tvse-fake-reset"))
        goto ease;

    LK_ROUTINE_WAIT_UNTIL_ANSWERING (m_restoreState, waitIdle, ! m_band.isBusy(), routineCalleeRunning);
    if (m_band.isDetached())
        goto gone;
    m_band.startRestoreDefaults();
    m_startTime = juce::Time::getMillisecondCounter();
    LK_ROUTINE_ENTRY (waitResetting);
    m_restoreState = waitResetting;
    if (m_band.getCommandState() != Device::stateDone && m_band.getCommandState() != Device::stateError && ! m_band.isDetached())
    {
        const auto elapsed = juce::Time::getMillisecondCounter() - m_startTime;
        // The bar follows elapsed time, not the band: past resetCeilingMs it stands still at
        // resetCeilingMs / resetScaleMs until the command ends.
        showProgress ((double) juce::jmin (elapsed, resetCeilingMs) / resetScaleMs);
        return routineWaiting;
    }
    // Tested before the error state, so a band pulled out mid-reset is reported as unplugged, not
    // as refusing.
    if (m_band.isDetached())
        goto gone;
    if (m_band.getCommandState() == Device::stateError)
    {
        // The band did not reset: the clock and configuration steps would hide that.
        finish (false, "restoreDefaults: the band refused its factory restore\n");
        goto end;
    }
    m_band.setClockSetAutomatically (true);
    LK_ROUTINE_WAIT_UNTIL_ANSWERING (m_restoreState, waitClockMode, ! m_band.isBusy(), routineCalleeRunning);
    if (m_band.isDetached())
        goto gone;
    m_band.setTimeFromHost (false);
    LK_ROUTINE_WAIT_UNTIL_ANSWERING (m_restoreState, waitClock, ! m_band.isBusy(), routineCalleeRunning);
    if (m_band.isDetached())
        goto gone;
    if (ConfigFile::exists())
    {
        // Keep this inside the braces: the jumps to the labels below may not pass an initialised
        // local of their own scope.
        DeviceConfigQueries record (&m_band);
        ConfigFile::getInstance()->applyDeviceAttributes (record);
    }

ease:
    // The bar runs up to full in small steps before the band is called ready.
    m_stepTime = juce::Time::getMillisecondCounter();
    LK_ROUTINE_ENTRY (waitEasing);
    m_restoreState = waitEasing;
    // A step is taken only while it stays below 1.0, and a late call adds one step, not several;
    // the exact 1.0 is set afterwards.
    if (m_shown < 1.0 - easeStep)
    {
        if (juce::Time::getMillisecondCounter() - m_stepTime >= easeStepMs)
        {
            m_stepTime = juce::Time::getMillisecondCounter();
            showProgress (m_shown + easeStep);
        }
        return routineCalleeRunning;
    }
    showProgress (1.0);
    if (m_band.isDetached())
        goto gone;
    // Comes before the upload, so a pack failure on an attached band replaces this state with
    // DeviceError.
    getUserInterface().setState (MainWindowState::ImprintingReady);
    if (m_graphicsPack == nullptr)
    {
        finish (true, nullptr);
        goto end;
    }
    // The freshly restored band shows its goal animations only once it has its pack again.
    m_packEnabled = true;
    LK_ROUTINE_CALL (m_restoreState, waitGraphicsPack, m_graphicsPack->updateDownloadableContentProtoThread (m_packEnabled));
    if (m_graphicsPack->lastUploadFailed())
    {
        if (m_band.isDetached())
            goto gone;
        finish (false, "restoreDefaults: the band did not take its graphics pack\n");
        goto end;
    }
    finish (! m_band.isDetached(), "restoreDefaults: device unplugged\n");
    goto end;

gone:
    finish (false, "restoreDefaults: device unplugged\n");

end:
    // The caller's flag is written only here; until the routine ends it holds its old value.
    done = m_done;
    LK_ROUTINE_END (m_restoreState);
}

int WristbandRestore::escapeHatchProtoThread (bool& restored, bool& followUp)
{
    LK_ROUTINE_BEGIN (m_hatchState);
    m_hatchDone = false;
    LK_ROUTINE_CALL (m_hatchState, waitHatchRestore, restoreDefaults (m_hatchDone));
    // Only a band that was restored goes on to be imprinted; an attached band whose restore
    // failed is not one.
    if (! m_hatchDone)
    {
        if (m_band.isDetached())
            LK_LOG (1, "escapeHatchProtoThread: factory restore failed. Device unplugged.\n");
        else
            LK_LOG (1, "escapeHatchProtoThread: factory restore failed.\n");
    }
    // Both flags are written only at the end and are always equal.
    restored = followUp = m_hatchDone;
    LK_ROUTINE_END (m_hatchState);
}
} // namespace Linkora
