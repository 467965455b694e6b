#include "DalritBody.h"
#include "DalritTabs.h"
#include "ui/screens/tabs/DeviceBodies.h"

namespace Linkora
{
DalritBody::DalritBody (const VornTheme* theme, Device* device)
    : DeviceBody (theme, "dalrit", DalritTabs::tabs (device != nullptr && hasWorkoutLoop (*device)))
{
    layoutSideNav();
}
} // namespace Linkora
