/*
 * Lists the settings tabs, pairing each one's text ids with the makeTab function for its class.
 * Only the customize tab is Ostrel's own; the other three are Torvane classes.
 */
#include "OstrelTabs.h"
#include "OstrelCustomizeTab.h"
#include "ui/screens/tabs/torvane/TorvaneGoalTab.h"
#include "ui/screens/tabs/torvane/TorvaneProfileTab.h"
#include "ui/screens/tabs/torvane/TorvaneTimeTab.h"

namespace Linkora
{
std::vector<TabEntry> OstrelTabs::tabs ()
{
    return {
        { "MainWindow::daily-goal", "dailygoal", makeTab<TorvaneGoalTab> },
        { "MainWindow::customize", "customize", makeTab<OstrelCustomizeTab> },
        { "MainWindow::time-date", "time", makeTab<TorvaneTimeTab> },
        { "MainWindow::profile", "profile", makeTab<TorvaneProfileTab> },
    };
}
} // namespace Linkora
