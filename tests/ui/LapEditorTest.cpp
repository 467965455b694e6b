// The lap editor against an attached device: what it shows of the stored value, what typing
// and a change of units write, and that nothing is written without a device.

#include "AttachedDeviceTest.h"
#include "InputTestSupport.h"
#include "ui/toolkit/LapEditor.h"
#include "ui/toolkit/LapUnits.h"

#include <gtest/gtest.h>

namespace Linkora::Test
{
namespace
{
// The fixture builds the editor with these two keys and also plants and reads the watch's
// attributes under them, so the checks look at the very entries the editor works on.
const char* const valueKey = "device.laps.run.value";
const char* const unitsKey = "device.laps.run.units";

// Holds an editor and the fake watch it edits. SetUp builds the editor before plugIn attaches the
// watch, so the editor has to find the device through its callback; a test then calls
// updateFromDevice() to load the stored lap.
class LapEditorTest : public AttachedDeviceTest
{
protected:
    void SetUp() override
    {
        AttachedDeviceTest::SetUp();
        // The watch's run lap: 2 minutes unless the watch says otherwise.
        editor = std::make_unique<LapEditor> (nullptr, valueKey, 2, unitsKey, LapUnits::minutes,
                                              [this] { return manager->getCurrentDevice(); });
    }

    void TearDown() override
    {
        // The editor's callback reads manager through this fixture, so the editor goes before the
        // base class takes its own state down.
        editor.reset();
        AttachedDeviceTest::TearDown();
    }

    /** The watch arrives with these lap attributes (none when absent). */
    void plugIn (std::optional<juce::uint32> value, std::optional<juce::uint32> units)
    {
        watch = VornObjectPtr<FakePluginDevice>::adopt (new FakePluginDevice ("kestrow"));
        if (value)
            watch->setAttributeFromUInteger (valueKey, *value, VornAccess_All);
        if (units)
            watch->setAttributeFromUInteger (unitsKey, *units, VornAccess_All);
        // The attributes are set before this, so the watch already carries them when it is
        // attached.
        attach (watch);
        // A failed assertion here leaves only plugIn; the calling test carries on.
        ASSERT_NE (manager->getCurrentDevice(), nullptr);
    }

    // A failed read gives 0xffffffff, which no test expects, so a missing attribute cannot pass
    // for a stored number.
    juce::uint32 stored (const char* key) const
    {
        unsigned int value = 0;
        return watch->getAttributeAsUInteger (key, &value) == VornResult_Success ? value : 0xffffffffu;
    }

    // Selects the whole text first, so the first accepted character replaces it. A refused first
    // character leaves the old text standing.
    void type (const juce::String& text)
    {
        auto& field = editor->getValueEditor();
        field.setHighlightedRegion (0, field.getText().length());
        typeText (field, field, text);
    }

    // The synchronous notification runs the editor's reaction before this returns, so a check may
    // follow at once. The LapUnits constants double as item indexes.
    void chooseUnits (int units) { editor->getUnitsCombo().setSelectedItemIndex (units, juce::sendNotificationSync); }

    VornObjectPtr<FakePluginDevice> watch;
    std::unique_ptr<LapEditor> editor;
};

TEST_F (LapEditorTest, ShowsTheStoredValueInItsUnits)
{
    // Minutes are stored as seconds and distances as metres: 90 / 60 shows 1.5, while 1609 /
    // 1609.344 is just under 1 and shows as 1 after rounding.
    struct Case
    {
        juce::uint32 value, units;
        const char* shown;
    } const cases[] = {
        { 90, LapUnits::minutes, "1.5" },
        { 400, LapUnits::metres, "400" },
        { 1609, LapUnits::miles, "1" },
        { 2500, LapUnits::kilometres, "2.5" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.shown);
        plugIn (c.value, c.units);
        editor->updateFromDevice();
        EXPECT_EQ (editor->getValueEditor().getText().replaceCharacter (VornNumberEditor::decimalPoint(), '.'), c.shown);
        EXPECT_EQ (editor->getUnitsCombo().getSelectedItemIndex(), (int) c.units);
        // Each case gets a fresh fixture; the last SetUp leaves one for the test framework's own
        // TearDown.
        TearDown();
        SetUp();
    }
}

TEST_F (LapEditorTest, ADeviceWithoutAValueGetsTheDefaultsWritten)
{
    // An absent value and a stored 0 count alike. The metres planted here give way as well: the
    // default of 2 minutes is written as 120 with its own units.
    for (const std::optional<juce::uint32> value : { std::optional<juce::uint32>(), std::optional<juce::uint32> (0) })
    {
        SCOPED_TRACE (value ? "value 0" : "no value");
        plugIn (value, LapUnits::metres);
        editor->updateFromDevice();
        EXPECT_EQ (stored (valueKey), 120u);
        EXPECT_EQ (stored (unitsKey), (juce::uint32) LapUnits::minutes);
        EXPECT_EQ (editor->getValueEditor().getText(), "2");
        TearDown();
        SetUp();
    }
}

TEST_F (LapEditorTest, TypingWritesTheStoredFormAndRefusesWhatTheWatchCannotHold)
{
    plugIn (90, LapUnits::minutes);
    editor->updateFromDevice();
    type ("2");
    EXPECT_EQ (stored (valueKey), 120u);

    // Kilometres: 70 km are more metres than a lap holds, so the 0 after the 7 is refused.
    chooseUnits (LapUnits::kilometres);
    type ("70");
    EXPECT_EQ (editor->getValueEditor().getText(), "7");
    EXPECT_EQ (stored (valueKey), 7000u);

    // A text that reads as 0 is never typed, so never stored.
    type ("0");
    // The 7 was selected, so an accepted 0 would have replaced it; the refusal leaves 7 km, stored
    // as 7000.
    EXPECT_EQ (stored (valueKey), 7000u);
}

TEST_F (LapEditorTest, AChangeOfUnitsKeepsTheNumberShownOrStartsAgainWhenItDoesNotFit)
{
    // The number shown is kept and the distance is not converted: 50000 shows as 50 km, then
    // becomes 50 m, stored as 50.
    struct Case
    {
        int from;
        juce::uint32 storedBefore;
        int to;
        const char* shownAfter;
        juce::uint32 storedAfter;
    } const cases[] = {
        { LapUnits::miles, 2414, LapUnits::kilometres, "1.5", 1500 },   // 1.5 miles shown
        { LapUnits::kilometres, 50000, LapUnits::metres, "50", 50 },
        { LapUnits::metres, 5000, LapUnits::miles, "1", 1609 },         // 5000 is no number of miles
        { LapUnits::minutes, 90, LapUnits::metres, "2", 2 },            // 1.5 m, shown and kept whole
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + " -> " + juce::String (c.to));
        plugIn (c.storedBefore, (juce::uint32) c.from);
        editor->updateFromDevice();
        chooseUnits (c.to);
        EXPECT_EQ (editor->getValueEditor().getText().replaceCharacter (VornNumberEditor::decimalPoint(), '.'), c.shownAfter);
        EXPECT_EQ (stored (valueKey), c.storedAfter);
        EXPECT_EQ (stored (unitsKey), (juce::uint32) c.to);
        TearDown();
        SetUp();
    }
}

TEST_F (LapEditorTest, WithoutADeviceNothingIsWrittenAndTheEditorStaysAsTyped)
{
    plugIn (90, LapUnits::minutes);
    editor->updateFromDevice();
    // The test's own reference lets it read the watch's attributes after the detach.
    auto unplugged = watch;
    detach();
    ASSERT_EQ (manager->getCurrentDevice(), nullptr);

    type ("3");
    chooseUnits (LapUnits::kilometres);
    // Return is tried as a third way to set off a write, after typing and a change of units.
    editor->getValueEditor().keyPressed (juce::KeyPress (juce::KeyPress::returnKey), &editor->getValueEditor());
    EXPECT_EQ (editor->getValueEditor().getText(), "3");
    unsigned int value = 0, units = 0;
    ASSERT_EQ (unplugged->getAttributeAsUInteger (valueKey, &value), VornResult_Success);
    ASSERT_EQ (unplugged->getAttributeAsUInteger (unitsKey, &units), VornResult_Success);
    // Had the edits reached the watch, 3 minutes would have left 180 here, or 3 km 3000.
    EXPECT_EQ (value, 90u);
    EXPECT_EQ (units, (unsigned int) LapUnits::minutes);
}

} // namespace
} // namespace Linkora::Test
