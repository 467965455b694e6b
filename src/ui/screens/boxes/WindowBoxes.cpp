#include "WindowBoxes.h"
#include "AlertFactory.h"
#include "ErrorReporterBox.h"
#include "VersionBox.h"
#include "VornAlertBox.h"
#include "VornMultipleDevicesAlertBox.h"

#include "core/Language.h"
#include "core/Log.h"

namespace Linkora
{
static constexpr const char* kLogSource = "WindowBoxes";

std::unique_ptr<Modal> WindowBoxes::makeErrorAlert (Device* device, LinkoraError error)
{
    return std::unique_ptr<Modal> (showErrorAlert (error, device));
}

std::unique_ptr<Modal> WindowBoxes::makeAlert (juce::Component* owner, Device* device, const juce::String& text,
                                               const juce::String& otherButton, const juce::String& rightmostButton,
                                               LinkoraError error, bool closeOnDeviceChange)
{
    // Message keys are translated; a text that came from elsewhere is shown as it is.
    const auto shown = [] (const juce::String& s) { return s.contains ("::") ? translate (s.toRawUTF8()) : s; };
    // The error form: a reportable error offers REPORT, a configured help page HELP.
    auto box = std::make_unique<VornAlertBox> (owner, device, shown (text), shown (otherButton), shown (rightmostButton), error,
                                               closeOnDeviceChange);
    juce::StringArray buttons { rightmostButton };
    if (otherButton.isNotEmpty())
        buttons.add (otherButton);
    box->setLogKeys (text, buttons);
    return box;
}

std::unique_ptr<Modal> WindowBoxes::makeMultipleDevicesBox (juce::Component* owner)
{
    return std::make_unique<VornMultipleDevicesAlertBox> (owner);
}

std::unique_ptr<Modal> WindowBoxes::makeVersionBox (juce::Component* owner)
{
    auto box = std::make_unique<VersionBox> (owner);
    box->buildContents();
    return box;
}

std::unique_ptr<Modal> WindowBoxes::makeFactoryResetAlert (Device* device, bool resetsSensors)
{
    // The charger keeps no workouts: its reset is of the sensors paired with it.
    const auto kind = resetsSensors ? AlertKind::ResetSensors : AlertKind::FactoryReset;
    return std::unique_ptr<Modal> (showDeviceAlert ((int) kind, device));
}

void WindowBoxes::runReportBox (juce::Component* owner)
{
    // Logged like the other boxes, so that a log tells what ended a report box (SEND, Cancel,
    // Escape) where nothing was sent.
    ErrorReporterBox box (owner, { -1, -1 });
    LK_LOG (LogInfo, "report box shown\n");
    const int result = box.runModal();
    LK_LOG (LogInfo, "report box closed: result %d\n", result);
}
} // namespace Linkora
