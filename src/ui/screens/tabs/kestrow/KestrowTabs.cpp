/*
 * Supplies the watch's settings tabs as a table, each entry pairing a text key and a short name
 * with the function that makes the tab, so listing them builds none.
 */
#include "KestrowTabs.h"
#include "KestrowCustomizeTab.h"
#include "KestrowLapsTab.h"
#include "ui/screens/tabs/shared/ProfileTab.h"
#include "ui/screens/tabs/shared/TimeTab.h"

namespace Linkora
{
std::vector<TabEntry> KestrowTabs::tabs ()
{
    return {
        { "MainWindow::profile", "profile", makeTab<ProfileTab> },
        { "MainWindow::time-date", "time", makeTab<TimeTab> },
        { "MainWindow::customize", "customize", makeTab<KestrowCustomizeTab> },
        { "MainWindow::laps", "laps", makeTab<KestrowLapsTab> },
    };
}
} // namespace Linkora
