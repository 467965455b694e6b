#pragma once

namespace Linkora::Platform
{
/** Catches SIGTERM, SIGINT and SIGHUP (session end, Ctrl+C, closed terminal) so that the
    program can shut down cleanly instead of dying with its state unsaved. */
void installTerminationHandler();

/** True once one of those signals has arrived. */
bool isTerminationRequested();
} // namespace Linkora::Platform
