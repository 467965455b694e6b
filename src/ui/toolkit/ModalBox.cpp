/*
 * Runs a box in a window of its own, holds the caller until the box is answered and returns the
 * answer. runModal places the box and enters ModalLoop::run; a button click or a change in the
 * device list then calls exitModalState with the result. Return and Escape take the same path,
 * since answerKey only triggers a button. Layout feeds back into size: making a button or setting
 * the margin calls resized, which may widen the box, so buttons belong in place before runModal
 * centres it.
 */
#include "ModalBox.h"
#include "BoxButtons.h"
#include "ModalLoop.h"
#include "ModalStacking.h"
#include "InputLog.h"
#include "ReachableUnderBoxes.h"
#include "core/Log.h"
#include "devices/DeviceManager.h"
#include "platform/WindowShape.h"

#include <cmath>

namespace Linkora
{
static constexpr const char* kLogSource = "ModalBox";

bool Modal::canModalEventBeSentToComponent (const juce::Component* target)
{
    const auto* reachable = dynamic_cast<const ReachableUnderBoxes*> (target);
    if (reachable == nullptr)
        return false;
    // The toolkit has taken the press's buttons and place into the mouse source before it asks.
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    // A null source component means screen coordinates, so the mouse's place is turned into the
    // target's own before the target is asked.
    const auto position = target->getLocalPoint (nullptr, mouse.getScreenPosition()).roundToInt();
    return reachable->takesPressUnderBox (position, mouse.getCurrentModifiers());
}

Modal::Modal() { InputLog::logPressesOn (*this); }

Modal::~Modal() { ModalStacking::forgetWindowsOf (*this); }

void Modal::broughtToFront()
{
    ModalStacking::restackSoon();
}

void Modal::minimisationStateChanged (bool isNowMinimised)
{
    // Only the change to minimised matters here; coming back on screen needs nothing from this
    // method.
    if (isNowMinimised)
        ModalStacking::boxMinimised (*this);
}

ModalBox::ModalBox (const juce::String& leftText, const juce::String& middleText, const juce::String& rightText,
                    juce::Component* owner, bool watchDevices)
    : m_owner (owner != nullptr ? owner->getTopLevelComponent() : nullptr)
{
    JUCE_ASSERT_MESSAGE_THREAD
    // Where windows cannot blend (no compositor), the box is opaque and draws its corners
    // itself (paintCornersBehind) instead of leaving them black.
    setOpaque (! Platform::canBlendWindows());
    getProperties().set ("radius", (double) cornerRadius);
    // The box casts its own shadow (VornDropShadower), so it asks the desktop for none.
    addToDesktop (0);

    if (leftText.isNotEmpty())
        setLeftButton (leftText);
    if (middleText.isNotEmpty())
        setMiddleButton (middleText);
    if (rightText.isNotEmpty())
        setRightButton (rightText);
    // While this constructor runs, resized is ModalBox's own, even if a derived class overrides
    // it. The buttons above were laid out in a box with no size yet; this call places them for
    // real and widens the box past defaultWidth if they need it.
    setSize (defaultWidth, defaultHeight);

    if (watchDevices)
        if (auto* devices = DeviceManager::getInstanceWithoutCreating())
        {
            devices->addChangeListener (this);
            m_watchingDevices = true;
        }
    m_shadow = VornDropShadower::createFor (*this);
}

ModalBox::~ModalBox()
{
    // Whether or not it listened: removing an absent listener is harmless.
    if (auto* devices = DeviceManager::getInstanceWithoutCreating())
        devices->removeChangeListener (this);
    m_shadow.reset();
}

//==============================================================================
void ModalBox::makeButton (std::unique_ptr<juce::Button>& slot, const juce::String& text)
{
    // A filled slot keeps its button, and the text of the later call is dropped.
    if (slot != nullptr)
        return;
    slot = createBoxButton (text);
    slot->addListener (this);
    addAndMakeVisible (*slot);
    resized();
}

void ModalBox::setLeftButton (const juce::String& text) { makeButton (m_left, text); }
void ModalBox::setMiddleButton (const juce::String& text) { makeButton (m_middle, text); }
void ModalBox::setRightButton (const juce::String& text) { makeButton (m_right, text); }

void ModalBox::setHelpButton (const juce::String& text, const juce::String& helpParameter)
{
    // Asked before makeButton fills the slot, so the parameter stays the one given with the button
    // that was kept.
    if (m_help == nullptr)
        m_helpParameter = helpParameter;
    makeButton (m_help, text);
}

int ModalBox::getButtonHeight() const
{
    for (auto* button : { m_right.get(), m_middle.get(), m_left.get() })
        if (button != nullptr)
            return button->getHeight();
    return 0;
}

void ModalBox::setButtonBottomMargin (int margin)
{
    m_buttonBottomMargin = margin;
    resized();
}

//==============================================================================
void ModalBox::resized()
{
    const int W = getWidth(), H = getHeight();
    // All buttons share this top edge. With H 100, the margin 37 and buttons 26 high, y is 37.
    const int y = H - m_buttonBottomMargin - getButtonHeight();

    if (m_right != nullptr)
        m_right->setTopLeftPosition (W - sideMargin - m_right->getWidth(), y);
    if (m_middle != nullptr)
    {
        // The right button starts at W - sideMargin - its width, so the 40 leaves a gap of 10
        // between the two. With W 429 and a right button 80 wide, that button starts at 319 and
        // the middle one ends at 309.
        const int rightEdge = m_right != nullptr ? W - m_right->getWidth() - 40 : W - sideMargin;
        m_middle->setTopLeftPosition (rightEdge - m_middle->getWidth(), y);
    }
    if (m_left != nullptr)
        m_left->setTopLeftPosition (sideMargin, y);
    if (m_help != nullptr)
        m_help->setTopLeftPosition (m_left != nullptr ? m_left->getRight() + 10 : sideMargin, y);

    // The innermost button of each side: HELP sits right of the left button, and the middle one
    // sits left of the right button.
    auto* leftHand = m_help != nullptr ? m_help.get() : m_left.get();
    auto* rightHand = m_middle != nullptr ? m_middle.get() : m_right.get();
    if (leftHand != nullptr && rightHand != nullptr)
    {
        // Negative when the two sides come too close. If the left side ends at 230 and the right
        // side starts at 240, this is 240 - 230 - 30 = -20, and the box grows by 20. The right
        // side moves along with the edge, so the second pass finds 0 and the recursion ends.
        const int shortfall = rightHand->getX() - leftHand->getRight() - leastButtonGap;
        if (shortfall < 0)
            setSize (W - shortfall, H);  // lays out again
    }
}

void ModalBox::paintCornersBehind (juce::Graphics& g) const
{
    const int r = (int) std::ceil (cornerRadius);
    const auto origin = getScreenPosition();
    const juce::Rectangle<int> corners[] { { 0, 0, r, r }, { getWidth() - r, 0, r, r }, { 0, getHeight() - r, r, r },
                                           { getWidth() - r, getHeight() - r, r, r } };
    for (const auto& corner : corners)
    {
        // Over the window the box belongs to, the corner shows that window; elsewhere what
        // lies behind is not ours to know, and the corner takes the box's edge colour.
        const auto onScreen = corner + origin;
        // The owner must hold the whole corner square; one that is only partly over it gets the
        // plain colour.
        if (m_owner != nullptr && m_owner->isShowing() && m_owner->getScreenBounds().contains (onScreen))
        {
            g.drawImageAt (m_owner->createComponentSnapshot (m_owner->getLocalArea (nullptr, onScreen)), corner.getX(), corner.getY());
        }
        else
        {
            g.setColour (edgeColour);
            g.fillRect (corner);
        }
    }
}

void ModalBox::paint (juce::Graphics& g)
{
    // The corners go first, because the rounded fills below do not cover them and an opaque
    // component must paint all of its area.
    if (isOpaque())
        paintCornersBehind (g);
    const auto W = (float) getWidth(), H = (float) getHeight();
    g.setColour (edgeColour);
    g.fillRoundedRectangle (0.0f, 0.0f, W, H, cornerRadius);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (255, 255, 255), 1.0f, juce::Colour (238, 238, 238), H - 1.0f));
    // Inset by one pixel on each side, so the edge colour filled before stays visible as the rim.
    g.fillRoundedRectangle (1.0f, 1.0f, W - 2.0f, H - 2.0f, cornerRadius);
    paintContent (g);
}

//==============================================================================
juce::Point<int> ModalBox::placeOver (juce::Rectangle<int> owner, juce::Point<int> size, const std::vector<Monitor>& monitors)
{
    // A box larger than its owner sticks out on both sides: 429 over an owner 400 wide gives -29 /
    // 2 = -14, so it starts 14 to the left.
    const juce::Point<int> topLeft (owner.getX() + (owner.getWidth() - size.x) / 2, owner.getY() + (owner.getHeight() - size.y) / 2);
    // The last pixel inside the box, hence the 1 taken off: Rectangle::contains leaves out the
    // right and bottom edges, and a box that ends flush with the work area must still pass.
    const juce::Point<int> bottomRight = topLeft + size - juce::Point<int> (1, 1);
    for (const auto& monitor : monitors)
        if (monitor.area.contains (topLeft))
        {
            if (monitor.workArea.contains (topLeft) && monitor.workArea.contains (bottomRight))
                return topLeft;
            // The first monitor holding the corner decides. If the box does not fit its work area,
            // no other is tried and the main monitor is used.
            break;
        }
    if (monitors.empty())
        return topLeft;
    const auto& main = monitors.front().workArea;
    return { main.getX() + (main.getWidth() - size.x) / 2, main.getY() + (main.getHeight() - size.y) / 2 };
}

std::vector<ModalBox::Monitor> ModalBox::getMonitors()
{
    std::vector<Monitor> monitors;
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    // The primary display goes first because placeOver takes the front entry as the main monitor.
    if (const auto* main = displays.getPrimaryDisplay())
        monitors.push_back ({ main->totalArea, main->userArea });
    for (const auto& display : displays.displays)
        if (! display.isMain)
            monitors.push_back ({ display.totalArea, display.userArea });
    return monitors;
}

int ModalBox::runModal()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (m_owner != nullptr)
        setTopLeftPosition (placeOver (m_owner->getScreenBounds(), { getWidth(), getHeight() }, getMonitors()));
    // Shown before toFront (true), since a hidden component cannot take the keyboard focus.
    setVisible (true);
    toFront (true);
    const int result = ModalLoop::run (*this);
    setVisible (false);
    return result;
}

std::vector<juce::Component*> ModalBox::getCompanionWindows() const
{
    // The windows still belong to the shadow; the pointers are good only as long as it lives.
    std::vector<juce::Component*> shadow;
    // A shadow has windows only where a compositor blends them.
    if (m_shadow != nullptr)
        for (auto side : { VornDropShadower::left, VornDropShadower::right, VornDropShadower::top, VornDropShadower::bottom })
            if (auto* window = m_shadow->getShadowWindow (side))
                shadow.push_back (window);
    return shadow;
}

void ModalBox::helpButtonClicked()
{
    LK_LOG (LogInfo, "help asked for '%s'\n", m_helpParameter.toRawUTF8());
}

//==============================================================================
void ModalBox::buttonClicked (juce::Button* button)
{
    // A button that is no longer the box's own may still deliver a click: it answers nothing.
    if (button == nullptr || button->getParentComponent() != this)
        return;
    // HELP is the one button here that does not end the modal state. A click from any other child
    // of the box matches no branch and leaves the box open too.
    if (button == m_help.get())
        helpButtonClicked();
    else if (button == m_right.get())
        exitModalState (ModalResult::rightmostButton);
    else if (button == m_middle.get())
        exitModalState (ModalResult::otherButton);
    else if (button == m_left.get())
        exitModalState (ModalResult::reportButton);
}

bool ModalBox::answerKey (const juce::KeyPress& key, bool returnAnswers)
{
    // Comparing a KeyPress with a key code also asks that no modifier is down, so Shift+Return
    // does not answer.
    if (key == juce::KeyPress::returnKey && returnAnswers && m_right != nullptr)
    {
        // triggerClick posts the click, so buttonClicked runs later from the message loop, after
        // this method has returned true.
        m_right->triggerClick();
        return true;
    }
    if (key == juce::KeyPress::escapeKey && m_middle != nullptr)
    {
        m_middle->triggerClick();
        return true;
    }
    return false;
}

void ModalBox::changeListenerCallback (juce::ChangeBroadcaster*)
{
    const auto* devices = DeviceManager::getInstanceWithoutCreating();
    const int count = devices != nullptr ? devices->getNumDevices() : 0;
    // The false counts a box that lies under another modal one as modal too. A change that arrives
    // before runModal has started the loop is ignored. No device manager counts as 0 devices,
    // which by default ends the box, as 2 devices would; 1 leaves it open.
    if (isCurrentlyModal (false) && isEndedByDeviceCount (count))
    {
        LK_LOG (LogInfo, "modal box closed by a device-list change (%d devices)\n", count);
        exitModalState (ModalResult::deviceListChanged);
    }
}
} // namespace Linkora
