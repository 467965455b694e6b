/*
 * Holds both calibration steps as full-size child pages on top of each other and keeps one of them
 * visible. Entering the tab or starting over enters both pages again before the first is shown,
 * whereas showStep swaps visibility and runs the shown page's enterStep. The device's readiness
 * goes to both pages, exit to the visible one alone.
 */
#include "CalibrateTab.h"
#include "CalibrationStep1Tab.h"
#include "CalibrationStep2Tab.h"

namespace Linkora
{
CalibrateTab::CalibrateTab (const VornTheme* theme) : LinkoraTab (theme, tabName)
{
    m_step1 = std::make_unique<CalibrationStep1Tab> (*this, getWidth(), getHeight(), theme);
    m_step2 = std::make_unique<CalibrationStep2Tab> (*this, getWidth(), getHeight(), theme);
    for (auto* page : { static_cast<CalibrateSubTab*> (m_step1.get()), static_cast<CalibrateSubTab*> (m_step2.get()) })
    {
        addChildComponent (page);
        page->setBounds (0, 0, getWidth(), getHeight());
        // Clicks pass through the bare page, while its child controls still receive them.
        page->setInterceptsMouseClicks (false, true);
    }
    m_step1->enter();
    m_step2->enter();
    showStep (0);
}

CalibrateTab::~CalibrateTab() = default;

CalibrateSubTab& CalibrateTab::step (int index) const
{
    if (index == 1)
        return *m_step2;
    return *m_step1;
}

void CalibrateTab::deviceReady()
{
    m_step1->deviceReady();
    m_step2->deviceReady();
}

void CalibrateTab::enter()
{
    showFirstStep();
}

void CalibrateTab::exit()
{
    step (m_currentStep).exit();
}

void CalibrateTab::showFirstStep()
{
    m_step1->enter();
    m_step2->enter();
    showStep (0);
}

void CalibrateTab::showStep (int index)
{
    // Hidden before the index changes, because step() finds the old page through it.
    step (m_currentStep).setVisible (false);
    m_currentStep = index == 1 ? 1 : 0;
    auto& shown = step (m_currentStep);
    shown.setVisible (true);
    shown.enterStep();
    repaint();
    shown.logPlaces();
}

void CalibrateTab::visibilityChanged()
{
    if (isShowing())
        step (m_currentStep).logPlaces();
}
} // namespace Linkora
