#pragma once

#include "VornAlertBox.h"

namespace Linkora
{
/**
    An update offer: the standard alert, with the release notes above the question when there
    are any (a heading from their first line, the rest in a scrolling text with "*" lines shown
    as bullets). Without notes it is exactly a standard alert.

    The rightmost button (result 2) goes ahead with the update; result 1 is LATER on an
    optional offer and QUIT on a required one; 4 means the device went away (device offers
    only). Message thread only.
*/
class UpdateAlertBox : public VornAlertBox
{
public:
    /** Texts as shown (translated). `device` may be null; it names the help page of a
        reportable `errorNumber` (-1 for none), and is not kept. */
    UpdateAlertBox (const juce::String& question, const juce::String& first, const juce::String& rightmost, juce::Component* owner,
                    Device* device, const juce::String& releaseNotes, int errorNumber, bool closeOnDeviceChange);
    ~UpdateAlertBox() override;

    /** The notes as shown, trimmed; empty for a plain alert. */
    const juce::String& getReleaseNotes() const { return m_releaseNotes; }
    /** The heading and the notes' text; null without notes. */
    const juce::Label* getHeadingLabel() const;
    const juce::TextEditor* getTextBox() const;

    void paintContent (juce::Graphics& g) override;

    /** The notes cut into the heading (their first line) and the body (the rest); notes of a
        single line are all body. */
    struct Notes
    {
        juce::String heading, body;
    };
    static Notes splitReleaseNotes (const juce::String& notes);

    /** A "*" that starts the text or a line becomes a bullet; any other "*" stays. */
    static juce::String bulletise (const juce::String& body);

    /** Layout numbers of the notes. */
    static constexpr int notesMargin = 28, headingTop = 18, textGap = 13, textMaxHeight = 225;
    static constexpr int iconBelowText = 35, buttonBottomMargin = 18;

private:
    juce::String m_releaseNotes;
    juce::Label m_heading;
    juce::TextEditor m_textBox { "text-box" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateAlertBox)
};

/** The question and the buttons of an update kind (UpdateBoxKind, 0 to 9) as message keys,
    the question's argument being the device's name; with `restoresFactorySettings`, a note
    that the update restores the device to its factory settings. A kind outside the table
    gives an empty question with OK. Pure: no window, no configuration. */
AlertContent makeUpdateContent (int kind, const AlertDeviceFacts& device, bool restoresFactorySettings = false);

/** The update-prompt factory: a new box for the kind, the device concerned and the error a
    bad-state offer reports (-1 for none), saying so when the update restores the device to its
    factory settings; the caller runs it with the screen host's runModalBox and deletes it. Null
    for a bad-state offer without a device. Message thread. */
UpdateAlertBox* runUpdateAlert (int kind, int errorNumber, Device* device, const juce::String& releaseNotes,
                                bool restoresFactorySettings);

/** runUpdateAlert without an error or a factory restore. */
UpdateAlertBox* showUpdateAlert (int kind, Device* device, const juce::String& releaseNotes);
} // namespace Linkora
