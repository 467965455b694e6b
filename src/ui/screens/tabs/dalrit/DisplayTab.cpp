/*
 * Keeps six check boxes, the unit's stored loop text and a small preview in step. The ticks are
 * read from the attached unit in deviceReady() and the whole loop is written back after an
 * accepted click on a box. One metric number, 0 to 5, indexes the table, the boxes and both image
 * arrays and is also what the stored text holds, so reordering the metrics would change what
 * stored loops mean. For the preview, showNextMetric() picks the next box that is ticked and
 * visible, shows its label and starts the timer, whose callback swaps in the value image and
 * stops.
 */
#include "DisplayTab.h"
#include "ScreenPlaces.h"

#include "core/Language.h"
#include "core/Log.h"
#include "core/ResourceRegistry.h"
#include "devices/AttributeKeys.h"
#include "ui/screens/ScreenHost.h"
#include "ui/toolkit/ImageComponent.h"
#include "ui/toolkit/SkinnedButtons.h"
#include "ui/toolkit/ToggleButtons.h"
#include "ui/toolkit/VornFonts.h"
#include "ui/toolkit/VornTheme.h"

namespace Linkora
{
static constexpr const char* kLogSource = "DisplayTab";

namespace
{
// One row per metric, its position being the metric's number. The key names the check box and the
// log line; the two images are the preview's first and second picture.
struct Metric
{
    const char* textKey;
    const char* labelImage;
    const char* valueImage;
};

// The distance label depends on the unit's units (updateUnitsImage); the miles one stands here.
const Metric metrics[DisplayTab::metricCount] = {
    { "DisplayTab::distance", "display_mile_png", "display_mile_329_png" },
    { "DisplayTab::pace", "display_pace_png", "display_pace_758_png" },
    { "DisplayTab::chronograph", "display_chrn_png", "display_chrn_2205_png" },
    { "DisplayTab::heart-rate", "display_bpm_png", "display_bpm135_png" },
    { "DisplayTab::calories", "display_cal_png", "display_cal215_png" },
    { "DisplayTab::time", "display_time_png", "display_1200_png" },
};
constexpr const char* kilometresLabelImage = "display_km_png";

constexpr int columnX = 46;
constexpr int boxGap = 9;

// A missing resource gives a null image, which Display::paint() skips, so the preview stays blank
// instead of failing.
juce::Image loadImage (const char* name)
{
    return hasResource (name) ? getResourceImage (name) : juce::Image();
}
} // namespace

//==============================================================================
void DisplayTab::Display::show (const juce::Image* image)
{
    // Only the pointer is kept, so the image must outlive its showing. The tab passes elements of
    // its own member arrays, whose addresses stay the same.
    m_image = image;
    repaint();
}

void DisplayTab::Display::paint (juce::Graphics& g)
{
    if (m_image != nullptr && m_image->isValid())
        g.drawImageAt (*m_image, 0, 0);
}

//==============================================================================
DisplayTab::DisplayTab (const VornTheme* theme) : LinkoraTab (theme, tabName)
{
    const int width = getWidth();
    const auto titleText = translate ("DisplayTab::customize-run-loop");
    juce::Font titleFont = *getTheme().getTitleFont();
    VornFonts::shrinkToFit (titleFont, titleText, 0.0f, (float) (width - 44), 3.0f);
    m_title = addLabel ("title", titleText, titleFont, getTheme().getTitleColour());
    m_title->setTopLeftPosition (46, 54);

    for (int i = 0; i < metricCount; ++i)
    {
        m_boxes[(size_t) i] = addCheckBox (translate (metrics[i].textKey), false, juce::String (i));
        m_labelImages[(size_t) i] = loadImage (metrics[i].labelImage);
        m_valueImages[(size_t) i] = loadImage (metrics[i].valueImage);
    }
    // Kept aside because updateUnitsImage() overwrites label 0 and needs this one to go back to
    // miles.
    m_milesImage = m_labelImages[0];
    m_kilometresImage = loadImage (kilometresLabelImage);

    m_picture = std::make_unique<ImageComponent> (loadImage ("dalrit_rendering_png"));
    m_picture->setTopLeftPosition (width - m_picture->getWidth() - 46, m_title->getBottom() + 4);
    // The picture itself lets clicks through to what lies behind it.
    m_picture->setInterceptsMouseClicks (false, true);
    addAndMakeVisible (*m_picture);
    m_boxesTop = m_title->getBottom() + 22;

    m_display = std::make_unique<Display>();
    // The offsets place the preview over the picture, so the picture must be positioned first. The
    // size is that of the miles label; a larger image would be clipped, as painting starts at the
    // top left.
    m_display->setBounds (m_picture->getX() + 112, m_picture->getY() + 114, m_milesImage.getWidth(), m_milesImage.getHeight());
    m_display->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*m_display);
    m_display->toFront (false);

    m_toggle = std::make_unique<VornSmallButton> (translate ("DisplayTab::TOGGLE"));
    m_toggle->setTopLeftPosition (m_picture->getX() + 108, m_picture->getBottom() - 60);
    m_toggle->setAlwaysOnTop (true);
    m_toggle->addListener (this);
    addAndMakeVisible (*m_toggle);

    m_arrow = std::make_unique<ImageComponent> (loadImage ("toggle_arrow_png"));
    m_arrow->setTopLeftPosition (m_toggle->getX() + (m_toggle->getWidth() - m_arrow->getWidth()) / 2,
                                 m_toggle->getY() - m_arrow->getHeight() + 2);
    m_arrow->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*m_arrow);

    layoutBoxes();
}

DisplayTab::~DisplayTab()
{
    // The Timer base is destroyed after the members, and its callback uses m_display, so the timer
    // ends here while they still exist.
    stopTimer();
}

juce::Button& DisplayTab::getToggleButton() const { return *m_toggle; }
const juce::Image* DisplayTab::getPreviewImage() const { return m_display->getImage(); }
const juce::Image& DisplayTab::getLabelImage (int metric) const { return m_labelImages[(size_t) metric]; }
const juce::Image& DisplayTab::getValueImage (int metric) const { return m_valueImages[(size_t) metric]; }

//==============================================================================
juce::String DisplayTab::loopText (const std::array<bool, metricCount>& chosen)
{
    // With metrics 0, 3 and 5 chosen the text is "0,3,5"; with none it is empty.
    juce::StringArray numbers;
    for (int i = 0; i < metricCount; ++i)
        if (chosen[(size_t) i])
            numbers.add (juce::String (i));
    return numbers.joinIntoString (",");
}

std::array<bool, DisplayTab::metricCount> DisplayTab::parseLoop (const juce::String& text)
{
    std::array<bool, metricCount> chosen {};
    // Tokens must match a number exactly, so "03" or " 3" chooses nothing. Order and repeats are
    // lost: "5,1,1" gives the same choice as "1,5", and is written back in that rising order.
    for (const auto& token : juce::StringArray::fromTokens (text, ",", {}))
        for (int i = 0; i < metricCount; ++i)
            if (token == juce::String (i))
                chosen[(size_t) i] = true;
    return chosen;
}

bool DisplayTab::isShownAndTicked (int metric) const
{
    // The current metric is -1 until one has been picked, and this turns that into a plain no
    // before the array is indexed.
    if (! juce::isPositiveAndBelow (metric, metricCount))
        return false;
    const auto* box = m_boxes[(size_t) metric];
    return box->getToggleState() && box->isVisible();
}

void DisplayTab::layoutBoxes()
{
    int y = m_boxesTop;
    for (auto* box : m_boxes)
    {
        // A hidden box takes no room, so the ones below close up. The test is the box's own flag,
        // which also holds while the tab itself is off the screen.
        if (! box->isVisible())
            continue;
        box->setTopLeftPosition (columnX, y);
        y = box->getBottom() + boxGap;
    }
}

void DisplayTab::deviceReady()
{
    // Cleared before the device check, so no ticks of an earlier unit remain when none is
    // attached. The ticks are set silently here and below, since a notification would reach
    // buttonClicked() and write the loop back.
    for (auto* box : m_boxes)
        box->setToggleState (false, juce::dontSendNotification);
    const auto device = getScreenHost().getAttachedDevice();
    if (device == nullptr)
        return;

    const auto chosen = parseLoop (device->getAttributeAsString (Keys::workoutLoopSetting));
    for (int i = 0; i < metricCount; ++i)
        m_boxes[(size_t) i]->setToggleState (chosen[(size_t) i], juce::dontSendNotification);
    // Only the visibility changes; the box keeps its tick, which is why the preview asks for both.
    m_boxes[heartRate]->setVisible (device->getAttributeAsUInteger (Keys::linkedSensorCount, 0) != 0);
    layoutBoxes();
    updateUnitsImage();

    if (! isShownAndTicked (m_current))
    {
        // Starting from the last metric makes the search begin at the first: (5 + 1 + 6) % 6 is 0.
        // A current metric that is still chosen and visible is left as it is.
        m_current = timeOfDay;
        showNextMetric();
    }
}

void DisplayTab::enter()
{
    updateUnitsImage();
}

void DisplayTab::visibilityChanged()
{
    // This callback also runs when the tab is hidden, and then there are no places to report.
    if (isShowing())
        ScreenPlaces::log ("display tab", { { "toggle", m_toggle.get() }, { "distance", m_boxes[0] }, { "pace", m_boxes[1] },
                                            { "chronograph", m_boxes[2] }, { "heart-rate", m_boxes[3] },
                                            { "calories", m_boxes[4] }, { "time", m_boxes[5] },
                                            { "preview", m_display.get() } });
}

void DisplayTab::updateUnitsImage()
{
    const auto device = getScreenHost().getAttachedDevice();
    if (device == nullptr)
        return;
    const bool metric = device->getAttributeAsBoolean (Keys::displayMetric, false);
    // Assigned into the same array element, so a pointer the preview already holds to label 0
    // stays valid.
    m_labelImages[0] = metric ? m_kilometresImage : m_milesImage;
}

void DisplayTab::showNextMetric()
{
    int next = m_current;
    for (int step = 1; step <= metricCount; ++step)
    {
        // Walks round the ring from the current metric: with 1 current and 1 and 4 ticked, it
        // tries 2 and 3 and stops at 4. From -1 it starts at 0. Coming back to the current metric
        // ends the search, so a sole choice is shown again, and the current one also stays when
        // nothing is found.
        const int candidate = (m_current + step + metricCount) % metricCount;
        if (candidate == m_current)
            break;
        if (isShownAndTicked (candidate))
        {
            next = candidate;
            break;
        }
    }
    m_current = next;
    m_display->show (juce::isPositiveAndBelow (m_current, metricCount) ? &m_labelImages[(size_t) m_current] : nullptr);
    logPreview ("label");
    // Starting a running timer begins its interval again, so with quick clicks each new label gets
    // its full time.
    startTimer (labelMs);
}

void DisplayTab::timerCallback()
{
    m_display->show (juce::isPositiveAndBelow (m_current, metricCount) ? &m_valueImages[(size_t) m_current] : nullptr);
    logPreview ("value");
    // A JUCE timer repeats until stopped; the value then stays until the next metric is shown.
    stopTimer();
}

void DisplayTab::logPreview (const char* what) const
{
    // A walk through the running program waits for each step of the preview by this line: its
    // label's second can pass between two looks at the screen of a busy machine.
    LK_LOG (LogDebug, "display preview: %s of %s\n", what,
            juce::isPositiveAndBelow (m_current, metricCount) ? metrics[m_current].textKey : "nothing");
}

void DisplayTab::buttonClicked (juce::Button* button)
{
    if (button == m_toggle.get())
    {
        showNextMetric();
        return;
    }
    auto* clicked = dynamic_cast<VornCheckBoxButton*> (button);
    if (clicked == nullptr)
        return;

    // The clicked box has already changed its state here. Hidden boxes do not count: with only
    // distance and a hidden heart rate ticked, unticking distance is refused.
    bool anyChosen = false;
    for (int i = 0; i < metricCount; ++i)
        anyChosen = anyChosen || isShownAndTicked (i);
    if (! anyChosen)
    {
        getLookAndFeel().playAlertSound();
        // Puts the tick back silently, so the refused click leads to no second call, and the
        // return leaves the unit's loop untouched.
        clicked->setToggleState (true, juce::dontSendNotification);
        return;
    }

    if (const auto device = getScreenHost().getAttachedDevice())
    {
        // A heart-rate metric the unit cannot show now stays in its loop for when it can.
        if (! m_boxes[heartRate]->isVisible())
            m_boxes[heartRate]->setToggleState (true, juce::dontSendNotification);
        std::array<bool, metricCount> chosen {};
        for (int i = 0; i < metricCount; ++i)
            chosen[(size_t) i] = m_boxes[(size_t) i]->getToggleState();
        device->setAttributeFromString (Keys::workoutLoopSetting, loopText (chosen));
    }
    // Moves the preview on only if its metric was just unticked; a change to another box leaves it
    // alone.
    if (! isShownAndTicked (m_current))
        showNextMetric();
}
} // namespace Linkora
