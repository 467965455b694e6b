/*
 * Builds a modal box about one puck and makes the drawn LED and the charger's real pucks show
 * which one is meant. The constructor sends the identify requests, lays out the text beside the
 * picture and starts the poller; after that, sensorStatus decides whether the box may stay open. A
 * puck that is no longer ready and Alt+F4 both end in close(), and the destructor stops polling
 * before it ends the blinking.
 */
#include "ZylSensorInfoBox.h"

#include "ChargerScreens.h"
#include "core/Language.h"
#include "core/ProcessConstants.h"
#include "core/Log.h"
#include "core/ResultCodes.h"
#include "ui/screens/ScreenHost.h"
#include "ui/toolkit/ThemeFonts.h"
#include "ui/toolkit/VornLookAndFeel.h"

namespace Linkora
{
static constexpr const char* kLogSource = "ZylSensorInfoBox";

namespace
{
constexpr int puckX = 30, puckY = 37, labelGap = 28, bottomRoom = 63;

void styleLine (juce::Label& label, const juce::String& text, const juce::Font& font, int x, int y, int width)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (font);
    label.setColour (juce::Label::textColourId, VornLookAndFeel::colourTextGrey);
    label.setJustificationType (juce::Justification::topLeft);
    label.setBorderSize ({});
    // Rounded up to whole pixels: a font 16.2 high gets 17, so its lowest pixels are not cut off.
    label.setBounds (x, y, width, juce::roundToInt (std::ceil (font.getHeight())));
}
} // namespace

// bayIndex counts from 0 and becomes one bit for the test in sensorStatus: bay 0 gives mask 1, bay
// 1 gives mask 2.
ZylSensorInfoBox::ZylSensorInfoBox (juce::Component* owner, int bayIndex, const juce::String& version, const juce::String& serial)
    : ModalBox ({}, {}, translate ("ButtonText::OK"), owner, true),
      m_bayMask ((juce::uint8) (1u << bayIndex)),
      m_bayIndex (bayIndex)
{
    setName (applicationName);  // its window carries the program's name, as every box's does
    // The width must be set before the lines are laid out, because theirs comes from getWidth().
    // The height is provisional and is replaced once the serial line has its place.
    setSize (500, defaultHeight);

    m_puck.setTopLeftPosition (puckX, puckY);
    addAndMakeVisible (m_puck);
    if (m_puck.getDisplayState() != ZylSensor::identify)
        m_puck.startIdentify();
    // The box's own puck blinks; the other one stays dark, so there is no doubt which is meant.
    const auto device = getScreenHost().getAttachedDevice();
    if (ChargerScreens::asCharger (device.get()) != nullptr)
    {
        const auto ready = ChargerScreens::readyField (device.get());
        for (int bay = 0; bay < 2; ++bay)
            if ((ready & ChargerScreens::bayMask (bay)) != 0)
                setIdentify (*device, bay, bay == bayIndex ? identifyBlink : identifyOff);
    }

    const auto& titleFont = *ThemeFonts::shared (ThemeFonts::Shared::gothamBook22);
    const auto& textFont = *ThemeFonts::shared (ThemeFonts::Shared::gothamBook14b);
    // The text starts right of the picture: with a picture 100 wide, x is 30 + 100 + 28 = 158.
    const int x = m_puck.getRight() + labelGap;
    const int width = getWidth() - x - sideMargin;
    int y = m_puck.getY();
    styleLine (m_title, translate ("ZylSensorInfo::title"), titleFont, x, y, width);
    y = m_title.getBottom() + 4;
    styleLine (m_firmware, fillPlaceholders (translate ("ZylSensorInfo::firmware %s"), { version }), textFont, x, y, width);
    y = m_firmware.getBottom() + 2;
    styleLine (m_serial, fillPlaceholders (translate ("ZylSensorInfo::serial %s"), { serial }), textFont, x, y, width);
    for (auto* label : { &m_title, &m_firmware, &m_serial })
        addAndMakeVisible (*label);

    // The serial line ends bottomRoom above the bottom edge; the taller puck picture keeps a
    // margin under it too.
    setSize (getWidth(), juce::jmax (m_serial.getBottom() + bottomRoom, m_puck.getBottom() + puckY / 2));
    addKeyListener (this);

    m_poller.addListener (this);
    if (! m_poller.isTimerRunning())
    {
        // A JUCE timer first fires after a full period, so one poll is made by hand. The listener
        // is added before it so that this poll can already reach sensorStatus.
        m_poller.timerCallback();
        m_poller.startTimer (pollPeriodMs);
    }
}

ZylSensorInfoBox::~ZylSensorInfoBox()
{
    m_poller.stopTimer();
    m_poller.removeListener (this);
    removeKeyListener (this);
    // The pucks stop blinking when the box goes.
    const auto device = getScreenHost().getAttachedDevice();
    if (ChargerScreens::asCharger (device.get()) != nullptr)
    {
        // Read afresh, because a puck may have come or gone since the box opened.
        const auto ready = ChargerScreens::readyField (device.get());
        for (int bay = 0; bay < 2; ++bay)
            if ((ready & ChargerScreens::bayMask (bay)) != 0)
                setIdentify (*device, bay, identifyStop);
    }
}

void ZylSensorInfoBox::setIdentify (Device& device, int bayIndex, int mode)
{
    const char* value = mode == identifyBlink ? "identify" : mode == identifyStop ? "identify_stop" : mode == identifyOff ? "identify_off" : nullptr;
    if (value == nullptr)
        return;
    LK_LOG (LogDebug, "sensor %d: %s\n", bayIndex + 1, value);
    // The temporary key string lives until the end of this statement, and its raw pointer is good
    // no longer than that.
    device.setAttributeFromString (ChargerScreens::puckKey (bayIndex, "identify").toRawUTF8(), value);
}

void ZylSensorInfoBox::close (int result)
{
    // The false also accepts a box that is modal beneath another one. Once the box has ended, a
    // further call does nothing.
    if (isCurrentlyModal (false))
        exitModalState (result);
}

// Only the box's own bay counts: for bay 1 (mask 2), ready = 3 keeps the box open and ready = 1
// closes it.
void ZylSensorInfoBox::sensorStatus (unsigned int /*docked*/, unsigned int ready)
{
    const auto device = getScreenHost().getAttachedDevice();
    if (ChargerScreens::asCharger (device.get()) == nullptr || (ready & m_bayMask) == 0)
        close (ModalResult::rightmostButton);
}

bool ZylSensorInfoBox::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (key.getKeyCode() != juce::KeyPress::F4Key)
        return false;
    const auto modifiers = key.getModifiers();
    if (modifiers.isAltDown() && ! modifiers.isShiftDown() && ! modifiers.isCtrlDown())
        close (ModalResult::rightmostButton);
    // Every F4 press is consumed, even when its modifiers do not close the box.
    return true;
}
} // namespace Linkora
