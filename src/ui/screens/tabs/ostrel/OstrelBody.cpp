/*
 * Hands its theme and tabs to WristbandBody under the name "Torvane".
 */
#include "OstrelBody.h"

namespace Linkora
{
OstrelBody::OstrelBody (const VornTheme* theme, const std::vector<TabEntry>& tabs) : WristbandBody (theme, "Torvane", tabs) {}
} // namespace Linkora
