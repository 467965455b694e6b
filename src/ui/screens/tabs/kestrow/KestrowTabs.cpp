#include "KestrowTabs.h"
#include "ui/screens/tabs/CaptionOnlyTab.h"
#include "KestrowCustomizeTab.h"
#include "KestrowLapsTab.h"
#include "ProfileTab.h"

namespace Linkora
{
std::vector<TabEntry> KestrowTabs::tabs ()
{
    return {
        { "MainWindow::profile", "profile", makeTab<ProfileTab> },
        { "MainWindow::time-date", "time", CaptionOnlyTab::make },
        { "MainWindow::customize", "customize", makeTab<KestrowCustomizeTab> },
        { "MainWindow::laps", "laps", makeTab<KestrowLapsTab> },
    };
}
} // namespace Linkora
