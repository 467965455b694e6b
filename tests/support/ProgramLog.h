#pragma once

#include "TestSupport.h"

namespace Linkora::Test
{
/** Options for a test that runs the controller's routines: a fresh set with the log in
    plain text, no quit when a device goes, and a configuration document named by the option
    (so none is ever downloaded); then the log "linkora.log" opened in the home's data folder.
    Answers whether the log opened. Shut down with closeLog and Options::deleteInstance. */
bool openProgramLog (const ScopedDataHome& home);

/** The log "linkora.log" opened in the home's data folder (made first), in clear and at the
    most detailed file level, with the options as they are, for a test that reads back what
    the program logged. Answers whether it opened; close with closeLog. */
bool openPlainLog (const ScopedDataHome& home);

/** The lines of the home's log that contain `text`. */
juce::StringArray loggedLinesWith (const ScopedDataHome& home, const juce::String& text);
} // namespace Linkora::Test
