#pragma once

// A band for the set-up screens: fake plug-in bands of both generations come and go through
// the device manager, their model answers the one-time token after a few steps, and the
// window the screens report to is a recording stand-in.

#include "../AttachedDeviceTest.h"
#include "ui/screens/imprinting/ImprintingOwner.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Linkora::Test
{
/** The window as the screens see it: everything they ask is written down. */
struct RecordingOwner : ImprintingOwner
{
    const VornTheme* getTheme() const override { return nullptr; }
    void showStatusText (const juce::String& text) override { status = text; progress = -1.0f; }
    void showStatusProgress (const juce::String& text, float p) override { status = text; progress = p; }
    void postSitRep (std::unique_ptr<WebException> failure) override { posted.push_back (std::move (failure)); }
    int alertFromSitRep (const SitRep& report) override
    {
        alerts.add (report.text);
        return alertAnswer;
    }
    void requestRetry() override { ++retries; }
    void confirmFactoryReset() override { ++factoryResets; }
    void openHelp() override { ++helps; }
    void selectBodyTab (const juce::String& name) override { tabs.add (name); }
    void showFactoryResetButton() override { ++resetButtonShown; }
    void bringToFront() override { ++broughtToFront; }
    void showProgramMenu() override { ++programMenus; }

    juce::String status;
    float progress = -1.0f;
    std::vector<std::unique_ptr<WebException>> posted;
    juce::StringArray alerts, tabs;
    int alertAnswer = 0, retries = 0, factoryResets = 0, helps = 0, resetButtonShown = 0, broughtToFront = 0, programMenus = 0;
};

/** What the bands' model did with one-time tokens, shared by the test and the model. */
struct TokenScript
{
    /** Steps the routine takes before it answers. */
    int stepsBeforeAnswer = 2;
    juce::String answer = "tok-123";
    bool throwWebFailure = false;
    int steps = 0;
    juce::StringArray askedFor;        // DINs asked for, one per routine started
    juce::StringArray launchedWith;    // the token each set-up page was opened with
};

/** Attached fake bands of both generations ("torvane", "torvanese") with a scripted token. */
class BandTest : public AttachedDeviceTest
{
public:
    /** The script the bands' model follows (one per test). */
    static TokenScript& scriptFor();

protected:
    void SetUp() override;
    void TearDown() override;

    /** A band of that product in the given imprint state, attached. */
    VornObjectPtr<FakePluginDevice> attachBand (const char* product, unsigned int imprintState);
    VornObjectPtr<Device> current() const;

    static TokenScript script;
};
} // namespace Linkora::Test
