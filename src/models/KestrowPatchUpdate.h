#pragma once

#include "core/LinkoraError.h"
#include "web/HttpRequestHandle.h"

#include <juce_core/juce_core.h>

namespace Linkora
{
class Kestrow;

/**
    The GPS watch's firmware operation: the firmware update all models share, then the patch
    of the watch's GPS receiver. The patch is named by the configuration document, offered to
    the member (optional or required), downloaded, checked against its SHA-1 digest (one silent
    retry) and written to the watch with "gpspatch-update".

    A failed download is offered again at most maxDownloadRetries times; a watch that refuses
    the patch is reported in the log and the patch is not announced as installed.

    Held by value inside its Kestrow; the routines keep their state here. Message thread only.
*/
class KestrowPatchUpdate
{
public:
    /** Wait points (the routines' state words). */
    enum WaitPoint
    {
        waitFirmware = 110,
        waitPatch = 120,
        waitConfigDownload = 210,
        waitMoreInfo = 220,
        waitDownload = 230,
        waitIdleBeforeInstall = 240,
        waitInstall = 250,
        waitQuery = 260
    };

    /** How long the routine waits for a configuration download that is under way. */
    static constexpr juce::uint32 configDownloadWaitMs = 10000;
    /** How often the member may ask for a failed download again. */
    static constexpr int maxDownloadRetries = 3;
    static constexpr juce::uint32 installLimitMs = 300000;
    static constexpr juce::uint32 queryLimitMs = 30000;
    /** Service id of the failure thrown when the download request cannot be made. */
    static constexpr int downloadServiceId = 30;

    explicit KestrowPatchUpdate (Kestrow& watch) : m_watch (watch) {}

    /** The device base's firmware operation. `abandoned` is set when the device is not to be
        used further (it went away, or a box was closed by the device list changing). */
    int firmwareUpdateProtoThread (bool& abandoned, bool recovery);
    /** The GPS patch on its own; sets `stop` when the device went away. */
    int gpsPatchUpdateProtoThread (bool& stop);

    /** After the routine: the download failure {49, 1} and the digest failure {66, 1 or 2}
        (sub-code -1 when there was none). */
    const LinkoraError& getDownloadError() const noexcept { return m_downloadError; }
    const LinkoraError& getDigestError() const noexcept { return m_digestError; }
    /** The patch was written to the watch in the last run. */
    bool wasInstalled() const noexcept { return m_installed; }

private:
    /** The configuration's patch for the watch: 0 none, 1 optional, 2 required. */
    int queryPatch();
    bool isRequired() const noexcept { return m_kind == 2; }
    /** Runs a box, turning "no box" into a plain refusal (after asking to quit, for the prompt). */
    int askToInstall();
    int reportDownloadFailure();
    void reportDigestFailure();
    /** The body matches the expected digest; sets the digest failure otherwise. */
    bool checkDigest();

    Kestrow& m_watch;
    int m_firmwareState = 0, m_patchState = 0;

    int m_kind = 0;
    juce::String m_url, m_moreInfoUrl, m_moreInfoFile, m_moreInfoText;
    juce::MemoryBlock m_digest;
    HttpRequestHandle m_request;
    int m_retriesLeft = 0, m_downloadRetriesLeft = 0;
    LinkoraError m_downloadError, m_digestError;
    bool m_installFailed = false, m_installed = false;

    JUCE_DECLARE_NON_COPYABLE (KestrowPatchUpdate)
};
} // namespace Linkora
