/*
 * Fills a chooser from the manager's sensor names and keeps the name field and APPLY disabled
 * until a sensor is picked. Picking one moves the shared CalibrateManager's selected index, shows
 * the serial number and copies the current name into the field. Applying looks the sensor up
 * again, tests the trimmed name against the manager's list, then writes it to both the list and
 * the sensor record. The chooser's item index doubles as the manager's sensor index throughout, so
 * the items must stay in the order of that list.
 */
#include "CalibrationRenameASensorPopup.h"
#include "ui/toolkit/WrappedText.h"
#include "ScreenPlaces.h"
#include "WorkoutChoices.h"

#include "core/Language.h"
#include "core/Log.h"
#include "devices/Emped.h"
#include "models/CalibrateManager.h"
#include "ui/screens/ScreenHost.h"
#include "ui/toolkit/ThemeFonts.h"
#include "ui/toolkit/VornLookAndFeel.h"

namespace Linkora
{
static constexpr const char* kLogSource = "CalibrationPopups";

namespace
{
constexpr int left = 30;
constexpr int top = 37;
// The serial number under the chooser is a quieter line than the box's texts, but it is read
// (the user tells two sensors apart by it): the grey of (153, 153, 153) read at 2.7:1 on the
// box's light face, this one reads past 4.5:1 as small text.
const juce::Colour serialGrey (80, 80, 80);

// The label is made exactly as wide as its text. A label made with empty text has no width to show
// anything in, so whoever sets its text later must also resize it.
std::unique_ptr<juce::Label> makeLabel (const juce::String& name, const juce::String& text, const juce::Font& font, juce::Colour colour)
{
    auto label = std::make_unique<juce::Label> (name, text);
    label->setBorderSize ({ 0, 0, 0, 0 });
    label->setFont (font);
    label->setColour (juce::Label::textColourId, colour);
    label->setSize (font.getStringWidth (text), ThemeFonts::oneLineLabelHeight (font, text, 2));
    return label;
}
} // namespace

CalibrationRenameASensorPopup::CalibrationRenameASensorPopup (juce::Component* owner)
    : ModalBox ({}, translate ("ButtonText::CANCEL"), translate ("ButtonText::APPLY"), owner, true)
{
    setFocusContainerType (FocusContainerType::focusContainer);
    const auto bodyFont = *ThemeFonts::shared (ThemeFonts::Shared::gothamBook14a);

    m_header = std::make_unique<WrappedText> (translate ("CalibrationRenameASensorPopup::rename-a-sensor-header"),
                                              *ThemeFonts::shared (ThemeFonts::Shared::gothamBold16), VornLookAndFeel::colourTextGrey);
    m_header->setWidthAndFitHeight (getWidth() - 2 * left);
    m_header->setTopLeftPosition (left, top);
    addAndMakeVisible (*m_header);

    m_sensorChooser = std::make_unique<juce::ComboBox> ("calibration-step-1-sensor-combo");
    const auto& names = CalibrateManager::getInstance().getSensorDisplayNames();
    // Item ids start at 1 because a JUCE combo box keeps id 0 for "nothing selected"; the item's
    // index still equals the sensor's index.
    for (int i = 0; i < names.size(); ++i)
        m_sensorChooser->addItem (names[i], i + 1);
    m_sensorChooser->setTextWhenNothingSelected (translate ("CalibrationRenameASensorPopup::no-sensor-selected-text"));
    m_sensorChooser->setEditableText (false);
    m_sensorChooser->setJustificationType (juce::Justification::centredLeft);
    m_sensorChooser->setWantsKeyboardFocus (false);
    m_sensorChooser->setBounds (left, m_header->getBottom() + 22, getWidth() / 2 - 35, WorkoutChoices::chooserHeight);
    m_sensorChooser->addListener (this);
    addAndMakeVisible (*m_sensorChooser);

    // The field takes what the chooser leaves of the row. In a box 400 wide the chooser runs from
    // 30 to 195 (400 / 2 - 35 = 165 wide), the field starts at 205 and is 400 - 30 - 205 = 165
    // wide, so the two match.
    m_nameField = std::make_unique<VornTextEditor> (getScreenHost().getTheme(), "EmpedNameField",
                                                    getWidth() - left - (m_sensorChooser->getRight() + 10));
    m_nameField->maxLength = maxNameLength;
    m_nameField->setTopLeftPosition (m_sensorChooser->getRight() + 10, m_sensorChooser->getY());
    m_nameField->setEnabled (false);
    m_nameField->addListener (this);
    addAndMakeVisible (*m_nameField);

    m_nameLabel = makeLabel ("new name label", translate ("CalibrationRenameASensorPopup::new-sensor-name-textbox-header"),
                             *ThemeFonts::shared (ThemeFonts::Shared::gothamMedium11), VornLookAndFeel::colourTextGrey);
    // Placed upwards from the field, its bottom 4 pixels above it, so the label's own height must
    // be known first.
    m_nameLabel->setTopLeftPosition (m_nameField->getX(), m_nameField->getY() - 4 - m_nameLabel->getHeight());
    m_nameLabel->setEnabled (false);
    addAndMakeVisible (*m_nameLabel);

    m_serialLabel = makeLabel ("serial-label", {}, *ThemeFonts::shared (ThemeFonts::Shared::gothamMedium11), serialGrey);
    m_serialLabel->setTopLeftPosition (left, m_sensorChooser->getBottom() + 4);
    addChildComponent (*m_serialLabel);

    m_message = std::make_unique<WrappedText> (translate ("CalibrationRenameASensorPopup::new-name-must-not-be-whitespace"),
                                               bodyFont, VornLookAndFeel::colourTextRed);
    m_message->setWidthAndFitHeight (getWidth() - 2 * left);
    // The place under the serial number is kept for the message while it is hidden, and the box's
    // height is counted from its bottom, so showing it after a refused name moves nothing.
    m_message->setTopLeftPosition (left, m_sensorChooser->getBottom() + 14 + m_serialLabel->getHeight());
    addChildComponent (*m_message);

    if (auto* apply = getRightButton())
        apply->setEnabled (false);
    setSize (getWidth(), m_message->getBottom() + 53 + getButtonHeight());
}

CalibrationRenameASensorPopup::~CalibrationRenameASensorPopup()
{
    // The box is the listener of both widgets, so it takes itself off them before the members are
    // destroyed.
    m_sensorChooser->removeListener (this);
    m_nameField->removeListener (this);
}

void CalibrationRenameASensorPopup::visibilityChanged()
{
    if (isShowing())
        ScreenPlaces::log ("rename box", { { "sensors", m_sensorChooser.get() }, { "name", m_nameField.get() },
                                           { "apply", getRightButton() }, { "cancel", getMiddleButton() } });
}

// The comparison is exact, case included, and skips the sensor's own entry, so keeping the present
// name is accepted. With the names "Left" and "Right" and index 0, "Left" and "left" pass while
// "Right" is refused. The caller must trim first: a name of blanks is caught only as an empty
// string.
bool CalibrationRenameASensorPopup::isNameAcceptable (const juce::String& trimmedName, int index, const juce::StringArray& names)
{
    if (trimmedName.isEmpty())
        return false;
    for (int i = 0; i < names.size(); ++i)
        if (i != index && names[i] == trimmedName)
            return false;
    return true;
}

void CalibrationRenameASensorPopup::comboBoxChanged (juce::ComboBox* chooser)
{
    if (chooser != m_sensorChooser.get())
        return;
    auto& manager = CalibrateManager::getInstance();
    const int index = m_sensorChooser->getSelectedItemIndex();
    const auto* sensor = manager.getSensor (index);
    // Without a sensor at that index nothing is enabled and the manager's selection stays as it
    // was.
    if (sensor == nullptr)
        return;
    // This takes effect at once, not at APPLY: the manager keeps the new selection even when the
    // box is then cancelled, and the tab that opened the box has to put the old one back.
    manager.setSelectedSensorIndex (index);
    m_serialLabel->setText (translate ("CalibrationRenameASensorPopup::abbreviation-for-serial-number serial: %s")
                                .replace ("%s", juce::String (sensor->getRadioId())),
                            juce::dontSendNotification);
    // The label was made with empty text, so its width has to follow the serial number now; its
    // height was fixed by the constructor's layout and stays.
    m_serialLabel->setSize (m_serialLabel->getFont().getStringWidth (m_serialLabel->getText()), m_serialLabel->getHeight());
    m_serialLabel->setVisible (true);

    m_nameField->setText (m_sensorChooser->getText(), false);
    m_nameField->setHighlightedRegion (0, m_nameField->getText().length());
    m_nameField->setEnabled (true);
    m_nameLabel->setEnabled (true);
    if (auto* apply = getRightButton())
        apply->setEnabled (true);
    // JUCE expects a component to be on screen when it takes the keyboard focus, and a sensor can
    // be chosen before the box is shown.
    if (isShowing())
        m_nameField->grabKeyboardFocus();
    m_message->setVisible (false);
}

void CalibrationRenameASensorPopup::apply()
{
    auto& manager = CalibrateManager::getInstance();
    const int index = m_sensorChooser->getSelectedItemIndex();
    // Looked up afresh rather than remembered from the choice, since the records can change while
    // the box is open.
    auto* sensor = manager.getSensor (index);
    if (sensor == nullptr)
    {
        LK_LOG (LogWarning, "rename box ends: the sensor is gone\n");
        exitModalState (ModalResult::otherButton);
        return;
    }

    const auto name = m_nameField->getText().trim();
    // A refused name leaves the box open with the sensor's present name back in the field and
    // selected, so that typing replaces it.
    if (! isNameAcceptable (name, index, manager.getSensorDisplayNames()))
    {
        getLookAndFeel().playAlertSound();
        m_message->setVisible (true);
        m_nameField->setText (m_sensorChooser->getText(), false);
        m_nameField->setHighlightedRegion (0, m_nameField->getText().length());
        m_nameField->setEnabled (true);
        if (isShowing())
            m_nameField->grabKeyboardFocus();
        return;
    }

    // Both places get the trimmed name: "  Left " is stored as "Left". The list feeds the choosers
    // and the test for duplicates, so it has to change along with the record.
    manager.setSensorDisplayName (index, name);
    sensor->setName (juce::String::fromUTF8 (name.toRawUTF8()));
    LK_LOG (LogInfo, "sensor %u renamed\n", (unsigned int) sensor->getRadioId());
    exitModalState (ModalResult::rightmostButton);
}

void CalibrationRenameASensorPopup::buttonClicked (juce::Button* button)
{
    // APPLY must not close the box by itself, as the name may be refused; apply() decides that.
    // The other buttons keep the base class's handling.
    if (button != nullptr && button == getRightButton())
        apply();
    else
        ModalBox::buttonClicked (button);
}
} // namespace Linkora
