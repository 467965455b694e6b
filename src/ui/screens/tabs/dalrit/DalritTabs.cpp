#include "DalritTabs.h"
#include "ui/screens/tabs/CaptionOnlyTab.h"
#include "ui/screens/tabs/TimeTab.h"

namespace Linkora
{
std::vector<TabEntry> DalritTabs::tabs (bool hasWorkoutLoop)
{
    std::vector<TabEntry> list {
        { "MainWindow::profile", "profile", CaptionOnlyTab::make },
        { "MainWindow::time-date", "time", makeTab<TimeTab> },
        { "MainWindow::calibrate", "calibrate", CaptionOnlyTab::make },
    };
    if (hasWorkoutLoop)
        list.push_back ({ "MainWindow::customize", "display", CaptionOnlyTab::make });
    return list;
}
} // namespace Linkora
