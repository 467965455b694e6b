// The alert boxes: what each alert kind and error number shows (text, buttons, REPORT, HELP),
// how HELP joins its query, REPORT's one report per alert, the boxes that end by themselves,
// and that no alert reaches the screen as a bare message key.

#include "BoxTestSupport.h"
#include "StateRecordingUserInterface.h"
#include "UiTestSupport.h"
#include "core/Language.h"
#include "core/UserInterface.h"
#include "ui/screens/boxes/AlertFactory.h"
#include "ui/screens/boxes/ErrorReporterBox.h"
#include "ui/screens/boxes/FirmwareUpdateInterruptedBox.h"
#include "ui/screens/boxes/VornAlertBox.h"
#include "ui/screens/boxes/VornMultipleDevicesAlertBox.h"

#include <gtest/gtest.h>
#include <memory>

namespace Linkora::Test
{
namespace
{
/** Records the pages the boxes open in the browser. */
struct BrowserRecorder : StateRecordingUserInterface
{
    // The recorder is the program's user interface while it lives. The destructor sets null
    // instead of putting an earlier one back, so two recorders must not overlap.
    BrowserRecorder() { setUserInterface (this); }
    ~BrowserRecorder() override { setUserInterface (nullptr); }
    bool launchInBrowser (const juce::String& url) override
    {
        // The address is only kept, in order of arrival; true tells the caller that the page was
        // opened.
        opened.add (url);
        return true;
    }
    juce::StringArray opened;
};

// Lives at namespace scope because the rows of the first test's table hold references to device
// facts.
const AlertDeviceFacts noDevice;
} // namespace

// Kinds 4, 8 and 12 are not in this table; their text or buttons are checked in later tests, 4 and
// 12 with the errors they depend on.
TEST (AlertContent, EachKindHasItsTextButtonsAndDeviceWatch)
{
    AlertDeviceFacts band;
    band.present = true;
    band.properName = "Torvane";
    band.serialNumber = "TV-1";
    // A copy that differs in one flag, so the two kind 2 rows show what the flag does: the second
    // button turns from LATER into QUIT.
    AlertDeviceFacts required = band;
    required.firmwareUpdateRequired = true;

    // softwareOptional has the same effect in the two kind 1 rows: LATER when true, QUIT when
    // false. An empty `other` means the alert has a single button.
    const struct
    {
        int kind;
        const AlertDeviceFacts& device;
        bool softwareOptional;
        const char *textKey, *other, *rightmost;
        bool closes;
    } cases[] = {
        { 0, band, false, "AlertBox::factory-reset-cannot-be-undone device: %s", "ButtonText::CANCEL", "ButtonText::RESET", true },
        { 1, noDevice, true, "AlertBox::software-update-download-failed,try-again?", "ButtonText::LATER", "ButtonText::TRY AGAIN", false },
        { 1, noDevice, false, "AlertBox::software-update-download-failed,try-again?", "ButtonText::QUIT", "ButtonText::TRY AGAIN", false },
        { 2, band, false, "AlertBox::firmware-update-download-failed,try-again?", "ButtonText::LATER", "ButtonText::TRY AGAIN", true },
        { 2, required, false, "AlertBox::firmware-update-download-failed,try-again?", "ButtonText::QUIT", "ButtonText::TRY AGAIN", true },
        { 3, band, false, "AlertBox::firmware-update-download-sha1-failed,#68,device %s", "", "ButtonText::OK", true },
        { 5, band, false, "AlertBox::gps-patch-upgrade-failed,try-again?", "ButtonText::QUIT", "ButtonText::TRY AGAIN", true },
        { 6, band, false, "AlertBox::gps-patch-upgrade-failed,try-again?", "ButtonText::LATER", "ButtonText::TRY AGAIN", true },
        { 7, band, false, "AlertBox::gps-patch-download-sha1-failed, code 66", "", "ButtonText::OK", true },
        { 9, band, false, "AlertBox: Error #12, device %s, device %s.", "", "ButtonText::RESET", true },
        { 10, band, false, "AttachError::Error-CC-noticed-blank-SN,device: %s", "", "ButtonText::OK", true },
        { 11, band, false, "AlertBox::usb3-firmware-upgrade-denied", "", "ButtonText::OK", true },
        { 13, noDevice, false, "AlertBox::firmware-update-interrupted, device %s, device %s", "", "ButtonText::QUIT", false },
        { 14, noDevice, false, "AlertBox::configuration-error, device %s", "", "ButtonText::QUIT", true },
        { 15, band, false, "AlertBox::OS-support-dropped, device %s", "", "ButtonText::QUIT", true },
        { 16, band, false, "AlertBox::firmware-not-supported-on-OS, device %s", "", "ButtonText::QUIT", true },
        { 17, band, false, "", "", "ButtonText::OK", true },
    };
    for (const auto& c : cases)
    {
        // The error is left at its default, so kind, device and the optional flag alone decide the
        // content.
        const auto content = makeAlertContent (c.kind, c.device, {}, c.softwareOptional);
        SCOPED_TRACE (juce::String ("kind ") + juce::String (c.kind));
        EXPECT_EQ (content.textKey, juce::String (c.textKey));
        EXPECT_EQ (content.otherButtonKey, juce::String (c.other));
        EXPECT_EQ (content.rightmostButtonKey, juce::String (c.rightmost));
        EXPECT_EQ (content.closeOnDeviceChange, c.closes);
    }
}

TEST (AlertContent, DeviceNameFillsTheTextAndStandsInWithoutADevice)
{
    AlertDeviceFacts band;
    band.present = true;
    band.properName = "Torvane";
    // The text of error 52-5 names the device twice, hence two equal arguments.
    auto content = makeAlertContent (4, band, { 52, 5 }, false);
    EXPECT_EQ (content.textArguments, juce::StringArray ({ "Torvane", "Torvane" }));
    EXPECT_TRUE (formatAlertText (content).contains ("Torvane"));
    // A text with more places than arguments would keep a "%s" on the screen.
    EXPECT_FALSE (formatAlertText (content).contains ("%s"));

    // With no device there is no name to fill in. The argument is then a translated general term,
    // so it is compared with the catalogue and not with a fixed English word.
    content = makeAlertContent (3, noDevice, {}, false);
    EXPECT_EQ (content.textArguments, juce::StringArray ({ translate ("AlertBox::VornNet device") }));
}

TEST (AlertContent, ANameHoldingPlaceholdersIsShownAsItIsInEveryPlace)
{
    AlertDeviceFacts band;
    band.present = true;
    band.properName = "Run %s 100%";
    const auto content = makeAlertContent (4, band, { 52, 5 }, false);
    ASSERT_EQ (content.textArguments.size(), 2);
    // If the second value filled the name's own placeholder, the text would hold "Run Run %s 100%
    // 100%". The whole name would then start four characters after the first "Run", and the
    // comparison of the two positions would fail.
    const auto text = formatAlertText (content);
    // Both places take the name whole; the name's own "%s" is never filled with the second one.
    EXPECT_EQ (text.indexOf ("Run %s 100%"), text.indexOf ("Run"));
    EXPECT_EQ (text.lastIndexOf ("Run %s 100%"), text.lastIndexOf ("Run"));
    // Two different positions show that the name occurs twice. With one occurrence the two checks
    // above would look at the same spot.
    EXPECT_NE (text.indexOf ("Run"), text.lastIndexOf ("Run"));

    // The rows give the filling rules: an inserted value is not searched again, a place without a
    // value keeps its "%s", a surplus value is dropped, and a lone percent sign passes through
    // unchanged.
    const struct { const char* text; juce::StringArray values; const char* filled; } cases[] = {
        { "%s and %s", { "a%s", "b" }, "a%s and b" },
        { "%s and %s", { "only" }, "only and %s" },
        { "no place", { "x" }, "no place" },
        { "100% %s", { "done" }, "100% done" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (fillPlaceholders (c.text, c.values), juce::String (c.filled));
}

TEST (AlertContent, NotRespondingWithoutDeviceOrErrorIsReportedAsErrorFiftyTwoNinetyNine)
{
    // An error of -1, -1 means none was given. Only without a device does it become 52-99; with
    // one it stays -1, -1. Sub code 11 picks a text of its own, while -100 keeps the general one.
    const struct { bool device; LinkoraError error; int number, code; const char* textKey; } cases[] = {
        { false, { -1, -1 }, 52, 99, "AlertBox::device-not-responding %s. Unplug your %s" },
        { true, { -1, -1 }, -1, -1, "AlertBox::device-not-responding %s. Unplug your %s" },
        { true, { 52, 11 }, 52, 11, "AlertBox::bootblock-attach-timeout %s" },
        { true, { 52, -100 }, 52, -100, "AlertBox::device-not-responding %s. Unplug your %s" },
    };
    for (const auto& c : cases)
    {
        AlertDeviceFacts facts;
        facts.present = c.device;
        const auto content = makeAlertContent (4, facts, c.error, false);
        EXPECT_EQ (content.error.code, c.number);
        EXPECT_EQ (content.error.subCode, c.code);
        EXPECT_EQ (content.textKey, juce::String (c.textKey));
    }
}

TEST (AlertContent, HardwareFaultNamesItsCodeInTextAndHelpQuery)
{
    AlertDeviceFacts band;
    band.present = true;
    band.serialNumber = "TV-9";
    // The query writes error number and sub code side by side: 80 and 7 give "807". Sub code -1
    // adds no digit, which leaves "80", and the argument list then holds one empty string. The
    // accelerometer flag changes only the button, from QUIT to OK.
    const struct { int code; bool accel; const char *argument, *query, *rightmost; } cases[] = {
        { -1, false, "", "sn=TV-9&code=80", "ButtonText::QUIT" },
        { 7, false, "7", "sn=TV-9&code=807", "ButtonText::QUIT" },
        { 7, true, "7", "sn=TV-9&code=807", "ButtonText::OK" },
    };
    for (const auto& c : cases)
    {
        band.bandWithAccelerometer = c.accel;
        const auto content = makeAlertContent (12, band, { 80, c.code }, false);
        EXPECT_EQ (content.textArguments, juce::StringArray (c.argument));
        EXPECT_EQ (content.helpQuery, juce::String (c.query));
        EXPECT_EQ (content.rightmostButtonKey, juce::String (c.rightmost));
    }
    // The query starts with the serial number, so without a device there is none at all, even
    // though the error has a code.
    EXPECT_TRUE (makeAlertContent (12, noDevice, { 80, 7 }, false).helpQuery.isEmpty());
}

TEST (AlertFactory, ErrorNumbersChooseTheirAlertAndReportableOnesOfferReport)
{
    // Kind numbers are those of makeAlertContent(). `report` tells whether the left button exists.
    const struct { int number; int kind; bool report; } cases[] = {
        { 12, 9, true }, { 23, 10, true }, { 45, 2, false }, { 52, 4, true }, { 70, 11, true },
        { 80, 12, true }, { 91, 16, false }, { 92, 15, false }, { 93, 14, true }, { 2020, 13, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.number);
        // A number without an alert yields -1 here, which no row expects, so a lost mapping stops
        // the test before a box is made.
        ASSERT_EQ (alertKindForError (c.number).value_or (-1), c.kind);
        // The caller owns the returned box, so each one goes at the end of its round.
        std::unique_ptr<VornAlertBox> box (showErrorAlert (LinkoraError { c.number, 3 }, (Device*) nullptr));
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->getLeftButton() != nullptr, c.report);
        if (c.report)
        {
            EXPECT_EQ (caption (box->getLeftButton()), translate ("ButtonText::REPORT"));
        }
        EXPECT_EQ (box->getError().code, c.number);
    }
    // These numbers open no box. 66 and 68 are among them although the texts of kinds 7 and 3
    // mention them: those alerts are chosen by kind, not by error number.
    for (int number : { -1, 0, 34, 66, 68, 2021 })
    {
        std::unique_ptr<VornAlertBox> box (showErrorAlert (LinkoraError { number, -1 }, (Device*) nullptr));
        EXPECT_EQ (box, nullptr) << number;
    }
    // An empty caption is how an error says it cannot be reported, in line with the false for 45
    // in the table above.
    EXPECT_EQ (getReportButtonText (45), juce::String());
}

TEST (AlertFactory, BoxesCarryTheTranslatedButtonsInTheirPlaces)
{
    // The other button stands in the middle and the rightmost one on the right. The left place
    // belongs to REPORT, which a factory reset does not offer.
    std::unique_ptr<VornAlertBox> reset (showDeviceAlert (0, nullptr));
    EXPECT_EQ (caption (reset->getMiddleButton()), translate ("ButtonText::CANCEL"));
    EXPECT_EQ (caption (reset->getRightButton()), translate ("ButtonText::RESET"));
    EXPECT_EQ (reset->getLeftButton(), nullptr);

    // This number gets a subclass of the alert box, so the type is checked as well as the buttons.
    // QUIT is its only one.
    std::unique_ptr<VornAlertBox> interrupted (showErrorAlert (LinkoraError { 2020, 1 }, (Device*) nullptr));
    EXPECT_NE (dynamic_cast<FirmwareUpdateInterruptedBox*> (interrupted.get()), nullptr);
    EXPECT_EQ (caption (interrupted->getRightButton()), translate ("ButtonText::QUIT"));
    EXPECT_EQ (interrupted->getMiddleButton(), nullptr);
    EXPECT_EQ (interrupted->getLeftButton(), nullptr);

    // Kind 8 is missing from the content table, so its text and its RESET button are checked here.
    std::unique_ptr<VornAlertBox> sensors (showDeviceAlert (8, nullptr));
    EXPECT_TRUE (sensors->getText().contains (translate ("AlertBox::ResetSensor")));
    EXPECT_EQ (caption (sensors->getRightButton()), translate ("ButtonText::RESET"));
}

TEST (AlertFactory, AnErrorWithAPluginCodeIsLogged)
{
    // Must exist before the box, because the line is looked for right after the alert is made.
    ScopedTestLog log;
    // No device and no error: the log has to show 52-99, the number put in for the missing one,
    // and not -1.
    std::unique_ptr<VornAlertBox> box (showAlert (4, nullptr, -1, -1));
    EXPECT_TRUE (log.read().contains ("Notifying user of Error #52-99")) << log.read();
}

TEST (VornAlertBox, HeightFollowsButtonsTextAndIcon)
{
    // Without captions the box has no buttons, which makes its height the base for the other two.
    VornAlertBox bare (nullptr, {}, {}, {}, {}, false);
    VornAlertBox withButton (nullptr, {}, {}, "OK", {}, false);
    VornAlertBox longText (nullptr, juce::String::repeatedString ("A long line of alert text. ", 30), {}, "OK", {}, false);
    EXPECT_EQ (bare.getLeftButton(), nullptr);
    EXPECT_EQ (bare.getRightButton(), nullptr);
    // The part of the height that the constant does not explain is taken as the icon's. Measuring
    // it here keeps the test free of a fixed icon size.
    const int icon = bare.getHeight() - VornAlertBox::heightWithoutButtons;
    EXPECT_GE (icon, 0);
    EXPECT_EQ (withButton.getHeight(), withButton.getButtonHeight() + VornAlertBox::heightOverButtons + icon);
    // The repeated sentence has 27 characters, 810 in all. It must wrap and make the box taller,
    // while the width stays at the default.
    EXPECT_GT (longText.getHeight(), withButton.getHeight());
    EXPECT_EQ (longText.getWidth(), ModalBox::defaultWidth);
}

// Return answers an alert's rightmost button, except where that button erases the device:
// there it takes a click, and return followed by escape cancels.
TEST (VornAlertBox, TheReturnKeyNeverStartsAReset)
{
    // Kinds 0 and 8 have RESET on the right, so return must leave them open and the escape that
    // follows gives otherButton. Kind 2 shows that return still works where nothing is erased.
    const struct
    {
        int kind;
        int result;
    } cases[] = {
        { 0, ModalResult::otherButton },      // factory reset
        { 8, ModalResult::otherButton },      // the charger's sensors reset
        { 2, ModalResult::rightmostButton },  // firmware download failed: TRY AGAIN
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        std::unique_ptr<VornAlertBox> box (showDeviceAlert (c.kind, nullptr));
        const int result = runAnswered (*box, [&box] {
            box->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            // Escape is posted, so it comes after return has been dealt with. For kind 2 return
            // has already ended the box, which is then no longer modal, and escape is left out so
            // that it cannot affect the result.
            juce::MessageManager::callAsync ([&box] {
                if (box->isCurrentlyModal (false))
                    box->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
            });
        });
        EXPECT_EQ (result, c.result);
    }
}

TEST (VornAlertBox, HelpOpensTheLinkWithItsQueryJoinedAndStaysOpen)
{
    // The query is joined with "?" or, where the link already has one, with "&"; an empty query
    // adds nothing. A null `expected` means that no page may open.
    const struct { const char *link, *query, *expected; } cases[] = {
        { "https://help.example/e12", "sn=1&code=80", "https://help.example/e12?sn=1&code=80" },
        { "https://help.example/e?id=12", "sn=1", "https://help.example/e?id=12&sn=1" },
        { "https://help.example/e12", "", "https://help.example/e12" },
        // The configuration document names the link: nothing but a web page opens from it.
        { "file:///etc/passwd", "sn=1", nullptr },
        { "/usr/bin/xterm", "", nullptr },
        { "javascript:alert(1)", "", nullptr },
    };
    for (const auto& c : cases)
    {
        // A new recorder for each row starts with an empty list. It is declared before the box and
        // so outlives it.
        BrowserRecorder browser;
        VornAlertBox box (nullptr, "text", {}, "OK", {}, false);
        box.setHelpButton ("Help", c.link);
        box.setHelpQuery (c.query);
        const int result = runAnswered (box, [&box] {
            box.getHelpButton()->triggerClick();
            // The OK click is posted from a later message, so HELP's click is handled first. Had
            // HELP closed the box, the result would not be the rightmost button's.
            juce::MessageManager::callAsync ([&box] { box.getRightButton()->triggerClick(); });
        });
        EXPECT_EQ (result, ModalResult::rightmostButton) << "HELP leaves the box open";
        EXPECT_EQ (browser.opened, c.expected != nullptr ? juce::StringArray (c.expected) : juce::StringArray());
    }
}

// REPORT opens the error-report box over the alert, which stays open; a cancelled report
// gives REPORT back, a sent one leaves it disabled (one report per alert).
TEST (VornAlertBox, ReportComesBackOnlyWhenTheReportWasCancelled)
{
    setErrorReportPackager ({});  // nothing to send: a send closes the report box at once
    const struct { const char* what; bool cancel; bool enabledAfter; } cases[] = {
        { "cancelled", true, true },
        { "sent", false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Error 12 is one of the reportable numbers, so the alert has the left button this test
        // needs.
        std::unique_ptr<VornAlertBox> alert (showErrorAlert (LinkoraError { 12, 3 }, (Device*) nullptr));
        ASSERT_NE (alert->getLeftButton(), nullptr);
        bool reportBoxSeen = false;
        const int result = runAnswered (*alert, [&] {
            // The click arrives first and opens the report box, whose own loop runs the rest.
            alert->getLeftButton()->triggerClick();
            juce::MessageManager::callAsync ([&] {
                // The report box is found as the component that is modal at this moment. The cast
                // gives null if it did not open, and reportBoxSeen then fails the test below.
                auto* reporter = dynamic_cast<ErrorReporterBox*> (juce::Component::getCurrentlyModalComponent());
                reportBoxSeen = reporter != nullptr;
                if (reporter != nullptr)
                    reporter->buttonClicked (c.cancel ? reporter->getMiddleButton() : reporter->getSendButton());
                // Posted whether or not the report box was found, because without this click the
                // alert would stay open and the test would never end.
                juce::MessageManager::callAsync ([&] { alert->getRightButton()->triggerClick(); });
            });
        });
        EXPECT_TRUE (reportBoxSeen);
        EXPECT_EQ (result, ModalResult::rightmostButton);
        // The alert has ended but the pointer still owns it, so the state REPORT was left in can
        // be read.
        EXPECT_EQ (alert->getLeftButton()->isEnabled(), c.enabledAfter);
    }
}

// The result tells the two endings apart: deviceListChanged when the box ends by itself,
// rightmostButton when the user clicks OK.
TEST (VornMultipleDevicesAlertBox, EndsAsSoonAsAtMostOneDeviceIsLeftOrOnOk)
{
    {
        VornMultipleDevicesAlertBox box (nullptr);
        ASSERT_NE (box.getRightButton(), nullptr);
        EXPECT_EQ (box.getMiddleButton(), nullptr);
        // No device manager: no device at all, so the check on focus ends the box.
        const int result = runAnswered (box, [&box] { box.focusGained (juce::Component::focusChangedDirectly); });
        EXPECT_EQ (result, ModalResult::deviceListChanged);
    }
    {
        // The user may put the box away with both devices still attached.
        VornMultipleDevicesAlertBox box (nullptr);
        const int result = runAnswered (box, [&box] { box.getRightButton()->triggerClick(); });
        EXPECT_EQ (result, ModalResult::rightmostButton);
    }
}

// Every alert text and caption a box shows is a translation, in English and in German: a key
// missing from a catalogue would show the user the key itself.
TEST (AlertTexts, NoAlertKeyReachesTheScreenUntranslated)
{
    AlertDeviceFacts band;
    band.present = true;
    band.properName = "Torvane";
    for (const char* language : { "en", "de" })
    {
        // Has to be in place before the first translate() of the round, and switches the language
        // for this round only.
        ScopedLanguage scoped (language);
        // The list starts with keys that makeAlertContent() does not hand out as a text or button
        // key in the loop below.
        juce::StringArray keys { "ButtonText::REPORT", "ButtonText::HELP", "ErrorUpload::send-button", "ErrorUpload::confirmation",
                                 "ErrorUpload::send-failed", "AlertBox::multiple-devices-attached-error", "AlertBox::ResetSensor" };
        // Kind 17 is left out because its text key is empty, which leaves nothing to translate.
        for (int kind = 0; kind <= 16; ++kind)
            for (bool optional : { false, true })
            {
                // Sub code 11 brings in the special text of kind 4. Both values of the flag are
                // needed to collect LATER and QUIT for kind 1.
                const auto content = makeAlertContent (kind, band, { 52, 11 }, optional);
                keys.addIfNotAlreadyThere (content.textKey);
                keys.addIfNotAlreadyThere (content.rightmostButtonKey);
                // Alerts with a single button have an empty key here, which would fail the checks
                // below.
                if (content.otherButtonKey.isNotEmpty())
                    keys.addIfNotAlreadyThere (content.otherButtonKey);
            }
        // Without an error kind 4 uses its general text, which 52-11 replaced in the loop.
        keys.addIfNotAlreadyThere (makeAlertContent (4, band, {}, false).textKey);
        // The second button of kind 2 depends on the device, so it is also asked for without one.
        keys.addIfNotAlreadyThere (makeAlertContent (2, AlertDeviceFacts(), {}, false).otherButtonKey);
        for (const auto& key : keys)
        {
            const auto text = translate (key.toRawUTF8());
            EXPECT_NE (text, key) << language << ": " << key;
            EXPECT_FALSE (text.isEmpty()) << language << ": " << key;
            // A translation must keep the key's "%s", or the device name would be lost, and must
            // not add one that nothing fills. Keys with "sha1" or "interrupted" are the exception:
            // "firmware-update-download-sha1-failed,#68,device %s" has a place in the key, but its
            // translation must have none.
            EXPECT_EQ (text.contains ("%s"), key.contains ("%s") && ! key.contains ("sha1") && ! key.contains ("interrupted"))
                << language << ": " << key;
        }
    }
}
} // namespace Linkora::Test
