/*
 * Forwards each request of a set-up screen to the part of the main window that handles it: status
 * texts to the status panel, failures and retries to the services, reports to the SitRep router,
 * reset and help to the commands. Nothing is cached here, so a call acts on the window as it
 * stands at that moment.
 */
#include "WindowImprintingOwner.h"

#include "BodyHost.h"
#include "MainWindow.h"
#include "SitRepRouter.h"
#include "WindowCommands.h"
#include "WindowFrame.h"
#include "ui/screens/tray/TrayMenuController.h"
#include "ui/toolkit/AutowrapButton.h"
#include "ui/toolkit/BodyComponent.h"

namespace Linkora
{
const VornTheme* WindowImprintingOwner::getTheme() const { return m_window.getTheme(); }
void WindowImprintingOwner::showStatusText (const juce::String& text) { m_window.getStatusPanel().setText (text); }

void WindowImprintingOwner::showStatusProgress (const juce::String& text, float progress)
{
    m_window.getStatusPanel().setProgressText (text, progress);
}

void WindowImprintingOwner::postSitRep (std::unique_ptr<WebException> failure) { m_window.getServices().postSitRep (std::move (failure)); }
int WindowImprintingOwner::alertFromSitRep (const SitRep& report) { return m_window.getSitReps().alertFrom (report); }
void WindowImprintingOwner::requestRetry() { m_window.getServices().requestRetry(); }
void WindowImprintingOwner::confirmFactoryReset() { m_window.getCommands().confirmFactoryReset(); }
void WindowImprintingOwner::openHelp() { m_window.getCommands().openHelp(); }

void WindowImprintingOwner::selectBodyTab (const juce::String& name)
{
    // With no body built yet, the request is dropped rather than kept for later.
    if (auto* body = m_window.getBodyHost().getBody())
        body->showTab (name);
}

void WindowImprintingOwner::showFactoryResetButton()
{
    auto& button = m_window.getFrame().getFactoryResetButton();
    if (! button.isVisible())
        button.setVisible (true);
}

// False raises the window without taking the keyboard focus.
void WindowImprintingOwner::bringToFront() { m_window.toFront (false); }
void WindowImprintingOwner::showProgramMenu() { TrayMenuController::getInstance()->showMenu(); }
} // namespace Linkora
