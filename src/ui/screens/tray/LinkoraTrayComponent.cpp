#include "LinkoraTrayComponent.h"
#include "TrayMenuController.h"
#include "core/Log.h"
#include "core/ProcessConstants.h"
#include "core/ResourceRegistry.h"
#include "ui/screens/ScreenHost.h"
#include "ui/toolkit/ComponentSnapshot.h"

namespace Linkora
{
static constexpr const char* kLogSource = "LinkoraTrayComponent";

LinkoraTrayComponent::LinkoraTrayComponent (TrayMenuController& menuController) : m_menuController (menuController)
{
    // The toolkit's tray component makes itself a top-level window as it is constructed; the
    // dock shows the icon instead.
    removeFromDesktop();
    setSize (iconSize, iconSize);
    if (hasResource ("icon_32x32_png"))
    {
        m_icon = getResourceImage ("icon_32x32_png");
        publishOnBus();
        openDock();
    }
    setIconTooltip (applicationName);
}

void LinkoraTrayComponent::openDock()
{
    Platform::TrayIconDock::Listener& listener = *this;
    m_dock = std::make_unique<Platform::TrayIconDock> (listener, iconSize, iconSize, applicationName);
    if (m_dock->isOpen())
        showIcon();
    else
        LK_LOG (LogError, "the tray icon has no window: the program runs without one\n");
}

LinkoraTrayComponent::~LinkoraTrayComponent() = default;

void LinkoraTrayComponent::paint (juce::Graphics& g)
{
    g.drawImage (m_icon, getLocalBounds().toFloat(), juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
}

bool LinkoraTrayComponent::isOnScreen() const
{
    return isShownOnBus() || (m_dock != nullptr && m_dock->isIconOnScreen());
}

void LinkoraTrayComponent::publishOnBus()
{
    Platform::StatusNotifierItem::Look look { applicationId, applicationName, {} };
    for (const int size : busIconSizes)
    {
        juce::Image picture (juce::Image::ARGB, size, size, true);
        juce::Graphics g (picture);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (m_icon, picture.getBounds().toFloat(), juce::RectanglePlacement::centred);
        look.icons.push_back (Platform::StatusNotifierItem::pixmapOf (picture));
    }
    // The items as the menu would show them now: labels in the language of the moment, flags
    // as the window last set them.
    const auto items = [&controller = m_menuController] {
        std::vector<Platform::DbusMenu::Item> read;
        const auto menu = controller.buildMenu();
        for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
            read.push_back ({ item.getItem().itemID, item.getItem().text.toStdString(), item.getItem().isEnabled });
        return read;
    };
    // Later, not from inside the bus's reading of its messages: an item may run a box.
    const auto clicked = [safe = juce::Component::SafePointer<LinkoraTrayComponent> (this)] (int id) {
        juce::MessageManager::callAsync ([safe, id] {
            if (safe != nullptr)
                safe->m_menuController.dispatch (id);
        });
    };
    Platform::StatusNotifierItem::Listener& listener = *this;
    m_busItem = std::make_unique<Platform::StatusNotifierItem> (listener, std::string(), std::move (look), items, clicked);
}

void LinkoraTrayComponent::menuItemsMayHaveChanged()
{
    if (m_busItem != nullptr)
        m_busItem->menuItemsMayHaveChanged();
}

void LinkoraTrayComponent::statusNotifierShownChanged (bool shown)
{
    if (shown)
    {
        LK_LOG (LogInfo, "the tray icon is published on the session bus\n");
        m_tooltip.dismiss();
        // One icon on a desktop that shows both kinds; the window stays where it is.
        m_dock.reset();
        return;
    }
    LK_LOG (LogInfo, "no host on the session bus shows the tray icon: it is back in the system tray\n");
    // Later, not from inside the bus's reading of its messages. Until the icon is in a tray
    // nothing brings a hidden window back: it returns to the task bar, as when the tray host
    // goes away.
    juce::MessageManager::callAsync ([icon = juce::Component::SafePointer<LinkoraTrayComponent> (this)] {
        if (icon == nullptr || icon->isShownOnBus())
            return;
        icon->m_menuController.trayHostLost();
        if (icon->m_dock == nullptr)
            icon->openDock();
    });
}

void LinkoraTrayComponent::showIcon()
{
    if (m_dock == nullptr || getWidth() <= 0 || getHeight() <= 0)
        return;
    // A picture without pixels is never handed on: the dock would read through its null pointer.
    const auto picture = ComponentSnapshot::take (*this, getDesktopScaleFactor(), "the tray icon");
    if (picture.isValid())
        m_dock->showPicture (picture);
}

void LinkoraTrayComponent::trayIconResized (int width, int height)
{
    const auto scale = getDesktopScaleFactor();
    const auto drawn = [scale] (int pixels) { return juce::roundToInt (juce::jlimit (1, largestIconSize, pixels) / scale); };
    setSize (drawn (width), drawn (height));
    showIcon();
}

void LinkoraTrayComponent::trayHostChanged (bool docked)
{
    if (docked)
    {
        LK_LOG (LogInfo, "the tray icon asks the tray host to dock it\n");
        return;
    }
    LK_LOG (LogInfo, "the tray host went away: the tray icon waits for the next one\n");
    m_tooltip.dismiss();
    // Later, not from inside the dock's reading of its events.
    juce::MessageManager::callAsync ([icon = juce::Component::SafePointer<LinkoraTrayComponent> (this)] {
        if (icon != nullptr)
            icon->m_menuController.trayHostLost();
    });
}

void LinkoraTrayComponent::trayIconLost()
{
    LK_LOG (LogInfo, "the tray icon lost its own display connection: it docks again on a new one\n");
    m_tooltip.dismiss();
    // Later, not from inside the dock's reading of its events. Until the new icon is on the
    // screen nothing brings a hidden window back: it returns to the task bar, as when the
    // tray host goes away.
    juce::MessageManager::callAsync ([icon = juce::Component::SafePointer<LinkoraTrayComponent> (this)] {
        if (icon == nullptr || icon->isShownOnBus())
            return;
        icon->m_menuController.trayHostLost();
        icon->openDock();
    });
}

void LinkoraTrayComponent::trayIconPressed (bool menuButton)
{
    m_tooltip.dismiss();
    pressed (menuButton);
}

void LinkoraTrayComponent::trayIconHovered (bool over)
{
    if (over)
        m_tooltip.pointerEntered();
    else
        m_tooltip.dismiss();
}

void LinkoraTrayComponent::pressed (bool menuButton)
{
    // Later, not from inside the dock's reading of its events: the menu and the window's
    // return do work of their own with the display.
    juce::MessageManager::callAsync ([icon = juce::Component::SafePointer<LinkoraTrayComponent> (this), menuButton] {
        if (icon == nullptr)
            return;
        // A walk on a busy machine tells from this a press the program took from one that never came.
        LK_LOG (LogDebug, "tray icon pressed (%s)\n", menuButton ? "menu" : "bring back");
        if (menuButton)
            icon->m_menuController.showMenu();
        else
            // Any other button opens nothing; it brings back a window the user put away,
            // also while a box waits on it (the window comes back under its boxes).
            getScreenHost().bringToFront();
    });
}
} // namespace Linkora
