/*
 * Builds the tab list from entries that pair a title key and a tab name with the makeTab function
 * for that tab's class.
 */
#include "DalritTabs.h"
#include "CalibrateTab.h"
#include "DisplayTab.h"
#include "ui/screens/tabs/shared/ProfileTab.h"
#include "ui/screens/tabs/shared/TimeTab.h"

namespace Linkora
{
std::vector<TabEntry> DalritTabs::tabs (bool hasWorkoutLoop)
{
    std::vector<TabEntry> list {
        { "MainWindow::profile", "profile", makeTab<ProfileTab> },
        { "MainWindow::time-date", "time", makeTab<TimeTab> },
        { "MainWindow::calibrate", CalibrateTab::tabName, makeTab<CalibrateTab> },
    };
    // Appended last, so the other tabs keep their places with or without it.
    if (hasWorkoutLoop)
        list.push_back ({ "MainWindow::customize", DisplayTab::tabName, makeTab<DisplayTab> });
    return list;
}
} // namespace Linkora
