#pragma once

#include "ui/screens/tabs/LinkoraTab.h"

namespace Linkora
{
class CalibrateTab;

/**
    One step of the calibration tab: a page the size of the tab that the tab shows one at a
    time. enterStep is called each time the step is made the visible one. Message thread.
*/
class CalibrateSubTab : public LinkoraTab
{
public:
    CalibrateSubTab (CalibrateTab& owner, int width, int height, const VornTheme* theme, const juce::String& name)
        : LinkoraTab (theme, name), m_owner (owner)
    {
        setSize (width, height);
    }

    /** The step has been made the visible step; nothing here. */
    virtual void enterStep() {}
    /** Logs where the step's controls stand (ScreenPlaces); nothing here. */
    virtual void logPlaces() const {}

protected:
    CalibrateTab& getOwner() const { return m_owner; }

private:
    CalibrateTab& m_owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CalibrateSubTab)
};
} // namespace Linkora
