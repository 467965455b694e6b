// Draws the main window in each of its states, per theme, into PNG files for a look before
// and after a change: the status texts and buttons, the progress, the footer, the drawer half
// closed and the window dimmed under a box. Usage: linkora-screen-pictures <output folder>

#include "../picturesupport/PictureSaving.h"
#include "core/MainWindowState.h"
#include "core/VornLocale.h"
#include "ui/screens/tray/TrayMenuController.h"
#include "ui/screens/main/BodyHost.h"
#include "ui/screens/main/MainWindow.h"
#include "ui/screens/main/WindowFrame.h"
#include "ui/screens/main/WindowStateMachine.h"
#include "ui/toolkit/ModalBox.h"
#include "ui/toolkit/ThemeRegistry.h"
#include "ui/toolkit/VornFonts.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <cstdio>
#include <functional>

namespace
{
using namespace Linkora;

/** A device of one kind, and boxes that answer at once: nothing waits for a user. */
struct PictureServices : MainWindowServices
{
    std::optional<DeviceFacts> getCurrentDeviceFacts() const override { return device; }
    int getDeviceCount() const override { return device.has_value() ? 1 : 0; }
    void quit() override {}
    int runModalLoop (Modal&) override
    {
        if (whileOpen)
            whileOpen();
        return ModalResult::otherButton;
    }

    std::function<void()> whileOpen;

    std::optional<DeviceFacts> device;
};

bool save (const juce::File& folder, const juce::String& name, juce::Component& component)
{
    return Pictures::save (folder, name, component, { 1.0f });
}

/** Takes every state's progress a little way, so the bar shows. */
void showSomeProgress (MainWindow& window)
{
    window.setProgress (0.4);
    auto& bar = window.getStatusPanel().getProgressBar();
    while (bar.getShownValue() < bar.getTarget())
        bar.step();
}
} // namespace

int main (int argc, char** argv)
{
    return Pictures::runPictureTool (argc, argv, [] (const juce::File& output) {
        const juce::File folder = output.getChildFile ("screens");
        folder.createDirectory();
        VornLocale::initGettext (0);
        VornFonts::initialise();
        buildThemeRegistry();
        bool ok = true;
        {
            auto* window = MainWindow::getInstance();
            auto made = std::make_unique<PictureServices>();
            auto* services = made.get();
            window->setServices (std::move (made));

            // Kind of device, and the word mark its header shows.
            const std::pair<const char*, const char*> kinds[] = { { "Torvane", "device_name_torvane_png" },
                                                                  { "Kestrow", "device_name_kestrow_png" },
                                                                  { "Zylbase", "device_name_zyl_png" } };
            for (const auto& [kind, mark] : kinds)
            {
                DeviceFacts device;
                device.kindName = kind;
                device.userDisplayName = "Sam";
                device.deviceNameImage = mark;
                device.uploadedCount = 4;
                device.chargeState = 1;
                device.showsUploadResult = juce::String (kind) != "Zylbase";
                services->device = device;
                window->setSize (MainWindow::windowWidth, MainWindow::openHeight);
                window->getStates().newDevice();
                window->setState (MainWindowState::DeviceReady);
                for (int s = 0; s <= (int) MainWindowState::ImprintingReady; ++s)
                {
                    const auto state = (MainWindowState) s;
                    window->getStates().newDevice();
                    window->setState (state == MainWindowState::ConnectingToInternet ? MainWindowState::FirmwareUpdated
                                                                                    : MainWindowState::ConnectingToInternet);
                    // A box a state opens is pictured too, with the window dimmed under it.
                    const juce::String name = juce::String (kind).toLowerCase() + "-" + juce::String (s).paddedLeft ('0', 2) + "-"
                                              + getStateName (state);
                    services->whileOpen = [&, name] { ok = save (folder, name + "-box-open", *window) && ok; };
                    window->setState (state);
                    services->whileOpen = nullptr;
                    window->setSize (MainWindow::windowWidth, MainWindow::openHeight);
                    showSomeProgress (*window);
                    ok = save (folder, name, *window) && ok;
                }
                // The second text of an alternation, the drawer half way and closed.
                window->setState (MainWindowState::UpdatingFirmware);
                window->getStatusPanel().takeTurn();
                window->setSize (MainWindow::windowWidth, MainWindow::openHeight);
                ok = save (folder, juce::String (kind).toLowerCase() + "-alternate-text", *window) && ok;
                window->setSize (MainWindow::windowWidth, WindowFrame::drawerHeightAt (false, 200));
                ok = save (folder, juce::String (kind).toLowerCase() + "-drawer-closing", *window) && ok;
                window->setSize (MainWindow::windowWidth, MainWindow::closedHeight);
                ok = save (folder, juce::String (kind).toLowerCase() + "-drawer-closed", *window) && ok;
            }

            // No device: the default theme, and the window dimmed under a box.
            services->device.reset();
            window->setSize (MainWindow::windowWidth, MainWindow::openHeight);
            window->getBodyHost().setTheme (findTheme ("default"));
            window->setState (MainWindowState::NoDevice);
            window->timerCallback (MainWindow::noDeviceTimer);
            ok = save (folder, "default-no-device", *window) && ok;
            window->setState (MainWindowState::NoConfigFile);
            ok = save (folder, "default-no-config-file", *window) && ok;
            MainWindow::deleteInstance();
        }
        TrayMenuController::deleteInstance();
        destroyThemeRegistry();
        VornFonts::shutdown();
        return ok;
    });
}
