/*
 * Gives the rest of the program one place to reach the user interface, whether or not there are
 * windows. getUserInterface() answers with the registered implementation, or with a quiet object
 * that logs some requests and returns results meaning that nothing was shown or chosen. The base
 * class's own defaults for the device alert and for quitting are here too.
 */
#include "UserInterface.h"
#include "Log.h"

#include <juce_events/juce_events.h>

namespace Linkora
{
static constexpr const char* kLogSource = "UserInterface";

namespace
{
/** Records the state it is given and logs what it would have shown. */
class QuietUserInterface : public UserInterface
{
public:
    void setState (MainWindowState s) override
    {
        // The state begins as Starting, so setting Starting first logs nothing.
        if (s != state)
            LK_LOG (LogInfo, "setState %s\n", getStateName (s));
        state = s;
    }
    MainWindowState getState() const override { return state; }
    void setStatusText (const juce::String&) override {}
    void setProgress (double) override {}
    void showSitRep (const SitRep& report) override
    {
        LK_LOG (LogInfo, "showSitRep realm %d error %d/%d: %s\n", report.realm, report.errorNumber, report.errorSubCode,
                report.text.toRawUTF8());
    }
    void newDevice() override {}
    void disableRestoreMenuItem() override {}
    void resetToFactoryDefaults (int, int) override {}
    void refreshCurrentBody() override {}
    int runEscapeHatchBox() override { return ModalResult::otherButton; }
    int runErrorAlert (const LinkoraError&, const juce::String&) override { return ModalResult::noBox; }
    bool launchInBrowser (const juce::String&) override { return false; }  // nothing to open it with
    int runUpdateBox (int kind, const juce::String&, const juce::String&, const LinkoraError&, bool) override
    {
        LK_LOG (LogInfo, "runUpdateBox %d: no box without a window\n", kind);
        return ModalResult::noBox;
    }
    int runFirmwareAlert (int kind, const LinkoraError& error) override
    {
        LK_LOG (LogInfo, "runFirmwareAlert %d for error %d/%d: no box without a window\n", kind, error.code, error.subCode);
        return ModalResult::noBox;
    }

    MainWindowState state = MainWindowState::Starting;
};

// Keeps its own state: what was set here is not handed to an implementation registered later.
QuietUserInterface quiet;
// Not owned. Whoever registers an object must register null or another one before destroying it.
UserInterface* registered = nullptr;
} // namespace

int UserInterface::runDeviceAlert (int kind)
{
    LK_LOG (LogInfo, "runDeviceAlert %d: no box without a window\n", kind);
    return ModalResult::noBox;
}

void UserInterface::quitApplication()
{
    // Posted, not called directly, so the caller returns first and the quit runs later from the
    // message loop.
    juce::MessageManager::callAsync ([] { juce::JUCEApplicationBase::quit(); });
}

UserInterface& getUserInterface()
{
    return registered != nullptr ? *registered : quiet;
}

void setUserInterface (UserInterface* ui)
{
    registered = ui;
}
} // namespace Linkora
