/*
 * Keeps a number editor and a units drop-down in step with two unsigned attributes of a device.
 * updateFromDevice carries the stored pair into the controls, while textEditorTextChanged and
 * comboBoxChanged carry edits the other way, with LapUnits converting in both directions. m_units
 * holds the units last loaded or handled, which lets comboBoxChanged tell a real change from a
 * repeat.
 */
#include "LapEditor.h"

#include "LapUnits.h"
#include "VornFonts.h"
#include "VornLookAndFeel.h"
#include "core/Language.h"

namespace Linkora
{
namespace
{
constexpr int editorWidth = 53, comboGap = 4, comboHeight = 34;
constexpr int editorFontId = 2;
constexpr float editorFontHeight = 14.0f;

/** Reads an unsigned attribute; false when the device has none that reads as one. */
bool readUnsigned (const Device& device, const juce::String& key, juce::uint32& value)
{
    // Two reads with different fallbacks agree only when the attribute itself was read.
    const auto withZero = device.getAttributeAsUInteger (key.toRawUTF8(), 0u);
    const auto withMax = device.getAttributeAsUInteger (key.toRawUTF8(), ~0u);
    if (withZero != withMax)
        return false;
    // A stored 0 gets this far too, since both reads then give 0; a caller that takes 0 as no
    // value has to check for it itself.
    value = withZero;
    return true;
}
} // namespace

LapEditor::LapEditor (const VornTheme* theme, const char* valueKey, int defaultValue, const char* unitsKey, int defaultUnits,
                      DeviceSource attachedDevice)
    : m_attachedDevice (std::move (attachedDevice)), m_valueKey (valueKey), m_unitsKey (unitsKey), m_defaultValue (defaultValue),
      m_defaultUnits (defaultUnits), m_units (defaultUnits)
{
    m_valueEditor = std::make_unique<VornNumberEditor> (theme, "lap-value-editor", editorWidth);
    m_valueEditor->maxIntegerDigits = 3;
    m_valueEditor->maxFractionDigits = 2;
    if (const auto shown = m_valueEditor->getValue())
        m_valueEditor->setValue (*shown);
    m_valueEditor->rejectLoneZero = false;
    m_valueEditor->setWantsKeyboardFocus (true);
    m_valueEditor->setFont (VornFonts::getFont (editorFontId, false, editorFontHeight));
    m_valueEditor->setTopLeftPosition (0, 0);
    m_valueEditor->addListener (this);
    // The check reads the drop-down's selection, so it must not run before m_unitsCombo is created
    // below. While nothing is selected the index is -1 and every number is refused.
    m_valueEditor->rangeChecker = [this] (double number) { return isValueAcceptable (number); };
    addAndMakeVisible (*m_valueEditor);

    m_unitsCombo = std::make_unique<juce::ComboBox> ("laps-units-combo");
    m_unitsCombo->setEditableText (false);
    m_unitsCombo->setJustificationType (juce::Justification::centredLeft);
    m_unitsCombo->addListener (this);
    m_unitsCombo->setWantsKeyboardFocus (false);
    // Items are added in LapUnits order so that an item's index equals the units number kept in
    // the device. The ids start at 1 because a ComboBox reserves id 0 for no selection.
    for (int units = 0; units < LapUnits::count; ++units)
        m_unitsCombo->addItem (translate (LapUnits::itemKey (units)), units + 1);
    m_unitsCombo->setBounds (m_valueEditor->getRight() + comboGap, 0, VornLookAndFeel::getComboBoxWidth (*m_unitsCombo),
                             comboHeight);
    addAndMakeVisible (*m_unitsCombo);

    setSize (m_unitsCombo->getRight(), juce::jmax (m_valueEditor->getBottom(), m_unitsCombo->getBottom()));
}

LapEditor::~LapEditor()
{
    // The children go first: neither may call back into a half-destroyed widget.
    m_unitsCombo.reset();
    m_valueEditor.reset();
}

VornObjectPtr<Device> LapEditor::attachedDevice() const
{
    // Calling an empty std::function would throw, so a widget without a source answers with a null
    // pointer instead.
    return m_attachedDevice ? m_attachedDevice() : VornObjectPtr<Device>();
}

void LapEditor::applyDigits (int units)
{
    if (const auto digits = LapUnits::digitsFor (units))
    {
        m_valueEditor->maxIntegerDigits = digits->integer;
        m_valueEditor->maxFractionDigits = digits->fraction;
        if (const auto shown = m_valueEditor->getValue())
            m_valueEditor->setValue (*shown);
    }
}

void LapEditor::updateFromDevice()
{
    const auto device = attachedDevice();
    if (device == nullptr)
        return;

    juce::uint32 units = 0, value = 0;
    if (! readUnsigned (*device, m_unitsKey, units))
        units = (juce::uint32) m_defaultUnits;
    if (! readUnsigned (*device, m_valueKey, value) || value == 0)
    {
        // The units are replaced even if they were read, because the default number only has
        // meaning in the default units. A default of 5 kilometres is stored as 5000.
        units = (juce::uint32) m_defaultUnits;
        value = LapUnits::toStored (m_defaultUnits, (double) m_defaultValue);
        device->setAttributeFromUInteger (m_valueKey.toRawUTF8(), value);
        device->setAttributeFromUInteger (m_unitsKey.toRawUTF8(), units);
    }
    // Units without an item leave the selection as it was. Selecting silently keeps a load from
    // reaching comboBoxChanged as if the user had made it.
    if (units < (juce::uint32) m_unitsCombo->getNumItems())
        m_unitsCombo->setSelectedItemIndex ((int) units, juce::dontSendNotification);
    m_units = selectedUnits();
    applyDigits (m_units);
    m_valueEditor->setValue (LapUnits::toDisplay (m_units, value));
}

bool LapEditor::isValueAcceptable (double number) const
{
    // The stored limit can bite before the range does: 65.53 kilometres gives 65530 and passes,
    // while 65.54 gives 65540, above 65535, and is refused though it is below 100.
    return LapUnits::isAcceptable (selectedUnits(), number);
}

void LapEditor::textEditorTextChanged (VornTextEditor&)
{
    const auto device = attachedDevice();
    if (device == nullptr)
        return;
    // A blank or unreadable text is never stored, nor is a 0.
    const auto number = m_valueEditor->getValue();
    if (! number)
        return;
    const auto stored = LapUnits::toStored (selectedUnits(), *number);
    // A stored 0 would make the next updateFromDevice write the defaults over the user's units.
    if (stored != 0)
        device->setAttributeFromUInteger (m_valueKey.toRawUTF8(), stored);
}

void LapEditor::comboBoxChanged (juce::ComboBox*)
{
    const int newUnits = selectedUnits();
    if (newUnits == m_units)
        return;
    const auto device = attachedDevice();
    if (device == nullptr)
    {
        m_units = newUnits;
        return;
    }
    device->setAttributeFromUInteger (m_unitsKey.toRawUTF8(), (juce::uint32) newUnits);
    juce::uint32 old = 0;
    if (! readUnsigned (*device, m_valueKey, old))
        old = 0;

    // The number shown is taken as it stands in the new units, not converted.
    const double number = LapUnits::numberAfterChange (newUnits, shownNumber());
    // The number is settled before applyDigits sets the editor's text again under the new limits.
    // 5000 metres switched to kilometres is out of range, so it becomes 1, stored as 1000.
    const auto stored = LapUnits::toStored (newUnits, number);
    applyDigits (newUnits);
    if (stored != old)
        device->setAttributeFromUInteger (m_valueKey.toRawUTF8(), stored);
    m_valueEditor->setValue (number);
    m_units = newUnits;
}
} // namespace Linkora
