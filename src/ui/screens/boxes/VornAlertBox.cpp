/*
 * Builds, sizes, paints and runs an alert made of an icon, wrapped text, up to three buttons and
 * an optional help link. The constructors pass the button texts to ModalBox, then layoutForText
 * derives the help button, the icon and the box's height from the text and the error. runModal
 * puts a log line before and after the base class's loop. A click on the left button opens the
 * error reporter when the error is reportable, and other clicks go on to ModalBox.
 */
#include "VornAlertBox.h"
#include "ui/toolkit/LineBreaks.h"
#include "ui/toolkit/LineWithLink.h"
#include "ErrorReporterBox.h"
#include "core/ConfigFile.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/ProcessConstants.h"
#include "core/ResourceRegistry.h"
#include "core/UserInterface.h"
#include "devices/DeviceConfigQueries.h"
#include "ui/toolkit/SimpleMessageBox.h"
#include "ui/toolkit/VornLookAndFeel.h"

namespace Linkora
{
static constexpr const char* kLogSource = "VornAlertBox";

namespace
{
juce::String translatedKey (const juce::StringArray& keys, int index)
{
    // A list too short for the index gives an empty text, and an empty text gives no button, so a
    // list of one key makes a box with a single button.
    return index < keys.size() ? translate (keys[index].toRawUTF8()) : juce::String();
}

/** The help page the configuration gives an error; empty without a configuration (the
    configuration error itself must still be shown). */
juce::String findHelpUrl (Device* device, LinkoraError error)
{
    if (error.code == -1 || ! ConfigFile::exists())
        return {};
    if (device != nullptr)
    {
        const DeviceConfigQueries queries (device);
        return ConfigFile::getInstance()->getErrorHelpUrl (&queries, error.code, error.subCode);
    }
    return ConfigFile::getInstance()->getErrorHelpUrl (nullptr, error.code, error.subCode);
}
} // namespace

// ModalBox takes its button texts from left to right, hence the order third, first, second.
VornAlertBox::VornAlertBox (juce::Component* owner, const juce::String& text, const juce::String& first,
                            const juce::String& second, const juce::String& third, bool closeOnDeviceChange)
    : ModalBox (third, first, second, owner, closeOnDeviceChange), m_text (text)
{
    layoutForText (nullptr);
}

VornAlertBox::VornAlertBox (juce::Component* owner, Device* device, const juce::String& text, const juce::String& first,
                            const juce::String& second, LinkoraError error, bool closeOnDeviceChange)
    : ModalBox (getReportButtonText (error.code), first, second, owner, closeOnDeviceChange), m_text (text), m_error (error)
{
    layoutForText (device);
}

// The keys come rightmost first while the constructor delegated to takes the rightmost text
// second, so the two swap places: keys { A, B } arrive as first = B and second = A.
VornAlertBox::VornAlertBox (juce::Component* owner, const juce::String& textKey, const juce::StringArray& buttonKeysRightmostFirst,
                            bool watchDevices)
    : VornAlertBox (owner, translate (textKey.toRawUTF8()), translatedKey (buttonKeysRightmostFirst, 1),
                    translatedKey (buttonKeysRightmostFirst, 0), {}, watchDevices)
{
    setLogKeys (textKey, buttonKeysRightmostFirst);
}

VornAlertBox::~VornAlertBox() = default;

void VornAlertBox::layoutForText (Device* device)
{
    // The box's window carries the program's name, as every window of it does; its title is
    // its text, for a screen reader and for the layout report (it paints the text itself).
    setName (applicationName);
    setTitle (m_text);
    // The box takes the keys itself; its buttons never hold the focus.
    setWantsKeyboardFocus (true);

    const auto helpUrl = findHelpUrl (device, m_error);
    if (helpUrl.isNotEmpty())
        setHelpButton (translate ("ButtonText::HELP"), helpUrl);

    // Without the resource the icon stays a null image of size 0 by 0: the text then starts at
    // textGap (50) and the height follows the text alone.
    if (hasResource ("alert_symbol_png"))
        m_icon = getResourceImage ("alert_symbol_png");

    const bool hasButtons = getRightButton() != nullptr || getMiddleButton() != nullptr || getLeftButton() != nullptr;
    const int baseHeight = hasButtons ? getButtonHeight() + heightOverButtons : heightWithoutButtons;
    int textHeight = 0;
    if (m_text.isNotEmpty())
    {
        const auto font = SimpleMessageBox::getMessageFont();
        juce::GlyphArrangement glyphs;
        // The wrapping width must equal the one paintIconAndText draws with: 80 is textGap (50)
        // plus rightMargin (30). If the two differed, the lines could break elsewhere when painted
        // and no longer match the height measured here.
        LineBreaks::addWrappedText (glyphs, font, m_text, 0.0f, 0.0f, (float) (getWidth() - m_icon.getWidth() - 80),
                                 juce::Justification::topLeft);
        const auto box = glyphs.getBoundingBox (0, -1, true);
        textHeight = (int) (box.getHeight() - box.getY()) - (int) font.getDescent();
    }
    // Text and icon stand side by side, so only the taller one counts. With no buttons, a text
    // height of 40 and an icon height of 60 give 74 + 60 = 134.
    setSize (getWidth(), baseHeight + juce::jmax (textHeight, m_icon.getHeight()));
}

void VornAlertBox::setText (const juce::String& text)
{
    if (text == m_text)
        return;
    m_text = text;
    layoutForText (nullptr);
    repaint();
}

void VornAlertBox::setLogKeys (const juce::String& textKey, const juce::StringArray& buttonKeysRightmostFirst)
{
    m_logKey = textKey;
    m_logButtons = buttonKeysRightmostFirst;
}

int VornAlertBox::runModal()
{
    // A copy, so that both log lines name the box alike even if setText changes the text while the
    // loop runs.
    const juce::String key = m_logKey.isNotEmpty() ? m_logKey : m_text;
    LK_LOG (LogInfo, "alert shown: %s buttons %s\n", key.toRawUTF8(), m_logButtons.joinIntoString (",").toRawUTF8());
    const int result = ModalBox::runModal();
    LK_LOG (LogInfo, "alert closed: %s result %d\n", key.toRawUTF8(), result);
    return result;
}

juce::String VornAlertBox::getHelpLink() const
{
    juce::String link = getHelpParameter();
    if (link.isEmpty())
        return {};
    // The query "a=1" turns "page" into "page?a=1", and "page?x=2" into "page?x=2&a=1".
    if (m_helpQuery.isNotEmpty())
        link << (link.contains ("?") ? "&" : "?") << m_helpQuery;
    return link;
}

void VornAlertBox::helpButtonClicked()
{
    // The link comes from the configuration document: only a web page may open from it.
    const auto link = getHelpLink();
    if (WebLink::isWebAddress (link))
        getUserInterface().launchInBrowser (link);
    else if (link.isNotEmpty())
        LK_LOG (LogError, "help link '%s' not opened: not a web address\n", link.toRawUTF8());
}

void VornAlertBox::buttonClicked (juce::Button* button)
{
    auto* report = getLeftButton();
    // The null test comes first because an alert without a left button has a null report: once
    // button is neither null nor different from report, report can be used.
    if (button == nullptr || button != report || ! report->isEnabled() || ! isReportableError (m_error.code))
    {
        ModalBox::buttonClicked (button);
        return;
    }
    // One report per alert: REPORT comes back only when the user cancelled the report.
    report->setEnabled (false);
    ErrorReporterBox reporter (this, m_error);
    if (reporter.runModal() == ModalResult::otherButton)
        report->setEnabled (true);
}

void VornAlertBox::paintContent (juce::Graphics& g) { paintIconAndText (g, iconY); }

void VornAlertBox::paintIconAndText (juce::Graphics& g, int top) const
{
    if (m_icon.isValid())
        g.drawImageAt (m_icon, iconX, top);
    if (m_text.isEmpty())
        return;
    const auto font = SimpleMessageBox::getMessageFont();
    const int x = getTextLeft();
    g.setFont (font);
    g.setColour (VornLookAndFeel::colourGrey89);
    // The y given is the first line's baseline, so adding the ascent brings the top of the text
    // level with the top of the icon.
    LineBreaks::drawWrappedText (g, m_text, x, (int) font.getAscent() + top, getWidth() - x - rightMargin);
}

bool VornAlertBox::keyPressed (const juce::KeyPress& key)
{
    return answerKey (key, m_returnKeyAnswers);
}
} // namespace Linkora
