#include "OstrelTabs.h"
#include "ui/screens/tabs/CaptionOnlyTab.h"

namespace Linkora
{
std::vector<TabEntry> OstrelTabs::tabs ()
{
    return {
        { "MainWindow::daily-goal", "dailygoal", CaptionOnlyTab::make },
        { "MainWindow::customize", "customize", CaptionOnlyTab::make },
        { "MainWindow::time-date", "time", CaptionOnlyTab::make },
        { "MainWindow::profile", "profile", CaptionOnlyTab::make },
    };
}
} // namespace Linkora
