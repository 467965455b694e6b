/*
 * Checks, one table row at a time, whether a desktop entry in the user's autostart folder counts
 * as registering the daemon. The test writes the row's text as the entry, or writes nothing for a
 * null text, and then compares the answer from Platform with the flag in the row.
 */
#include "TestSupport.h"
#include "platform/Autostart.h"

namespace Linkora::Test
{
struct AutostartCase
{
    const char* description;
    const char* entryText;  // nullptr: no entry in the user's autostart folder
    bool registered;
};

class AutostartTest : public DataHomeTest, public ::testing::WithParamInterface<AutostartCase>
{
protected:
    juce::File userEntry() const { return dataHome.getRoot().getChildFile ("config/autostart/VornNet Linkora.desktop"); }
};

TEST_P (AutostartTest, EntryRegistersTheDaemonOnlyWhenItNamesOneAndIsNotHidden)
{
    // The machine's own /etc/xdg/autostart must not decide these cases.
    if (juce::File ("/etc/xdg/autostart/VornNet Linkora.desktop").exists())
        GTEST_SKIP() << "a system-wide autostart entry is installed";

    const auto& c = GetParam();
    if (c.entryText != nullptr)
    {
        ASSERT_TRUE (userEntry().getParentDirectory().createDirectory());
        ASSERT_TRUE (userEntry().replaceWithText (c.entryText));
        // Finding the entry and judging it are separate: the file must be found even for rows that
        // do not register, such as the hidden one.
        EXPECT_EQ (Platform::findDaemonAutostartEntry(), userEntry());
    }
    EXPECT_EQ (Platform::isDaemonRegisteredForAutostart(), c.registered) << c.description;
}

// Keys count only inside [Desktop Entry]: Exec below [Desktop Action x] registers nothing, and
// Hidden=true below [Other] hides nothing. Blanks around a value are dropped, so "Exec=   " is as
// good as no command. Hidden=true wins whether it stands before or after Exec.
INSTANTIATE_TEST_SUITE_P (
    Entries, AutostartTest,
    ::testing::Values (
        AutostartCase { "no entry", nullptr, false },
        AutostartCase { "plain entry",
                        "[Desktop Entry]\nType=Application\nExec=\"/opt/vorn/VornNet Linkora daemon\"\n", true },
        AutostartCase { "blanks around the equals sign", "[Desktop Entry]\nExec = daemon\n", true },
        AutostartCase { "empty Exec", "[Desktop Entry]\nExec=   \n", false },
        AutostartCase { "no Exec", "[Desktop Entry]\nType=Application\n", false },
        AutostartCase { "Exec only in another group", "[Desktop Entry]\nType=Application\n[Desktop Action x]\nExec=daemon\n",
                        false },
        AutostartCase { "commented Exec", "[Desktop Entry]\n#Exec=daemon\n", false },
        AutostartCase { "hidden entry", "[Desktop Entry]\nExec=daemon\nHidden=true\n", false },
        AutostartCase { "hidden before Exec", "[Desktop Entry]\nHidden=true\nExec=daemon\n", false },
        AutostartCase { "Hidden=false", "[Desktop Entry]\nExec=daemon\nHidden=false\n", true },
        AutostartCase { "Hidden in another group", "[Desktop Entry]\nExec=daemon\n[Other]\nHidden=true\n", true }));
} // namespace Linkora::Test
