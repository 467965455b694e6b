// The member web service's XML answers as WebManager (web/WebManager.h) reads them: every
// routine, the PIN flow among them, runs on the same answer. A routine may refuse it by
// throwing the program's failures; nothing else may happen.

#include "AnswerCatalogue.h"
#include "core/LinkoraException.h"
#include "core/WebException.h"
#include "web/WebManager.h"

#include <cstdint>
#include <map>
#include <memory>

using namespace Linkora;

namespace
{
class Attributes : public WebManager::MemberAttributes
{
public:
    juce::String getTextAttribute (const juce::String& key) override { return values[key]; }
    void setTextAttribute (const juce::String& key, const juce::String& value) override { values[key] = value; }
    std::map<juce::String, juce::String> values { { "athlete.1.pin", "PIN1234" } };
};

template <typename Routine>
void runGuarded (Routine&& routine)
{
    Fuzz::runRefusingFailures ([&] { Fuzz::runToEnd (routine); });
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    Fuzz::useAnswerCatalogue ("sd", { "generate_pin", "get_pin_status", "hashme", "sync_complete", "generate_token" });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (! Fuzz::setAnswer (data, size))
        return 0;
    WebManager manager;
    bool ok = false;
    juce::String pin, token;
    runGuarded ([&] { return manager.generatePinProtoThread(); });
    runGuarded ([&] { return manager.getPinStatusProtoThread ("PIN1234"); });
    for (const bool useStoredPin : { true, false })
    {
        Attributes attributes;
        runGuarded ([&] { return manager.getVerifiedUserProtoThread (attributes, useStoredPin, ok, pin); });
    }
    runGuarded ([&] { return manager.getPinHashProtoThread ("PIN1234", ok); });
    runGuarded ([&] { return manager.syncCompleteProtoThread ("PIN1234", ok); });
    runGuarded ([&] { return manager.generateTokenProtoThread ("PIN1234", token, ok); });
    return 0;
}
