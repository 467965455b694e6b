#include "WindowFrame.h"
#include "platform/QueuedEventsWatch.h"
#include "platform/WindowShape.h"
#include "BodyHost.h"
#include "MainWindow.h"
#include "TrayMenuFlags.h"

#include "core/ConfigFile.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/Options.h"
#include "core/ProcessConstants.h"
#include "core/ResourceRegistry.h"
#include "ui/screens/ScreenHost.h"
#include "ui/screens/tray/TrayMenuController.h"
#include "ui/toolkit/BodyComponent.h"
#include "ui/toolkit/AutowrapButton.h"
#include "ui/toolkit/BatteryIndicator.h"
#include "ui/toolkit/ImageComponent.h"
#include "ui/toolkit/InputLog.h"
#include "ui/toolkit/LabelButtons.h"
#include "ui/toolkit/ThemeFonts.h"
#include "ui/toolkit/ThemedButtons.h"
#include "ui/toolkit/VornFonts.h"
#include "ui/toolkit/VornLookAndFeel.h"
#include "ui/toolkit/VornTheme.h"

namespace Linkora
{
static constexpr const char* kLogSource = "MainWindow";

namespace
{
const juce::Colour& footerGrey = VornLookAndFeel::colourTextGrey;
const juce::Colour dimColour (0xff202020);
constexpr float cornerRadius = 10.0f;
constexpr int footerX = 25;
constexpr int footerY = 329;
constexpr int batteryBottom = 362;
constexpr int drawerButtonClosedLookBelow = 224;
constexpr int windowWidth = MainWindow::windowWidth;
constexpr int openHeight = MainWindow::openHeight;
constexpr int closedHeight = MainWindow::closedHeight;
constexpr int headerHeight = MainWindow::headerHeight;

juce::String tr (const char* key)
{
    return translate (key);
}
} // namespace

WindowFrame::WindowFrame (MainWindow& window, juce::Button::Listener& buttons, juce::MultiTimer& timers, int drawerTimerId,
                          TrayMenuFlags& tray)
    : m_window (window), m_timers (timers), m_drawerTimerId (drawerTimerId), m_tray (tray)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const VornTheme* theme = window.getTheme();

    m_statusPanel = std::make_unique<StatusPanel> (window);
    m_statusPanel->setBounds (285, 18, 384, 32);
    window.addAndMakeVisible (*m_statusPanel);

    m_deviceName = std::make_unique<ImageComponent> (juce::Image());
    // Only a picture: a click or drag on the word mark is one on the header (its menu, moving
    // the window).
    m_deviceName->setInterceptsMouseClicks (false, false);
    window.addAndMakeVisible (*m_deviceName);
    placeDeviceNameImage ("device_name_empty_png");

    m_drawer.setBounds (0, headerHeight, windowWidth, openHeight - headerHeight);
    m_drawerContent.setBounds (0, 0, windowWidth, openHeight - headerHeight);
    m_drawer.setInterceptsMouseClicks (false, true);
    m_drawerContent.setInterceptsMouseClicks (false, true);
    m_drawer.addAndMakeVisible (m_drawerContent);
    window.addAndMakeVisible (m_drawer);

    const juce::Font footerFont (*ThemeFonts::shared (ThemeFonts::Shared::gothamBook12));
    m_factoryReset = std::make_unique<AutowrapButton> (tr ("MainWindow::factory-reset"), footerFont, footerGrey, footerGrey.darker());
    m_factoryReset->setWantsKeyboardFocus (false);
    m_factoryReset->setAlwaysOnTop (true);
    m_drawerContent.addChildComponent (*m_factoryReset);

    m_webSite = std::make_unique<VornFooterButton> (theme, VornTheme::webSiteButtonKey, tr (VornTheme::webSiteButtonKey), juce::String());
    m_help = std::make_unique<VornFooterButton> (theme, "MainWindow::help", tr ("MainWindow::help"), juce::String());
    m_drawerButton = std::make_unique<VornDrawerButton> ("MainWindow::drawer-button", theme);
    m_drawerButton->setClickingTogglesState (false);
    for (auto* button : { (juce::Button*) m_webSite.get(), (juce::Button*) m_help.get(), (juce::Button*) m_drawerButton.get() })
    {
        button->setWantsKeyboardFocus (false);
        m_drawerContent.addAndMakeVisible (*button);
    }

    m_battery = std::make_unique<BatteryIndicator> (
        *theme, [] { return BatteryIndicator::getBatteryLevel (getScreenHost().getAttachedDevice().get()); });
    m_battery->setTopLeftPosition (footerX, batteryBottom - m_battery->getHeight());
    m_drawerContent.addChildComponent (*m_battery);

    const juce::String version (ConfigFile::exists() ? ConfigFile::getInstance()->getDisplayedAppVersion() : juce::String (applicationVersion));
    m_version = std::make_unique<VornLabelButton> (tr ("MainWindow::v%s").replace ("%s", version), footerFont, footerGrey,
                                                   footerGrey.darker(), false);
    m_version->setHeight (52);
    m_versionFont = m_version->getFont();
    const juce::String latinCaption ("Version 6.6.21");
    m_versionLeastInk = VornFonts::getTextHeight (VornFonts::forText (*ThemeFonts::shared (ThemeFonts::Shared::gothamBook12), latinCaption),
                                                  latinCaption, VornFonts::tallestInkMode);
    m_version->setTopLeftPosition (footerX, footerY);
    m_version->setWantsKeyboardFocus (false);
    m_drawerContent.addAndMakeVisible (*m_version);

    for (auto* button : { (juce::Button*) m_factoryReset.get(), (juce::Button*) m_webSite.get(), (juce::Button*) m_help.get(),
                          (juce::Button*) m_version.get(), (juce::Button*) m_drawerButton.get() })
        button->addListener (&buttons);
}

WindowFrame::~WindowFrame()
{
    m_timers.stopTimer (m_drawerTimerId);
}

void WindowFrame::placeOnDesktop()
{
    // Placement: centred, moved by the offsets the user set (per cent of the free room).
    const auto parent = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr
                            ? juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea
                            : juce::Rectangle<int> (0, 0, 1024, 768);
    int offsets[2] = { 0, 0 };
    const char* names[2] = { "xoffset", "yoffset" };
    for (int i = 0; i < 2; ++i)
    {
        try
        {
            offsets[i] = Options::getInstance()->getIntOption (names[i]);
        }
        catch (...)
        {
            LK_LOG (LogInfo, "%s not found in .INI\n", names[i]);
        }
    }
    const auto topLeft = placementFor (parent, offsets[0], offsets[1]);
    LK_LOG (LogDebug, "final topLeftX = %d; final topLeftY = %d\n", topLeft.x, topLeft.y);
    m_window.setBounds (topLeft.x, topLeft.y, windowWidth, openHeight);
    m_window.getProperties().set ("radius", (double) cornerRadius);
    InputLog::logPressesOn (m_window);
    // Title, icon and shape go on the native window before it is shown: the toolkit's icon
    // call waits for the display server, which once the window shows is busy with its first
    // paint.
    putOnDesktop();
    m_window.setVisible (true);
}

void WindowFrame::putOnDesktop()
{
    m_window.addToDesktop (m_window.getDesktopWindowStyleFlags());
    // The watch rests while the window is away with nothing else of the program's shown.
    Platform::resumeQueuedEventsWatch();
    if (auto* peer = m_window.getPeer())
        peer->setTitle (applicationName);
    if (hasResource ("icon_32x32_png"))
        if (auto* peer = m_window.getPeer())
            peer->setIcon (getResourceImage ("icon_32x32_png"));
    if (auto* peer = m_window.getPeer())
        Platform::useScreenColormap (peer->getNativeHandle());
    shapeWindow();
}

juce::Point<int> WindowFrame::placementFor (juce::Rectangle<int> parent, int xOffsetPercent, int yOffsetPercent)
{
    // An offset beyond half the free room is taken as none; a positive y offset moves up.
    const auto usable = [] (int percent) { return percent > 50 || percent < -50 ? 0 : percent; };
    const int freeX = parent.getWidth() - windowWidth, freeY = parent.getHeight() - openHeight;
    const int centreX = parent.getX() + freeX / 2, centreY = parent.getY() + freeY / 2;
    const int offsetX = usable (xOffsetPercent) * freeX / 100, offsetY = usable (yOffsetPercent) * freeY / 100;
    LK_LOG (LogDebug, "unmodified topLeftX = %d; unmodified topLeftY = %d\n", centreX, centreY);
    LK_LOG (LogDebug, "offsetX = %d; offsetY = %d\n", offsetX, offsetY);
    return { centreX + offsetX, centreY - offsetY };
}

//==============================================================================
void WindowFrame::layoutFooter (const VornTheme& theme)
{
    m_webSite->setTheme (&theme);
    m_help->setTheme (&theme);
    m_drawerButton->setTheme (&theme);
    const bool band = juce::String (theme.getName()).equalsIgnoreCase ("torvane");
    const int right = band ? 709 : 677, bottom = band ? 371 : 369, gap = band ? 12 : 11;
    m_webSite->setTopLeftPosition (right - m_webSite->getWidth(), bottom - m_webSite->getHeight());
    m_help->setTopLeftPosition (m_webSite->getX() - gap - m_help->getWidth(), m_webSite->getY());
    const int drawerX = band ? theme.getSideNavBounds().getWidth() + 30 : (windowWidth - m_drawerButton->getWidth()) / 2;
    m_drawerButton->setTopLeftPosition (drawerX, m_webSite->getY());
    m_drawerButton->setVisible (theme.hasDevice());

    const int widthLimit = theme.getSideNavBounds().getWidth() - 45;
    m_factoryReset->setFixedWidth (widthLimit);
    m_factoryReset->setSize (widthLimit, 10);
    m_factoryReset->setAnchor (AutowrapButton::anchorBottom, footerX, footerY);
}

void WindowFrame::restartBattery (const VornTheme& theme)
{
    m_battery->setTheme (theme);
    m_battery->refresh();
    m_battery->setTopLeftPosition (footerX, batteryBottom - m_battery->getHeight());
    placeVersion (m_battery->getRight() + 11);
}

void WindowFrame::showBattery()
{
    m_battery->setVisible (true);
    m_battery->refresh();
    placeVersion (m_battery->getRight() + 11);
}

void WindowFrame::showNoDeviceFooter()
{
    m_battery->setVisible (false);
    placeVersion (footerX);
    placeDeviceNameImage ("device_name_empty_png");
    m_factoryReset->setVisible (false);
}

void WindowFrame::placeVersion (int x)
{
    // The version stays in the footer's left column, left of the body: a set-up screen
    // covers the body down to the window's foot. A version too wide for one line there
    // ("バージョン 6.6.21" beside the battery) is drawn smaller, as long as its letters stand
    // no lower than the Latin ones of the footer, then narrower: broken in two it read as two
    // labels. Only a version too wide even then takes two lines.
    const int room = m_window.getTheme()->getBodyBounds().getX() - x - 2;
    const auto caption = m_version->getButtonText();
    juce::Font font (m_versionFont);
    while (font.getStringWidth (caption) > room)
    {
        const auto smaller = font.withHeight (font.getHeight() - 0.5f);
        if (VornFonts::getTextHeight (smaller, caption, VornFonts::tallestInkMode) < m_versionLeastInk)
            break;
        font = smaller;
    }
    // Still too wide ("バージョン 6.6.21" beside the wristband's battery), the letters are
    // narrowed a little: that keeps their height, and the text still reads as its face.
    constexpr float leastHorizontalScale = 0.85f;
    while (font.getStringWidth (caption) > room && font.getHorizontalScale() > leastHorizontalScale)
        font.setHorizontalScale (juce::jmax (leastHorizontalScale, font.getHorizontalScale() - 0.01f));
    m_version->setFont (font);
    const int width = m_version->getCaptionWidth();
    m_version->setMaximumLines (width > room ? 2 : 1);
    m_version->setBounds (x, footerY, juce::jmin (width, room), m_version->getHeight());
}

void WindowFrame::placeDeviceNameImage (const juce::String& imageName)
{
    m_deviceName->setImage (imageName.toRawUTF8());
    m_deviceName->setTopLeftPosition (15, (headerHeight - m_deviceName->getHeight()) / 2);
    m_deviceName->repaint();
}

juce::Button& WindowFrame::getWebSiteButton()
{
    return *m_webSite;
}

juce::Button& WindowFrame::getHelpButton()
{
    return *m_help;
}

//==============================================================================
// The drawer

int WindowFrame::drawerHeightAt (bool opening, juce::uint32 elapsedMs)
{
    // Eases out: fast at first, slowing to a stop at the far end.
    if (elapsedMs >= (juce::uint32) MainWindow::drawerMs)
        return opening ? openHeight : closedHeight;
    const double rest = 1.0 - (double) elapsedMs / MainWindow::drawerMs;
    const int travelled = (int) (MainWindow::drawerTravel * (1.0 - rest * rest));
    return opening ? closedHeight + travelled : openHeight - travelled;
}

void WindowFrame::animateDrawer (bool open)
{
    if (open)
    {
        m_tray.setDrawerCanOpen (false);
        if (m_window.getHeight() >= openHeight || m_opening)
            return;
    }
    else if (m_window.getHeight() <= closedHeight || m_closing)
    {
        return;
    }
    m_opening = open;
    m_closing = ! open;
    m_animationStart = m_window.getServices().now();
    m_lastFrame.reset();
    // A frame is due every frameMs at most: looking more often only wakes the program.
    m_timers.startTimer (m_drawerTimerId, MainWindow::frameMs);
}

void WindowFrame::stepDrawer()
{
    // A new frame only once the last one was painted (a window nobody sees paints nothing:
    // its drawer moves by time alone), and at most one per frameMs.
    if (m_inDrawerStep || (! m_painted && m_window.isShowing()))
        return;
    const juce::ScopedValueSetter<bool> guard (m_inDrawerStep, true);
    const juce::uint32 t = m_window.getServices().now() - m_animationStart;
    if (m_lastFrame.has_value() && t - *m_lastFrame < (juce::uint32) MainWindow::frameMs)
        return;
    m_lastFrame = t;

    int height = openHeight;
    if (m_opening || m_closing)
    {
        height = drawerHeightAt (m_opening, t);
        if (t >= (juce::uint32) MainWindow::drawerMs)
            m_opening = m_closing = false;
    }
    m_painted = false;
    m_window.setSize (m_window.getWidth(), height);
    m_window.repaint();
    // Whichever way the drawer closed, a calibration left half done starts again from its
    // first step, so the drawer never opens on an old step 2.
    if (m_window.getHeight() <= closedHeight)
        if (auto* calibration = m_window.getBodyHost().getCalibrationTab())
            calibration->startOver();
    if (! m_opening && ! m_closing)
    {
        m_timers.stopTimer (m_drawerTimerId);
        m_tray.setDrawerCanOpen (canTrayOpenDrawer());
    }
}

bool WindowFrame::canTrayOpenDrawer() const
{
    return m_window.getHeight() < closedHeight + 1 && m_drawerButton->isVisible() && m_drawerButton->isEnabled();
}

void WindowFrame::resized()
{
    const bool closedLook = m_window.getHeight() < drawerButtonClosedLookBelow;
    if (m_drawerButton->getToggleState() != closedLook)
        m_drawerButton->setToggleState (closedLook, juce::dontSendNotification);
    m_drawer.setBounds (0, headerHeight, windowWidth, juce::jmax (0, m_window.getHeight() - headerHeight));
    m_drawerContent.setTopLeftPosition (0, m_window.getHeight() - openHeight);
    shapeWindow();
}

void WindowFrame::shapeWindow()
{
    // Rounded corners that stay rounded where no compositor draws the transparent ones.
    if (auto* peer = m_window.getPeer())
        Platform::setRoundedWindowShape (peer->getNativeHandle(), m_window.getWidth(), m_window.getHeight(), (int) cornerRadius);
}

//==============================================================================
// Painting and the mouse

void WindowFrame::paint (juce::Graphics& g, const VornTheme& theme, const juce::Image& headerImage) const
{
    const int h = m_window.getHeight();
    if (m_window.isOpaque())
        g.fillAll (juce::Colours::white);
    juce::Path shape;
    shape.addRoundedRectangle (m_window.getLocalBounds().toFloat(), cornerRadius);
    g.reduceClipRegion (shape);
    g.fillAll (juce::Colour (251, 251, 250));
    const auto background = theme.getBodyImage();
    if (background.isValid() && h > headerHeight)
        g.drawImage (background, 0, headerHeight, windowWidth, h - headerHeight, 0, openHeight - h, windowWidth, h - headerHeight);
    if (headerImage.isValid())
        g.drawImageAt (headerImage, 0, 0);
    if (h < openHeight)
    {
        const auto edge = theme.getHeaderShadowImage();
        if (edge.isValid())
            g.drawImageAt (edge, 0, headerHeight);
    }
}

void WindowFrame::paintOverChildren (juce::Graphics& g)
{
    if (m_dim)
    {
        g.setColour (dimColour.withAlpha (0.8f));
        g.fillRoundedRectangle (m_window.getLocalBounds().toFloat(), cornerRadius);
    }
    m_painted = true;
}

void WindowFrame::setDimmed (bool dimmed)
{
    m_dim = dimmed;
    m_window.repaint();
}

bool WindowFrame::hitTest (int x, int y)
{
    // Clicks outside the painted shape go to the window beneath.
    if (juce::Component::getNumCurrentlyModalComponents() > 0 || y < headerHeight)
        return true;
    for (int i = m_window.getNumChildComponents(); --i >= 0;)
    {
        auto* child = m_window.getChildComponent (i);
        if (child->isVisible() && child->getBounds().contains (x, y))
        {
            const auto local = child->getLocalPoint (&m_window, juce::Point<int> (x, y));
            if (child->hitTest (local.x, local.y))
                return true;
        }
    }
    const int fromLeft = x, fromRight = m_window.getWidth() - x, fromBottom = m_window.getHeight() - y;
    if (fromBottom < 7 && (fromLeft < 7 || fromRight < 7))
        return true;
    return fromLeft < 4 || fromRight < 4 || fromBottom < 4;
}

void WindowFrame::mouseDown (const juce::MouseEvent& e)
{
    // With a box up only the header's menu gets here (see MainWindow::takesPressUnderBox):
    // the window stays behind the box, and neither moves.
    const bool boxUp = juce::Component::getNumCurrentlyModalComponents() > 0;
    if (! boxUp)
        m_window.toFront (false);
    if (e.getPosition().y >= headerHeight)
        return;
    // The tray menu opens from the header too: many desktops host no tray icons, and Report
    // and Restore must be within reach on them.
    if (e.mods.isPopupMenu())
    {
        TrayMenuController::getInstance()->showMenu();
        return;
    }
    if (boxUp)
        return;
    m_constrainer.setMinimumOnscreenAmounts (openHeight, 100, headerHeight, 100);
    m_dragger.startDraggingComponent (&m_window, e);
    m_dragging = true;
}

void WindowFrame::mouseDrag (const juce::MouseEvent& e, bool boxOpen)
{
    if (m_dragging && ! boxOpen)
        m_dragger.dragComponent (&m_window, e, &m_constrainer);
}

void WindowFrame::mouseUp()
{
    m_dragging = false;
}

void WindowFrame::bringToFront()
{
    m_window.setVisible (true);
    m_window.toFront (false);
}
} // namespace Linkora
