#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Every test executable runs with JUCE initialised on its main thread, so that tests may
// use the message manager, timers and change broadcasters.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
