#pragma once

#include <juce_core/juce_core.h>

namespace Linkora
{
class Device;
class OstrelGraphicsPack;

/**
    A wristband's factory restore and the escape hatch built on it: the band's own
    "restoreDefaults" command with progress while the band resets, then the clock back in
    automatic mode and set from the host, the configuration's device attributes, the bar run
    up to full and the main window left ready for imprinting. The second generation then
    gets its goal-animation pack again, and may be told (option "tvse-fake-reset") to skip
    the band's own reset.

    A restore counts as done only when the band took the command, is still attached and,
    for the second generation, took its pack: a refused command is never shown as a
    finished restore.

    Message thread; each band owns one and calls it from its slots.
*/
class WristbandRestore
{
public:
    /** `graphicsPack` is the second generation's pack writer; null for the first. */
    WristbandRestore (Device& band, OstrelGraphicsPack* graphicsPack);

    /** 2 while the band resets, 4 while later steps wait, 0 when finished; `done` then says
        whether the band was restored and is still attached. */
    int restoreDefaults (bool& done);
    /** The restore behind the escape-hatch prompt: 4 while it runs, 0 when finished; both
        flags tell whether the band was restored. */
    int escapeHatchProtoThread (bool& restored, bool& followUp);

    bool isRunning() const noexcept { return m_restoreState != 0 || m_hatchState != 0; }

    /** The bar climbs to this share of the command's expected time while the band resets. */
    static constexpr juce::uint32 resetCeilingMs = 23000, resetScaleMs = 24000;
    static constexpr double easeStep = 0.01;
    static constexpr juce::uint32 easeStepMs = 15;

    enum WaitPoint
    {
        waitIdle = 10,
        waitResetting = 20,
        waitClockMode = 30,
        waitClock = 40,
        waitEasing = 50,
        waitGraphicsPack = 60,
        waitHatchRestore = 110
    };

private:
    /** Ends the restore: the flag, the log line, and the main window on failure. */
    void finish (bool done, const char* failureLine);
    void showProgress (double value);

    Device& m_band;
    OstrelGraphicsPack* m_graphicsPack;
    int m_restoreState = 0, m_hatchState = 0;
    juce::uint32 m_startTime = 0, m_stepTime = 0;
    double m_shown = 0.0;
    bool m_done = false, m_packEnabled = false, m_hatchDone = false;

    JUCE_DECLARE_NON_COPYABLE (WristbandRestore)
};
} // namespace Linkora
