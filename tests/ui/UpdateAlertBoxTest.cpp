// The update offers: what each kind asks and offers, which offers outlive an unplugged device,
// how release notes are split, bulleted and laid out above the question, and that a bad-state
// offer reports its error and needs its device.

#include "AttachedDeviceTest.h"
#include "BoxTestSupport.h"
#include "UiTestSupport.h"
#include "core/Language.h"
#include "core/ResultCodes.h"
#include "ui/screens/boxes/UpdateAlertBox.h"

#include <gtest/gtest.h>
#include <memory>

namespace Linkora::Test
{
namespace
{
// Every box built here has no device and the last argument of runUpdateAlert false; -1 is the
// error number for an offer that has no error to report. runUpdateAlert hands back a raw pointer,
// and the unique_ptr takes it over, so a test can let the box go out of scope.
std::unique_ptr<UpdateAlertBox> offer (int kind, const juce::String& notes, int errorNumber = -1)
{
    return std::unique_ptr<UpdateAlertBox> (runUpdateAlert (kind, errorNumber, nullptr, notes, false));
}
} // namespace

TEST (UpdateContent, EachKindAsksItsQuestionWithItsButtons)
{
    // A present device with a name. Questions with a "%s" must take exactly this name as their
    // argument.
    AlertDeviceFacts watch;
    watch.present = true;
    watch.properName = "Kestrow";
    const struct
    {
        // The kind as a plain number, so that the table also pins which number means which offer.
        // The rows 10 and -1 lie just outside the known range 0 to 9 and must give an empty
        // question with nothing but an OK button.
        int kind;
        const char *question, *first, *rightmost;
        // namesDevice tells whether the name is passed as an argument of the question; closes is
        // the expected closeOnDeviceChange. They are not the same: kind 5 closes with its device
        // but does not name it.
        bool namesDevice, closes;
    } cases[] = {
        { 0, "AlertBox::download-optional-software-update?", "ButtonText::LATER", "ButtonText::OK", false, false },
        { 1, "AlertBox::download-required-software-update?", "ButtonText::QUIT", "ButtonText::OK", false, false },
        { 2, "AlertBox::device-firmware-not-supported-without-software-upgrade,install?", "ButtonText::QUIT", "ButtonText::OK", false, false },
        { 3, "AlertBox::install-optional-firmware-upgrade? device: %s", "ButtonText::LATER", "ButtonText::OK", true, true },
        { 4, "AlertBox::firmware-update-required-for-this-software-version? device: %s", "ButtonText::QUIT", "ButtonText::UPDATE", true, true },
        { 5, "AlertBox::device-in-bad-state,firmware-upgrade-necessary?", "ButtonText::QUIT", "ButtonText::UPDATE", false, true },
        { 6, "AlertBox::optional-gps-patch-upgrade? device: %s", "ButtonText::LATER", "ButtonText::OK", true, true },
        { 7, "AlertBox::required-gps-patch-upgrade? device: %s", "ButtonText::QUIT", "ButtonText::UPDATE", true, true },
        { 8, "AlertBox::install-optional-sensor-firmware-upgrade?", "ButtonText::LATER", "ButtonText::UPDATE", false, true },
        { 9, "AlertBox::install-required-sensor-firmware-upgrade?", "ButtonText::QUIT", "ButtonText::UPDATE", false, true },
        { 10, "", "", "ButtonText::OK", false, true },
        { -1, "", "", "ButtonText::OK", false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        // The content is made without building a box, so questions and buttons are checked apart
        // from layout and modal state.
        const auto content = makeUpdateContent (c.kind, watch);
        EXPECT_EQ (content.textKey, juce::String (c.question));
        EXPECT_EQ (content.otherButtonKey, juce::String (c.first));
        EXPECT_EQ (content.rightmostButtonKey, juce::String (c.rightmost));
        EXPECT_EQ (content.closeOnDeviceChange, c.closes);
        // The whole list is compared, not just its first entry: one name for kind 3, an empty list
        // for kind 0. A stray argument on a question without "%s" fails here too.
        EXPECT_EQ (content.textArguments, c.namesDevice ? juce::StringArray ("Kestrow") : juce::StringArray());
    }
    // Without a device (or its name) the question speaks of a device in general.
    EXPECT_EQ (makeUpdateContent (6, AlertDeviceFacts()).textArguments, juce::StringArray (translate ("AlertBox::VornNet device")));
}

// A key missing from a catalogue would show the user the key itself, and a question whose
// translation lost its "%s" would not say which device it is about.
TEST (UpdateContent, EveryQuestionIsTranslatedAndNamesTheDevice)
{
    AlertDeviceFacts band;
    band.present = true;
    band.properName = "Torvane";
    for (const char* language : { "en", "de", "ja", "ru" })
    {
        ScopedLanguage scoped (language);
        // Stops at 9 because the kinds outside the range have empty keys, which could not pass the
        // check for a translated, non-empty text.
        for (int kind = 0; kind <= 9; ++kind)
        {
            const auto content = makeUpdateContent (kind, band);
            SCOPED_TRACE (juce::String (language) + " kind " + juce::String (kind));
            for (const auto& key : { content.textKey, content.otherButtonKey, content.rightmostButtonKey })
            {
                const auto text = translate (key.toRawUTF8());
                EXPECT_NE (text, key);
                EXPECT_FALSE (text.isEmpty()) << key;
            }
            // formatAlertText puts the arguments into the translated question, so a "%s" still
            // there means that an argument was missing.
            const auto question = formatAlertText (content);
            EXPECT_FALSE (question.contains ("%s")) << question;
            // Holds in both directions: kind 3 has an argument and must show "Torvane", kind 0 has
            // none and must not. A translation that dropped its "%s" fails on the first, as the
            // name has nowhere to go.
            EXPECT_EQ (question.contains ("Torvane"), ! content.textArguments.isEmpty()) << question;
        }
    }
}

// A firmware update that restores the band to its factory settings says so before the user
// answers, on a line of its own after the question, in every shipped language; the log still
// names the offer by its question. An update that restores nothing says nothing of it.
TEST (UpdateContent, AnUpdateThatRestoresTheBandSaysSoAfterTheQuestion)
{
    AlertDeviceFacts band;
    band.present = true;
    band.properName = "Torvane";
    const char* const noteKey = "AlertBox::firmware-update-restores-factory-settings";
    for (const char* language : { "en", "de", "es", "fr", "ja", "ko", "pl", "pt_BR", "ru", "zh_CN", "zh_TW" })
    {
        ScopedLanguage scoped (language);
        SCOPED_TRACE (language);
        // Fetched inside the loop, after the language is chosen, because translate answers in the
        // language current at the call.
        const auto note = translate (noteKey);
        EXPECT_NE (note, juce::String (noteKey));
        EXPECT_FALSE (note.isEmpty());
        for (int kind : { UpdateBoxKind::optionalFirmware, UpdateBoxKind::requiredFirmware, UpdateBoxKind::deviceInBadState })
        {
            SCOPED_TRACE (kind);
            // The two contents differ only in the last argument, which says that the update
            // restores the band. Whatever differs between their texts therefore comes from the
            // note.
            const auto plain = makeUpdateContent (kind, band), restoring = makeUpdateContent (kind, band, true);
            EXPECT_EQ (restoring.textKey, plain.textKey);
            // Exact equality fixes the layout: the unchanged question, one line break, then the
            // note. The name in the question is filled in as before.
            EXPECT_EQ (formatAlertText (restoring), formatAlertText (plain) + "\n" + note);
            // Guards the reverse case: a question whose own translation already held the note
            // would make the comparison above say little.
            EXPECT_FALSE (formatAlertText (plain).contains (note));
        }
    }
    // The box shows the note with the question.
    ScopedLanguage english ("en");
    // Calls runUpdateAlert directly because offer() has the last argument fixed to false, and here
    // the note is wanted.
    std::unique_ptr<UpdateAlertBox> box (runUpdateAlert (UpdateBoxKind::optionalFirmware, -1, nullptr, {}, true));
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (box->getTitle().endsWith ("\n" + translate (noteKey))) << box->getTitle();
    // The box from offer() is a temporary that lives to the end of this statement, long enough to
    // read its height. Both boxes are built in English with no release notes, so the note alone
    // accounts for the difference.
    EXPECT_GT (box->getHeight(), offer (UpdateBoxKind::optionalFirmware, {})->getHeight()) << "the box grows for the note";
}

TEST (UpdateAlertBox, ReleaseNotesAreSplitIntoHeadingAndBody)
{
    // The first line that is not blank becomes the heading, and what follows is the body, both
    // trimmed. In the second row the two blank lines are dropped, "Version 2.4" loses its blanks
    // and its carriage return, and "body text" its indent. Text with no line break after trimming
    // has no heading and is all body, as in the third and fourth rows.
    const struct
    {
        const char *notes, *heading, *body;
    } cases[] = {
        { "Version 2.4\n* Faster sync\n* Fixes", "Version 2.4", "* Faster sync\n* Fixes" },
        { "  \n\n  Version 2.4  \r\n   body text", "Version 2.4", "body text" },
        { "Just one line of notes", "", "Just one line of notes" },
        { "   leading blanks only", "", "leading blanks only" },
        { "\r\n Heading after blank lines\r\n\r\n body", "Heading after blank lines", "body" },
    };
    for (const auto& c : cases)
    {
        const auto split = UpdateAlertBox::splitReleaseNotes (c.notes);
        EXPECT_EQ (split.heading, juce::String (c.heading)) << c.notes;
        EXPECT_EQ (split.body, juce::String (c.body)) << c.notes;
    }
}

TEST (UpdateAlertBox, StarsThatStartALineBecomeBullets)
{
    // The table writes # where the bullet is expected and the check swaps it in, which keeps the
    // rows plain ASCII. No row may therefore use a # of its own.
    const juce::String bullet = juce::String::charToString (0x2022);
    const struct
    {
        // Only a star at the very start of the text or right after a line feed is replaced. "2 * 3
        // = 6" keeps its star, "**" changes only the first of its two, and "a\r\n*b" keeps its
        // carriage return.
        const char *body, *shown;
    } cases[] = {
        { "*One\n*Two", "#One\n#Two" },
        { "2 * 3 = 6\n* six", "2 * 3 = 6\n# six" },
        { "no stars", "no stars" },
        { "**", "#*" },
        { "a\r\n*b", "a\r\n#b" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (UpdateAlertBox::bulletise (c.body), juce::String (c.shown).replace ("#", bullet)) << c.body;
}

TEST (UpdateAlertBox, WithoutNotesItIsThePlainAlert)
{
    auto plain = offer (0, {});
    // Notes made only of blanks, tabs and line breaks count as no notes, so this box must match
    // the one given an empty string.
    auto blank = offer (0, " \n\t \r\n ");
    for (auto* box : { plain.get(), blank.get() })
    {
        EXPECT_TRUE (box->getReleaseNotes().isEmpty());
        // The heading and the text box are not created at all without notes, rather than created
        // and hidden; code that uses them must check for null.
        EXPECT_EQ (box->getHeadingLabel(), nullptr);
        EXPECT_EQ (box->getTextBox(), nullptr);
        EXPECT_EQ (box->getButtonBottomMargin(), ModalBox::bottomMargin);
        // The button's lower edge lies exactly the bottom margin above the box's edge, so no room
        // is left over for the absent notes.
        EXPECT_EQ (box->getRightButton()->getBottom(), box->getHeight() - ModalBox::bottomMargin);
    }
    EXPECT_EQ (blank->getHeight(), plain->getHeight());
    EXPECT_EQ (plain->getText(), translate ("AlertBox::download-optional-software-update?"));
    // A plain offer has its buttons in the middle and right places. The left place is taken only
    // by the report button of an offer with an error.
    EXPECT_EQ (caption (plain->getMiddleButton()), translate ("ButtonText::LATER"));
    EXPECT_EQ (caption (plain->getRightButton()), translate ("ButtonText::OK"));
}

TEST (UpdateAlertBox, NotesStandAboveTheQuestionAndTheBoxGrowsForThem)
{
    // The same kind without notes serves as the measure for the height check at the end, so both
    // boxes must ask the same question.
    const auto plain = offer (3, {});
    const auto box = offer (3, "\n  What is new in 2.4  \n* Faster sync\n* Longer battery life\n");
    ASSERT_NE (box->getHeadingLabel(), nullptr);
    ASSERT_NE (box->getTextBox(), nullptr);
    const auto& heading = *box->getHeadingLabel();
    const auto& text = *box->getTextBox();

    EXPECT_EQ (heading.getText(), "What is new in 2.4");
    EXPECT_EQ (heading.getPosition(), juce::Point<int> (28, 18));
    // 56 is the left inset of 28 taken on both sides.
    EXPECT_EQ (heading.getWidth(), box->getWidth() - 56);
    EXPECT_GT (heading.getHeight(), 0);
    EXPECT_EQ (text.getName(), "text-box");
    EXPECT_TRUE (text.isReadOnly());
    // The text box shows the body after both steps: splitReleaseNotes has removed the heading and
    // the closing line break, and bulletise has turned both stars into bullets.
    EXPECT_EQ (text.getText(), juce::String::fromUTF8 ("\xe2\x80\xa2 Faster sync\n\xe2\x80\xa2 Longer battery life"));
    // The text starts 13 pixels below the heading, whatever height the heading has.
    EXPECT_EQ (text.getPosition(), juce::Point<int> (28, heading.getBottom() + 13));
    EXPECT_LE (text.getRight(), box->getRightButton()->getRight());
    // Two short lines stay under the limit, so the height follows the text here. The limit itself
    // is reached in the test with long notes.
    EXPECT_LT (text.getHeight(), UpdateAlertBox::textMaxHeight);

    // The question, its icon and the buttons keep the plain alert's room, under the notes.
    EXPECT_EQ (box->getHeight(), text.getBottom() + plain->getHeight() - 18);
    // The plain box's height already includes its own top margin of 18, which the notes now take
    // up, hence the subtraction above. With the text ending at 120 and a plain box of 150, the new
    // box is 120 + 150 - 18 = 252 high.
    EXPECT_EQ (box->getRightButton()->getBottom(), box->getHeight() - 18);
    EXPECT_GT (box->getRightButton()->getY(), text.getBottom());
}

TEST (UpdateAlertBox, NotesOfOneLineAreAllTextUnderAnEmptyHeading)
{
    // Both offers have the same kind and the same single line of body text, so the only difference
    // in layout is the heading line.
    const auto withHeading = offer (0, "Version 2.4\nFaster sync");
    const auto oneLine = offer (0, "Faster sync");
    ASSERT_NE (oneLine->getTextBox(), nullptr);
    // With notes present the heading label exists even when it has no text, unlike the plain
    // alert, where the pointer is null.
    EXPECT_TRUE (oneLine->getHeadingLabel()->getText().isEmpty());
    EXPECT_EQ (oneLine->getTextBox()->getText(), "Faster sync");
    // The empty heading takes no line: the text and the whole box move up by it.
    const int headingLine = withHeading->getHeadingLabel()->getHeight() - oneLine->getHeadingLabel()->getHeight();
    EXPECT_GE (headingLine, 20);
    EXPECT_EQ (oneLine->getTextBox()->getY(), withHeading->getTextBox()->getY() - headingLine);
    EXPECT_EQ (oneLine->getHeight(), withHeading->getHeight() - headingLine);
}

TEST (UpdateAlertBox, LongNotesScrollInAFixedHeight)
{
    juce::String notes ("Version 3.0\n");
    // Sixty body lines, numbered 0 to 59, are far more than the text box can show at once. The
    // heading is split off first and does not scroll with them.
    for (int line = 0; line < 60; ++line)
        notes << "* Change number " << line << " made the program better\n";
    const auto box = offer (0, notes);
    ASSERT_NE (box->getTextBox(), nullptr);
    // The visible height stops exactly at the limit, while the height of the laid-out text goes
    // beyond it; that excess is what the user scrolls through.
    EXPECT_EQ (box->getTextBox()->getHeight(), UpdateAlertBox::textMaxHeight);
    EXPECT_GT (box->getTextBox()->getTextHeight(), UpdateAlertBox::textMaxHeight);
    // The box is not stretched by the hidden part of the text.
    EXPECT_LT (box->getHeight(), 600);
}

TEST (UpdateAlertBox, ABadStateOfferReportsItsErrorAndNeedsItsDevice)
{
    // With a null device there is nothing to update, so no box is made and the caller gets a null
    // pointer. Callers must check the result before using it.
    EXPECT_EQ (runUpdateAlert (UpdateBoxKind::deviceInBadState, ErrorPair::firmwareDeviceBadState, nullptr, {}, false), nullptr);

    // Any other offer carries a reportable error the same way, device or not.
    const auto reported = offer (UpdateBoxKind::requiredFirmware, "Notes\nbody", ErrorPair::firmwareDeviceBadState);
    EXPECT_EQ (caption (reported->getLeftButton()), translate ("ButtonText::REPORT"));
    EXPECT_EQ (reported->getError().code, ErrorPair::firmwareDeviceBadState);
    // The same kind with the default -1 has no left button, so the button comes from the error and
    // not from the kind of offer.
    EXPECT_EQ (offer (UpdateBoxKind::requiredFirmware, {})->getLeftButton(), nullptr);
}

// Adds nothing to its base; it gives these tests a suite name of their own while keeping the
// base's manager, attach and detach.
class UpdateAlertWithDeviceTest : public AttachedDeviceTest
{
};

TEST_F (UpdateAlertWithDeviceTest, DeviceOffersEndWhenTheDeviceGoesAndProgramOffersStay)
{
    const struct
    {
        int kind;
        // What the modal run must return. Offers about the program survive the unplugging and end
        // through the click on the right button; offers about the device end by themselves with
        // deviceListChanged.
        int result;
    } cases[] = {
        { UpdateBoxKind::optionalSoftware, ModalResult::rightmostButton },
        { UpdateBoxKind::requiredSoftware, ModalResult::rightmostButton },
        { UpdateBoxKind::optionalFirmware, ModalResult::deviceListChanged },
        { UpdateBoxKind::deviceInBadState, ModalResult::deviceListChanged },
        { UpdateBoxKind::requiredGpsPatch, ModalResult::deviceListChanged },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        // A new fake device for each round, since the previous round ended with its device
        // detached.
        attach (VornObjectPtr<FakePluginDevice>::adopt (new FakePluginDevice()));
        // Kept for the whole round, because the box is given only the raw pointer and the device
        // is detached while the box is still up.
        const auto device = manager->getCurrentDevice();
        ASSERT_NE (device, nullptr);
        std::unique_ptr<UpdateAlertBox> box (runUpdateAlert (c.kind, -1, device.get(), "Notes\n* one", false));
        ASSERT_NE (box, nullptr);
        // The device goes while the offer is up; an offer that stays is then answered.
        const int result = runAnswered (*box, [this, &box] {
            detach();
            juce::MessageManager::callAsync ([&box] {
                if (box->isCurrentlyModal (false))
                    box->getRightButton()->triggerClick();
            });
        });
        EXPECT_EQ (result, c.result);
    }
}
} // namespace Linkora::Test
