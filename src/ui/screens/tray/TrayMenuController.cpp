#include "TrayMenuController.h"
#include "AppMenuListener.h"
#include "LinkoraTrayComponent.h"
#include "MenuFocusHolder.h"
#include "TrayIconMenuLookAndFeel.h"
#include "core/Language.h"
#include "core/Log.h"
#include "platform/InputFocusLoan.h"
#include "platform/QueuedEventsWatch.h"

static constexpr const char* kLogSource = "TrayMenuController";

namespace Linkora
{
namespace
{
std::unique_ptr<TrayMenuController> instance;

/** Whether one of the program's windows has the keyboard focus now. */
bool programHasInputFocus()
{
    std::vector<void*> windows;
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        windows.push_back (juce::ComponentPeer::getPeer (i)->getNativeHandle());
    return Platform::holdsInputFocus (windows);
}

/** Where the menu opens: clear of the pointer, just below it (just above it where the screen
    ends). The press that opened the menu is often still down, and the toolkit takes that
    button's release over a row as the row's choice, sparing only a release in the menu's first
    quarter second, which a busy machine outlasts. With no row under the pointer as the menu
    opens, a release chooses a row only after the user has moved onto it (on any screen at
    least about twice the menu's height, where the menu fits on one side of the pointer). */
juce::Rectangle<int> areaBesidePointer()
{
    const auto pointer = juce::Desktop::getMousePosition();
    // The toolkit lays a menu out along a target area's lower or upper edge, outside it.
    return { pointer.x, pointer.y, 1, 1 };
}
} // namespace

TrayMenuController* TrayMenuController::getInstance()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (instance == nullptr)
        instance.reset (new TrayMenuController());
    return instance.get();
}

void TrayMenuController::deleteInstance()
{
    JUCE_ASSERT_MESSAGE_THREAD
    instance.reset();
}

TrayMenuController::TrayMenuController() = default;

TrayMenuController::~TrayMenuController()
{
    // An open menu goes before the look it is drawn with.
    juce::PopupMenu::dismissAllActiveMenus();
    m_focusHolder.reset();
    m_trayIcon.reset();
}

void TrayMenuController::setItemEnabled (Item item, bool enabled)
{
    if (std::exchange (m_enabled[item], enabled) != enabled && m_trayIcon != nullptr)
        m_trayIcon->menuItemsMayHaveChanged();
}

juce::PopupMenu TrayMenuController::buildMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (aboutId, translate ("AppleMenu::About VornNet Linkora..."), m_enabled[aboutItem]);
    menu.addItem (settingsId, translate ("AppleMenu::Settings..."), m_enabled[settingsItem]);
    menu.addItem (reportId, translate ("AppMenu::Report..."), m_enabled[reportItem]);
    menu.addItem (restoreId, translate ("AppMenu::Restore..."), m_enabled[restoreItem]);
    menu.addItem (quitId, translate ("AppleMenu::Quit VornNet Linkora"), true);
    return menu;
}

void TrayMenuController::dispatch (int id)
{
    if (id != 0)
        LK_LOG (LogInfo, "menu item %d chosen\n", id);
    if (id == quitId)
    {
        juce::JUCEApplicationBase::quit();
        return;
    }
    if (m_listener == nullptr)
        return;
    switch (id)
    {
        case aboutId: m_listener->menuAbout(); break;
        case settingsId: m_listener->menuSettings(); break;
        case reportId: m_listener->menuReport(); break;
        case restoreId: m_listener->menuRestore(); break;
        default: break;
    }
}

void TrayMenuController::showMenu()
{
    // Two presses that a busy machine delivers at once would open two menus, one left over
    // the other after the choice.
    if (m_menuOpen)
        return;
    m_menuOpen = true;
    LK_LOG (LogDebug, "menu opened\n");
    // The menu opens once the program has the keyboard focus: without it the toolkit closes
    // the menu at once, and a press on the tray icon, or on the window while another program
    // has the focus, does not give it. With the focus the menu opens at once, taking the
    // input from the press that opened it: its release must not reach what lies under it.
    if (programHasInputFocus())
    {
        openMenu();
        return;
    }
    m_focusHolder = std::make_unique<MenuFocusHolder> ([] {
        if (instance != nullptr)
            instance->openMenu();
    });
}

void TrayMenuController::openMenu()
{
    if (m_menuLook == nullptr)
        m_menuLook = std::make_unique<TrayIconMenuLookAndFeel>();
    auto menu = buildMenu();
    menu.setLookAndFeel (m_menuLook.get());
    // The controller lives until the program ends; a choice made after that finds none. The
    // choice runs from a message of its own: Report runs a box of its own, and a modal loop
    // inside the toolkit's end-of-menu callback would run inside its bookkeeping of the open
    // boxes (a box that the menu opened over then never learns its own end).
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (areaBesidePointer()), [] (int id) {
        LK_LOG (LogDebug, "menu closed\n");
        if (instance != nullptr)
        {
            instance->m_menuOpen = false;
            // The focus goes back to where it was before the chosen item opens a box.
            instance->m_focusHolder.reset();
        }
        juce::MessageManager::callAsync ([id] {
            if (instance != nullptr)
                instance->dispatch (id);
        });
    });
    // The menu may be all of the program on the screen, with the window away in the tray.
    Platform::resumeQueuedEventsWatch();
}

void TrayMenuController::createTrayIcon()
{
    if (m_trayIcon == nullptr)
        m_trayIcon = std::make_unique<LinkoraTrayComponent> (*this);
}

bool TrayMenuController::isTrayIconOnScreen() const { return m_trayIcon != nullptr && m_trayIcon->isOnScreen(); }

void TrayMenuController::setTrayHostLostHandler (std::function<void()> handler) { m_hostLost = std::move (handler); }

void TrayMenuController::trayHostLost()
{
    if (m_hostLost)
        m_hostLost();
}

void TrayMenuController::deleteTrayIcon()
{
    m_trayIcon.reset();
}
} // namespace Linkora
