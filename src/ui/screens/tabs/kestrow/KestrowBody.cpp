#include "KestrowBody.h"
#include "KestrowTabs.h"

namespace Linkora
{
KestrowBody::KestrowBody (const VornTheme* theme) : DeviceBody (theme, "kestrow", KestrowTabs::tabs())
{
    layoutSideNav();
}
} // namespace Linkora
