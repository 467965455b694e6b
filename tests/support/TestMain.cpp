#include "TestSupport.h"
#include "platform/InjectedFaults.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

namespace
{
/** Ends every fault a test armed with the test: one that stopped early (a failed assertion)
    before the fault struck leaves nothing behind for the next test of the process. */
class InjectedFaultsClearing : public ::testing::EmptyTestEventListener
{
    void OnTestEnd (const ::testing::TestInfo&) override { Linkora::Platform::InjectedFaults::clearAll(); }
};
} // namespace

// Every test executable runs with JUCE initialised on its main thread, so that tests may
// use the message manager, timers and change broadcasters.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::UnitTest::GetInstance()->listeners().Append (new InjectedFaultsClearing());

    // The program's own data and settings folders are this process's, even for a test that
    // does not isolate them itself: test programs run side by side and must not share a log.
    const auto& folder = Linkora::Test::getProcessFolder();
    ::setenv ("XDG_DATA_HOME", folder.getChildFile ("data").getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_CONFIG_HOME", folder.getChildFile ("config").getFullPathName().toRawUTF8(), 1);

    const int result = RUN_ALL_TESTS();
    if (result == 0)
        folder.deleteRecursively();
    else
        std::fprintf (stderr, "The logs and data folders of this run are kept in %s\n", folder.getFullPathName().toRawUTF8());
    return result;
}
