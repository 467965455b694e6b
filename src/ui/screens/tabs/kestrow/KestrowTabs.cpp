#include "KestrowTabs.h"
#include "ui/screens/tabs/CaptionOnlyTab.h"
#include "ui/screens/tabs/TimeTab.h"

namespace Linkora
{
std::vector<TabEntry> KestrowTabs::tabs ()
{
    return {
        { "MainWindow::profile", "profile", CaptionOnlyTab::make },
        { "MainWindow::time-date", "time", makeTab<TimeTab> },
        { "MainWindow::customize", "customize", CaptionOnlyTab::make },
        { "MainWindow::laps", "laps", CaptionOnlyTab::make },
    };
}
} // namespace Linkora
