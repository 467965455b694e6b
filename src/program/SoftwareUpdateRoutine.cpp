#include "SoftwareUpdateRoutine.h"

namespace Linkora
{
SoftwareUpdateRoutine::SoftwareUpdateRoutine() = default;
SoftwareUpdateRoutine::~SoftwareUpdateRoutine() = default;

// No update is offered until the routine is built.
int SoftwareUpdateRoutine::run() { return 0; }
} // namespace Linkora
