#include "MainWindowServices.h"
#include "BodyFactory.h"

#include "ui/screens/imprinting/ImprintingScreen.h"
#include "MainWindow.h"
#include "core/ConfigFile.h"
#include "core/Language.h"
#include "devices/DeviceConfigQueries.h"
#include "devices/DeviceManager.h"
#include "devices/TorvaneDevice.h"
#include "models/CalibrateManager.h"
#include "ui/screens/Help.h"
#include "ui/screens/ScreenHost.h"
#include "core/Log.h"
#include "core/Options.h"
#include "platform/WebBrowser.h"
#include "ui/screens/boxes/AlertFactory.h"
#include "ui/screens/tabs/dalrit/CalibrationPopupStep1.h"
#include "ui/screens/tabs/dalrit/CalibrationPopupStep2.h"
#include "ui/screens/boxes/ErrorReporterBox.h"
#include "ui/screens/boxes/VersionBox.h"
#include "ui/screens/boxes/VornMultipleDevicesAlertBox.h"
#include "ui/screens/charger/ChargerScreens.h"
#include "ui/screens/charger/ZylBody.h"
#include "ui/screens/charger/ZylVersionBox.h"
#include "ui/screens/charger/ZylWelcomeBox.h"
#include "ui/screens/DeviceFamilies.h"
#include "ui/screens/tabs/DeviceBodies.h"
#include "ui/toolkit/BodyComponent.h"
#include "ui/toolkit/ModalBox.h"

namespace Linkora
{
static constexpr const char* kLogSource = "MainWindow";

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
    device->getError (facts.errorNumber, facts.errorCode);
    facts.uploadedCount = device->getUploadedWorkoutCount();
    facts.chargeState = device->getBatteryChargeState();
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

int MainWindowServices::getDeviceCount() const
{
    auto* manager = DeviceManager::getInstanceWithoutCreating();
    return manager != nullptr ? manager->getNumDevices() : 0;
}

juce::uint32 MainWindowServices::now() const
{
    return juce::Time::getMillisecondCounter();
}

void MainWindowServices::quit()
{
    juce::JUCEApplicationBase::quit();
}

bool MainWindowServices::isQuitRequested() const
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager != nullptr && manager->hasStopMessageBeenSent();
}

std::unique_ptr<Modal> MainWindowServices::makeErrorAlert (int errorNumber, int subCode)
{
    const auto device = getScreenHost().getAttachedDevice();
    return std::unique_ptr<Modal> (showErrorAlert (LinkoraError { errorNumber, subCode }, device.get()));
}

std::unique_ptr<Modal> MainWindowServices::makeAlert (const juce::String& text, const juce::String& otherButton,
                                                      const juce::String& rightmostButton, int errorNumber, int subCode,
                                                      bool closeOnDeviceChange)
{
    // Message keys are translated; a text that came from elsewhere is shown as it is.
    const auto shown = [] (const juce::String& s) { return s.contains ("::") ? translate (s.toRawUTF8()) : s; };
    const auto device = getScreenHost().getAttachedDevice();
    // The error form: a reportable error offers REPORT, a configured help page HELP.
    auto box = std::make_unique<VornAlertBox> (MainWindow::getInstanceWithoutCreating(), device.get(), shown (text), shown (otherButton),
                                               shown (rightmostButton), LinkoraError { errorNumber, subCode }, closeOnDeviceChange);
    juce::StringArray buttons { rightmostButton };
    if (otherButton.isNotEmpty())
        buttons.add (otherButton);
    box->setLogKeys (text, buttons);
    return box;
}

std::unique_ptr<Modal> MainWindowServices::makeMultipleDevicesBox()
{
    return std::make_unique<VornMultipleDevicesAlertBox> (MainWindow::getInstanceWithoutCreating());
}

std::unique_ptr<Modal> MainWindowServices::makeVersionBox()
{
    // The charger's about box adds its pucks and their pairing.
    const auto device = getScreenHost().getAttachedDevice();
    std::unique_ptr<VersionBox> box;
    if (ChargerScreens::asCharger (device.get()) != nullptr)
        box = std::make_unique<ZylVersionBox> (MainWindow::getInstanceWithoutCreating(), device.get());
    else
        box = std::make_unique<VersionBox> (MainWindow::getInstanceWithoutCreating());
    box->buildContents();
    return box;
}

std::unique_ptr<Modal> MainWindowServices::makeFactoryResetAlert()
{
    const auto device = getScreenHost().getAttachedDevice();
    const auto facts = getCurrentDeviceFacts();
    if (device == nullptr || ! facts.has_value())
        return nullptr;
    // The charger keeps no workouts: its reset is of the sensors paired with it.
    const auto kind = DeviceFamilies::ofKind (facts->kindName).isCharger ? AlertKind::ResetSensors : AlertKind::FactoryReset;
    return std::unique_ptr<Modal> (showDeviceAlert ((int) kind, device.get()));
}

void MainWindowServices::runReportBox()
{
    ErrorReporterBox box (MainWindow::getInstanceWithoutCreating(), { -1, -1 });
    box.runModal();
}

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
    return std::make_unique<ZylBody> (theme);
}

std::unique_ptr<Modal> MainWindowServices::makeChargerWelcomeBox (Device* charger)
{
    if (charger == nullptr || ! ZylWelcomeBox::shouldGreet (*charger))
        return nullptr;
    return std::make_unique<ZylWelcomeBox> (MainWindow::getInstanceWithoutCreating());
}

void MainWindowServices::markChargerPucksGreeted (Device* charger)
{
    if (charger != nullptr)
        ZylWelcomeBox::markGreeted (*charger);
}

std::unique_ptr<Modal> MainWindowServices::makeCalibrationBox (Device* device)
{
    // The box takes its sensor from the calibration manager, which lists the attached unit's.
    if (device == nullptr)
        return nullptr;
    return std::make_unique<CalibrationPopupStep1> (MainWindow::getInstanceWithoutCreating());
}

std::unique_ptr<Modal> MainWindowServices::makeCalibrationCongratulations (Device* device)
{
    if (device == nullptr)
        return nullptr;
    return std::make_unique<CalibrationPopupStep2> (MainWindow::getInstanceWithoutCreating());
}

int MainWindowServices::runModalLoop (Modal& box)
{
    return box.runModal();
}

void MainWindowServices::launchInBrowser (const juce::String& url)
{
    // Our own launcher: no shell, the user's file-creation mask, and only a web address.
    if (! Platform::openInBrowser (url))
        LK_LOG (LogError, "no browser could be started for a web page\n");
}
} // namespace Linkora
