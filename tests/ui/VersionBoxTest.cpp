// The about box: which lines it shows for no device, one device and several, that the device is
// the one the window reports, the packed manufacturing date, its width and keys, and lines that
// keep no selection behind.

#include "AttachedDeviceTest.h"
#include "BoxTestSupport.h"
#include "RecordingScreenHost.h"
#include "core/Language.h"
#include "devices/AttributeKeys.h"
#include "ui/screens/boxes/VersionBox.h"
#include "ui/screens/boxes/VersionTextEditor.h"
#include "ui/toolkit/LineBreaks.h"
#include "ui/toolkit/ThemeRegistry.h"
#include "UiTestSupport.h"

namespace Linkora::Test
{
namespace
{
// Packs a date the way the attribute holds it: the year from bit 16 up, the month in bits 8 to 15,
// the day in bits 0 to 7. 2012-03-07 becomes 0x07DC0307. Nothing is masked, so a month or day
// above 255 would spill into the field above it.
constexpr juce::uint32 packedDate (juce::uint32 year, juce::uint32 month, juce::uint32 day)
{
    return (year << 16) | (month << 8) | day;
}

// Holds two fake bands that start out unattached. Each test sets their attributes first and then
// attaches the ones it needs, so the box finds them complete.
class VersionBoxTest : public AttachedDeviceTest
{
protected:
    VornObjectPtr<FakePluginDevice> band = VornObjectPtr<FakePluginDevice>::adopt (new FakePluginDevice());
    VornObjectPtr<FakePluginDevice> secondBand = VornObjectPtr<FakePluginDevice>::adopt (new FakePluginDevice());
};
} // namespace

TEST (VersionBoxDate, ReadsYearMonthAndDayFromTheirBits)
{
    const struct
    {
        // The year is padded with a blank to four places, the month and day with a zero to two:
        // 999 gives " 999". The last row has all 32 bits set and shows that each field is read in
        // full and printed without a check against the calendar.
        juce::uint32 packed;
        const char* text;
    } cases[] = {
        { packedDate (2012, 3, 7), "2012-03-07" },
        { packedDate (2013, 12, 31), "2013-12-31" },
        { packedDate (999, 1, 2), " 999-01-02" },
        { packedDate (65535, 255, 255), "65535-255-255" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (VersionBox::formatManufacturingDate (c.packed), juce::String (c.text));
}

TEST_F (VersionBoxTest, WithoutExactlyOneDeviceOnlyTheSoftwareAndCopyrightLinesShow)
{
    // The order matters: the round without devices runs first, as the two bands attached in the
    // second are not detached in between.
    for (int devices : { 0, 2 })
    {
        SCOPED_TRACE (devices);
        if (devices == 2)
        {
            attach (band);
            attach (secondBand);
        }
        VersionBox box (nullptr);
        // The lines are read only after buildContents, which is a separate call that follows the
        // constructor.
        box.buildContents();
        EXPECT_TRUE (box.getSoftwareLine().isNotEmpty());
        // A "%s" left in the line would mean that the version was not filled into the translated
        // text.
        EXPECT_FALSE (box.getSoftwareLine().contains ("%s"));
        EXPECT_TRUE (box.getSerialLine().isEmpty());
        EXPECT_TRUE (box.getManufacturingDateLine().isEmpty());
        EXPECT_TRUE (box.getFirmwareLine().isEmpty());
        EXPECT_EQ (box.getCopyrightLine(), translate ("VersionBox::copyright-string").trim());
        EXPECT_GE (box.getWidth(), 524);
        EXPECT_EQ (box.getCreditsButton(), nullptr) << "no configuration, no credits page";
    }
}

// In Japanese the box speaks Japanese down to its copyright line, which once stood there in
// English. LINKORA_PICTURES_DIR keeps the box as it is drawn.
TEST_F (VersionBoxTest, InJapaneseTheCopyrightLineIsJapaneseToo)
{
    attach (band);
    // Fetched before the language changes, so it can be compared with what the box shows in
    // Japanese.
    const auto english = translate ("VersionBox::copyright-string");
    ScopedLanguage language ("ja");
    // Built after the Japanese fonts exist, so that the themes use them. The order on the way out
    // is the reverse: the inner block ends the box, then the registry goes, and the language is
    // set back last.
    buildThemeRegistry();
    {
        VersionBox box (nullptr);
        box.buildContents();
        EXPECT_NE (box.getCopyrightLine(), english.trim());
        const auto copyright = box.getCopyrightLine();
        bool japanese = false;
        // One Japanese character is enough, since the line may also hold a name or a year in Latin
        // characters.
        for (auto c : copyright)
            japanese = japanese || LineBreaks::isCjk (c);
        EXPECT_TRUE (japanese) << copyright;
        keepPicture (box.createComponentSnapshot (box.getLocalBounds()), "about-box-ja");
    }
    destroyThemeRegistry();
}

TEST_F (VersionBoxTest, OneDeviceAddsItsSerialNumberAndManufacturingDate)
{
    // Set before the band is attached, so the date is already there when the box asks for it.
    band->setAttributeFromUInteger (Keys::manufacturingDate, packedDate (2013, 5, 14), VornAccess_All);
    attach (band);
    VersionBox box (nullptr);
    box.buildContents();
    EXPECT_TRUE (box.getSerialLine().contains ("TV-TEST-1")) << box.getSerialLine();
    EXPECT_TRUE (box.getManufacturingDateLine().contains ("2013-05-14")) << box.getManufacturingDateLine();

    // Each shown line is a child the user can select; the box grows to hold them.
    int editors = 0;
    // Counts the text editors among the direct children, so a line that is empty but still added
    // as a child would be noticed.
    for (auto* child : box.getChildren())
        if (dynamic_cast<juce::TextEditor*> (child) != nullptr)
            ++editors;
    EXPECT_EQ (editors, 4);  // software, serial, date, copyright
    VersionBox bare (nullptr);
    // The second box is constructed while the band is still attached and filled after it has gone.
    // It must come out without device lines, so the device is looked up in buildContents and not
    // in the constructor.
    detach();
    bare.buildContents();
    EXPECT_GT (box.getHeight(), bare.getHeight());
}

TEST_F (VersionBoxTest, TheDeviceShownIsTheOneTheWindowReportsNotTheDeviceLists)
{
    // Gives the second band a serial number different from the first one's "TV-TEST-1", so the
    // line shows which of the two was picked.
    secondBand->setAttributeFromText ("device.serialNumber", "TV-TEST-2", VornAccess_All);
    attach (band);
    {
        // One device in the list, none reported: no device lines.
        RecordingScreenHost host;
        // The optional is set but holds a null pointer: the window does report, and what it
        // reports is that there is no device. The inner block ends this host before the next one
        // is made.
        host.attachedDevice = VornObjectPtr<Device>();
        VersionBox box (nullptr);
        box.buildContents();
        EXPECT_TRUE (box.getSerialLine().isEmpty()) << box.getSerialLine();
    }
    attach (secondBand);
    // With two devices attached the manager names no current one, so the serial number found below
    // can only come from the host.
    ASSERT_EQ (manager->getCurrentDevice(), nullptr);
    RecordingScreenHost host;
    // The manager lists Device objects that wrap the plugin devices, so the second band is found
    // by comparing the wrapped pointer.
    for (int i = 0; i < manager->getNumDevices(); ++i)
        if (const auto device = manager->getDevice (i); device->getPluginDevice() == secondBand.get())
            host.attachedDevice = device;
    ASSERT_TRUE (host.attachedDevice.has_value());
    VersionBox box (nullptr);
    box.buildContents();
    EXPECT_TRUE (box.getSerialLine().contains ("TV-TEST-2")) << box.getSerialLine();
}

TEST_F (VersionBoxTest, AZeroOrMissingDateShowsNoDateLine)
{
    band->setAttributeFromUInteger (Keys::manufacturingDate, 0, VornAccess_All);
    attach (band);
    VersionBox box (nullptr);
    box.buildContents();
    // The serial line proves that the device was found, so the missing date line is due to the
    // zero and not to a missing device.
    EXPECT_TRUE (box.getSerialLine().isNotEmpty());
    EXPECT_TRUE (box.getManufacturingDateLine().isEmpty());
}

TEST_F (VersionBoxTest, AltF4ClosesTheBoxAndOtherF4KeysAreSwallowed)
{
    VersionBox box (nullptr);
    box.buildContents();
    const auto f4 = [] (juce::ModifierKeys modifiers) { return juce::KeyPress (juce::KeyPress::F4Key, modifiers, 0); };
    // Starts true and is combined with each key's outcome. It lives outside the callback because
    // it is checked after the modal run has ended.
    bool swallowedWithoutClosing = true;
    const int result = runAnswered (box, [&] {
        // Plain F4, Ctrl+Alt+F4 and Shift+Alt+F4 must each be reported as handled and yet leave
        // the box modal. Alt counts only when it is the sole modifier.
        for (auto modifiers : { juce::ModifierKeys(), juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::ctrlModifier),
                                juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::shiftModifier) })
            swallowedWithoutClosing = swallowedWithoutClosing && box.keyPressed (f4 (modifiers), &box) && box.isCurrentlyModal (false);
        // An ordinary key is not handled, so it can go on to other listeners.
        EXPECT_FALSE (box.keyPressed (juce::KeyPress ('x'), &box));
        // Has to come last: it ends the modal run, with the same result as the right button.
        box.keyPressed (f4 (juce::ModifierKeys::altModifier), &box);
    });
    EXPECT_TRUE (swallowedWithoutClosing);
    EXPECT_EQ (result, ModalResult::rightmostButton);
}

TEST_F (VersionBoxTest, TheWindowManagersCloseRequestAnswersAsOk)
{
    VersionBox box (nullptr);
    box.buildContents();
    // JUCE calls this method when the window manager asks a window to close; calling it directly
    // needs no window manager.
    EXPECT_EQ (runAnswered (box, [&] { box.userTriedToCloseWindow(); }), ModalResult::rightmostButton);
}

TEST (VersionTextEditor, LosingTheFocusLeavesNoSelection)
{
    VersionTextEditor line;
    line.setText ("VornNet Linkora 6.6", false);
    // The end of the range is exclusive, so 0 to 7 covers the seven letters of "VornNet". The
    // assertion after it makes sure that there is a selection to lose.
    line.setHighlightedRegion ({ 0, 7 });
    ASSERT_EQ (line.getHighlightedText(), "VornNet");
    // Called directly, so the test does not depend on the editor really having the keyboard focus.
    line.focusLost (juce::Component::focusChangedByMouseClick);
    EXPECT_TRUE (line.getHighlightedText().isEmpty());

    line.setTooltip ("kept, never shown");
    EXPECT_EQ (line.getTooltip(), "kept, never shown");
}
} // namespace Linkora::Test
