#pragma once

#include "core/MainWindowState.h"
#include "core/SitRep.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace Linkora
{
class Modal;

/**
    The program's main window. A singleton created on first use under the main-window
    lock; every member is for the message thread.
*/
class MainWindow : public juce::DocumentWindow
{
public:
    static MainWindow* getInstance();
    static MainWindow* getInstanceWithoutCreating();
    static void deleteInstance();

    /** Sets one of the states; an unchanged state is ignored. */
    void setState (MainWindowState state);
    MainWindowState getState() const { return m_state; }

    /** Shows the progress of the current work, 0.0 to 1.0. */
    void setProgress (double fraction);
    double getProgress() const { return m_progress; }

    /** Shows a status text. */
    void setStatusText (const juce::String& text);

    /** Runs a modal box over the window and returns its result (ModalResult::noBox for
        none); the caller deletes the box. Every box of the screens runs through here. */
    int runModalBox (Modal* box);

    /** Shows a situation report taken over from the controller. */
    void showSitRep (const SitRep& report);

    /** Prepares the window for the current device. */
    void newDevice();

    void setDrawerButtonEnabled (bool enabled) { m_drawerEnabled = enabled; }
    bool isDrawerButtonEnabled() const { return m_drawerEnabled; }

    /** Calls the update hook of the body the window shows, if it has one. */
    void updateCurrentBody() {}

    /** Brings the window in front of the others. */
    void bringToFront();

    void closeButtonPressed() override;

private:
    MainWindow();
    ~MainWindow() override;

    class Content;
    MainWindowState m_state = MainWindowState::Starting;
    double m_progress = 0.0;
    bool m_drawerEnabled = true;
    Content* m_content = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
} // namespace Linkora
