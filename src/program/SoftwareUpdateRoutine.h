#pragma once

#include <juce_core/juce_core.h>

namespace Linkora
{
/**
    Decides whether the program itself must or may be updated, asks the user (not in kiosk
    mode), downloads the installer into a temporary file and hands it to shutdown, which
    starts it. Resumable; owned by the controller; message thread only.
*/
class SoftwareUpdateRoutine
{
public:
    SoftwareUpdateRoutine();
    ~SoftwareUpdateRoutine();

    /** One pass: 2 while the routine runs, 0 when it has ended. */
    int run();

private:
    JUCE_DECLARE_NON_COPYABLE (SoftwareUpdateRoutine)
};
} // namespace Linkora
