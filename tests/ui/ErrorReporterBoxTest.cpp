// The error-report box against the local member web service: SEND delivers the report and
// closes the box; a service failure is shown in the box, which stays open so the user can send
// again (the report is not lost); CANCEL sends nothing. The window's status line tells what
// became of a report: sent, or kept on this computer.

#include "../webmanagers/MemberServiceFixture.h"
#include "BoxTestSupport.h"
#include "RecordingScreenHost.h"
#include "core/DataFolder.h"
#include "core/Language.h"
#include "core/Options.h"
#include "program/LinkoraStatePackager.h"
#include "ui/screens/boxes/ErrorReporterBox.h"

namespace Linkora::Test
{
namespace
{
/** Looks at a condition every few milliseconds inside the box's modal loop and acts once it holds. */
class WhenReady : public juce::Timer
{
public:
    WhenReady (std::function<bool()> condition, std::function<void()> action)
        : m_condition (std::move (condition)), m_action (std::move (action))
    {
        startTimer (20);
    }
    void timerCallback() override
    {
        if (! m_condition())
            return;
        stopTimer();
        m_action();
    }

private:
    std::function<bool()> m_condition;
    std::function<void()> m_action;
};

class ErrorReporterBoxTest : public MemberServiceTest
{
protected:
    void SetUp() override
    {
        MemberServiceTest::SetUp();
        Options::getInstance()->setBoolOption ("error-report-save-local", false, OptionSource::CommandLine);
        setErrorReportPackager ([] (LinkoraError error) { return LinkoraStatePackager ({ error.code, error.subCode, 0 }); });
        setErrorReportSaver ([] (LinkoraError error) { return saveLinkoraStateReport ({ error.code, error.subCode, 0 }); });
        for (const auto& folder : reportFolders())
            folder.deleteRecursively();
    }
    void TearDown() override
    {
        for (const auto& folder : reportFolders())
            folder.deleteRecursively();
        setErrorReportSaver ({});
        setErrorReportPackager ({});
        MemberServiceTest::TearDown();
    }

    Json::Value reports() { return service().control ("GET", "/_control/error-reports"); }

    static juce::Array<juce::File> reportFolders()
    {
        return juce::File (getAppDataDirectory()).findChildFiles (juce::File::findDirectories, false, "Report_*");
    }
};
} // namespace

TEST_F (ErrorReporterBoxTest, SendDeliversTheReportForTheAlertsErrorAndCloses)
{
    ErrorReporterBox box (nullptr, { 12, 3 });
    EXPECT_EQ (box.getHeading(), "VornNet Linkora");  // no device attached
    const int result = runAnswered (box, [&box] { box.getSendButton()->triggerClick(); });
    EXPECT_EQ (result, ModalResult::rightmostButton);
    const auto received = reports();
    ASSERT_EQ (received.size(), 1u);
    EXPECT_EQ (received[0]["metadataJson"]["errorCode"].asString(), "12-3");
    EXPECT_EQ (received[0]["status"].asInt(), 200);
}

TEST_F (ErrorReporterBoxTest, AFailedSendIsShownAndTheReportCanBeSentAgain)
{
    service().setFault ("error-report-service", json ("{\"status\": 500, \"count\": 1}"));
    ErrorReporterBox box (nullptr, { 80, 7 });
    juce::String noteAfterFailure;
    bool buttonsBackAfterFailure = false;
    std::unique_ptr<WhenReady> retry;
    const int result = runAnswered (box, [&] {
        box.buttonClicked (box.getSendButton());
        EXPECT_TRUE (box.isSending());
        EXPECT_FALSE (box.getSendButton()->isEnabled());
        EXPECT_FALSE (box.getMiddleButton()->isEnabled());
        retry = std::make_unique<WhenReady> ([&box] { return ! box.isSending(); }, [&] {
            noteAfterFailure = box.getFailureNote();
            buttonsBackAfterFailure = box.getSendButton()->isEnabled() && box.getMiddleButton()->isEnabled();
            box.buttonClicked (box.getSendButton());
        });
    });
    EXPECT_EQ (noteAfterFailure, translate ("ErrorUpload::send-failed"));
    EXPECT_TRUE (buttonsBackAfterFailure);
    EXPECT_EQ (result, ModalResult::rightmostButton);
    const auto received = reports();
    ASSERT_EQ (received.size(), 2u);
    EXPECT_EQ (received[0]["status"].asInt(), 500);
    EXPECT_EQ (received[1]["status"].asInt(), 200);
    EXPECT_EQ (received[1]["metadataJson"]["errorCode"].asString(), "80-7");
}

// After SEND the window's status line says what became of the report: sent when the service
// took it; saved on this computer when the service failed (the box stays open with its note,
// and the copy is there when the user then cancels).
TEST_F (ErrorReporterBoxTest, TheStatusLineSaysWhetherTheReportWasSentOrSaved)
{
    const struct
    {
        const char* what;
        const char* fault;
        int result;
        const char* status;
        int folders;
        int serviceStatus;
    } cases[] = {
        { "service takes it", nullptr, ModalResult::rightmostButton, "ErrorUpload::report-sent", 0, 200 },
        { "service fails", "{\"status\": 503, \"count\": 1}", ModalResult::otherButton, "ErrorUpload::report-saved", 1, 503 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        service().reset();
        if (c.fault != nullptr)
            service().setFault ("error-report-service", json (c.fault));
        RecordingScreenHost host;
        ErrorReporterBox box (nullptr, { 52, 3 });
        std::unique_ptr<WhenReady> cancelAfterFailure;
        const int result = runAnswered (box, [&] {
            box.buttonClicked (box.getSendButton());
            // Only a failed send gives the buttons back: a sent report has closed the box.
            cancelAfterFailure = std::make_unique<WhenReady> ([&box] { return ! box.isSending() && box.getMiddleButton()->isEnabled(); }, [&box] {
                box.getMiddleButton()->triggerClick();
            });
        });
        EXPECT_EQ (result, c.result);
        EXPECT_EQ (host.passingStatusText, c.status);
        EXPECT_EQ (reportFolders().size(), c.folders);
        const auto received = reports();
        ASSERT_EQ (received.size(), 1u);
        EXPECT_EQ (received[0]["status"].asInt(), c.serviceStatus);
        for (const auto& folder : reportFolders())
            folder.deleteRecursively();
    }
}

TEST_F (ErrorReporterBoxTest, CancelSendsNothing)
{
    ErrorReporterBox box (nullptr, { 12, 3 });
    const int result = runAnswered (box, [&box] { box.getMiddleButton()->triggerClick(); });
    EXPECT_EQ (result, ModalResult::otherButton);
    EXPECT_EQ (reports().size(), 0u);
}

// The keys answer as the buttons do: Return sends, Escape cancels. A second Return while the
// report is on its way sends no second report.
TEST_F (ErrorReporterBoxTest, ReturnSendsAndEscapeCancels)
{
    const struct
    {
        int key;
        int result;
        unsigned int reports;
    } cases[] = {
        { juce::KeyPress::returnKey, ModalResult::rightmostButton, 1u },
        { juce::KeyPress::escapeKey, ModalResult::otherButton, 0u },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        const auto before = reports().size();
        ErrorReporterBox box (nullptr, { 12, 3 });
        const int result = runAnswered (box, [&box, key = c.key] {
            EXPECT_TRUE (box.keyPressed (juce::KeyPress (key)));
            box.keyPressed (juce::KeyPress (key));
        });
        EXPECT_EQ (result, c.result);
        EXPECT_EQ (reports().size() - before, c.reports);
    }
}
} // namespace Linkora::Test
