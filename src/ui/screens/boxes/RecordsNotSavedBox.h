#pragma once

#include "VornAlertBox.h"
#include "core/WriteFailureReporter.h"

namespace Linkora
{
/**
    Tells the user that the program could not save its records (the state store, a settings
    or data file, the log) in its data folder, and why: the disk is full, or the folder may not
    be written in. Without those records the program forgets what it did this run (which
    workouts went up, a device's link), so the user must hear of it. OK (2) closes it; it
    does not close when a device comes or goes. Message thread only.
*/
class RecordsNotSavedBox : public VornAlertBox
{
public:
    /** `folder`: where the file that could not be written lies, as the user is shown it. */
    RecordsNotSavedBox (juce::Component* owner, WriteFailureReason reason, const juce::File& folder);

    /** The message key the box shows for a reason. */
    static const char* textKeyFor (WriteFailureReason reason);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecordsNotSavedBox)
};
} // namespace Linkora
