#pragma once

#include "ui/screens/imprinting/ImprintingScreen.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

namespace Linkora
{
class BodyHost;
class MainWindow;
class StatusPanel;

/**
    The imprinting screen laid over the main window while a band is set up: installing and
    removing it, polling it with the device (timer 5) until it says it has finished, and then
    the charge poll that tells how full the band is (timer 6). Message thread.
*/
class ImprintingHost
{
public:
    ImprintingHost (MainWindow& window, BodyHost& body, StatusPanel& status, juce::MultiTimer& timers);
    ~ImprintingHost();

    void setScreen (std::unique_ptr<ImprintingScreen> screen);
    void removeScreen();
    bool isActive() const;
    ImprintingScreen* getScreen() const { return m_screen.get(); }

    /** A modal box runs: polling waits (timer 5) until it is over. */
    void pausePolling();
    void resumePolling();
    /** A factory reset started: the charge poll ends and the screen builds its pages anew. */
    void factoryResetStarted();

    /** Timer 5: one step of the screen with the current device. */
    void pollScreen();
    /** Timer 6: the charge shown after imprinting, until the band is full. */
    void pollCharge();

    /** Deletes the screen without touching the rest of the window (the window goes). */
    void tearDown();

private:
    MainWindow& m_window;
    BodyHost& m_body;
    StatusPanel& m_status;
    juce::MultiTimer& m_timers;
    std::unique_ptr<ImprintingScreen> m_screen;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImprintingHost)
};
} // namespace Linkora
