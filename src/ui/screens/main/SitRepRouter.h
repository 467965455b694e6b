#pragma once

#include "core/SitRep.h"
#include "core/WebException.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

namespace Linkora
{
class MainWindow;

/**
    Where a situation report ends up: the imprinting screen first, then an alert box (realm 1
    or a report with an alert block), else the device body and its tabs and, when none takes
    it, the status panel with a TRY AGAIN button when it offers a retry. Message thread.
*/
class SitRepRouter
{
public:
    explicit SitRepRouter (MainWindow& window) : m_window (window) {}

    int show (const SitRep& report);
    void showLater (const SitRep& report);
    int alertFrom (SitRep report);
    void showInStatus (const SitRep& report);

private:
    MainWindow& m_window;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SitRepRouter)
};
} // namespace Linkora
