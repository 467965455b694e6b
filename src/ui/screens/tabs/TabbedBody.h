#pragma once

#include "LinkoraTab.h"

#include <memory>
#include <vector>

namespace Linkora
{
class SitRep;
class ThemedSideNavButton;

/**
    A device body: a column of side-navigation buttons on the left and one tab at a time on
    the right, in the theme's tab area. The first tab added is shown at once; a click on a
    side-navigation button or showTab switches tabs. The main window's calls reach the tabs:
    entering the body (the device is ready to be edited) is every tab's deviceReady, refresh
    reaches every tab, exit, save and the focus the current one, situation reports every tab
    in turn. Message thread.
*/
class TabbedBody : public BodyComponent, public juce::Button::Listener
{
public:
    TabbedBody (const VornTheme* theme, const juce::String& name);
    ~TabbedBody() override;

    /** Takes the tab over, with a side-navigation button captioned by the message key;
        answers the tab's index. */
    int addTab (std::unique_ptr<LinkoraTab> tab, const juce::String& captionKey);

    /** Places the side-navigation buttons; a concrete body calls it once, after its tabs. */
    virtual void layoutSideNav();

    /** The current tab's name; empty without tabs. */
    std::string getBodyName() const override;
    /** The first tab, in order, named `name`; null when none is. */
    BodyComponent* findBody (const juce::String& name) override;
    /** Switches to the first tab (empty name) or to the first tab named `name`. */
    void showTab (const juce::String& name) override;
    /** The tabs and their side-navigation buttons take the theme too. */
    void setTheme (const VornTheme* theme) override;

    void refresh() override;
    void enter() override;
    void exit() override;
    void save() override;
    void grabFocus() override;
    /** Offers the report to every tab (each is asked); true when one took it. */
    bool offerSituationReport (const SitRep& report) override;
    /** While locked, no side-navigation button can be clicked and none is highlighted. */
    void setNavigationLocked (bool locked) override;

    void buttonClicked (juce::Button* button) override;

    int getNumTabs() const { return (int) m_tabs.size(); }
    LinkoraTab* getTab (int index) const;
    ThemedSideNavButton* getSideNavButton (int index) const;
    LinkoraTab* getCurrentTab() const { return m_current != nullptr ? m_current->tab.get() : nullptr; }

protected:
    struct Record
    {
        std::unique_ptr<ThemedSideNavButton> button;
        std::unique_ptr<LinkoraTab> tab;
    };
    const std::vector<std::unique_ptr<Record>>& getRecords() const { return m_tabs; }

private:
    void switchTo (Record* record);

    /** Every tab in order, and the current one (nothing without tabs). */
    template <typename Call>
    void forEachTab (Call call)
    {
        for (auto& record : m_tabs)
            call (*record->tab);
    }
    template <typename Call>
    void withCurrentTab (Call call)
    {
        if (m_current != nullptr)
            call (*m_current->tab);
    }

    std::vector<std::unique_ptr<Record>> m_tabs;
    Record* m_current = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TabbedBody)
};
} // namespace Linkora
