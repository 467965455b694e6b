/*
 * Returns a new vector of four rows at each call. A row holds the makeTab function for its class,
 * not a tab, so listing the tabs constructs none of them.
 */
#include "TorvaneTabs.h"
#include "TorvaneCustomizeTab.h"
#include "ui/screens/tabs/shared/TorvaneGoalTab.h"
#include "ui/screens/tabs/shared/TorvaneProfileTab.h"
#include "ui/screens/tabs/shared/TorvaneTimeTab.h"

namespace Linkora
{
std::vector<TabEntry> TorvaneTabs::tabs ()
{
    return {
        { "MainWindow::daily-goal", "dailygoal", makeTab<TorvaneGoalTab> },
        { "MainWindow::customize", "customize", makeTab<TorvaneCustomizeTab> },
        { "MainWindow::time-date", "time", makeTab<TorvaneTimeTab> },
        { "MainWindow::profile", "profile", makeTab<TorvaneProfileTab> },
    };
}
} // namespace Linkora
