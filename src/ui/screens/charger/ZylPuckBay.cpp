/*
 * Lays out one bay and switches it between its empty and its occupied look. The constructor places
 * both looks on top of each other and leaves the occupied one hidden; setBattery then shows one or
 * the other and refreshes the charge. The last charge and picture index are remembered, so
 * repeated polls with the same value cost nothing.
 */
#include "ZylPuckBay.h"

#include "core/Language.h"
#include "ui/toolkit/SkinPainting.h"
#include "ui/toolkit/ThemeFonts.h"
#include "ui/toolkit/VornLookAndFeel.h"

namespace Linkora
{
namespace
{
// Distances in pixels: labelGap lies between the charger's picture and what stands beside it,
// percentGap between the battery and its percentage.
constexpr int labelGap = 29, percentGap = 12, labelTop = 35;
const juce::Point<int> puckPlace { 323, 8 };

/** A left-aligned grey label exactly as large as its text. */
void styleLabel (juce::Label& label)
{
    const auto font = ThemeFonts::getFont (8, false, 15.0f);
    label.setFont (font);
    label.setColour (juce::Label::textColourId, VornLookAndFeel::colourTextGrey);
    label.setJustificationType (juce::Justification::centredLeft);
    label.setBorderSize ({});
    // Rounded up so that a fraction of a pixel cuts nothing off: a width of 41.2 becomes 42. The
    // label's text must be set before this measures it.
    label.setSize (juce::roundToInt (std::ceil (font.getStringWidthFloat (label.getText()))), juce::roundToInt (std::ceil (font.getHeight())));
}
} // namespace

const juce::Array<juce::Image>& ZylPuckBay::batteryImages()
{
    // Loaded on the first call and shared by the bays; the order must match batteryImageIndex.
    static const juce::Array<juce::Image> images = [] {
        juce::Array<juce::Image> list;
        for (const char* name : { "battery1_png", "battery2_png", "battery3_png", "battery4_png", "battery5_png" })
            list.add (skinImage (name));
        return list;
    }();
    return images;
}

ZylPuckBay::ZylPuckBay (int bayIndex) : m_bayIndex (bayIndex)
{
    setName ("bay" + juce::String (bayIndex));
    // Each bay has a picture of its own: the digit names the bay, 1 for bay 0.
    m_charger.setImage (bayIndex == 0 ? "zyl_charger01_png" : "zyl_charger02_png");
    m_charger.setTopLeftPosition (0, 0);
    addAndMakeVisible (m_charger);
    // Read after the picture is set, because the texts and the battery are placed from this width.
    const int width = m_charger.getWidth();

    m_insert.setText (translate ("MainWindow::insert-sensor"), juce::dontSendNotification);
    styleLabel (m_insert);
    m_insert.setTopLeftPosition (width + labelGap, labelTop);
    addAndMakeVisible (m_insert);

    m_battery.setImageObject (batteryImages()[0]);
    m_battery.setTopLeftPosition (width + labelGap, labelTop);
    // Added hidden, like the percentage and the puck, to match m_present starting as false.
    addChildComponent (m_battery);

    // The label still holds "100%" from its initialiser, so its size has room for three digits;
    // setBattery changes the text but not the size.
    styleLabel (m_percent);
    m_percent.setTopLeftPosition (width + labelGap + m_battery.getWidth() + percentGap, labelTop);
    addChildComponent (m_percent);

    m_puck.setAlwaysOnTop (true);
    m_puck.setTopLeftPosition (puckPlace);
    addChildComponent (m_puck);

    // The bay reaches over the puck as well as the texts: a child outside its parent is cut
    // away, and a long translation of the text must not hide the puck either.
    const int right = juce::jmax (m_percent.getRight(), m_insert.getRight(), m_puck.getRight());
    setSize (right, juce::jmax (m_charger.getHeight(), m_puck.getBottom()));
}

ZylPuckBay::~ZylPuckBay() = default;

// The limits belong to the higher picture: 19 gives 0, 20 gives 1, 60 gives 2, 80 gives 3 and 100
// gives 4. The LED has no step at 80, so pictures 2 and 3 both go with its green pulse.
int ZylPuckBay::batteryImageIndex (int percent) noexcept
{
    if (percent < 20)
        return 0;
    if (percent < 60)
        return 1;
    if (percent < 80)
        return 2;
    if (percent < 100)
        return 3;
    return 4;
}

void ZylPuckBay::setBattery (const int* percent)
{
    if (percent == nullptr)
    {
        // An empty bay that is reported empty again needs no work.
        if (! m_present)
            return;
        // Forgotten so that a puck coming back with the same charge is drawn anew instead of being
        // taken as unchanged.
        m_lastBattery = -1;
        m_lastImageIndex = -1;
        m_puck.setVisible (false);
        if (m_puck.getDisplayState() != ZylSensor::idle)
            m_puck.goIdle();
        m_battery.setVisible (false);
        m_percent.setVisible (false);
        m_insert.setVisible (true);
        m_present = false;
        return;
    }

    // Arrival: the looks are swapped once here, then the code below fills in the charge.
    if (! m_present)
    {
        m_lastBattery = -1;
        m_lastImageIndex = -1;
        m_puck.setVisible (true);
        if (m_puck.getDisplayState() != ZylSensor::charging)
            m_puck.startCharging();
        m_battery.setVisible (true);
        m_percent.setVisible (true);
        m_insert.setVisible (false);
        m_present = true;
    }
    if (*percent == m_lastBattery)
        return;
    m_lastBattery = *percent;
    m_puck.setBattery (juce::jlimit (0, 100, *percent));
    // The label shows what the puck said, even above 100; the widget takes it within 0..100.
    m_percent.setText (juce::String (*percent) + "%", juce::dontSendNotification);
    const int index = batteryImageIndex (*percent);
    // The picture changes less often than the number: from 45 to 50 the index stays 1 and the
    // label alone changes, while 60 brings index 2 and a new picture.
    if (index != m_lastImageIndex)
    {
        m_lastImageIndex = index;
        m_battery.setImageObject (batteryImages()[index]);
        m_battery.repaint();
    }
}
} // namespace Linkora
