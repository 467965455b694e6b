#pragma once

#include "core/ResultCodes.h"
#include "core/UserInterface.h"

#include <vector>

namespace Linkora::Test
{
/** A user interface that keeps the main window's states in order and answers the rest
    quietly; each suite's recording stand-in derives from it and records what it checks. */
class StateRecordingUserInterface : public UserInterface
{
public:
    void setState (MainWindowState s) override
    {
        if (s != state)
            states.push_back (s);
        state = s;
    }
    MainWindowState getState() const override { return state; }
    void setStatusText (const juce::String&) override {}
    void setProgress (double) override {}
    void showSitRep (const SitRep&) override {}
    void newDevice() override {}
    void disableRestoreMenuItem() override {}
    void resetToFactoryDefaults (int, int) override {}
    void refreshCurrentBody() override {}
    int runEscapeHatchBox() override { return ModalResult::otherButton; }
    int runErrorAlert (const LinkoraError&, const juce::String&) override { return ModalResult::otherButton; }
    bool launchInBrowser (const juce::String&) override { return true; }
    /** Each page the user was told could not be opened. */
    void showPageNotOpened (const juce::String& url) override { pagesNotOpened.add (url); }
    int runUpdateBox (int, const juce::String&, const juce::String&, const LinkoraError&, bool) override { return ModalResult::noBox; }
    int runFirmwareAlert (int, const LinkoraError&) override { return ModalResult::noBox; }

    MainWindowState state = MainWindowState::Starting;
    std::vector<MainWindowState> states;
    juce::StringArray pagesNotOpened;
};
} // namespace Linkora::Test
