/*
 * Builds the box for an alert from a kind or an error number. The two shorter entry points lead to
 * showAlert, which reads the device's facts, lets makeAlertContent choose wording and buttons,
 * formats the text and then picks one of three box classes. The sensor reset and the interrupted
 * update have their own classes and return early, so the later steps, such as error logging and
 * the help query, concern the general box alone.
 */
#include "AlertFactory.h"
#include "FirmwareUpdateInterruptedBox.h"
#include "VornAlertBox.h"
#include "core/ConfigFile.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/VornLocale.h"
#include "devices/DeviceConfigQueries.h"
#include "devices/TorvaneDevice.h"
#include "ui/screens/ScreenHost.h"
#include "ui/screens/charger/ZylAlertBox.h"

namespace Linkora
{
static constexpr const char* kLogSource = "AlertBox";

namespace
{
/** The firmware update status a required update answers. */
constexpr int firmwareUpdateRequired = 2;
} // namespace

AlertDeviceFacts getAlertDeviceFacts (Device* device)
{
    AlertDeviceFacts facts;
    if (device == nullptr)
        return facts;
    facts.present = true;
    facts.serialNumber = device->getSerialNumber();
    // Without a configuration (the configuration error itself) the device has no proper name.
    if (ConfigFile::exists())
    {
        const DeviceConfigQueries queries (device);
        auto* config = ConfigFile::getInstance();
        facts.properName = config->getProperName (queries, VornLocale::getLocaleName());
        facts.firmwareUpdateRequired
            = config->getFirmwareUpdateStatus (queries, nullptr, VornLocale::getLocaleName(), nullptr, nullptr) == firmwareUpdateRequired;
    }
    // Stays outside the configuration test because it asks the device itself: this fact decides
    // between OK and QUIT for a hardware fault, with or without a configuration.
    if (auto band = TorvaneDevice::fromDevice (device))
        facts.bandWithAccelerometer = band->isTorvane() && band->isAccelPresent();
    return facts;
}

VornAlertBox* showAlert (int kind, Device* device, int errorNumber, int pluginCode)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const bool softwareUpdateOptional = DeviceConfigQueries::getSoftwareUpdateInfo() == 1;
    const auto content = makeAlertContent (kind, getAlertDeviceFacts (device), { errorNumber, pluginCode }, softwareUpdateOptional);
    const auto text = formatAlertText (content);
    auto* owner = getScreenHost().getBoxOwner();

    if (kind == (int) AlertKind::ResetSensors)
    {
        // The charger's question speaks of both sensors or of one, as the pucks in it are ready.
        auto* box = new ZylAlertBox (owner, text, translate ("AlertBox::ResetSensor"), translate ("ButtonText::CANCEL"),
                                     translate ("ButtonText::RESET"), true);
        // The captions passed above are spelled out and not taken from content, so a change of
        // button keys in makeAlertContent must be repeated there, or the log would name other
        // buttons than the box was given.
        box->setLogKeys (content.textKey, { content.rightmostButtonKey, content.otherButtonKey });
        box->setReturnKeyAnswers (! content.destructive);
        return box;
    }
    if (kind == (int) AlertKind::FirmwareUpdateInterrupted)
    {
        auto* box = new FirmwareUpdateInterruptedBox (owner, text);
        box->setLogKeys (content.textKey, { content.rightmostButtonKey });
        return box;
    }

    // Reads content.error because makeAlertContent may have replaced the pair: kind 4 with no
    // device and error number -1 logs sub-code 99. A sub-code of -1 means none, and nothing is
    // logged.
    if (content.error.subCode != -1)
        LK_LOG (LogError, "Notifying user of Error #%d-%d\n", content.error.code, content.error.subCode);

    const juce::String other = content.otherButtonKey.isNotEmpty() ? translate (content.otherButtonKey.toRawUTF8()) : juce::String();
    auto* box = new VornAlertBox (owner, device, text, other, translate (content.rightmostButtonKey.toRawUTF8()), content.error,
                                  content.closeOnDeviceChange);
    // The rightmost key goes first, the same order as for the sensor box.
    juce::StringArray buttons { content.rightmostButtonKey };
    if (content.otherButtonKey.isNotEmpty())
        buttons.add (content.otherButtonKey);
    box->setLogKeys (content.textKey, buttons);
    box->setReturnKeyAnswers (! content.destructive);
    if (content.helpQuery.isNotEmpty())
        box->setHelpQuery (content.helpQuery);
    return box;
}

VornAlertBox* showDeviceAlert (int kind, Device* device) { return showAlert (kind, device, -1, -1); }

VornAlertBox* showErrorAlert (LinkoraError error, Device* device)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto kind = alertKindForError (error.code);
    if (! kind)
    {
        LK_LOG (LogError, "no alert for error #%d-%d\n", error.code, error.subCode);
        return nullptr;
    }
    return showAlert (*kind, device, error.code, error.subCode);
}
} // namespace Linkora
