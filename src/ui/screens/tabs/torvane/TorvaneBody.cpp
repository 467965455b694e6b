#include "TorvaneBody.h"
#include "TorvaneTabs.h"

namespace Linkora
{
TorvaneBody::TorvaneBody (const VornTheme* theme) : WristbandBody (theme, "torvane", TorvaneTabs::tabs()) {}
} // namespace Linkora
