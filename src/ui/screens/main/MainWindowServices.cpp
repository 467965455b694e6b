#include "MainWindowServices.h"
#include "DeviceBodies.h"

#include "ImprintingScreen.h"
#include "MainWindow.h"
#include "devices/DeviceManager.h"
#include "devices/TorvaneDevice.h"
#include "ui/screens/ErrorAlerts.h"
#include "ui/screens/VornAlertBox.h"
#include "ui/toolkit/ModalBox.h"

namespace Linkora
{
bool DeviceFacts::isKind (std::initializer_list<const char*> names) const
{
    for (const char* name : names)
        if (kindName.equalsIgnoreCase (name))
            return true;
    return false;
}

VornObjectPtr<Device> MainWindowServices::getCurrentDevice() const
{
    auto* manager = DeviceManager::getInstanceWithoutCreating();
    return manager != nullptr ? manager->getCurrentDevice() : VornObjectPtr<Device>();
}

std::optional<DeviceFacts> MainWindowServices::getCurrentDeviceFacts() const
{
    const auto device = getCurrentDevice();
    if (device == nullptr)
        return std::nullopt;
    DeviceFacts facts;
    facts.kindName = device->getClassName();
    facts.userDisplayName = device->getUserDisplayName();
    facts.deviceNameImage = device->getDeviceNameImage();
    facts.detached = device->isDetached();
    facts.restored = device->isFactoryRestoreStarted();
    device->getError (facts.errorNumber, facts.errorCode);
    facts.chargeState = device->getBatteryChargeState();
    facts.showsUploadResult = ! facts.isKind ({ "Zylbase" });
    if (const auto band = TorvaneDevice::fromDevice (device.get()))
    {
        facts.imprinted = device->getAttributeAsBoolean ("device.status.imprinted", false);
        facts.imprintState = band->getImprintState();
    }
    return facts;
}

void MainWindowServices::setDeviceClockFromHost()
{
    if (const auto device = getCurrentDevice())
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
    const auto device = getCurrentDevice();
    return std::unique_ptr<Modal> (showErrorAlert ({ errorNumber, subCode }, device != nullptr ? device->getClassName() : ""));
}

std::unique_ptr<Modal> MainWindowServices::makeAlert (const juce::String& text, const juce::String& otherButton,
                                                      const juce::String& rightmostButton, int, int, bool)
{
    juce::StringArray buttons { rightmostButton };
    if (otherButton.isNotEmpty())
        buttons.add (otherButton);
    return std::make_unique<VornAlertBox> (MainWindow::getInstanceWithoutCreating(), text, buttons, true);
}

std::unique_ptr<Modal> MainWindowServices::makeMultipleDevicesBox()
{
    // It speaks about the devices attached now, so it closes when they change.
    return std::make_unique<VornAlertBox> (MainWindow::getInstanceWithoutCreating(), "MainWindow::multiple-devices",
                                           juce::StringArray { "ButtonText::OK" }, true);
}

std::unique_ptr<BodyComponent> MainWindowServices::makeBody (const juce::String& kindName, const VornTheme* theme, Device* device)
{
    return createBodyFor (kindName, theme, device);
}

int MainWindowServices::runModalLoop (Modal& box)
{
    return box.runModal();
}

void MainWindowServices::launchInBrowser (const juce::String& url)
{
    juce::URL (url).launchInDefaultBrowser();
}
} // namespace Linkora
