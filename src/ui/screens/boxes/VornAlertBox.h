#pragma once

#include "AlertContent.h"
#include "ui/toolkit/ModalBox.h"

namespace Linkora
{
class Device;

/**
    The standard alert: the alert icon beside one block of text, up to three buttons along the
    bottom, HELP when the configuration holds a help page for the box's error, and REPORT
    (the third button) for an error worth an error report.

    Results: otherButton (1) for the button left of the rightmost one, rightmostButton (2),
    reportButton (3) is never answered by REPORT itself (it opens the error-report box over
    the alert, which stays open), deviceListChanged (4) when the box closes on a change of the
    device list. Return answers the rightmost button (unless the box says otherwise), escape
    the other one.
    Message thread only.
*/
class VornAlertBox : public ModalBox
{
public:
    /** Texts as shown (translated): `first` is the result-1 button, `second` the rightmost,
        `third` the result-3 button; an empty text gives no button. */
    VornAlertBox (juce::Component* owner, const juce::String& text, const juce::String& first, const juce::String& second,
                  const juce::String& third, bool closeOnDeviceChange);

    /** An alert about a device's error: REPORT when the error number is reportable, HELP when
        the configuration has a page for it. `device` may be null; it is not kept. */
    VornAlertBox (juce::Component* owner, Device* device, const juce::String& text, const juce::String& first,
                  const juce::String& second, LinkoraError error, bool closeOnDeviceChange);

    /** An alert whose text and buttons are message keys, the rightmost button first. */
    VornAlertBox (juce::Component* owner, const juce::String& textKey, const juce::StringArray& buttonKeysRightmostFirst,
                  bool watchDevices = false);

    ~VornAlertBox() override;

    /** The modal results, by the names every layer uses. */
    enum Result
    {
        otherButton = ModalResult::otherButton,
        rightmostButton = ModalResult::rightmostButton,
        reportButton = ModalResult::reportButton,
        deviceListChanged = ModalResult::deviceListChanged
    };

    const juce::String& getText() const { return m_text; }
    LinkoraError getError() const { return m_error; }
    const juce::String& getHelpQuery() const { return m_helpQuery; }
    void setHelpQuery (const juce::String& query) { m_helpQuery = query; }

    /** The help page with the query joined on ("?" or "&"); empty without a page. */
    juce::String getHelpLink() const;

    /** Whether the return key answers the rightmost button (it does unless that button erases
        the device: a reset needs a deliberate click). */
    void setReturnKeyAnswers (bool answers) { m_returnKeyAnswers = answers; }

    /** Names the box in the log by its keys (readable in any language). */
    void setLogKeys (const juce::String& textKey, const juce::StringArray& buttonKeysRightmostFirst);

    /** Runs the box modally and returns its result; logs the box by its keys. */
    int runModal() override;

    void buttonClicked (juce::Button* button) override;
    /** Opens the help page in the user's browser; the box stays open. */
    void helpButtonClicked() override;
    void paintContent (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;

    /** The box's fixed layout numbers. */
    static constexpr int iconX = 30, iconY = 37, textGap = 50, rightMargin = 30;
    static constexpr int heightWithoutButtons = 74, heightOverButtons = 100;

protected:
    /** Where the text starts, right of the icon. */
    int getTextLeft() const { return m_icon.getWidth() + textGap; }
    /** Replaces the text and fits the box's height to it (a box whose text follows events). */
    void setText (const juce::String& text);

    /** The icon at (iconX, top) and the text beside it, its first baseline level with the
        icon's top plus the font's ascent. */
    void paintIconAndText (juce::Graphics& g, int top) const;

private:
    void layoutForText (Device* device);

    juce::Image m_icon;
    juce::String m_text;
    LinkoraError m_error;
    juce::String m_helpQuery;
    juce::String m_logKey;
    juce::StringArray m_logButtons;
    bool m_returnKeyAnswers = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornAlertBox)
};
} // namespace Linkora
