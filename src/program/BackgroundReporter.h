#pragma once

#include "LinkoraStatePackager.h"

#include <juce_core/juce_core.h>
#include <functional>
#include <memory>

namespace Linkora
{
/**
    Sends an error report for a hardware fault on a thread of its own ("Background reporter"),
    so that the sync goes on at once. One per process, owned by the new-device routine.

    The pending record is set on the message thread and read, used and cleared on the
    reporter's thread, each time under the reporter's lock; the report is packed inside that
    lock and then uploaded through the HTTP worker, whose `done` flag the thread polls.
*/
class BackgroundReporter : public juce::Thread
{
public:
    /** What packs a report: LinkoraStatePackager, or a stand-in for tests. */
    using Packager = std::function<HttpRequestHandle (const ErrorRecord&)>;

    /** How often the thread looks whether the upload has ended. */
    static constexpr int uploadPollMs = 50;
    /** How often the destructor looks whether the thread has ended. */
    static constexpr int stopPollMs = 20;

    explicit BackgroundReporter (Packager packager = LinkoraStatePackager);
    /** Stops a running report as stop does, on whatever thread ends the reporter: the
        process's one reporter ends at exit, after the message manager has gone. */
    ~BackgroundReporter() override;

    /** Message thread: asks a running report to stop and waits until it has (never kills the
        thread: it may be packing the report); an upload still pending is cancelled. Shutdown
        calls it before the device manager, the configuration and the HTTP worker go, which a
        report still packing would otherwise reach after their deletion. */
    void stop();

    /** Message thread: starts a report of the given error unless one is pending or still
        running (a running report is not repeated). Answers whether it started one. */
    bool startReport (int errorNumber, int subCode, bool background);

    void run() override;

private:
    /** What stop and the destructor do. */
    void endReport();

    const Packager m_packager;
    juce::CriticalSection m_lock;
    std::unique_ptr<ErrorRecord> m_record;  // under m_lock; none while idle

    JUCE_DECLARE_NON_COPYABLE (BackgroundReporter)
};
} // namespace Linkora
