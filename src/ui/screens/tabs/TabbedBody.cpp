/*
 * Holds a row of settings pages, each paired with its side-navigation button, and shows one of
 * them at a time. A click and showTab() both end in switchTo(), which leaves the old page, enters
 * the new one and then reports it through onTabShown. Device readiness, refreshes and situation
 * reports go to all the pages, while exit, save and focus concern just the current one. Adding a
 * tab does not position its button, so layoutSideNav() has to run once the tabs are in place.
 */
#include "TabbedBody.h"
#include "ui/toolkit/ThemedButtons.h"
#include "ui/toolkit/VornTheme.h"

namespace Linkora
{
namespace
{
/** The default side navigation: from this y down, this far apart, indented less beside an icon. */
constexpr int navTop = 24, navGap = 9, navXWithIcon = 9, navXWithoutIcon = 44;
} // namespace

TabbedBody::TabbedBody (const VornTheme* theme, const juce::String& name)
{
    JUCE_ASSERT_MESSAGE_THREAD
    setTheme (theme);
    setName (name);
    setSize (721, 329);
}

TabbedBody::~TabbedBody()
{
    // Record by record: the button, then the tab.
    for (auto& record : m_tabs)
    {
        record->button.reset();
        record->tab.reset();
    }
}

int TabbedBody::addTab (std::unique_ptr<LinkoraTab> tab, const juce::String& captionKey)
{
    auto record = std::make_unique<Record>();
    // Reads the tab's theme, so it has to come before the tab is moved into the record.
    record->button = std::make_unique<ThemedSideNavButton> (captionKey, &tab->getTheme());
    record->tab = std::move (tab);
    record->button->addListener (this);
    record->tab->setBounds (getTheme().getBodyBounds());
    // Clicks go to the tab's widgets, never to the page itself.
    record->tab->setInterceptsMouseClicks (false, true);
    addAndMakeVisible (*record->button);
    addChildComponent (*record->tab);
    m_tabs.push_back (std::move (record));

    auto* added = m_tabs.back().get();
    // The first tab added becomes the current one straight away. It does not pass through
    // switchTo(), so onTabShown is not called for it, and it is entered before it is made visible.
    if (m_current == nullptr)
    {
        m_current = added;
        added->button->setToggleState (true, juce::dontSendNotification);
        added->button->repaint();
        added->tab->enter();
        added->tab->setVisible (true);
    }
    // The index counts from 0 and is the one getTab() and getSideNavButton() take.
    return (int) m_tabs.size() - 1;
}

void TabbedBody::layoutSideNav()
{
    const auto& theme = getTheme();
    int y = navTop;
    for (auto& record : m_tabs)
    {
        auto& button = *record->button;
        // A hidden button takes no space, so the buttons after it move up.
        if (! button.isVisible())
            continue;
        const bool icon = theme.hasSideMenuIcons (button.getName());
        button.setTopLeftPosition (icon ? navXWithIcon : navXWithoutIcon, y);
        // With buttons 30 pixels high, the first sits at y 24 and the second at 24 + 9 + 30 = 63.
        y += navGap + button.getHeight();
    }
}

std::string TabbedBody::getBodyName() const
{
    return m_current != nullptr ? m_current->tab->getBodyName() : std::string();
}

BodyComponent* TabbedBody::findBody (const juce::String& name)
{
    for (auto& record : m_tabs)
        if (juce::String (record->tab->getBodyName()) == name)
            return record->tab.get();
    return nullptr;
}

void TabbedBody::showTab (const juce::String& name)
{
    // An empty name matches the first tab, and a name that no tab has leaves the current one in
    // view.
    for (auto& record : m_tabs)
        if (name.isEmpty() || record->tab->getName() == name)
        {
            switchTo (record.get());
            return;
        }
}

void TabbedBody::setTheme (const VornTheme* theme)
{
    BodyComponent::setTheme (theme);
    for (auto& record : m_tabs)
    {
        record->tab->setTheme (theme);
        record->button->applyTheme (theme);
    }
    // The constructor sets the theme before there are any tabs, when there is nothing to lay out.
    // Later themes may differ in their icons, which changes the indent of the buttons.
    if (! m_tabs.empty())
        layoutSideNav();
    repaint();
}

void TabbedBody::switchTo (Record* record)
{
    // Choosing the tab already in view must not exit and enter it again, as entering may reload
    // its values.
    if (record == nullptr || record == m_current)
        return;
    if (m_current != nullptr)
    {
        m_current->button->setToggleState (false, juce::dontSendNotification);
        m_current->button->repaint();
    }
    record->button->setToggleState (true, juce::dontSendNotification);
    record->button->repaint();
    // The old tab exits before the new one enters, so the two are not active together.
    if (m_current != nullptr)
    {
        m_current->tab->exit();
        m_current->tab->setVisible (false);
    }
    // Made visible before it is entered, because a tab may take the keyboard focus in enter() only
    // if it is showing. m_current changes first too, so getBodyName() already answers for the new
    // tab during enter() and onTabShown.
    record->tab->setVisible (true);
    m_current = record;
    record->tab->enter();
    repaint();
    if (onTabShown)
        onTabShown (*record->tab);
}

// The window enters the body when the device is ready to be edited: every tab loads its values
// then, not only the one in view (a tab enters when it comes into view).
void TabbedBody::enter() { forEachTab ([] (LinkoraTab& tab) { tab.deviceReady(); }); }
void TabbedBody::refresh() { forEachTab ([] (LinkoraTab& tab) { tab.refresh(); }); }
// The other tabs were either exited by switchTo() or not entered at all, so the current one alone
// is left to exit.
void TabbedBody::exit() { withCurrentTab ([] (LinkoraTab& tab) { tab.exit(); }); }
void TabbedBody::save() { withCurrentTab ([] (LinkoraTab& tab) { tab.save(); }); }
void TabbedBody::grabFocus() { withCurrentTab ([] (LinkoraTab& tab) { tab.grabKeyboardFocus(); }); }

bool TabbedBody::offerSituationReport (const SitRep& report)
{
    bool handled = false;
    // The call stands to the left of the ||, so each tab is offered the report even after another
    // has handled it.
    for (auto& record : m_tabs)
        handled = record->tab->offerSituationReport (report) || handled;
    return handled;
}

void TabbedBody::setNavigationLocked (bool locked)
{
    for (auto& record : m_tabs)
    {
        record->button->setEnabled (! locked);
        // While locked, no button is highlighted, but m_current is kept; unlocking therefore
        // highlights the same tab again.
        const bool highlighted = ! locked && record.get() == m_current;
        if (record->button->getToggleState() != highlighted)
        {
            record->button->setToggleState (highlighted, juce::dontSendNotification);
            record->button->repaint();
        }
    }
}

void TabbedBody::buttonClicked (juce::Button* button)
{
    // Buttons are matched by address; one that belongs to no record is ignored.
    for (auto& record : m_tabs)
        if (record->button.get() == button)
        {
            switchTo (record.get());
            return;
        }
}

LinkoraTab* TabbedBody::getTab (int index) const
{
    // A negative index, or one equal to the number of tabs or above, gives null: with three tabs,
    // 0 to 2 are valid.
    return juce::isPositiveAndBelow (index, (int) m_tabs.size()) ? m_tabs[(size_t) index]->tab.get() : nullptr;
}

ThemedSideNavButton* TabbedBody::getSideNavButton (int index) const
{
    return juce::isPositiveAndBelow (index, (int) m_tabs.size()) ? m_tabs[(size_t) index]->button.get() : nullptr;
}
} // namespace Linkora
