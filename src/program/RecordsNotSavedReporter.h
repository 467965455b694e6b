#pragma once

#include "core/WriteFailureReporter.h"

namespace Linkora
{
/**
    The program's answer to a record that could not be saved (core's WriteFailureReporter):
    the box that says so, shown over the main window on the message thread. Core hands it
    only the run's first failed write, so the user sees the box once a run; the log names each
    one. Registered by the application at start-up and taken away before the window goes.
*/
class RecordsNotSavedReporter : public WriteFailureReporter
{
public:
    RecordsNotSavedReporter() = default;

    /** Any thread: the box is shown from the message loop, never inside the failed write's
        caller (which may hold the state store's lock, or be a routine in mid-step). */
    void reportWriteFailure (const juce::File& file, WriteFailureReason reason) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecordsNotSavedReporter)
};
} // namespace Linkora
