#include "BackgroundReporter.h"

namespace Linkora
{
BackgroundReporter::BackgroundReporter() : juce::Thread ("Background reporter") {}

BackgroundReporter::~BackgroundReporter() { stopThread (1000); }

// Reports are not sent until the error report is built.
bool BackgroundReporter::startReport (int, int, bool) { return false; }

void BackgroundReporter::run() {}
} // namespace Linkora
