/*
 * Answers the main window's questions and requests by passing them to the device manager, the
 * configuration, the box factories and the application object. Nothing is kept between calls: the
 * ones about the current device fetch it from the screen host anew, the others take the device as
 * an argument. Facts are copied into a plain DeviceFacts, so a caller can hold them after the
 * device has gone, but they then describe the past. The make calls hand a box over to the caller,
 * who owns it and has it run afterwards, which ModalBoxRunner does through runModalLoop.
 */
#include "MainWindowServices.h"
#include "BodyFactory.h"

#include "ui/screens/imprinting/ImprintingScreen.h"
#include "MainWindow.h"
#include "core/ConfigFile.h"
#include "devices/DeviceConfigQueries.h"
#include "devices/DeviceManager.h"
#include "devices/TorvaneDevice.h"
#include "models/CalibrateManager.h"
#include "ui/screens/Help.h"
#include "ui/screens/ScreenHost.h"
#include "core/Log.h"
#include "core/Options.h"
#include "core/UserInterface.h"
#include "ui/screens/boxes/WindowBoxes.h"
#include "ui/screens/tabs/dalrit/CalibrationBoxes.h"
#include "ui/screens/charger/ChargerBoxes.h"
#include "ui/screens/DeviceFamilies.h"
#include "ui/screens/tabs/DeviceBodies.h"
#include "ui/toolkit/BodyComponent.h"
#include "ui/toolkit/ModalBox.h"

namespace Linkora
{
static constexpr const char* kLogSource = "MainWindow";

// Lower-cases the kind, so two spellings that differ only in case share a key. A kindName of
// "Zylbase" gives "zylbase", and with the workout loop "zylbase+workout-loop".
juce::String DeviceFacts::bodyKey() const
{
    return kindName.toLowerCase() + (hasWorkoutLoop ? "+workout-loop" : "");
}

std::optional<DeviceFacts> MainWindowServices::getCurrentDeviceFacts() const
{
    const auto device = getScreenHost().getAttachedDevice();
    if (device == nullptr)
        return std::nullopt;
    DeviceFacts facts;
    facts.kindName = device->getClassName();
    facts.userDisplayName = device->getUserDisplayName();
    facts.deviceNameImage = device->getDeviceNameImage();
    facts.detached = device->isDetached();
    facts.restored = device->isFactoryRestoreStarted();
    // Fills both error fields in one call.
    device->getError (facts.errorNumber, facts.errorCode);
    facts.uploadedCount = device->getUploadedWorkoutCount();
    facts.chargeState = device->getBatteryChargeState();
    // Looked up by the kind name read above, so that assignment has to come first. The family then
    // decides which of the later facts are asked for at all.
    const auto& family = DeviceFamilies::ofKind (facts.kindName);
    facts.showsUploadResult = ! family.isCharger;
    facts.hasWorkoutLoop = hasWorkoutLoop (*device);
    // The manager lists the sensors after each sync of a family that has them.
    if (family.hasSensorsToCalibrate)
        facts.sensorsToCalibrate = CalibrateManager::getInstance().getNumSensorsToCalibrate();
    const DeviceConfigQueries queries (device.get());
    auto* config = ConfigFile::getInstance();
    facts.supported = config->isDeviceSupported (queries);
    facts.firmwareOsIncompatible = config->isFirmwareOsIncompatible (queries);
    // Other kinds keep the defaults, imprinted true and state 100, and so never look like a band
    // that still has to be set up.
    if (family.isWristband)
    {
        facts.imprinted = device->getAttributeAsBoolean ("device.status.imprinted", false);
        facts.imprintState = TorvaneDevice (device.get()).getImprintState();
    }
    return facts;
}

void MainWindowServices::setDeviceClockFromHost()
{
    if (const auto device = getScreenHost().getAttachedDevice())
        device->setTimeFromHost (false);
}

// Asking must not bring a device manager into being, so a missing one counts as zero devices.
// ModalBoxRunner::run takes zero as the sign to wait for a device again.
int MainWindowServices::getDeviceCount() const
{
    auto* manager = DeviceManager::getInstanceWithoutCreating();
    return manager != nullptr ? manager->getNumDevices() : 0;
}

// The counter is 32 bits wide and wraps after about 49.7 days. Subtract readings as unsigned
// values rather than comparing them: from 4294967290 to 5 is still 11 ms.
juce::uint32 MainWindowServices::now() const
{
    return juce::Time::getMillisecondCounter();
}

void MainWindowServices::quit()
{
    juce::JUCEApplicationBase::quit();
}

// ModalBoxRunner::run asks this after each box and calls quit() again when it is true. Without a
// message manager the answer is false.
bool MainWindowServices::isQuitRequested() const
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager != nullptr && manager->hasStopMessageBeenSent();
}

std::unique_ptr<Modal> MainWindowServices::makeErrorAlert (int errorNumber, int subCode)
{
    const auto device = getScreenHost().getAttachedDevice();
    return WindowBoxes::makeErrorAlert (device.get(), LinkoraError { errorNumber, subCode });
}

std::unique_ptr<Modal> MainWindowServices::makeAlert (const juce::String& text, const juce::String& otherButton,
                                                      const juce::String& rightmostButton, int errorNumber, int subCode,
                                                      bool closeOnDeviceChange)
{
    const auto device = getScreenHost().getAttachedDevice();
    return WindowBoxes::makeAlert (MainWindow::getInstanceWithoutCreating(), device.get(), text, otherButton, rightmostButton,
                                   LinkoraError { errorNumber, subCode }, closeOnDeviceChange);
}

std::unique_ptr<Modal> MainWindowServices::makeMultipleDevicesBox()
{
    return WindowBoxes::makeMultipleDevicesBox (MainWindow::getInstanceWithoutCreating());
}

std::unique_ptr<Modal> MainWindowServices::makeVersionBox()
{
    // The charger's about box adds its pucks and their pairing.
    const auto device = getScreenHost().getAttachedDevice();
    if (auto charger = ChargerBoxes::makeVersionBox (MainWindow::getInstanceWithoutCreating(), device.get()))
        return charger;
    return WindowBoxes::makeVersionBox (MainWindow::getInstanceWithoutCreating());
}

// The device and the facts come from two separate lookups, so both are checked before either is
// used.
std::unique_ptr<Modal> MainWindowServices::makeFactoryResetAlert()
{
    const auto device = getScreenHost().getAttachedDevice();
    const auto facts = getCurrentDeviceFacts();
    if (device == nullptr || ! facts.has_value())
        return nullptr;
    return WindowBoxes::makeFactoryResetAlert (device.get(), DeviceFamilies::ofKind (facts->kindName).isCharger);
}

void MainWindowServices::runReportBox()
{
    WindowBoxes::runReportBox (MainWindow::getInstanceWithoutCreating());
}

// The key matters only with a device attached. Without one the general page goes through the
// virtual launchInBrowser, so an override sees it, and an empty page address opens nothing.
void MainWindowServices::openHelp (const juce::String& helpKey)
{
    if (getScreenHost().getAttachedDevice() != nullptr)
    {
        Help::launch (helpKey);
        return;
    }
    const auto page = Help::generalPage();
    LK_LOG (LogDebug, "launch to <%s>\n", page.toRawUTF8());
    if (page.isNotEmpty())
        launchInBrowser (page);
}

// An exception from fetching the options or reading this one counts as "not expected", so callers
// need no handler.
bool MainWindowServices::isDeviceExpected() const
{
    try
    {
        return Options::getInstance()->getBoolOption ("expect-device");
    }
    catch (...)
    {
        return false;
    }
}

// A null from makeChargerBody, which an override may return, falls through to createBodyFor.
std::unique_ptr<BodyComponent> MainWindowServices::makeBody (const juce::String& kindName, const VornTheme* theme, Device* device)
{
    if (DeviceFamilies::ofKind (kindName).isCharger)
        if (auto charger = makeChargerBody (device, theme))
            return charger;
    return createBodyFor (kindName, theme, device);
}

std::unique_ptr<ImprintingScreen> MainWindowServices::makeImprintingScreen (Device*) { return nullptr; }
std::unique_ptr<Modal> MainWindowServices::makeFirstUseScreen (Device*) { return nullptr; }
std::unique_ptr<BodyComponent> MainWindowServices::makeChargerBody (Device*, const VornTheme* theme)
{
    return ChargerBoxes::makeBody (theme);
}

std::unique_ptr<Modal> MainWindowServices::makeChargerWelcomeBox (Device* charger)
{
    return ChargerBoxes::makeWelcomeBox (MainWindow::getInstanceWithoutCreating(), charger);
}

void MainWindowServices::markChargerPucksGreeted (Device* charger)
{
    ChargerBoxes::markPucksGreeted (charger);
}

std::unique_ptr<Modal> MainWindowServices::makeCalibrationBox (Device* device)
{
    return CalibrationBoxes::makeCalibrationBox (MainWindow::getInstanceWithoutCreating(), device);
}

std::unique_ptr<Modal> MainWindowServices::makeCalibrationCongratulations (Device* device)
{
    return CalibrationBoxes::makeCongratulations (MainWindow::getInstanceWithoutCreating(), device);
}

int MainWindowServices::runModalLoop (Modal& box)
{
    return box.runModal();
}

// The answer is dropped: ScreensUserInterface tells the user itself when no browser could be
// started.
void MainWindowServices::launchInBrowser (const juce::String& url)
{
    getUserInterface().launchInBrowser (url);
}
} // namespace Linkora
