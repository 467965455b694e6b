#pragma once

#include "AlertContent.h"
#include "ui/toolkit/ModalBox.h"
#include "web/HttpRequestHandle.h"

#include <functional>

namespace Linkora
{
/** Packs an error report for an error and answers its upload request, not yet sent; none when
    nothing is to be sent (the report was kept locally). Registered by the program at start-up. */
using ErrorReportPackager = std::function<HttpRequestHandle (LinkoraError)>;

/** Registers the packager (an empty function: none; the box then sends nothing). Message thread. */
void setErrorReportPackager (ErrorReportPackager packager);

/** Keeps an error report on this computer; answers the folder it went to, or none when it
    could not be saved. Registered by the program at start-up. */
using ErrorReportSaver = std::function<juce::File (LinkoraError)>;

/** Registers the saver (an empty function: none; a failed report is then not kept). Message thread. */
void setErrorReportSaver (ErrorReportSaver saver);

/**
    Asks the user to confirm an error report for the error an alert shows, and sends it.
    Results: otherButton (1) cancelled, rightmostButton (2) the report went out (or was kept
    locally), deviceListChanged (4) the device went away.

    SEND disables both buttons, packs the report and uploads it while the box's modal loop
    keeps running; the box closes once the service took the report. When the upload fails or
    gets no answer within sendTimeoutMs, the box stays open and says so under its text, with
    its buttons enabled again: the user may send again or cancel (and the alert's REPORT
    button comes back), so no failed report passes for a sent one. A failed report is also
    kept on this computer (once a box), so that it is not lost when the user cancels. The
    window's status line tells the user which became of the report: sent, or saved.
    Message thread only.
*/
class ErrorReporterBox : public ModalBox, private juce::Timer
{
public:
    ErrorReporterBox (juce::Component* owner, LinkoraError error);
    ~ErrorReporterBox() override;

    static constexpr int sendTimeoutMs = 10000;
    static constexpr int pollIntervalMs = 100;

    LinkoraError getError() const { return m_error; }
    juce::String getHeading() const { return m_heading.getText(); }
    /** The note under the text: empty, or what went wrong with the last send. */
    juce::String getFailureNote() const { return m_failure.getText(); }
    bool isSending() const { return m_request.get() != nullptr; }
    juce::Button* getSendButton() const { return getRightButton(); }

    void buttonClicked (juce::Button* button) override;
    /** Return sends, Escape cancels, as the buttons do (and not while a send runs, when both
        are disabled). */
    bool keyPressed (const juce::KeyPress& key) override;
    void paintContent (juce::Graphics&) override {}

private:
    void send();
    /** Asks the packager for the report's request; false when packing threw. */
    bool packInto (HttpRequestHandle& request);
    void timerCallback() override;
    /** How a send ended. */
    enum class SendOutcome
    {
        sent,         // the service took it
        savedLocally, // the packager kept it on this computer instead of sending it
        nothingDone,  // no packager: nothing to send
        failed        // neither sent nor kept by the packager
    };
    /** Ends a send: closes the box unless it failed, else keeps a copy, shows why and lets the
        user choose again; the status line says what became of the report. */
    void finishSend (SendOutcome outcome);
    /** Saves a copy of a report that could not be sent, once a box; true when one is kept. */
    bool keepFailedReport();

    LinkoraError m_error;
    juce::Label m_heading;
    juce::TextEditor m_textBox { "text-box" };
    juce::Label m_failure;
    HttpRequestHandle m_request;
    juce::uint32 m_sendStart = 0;
    bool m_copyKept = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ErrorReporterBox)
};
} // namespace Linkora
