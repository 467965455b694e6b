#include "VersionBox.h"

#include "VersionTextEditor.h"
#include "core/ConfigFile.h"
#include "core/Exception.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/ProcessConstants.h"
#include "core/UserInterface.h"
#include "core/VornLocale.h"
#include "devices/AttributeKeys.h"
#include "devices/DeviceConfigQueries.h"
#include "ui/screens/ScreenHost.h"
#include "ui/toolkit/LineWithLink.h"
#include "ui/toolkit/ThemeFonts.h"

#include <cstdio>
#include "ui/toolkit/VornLookAndFeel.h"

namespace Linkora
{
static constexpr const char* kLogSource = "VersionBox";

namespace
{
constexpr int leastTextWidth = 460;
// Added to the widest line to give the box's width. The fields are 48 narrower than the box, so at
// the least width the box is 460 + 64 = 524 and a field is 476, from 28 to 504.
constexpr int sideRoom = 64;
constexpr int textLeft = 28;
constexpr int softwareTop = 45;

juce::Font titleFont() { return *ThemeFonts::shared (ThemeFonts::Shared::gothamBook22); }
juce::Font detailFont() { return *ThemeFonts::shared (ThemeFonts::Shared::gothamBook14b); }

/** The key's translation with its "%s" places filled in order. */
juce::String fill (const char* key, const juce::StringArray& values)
{
    return fillPlaceholders (translate (key), values);
}

/** The widest of the text's lines in the font. */
int widestLine (const juce::Font& font, const juce::String& text)
{
    int widest = 0;
    // Each line is measured by itself and rounded up, so a fraction of a pixel cannot make the
    // widest line wrap.
    for (const auto& line : juce::StringArray::fromLines (text))
        widest = juce::jmax (widest, juce::roundToInt (std::ceil (font.getStringWidthFloat (line))));
    return widest;
}

/** The height of the text wrapped at `width`, as the text editors lay it out. */
int wrappedHeight (const juce::Font& font, const juce::String& text, int width)
{
    juce::TextLayout layout;
    juce::AttributedString attributed (text);
    attributed.setFont (font);
    attributed.setWordWrap (juce::AttributedString::byWord);
    layout.createLayout (attributed, (float) width);
    return (int) std::ceil (layout.getHeight());
}

void styleLine (juce::TextEditor& editor, const juce::Font& font)
{
    VersionTextEditor::styleAsLine (editor, font, VornLookAndFeel::colourTextGrey);
}
} // namespace

VersionBox::VersionBox (juce::Component* owner) : ModalBox ({}, {}, translate ("ButtonText::OK"), owner, false)
{
    setName (applicationName);
    // The box listens to its own keys, which is how keyPressed below gets called; the destructor
    // takes the listener off again.
    addKeyListener (this);
}

VersionBox::~VersionBox()
{
    removeKeyListener (this);
}

juce::String VersionBox::formatManufacturingDate (juce::uint32 packed)
{
    // The year is in the upper 16 bits, the month and the day in a byte each: 0x07E5030C gives
    // 2021-03-12. Even the largest values need 5 + 3 + 3 digits and two dashes, 14 bytes with the
    // terminator, so the buffer is large enough.
    char text[16];
    std::snprintf (text, sizeof (text), "%4lu-%02lu-%02lu", (unsigned long) (packed >> 16), (unsigned long) ((packed >> 8) & 0xff),
                   (unsigned long) (packed & 0xff));
    return text;
}

// Null until buildContents has run; the firmware and serial fields stay null after it when their
// line is empty.
juce::TextEditor* VersionBox::getFirmwareEditor() const noexcept { return m_firmwareEditor.get(); }
juce::TextEditor* VersionBox::getSerialEditor() const noexcept { return m_serialEditor.get(); }
juce::TextEditor* VersionBox::getCopyrightEditor() const noexcept { return m_copyrightEditor.get(); }

juce::String VersionBox::deviceName (Device& device)
{
    juce::String name;
    if (ConfigFile::exists())
        name = ConfigFile::getInstance()->getProperName (DeviceConfigQueries (&device), VornLocale::getLocaleName());
    // Without a configuration, or when it has no name for the device, the general name is shown.
    return name.isNotEmpty() ? name : translate ("AlertBox::VornNet device");
}

// Each device line runs in its own try block, so a failed query costs only that line. The builders
// assign their member as the last step, so after an exception it is still empty and the line is
// left out.
template <typename Build>
void VersionBox::buildDeviceLine (Build build)
{
    try
    {
        build();
    }
    catch (const std::exception& failure)
    {
        LK_LOG (LogError, "exception: \n");
        LK_LOG (LogError, "%s\n", failure.what());
    }
}

void VersionBox::buildFirmwareLine()
{
    const auto device = getScreenHost().getAttachedDevice();
    if (device == nullptr || ! ConfigFile::exists())
        return;
    const DeviceConfigQueries queries (device.get());
    const auto& config = *ConfigFile::getInstance();
    const auto firmware = config.getDisplayedVersionText (queries);
    if (firmware.isEmpty())
        return;
    juce::String line = fill ("VersionBox::device: %s firmware: %s", { deviceName (*device), firmware });
    const auto patch = config.getDisplayedGpsPatchVersion (queries);
    // The patch goes on a second line of the same field, which makes makeVersionLine take its path
    // for several lines.
    if (patch.isNotEmpty())
        line << "\n" << fill ("VersionBox::gps-patch-version: %s", { patch });
    m_firmwareLine = line.trim();
}

void VersionBox::buildSerialLine()
{
    const auto device = getScreenHost().getAttachedDevice();
    if (device == nullptr)
        return;
    const auto serial = device->getSerialNumber();
    if (serial.isNotEmpty())
        m_serialLine = fill ("VersionBox::device: %s serial-number: %s", { deviceName (*device), serial }).trim();
}

void VersionBox::buildManufacturingDateLine()
{
    const auto device = getScreenHost().getAttachedDevice();
    if (device == nullptr)
        return;
    const auto packed = device->getAttributeAsUInteger (Keys::manufacturingDate, 0);
    // Zero is also the default asked for above, so a device without the attribute gets no date
    // line.
    if (packed == 0)
        return;
    m_manufacturingDateLine =
        fill ("VersionBox::device: %s Manufacturing Date %s (YYYY-MM-DD)", { deviceName (*device), formatManufacturingDate (packed) });
}

std::unique_ptr<VersionTextEditor> VersionBox::makeVersionLine (const juce::String& text, int width) const
{
    auto line = std::make_unique<VersionTextEditor>();
    line->setMultiLine (true, true);
    styleLine (*line, detailFont());
    line->setText (text, false);
    const auto border = line->getBorder();
    const int frame = 2 * (border.getTop() + border.getBottom()) + 4;
    const int lines = juce::StringArray::fromLines (text).size();
    if (lines < 2)
    {
        line->setSize (width, wrappedHeight (detailFont(), text, width) + frame);
        return line;
    }
    // A device line of several lines (the watch's firmware with its GPS data under it) keeps
    // the pitch of the separate lines around it rather than packing its lines tight.
    const int oneLine = wrappedHeight (detailFont(), "0", width) + frame;
    // Equals the step buildContents takes after a field of one line. With a field height of 26 and
    // a descent of 3 the pitch is 33, and a field of two lines is 26 + 33 = 59 high. The spacing
    // is set as a multiple of the font's height, hence the division.
    const float pitch = (float) (oneLine + (int) detailFont().getDescent() + 4);
    line->setLineSpacing (pitch / detailFont().getHeight());
    line->setText (text, false);  // laid out again with the spacing
    line->setSize (width, oneLine + juce::roundToInt (pitch) * (lines - 1));
    return line;
}

void VersionBox::buildContents()
{
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
    getRightButton()->setExplicitFocusOrder (1);

    // Without a configuration, the version built into the program is shown.
    const auto version = ConfigFile::exists() ? ConfigFile::getInstance()->getDisplayedAppVersion() : juce::String (applicationVersion);
    m_softwareLine = fill ("VersionBox::software-version: %s", { version.trim() }).trim();
    buildDeviceLine ([this] { buildFirmwareLine(); });
    buildDeviceLine ([this] { buildSerialLine(); });
    buildDeviceLine ([this] { buildManufacturingDateLine(); });
    m_copyrightLine = translate ("VersionBox::copyright-string").trim();

    int width = juce::jmax (leastTextWidth, widestLine (titleFont(), m_softwareLine));
    for (const auto* line : { &m_firmwareLine, &m_serialLine, &m_manufacturingDateLine })
        if (line->isNotEmpty())
            width = juce::jmax (width, widestLine (detailFont(), *line));
    // The width must be final here, as the fields are wrapped to it. The height is provisional and
    // is replaced at the end.
    setSize (width + sideRoom, defaultHeight);

    if (ConfigFile::exists() && ConfigFile::getInstance()->getCreditsUrl().isNotEmpty())
        setMiddleButton (translate ("VersionBox::CREDITS"));

    const int textWidth = getWidth() - 48;
    m_softwareEditor = std::make_unique<juce::TextEditor>();
    styleLine (*m_softwareEditor, titleFont());
    m_softwareEditor->setText (m_softwareLine, false);
    const auto border = m_softwareEditor->getBorder();
    m_softwareEditor->setBounds (textLeft, softwareTop, textWidth,
                                 wrappedHeight (titleFont(), m_softwareLine, textWidth) + border.getTop() + border.getBottom());
    m_softwareEditor->setExplicitFocusOrder (2);
    addAndMakeVisible (*m_softwareEditor);

    const int descent = (int) detailFont().getDescent();
    int y = m_softwareEditor->getBottom() + 8;
    int focusOrder = 3;
    bool deviceLines = false;
    const std::pair<const juce::String*, std::unique_ptr<VersionTextEditor>*> lines[] {
        { &m_firmwareLine, &m_firmwareEditor },
        { &m_serialLine, &m_serialEditor },
        { &m_manufacturingDateLine, &m_manufacturingDateEditor },
    };
    for (const auto& [text, editor] : lines)
    {
        if (text->isEmpty())
            continue;
        *editor = makeVersionLine (*text, textWidth);
        (*editor)->setTopLeftPosition (textLeft, y);
        (*editor)->setExplicitFocusOrder (focusOrder++);
        addAndMakeVisible (**editor);
        y += (*editor)->getHeight() + descent + 4;
        deviceLines = true;
    }
    if (deviceLines)
        y += 15;

    m_copyrightEditor = makeVersionLine (m_copyrightLine, textWidth);
    m_copyrightEditor->setTopLeftPosition (textLeft, y);
    m_copyrightEditor->setExplicitFocusOrder (focusOrder);
    addAndMakeVisible (*m_copyrightEditor);
    const int bottom = y + m_copyrightEditor->getHeight() + descent + 4;
    setSize (getWidth(), bottom + getButtonHeight() - descent + 63);
}

void VersionBox::buttonClicked (juce::Button* button)
{
    // The null test keeps a null button from matching when there is no credits button.
    if (button != nullptr && button == getCreditsButton())
    {
        // The page comes from the configuration document: only a web page may open from it.
        const auto url = ConfigFile::exists() ? ConfigFile::getInstance()->getCreditsUrl() : juce::String();
        if (WebLink::isWebAddress (url))
            getUserInterface().launchInBrowser (url);
        else if (url.isNotEmpty())
            LK_LOG (LogError, "credits link '%s' not opened: not a web address\n", url.toRawUTF8());
        // ModalBox's own click handling is skipped, so CREDITS does not answer the box.
        return;
    }
    ModalBox::buttonClicked (button);
}

bool VersionBox::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Other keys are left to the next handler. F4 is used up with whatever modifiers, but only Alt
    // alone with it closes the box.
    if (key.getKeyCode() != juce::KeyPress::F4Key)
        return false;
    const auto modifiers = key.getModifiers();
    if (modifiers.isAltDown() && ! modifiers.isShiftDown() && ! modifiers.isCtrlDown() && isCurrentlyModal (false))
        exitModalState (ModalResult::rightmostButton);
    return true;
}

void VersionBox::userTriedToCloseWindow()
{
    // The window manager's close request (its Alt+F4 among them) answers as the key does.
    if (isCurrentlyModal (false))
        exitModalState (ModalResult::rightmostButton);
}
} // namespace Linkora
