#pragma once

// Every answer record of the wristband web manager's routines, in one place, for the tests and
// the fuzz target that call them all.

#include "web/TorvaneWebManager.h"

namespace Linkora::Test
{
/** Every answer record a routine may fill. */
struct Records
{
    ImprintAnswer imprint;
    TokenAnswer token;
    WebProfile profile;
    CpcProfile cpc;
    DevicePreferences preferences;
    SyncParams syncParams;
    SyncAnswer sync;
    DailySummary summary;
    WebCallOutcome outcome;
    DailyGoals goals;
    WebDeviceInfo info;
    juce::String text;
    Json::Value events;
    bool eventsParsed = false;
};
} // namespace Linkora::Test
