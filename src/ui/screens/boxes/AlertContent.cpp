/*
 * Turns an alert kind, some facts about a device and an error into a plain description of an
 * alert: message keys, arguments, button keys and flags. An error number goes through
 * alertKindForError to get a kind, makeAlertContent picks the wording and buttons for that kind,
 * and formatAlertText produces the translated text. Button keys stay untranslated here, so the
 * code that builds the box has to translate them.
 */
#include "AlertContent.h"
#include "core/Language.h"
#include "core/ResultCodes.h"

namespace Linkora
{
namespace
{
/** Plug-in code given to a device that stopped answering when nothing better is known. */
constexpr int notRespondingUnknownCode = 99;
/** The plug-in code of a device whose boot block did not attach in time. */
constexpr int bootBlockAttachTimeout = 11;

const char* const ok = "ButtonText::OK";
const char* const quit = "ButtonText::QUIT";
const char* const later = "ButtonText::LATER";
const char* const tryAgain = "ButtonText::TRY AGAIN";
} // namespace

bool isReportableError (int errorNumber)
{
    // This list and the table in alertKindForError are separate: 66 can be reported but has no
    // kind there, while 45 has a kind but offers no report. A new error number has to be
    // considered for both.
    for (int number : { 12, 23, 34, 52, 66, 68, 70, 80, 93 })
        if (number == errorNumber)
            return true;
    return false;
}

juce::String getReportButtonText (int errorNumber)
{
    return isReportableError (errorNumber) ? translate ("ButtonText::REPORT") : juce::String();
}

std::optional<int> alertKindForError (int errorNumber)
{
    // Kinds such as FactoryReset have no entry, so no error number leads to them. The kind is
    // returned as an int because makeAlertContent takes one: error 45 gives 2.
    static const std::pair<int, AlertKind> table[] = {
        { 12, AlertKind::BandError12 },           { 23, AlertKind::BlankSerialNumber },
        { 45, AlertKind::FirmwareDownloadFailed }, { 52, AlertKind::DeviceNotResponding },
        { 70, AlertKind::Usb3FirmwareUpgradeDenied }, { 80, AlertKind::HardwareFault },
        { 91, AlertKind::FirmwareNotSupportedOnOs }, { 92, AlertKind::OsSupportDropped },
        { 93, AlertKind::ConfigurationError },    { 2020, AlertKind::FirmwareUpdateInterrupted },
    };
    for (const auto& [number, kind] : table)
        if (number == errorNumber)
            return (int) kind;
    return std::nullopt;
}

AlertContent makeAlertContent (int kind, const AlertDeviceFacts& device, LinkoraError error, bool softwareUpdateOptional)
{
    AlertContent content;
    content.rightmostButtonKey = ok;
    content.error = error;
    const juce::String name = device.properName.isNotEmpty() ? device.properName : translate ("AlertBox::VornNet device");
    // Replaces the preset OK button along with the text; a null `other` leaves its key empty,
    // which means no second button. The arguments must match the %s marks of the key in number and
    // order, which is why some cases pass the name twice.
    auto say = [&content] (const char* key, juce::StringArray arguments, const char* other, const char* rightmost) {
        content.textKey = key;
        content.textArguments = std::move (arguments);
        content.otherButtonKey = other != nullptr ? juce::String (other) : juce::String();
        content.rightmostButtonKey = rightmost;
    };

    // The enum's underlying type is int, so casting an out-of-range kind is well defined and lands
    // in the default case, which keeps the empty text and the OK key set above.
    switch ((AlertKind) kind)
    {
        case AlertKind::FactoryReset:
            say ("AlertBox::factory-reset-cannot-be-undone device: %s", { name }, "ButtonText::CANCEL", "ButtonText::RESET");
            content.destructive = true;
            break;
        case AlertKind::SoftwareDownloadFailed:
            say ("AlertBox::software-update-download-failed,try-again?", {}, softwareUpdateOptional ? later : quit, tryAgain);
            // The program's own update concerns no device: unplugging it must not dismiss the question.
            content.closeOnDeviceChange = false;
            break;
        case AlertKind::FirmwareDownloadFailed:
            // QUIT needs both facts: without a device the button is LATER, whatever the update
            // flag says.
            say ("AlertBox::firmware-update-download-failed,try-again?", {},
                 device.present && device.firmwareUpdateRequired ? quit : later, tryAgain);
            break;
        case AlertKind::FirmwareChecksumFailed:
            say ("AlertBox::firmware-update-download-sha1-failed,#68,device %s", { name }, nullptr, ok);
            break;
        case AlertKind::DeviceNotResponding:
            // With no device and no error number, the pair passedOn and 99 is put in, and it goes
            // back to the caller in content.error. A device that is present keeps its -1.
            if (! device.present && content.error.code == -1)
                content.error = { ErrorPair::passedOn, notRespondingUnknownCode };
            // Tests content.error and not the parameter, so the replacement above counts: 99
            // differs from 11 and gives the general text, while passedOn with 11 gives the attach
            // timeout text.
            if (content.error.code == ErrorPair::passedOn && content.error.subCode == bootBlockAttachTimeout)
                say ("AlertBox::bootblock-attach-timeout %s", { name }, nullptr, quit);
            else
                say ("AlertBox::device-not-responding %s. Unplug your %s", { name, name }, nullptr, quit);
            break;
        case AlertKind::GpsPatchFailedRequired:
            say ("AlertBox::gps-patch-upgrade-failed,try-again?", {}, quit, tryAgain);
            break;
        case AlertKind::GpsPatchFailedOptional:
            say ("AlertBox::gps-patch-upgrade-failed,try-again?", {}, later, tryAgain);
            break;
        case AlertKind::GpsPatchChecksumFailed:
            say ("AlertBox::gps-patch-download-sha1-failed, code 66", {}, nullptr, ok);
            break;
        case AlertKind::ResetSensors:
            say ("AlertBox::ResetSensors", {}, "ButtonText::CANCEL", "ButtonText::RESET");
            content.destructive = true;
            break;
        case AlertKind::BandError12:
            say ("AlertBox: Error #12, device %s, device %s.", { name, name }, nullptr, "ButtonText::RESET");
            break;
        case AlertKind::BlankSerialNumber:
            say ("AttachError::Error-CC-noticed-blank-SN,device: %s", { name }, nullptr, ok);
            break;
        case AlertKind::Usb3FirmwareUpgradeDenied:
            say ("AlertBox::usb3-firmware-upgrade-denied", {}, nullptr, ok);
            break;
        case AlertKind::HardwareFault:
        {
            // A missing sub-code has to become an empty string, or -1 would appear in the message
            // and the help query. Sub-code 7 ends the query with code=807, none ends it with
            // code=80.
            const juce::String subText = error.subCode != -1 ? juce::String (error.subCode) : juce::String();
            say ("AlertBox::Torvane HardwareFault detected, error #80%s.", { subText }, nullptr,
                 device.bandWithAccelerometer ? ok : quit);
            if (device.present)
                content.helpQuery = "sn=" + device.serialNumber + "&code=80" + subText;
            break;
        }
        case AlertKind::FirmwareUpdateInterrupted:
            say ("AlertBox::firmware-update-interrupted, device %s, device %s", { name, name }, nullptr, quit);
            // It waits for the device to come back: that is its way of closing.
            content.closeOnDeviceChange = false;
            break;
        case AlertKind::ConfigurationError:
            say ("AlertBox::configuration-error, device %s", { name }, nullptr, quit);
            break;
        case AlertKind::OsSupportDropped:
            say ("AlertBox::OS-support-dropped, device %s", { name }, nullptr, quit);
            break;
        case AlertKind::FirmwareNotSupportedOnOs:
            say ("AlertBox::firmware-not-supported-on-OS, device %s", { name }, nullptr, quit);
            break;
        default:
            break;
    }
    return content;
}

juce::String formatAlertText (const AlertContent& content)
{
    if (content.textKey.isEmpty())
        return {};
    // The lookup comes before the filling in: the %s marks are part of the key, so a key that
    // already held the device name would be a different key.
    auto text = fillPlaceholders (translate (content.textKey.toRawUTF8()), content.textArguments);
    if (content.noteKey.isNotEmpty())
        text << '\n' << translate (content.noteKey.toRawUTF8());
    return text;
}
} // namespace Linkora
