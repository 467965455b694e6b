// The process entry: JUCE's runner enforces a single instance, calls initialise, runs the
// message loop and calls shutdown.
#include "LinkoraApp.h"

START_JUCE_APPLICATION (Linkora::LinkoraApp)
