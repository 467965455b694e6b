/*
 * Builds the greeting box over its base's picture and decides, from attributes kept on the
 * charger, whether it is due. The check and the marking share no state in the box: both are
 * static, read the charger's ready bits and use the same "seen-first-use" key for each bay. A
 * caller asks shouldGreet first and calls markGreeted after the greeting; without the second call
 * the same pucks would qualify again.
 */
#include "ZylWelcomeBox.h"

#include "ChargerScreens.h"
#include "core/ConfigFile.h"
#include "core/Language.h"
#include "core/ProcessConstants.h"
#include "core/Log.h"
#include "core/VornLocale.h"
#include "devices/DeviceConfigQueries.h"
#include "ui/toolkit/SkinPainting.h"
#include "ui/toolkit/ThemeFonts.h"

namespace Linkora
{
static constexpr const char* kLogSource = "MainWindow";

namespace
{
/** Bits 0 to 2 of the status: the greeting counts a third bay too, should a charger have one. */
constexpr int statusBays = 3;

/** The configuration names sensor firmware the pucks are to get. */
bool sensorFirmwareWaits (Device& charger)
{
    // Without a configuration nothing can be waiting, so the greeting is not held back.
    if (! ConfigFile::exists())
        return false;
    juce::Array<FirmwareImageEntry> images;
    const int status = ConfigFile::getInstance()->getFirmwareUpdateStatus (DeviceConfigQueries (&charger), &images,
                                                                           VornLocale::getLocaleName(), nullptr, nullptr);
    // The image list counts only under these two statuses; under another one, even a listed sensor
    // image does not delay the greeting.
    if (status != 1 && status != 2)
        return false;
    for (const auto& image : images)
        if (image.imageType == "sensor")
            return true;
    return false;
}

void styleLabel (juce::Label& label, const juce::String& text, const juce::Font& font)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (font);
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setJustificationType (juce::Justification::centred);
    // The labels are only two pixels taller than their font, so the default border would take room
    // the text needs.
    label.setBorderSize ({});
}
} // namespace

ZylWelcomeBox::ZylWelcomeBox (juce::Component* owner)
    : ImageModalBox (skinImage ("zyl_welcome_png"), translate ("ButtonText::OK"), owner)
{
    setName (applicationName);  // its window carries the program's name, as every box's does
    const auto headerFont = ThemeFonts::getFont (11, false, 30.0f);
    styleLabel (m_header, translate ("ZylpodImprint-charging::heading"), headerFont);
    const int headerHeight = juce::roundToInt (headerFont.getHeight()) + 2;
    // The heading's bottom edge stays at 80 whatever the font: a height of 30 gives a label 32
    // high with its top at 48.
    m_header.setBounds (1, 80 - headerHeight, getWidth(), headerHeight);
    addAndMakeVisible (m_header);

    const auto bodyFont = ThemeFonts::getFont (8, false, 18.0f);
    styleLabel (m_body, translate ("ZylpodImprint-charging::body-user"), bodyFont);
    m_body.setBounds (1, getHeight() - 110, getWidth() - 2, juce::roundToInt (bodyFont.getHeight()) + 2);
    addAndMakeVisible (m_body);
    // A virtual call made while the base is constructed cannot reach this class's resized(), so OK
    // gets its centred place here.
    resized();
}

ZylWelcomeBox::~ZylWelcomeBox() = default;

bool ZylWelcomeBox::shouldGreet (Device& charger)
{
    if (sensorFirmwareWaits (charger))
    {
        LK_LOG (LogInfo, "No ZYL Welcome Splash Screen because firmware is not up to date\n");
        return false;
    }
    LK_LOG (LogInfo, "Checking ZYL sensors for 'seen Welcome Splash Screen'...\n");
    const auto ready = ChargerScreens::readyField (&charger);
    int readyCount = 0, seen = 0;
    for (int bay = 0; bay < statusBays; ++bay)
    {
        if ((ready & ChargerScreens::bayMask (bay)) == 0)
            continue;
        ++readyCount;
        // An attribute that is not there reads as false, so a new puck counts as not greeted.
        if (charger.getAttributeAsBoolean (ChargerScreens::puckKey (bay, "seen-first-use").toRawUTF8(), false))
            ++seen;
    }
    LK_LOG (LogInfo, "   Found %d ready sensors, %d have seen the screen\n", readyCount, seen);
    // One greeted puck is enough to stop the box: with two ready and one seen, the result is
    // false. With none ready it is false too.
    return readyCount > 0 && seen == 0;
}

void ZylWelcomeBox::markGreeted (Device& charger)
{
    // The ready bits are read afresh, so the pucks marked are those ready at this moment, which
    // may differ from those shouldGreet counted.
    const auto ready = ChargerScreens::readyField (&charger);
    for (int bay = 0; bay < statusBays; ++bay)
        if ((ready & ChargerScreens::bayMask (bay)) != 0)
            charger.setAttributeFromBoolean (ChargerScreens::puckKey (bay, "seen-first-use").toRawUTF8(), true);
}

void ZylWelcomeBox::resized()
{
    // The base goes first because its layout would otherwise overwrite the position set below.
    ImageModalBox::resized();
    // OK sits centred under the text rather than at the right.
    if (auto* ok = getRightButton())
        ok->setTopLeftPosition ((getWidth() - ok->getWidth()) / 2, getHeight() - getButtonBottomMargin() - ok->getHeight());
}
} // namespace Linkora
