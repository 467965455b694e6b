/*
 * Builds the bubble of stat check boxes from the attached device and writes the clicks back to it.
 * The constructor creates the boxes top to bottom, sizes the bubble around them and then ticks
 * those in the stored loop. buttonClicked() sorts the clicks: close hides this bubble and takes
 * the try-it bubble away, auto-loop stores one attribute, and a stat box goes to statClicked(),
 * which rebuilds the whole loop from the ticks. Box tags carry stat codes in the displayed form,
 * so reading and writing pass through the tab's pace and speed conversions.
 */
#include "EditStatsDialog.h"
#include "KestrowCustomizeTab.h"
#include "TryItDialog.h"
#include "core/Language.h"
#include "devices/AttributeKeys.h"
#include "models/WatchStatSettings.h"
#include "platform/SystemBell.h"
#include "ui/screens/ScreenHost.h"
#include "ui/toolkit/ThemeFonts.h"
#include "ui/toolkit/SkinnedButtons.h"
#include "ui/toolkit/ToggleButtons.h"
#include "ui/toolkit/VornTheme.h"

namespace Linkora
{
namespace
{
constexpr const char* autoLoopKey = "auto-loop";
} // namespace

EditStatsDialog::EditStatsDialog (KestrowCustomizeTab& tab, int pointerHeight)
    : SpeechBubble (true, (float) pointerLength, (float) pointerWidth, pointerHeight), m_tab (tab)
{
    setBufferedToImage (true);
    getProperties().set ("radius", 10.0);
    const auto device = getScreenHost().getAttachedDevice();
    const bool showsSpeed = device && device->getAttributeAsBoolean (Keys::displaySpeed, false);

    m_autoLoop = addStatCheckBox (translate ("KestrowCustomizeTab::auto-loop"), contentX, contentY, autoLoopKey);
    m_autoLoop->setToggleState (device && device->getAttributeAsBoolean (Keys::workoutLoopAuto, false), juce::dontSendNotification);

    const auto& theme = tab.getTheme();
    const auto font = *theme.getLabelFont();
    const auto allStatsText = translate ("KestrowCustomizeTab::all-stats");
    auto* allStats = new juce::Label ("all-stats", allStatsText);
    m_children.add (allStats);
    allStats->setFont (font);
    allStats->setBorderSize ({ 0, 0, 0, 0 });
    allStats->setColour (juce::Label::textColourId, theme.getLabelColour());
    allStats->setJustificationType (juce::Justification::centredLeft);
    // Tall enough for the marks over its capitals ("DONNÉES"), which reach above the font.
    allStats->setBounds (contentX, m_autoLoop->getBottom() + 12, font.getStringWidth (allStatsText),
                         ThemeFonts::oneLineLabelHeight (font, allStatsText, 0));
    addAndMakeVisible (allStats);

    auto* watch = device != nullptr ? WatchStatSettings::of (*device) : nullptr;
    int y = allStats->getBottom() + 6;
    for (const auto& row : KestrowCustomizeTab::previewTable())
    {
        // Pace and speed rows exclude each other: with the speed display on, the two speed rows
        // are offered and the two pace rows are not. Average pace also needs the extended stats
        // firmware; average speed does not ask for it. Codes without a case are offered.
        bool offered = true;
        switch (row.code)
        {
            case KestrowCustomizeTab::pace: offered = ! showsSpeed; break;
            case KestrowCustomizeTab::averagePace: offered = watch != nullptr && watch->hasExtendedStatsFirmware() && ! showsSpeed; break;
            case KestrowCustomizeTab::speed:
            case KestrowCustomizeTab::averageSpeed: offered = showsSpeed; break;
            case KestrowCustomizeTab::kinexPoints: offered = KestrowCustomizeTab::isKinexEnabled(); break;
            case KestrowCustomizeTab::heartRate: offered = KestrowCustomizeTab::hasHeartRateSensor(); break;
            default: break;
        }
        if (! offered)
            continue;
        // The tag holds the code as text, for statClicked() to read back as a number.
        auto* box = addStatCheckBox (translate (row.key), contentX, y, juce::String (row.code));
        m_statBoxes.add (box);
        y = box->getBottom() + 3;
    }

    m_close = new VornSmallButton (translate ("ButtonText::CLOSE"));
    m_children.add (m_close);
    m_close->setTopLeftPosition (contentX, m_statBoxes.getLast()->getBottom() + 11);
    m_close->addListener (this);
    addAndMakeVisible (m_close);

    // The bubble's width follows its rightmost child, so the children must be placed and sized
    // before this runs.
    int right = 0;
    for (auto* child : getChildren())
        right = juce::jmax (right, child->getRight());
    setSize (right + 31, m_close->getBottom() + 30);

    // The boxes show the loop as stored, in the form shown: a stored pace is the speed box
    // when the watch shows speed. The watch model reads the loop, so a damaged entry ticks
    // nothing. An empty loop leaves every box ticked.
    const auto loopText = device ? device->getAttributeAsString (Keys::workoutLoop, {}) : juce::String();
    if (loopText.isNotEmpty() && watch != nullptr)
    {
        const auto loop = watch->getWorkoutLoop();
        for (auto* box : m_statBoxes)
            box->setToggleState (false, juce::dontSendNotification);
        // Codes here are in the stored form. With the speed display on, a stored pace code becomes
        // the speed code and the box with that tag is ticked; a code without a box is passed over.
        for (int code = 0; code < WatchStatSettings::workoutLoopSize; ++code)
        {
            if (! loop[(size_t) code])
                continue;
            const auto shown = juce::String (KestrowCustomizeTab::toDisplayedStat (code, &*device));
            for (auto* box : m_statBoxes)
                if (box->getTag() == shown)
                    box->setToggleState (true, juce::dontSendNotification);
        }
    }
}

EditStatsDialog::~EditStatsDialog()
{
    // The boxes go before the dialog that listens to them.
    removeAllChildren();
    m_children.clear();
}

juce::Button& EditStatsDialog::getCloseButton() noexcept { return *m_close; }

VornCheckBoxButton* EditStatsDialog::addStatCheckBox (const juce::String& text, int x, int y, const juce::String& key)
{
    auto* box = new VornCheckBoxButton (&m_tab.getTheme(), text, true, key);
    // m_children owns the box; the pointers in m_statBoxes and m_autoLoop only refer to it.
    m_children.add (box);
    box->setWantsKeyboardFocus (false);
    box->setTopLeftPosition (x, y);
    box->addListener (this);
    addAndMakeVisible (box);
    return box;
}

void EditStatsDialog::buttonClicked (juce::Button* button)
{
    if (button == m_close)
    {
        setVisible (false);
        // The try-it bubble is a child of the body around the tab, so hiding this bubble does not
        // take it along.
        auto& tryIt = m_tab.getTryItDialog();
        if (auto* parent = tryIt.getParentComponent())
            parent->removeChildComponent (&tryIt);
    }
    else if (button == m_autoLoop)
    {
        if (const auto device = getScreenHost().getAttachedDevice())
            device->setAttributeFromBoolean (Keys::workoutLoopAuto, m_autoLoop->getToggleState());
    }
    else if (auto* box = dynamic_cast<VornCheckBoxButton*> (button); box != nullptr && m_statBoxes.contains (box))
        statClicked (*box);
}

void EditStatsDialog::statClicked (VornCheckBoxButton& box)
{
    // The clicked box has already toggled, so no tick here means the click removed the last one.
    const bool anyTicked = std::any_of (m_statBoxes.begin(), m_statBoxes.end(), [] (auto* b) { return b->getToggleState(); });
    if (! anyTicked)
    {
        // The loop must keep one stat: the last one stays ticked.
        Platform::ringBell();
        box.setToggleState (true, juce::dontSendNotification);
        return;
    }
    const auto device = getScreenHost().getAttachedDevice();
    auto* watch = device != nullptr ? WatchStatSettings::of (*device) : nullptr;
    if (watch == nullptr)
        return;
    // The loop is built anew from the boxes rather than one entry flipped, so a stat without a box
    // comes out false, heart rate excepted below.
    WatchStatSettings::WorkoutLoop loop {};
    for (auto* b : m_statBoxes)
    {
        if (! b->getToggleState())
            continue;
        // Back from the shown to the stored form: a ticked speed box sets the pace entry. The
        // range check keeps a code outside the loop from indexing past it.
        const int code = KestrowCustomizeTab::toPaceStat (b->getTag().getIntValue());
        if (code >= 0 && code < WatchStatSettings::workoutLoopSize)
            loop[(size_t) code] = true;
    }
    // Without a sensor the heart-rate box is not offered, but the watch keeps the stat.
    if (! KestrowCustomizeTab::hasHeartRateSensor())
        loop[KestrowCustomizeTab::heartRate] = true;
    watch->setWorkoutLoop (loop);

    // The flags are read after the loop is stored. If the preview stood on a stat just removed, it
    // steps forward to the next one offered: from row 5 with just row 4 left, it wraps round to
    // row 4.
    const auto rows = m_tab.getPreviewFlags();
    if (! rows[(size_t) m_tab.getPreviewRow()])
        m_tab.stepPreview (rows, true);
}
} // namespace Linkora
