/*
 * Runs the work that follows an upload as three resumable routines: postSyncProtoThread drives the
 * ephemeris update, then the messages, then the clock and configured attributes. Each routine
 * returns to its caller at a wait and picks up there on the next call, so whatever must outlive a
 * wait sits in a member, and the caller keeps calling until the answer is 0. Since the watch can
 * go during a wait, the code tests again that it is attached before it starts more work. A failed
 * download or command is logged and cuts its own step short, but `failed` is only read here, not
 * set.
 */
#include "KestrowPostSync.h"
#include "Kestrow.h"
#include "KestrowEphemerisArchive.h"
#include "core/DataFolder.h"
#include "core/Log.h"
#include "core/Options.h"
#include "core/ProcessConstants.h"
#include "core/ResumableRoutine.h"
#include "core/TimeHelpers.h"
#include "core/UserInterface.h"
#include "devices/AttributeKeys.h"
#include "devices/DeviceConfigQueries.h"
#include "platform/OutsideText.h"
#include "platform/RegularFiles.h"
#include "vorn/VornAttributeSet.h"
#include "web/WebPolling.h"

namespace Linkora
{
static constexpr const char* kLogSource = "KestrowPostSync";

namespace
{
juce::uint32 now()
{
    // The counter has 32 bits and wraps after about 49.7 days. Subtracting two readings as
    // unsigned numbers stays right across the wrap: 0x00000100 - 0xffffff00 gives 512 ms.
    return juce::Time::getMillisecondCounter();
}

/** With the option on, keeps a copy of a download in the session folder (for a developer). */
void saveCopy (const char* option, const char* fileName, const juce::MemoryBlock& bytes)
{
    // The length is passed on as an int, so a larger block is cut to 2147483647 bytes instead of
    // turning into a negative number.
    if (Options::getInstance()->getBoolOption (option))
        writeDataFile (getSessionDirectory(), fileName, bytes.getData(), (int) juce::jmin (bytes.getSize(), (size_t) 0x7fffffff));
}

/** The running command's reported fraction; 1.0 once it no longer runs. */
double commandFraction (const Kestrow& watch)
{
    return watch.getCommandState() == Device::stateRunning ? (double) watch.getProgressFraction() : 1.0;
}
} // namespace

//==============================================================================
int KestrowPostSync::postSyncProtoThread (bool& failed)
{
    LK_ROUTINE_BEGIN (m_postState);
    // Copied once on the first pass, so each resume follows the same decision whatever the
    // caller's flag holds by then.
    m_skipDownloads = failed;
    if (! m_skipDownloads && ! Options::getInstance()->getBoolOption ("disable-sgee-check"))
        LK_ROUTINE_CALL (m_postState, waitEphemeris, updateEphemerisProtoThread());
    if (! m_skipDownloads && ! m_watch.isDetached())
        LK_ROUTINE_CALL (m_postState, waitMessages, updateAttaboyProtoThread());
    if (! m_skipDownloads && ! m_watch.isDetached())
        getUserInterface().setProgress (1.0);
    // Not tied to m_skipDownloads: the clock and attributes are set even after a failed upload, as
    // long as the watch is there.
    if (! m_watch.isDetached())
    {
        m_watch.setTimeFromHost (false);
        m_watch.setAttributeFromBoolean (Keys::timeSet, true);
        m_watch.applyConfiguredAttributes();
    }
    LK_ROUTINE_END (m_postState);
}

//==============================================================================
int KestrowPostSync::updateEphemerisProtoThread()
{
    auto& watch = m_watch;
    auto& ui = getUserInterface();

    LK_ROUTINE_BEGIN (m_ephemerisState);
    ui.setState (MainWindowState::CheckingEphemeris);
    {
        auto serial = watch.getAttributeAsString (Keys::serialNumber, {});
        if (serial.isEmpty())
            serial = "nosn";
        m_ephemerisRequest = watch.getServers().createEphemerisRequest (serial);
        if (! m_ephemerisRequest)
        {
            LK_LOG (LogError, "ephemeris request could not be made\n");
            LK_ROUTINE_EXIT (m_ephemerisState);
        }
        // The watch keeps seconds and this code works in milliseconds. The cast comes before the
        // multiplication because 1700000000 * 1000 does not fit in 32 bits. A watch without a date
        // gives 0, which asks for anything newer than 1 January 1970.
        m_currentDate = (juce::int64) watch.getAttributeAsUInteger (Keys::gpsEphemerisDate, 0) * 1000;
        const auto date = formatHttpDate (m_currentDate);
        LK_LOG (LogDebug, "current ephemeris date: %s\n", date.toRawUTF8());
        m_ephemerisRequest->setHeader ("If-Modified-Since", date);
        // The archive is opened, checked and unpacked on the worker's thread: whatever it
        // holds, the window's thread only takes the image.
        m_ephemerisRequest->setBodyCheck (std::make_unique<KestrowEphemerisArchive>());
        m_ephemerisRequest->send();
    }

    LK_ROUTINE_WAIT_UNTIL (m_ephemerisState, waitEphemerisDownload, watch.pollWhileAttached (m_ephemerisRequest) != PollResult::Waiting);
    // The poll can leave the handle empty, so it is tested before any answer is read.
    if (! m_ephemerisRequest)
        LK_ROUTINE_EXIT (m_ephemerisState);

    // Tested ahead of hasFailed(), so a 304 ends here as up to date however that method counts it.
    if (m_ephemerisRequest->getStatus() == 304)
    {
        LK_LOG (LogDebug, "ephemeris already up to date\n");
        releaseRequest (m_ephemerisRequest);
        LK_ROUTINE_EXIT (m_ephemerisState);
    }
    // A 2xx status can still count as failed when the body check refused the archive. The integer
    // division gives 2 for 200 to 299.
    if (m_ephemerisRequest->hasFailed())
    {
        // An archive that the worker refused is kept as it came, for the developer who asked.
        if (m_ephemerisRequest->getStatus() / 100 == 2 && ! m_ephemerisRequest->getResponseBody().isEmpty())
            saveCopy ("save-sgee", "sgee.zip", m_ephemerisRequest->getResponseBody());
        LK_LOG (LogError, "ephemeris download failed\n");
        releaseRequest (m_ephemerisRequest);
        LK_ROUTINE_EXIT (m_ephemerisState);
    }
    m_newDate = m_ephemerisRequest->getLastModified().toMilliseconds();
    // A server that pays no heed to If-Modified-Since sends the same file again; the equal date
    // spares the watch a needless write.
    if (m_newDate == m_currentDate)
    {
        LK_LOG (LogWarning, "ephemeris date match, ignoring ephemeris download\n");
        releaseRequest (m_ephemerisRequest);
        LK_ROUTINE_EXIT (m_ephemerisState);
    }
    {
        saveCopy ("save-sgee", "sgee.zip", m_ephemerisRequest->getResponseBody());
        // The archive object belongs to the request, so the image must be taken out before the
        // request is released.
        auto* archive = m_ephemerisRequest->getBodyCheck<KestrowEphemerisArchive>();
        m_image = archive != nullptr ? archive->takeImage() : juce::MemoryBlock();
        releaseRequest (m_ephemerisRequest);
        if (m_image.isEmpty())
        {
            LK_LOG (LogError, "ephemeris download is not an archive with an ephemeris image\n");
            LK_ROUTINE_EXIT (m_ephemerisState);
        }
    }

    ui.setState (MainWindowState::UpdatingEphemeris);
    LK_ROUTINE_WAIT_UNTIL (m_ephemerisState, waitIdleBeforeUpdate, ! watch.isBusy());
    if (watch.isDetached())
        LK_ROUTINE_EXIT (m_ephemerisState);
    {
        // Counted from the computer's clock, not from the file's date: at 1700000000 the watch is
        // told 1700518400.
        const auto expiration = (juce::uint32) (juce::Time::currentTimeMillis() / 1000 + ephemerisLifetimeSeconds);
        LK_LOG (LogDebug, "new SGEE expiration %08x, %d\n", expiration, (int) expiration);
        auto* input = new VornPluginCommon::VornAttributeSet (VornAccess_All);
        input->setAttributeFromBinary ("image", static_cast<const char*> (m_image.getData()), (unsigned int) m_image.getSize(),
                                       VornAccess_All);
        input->setAttributeFromUInteger ("expiration", expiration, VornAccess_All);
        // This object lives as long as its Kestrow, so without the reset the image would stay in
        // memory until a later sync replaced it.
        m_image.reset();
        if (! watch.startCommand ("ephemeris-update", input, ephemerisUpdateLimitMs))
        {
            LK_LOG (LogError, "updateEphemerisProtoThread: the watch did not take \"ephemeris-update\"\n");
            LK_ROUTINE_EXIT (m_ephemerisState);
        }
    }

    // Written out instead of using the plain wait macro because each pass must also move the
    // progress bar while the watch is busy. The first pass falls straight through into the entry
    // point.
    m_ephemerisState = waitEphemerisUpdate;
    LK_ROUTINE_ENTRY (waitEphemerisUpdate)
    if (watch.isBusy())
    {
        // The update fills the first 31000 of 49000 ms: fraction 0 shows about 0.02, one half
        // gives 16000 / 49000, about 0.33, and a finished command about 0.63.
        ui.setProgress ((commandFraction (watch) * 30000.0 + 1000.0) / ephemerisBudgetMs);
        return routineWaiting;
    }
    if (watch.isDetached())
        LK_ROUTINE_EXIT (m_ephemerisState);
    if (watch.hasCommandFailed())
    {
        // The date stays as it was, so that the next sync offers the watch a new image again.
        LK_LOG (LogError, "ephemeris update failed; the watch keeps its ephemeris date\n");
        LK_ROUTINE_EXIT (m_ephemerisState);
    }

    // Neither the start nor the outcome of the query is tested: the update command has already
    // succeeded, so the new date is stored either way.
    watch.startCommand ("ephemeris-query", nullptr, ephemerisQueryLimitMs);
    m_startTime = now();
    m_ephemerisState = waitEphemerisQuery;
    LK_ROUTINE_ENTRY (waitEphemerisQuery)
    if (watch.isBusy())
    {
        // Goes on from the 31000 where the update stopped. After 5 s it shows 36000 / 49000, about
        // 0.73; from 18 s on it stays full, though the command may run for up to 30 s.
        ui.setProgress ((31000.0 + juce::jmin (now() - m_startTime, (juce::uint32) 18000)) / ephemerisBudgetMs);
        return routineWaiting;
    }
    if (watch.isDetached())
        LK_ROUTINE_EXIT (m_ephemerisState);
    // Back to seconds for the watch. This is the value the next sync sends as If-Modified-Since,
    // so it must not be stored on a path where the update failed.
    watch.setAttributeFromUInteger (Keys::gpsEphemerisDate, (juce::uint32) (m_newDate / 1000));
    LK_LOG (LogDebug, "new ephemeris date: %s\n", formatHttpDate (m_newDate).toRawUTF8());
    LK_ROUTINE_END (m_ephemerisState);
}

//==============================================================================
bool KestrowPostSync::parseMessageLine (const juce::String& line, int& messageTemplate, juce::String& message)
{
    // The shortest usable line has three characters, such as "1 A". "3 Good run" gives template 3
    // and "Good run". A false answer may leave rejected text in `message`, so the outputs count
    // only with true.
    const auto text = line.trimStart();
    if (text.length() < 3)
        return false;
    const int gap = text.indexOfAnyOf (" \t");
    if (gap < 0)
        return false;
    // A typed backslash and n become one newline before the length is tested, so the pair counts
    // as one character. A text of 58 characters passes; one of 59 is skipped whole, not shortened.
    message = text.substring (gap + 1).replace ("\\n", "\n");
    if (message.isEmpty() || message.length() > maxMessageLength)
        return false;
    // A line that does not begin with a number gives template 0 (as the leading digits read).
    messageTemplate = text.getIntValue() & 0xff;
    return true;
}

// Uses m_slot as the index, so the caller must set it first and leave it alone until the command
// has ended.
bool KestrowPostSync::writeAttaboyMessage (int messageTemplate, const juce::String& message)
{
    auto* input = new VornPluginCommon::VornAttributeSet (VornAccess_All);
    input->setAttributeFromUInteger ("index", (unsigned int) m_slot, VornAccess_All);
    input->setAttributeFromUInteger ("template", (unsigned int) messageTemplate, VornAccess_All);
    input->setAttributeFromText ("message", message.toRawUTF8(), VornAccess_All);
    return m_watch.startCommand ("writeAttaboy", input, writeMessageLimitMs);
}

int KestrowPostSync::updateAttaboyProtoThread()
{
    auto& watch = m_watch;

    LK_ROUTINE_BEGIN (m_messageState);
    m_lines.clear();
    {
        const auto fileName = Options::getInstance()->getStringOption ("read-attaboy-file");
        if (fileName.isNotEmpty())
        {
            const juce::File file (getAppDataDirectory() + fileName);
            const auto read = Platform::readRegularFile (file, (size_t) BodyLimits::watchMessages.bytes);
            if (read.isRefusal())
                LK_LOG (LogWarning, "Messages file %s not read: it is %s\n", file.getFullPathName().toRawUTF8(), read.reason.toRawUTF8());
            // Leaves before any slot is written, so the watch keeps its messages. A file that was
            // read but has no usable line goes on and clears all nine slots.
            if (! read.wasRead())
                LK_ROUTINE_EXIT (m_messageState);
            m_lines = juce::StringArray::fromLines (textFromOutside (static_cast<const char*> (read.bytes.getData()), read.bytes.getSize()));
        }
        else
        {
            auto address = DeviceConfigQueries::getAttaboyUrl();
            const auto option = Options::getInstance()->getStringOption ("attaboy-url");
            // The configured address counts only while the option still holds its default; an
            // option set to something else wins, and it also fills in when the configuration has
            // none.
            if (address.isEmpty() || ! option.equalsIgnoreCase (defaultAttaboyUrl))
                address = option;
            m_messageRequest = watch.getServers().createRequestForUrl (address);
            if (! m_messageRequest)
                LK_ROUTINE_EXIT (m_messageState);
            m_messageRequest->setBodyLimit (BodyLimits::watchMessages);
            m_messageRequest->send();
        }
    }

    // An empty handle here means that the lines came from the local file, and there is nothing to
    // wait for.
    if (m_messageRequest)
    {
        LK_ROUTINE_WAIT_UNTIL (m_messageState, waitMessagesDownload, watch.pollWhileAttached (m_messageRequest) != PollResult::Waiting);
        if (! m_messageRequest)
            LK_ROUTINE_EXIT (m_messageState);
        if (m_messageRequest->hasFailed())
        {
            LK_LOG (LogError, "attaboy file download failed\n");
            releaseRequest (m_messageRequest);
            LK_ROUTINE_EXIT (m_messageState);
        }
        saveCopy ("save-attaboy-file", "attaboy.txt", m_messageRequest->getResponseBody());
        m_lines = juce::StringArray::fromLines (m_messageRequest->getResponseText());
        releaseRequest (m_messageRequest);
    }

    // Both counters are members because the loop is left and re-entered at the wait. m_line moves
    // on with each line, m_slot only after a message: a bad line followed by "1 Go" ends with
    // m_line 2 and "Go" in slot 0.
    for (m_slot = 0, m_line = 0; m_line < m_lines.size();)
    {
        if (m_slot >= messageSlots || watch.isDetached())
            LK_ROUTINE_EXIT (m_messageState);
        {
            // These locals sit in a block that closes before the wait, as no local keeps its value
            // across a return.
            int messageTemplate = 0;
            juce::String message;
            if (! parseMessageLine (m_lines[m_line++], messageTemplate, message))
                continue;
            if (! writeAttaboyMessage (messageTemplate, message))
                LK_LOG (LogWarning, "updateAttaboyProtoThread: the watch did not take message %d\n", m_slot);
        }
        LK_ROUTINE_WAIT_UNTIL (m_messageState, waitAfterMessage, ! watch.isBusy());
        // A failed or refused write is logged and still uses up its slot; the following messages
        // do not move down.
        if (watch.hasCommandFailed() && ! watch.isDetached())
            LK_LOG (LogWarning, "updateAttaboyProtoThread: writing message %d failed\n", m_slot);
        ++m_slot;
    }

    // Slots the file did not fill are cleared, so the watch shows no stale message.
    while (m_slot < messageSlots)
    {
        if (watch.isDetached())
            LK_ROUTINE_EXIT (m_messageState);
        // Template 0 with an empty text is what clears a slot. With three messages written, slots
        // 3 to 8 are cleared here.
        if (! writeAttaboyMessage (0, {}))
            LK_LOG (LogWarning, "updateAttaboyProtoThread: the watch did not take message %d\n", m_slot);
        LK_ROUTINE_WAIT_UNTIL (m_messageState, waitAfterFiller, ! watch.isBusy());
        ++m_slot;
    }
    LK_ROUTINE_END (m_messageState);
}
} // namespace Linkora
