#pragma once

#include <juce_core/juce_core.h>
#include <optional>
#include <vector>

namespace Linkora
{
class Device;

/**
    The second-generation band's goal animations: the program carries a graphics pack (the
    embedded resource "goalanimations_tv_brick") and writes it to the band when the band's
    own pack is of the same series and older, or when the band has none it can show.

    Message thread; the routine posts the "graphics-pack" command to the band's device
    thread and polls it on later ticks.
*/
class OstrelGraphicsPack
{
public:
    /** The 16 bytes that name a pack: bytes 1 to 16 of a pack file, and what the band
        reports as "device.graphics.pack.signature". */
    struct Signature
    {
        int formatVersion = 0;
        juce::uint16 series = 0, seriesVersion = 0;
        juce::String language;  // "all", or a five-character tag such as "en_US"

        /** Exactly 16 bytes with format version 1; anything else is no signature. */
        static std::optional<Signature> parse (const juce::uint8* bytes, size_t size);
    };

    /** A pack file shorter than this is not valid. */
    static constexpr size_t minimumPackSize = 25;
    static constexpr size_t signatureSize = 16;
    /** The band takes its time writing the pack to flash. */
    static constexpr juce::uint32 commandLimitMs = 120000;

    explicit OstrelGraphicsPack (Device& band) : m_band (band) {}

    /** Whether `pack` should replace what the band holds; `bandSignature` is the band's
        signature attribute, or null when it has none that can be read. */
    static bool shouldReplace (const juce::MemoryBlock& pack, const std::vector<juce::uint8>* bandSignature);

    /** Writes the embedded pack to the band when it is newer: 2 while the upload runs, 0
        when finished. With the option "disable-brick-update" it reads nothing and sets
        `enabled` to false; otherwise `enabled` is left alone. */
    int updateDownloadableContentProtoThread (bool& enabled);

    /** Whether the last run's upload did not reach the band (refused, or the band went). */
    bool lastUploadFailed() const noexcept { return m_failed; }
    bool isRunning() const noexcept { return m_state != 0; }

    enum WaitPoint
    {
        waitIdle = 10,
        waitUploading = 20
    };

private:
    Device& m_band;
    juce::MemoryBlock m_pack;
    int m_state = 0;
    bool m_failed = false;

    JUCE_DECLARE_NON_COPYABLE (OstrelGraphicsPack)
};
} // namespace Linkora
