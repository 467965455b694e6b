/*
 * Supplies bands whose model follows a script: SetUp registers the model for two product names,
 * and attachBand puts a fake plug-in device behind it. A test sets the answer, delay or failure in
 * the one static script, and the model notes there what it was asked and what it launched.
 */
#include "ImprintingTestSupport.h"

#include "core/ResumableRoutine.h"
#include "devices/AttributeKeys.h"
#include "ui/toolkit/ThemeRegistry.h"
#include "ui/toolkit/VornFonts.h"

namespace Linkora::Test
{
TokenScript BandTest::script;

namespace
{
/** A band whose token routine takes a few steps and whose set-up page only notes the token. */
class ScriptedBand : public BasicDeviceModel
{
public:
    ScriptedBand (VornDevice_I* device, const char* className) : BasicDeviceModel (device, className, "device_name_torvane_png") {}

    int generateOneTimeTokenProtoThread (const juce::String& din, juce::String& token, bool& success) override
    {
        auto& s = BandTest::scriptFor();
        if (m_step == 0)
            s.askedFor.add (din);
        ++s.steps;
        // With stepsBeforeAnswer at 2, two calls return 1 and the third answers; at 0 the first
        // call does.
        if (m_step++ < s.stepsBeforeAnswer)
            return 1;
        // Reset before the throw too, so the call after a failure starts a new routine and notes
        // its DIN again.
        m_step = 0;
        if (s.throwWebFailure)
            throw new WebException { 500, 5, 77 };
        token = s.answer;
        // An empty answer still ends the routine, but without success.
        success = s.answer.isNotEmpty();
        return 0;
    }

    bool launchSetupPage (const juce::String& token) override
    {
        BandTest::scriptFor().launchedWith.add (token);
        return true;
    }

private:
    int m_step = 0;
};
} // namespace

TokenScript& BandTest::scriptFor() { return script; }

void BandTest::SetUp()
{
    AttachedDeviceTest::SetUp();
    // The script is static and would otherwise carry counts and settings into the next test.
    script = {};
    DeviceManager::registerDeviceClass ("torvane", [] (VornDevice_I* d) { return new ScriptedBand (d, "Torvane"); });
    DeviceManager::registerDeviceClass ("torvanese", [] (VornDevice_I* d) { return new ScriptedBand (d, "Torvane SE"); });
    VornFonts::initialise();
}

void BandTest::TearDown()
{
    AttachedDeviceTest::TearDown();
    VornFonts::shutdown();
}

VornObjectPtr<FakePluginDevice> BandTest::attachBand (const char* product, unsigned int imprintState)
{
    auto band = VornObjectPtr<FakePluginDevice>::adopt (new FakePluginDevice (product));
    // State and DIN are set before attaching, so the band already has both when it is attached.
    band->setAttributeFromUInteger (Keys::imprintState, imprintState, VornAccess_All);
    band->setAttributeFromText (Keys::din, "DIN-42", VornAccess_All);
    attach (band);
    return band;
}

VornObjectPtr<Device> BandTest::current() const { return manager->getCurrentDevice(); }
} // namespace Linkora::Test
