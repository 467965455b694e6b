#include "ErrorReporterBox.h"
#include "BoxTextParts.h"
#include "core/ConfigFile.h"
#include "core/Language.h"
#include "core/LinkoraException.h"
#include "core/WebException.h"
#include "core/Log.h"
#include "core/ProcessConstants.h"
#include "core/VornLocale.h"
#include "devices/DeviceConfigQueries.h"
#include "ui/screens/ScreenHost.h"
#include "ui/toolkit/ThemeFonts.h"

namespace Linkora
{
static constexpr const char* kLogSource = "ErrorReporterBox";

namespace
{
ErrorReportPackager& packager()
{
    static ErrorReportPackager registered;
    return registered;
}

ErrorReportSaver& saver()
{
    static ErrorReportSaver registered;
    return registered;
}

constexpr int margin = 28, textGap = 13, textMaxHeight = 225, bottomGap = 18;

/** The proper name of the one attached device, else the program's name. */
juce::String makeHeading()
{
    if (ConfigFile::exists())
        if (const auto device = getScreenHost().getAttachedDevice())
        {
            const auto name = ConfigFile::getInstance()->getProperName (DeviceConfigQueries (device.get()), VornLocale::getLocaleName());
            if (name.isNotEmpty())
                return name;
        }
    return applicationName;
}
} // namespace

void setErrorReportPackager (ErrorReportPackager newPackager) { packager() = std::move (newPackager); }
void setErrorReportSaver (ErrorReportSaver newSaver) { saver() = std::move (newSaver); }

ErrorReporterBox::ErrorReporterBox (juce::Component* owner, LinkoraError error)
    : ModalBox ({}, translate ("ButtonText::CANCEL"), translate ("ErrorUpload::send-button"), owner, true), m_error (error)
{
    setName (applicationName);
    // The box takes the keys itself, as an alert does; its buttons never hold the focus.
    setWantsKeyboardFocus (true);
    const int width = getWidth() - 2 * margin;

    setUpHeadingLabel (m_heading, makeHeading(), margin, 18, width);
    const int textWidth = juce::jmin (width, getSendButton()->getRight() - margin);
    // No frame: the text reads as part of the box, as the alert's own text does.
    setUpTextBox (m_textBox, translate ("ErrorUpload::confirmation"), { margin, m_heading.getBottom() + textGap, textWidth, textMaxHeight },
                  juce::Colours::transparentWhite);

    const auto textFont = *ThemeFonts::shared (ThemeFonts::Shared::gothamMedium14);
    // The failure note takes two lines under the text; empty until a send fails.
    m_failure.setFont (textFont);
    m_failure.setColour (juce::Label::textColourId, juce::Colour (200, 40, 20));
    m_failure.setBorderSize ({});
    m_failure.setBounds (margin, m_textBox.getBottom() + 6, width, 2 * (int) std::ceil (textFont.getHeight()) + 4);

    setSize (getWidth(), m_failure.getBottom() + (defaultHeight - bottomGap));
    addAndMakeVisible (m_heading);
    addAndMakeVisible (m_textBox);
    addAndMakeVisible (m_failure);
}

ErrorReporterBox::~ErrorReporterBox()
{
    stopTimer();
    if (m_request)
        juce::MouseCursor::hideWaitCursor();
}

void ErrorReporterBox::buttonClicked (juce::Button* button)
{
    if (button != nullptr && button == getSendButton() && button->getParentComponent() == this)
        send();
    else
        ModalBox::buttonClicked (button);
}

bool ErrorReporterBox::keyPressed (const juce::KeyPress& key)
{
    return answerKey (key);
}

void ErrorReporterBox::send()
{
    if (m_request)
        return;
    getSendButton()->setEnabled (false);
    getMiddleButton()->setEnabled (false);
    m_failure.setText ({}, juce::dontSendNotification);

    HttpRequestHandle request;
    if (packager())
    {
        juce::MouseCursor::showWaitCursor();
        const bool packed = packInto (request);
        juce::MouseCursor::hideWaitCursor();
        if (! packed)
        {
            // Nothing can go out: the user learns so and may try again or cancel.
            finishSend (SendOutcome::failed);
            return;
        }
    }
    if (! request)
    {
        // Saved locally (the packager throws for a report that can go nowhere), or no packager
        // registered at all: nothing to wait for.
        finishSend (packager() ? SendOutcome::savedLocally : SendOutcome::nothingDone);
        return;
    }
    LK_LOG (LogInfo, "Sending error report to Vorn\n");
    m_request = std::move (request);
    m_request->send();
    m_sendStart = juce::Time::getMillisecondCounter();
    juce::MouseCursor::showWaitCursor();
    startTimer (pollIntervalMs);
}

bool ErrorReporterBox::packInto (HttpRequestHandle& request)
{
    // A failure to pack must not escape into the box's modal loop.
    try
    {
        request = packager() (m_error);
        return true;
    }
    catch (WebException* thrown)
    {
        const std::unique_ptr<WebException> failure (thrown);
        LK_LOG (LogError, "error report not packed: web status %d\n", failure->httpStatus);
    }
    catch (LinkoraException* thrown)
    {
        const std::unique_ptr<LinkoraException> failure (thrown);
        LK_LOG (LogError, "error report not packed: %s\n", failure->what());
    }
    catch (const LinkoraError& e)
    {
        LK_LOG (LogError, "error report not packed: error %d-%d\n", e.code, e.subCode);
    }
    catch (const std::exception& e)
    {
        LK_LOG (LogError, "error report not packed: %s\n", e.what());
    }
    return false;
}

void ErrorReporterBox::timerCallback()
{
    if (m_request->isDone())
    {
        const int status = m_request->getStatus();
        finishSend (! m_request->hasFailed() && status >= 200 && status < 300 ? SendOutcome::sent : SendOutcome::failed);
        return;
    }
    if (juce::Time::getMillisecondCounter() - m_sendStart >= (juce::uint32) sendTimeoutMs)
    {
        LK_LOG (LogInfo, "Timed out waiting for response from Vorn error-report service\n");
        finishSend (SendOutcome::failed);
    }
}

void ErrorReporterBox::finishSend (SendOutcome outcome)
{
    stopTimer();
    if (m_request)
    {
        juce::MouseCursor::hideWaitCursor();
        m_request.reset();  // the worker drops it, finished or not
    }
    if (outcome != SendOutcome::failed)
    {
        // The box closes over the window: its status line keeps the word of what happened.
        if (outcome == SendOutcome::sent)
            getScreenHost().setPassingStatusText ("ErrorUpload::report-sent");
        else if (outcome == SendOutcome::savedLocally)
            getScreenHost().setPassingStatusText ("ErrorUpload::report-saved");
        if (isCurrentlyModal (false))
            exitModalState (ModalResult::rightmostButton);
        return;
    }
    LK_LOG (LogError, "error report #%d-%d was not sent\n", m_error.code, m_error.subCode);
    if (keepFailedReport())
        getScreenHost().setPassingStatusText ("ErrorUpload::report-saved");
    m_failure.setText (translate ("ErrorUpload::send-failed"), juce::dontSendNotification);
    getSendButton()->setEnabled (true);
    getMiddleButton()->setEnabled (true);
}

bool ErrorReporterBox::keepFailedReport()
{
    if (m_copyKept)
        return true;
    if (! saver())
        return false;
    juce::MouseCursor::showWaitCursor();
    const juce::File folder = saver() (m_error);
    juce::MouseCursor::hideWaitCursor();
    m_copyKept = folder != juce::File();
    if (m_copyKept)
        LK_LOG (LogInfo, "error report #%d-%d kept in %s\n", m_error.code, m_error.subCode, folder.getFullPathName().toRawUTF8());
    return m_copyKept;
}
} // namespace Linkora
