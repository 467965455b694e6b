/*
 * Shows the goal and celebration held by the band and saves a new goal through a staged change.
 * load fills the controls, preferring a staged goal while its flag is pending; saveToDevice checks
 * the field, stages the goal on the band, then raises the flag and commits. checkGoal serves both
 * paths, so the range and its message stay the same. The pending flags link the steps: they choose
 * which goal is shown and whether the save button is enabled. When a change fails, the committed
 * goal is loaded again.
 */
#include "TorvaneGoalTab.h"

#include "core/Language.h"
#include "core/Log.h"
#include "core/SitRep.h"
#include "devices/AttributeKeys.h"
#include "devices/TorvaneDevice.h"
#include "ui/screens/ScreenHost.h"
#include "ui/screens/tabs/TabDevice.h"
#include "ui/toolkit/AutowrapLabel.h"
#include "ui/toolkit/ImageComponent.h"
#include "ui/toolkit/SkinnedButtons.h"
#include "ui/toolkit/ToggleButtons.h"
#include "ui/toolkit/VornFonts.h"
#include "ui/toolkit/VornNumberEditor.h"
#include "ui/toolkit/VornTheme.h"
#include "ui/toolkit/WrappedText.h"

#include <cmath>

namespace Linkora
{
static constexpr const char* kLogSource = "TorvaneGoalTab";

namespace
{
constexpr juce::uint32 textColour = 0xff333333;
constexpr int celebrationGroup = 3;
// These are the values written; load also takes a stored 1 as on.
constexpr unsigned int celebrationOff = 0, celebrationOn = 2;
constexpr const char* outOfRangeKey = "GoalTab::goal-out-of-range";
/** The refusal's distance below the goal ring that holds the field. */
constexpr int messageGap = 6;

ThreeSlice savedSlices (bool down)
{
    if (down)
        return { skinImage ("tv_saved_down_left_png"), skinImage ("tv_saved_down_center_png"), skinImage ("tv_saved_down_right_png") };
    return { skinImage ("tv_saved_up_left_png"), skinImage ("tv_saved_up_center_png"), skinImage ("tv_saved_up_right_png") };
}
} // namespace

TorvaneGoalTab::TorvaneGoalTab (const VornTheme* theme) : DataSyncTab (theme, "dailygoal")
{
    // The caption wraps in a box of 200 x 122: its longest word must fit a line, and two
    // lines the box.
    const auto goalFor = translate ("GoalTab::goal-for");
    // Longest means most characters, not widest when drawn; of equally long words the first is
    // kept.
    juce::String longestWord;
    for (const auto& word : juce::StringArray::fromTokens (goalFor, " ", {}))
        if (word.length() > longestWord.length())
            longestWord = word;
    juce::Font goalForFont = VornFonts::fitFontLimited (VornFonts::getFont (VornFonts::tradeGothicCondensedBold, false, 40.0f),
                                                        longestWord, 196, 40.0f, VornFonts::fontHeightMode);
    // This replaces the fitted height, so it has to come after the fit and before the line height
    // is worked out.
    if (TabDevice::isJapanese())
        goalForFont.setHeight (28.0f);
    m_goalForLabel = std::make_unique<AutowrapLabel> (goalFor, goalForFont, juce::Colour (textColour));
    // Rounded up to whole pixels: a font height of 28 gives 29.4, so 30.
    m_goalForLabel->setLineHeight ((int) std::ceil (goalForFont.getHeight() * 1.05f));
    addAndMakeVisible (*m_goalForLabel);

    m_loopImage = std::make_unique<ImageComponent> (juce::Image());
    m_loopImage->setImage ("daily_goal_loop_png");
    addAndMakeVisible (*m_loopImage);

    m_goalEditor = std::make_unique<KinexEditor> (theme, "kinex");
    // The largest goal fits beside the points mark.
    juce::Font goalFont = VornFonts::getFont (VornFonts::tradeGothicCondensedBold, false, 62.0f);
    // The bold style is set before the fit so that the digits are measured as they will be drawn.
    goalFont.setStyleFlags (juce::Font::bold);
    m_goalEditor->setFont (VornFonts::fitFontLimited (goalFont, "99999", KinexEditor::fieldWidth - m_goalEditor->rightInset - 8,
                                                      (float) m_goalEditor->getHeight(), VornFonts::tallestInkMode));
    // Five digits are just enough for maximumGoal. Values below minimumGoal still fit the field,
    // so checkGoal has to refuse those.
    m_goalEditor->maxIntegerDigits = 5;
    m_goalEditor->maxFractionDigits = 0;
    m_goalEditor->setWantsKeyboardFocus (true);
    addAndMakeVisible (*m_goalEditor);

    m_badGoalMessage = std::make_unique<WrappedText> (juce::String(), *getTheme().getBodyFont(), getTheme().getMessageColour(),
                                                      juce::Justification::horizontallyCentred);
    m_badGoalMessage->setName ("badGoal");
    // Added without being shown; checkGoal gives it its text and place when a goal is refused.
    addChildComponent (*m_badGoalMessage);

    const auto celebration = translate ("TorvaneCustomizeTab::celebration");
    m_celebrationLabel = addLabel ("celebration-label", celebration,
                                   VornFonts::fitFont (VornFonts::getFont (VornFonts::tradeGothicCondensedBold, false, 20.0f), celebration),
                                   juce::Colour (textColour));
    // Both buttons share one radio group, so turning one on turns the other off, and buttonClicked
    // recognises them by that group.
    m_celebrationOn = addRadioButton (translate ("TorvaneCustomizeTab::on"), celebrationGroup, false, 200);
    m_celebrationOff = addRadioButton (translate ("TorvaneCustomizeTab::off"), celebrationGroup, true, 200);

    const auto saveText = translate ("TorvaneSaveButtons::save");
    const juce::Font saveFont = VornFonts::fitFontLimited (VornFonts::getFont (VornFonts::tradeGothicCondensedBold, false, 24.0f),
                                                           saveText, 104, 24.0f, VornFonts::averageInkMode);
    const auto up = savedSlices (false);
    m_saveButton = std::make_unique<VornSimplePushButton> (saveText, saveFont, up, savedSlices (true));
    m_saveButton->setColour (juce::Label::textColourId, juce::Colour (textColour));
    // Wide enough for the text plus 13 pixels, but at least 76: a text of 50 gives 76, one of 80
    // gives 93. The height is that of the slice images.
    m_saveButton->setSize (juce::jmax (saveFont.getStringWidth (saveText) + 13, 76), up.left.getHeight());
    m_saveButton->addListener (this);
    addAndMakeVisible (*m_saveButton);
    // Only a plain pointer is handed over; m_saveButton keeps ownership.
    setSaveButton (m_saveButton.get());

    // Comes last because the layout dereferences every control and uses the sizes set above.
    layoutControls();
}

// Defined here, where the control classes are complete: the header only forward-declares them, and
// unique_ptr needs the full type to delete its object.
TorvaneGoalTab::~TorvaneGoalTab() = default;

// Places the left column from x0 downwards and the ring from the right edge. Later positions are
// computed from earlier ones, so the order matters: the field follows the ring, and the save
// button follows the field.
void TorvaneGoalTab::layoutControls()
{
    // With a side navigation 100 pixels wide, x0 is 138 / 2 - 2 = 67.
    const int x0 = (238 - getTheme().getSideNavArea().getWidth()) / 2 - 2;
    m_goalForLabel->setBounds (x0, 45, 200, 122);
    m_celebrationLabel->setBounds (x0, 190, 216, m_celebrationLabel->getHeight());
    m_celebrationOn->setTopLeftPosition (x0, m_celebrationLabel->getBottom() + 22);
    m_celebrationOff->setTopLeftPosition (x0, m_celebrationOn->getBottom() + 11);

    const int imageWidth = m_loopImage->getWidth(), imageHeight = m_loopImage->getHeight();
    m_loopImage->setTopLeftPosition (getWidth() - imageWidth - 38, 32);
    // The field sits 24 pixels above the ring's middle: a ring 228 high has its middle at 32 + 114
    // = 146, and the field's centre goes to 100 + 22 = 122.
    m_goalEditor->setCentrePosition (m_loopImage->getX() - 1 + imageWidth / 2, (imageHeight - 28) / 2 + 22);
    m_saveButton->setTopLeftPosition (m_goalEditor->getBounds().getCentreX() - m_saveButton->getWidth() / 2,
                                      m_goalEditor->getBottom() + 4);
}

// Both limits are allowed: 100 and 99999 pass, 99 and 100000 do not. The 64-bit signed parameter
// keeps the -1 of a blank field negative when it is compared with the unsigned limits.
bool TorvaneGoalTab::checkGoal (juce::int64 value)
{
    if (value < minimumGoal || value > maximumGoal)
    {
        // The text is set before the message is placed, because its height is fitted to the text.
        m_badGoalMessage->setText (translate (outOfRangeKey));
        placeBadGoalMessage();
        m_badGoalMessage->setVisible (true);
        return false;
    }
    m_badGoalMessage->setVisible (false);
    return true;
}

void TorvaneGoalTab::placeBadGoalMessage()
{
    // Right under the ring that holds the field, centred on the field and wrapped to the
    // ring's width, in the body text's size and the theme's message colour: small and grey
    // in the tab's far corner it was not read as the field's. Inside the ring the text would
    // run across the ring's stroke.
    const int width = juce::jmin (m_loopImage->getWidth(), getWidth());
    const int centreX = m_goalEditor->getBounds().getCentreX();
    // Keeps the message inside the tab: in a tab 600 wide, a message 240 wide centred on 500 would
    // start at 380 and is moved to 360. The width was capped at the tab's, so the upper limit is
    // never negative.
    const int x = juce::jlimit (0, getWidth() - width, centreX - width / 2);
    m_badGoalMessage->setWidthAndFitHeight (width);
    // Measured from whichever reaches lower, the ring or the save button, so the message covers
    // neither.
    m_badGoalMessage->setTopLeftPosition (x, juce::jmax (m_loopImage->getBottom(), m_saveButton->getBottom()) + messageGap);
}

// Fills the controls from the attached device. With committedOnly set, a staged goal is ignored
// even while its flag is pending; without a device, or with one that is not a band, the controls
// keep what they show.
void TorvaneGoalTab::load (bool committedOnly)
{
    // Cleared before the early returns, so an old refusal does not outlive its device.
    m_badGoalMessage->setVisible (false);
    auto device = getScreenHost().getAttachedDevice();
    if (device == nullptr)
        return;
    auto band = TorvaneDevice::fromDevice (device.get());
    if (band == nullptr)
        return;

    const juce::uint32 pending = pendingFlags();
    const bool futurePending = (pending & SyncFlag::futureDailyGoal) != 0;
    const unsigned int goal = ! committedOnly && futurePending ? band->getStagedFutureGoal()
                                                               : device->getAttributeAsUInteger (Keys::futureGoal, 0);
    LK_LOG (LogDebug, "goal read: %u%s\n", goal, ! committedOnly && futurePending ? " (staged)" : "");
    // Either pending goal flag, for today or tomorrow, disables saving until a later load finds
    // both clear.
    m_saveButton->setEnabled ((pending & (SyncFlag::currentDailyGoal | SyncFlag::futureDailyGoal)) == 0);
    m_goalEditor->setValue ((double) goal);
    // The loaded goal is checked like a typed one, so a value out of range shows the message at
    // once.
    checkGoal (goal);

    // 0 selects off, 1 and 2 select on, and another value leaves the buttons as they are. No
    // notification is sent, so showing the setting does not write it back through buttonClicked.
    const unsigned int celebration = band->getGoalCelebration();
    if (celebration == 0)
        m_celebrationOff->setToggleState (true, juce::dontSendNotification);
    else if (celebration == 1 || celebration == 2)
        m_celebrationOn->setToggleState (true, juce::dontSendNotification);
    repaint();
}

void TorvaneGoalTab::deviceReady() { load (false); }
void TorvaneGoalTab::reloadFromDevice() { load (true); }

bool TorvaneGoalTab::offerSituationReport (const SitRep& report)
{
    // Both goal flags are passed, and the reload takes the committed goal so that the field stops
    // showing the staged one.
    if (dropFailedChange (report, "GoalTab", SyncFlag::currentDailyGoal | SyncFlag::futureDailyGoal))
        reloadFromDevice();
    // The main window shows the report as well.
    return false;
}

void TorvaneGoalTab::saveToDevice()
{
    auto device = getScreenHost().getAttachedDevice();
    if (device == nullptr)
        return;
    auto band = TorvaneDevice::fromDevice (device.get());
    if (band == nullptr)
        return;

    // A blank field is no goal, not a goal of 0.
    const auto value = m_goalEditor->getValue();
    // The -1 for a blank field lies below the minimum, so checkGoal refuses it with the same
    // message as a goal that is too small.
    const juce::int64 goal = value ? (juce::int64) *value : -1;
    if (! checkGoal (goal))
    {
        entryRefused ("goal", outOfRangeKey);
        return;
    }
    // The band has this goal for tomorrow already and nothing else waits: nothing to send.
    if ((unsigned int) goal == device->getAttributeAsUInteger (Keys::futureGoal, 0)
        && (pendingFlags() & SyncFlag::futureDailyGoal) == 0)
        return;
    // The goal is staged before its flag is raised: load reads the staged goal as soon as the flag
    // is pending, so the reverse order could show an older one.
    band->setStagedFutureGoal ((unsigned int) goal);
    addChange (SyncFlag::futureDailyGoal);
    commitChanges();
}

void TorvaneGoalTab::buttonClicked (juce::Button* button)
{
    auto device = getScreenHost().getAttachedDevice();
    if (device == nullptr)
        return;
    // The celebration is written to the band directly and does not pass through the pending flags
    // or the save button.
    if (button->getRadioGroupId() == celebrationGroup)
    {
        // The radio turned off by the other's click is told too: only the one now on counts.
        if (! button->getToggleState())
            return;
        if (auto band = TorvaneDevice::fromDevice (device.get()))
            band->setGoalCelebration (m_celebrationOn->getToggleState() ? celebrationOn : celebrationOff);
    }
    else if (button == m_saveButton.get())
        saveToDevice();
}
} // namespace Linkora
