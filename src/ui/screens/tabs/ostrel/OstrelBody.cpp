#include "OstrelBody.h"
#include "OstrelTabs.h"

namespace Linkora
{
OstrelBody::OstrelBody (const VornTheme* theme) : WristbandBody (theme, "Torvane", OstrelTabs::tabs()) {}
} // namespace Linkora
