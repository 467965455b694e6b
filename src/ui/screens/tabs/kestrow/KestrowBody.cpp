/*
 * Passes the body's name and tabs to the base, then lays out the side navigation.
 */
#include "KestrowBody.h"

namespace Linkora
{
KestrowBody::KestrowBody (const VornTheme* theme, const std::vector<TabEntry>& tabs) : DeviceBody (theme, "kestrow", tabs)
{
    layoutSideNav();
}
} // namespace Linkora
