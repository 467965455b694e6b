// The support pages: chosen by the configuration's help parameter of the attached device, on
// the host the service catalogue names; only the shoe-sensor unit honours the help key.

#include "../platform/ScopedEnv.h"
#include "TestSupport.h"
#include "ui/screens/Help.h"
#include "ui/screens/ScreenHost.h"
#include "ui/screens/main/MainWindowServices.h"
#include "ui/screens/main/ScreensUserInterface.h"
#include "web/WebServices.h"

#include <gtest/gtest.h>

namespace Linkora::Test
{
TEST (Help, EachDeviceKindHasItsPageOnTheCataloguesHost)
{
    const juce::String site = "https://members.vornnet.example";
    ASSERT_TRUE (HttpServers().getBaseUrl().startsWith (site + "/")) << "the built-in catalogue's host";
    const struct
    {
        const char* device;
        const char* key;
        const char* path;  // null: no page
    } cases[] = {
        { "dalrit", "", "/vornnet/support#answers/list/p/3169,3178" },
        { "dalrit", "customize", "/vornnet/support#answers/list/p/3169,3178" },
        { "dalrit", "learnMoreAboutCalibration", "/vornnet/support#answers/detail/article/dalrit-calibrate" },
        { "DALRIT", "LEARNMOREABOUTCALIBRATION", "/vornnet/support#answers/detail/article/dalrit-calibrate" },
        { "kestrow", "learnMoreAboutCalibration", "/vornnet/support#answers/list/p/3169,3179" },
        { "torvane", "dailygoal", "/vornnet/support#video/video/p/3169,3180" },
        { "TorvaneSE", "", "/vornnet/support#video/video/p/3169,3180" },
        { "zylbase", "", "/vornnet/support" },
        { "sarkel", "", nullptr },
        { "", "", nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.device) + " / " + c.key);
        EXPECT_EQ (Help::pageFor (c.device, c.key), c.path != nullptr ? site + c.path : juce::String());
    }
    EXPECT_EQ (Help::generalPage(), site + "/vornnet/support");
}

TEST_F (DataHomeTest, HelpWithNoDeviceOpensTheGeneralPageThroughTheProgramsOwnLauncher)
{
    // The program's launcher honours LINKORA_BROWSER and hands over the address as it stands;
    // a launcher through a shell and xdg-open would never start this "browser".
    const auto browser = dataHome.getRoot().getChildFile ("browser");
    const auto given = dataHome.getRoot().getChildFile ("given");
    ASSERT_TRUE (browser.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + given.getFullPathName() + ".part\"\n"
                                          "mv \"" + given.getFullPathName() + ".part\" \"" + given.getFullPathName() + "\"\n",
                                          false, false, "\n"));
    ASSERT_TRUE (browser.setExecutePermission (true));
    ScopedEnv chosen ("LINKORA_BROWSER", browser.getFullPathName());

    // The window's own user interface starts the browser, as in the program.
    ScreensUserInterface ui;
    setUserInterface (&ui);
    const juce::ScopeGuard unregister { [] { setUserInterface (nullptr); } };
    MainWindowServices services;
    ASSERT_EQ (getScreenHost().getAttachedDevice(), nullptr);
    services.openHelp ({});
    ASSERT_TRUE (waitUntil ([&] { return given.existsAsFile(); }, 20000)) << "the browser was not started";
    EXPECT_EQ (given.loadFileAsString(), Help::generalPage() + "\n");
}
} // namespace Linkora::Test
