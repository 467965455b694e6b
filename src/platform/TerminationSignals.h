#pragma once

namespace Linkora::Platform
{
/** Catches SIGTERM, SIGINT and SIGHUP (session end, Ctrl+C, closed terminal) so that the
    program can shut down cleanly instead of dying with its state unsaved. */
void installTerminationHandler();

/** True once one of those signals has arrived. */
bool isTerminationRequested();

/** A descriptor that turns readable when one of those signals arrives (and stays readable),
    so that an event loop can wait for it instead of polling isTerminationRequested; -1
    before installTerminationHandler or when no descriptor could be made. */
int getTerminationEventFd();
} // namespace Linkora::Platform
