/*
 * Hands the tabs to DeviceBody, then lays out the side navigation.
 */
#include "DalritBody.h"

namespace Linkora
{
DalritBody::DalritBody (const VornTheme* theme, const std::vector<TabEntry>& tabs) : DeviceBody (theme, "dalrit", tabs)
{
    layoutSideNav();
}
} // namespace Linkora
