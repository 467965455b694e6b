// Draws every alert kind, the multiple-devices alert, the error-report box before and after a
// failed send, and each device body in its family's theme into PNG files, for a look before
// and after a change. Usage: linkora-alert-pictures <output folder> [language code]

#include "../picturesupport/PictureSaving.h"
#include "core/Language.h"
#include "core/VornLocale.h"
#include "ui/screens/boxes/AlertFactory.h"
#include "ui/screens/boxes/ErrorReporterBox.h"
#include "ui/screens/boxes/UpdateAlertBox.h"
#include "ui/screens/boxes/VornAlertBox.h"
#include "ui/screens/boxes/VornMultipleDevicesAlertBox.h"
#include "ui/screens/charger/ZylBody.h"
#include "ui/screens/charger/ZylSensorInfoBox.h"
#include "ui/screens/charger/ZylWelcomeBox.h"
#include "ui/screens/tabs/DeviceBodies.h"
#include "ui/toolkit/ThemeRegistry.h"
#include "ui/toolkit/VornFonts.h"
#include "ui/toolkit/VornTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <cstdio>
#include <functional>
#include <memory>

namespace
{
using namespace Linkora;

using Pictures::Stage;
using Pictures::windowColour;

/** Alerts, boxes and bodies are looked at in their own size. */
bool save (const juce::File& folder, const juce::String& name, juce::Component& component)
{
    return Pictures::save (folder, name, component, { 1.0f });
}

bool saveBox (const juce::File& folder, const juce::String& name, ModalBox& box)
{
    return Pictures::saveBox (folder, name, box, 20, { 1.0f });
}

/** The body as the main window shows it: the theme's body image behind it. */
struct BodyStage : juce::Component
{
    explicit BodyStage (const VornTheme& t) : theme (t) {}
    void paint (juce::Graphics& g) override
    {
        g.fillAll (windowColour);
        const auto image = theme.getBodyImage();
        if (image.isValid())
            g.drawImage (image, getLocalBounds().toFloat());
    }
    const VornTheme& theme;
};

/** Pumps the message loop until the condition holds (or a few seconds passed). */
bool pumpUntil (const std::function<bool()>& condition)
{
    for (int i = 0; i < 200 && ! condition(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    return condition();
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s <output folder> [language code]\n", argv[0]);
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI gui;
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    folder.createDirectory();
    const char* language = argc > 2 ? argv[2] : "en";
    VornLocale::initGettext (Pictures::languageIndex (language));
    VornFonts::initialise();
    buildThemeRegistry();
    const juce::String suffix = juce::String (language) == "en" ? juce::String() : "-" + juce::String (language);
    bool ok = true;

    const struct { int kind, number, code; const char* name; } alerts[] = {
        { 0, -1, -1, "factory-reset" },          { 1, -1, -1, "software-download-failed" },
        { 2, 45, 1, "firmware-download-failed" }, { 3, 68, 1, "firmware-checksum-failed" },
        { 4, -1, -1, "device-not-responding" },  { 4, 52, 11, "bootblock-attach-timeout" },
        { 5, -1, -1, "gps-patch-failed-required" }, { 6, -1, -1, "gps-patch-failed-optional" },
        { 7, 66, 1, "gps-patch-checksum-failed" }, { 8, -1, -1, "reset-sensors" },
        { 9, 12, 3, "band-error-12" },           { 10, 23, 1, "blank-serial-number" },
        { 11, 70, -1, "usb3-upgrade-denied" },   { 12, 80, 7, "hardware-fault" },
        { 13, 2020, 1, "firmware-update-interrupted" }, { 14, 93, -1, "configuration-error" },
        { 15, 92, -1, "os-support-dropped" },    { 16, 91, -1, "firmware-not-supported-on-os" },
    };
    for (const auto& alert : alerts)
    {
        std::unique_ptr<VornAlertBox> box (showAlert (alert.kind, nullptr, alert.number, alert.code));
        ok = box != nullptr && saveBox (folder, juce::String ("alert-") + juce::String (alert.kind).paddedLeft ('0', 2) + "-"
                                                    + alert.name + suffix, *box) && ok;
    }
    {
        // The fullest alert: three buttons and HELP.
        std::unique_ptr<VornAlertBox> box (showAlert (2, nullptr, 52, 3));
        box->setHelpButton (translate ("ButtonText::HELP"), "https://help.example/52");
        ok = saveBox (folder, "alert-with-help" + suffix, *box) && ok;
    }
    {
        VornMultipleDevicesAlertBox box (nullptr);
        ok = saveBox (folder, "alert-multiple-devices" + suffix, box) && ok;
    }
    {
        ErrorReporterBox box (nullptr, { 12, 3 });
        ok = saveBox (folder, "error-report-box" + suffix, box) && ok;
    }
    {
        // Every update offer without notes; the program's own and a firmware offer with
        // notes, one short and one long enough to scroll.
        for (int kind = 0; kind <= 9; ++kind)
        {
            // The bad-state offer exists only for a plugged-in device.
            if (kind == UpdateBoxKind::deviceInBadState)
                continue;
            std::unique_ptr<UpdateAlertBox> box (showUpdateAlert (kind, nullptr, {}));
            ok = box != nullptr && saveBox (folder, "update-" + juce::String (kind) + suffix, *box) && ok;
        }
        const juce::String shortNotes ("Version 2.4\n* Syncing takes half the time\n* The battery lasts a day longer\n"
                                       "* A goal reached in the evening is still counted");
        juce::String longNotes ("Firmware 7.1\n");
        for (int line = 1; line <= 25; ++line)
            longNotes << "* Improvement number " << line << " to the way the band counts and stores your day\n";
        std::unique_ptr<UpdateAlertBox> software (showUpdateAlert (0, nullptr, shortNotes));
        ok = saveBox (folder, "update-0-with-notes" + suffix, *software) && ok;
        std::unique_ptr<UpdateAlertBox> firmware (showUpdateAlert (4, nullptr, longNotes));
        ok = saveBox (folder, "update-4-with-long-notes" + suffix, *firmware) && ok;
    }
    {
        // A send that fails at once (a refused local path) leaves the box open with its note.
        setErrorReportPackager ([] (LinkoraError) { return HttpRequestHandle::make ("file:../refused", HttpMethod::GET, false); });
        ErrorReporterBox box (nullptr, { 12, 3 });
        box.buttonClicked (box.getSendButton());
        ok = pumpUntil ([&box] { return ! box.isSending(); }) && ok;
        ok = saveBox (folder, "error-report-box-failed" + suffix, box) && ok;
        setErrorReportPackager ({});
    }

    const struct { const char* theme; const char* name; std::function<std::unique_ptr<TabbedBody> (const VornTheme*)> make; } bodies[] = {
        { "torvane", "torvane", [] (const VornTheme* t) { return std::make_unique<TorvaneBody> (t); } },
        { "torvanese", "ostrel", [] (const VornTheme* t) { return std::make_unique<OstrelBody> (t); } },
        { "dalrit", "dalrit", [] (const VornTheme* t) { return std::make_unique<DalritBody> (t, nullptr); } },
        { "kestrow", "kestrow", [] (const VornTheme* t) { return std::make_unique<KestrowBody> (t); } },
    };
    for (const auto& entry : bodies)
    {
        const auto* theme = findTheme (entry.theme);
        if (theme == nullptr)
        {
            ok = false;
            continue;
        }
        auto body = entry.make (theme);
        BodyStage stage (*theme);
        stage.setSize (body->getWidth(), body->getHeight());
        stage.addAndMakeVisible (*body);
        ok = save (folder, juce::String ("body-") + entry.name + suffix, stage) && ok;
        body->showTab (body->getTab (body->getNumTabs() - 1)->getName());
        ok = save (folder, juce::String ("body-") + entry.name + "-last-tab" + suffix, stage) && ok;
    }

    if (const auto* theme = findTheme ("zylbase"))
    {
        // The charger's body with a charging puck in one bay and none in the other, and the
        // charger's own boxes.
        ZylBody body (theme);
        const int charge = 64;
        body.getBay (1).setBattery (&charge);
        BodyStage stage (*theme);
        stage.setSize (body.getWidth(), body.getHeight());
        stage.addAndMakeVisible (body);
        ok = save (folder, "body-zyl" + suffix, stage) && ok;
        ZylSensorInfoBox info (nullptr, 0, "S3.04", "ZP0002C1");
        ok = saveBox (folder, "zyl-sensor-info" + suffix, info) && ok;
        ZylWelcomeBox welcome (nullptr);
        ok = saveBox (folder, "zyl-welcome" + suffix, welcome) && ok;
    }
    else
    {
        ok = false;
    }

    destroyThemeRegistry();
    VornFonts::shutdown();
    return ok ? 0 : 1;
}
