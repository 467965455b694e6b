/*
 * Builds update offers in two steps. makeUpdateContent looks the kind up in a table and gives
 * message keys, with the device's name as argument where the question needs one; runUpdateAlert
 * translates them and returns a new UpdateAlertBox or, for the two sensor kinds, a
 * ZylUpdateAlertBox. UpdateAlertBox lets its base lay out a plain alert first; if there are
 * release notes, it then puts a heading and a text field above the question and grows the box to
 * fit.
 */
#include "UpdateAlertBox.h"
#include "AlertFactory.h"
#include "BoxTextParts.h"
#include "core/Language.h"
#include "core/ResultCodes.h"
#include "ui/screens/ScreenHost.h"
#include "ui/screens/charger/ZylUpdateAlertBox.h"

namespace Linkora
{
namespace
{
constexpr juce::juce_wchar bullet = 0x2022;

// Both characters count, so notes with LF, CR or CRLF line ends are all cut at their first line.
bool isLineBreak (juce::juce_wchar c) { return c == '\n' || c == '\r'; }
} // namespace

UpdateAlertBox::UpdateAlertBox (const juce::String& question, const juce::String& first, const juce::String& rightmost,
                                juce::Component* owner, Device* device, const juce::String& releaseNotes, int errorNumber,
                                bool closeOnDeviceChange)
    : VornAlertBox (owner, device, question, first, rightmost, { errorNumber, -1 }, closeOnDeviceChange),
      m_releaseNotes (releaseNotes.trim())
{
    // The base has already laid out a complete alert. Leaving here means the two note components
    // are never added as children, which is what the getters below test.
    if (m_releaseNotes.isEmpty())
        return;

    const auto notes = splitReleaseNotes (m_releaseNotes);
    // The margin is taken off both sides: a box 500 wide leaves 444. If the rightmost button then
    // ends at 460, the text field gets the smaller 432, while the heading keeps 444.
    const int width = getWidth() - 2 * notesMargin;
    setUpHeadingLabel (m_heading, notes.heading, notesMargin, headingTop, width);

    // The notes end where the buttons do, however wide the box grew for them.
    const int textWidth = getRightButton() != nullptr ? juce::jmin (width, getRightButton()->getRight() - notesMargin) : width;
    setUpTextBox (m_textBox, bulletise (notes.body), { notesMargin, m_heading.getBottom() + textGap, textWidth, textMaxHeight },
                  boxTextGrey());

    // The question, its icon and the buttons keep the room the plain alert gave them, under
    // the notes; the buttons sit closer to the edge to spare the height.
    const int alertHeight = getHeight();
    setButtonBottomMargin (buttonBottomMargin);
    // The plain alert's height is added below the notes, less the bottom margin. With the text
    // field ending at 290 and an alert 180 high, the box becomes 290 + 180 - 18 = 452. The alert's
    // height has to be read before this call changes it.
    setSize (getWidth(), m_textBox.getBottom() + alertHeight - buttonBottomMargin);
    addChildComponent (m_heading);
    addChildComponent (m_textBox);
}

UpdateAlertBox::~UpdateAlertBox() = default;

// Having this box as parent is the sign that there are notes; both members exist in a plain alert
// too, but without a parent.
const juce::Label* UpdateAlertBox::getHeadingLabel() const { return m_heading.getParentComponent() == this ? &m_heading : nullptr; }
const juce::TextEditor* UpdateAlertBox::getTextBox() const { return m_textBox.getParentComponent() == this ? &m_textBox : nullptr; }

// With notes, the icon and question are painted from 35 below the text field instead of at the
// base's own position.
void UpdateAlertBox::paintContent (juce::Graphics& g)
{
    if (m_releaseNotes.isEmpty())
        VornAlertBox::paintContent (g);
    else
        paintIconAndText (g, m_textBox.getBottom() + iconBelowText);
}

UpdateAlertBox::Notes UpdateAlertBox::splitReleaseNotes (const juce::String& notes)
{
    const auto text = notes.trimStart();
    int lineEnd = 0;
    // For "Update 5\r\n* Faster sync" the scan stops at index 8, the CR. The heading is "Update
    // 5"; the rest starts with the LF, which trimStart removes together with any blank lines,
    // leaving "* Faster sync".
    while (lineEnd < text.length() && ! isLineBreak (text[lineEnd]))
        ++lineEnd;
    if (lineEnd == text.length())
        return { {}, text };
    return { text.substring (0, lineEnd).trim(), text.substring (lineEnd + 1).trimStart() };
}

juce::String UpdateAlertBox::bulletise (const juce::String& body)
{
    juce::String result;
    // A bullet takes three bytes in UTF-8 where the "*" took one, so the 8 spare bytes cover four
    // bullets; with more, the string grows by itself.
    result.preallocateBytes (body.getNumBytesAsUTF8() + 8);
    // Starting as a line feed makes a "*" at the very start of the text count as the start of a
    // line.
    juce::juce_wchar previous = '\n';
    for (auto p = body.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        result += (c == '*' && previous == '\n') ? bullet : c;
        previous = c;
    }
    return result;
}

//==============================================================================
AlertContent makeUpdateContent (int kind, const AlertDeviceFacts& device, bool restoresFactorySettings)
{
    static constexpr const char *later = "ButtonText::LATER", *quit = "ButtonText::QUIT", *ok = "ButtonText::OK",
                                *update = "ButtonText::UPDATE";
    // One row for each kind. namesDevice must be true exactly where the question has a %s, because
    // it decides whether an argument is added.
    struct Offer
    {
        int kind;
        const char* question;
        bool namesDevice;
        const char* first;
        const char* rightmost;
        bool closeOnDeviceChange;
    };
    // The program's own offers stay open when the device goes: they concern the program.
    static const Offer offers[] = {
        { UpdateBoxKind::optionalSoftware, "AlertBox::download-optional-software-update?", false, later, ok, false },
        { UpdateBoxKind::requiredSoftware, "AlertBox::download-required-software-update?", false, quit, ok, false },
        { UpdateBoxKind::softwareRequiredForDevice, "AlertBox::device-firmware-not-supported-without-software-upgrade,install?", false,
          quit, ok, false },
        { UpdateBoxKind::optionalFirmware, "AlertBox::install-optional-firmware-upgrade? device: %s", true, later, ok, true },
        { UpdateBoxKind::requiredFirmware, "AlertBox::firmware-update-required-for-this-software-version? device: %s", true, quit,
          update, true },
        { UpdateBoxKind::deviceInBadState, "AlertBox::device-in-bad-state,firmware-upgrade-necessary?", false, quit, update, true },
        { UpdateBoxKind::optionalGpsPatch, "AlertBox::optional-gps-patch-upgrade? device: %s", true, later, ok, true },
        { UpdateBoxKind::requiredGpsPatch, "AlertBox::required-gps-patch-upgrade? device: %s", true, quit, update, true },
        { UpdateBoxKind::optionalSensorFirmware, "AlertBox::install-optional-sensor-firmware-upgrade?", false, later, update, true },
        { UpdateBoxKind::requiredSensorFirmware, "AlertBox::install-required-sensor-firmware-upgrade?", false, quit, update, true },
    };

    AlertContent content;
    // Preset for a kind without a row: the question stays empty and OK is still there to close the
    // box.
    content.rightmostButtonKey = ok;
    for (const auto& offer : offers)
    {
        if (offer.kind != kind)
            continue;
        content.textKey = offer.question;
        if (offer.namesDevice)
            content.textArguments.add (device.properName.isNotEmpty() ? device.properName : translate ("AlertBox::VornNet device"));
        content.otherButtonKey = offer.first;
        content.rightmostButtonKey = offer.rightmost;
        content.closeOnDeviceChange = offer.closeOnDeviceChange;
    }
    // The user is told before answering that the band comes back as new.
    if (restoresFactorySettings && content.textKey.isNotEmpty())
        content.noteKey = "AlertBox::firmware-update-restores-factory-settings";
    return content;
}

UpdateAlertBox* runUpdateAlert (int kind, int errorNumber, Device* device, const juce::String& releaseNotes, bool restoresFactorySettings)
{
    JUCE_ASSERT_MESSAGE_THREAD
    // Reinstalling firmware needs the device it is for.
    if (kind == UpdateBoxKind::deviceInBadState && device == nullptr)
        return nullptr;
    // A null device is accepted for all kinds but the bad-state offer, which has already returned.
    const auto content = makeUpdateContent (kind, getAlertDeviceFacts (device), restoresFactorySettings);
    // An empty key means there is no such button, so it becomes an empty text and is not looked
    // up.
    auto translated = [] (const juce::String& key) { return key.isNotEmpty() ? translate (key.toRawUTF8()) : juce::String(); };
    if (kind == UpdateBoxKind::optionalSensorFirmware || kind == UpdateBoxKind::requiredSensorFirmware)
    {
        // The charger's offer follows how many pucks sit in it: both are updated together.
        auto* box = new ZylUpdateAlertBox (formatAlertText (content), translate ("AlertBox::install-1-Sensor-firmware-upgrade?"),
                                           translated (content.otherButtonKey), translated (content.rightmostButtonKey),
                                           getScreenHost().getBoxOwner(), device, releaseNotes);
        box->setLogKeys (content.textKey, { content.rightmostButtonKey, content.otherButtonKey });
        return box;
    }
    auto* box = new UpdateAlertBox (formatAlertText (content), translated (content.otherButtonKey), translated (content.rightmostButtonKey),
                                    getScreenHost().getBoxOwner(), device, releaseNotes, errorNumber, content.closeOnDeviceChange);
    // The box was given translated texts; the log gets the message keys, which are the same in
    // every language. The rightmost button's key goes first.
    box->setLogKeys (content.textKey, { content.rightmostButtonKey, content.otherButtonKey });
    return box;
}

// Takes the same path as runUpdateAlert, so a bad-state offer without a device gives null here as
// well.
UpdateAlertBox* showUpdateAlert (int kind, Device* device, const juce::String& releaseNotes)
{
    return runUpdateAlert (kind, -1, device, releaseNotes, false);
}
} // namespace Linkora
