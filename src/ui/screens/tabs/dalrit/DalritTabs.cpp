#include "DalritTabs.h"
#include "DisplayTab.h"
#include "ui/screens/calibration/CalibrateTab.h"
#include "ui/screens/tabs/TimeTab.h"
#include "ui/screens/tabs/kestrow/ProfileTab.h"

namespace Linkora
{
std::vector<TabEntry> DalritTabs::tabs (bool hasWorkoutLoop)
{
    std::vector<TabEntry> list {
        { "MainWindow::profile", "profile", makeTab<ProfileTab> },
        { "MainWindow::time-date", "time", makeTab<TimeTab> },
        { "MainWindow::calibrate", CalibrateTab::tabName, makeTab<CalibrateTab> },
    };
    if (hasWorkoutLoop)
        list.push_back ({ "MainWindow::customize", DisplayTab::tabName, makeTab<DisplayTab> });
    return list;
}
} // namespace Linkora
