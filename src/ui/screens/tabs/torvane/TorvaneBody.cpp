/*
 * Hands the caller's tabs to WristbandBody together with "torvane".
 */
#include "TorvaneBody.h"

namespace Linkora
{
TorvaneBody::TorvaneBody (const VornTheme* theme, const std::vector<TabEntry>& tabs) : WristbandBody (theme, "torvane", tabs) {}
} // namespace Linkora
