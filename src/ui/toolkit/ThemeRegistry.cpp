#include "ThemeRegistry.h"

namespace Linkora
{
// Device-family themes join the registry with the screens that use them.
void buildThemeRegistry() {}
void destroyThemeRegistry() {}
} // namespace Linkora
