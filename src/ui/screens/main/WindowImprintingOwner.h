/*
 * Lets a set-up screen act on the main window through the ImprintingOwner interface alone, so the
 * screen need not know the window's frame, body or commands.
 */
#pragma once

#include "ui/screens/imprinting/ImprintingOwner.h"

namespace Linkora
{
class MainWindow;

/** The main window as the owner of a set-up screen. Message thread. */
class WindowImprintingOwner : public ImprintingOwner
{
public:
    explicit WindowImprintingOwner (MainWindow& window) : m_window (window) {}

    const VornTheme* getTheme() const override;
    void showStatusText (const juce::String& text) override;
    void showStatusProgress (const juce::String& text, float progress) override;
    void postSitRep (std::unique_ptr<WebException> failure) override;
    int alertFromSitRep (const SitRep& report) override;
    void requestRetry() override;
    void confirmFactoryReset() override;
    void openHelp() override;
    void selectBodyTab (const juce::String& name) override;
    void showFactoryResetButton() override;
    void bringToFront() override;
    void showProgramMenu() override;

private:
    // Held by reference, not owned: the window must outlive this object, since all calls but
    // showProgramMenu go through it.
    MainWindow& m_window;
};
} // namespace Linkora
