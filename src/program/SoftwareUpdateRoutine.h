#pragma once

#include "core/SoftwareInstallerEntry.h"
#include "web/HttpRequestHandle.h"

#include <juce_core/juce_core.h>
#include <functional>
#include <memory>

namespace Linkora
{
class HttpServers;

/**
    Decides whether the program itself must or may be updated, asks the user (not in kiosk
    mode), downloads the installer into a temporary file, checks that the file is whole and
    hands it to shutdown, which starts it. Resumable; owned by the controller; message thread
    only.

    A download is handed over only when the transfer succeeded, the file is not empty, it holds
    as many bytes as the server announced, its SHA-1 matches the configuration's and, when the
    configuration gives one, so does its size. Anything less counts as a failed download and
    its file is deleted: a partial installer is never started.

    An installer record is refused (logged, neither offered nor fetched) when it gives no SHA-1,
    names a program of its own to run, or points anywhere but HTTPS or HTTP on this machine.
*/
class SoftwareUpdateRoutine
{
public:
    /** Wait points (log lines and tests name them). */
    enum WaitPoint
    {
        waitForConfigDownload = 61,
        waitForReleaseNotes = 91,
        waitForQuietDownload = 135,
        waitForDownload = 171
    };

    /** How long the routine waits for a running configuration download. */
    static constexpr juce::uint32 configDownloadWaitMs = 10000;
    /** Failed downloads in a row after which a kiosk gives up until the next device. */
    static constexpr int maxQuietFailures = 5;

    /** Where the routine reads the time (a monotonic millisecond counter); tests replace it. */
    using Clock = std::function<juce::uint32()>;

    SoftwareUpdateRoutine();
    /** Cancels a pending download and deletes its file (not an installer handed to shutdown). */
    ~SoftwareUpdateRoutine();

    /** One pass: 2 while the routine runs, 0 when it has ended. */
    int run();

    /** Starts (or restarts) the installer download into a new temporary file; the file and
        the request of a download that was under way are dropped. False when no request
        could be made (no installer named, a refused record, or no temporary file). */
    bool startDownload();
    /** The share of the installer received so far, 0.0 to 1.0 (0.0 while the size is unknown). */
    double downloadProgress() const;
    /** Ends a finished download: closes and checks the file; a whole installer becomes the one
        that shutdown starts (and, unless quiet, the program quits). A failed, partial or
        mismatching download is deleted instead. True when the installer was handed over. */
    bool finishSoftwareUpdate();

    /** A new, empty file in the system's temporary folder named from a random number with
        `nameEnding` as its extension, made for this user alone; another name is tried when
        one is taken. */
    static juce::File createUniqueTempFile (const juce::String& nameEnding);

    /** Deletes the file of a download that is still under way (shutdown, after the HTTP worker
        stopped): a program that quits mid-download leaves no partial installer behind. */
    static void dropUnfinishedDownload();

    /** Starts the installer that a finished update handed to shutdown (shutdown calls it): the
        downloaded file itself, with the record's arguments and without a shell. Logs what
        happened; false when nothing was started. */
    static bool startPendingInstaller();

    /** Deletes this user's installer files that an earlier run left in the temporary folder
        (started ones, and any a crash left behind); start-up calls it. */
    static void removeLeftoverInstallers();

    //==============================================================================
    /** The wait point where the routine stands (0 idle). */
    int getState() const noexcept { return m_state; }
    /** True while an installer transfer is under way. */
    bool isDownloading() const noexcept { return m_request && ! m_request->isDone(); }
    /** The temporary file of the current download (empty when none). */
    const juce::File& getInstallerFile() const noexcept { return m_installerFile; }
    /** The update kind of the last pass: 0 none, 1 optional, 2 required. */
    int getUpdateKind() const noexcept { return m_updateKind; }
    /** Replaces where the time is read (tests). */
    void setClock (Clock clock);

private:
    /** Reads the configuration's installer record into m_installer and m_installerUrl (the
        URL resolved against the catalogue); false, with a log line, when there is none or it
        is refused. */
    bool takeInstallerRecord();
    /** Closes the file and tells whether the finished transfer is a whole installer. */
    bool isDownloadWhole();
    /** Cancels the request, closes the file and deletes it. */
    void discardDownload();
    /** Cancels the request and closes the stream, keeping the file. */
    void releaseTransfer();
    /** An update that the user turned down (`result`: the box's answer): a required one quits
        the program, unless the device went away. */
    void decline (int result);
    /** True once the download has ended; while it runs, shows its progress. */
    bool hasDownloadEnded();
    HttpServers& getServers();
    int finish();

    HttpRequestHandle m_request;
    juce::File m_installerFile;
    std::unique_ptr<juce::FileOutputStream> m_stream;
    std::unique_ptr<HttpServers> m_servers;   // made on first use: building it loads the catalogue
    bool m_quiet = false;
    Clock m_clock;

    // Values that live across the routine's waits.
    int m_state = 0;
    int m_updateKind = 0;
    HttpRequestHandle m_releaseNotesRequest;
    juce::String m_moreInfoUrl, m_moreInfoFile, m_releaseNotes;
    SoftwareInstallerEntry m_installer;
    juce::String m_installerUrl;
    int m_quietFailures = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoftwareUpdateRoutine)
};
} // namespace Linkora
