/*
 * Finds the one place that shows a situation report, and turns the answer to an alert into a quit
 * or a retry. In show() a report goes down a chain and stops at the first taker. alertFrom() works
 * on its own copy, since it fills in missing parts, and returns once the box is closed; the status
 * panel path returns at once and leaves the meaning of its button with the window state machine.
 * Callers that must not wait use showLater(), which enters the same chain from the message loop.
 */
#include "SitRepRouter.h"
#include "BodyHost.h"
#include "ImprintingHost.h"
#include "MainWindow.h"
#include "WindowStateMachine.h"

#include "core/Language.h"
#include "core/Log.h"
#include "core/ResultCodes.h"
#include "ui/toolkit/BodyComponent.h"
#include "ui/toolkit/ModalBox.h"

namespace Linkora
{
static constexpr const char* kLogSource = "MainWindow";

namespace
{
bool offersRetry (const SitRep& report)
{
    return report.webFailure != 0;
}

juce::String messageOf (const SitRep& report)
{
    // A web failure carries no text of its own.
    if (report.text.isEmpty() && report.webFailure != 0)
        return translate ("MainWindow::no-internet-connection");
    // Text holding "::" is taken for a translation key: "MainWindow::charged" is looked up, "Disk
    // full" is shown as it stands.
    return report.text.contains ("::") ? translate (report.text.toRawUTF8()) : report.text;
}
} // namespace

int SitRepRouter::show (const SitRep& report)
{
    JUCE_ASSERT_MESSAGE_THREAD
    LK_LOG (LogInfo, "showSitRep realm %d error %d/%d: %s\n", report.realm, report.errorNumber, report.errorSubCode,
            report.text.toRawUTF8());
    int result = 0;
    // isActive() has to be asked first, because the screen is dereferenced right after it.
    if (m_imprinting.isActive() && m_imprinting.getScreen()->offerSitRep (report, result))
        return result;
    if (report.realm == SitRep::realmDeviceFlow || report.block != nullptr)
        return alertFrom (report);
    if (auto* body = m_body.getBody())
        if (body->offerSituationReport (report))
            return 0;
    showInStatus (report);
    return 0;
}

void SitRepRouter::showLater (const SitRep& report)
{
    JUCE_ASSERT_MESSAGE_THREAD
    // The routine that handed the report over goes on; an alert made from it runs in a modal
    // loop of its own, where the routine's timer keeps it going instead of waiting inside it.
    juce::Component::SafePointer<MainWindow> window (&m_window);
    // The caller's report may be gone when the lambda runs, so it holds a copy. If the window is
    // deleted first, the SafePointer is null and the report is dropped.
    auto copy = std::make_shared<SitRep> (report);
    juce::MessageManager::callAsync ([window, copy] {
        if (window != nullptr)
            window->getSitReps().show (*copy);
    });
}

void SitRepRouter::showInStatus (const SitRep& report)
{
    auto& panel = m_window.getStatusPanel();
    if (offersRetry (report))
    {
        // The panel's click callback carries no detail, so the action is noted here for it.
        m_states.setStatusAction (MainWindow::retryAction);
        panel.setTextWithButton (messageOf (report), translate ("ButtonText::TRY AGAIN"));
    }
    else
    {
        m_states.setStatusAction (MainWindow::noAction);
        panel.setText (messageOf (report));
    }
}

int SitRepRouter::alertFrom (SitRep report)
{
    auto& services = m_window.getServices();
    // show() sends no report that meets this test; the branch serves direct callers.
    if (report.realm != SitRep::realmDeviceFlow && report.block == nullptr)
    {
        if (report.text.isEmpty() && report.webFailure == 0)
            report.text = "unspecified error";
        report.block = std::make_unique<SitRep::Block> (SitRep::Block { false, true, {}, {}, {} });
    }
    if (report.block == nullptr)
        report.block = std::make_unique<SitRep::Block>();
    const auto& block = *report.block;
    const bool retry = offersRetry (report);
    // buttonA is the rightmost button, the one that quits or retries below. With both texts empty,
    // a web failure gives TRY AGAIN and CANCEL; without one, flag1 gives a lone QUIT, else a lone
    // OK.
    juce::String buttonA = block.text1, buttonB = block.text2;
    if (buttonA.isEmpty())
    {
        if (retry)
        {
            buttonA = "ButtonText::TRY AGAIN";
            if (buttonB.isEmpty())
                buttonB = "ButtonText::CANCEL";
        }
        else
        {
            buttonA = block.flag1 ? "ButtonText::QUIT" : "ButtonText::OK";
        }
    }

    std::unique_ptr<Modal> box;
    // These two get their box from the number and sub-code; the report's text and the button texts
    // above go unused.
    if (report.errorNumber == 23 || report.errorNumber == 80)
        box = services.makeErrorAlert (report.errorNumber, report.errorSubCode);
    else
        box = services.makeAlert (report.text.isEmpty() ? messageOf (report) : report.text, buttonB, buttonA, report.errorNumber,
                                  report.errorSubCode, block.flag2);
    if (box == nullptr)
    {
        LK_LOG (LogError, "Something bad happened. Could not create an alert box.\n");
        services.quit();
        return ModalResult::noBox;
    }
    const int result = m_window.runModalBox (box.get());
    box.reset();
    if (block.flag1 && result == ModalResult::rightmostButton)
        services.quit();
    // If no retry is awaited any more, the click just closes the box.
    if (retry && result == ModalResult::rightmostButton && services.isAwaitingRetry())
        services.requestRetry();
    return result;
}
} // namespace Linkora
