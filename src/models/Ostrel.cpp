/*
 * Routes the calls a wristband receives to the helper objects that do the work: syncing
 * activities, updating the graphics pack, restoring and gathering diagnostics. Answered here
 * directly are the plug-in waits taken from the options, the firmware version and the
 * hardware-fault checks. The upload, content and restore routines hand back the helper's answer
 * unchanged, so a caller has to keep calling until the routine reports that it is done.
 */
#include "Ostrel.h"
#include "core/Log.h"
#include "core/Options.h"
#include "core/ResumableRoutine.h"
#include "devices/AttributeKeys.h"

#include <algorithm>
#include <utility>

namespace Linkora
{
static constexpr const char* kLogSource = "Ostrel";

Ostrel::Ostrel (VornDevice_I* pluginDevice) : Ostrel (pluginDevice, "Torvane SE", "device_name_torvane_png")
{
}

Ostrel::Ostrel (VornDevice_I* pluginDevice, const char* className, const char* nameImage)
    : Wristband (pluginDevice, className, nameImage)
{
}

Ostrel::~Ostrel()
{
    LK_LOG (LogDebug, "Ostrel object being destroyed\n");
}

// Each option is copied to the plug-in attribute paired with it in the table; an option that is
// not of integer type leaves its attribute untouched.
void Ostrel::configureTimeouts (const Options& options)
{
    static constexpr std::pair<const char*, const char*> timeouts[] = {
        { "tvse-reset-timeout", "option-reset-timeout" },
        { "tvse-reset-settle", "option-reset-settle" },
        { "tvse-bootblock-timeout", "option-bootblock-timeout" },
        { "tvse-bootblock-settle", "option-bootblock-settle" },
    };
    for (const auto& [option, attribute] : timeouts)
    {
        if (options.getOptionType (option) != (int) OptionType::Int)
            continue;
        const int value = options.getIntOption (option);
        // Zero and negative values are passed over: cast to unsigned, -1 would become a wait of
        // 4294967295.
        if (value > 0)
            setAttributeFromUInteger (attribute, (unsigned int) value);
    }
}

juce::String Ostrel::getFirmwareVersion (const juce::String& imageType, int)
{
    return firmwareVersionOf (imageType, false);
}

juce::String Ostrel::getHardwareFaultReport (int background)
{
    return background == 1 ? juce::String ("Torvane SE HW/FW fault report Failed self test") : juce::String();
}

bool Ostrel::hasBackgroundHardwareFault()
{
    auto* plugin = getPluginDevice();
    // The type is checked first because a missing status would read as the default 0, which has
    // the bit clear and would count as a fault.
    if (plugin != nullptr && plugin->getAttributeType (Keys::status) == VornDataType_UInteger)
    {
        // A status of 0x10000 has bit 0x20000 clear and is a fault unless the exempt firmware
        // runs; 0x20000 goes on to the self-test bytes.
        const auto status = getAttributeAsUInteger (Keys::status, 0);
        if ((status & statusSelfTestValid) == 0 && getFirmwareVersion ("main", -1) != selfTestExemptFirmware)
            return true;
    }
    std::vector<juce::uint8> selfTest;
    if (getBinaryAttribute (*this, Keys::selfTest, selfTest))
        return std::any_of (selfTest.begin(), selfTest.end(), [] (juce::uint8 b) { return b != 0; });
    return false;
}

int Ostrel::accessTokenProtoThread (bool& webFailure)
{
    enum { waitForContent = 1 };
    LK_ROUTINE_BEGIN (m_postSyncState);
    // Runs once, before the content update is first called; a resumed pass continues at the wait
    // below.
    copyIdentityToRequests();
    LK_ROUTINE_CALL (m_postSyncState, waitForContent, updateDownloadableContentProtoThread (webFailure));
    LK_ROUTINE_END (m_postSyncState);
}

//==============================================================================
int Ostrel::uploadWorkoutsProtoThread (bool& dataUploaded, bool& webFailure, const juce::String&, const juce::String&)
{
    return m_activitySync.uploadWorkoutsProtoThread (dataUploaded, webFailure);
}

int Ostrel::eraseWorkoutsProtoThread (bool& erased)
{
    // The band moves past what the service accepted by its own token: nothing to erase.
    erased = false;
    return routineDone;
}

int Ostrel::updateDownloadableContentProtoThread (bool& enabled)
{
    return m_graphicsPack.updateDownloadableContentProtoThread (enabled);
}

int Ostrel::restoreDefaults (bool& done)
{
    return m_restore.restoreDefaults (done);
}

int Ostrel::escapeHatchProtoThread (bool& restored, bool& followUp)
{
    return m_restore.escapeHatchProtoThread (restored, followUp);
}

void Ostrel::gatherDiagnostics (DiagnosticsArchive* archive, Json::Value& device, Json::Value& userData)
{
    Wristband::gatherDiagnostics (archive, device, userData);
    m_diagnostics.gatherSecondGeneration (archive, device);
}
} // namespace Linkora
