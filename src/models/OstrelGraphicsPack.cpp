/*
 * Decides whether the graphics pack embedded in the program should go to the band, and sends it.
 * The routine copies the resource into m_pack, lets shouldReplace compare its signature with the
 * one the band reports, waits until the band is idle, posts the command and polls it until it is
 * done, refused or the band is detached. Its place is kept in m_state between ticks, so whatever a
 * later tick needs has to live in a member. m_failed carries the result to lastUploadFailed.
 */
#include "OstrelGraphicsPack.h"

#include "core/Log.h"
#include "core/Options.h"
#include "core/ResourceRegistry.h"
#include "core/ResumableRoutine.h"
#include "core/UserInterface.h"
#include "devices/Device.h"
#include "vorn/VornAttributeSet.h"

namespace Linkora
{
static constexpr const char* kLogSource = "OstrelGraphicsPack";

namespace
{
constexpr const char* packResource = "goalanimations_tv_brick";
constexpr int understoodFormat = 1;

// The low byte comes first: the bytes 0x02 0x01 give 0x0102, which is 258.
juce::uint16 readLittleEndian16 (const juce::uint8* bytes)
{
    return (juce::uint16) (bytes[0] | (bytes[1] << 8));
}
} // namespace

std::optional<OstrelGraphicsPack::Signature> OstrelGraphicsPack::Signature::parse (const juce::uint8* bytes, size_t size)
{
    // The size is checked before the first byte is read, so the fixed indexes below, up to 15,
    // stay inside the buffer.
    if (bytes == nullptr || size != signatureSize || bytes[0] != understoodFormat)
        return std::nullopt;
    Signature signature;
    signature.formatVersion = bytes[0];
    signature.series = readLittleEndian16 (bytes + 1);
    signature.seriesVersion = readLittleEndian16 (bytes + 3);
    // A zero here stands for all languages; otherwise the four letters e, n, U, S become "en_US".
    if (bytes[12] == 0)
        signature.language = "all";
    else
        signature.language = juce::String::charToString ((juce::juce_wchar) bytes[12]) + juce::String::charToString ((juce::juce_wchar) bytes[13])
                             + "_" + juce::String::charToString ((juce::juce_wchar) bytes[14])
                             + juce::String::charToString ((juce::juce_wchar) bytes[15]);
    return signature;
}

bool OstrelGraphicsPack::shouldReplace (const juce::MemoryBlock& pack, const std::vector<juce::uint8>* bandSignature)
{
    LK_LOG (3, "verifying that new brick should replace old\n");
    // This has to come before the pack's signature is read: that read reaches byte 16, so it needs
    // 17 bytes, and the minimum of 25 covers them.
    if (pack.getSize() < minimumPackSize)
    {
        LK_LOG (3, "new brick too small to be valid (%u bytes)\n", (unsigned) pack.getSize());
        return false;
    }
    // An absent attribute and one that parse rejects are treated alike, as a band without a
    // signature.
    const auto current = bandSignature != nullptr ? Signature::parse (bandSignature->data(), bandSignature->size()) : std::nullopt;
    if (! current)
    {
        LK_LOG (3, "no signature found for current brick, replace\n");
        return true;
    }
    // The pack is program data, but a damaged one must never be written over a good pack.
    const auto offered = Signature::parse (static_cast<const juce::uint8*> (pack.getData()) + 1, signatureSize);
    if (! offered)
    {
        LK_LOG (3, "the program's own brick has no valid signature: not newer than current\n");
        return false;
    }
    LK_LOG (3, "current brick: series=%u, seriesVersion=%u\n", (unsigned) current->series, (unsigned) current->seriesVersion);
    LK_LOG (3, "    new brick: series=%u, seriesVersion=%u\n", (unsigned) offered->series, (unsigned) offered->seriesVersion);
    // Versions are compared only within one series: with 3/4 on the band, 3/5 replaces it, while
    // 3/4 and 4/9 do not. The language plays no part.
    if (offered->series == current->series && offered->seriesVersion > current->seriesVersion)
    {
        LK_LOG (3, "new brick newer than current, replace\n");
        return true;
    }
    LK_LOG (3, "new brick not newer than current\n");
    return false;
}

int OstrelGraphicsPack::updateDownloadableContentProtoThread (bool& enabled)
{
    LK_ROUTINE_BEGIN (m_state);
    m_failed = false;
    if (Options::getInstance()->getBoolOption ("disable-brick-update"))
    {
        enabled = false;
        LK_ROUTINE_EXIT (m_state);
    }
    {
        const void* data = nullptr;
        size_t size = 0;
        getResourceData (packResource, data, size);
        // The copy is a member because the upload below may start on a later tick, when these
        // locals are gone. If size stayed 0, the block is empty and shouldReplace turns it down.
        m_pack.replaceAll (data, size);
        std::vector<juce::uint8> signature;
        const bool hasSignature = getBinaryAttribute (m_band, "device.graphics.pack.signature", signature);
        if (! shouldReplace (m_pack, hasSignature ? &signature : nullptr))
            LK_ROUTINE_EXIT (m_state);
    }
    // The band may be unplugged during this wait, hence the check that follows it.
    LK_ROUTINE_WAIT_UNTIL (m_state, waitIdle, ! m_band.isBusy());
    if (m_band.isDetached())
    {
        m_failed = true;
        LK_ROUTINE_EXIT (m_state);
    }
    getUserInterface().setState (MainWindowState::UpdatingContent);
    {
        auto* input = new VornPluginCommon::VornAttributeSet (VornAccess_All);
        input->setAttributeFromBinary ("device.graphics.pack", static_cast<const char*> (m_pack.getData()), (unsigned int) m_pack.getSize(),
                                       VornAccess_All);
        if (! m_band.startCommand ("graphics-pack", input, commandLimitMs))
        {
            m_failed = true;
            LK_LOG (1, "updateDownloadableContentProtoThread: the graphics pack could not be sent\n");
            LK_ROUTINE_EXIT (m_state);
        }
    }
    LK_ROUTINE_ENTRY (waitUploading);
    m_state = waitUploading;
    // Each tick comes back here until the command is done or failed or the band is detached. Until
    // then a state other than running shows a full bar.
    if (m_band.getCommandState() != Device::stateDone && m_band.getCommandState() != Device::stateError && ! m_band.isDetached())
    {
        getUserInterface().setProgress (m_band.getCommandState() == Device::stateRunning ? m_band.getProgressFraction() : 1.0);
        return routineWaiting;
    }
    // Detachment is tested before the command's state, so a band that went away counts as a failed
    // upload even if the command reads as done.
    if (m_band.isDetached())
    {
        m_failed = true;
        LK_LOG (1, "updateDownloadableContentProtoThread: device unplugged during upload of DLC asset\n");
    }
    else if (m_band.getCommandState() == Device::stateError)
    {
        // A pack the band refused is not on it: saying "updated" would hide that.
        m_failed = true;
        LK_LOG (1, "updateDownloadableContentProtoThread: the band refused the graphics pack\n");
        getUserInterface().setState (MainWindowState::DeviceError);
    }
    else
        getUserInterface().setState (MainWindowState::ContentUpdated);
    LK_ROUTINE_END (m_state);
}
} // namespace Linkora
