#pragma once

#include "core/SitRep.h"
#include "core/WebException.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

namespace Linkora
{
class BodyHost;
class ImprintingHost;
class MainWindow;
class WindowStateMachine;

/**
    Where a situation report ends up: the imprinting screen first, then an alert box (realm 1
    or a report with an alert block), else the device body and its tabs and, when none takes
    it, the status panel with a TRY AGAIN button when it offers a retry. Message thread.
*/
class SitRepRouter
{
public:
    SitRepRouter (MainWindow& window, ImprintingHost& imprinting, BodyHost& body, WindowStateMachine& states)
        : m_window (window), m_imprinting (imprinting), m_body (body), m_states (states)
    {
    }

    /** Offers the report to the imprinting screen, then the body, then shows it in the status
        panel or as an alert; answers the alert's result (0 when no alert was shown). */
    int show (const SitRep& report);
    /** show() once the caller has returned to the message loop (the controller's routine
        hands reports over from inside its pass and must not wait on an alert). */
    void showLater (const SitRep& report);
    int alertFrom (SitRep report);
    void showInStatus (const SitRep& report);

private:
    MainWindow& m_window;
    ImprintingHost& m_imprinting;
    BodyHost& m_body;
    WindowStateMachine& m_states;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SitRepRouter)
};
} // namespace Linkora
