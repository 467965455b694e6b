/*
 * Shows the user's name, birth date and gender, and lets the weight and the units be edited.
 * deviceReady() fills the controls from the attached device, and enter() calls it before preparing
 * the weight field for typing. Edits are stored at once, the weight in kilograms whatever unit is
 * on screen. m_weightInPounds steers the conversion both ways, so it must be current before
 * showWeight() or typedKilograms() runs. The explaining note follows the weight field:
 * updateNote() starts its fade when a weight appears and resets it when the field is emptied.
 */
#include "ProfileTab.h"
#include "core/Language.h"
#include "core/VornLocale.h"
#include "devices/AttributeKeys.h"
#include "ui/screens/ScreenHost.h"
#include "ui/toolkit/SkinnedButtons.h"
#include "ui/toolkit/VornFadingLabel.h"
#include "ui/toolkit/VornLookAndFeel.h"
#include "ui/toolkit/VornNumberEditor.h"
#include "ui/toolkit/VornTheme.h"
#include "ui/toolkit/ThemeFonts.h"

#include <cmath>

namespace Linkora
{
namespace
{
} // namespace

ProfileTab::ProfileTab (const VornTheme* theme) : LinkoraTab (theme, "profile")
{
    m_loginButton = std::make_unique<VornLoginButton>();
    m_loginButton->setSize (250, 24);
    m_loginButton->setWantsKeyboardFocus (false);
    m_loginButton->addListener (this);
    addAndMakeVisible (*m_loginButton);

    const auto right = juce::Justification::centredRight;
    m_usernameCaption = caption ("username-caption", "ProfileTab::USERNAME", 15, right);
    m_usernameValue = value ("username-value");
    m_weightCaption = caption ("weight-caption", "ProfileTab::WEIGHT", 34, right);

    m_weightEditor = std::make_unique<VornNumberEditor> (theme, "Weight", 43);
    // Whole numbers up to 999, the same limit weightText() keeps when it fills the field.
    m_weightEditor->maxIntegerDigits = 3;
    m_weightEditor->maxFractionDigits = 0;
    m_weightEditor->setFont (*getTheme().getEditorFont());
    m_weightEditor->addListener (this);
    addAndMakeVisible (*m_weightEditor);

    m_weightUnits = std::make_unique<juce::ComboBox> ("weight-units");
    m_weightUnits->setEditableText (false);
    // JUCE keeps item id 0 for "nothing selected", so ids start at 1. The rest of the class goes
    // by index, where pounds are 0 and kilograms 1; the distance box likewise has miles at 0 and
    // kilometres at 1.
    m_weightUnits->addItem (translate ("ComboBox::POUNDS"), 1);
    m_weightUnits->addItem (translate ("ComboBox::KILOGRAMS"), 2);
    m_weightUnits->setSize (VornLookAndFeel::getComboBoxWidth (*m_weightUnits), 34);
    m_weightUnits->setWantsKeyboardFocus (false);
    m_weightUnits->addListener (this);
    addAndMakeVisible (*m_weightUnits);

    const auto noteFont = *getTheme().getNoteFont();
    const auto noteText = translate ("ProfileTab::weight-field-caption");
    // The note is drawn in the link-over colour when a weight is typed and fades to the
    // quiet note colour, so the eye finds the line that explains the field.
    const auto start = getTheme().getLinkOverColour();
    const auto end = getTheme().getNoteColour();
    m_weightNote = std::make_unique<VornFadingLabel> ("weight-explanation", noteText, start, end);
    m_weightNote->setFont (noteFont);
    m_weightNote->setBorderSize ({ 0, 0, 0, 0 });
    m_weightNote->setColour (juce::Label::textColourId, start);
    m_weightNote->setSize (noteFont.getStringWidth (noteText), ThemeFonts::oneLineLabelHeight (noteFont, noteText, 2));
    addAndMakeVisible (*m_weightNote);

    m_distanceCaption = caption ("distance-units-caption", "ProfileTab::DISTANCE UNITS", 34, right);
    m_distanceUnits = std::make_unique<juce::ComboBox> ("distance-units");
    m_distanceUnits->setEditableText (false);
    m_distanceUnits->setTextWhenNothingSelected ({});
    m_distanceUnits->addItem (translate ("ComboBox::MILES"), 1);
    m_distanceUnits->addItem (translate ("ComboBox::KILOMETERS"), 2);
    m_distanceUnits->setSize (VornLookAndFeel::getComboBoxWidth (*m_distanceUnits), 34);
    m_distanceUnits->setWantsKeyboardFocus (false);
    m_distanceUnits->addListener (this);
    addAndMakeVisible (*m_distanceUnits);

    m_dobCaption = caption ("dob-caption", "ProfileTab::DATE OF BIRTH", 15, juce::Justification::right);
    m_dobValue = value ("dob-value");
    m_genderCaption = caption ("gender-caption", "ProfileTab::GENDER", 15, juce::Justification::right);
    m_genderValue = value ("gender-value");
    layout();
}

ProfileTab::~ProfileTab()
{
    // These controls hold a plain pointer to the tab, so it is removed while they still exist.
    m_weightEditor->removeListener (this);
    m_weightUnits->removeListener (this);
    m_distanceUnits->removeListener (this);
}

juce::Button& ProfileTab::getLoginButton() noexcept { return *m_loginButton; }

// Makes a translated label 152 pixels wide. layout() positions it by its right edge, where the
// text ends, so the fixed width does not show.
juce::Label* ProfileTab::caption (const char* name, const char* key, int height, juce::Justification justification)
{
    const auto& theme = getTheme();
    auto* label = addLabel (name, translate (key), *theme.getCaptionFont(), theme.getCaptionColour());
    // No lower than one line of its text with the marks over its capitals ("USUÁRIO").
    label->setSize (152, juce::jmax (height, label->getHeight()));
    label->setJustificationType (justification);
    return label;
}

// Starts empty; deviceReady() puts in the text.
juce::Label* ProfileTab::value (const char* name)
{
    const auto& theme = getTheme();
    auto* label = addLabel (name, {}, *theme.getValueFont(), theme.getValueColour());
    label->setSize (150, 15);
    return label;
}

// Places the captions in one column and the values in another, then stacks the rows downwards. It
// must run again when the login button appears or goes, since that moves every row.
void ProfileTab::layout()
{
    int widest = 0;
    // Measures the text and not the labels, whose width is at least partly empty space.
    for (auto* label : { m_usernameCaption, m_weightCaption, m_distanceCaption, m_dobCaption, m_genderCaption })
        widest = juce::jmax (widest, label->getFont().getStringWidth (label->getText()));
    const int valuesWidth = juce::jmax (m_distanceUnits->getWidth(), m_weightNote->getWidth());
    // The captions end at c and the values start 21 pixels further on. Of the width left over, two
    // fifths go to the left and the rest to the right. In a tab 600 wide with values of 200 and a
    // widest caption of 100, (4 * 300 - 84) / 10 is 111, so c is 211 and x is 232, leaving 111
    // pixels on the left and 168 on the right.
    const int c = widest + (4 * (getWidth() - valuesWidth - widest) - 84) / 10;
    const int x = c + 21;
    const auto placeCaption = [c] (juce::Component* label, int y) { label->setTopLeftPosition (c - label->getWidth(), y); };

    int y = 60;
    // A visible button pushes the rows down: at a height of 24 the first row starts at 60 + 24 +
    // 18 = 102 instead of 60.
    if (m_loginButton->isVisible())
    {
        // As wide as its caption needs within the tab, and as tall as that width asks.
        const int width = juce::jmin (m_loginButton->getNaturalWidth(), getWidth() - x - 12);
        m_loginButton->setBounds (x, 60, width, juce::jmax (24, m_loginButton->getHeightFor (width)));
        y = m_loginButton->getBottom() + 18;
    }
    placeCaption (m_usernameCaption, y + 1);
    m_usernameValue->setTopLeftPosition (x, y);

    y += 37;
    placeCaption (m_weightCaption, y + 3);
    m_weightEditor->setTopLeftPosition (x, y);
    m_weightUnits->setTopLeftPosition (m_weightEditor->getRight() + 9, y);
    m_weightNote->setTopLeftPosition (x, m_weightUnits->getBottom() + 7);

    // Each lower row hangs from the bottom of the one above, so a taller note or box moves the
    // rest down without overlap.
    y = m_weightNote->getBottom() + 24;
    placeCaption (m_distanceCaption, y);
    m_distanceUnits->setTopLeftPosition (x, y);

    y = m_distanceUnits->getBottom() + 26;
    placeCaption (m_dobCaption, y + 1);
    m_dobValue->setTopLeftPosition (x, y);

    y += 38;
    placeCaption (m_genderCaption, y + 1);
    m_genderValue->setTopLeftPosition (x, y);
}

// Without a device the fields keep their contents. An empty display name means there is no user:
// the login button is shown, the name gives way to a quiet notice, and birth date and gender are
// hidden.
void ProfileTab::deviceReady()
{
    if (const auto device = getScreenHost().getAttachedDevice())
    {
        const auto name = device->getUserDisplayName();
        const bool hasUser = name.isNotEmpty();
        m_loginButton->setVisible (! hasUser);
        m_usernameValue->setText (hasUser ? name : translate ("ProfileTab::username-not-available"), juce::dontSendNotification);
        m_usernameValue->setColour (juce::Label::textColourId,
                                    hasUser ? getTheme().getValueColour() : getTheme().getNoteColour());
        // Comes after the button's visibility is set, because the rows' positions depend on it.
        layout();

        const bool weightMetric = device->getAttributeAsBoolean (Keys::weightMetric, false);
        // Set before showWeight(), which converts by it.
        m_weightInPounds = ! weightMetric;
        m_weightUnits->setSelectedItemIndex (weightMetric ? 1 : 0, juce::dontSendNotification);
        showWeight();

        m_distanceUnits->setSelectedItemIndex (device->getAttributeAsBoolean (Keys::displayMetric, false) ? 1 : 0,
                                               juce::dontSendNotification);

        if (hasUser)
        {
            int year = 0, month = 0, day = 0;
            const bool hasBirthday = device->getDateOfBirth (year, month, day);
            m_dobValue->setText (hasBirthday ? VornLocale::formatUserDate (year, month, day) : juce::String(),
                                 juce::dontSendNotification);
            // A user without a birth date gets neither the caption nor an empty value beside it.
            m_dobCaption->setVisible (hasBirthday);
            m_dobValue->setVisible (hasBirthday);
            const auto gender = device->getGender();
            // Anything other than "F" or "M", an empty text included, shows as unknown.
            const char* genderKey = gender == "F" ? "Gender::female" : gender == "M" ? "Gender::male" : "Gender::unknown";
            m_genderValue->setText (translate (genderKey), juce::dontSendNotification);
        }
        for (auto* label : { m_genderCaption, m_genderValue })
            label->setVisible (hasUser);
        if (! hasUser)
            for (auto* label : { m_dobCaption, m_dobValue })
                label->setVisible (false);
    }
    // A weight shown again on a later visit does not flash its note a second time.
    if (isWeightEntered() && ! m_weightNote->isFading())
        m_weightNote->showEndColour();
}

// Gives the whole number to show, or an empty text where none fits the field. 70 kg reads as "70",
// or as "154" in pounds. 500 kg fits in kilograms but is over 1000 in pounds, so there it is
// blank.
juce::String ProfileTab::weightText (double kilograms, bool inPounds)
{
    // Written as a negation so that a NaN is turned away along with zero and negative values.
    if (! (kilograms > 0.0))
        return {};
    const double shown = std::nearbyint (inPounds ? kilograms * poundsPerKilogram : kilograms);
    // Checked after rounding: 0.4 rounds to 0 and 999.6 to 1000, and both give an empty text.
    if (! (shown > 0.0) || shown >= 1000.0)
        return {};
    return juce::String ((int) shown);
}

// Rewrites the field from the stored kilograms, not from the text on screen, so switching units
// back and forth adds no rounding error. With no device the weight is 0 and the field is blank.
void ProfileTab::showWeight()
{
    double kilograms = 0.0;
    if (const auto device = getScreenHost().getAttachedDevice())
        kilograms = device->getAttributeAsReal (Keys::weight, 0.0);
    // A weight too long for the three-digit field stays blank, but stays stored: only the
    // user's own typing changes the device's weight.
    m_weightEditor->setText (weightText (kilograms, m_weightInPounds), false);
    updateNote();
}

// A field holding only zeros counts as empty.
bool ProfileTab::isWeightEntered() const
{
    return m_weightEditor->getText().isNotEmpty() && m_weightEditor->getText().getIntValue() > 0;
}

// Typing "154" starts the fade at the "1"; the next digits find it running or finished and leave
// it alone. Clearing the field brings back the start colour, so the next weight fades again.
void ProfileTab::updateNote()
{
    if (! isWeightEntered())
    {
        m_weightNote->showStartColour();
        return;
    }
    if (! m_weightNote->isFading() && ! m_weightNote->showsEndColour())
        m_weightNote->startFade();
}

// An empty field counts as 0, so clearing it stores a weight of 0. In pounds, 154 becomes about
// 69.85 kg, which weightText() rounds back to 154.
double ProfileTab::typedKilograms() const
{
    const double typed = m_weightEditor->getValue().value_or (0.0);
    return m_weightInPounds ? typed * kilogramsPerPound : typed;
}

void ProfileTab::enter()
{
    deviceReady();
    // With the old weight selected, the first key typed replaces it.
    if (m_weightEditor->getText().isNotEmpty())
        m_weightEditor->setHighlightedRegion (0, m_weightEditor->getText().length());
    if (isShowing())
        m_weightEditor->grabKeyboardFocus();
    // Reset last, so that only changes made after the tab is entered count as typed in this visit.
    m_weightEdited = false;
}

// Stores the weight at each change but does not call showWeight(), which would rewrite the text
// while the user is typing.
void ProfileTab::textEditorTextChanged (VornTextEditor&)
{
    if (const auto device = getScreenHost().getAttachedDevice())
        device->setAttributeFromReal (Keys::weight, typedKilograms());
    updateNote();
    m_weightEdited = true;
}

void ProfileTab::comboBoxChanged (juce::ComboBox* box)
{
    if (box == m_weightUnits.get())
    {
        // Updated first, because typedKilograms() and showWeight() below both convert by the new
        // unit.
        m_weightInPounds = m_weightUnits->getSelectedItemIndex() == 0;
        if (const auto device = getScreenHost().getAttachedDevice())
        {
            // A number typed in this visit is taken as meant in the newly chosen unit.
            if (m_weightEdited)
                device->setAttributeFromReal (Keys::weight, typedKilograms());
            device->setAttributeFromBoolean (Keys::weightMetric, ! m_weightInPounds);
        }
        // With 70 typed under pounds, a switch to kilograms has just stored 70 kg and the field
        // still says 70. Had nothing been typed, a stored 70 kg shown as 154 now reads 70 and the
        // stored weight is untouched.
        showWeight();
    }
    else if (box == m_distanceUnits.get())
    {
        if (const auto device = getScreenHost().getAttachedDevice())
            device->setAttributeFromBoolean (Keys::displayMetric, m_distanceUnits->getSelectedItemIndex() != 0);
    }
}

// Only the login button leads anywhere; other buttons are ignored.
void ProfileTab::buttonClicked (juce::Button* button)
{
    if (button == m_loginButton.get())
        getScreenHost().launchMemberPage();
}
} // namespace Linkora
