// The tray menu's flags as the window's pieces change them: Restore once withdrawn stays off
// whatever the window does next, while the other items go on following the window.

#include "ui/screens/main/TrayMenuFlags.h"
#include "ui/screens/tray/TrayMenuController.h"

#include <functional>
#include <gtest/gtest.h>

namespace Linkora::Test
{
namespace
{
bool restoreShown()
{
    return TrayMenuController::getInstance()->isItemEnabled (TrayMenuController::restoreItem);
}

class TrayMenuFlagsTest : public ::testing::Test
{
protected:
    void TearDown() override { TrayMenuController::deleteInstance(); }
};
} // namespace

// Each way the window comes to wait for a device again offers Restore, unless the program has
// taken a device up since: then the menu must not offer an item that the program ignores.
TEST_F (TrayMenuFlagsTest, RestoreOnceWithdrawnStaysOffWhateverWaitFollows)
{
    const struct
    {
        const char* what;
        std::function<void (TrayMenuFlags&)> waitAgain;
    } waits[] = {
        { "no device after an unplug", [] (TrayMenuFlags& flags) { flags.setWaitingForDevice (true); } },
        { "a box ending with no device attached",
          [] (TrayMenuFlags& flags) {
              flags.setBoxOpen (true);
              flags.setWaitingForDevice (true);
              flags.setBoxOpen (false);
          } },
        { "a new wait after the state moved on",
          [] (TrayMenuFlags& flags) {
              flags.setWaitingForDevice (true);
              flags.setWaitingForDevice (false);
              flags.setWaitingForDevice (true);
          } },
    };
    for (const auto& wait : waits)
    {
        SCOPED_TRACE (wait.what);
        for (const bool withdrawn : { false, true })
        {
            TrayMenuFlags flags;
            if (withdrawn)
                flags.withdrawRestore();
            wait.waitAgain (flags);
            EXPECT_EQ (flags.getFlags().restore, ! withdrawn) << "withdrawn " << withdrawn;
            EXPECT_EQ (restoreShown(), ! withdrawn) << "the menu's item, withdrawn " << withdrawn;
        }
    }
}

// Withdrawing Restore leaves the other items to the window: About waits for a box, Settings
// follows the drawer, Report stays.
TEST_F (TrayMenuFlagsTest, WithdrawingRestoreLeavesTheOtherItemsToTheWindow)
{
    TrayMenuFlags flags;
    flags.setWaitingForDevice (true);
    ASSERT_TRUE (restoreShown());
    flags.withdrawRestore();
    EXPECT_FALSE (restoreShown()) << "withdrawn while the window waits";

    flags.setBoxOpen (true);
    EXPECT_FALSE (flags.getFlags().about);
    flags.setBoxOpen (false);
    flags.setDrawerCanOpen (true);
    const auto shown = flags.getFlags();
    EXPECT_TRUE (shown.about);
    EXPECT_TRUE (shown.settings);
    EXPECT_TRUE (shown.report);
    EXPECT_FALSE (shown.restore);
}
} // namespace Linkora::Test
