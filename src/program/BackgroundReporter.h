#pragma once

#include <juce_core/juce_core.h>

namespace Linkora
{
/**
    Sends an error report for a hardware fault on a thread of its own, so that the sync
    goes on at once. One per process, owned by the new-device routine.
*/
class BackgroundReporter : public juce::Thread
{
public:
    BackgroundReporter();
    ~BackgroundReporter() override;

    /** Message thread: starts a report of the given error unless one is pending or still
        running (a running report is not repeated). Answers whether it started one. */
    bool startReport (int errorNumber, int subCode, bool background);

    void run() override;

private:
    JUCE_DECLARE_NON_COPYABLE (BackgroundReporter)
};
} // namespace Linkora
