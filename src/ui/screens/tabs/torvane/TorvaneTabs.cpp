#include "TorvaneTabs.h"
#include "TorvaneCustomizeTab.h"
#include "TorvaneGoalTab.h"
#include "TorvaneProfileTab.h"
#include "TorvaneTimeTab.h"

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
