// Scenario files of the simulated devices (plugins/README.md): their product read by the
// scan every plug-in makes of a new file, which must agree with the full parse wherever that
// succeeds (the input aborts otherwise); then parsed and built into a device as a plug-in
// takes a new file up (SimPlugin::takeUp: a scenario the device refuses,
// by its answer or by a value of the wrong type, is refused), then its events taken and
// every command it defines run once, on an input set that the scenario's "fuzzInput"
// member (typed values, as "attributes" holds them) fills.
//
// Only the waits are changed, so that an input runs in microseconds: a command marked
// "async": true runs synchronously, and a delay, step time or event time that is a number
// becomes 0 (one that is not a number stays, and fails as it would). A command that is
// asynchronous still (an "async" given as a number) runs on its own thread, which the
// device's shutdown waits for.

#include "ProductScan.h"
#include "SimDevice.h"
#include "SimValues.h"

#include <atomic>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <vector>

using namespace VornSim;

namespace
{
void dropWait (Json::Value& object, const char* key)
{
    if (object.isObject() && object.isMember (key) && object[key].isNumeric())
        object[key] = 0;
}

/** The same for a wait that has a default when the key is missing. */
void dropWaitOrDefault (Json::Value& object, const char* key)
{
    if (! object.isMember (key) || object[key].isNumeric())
        object[key] = 0;
}

/** The same scenario without its waits (see the header comment). */
Json::Value withoutWaits (Json::Value scenario)
{
    dropWait (scenario, "readyAfterMs");
    dropWait (scenario, "commitDelayMs");
    if (scenario.isMember ("events") && scenario["events"].isArray())
        for (auto& event : scenario["events"])
            dropWait (event, "afterMs");
    if (! scenario.isMember ("commands") || ! scenario["commands"].isObject())
        return scenario;
    auto& commands = scenario["commands"];
    for (const auto& name : commands.getMemberNames())
    {
        auto& answer = commands[name];
        if (! answer.isObject())
            continue;
        if (answer.isMember ("async") && answer["async"].isBool())
            answer["async"] = false;
        dropWait (answer, "delayMs");
        for (const char* key : { "progressStepMs", "eraseStepMs" })
            dropWaitOrDefault (answer, key);
        if (answer.isMember ("progressSteps") && answer["progressSteps"].isNumeric() && answer["progressSteps"].asDouble() > 16)
            answer["progressSteps"] = 16;
    }
    return scenario;
}

/** A listener as the program's: counted, gone with its last reference, which an
    asynchronous command holds until its last report (from its own thread). */
class CountingListener : public VornCommandProgressListener_I
{
public:
    virtual ~CountingListener() = default;
    const char* getClassName() const override { return "FuzzListener"; }
    VornResultType getInterface (const char*, void** out) override
    {
        if (out != nullptr)
            *out = nullptr;
        return VornResult_UnknownInterface;
    }
    int retain() override { return ++count; }
    int release() override
    {
        const int left = --count;
        if (left == 0)
            delete this;
        return left;
    }
    void progress (VornResultType, unsigned int, unsigned int, VornAttributeSet_I* resultSet) override
    {
        if (resultSet != nullptr)
            resultSet->release();
    }

private:
    std::atomic<int> count { 1 };
};

VornAttributeSet_I* makeInput (const Json::Value& scenario)
{
    auto* input = new VornPluginCommon::VornAttributeSet();
    if (scenario.isMember ("fuzzInput") && scenario["fuzzInput"].isObject())
        for (const auto& name : scenario["fuzzInput"].getMemberNames())
            setTypedValue (*input, name, scenario["fuzzInput"][name]);
    return input;
}

void runDevice (SimDevice& device, const Json::Value& scenario)
{
    (void) device.takeDueEvents();
    VornAttributeSet_I& attributes = device;
    VornDevice_I& face = device;
    std::vector<std::string> names;
    if (scenario.isMember ("commands") && scenario["commands"].isObject())
        names = scenario["commands"].getMemberNames();
    names.push_back ("not-in-the-scenario");
    for (const auto& name : names)
    {
        auto* listener = new CountingListener();   // its one reference passes to the command
        VornAttributeSet_I* result = nullptr;
        (void) face.doCommand (name.c_str(), makeInput (scenario), &result, listener);
        if (result != nullptr)
            result->release();
        (void) device.takeDueEvents();
    }
    bool committed = false;
    (void) face.isCommitted ("device.state", &committed);
    (void) face.isBusy();
    (void) getText (attributes, "device.state");
    (void) getBytes (attributes, "workout.raw");
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const std::string text (reinterpret_cast<const char*> (data), size);
    std::string scanned;
    const bool scannedProduct = scanProduct (text, scanned);
    Json::Value parsed;
    std::string error;
    if (! parseJson (text, parsed, error))
        return 0;
    const bool parsedProduct = parsed.isObject() && parsed.isMember ("product") && parsed["product"].isString();
    if (scannedProduct != parsedProduct || (parsedProduct && scanned != parsed["product"].asString()))
        std::abort();  // a plug-in would take the file for another family's, or for none
    if (! parsedProduct)
        return 0;
    const Json::Value scenario = withoutWaits (parsed);

    SimDevice* device = nullptr;
    try
    {
        device = new SimDevice (scenario, {});  // no file: nothing is recorded beside it
    }
    catch (const std::exception&)
    {
        return 0;   // refused, as the plug-in refuses it
    }
    if (device->isValid())
        runDevice (*device, scenario);
    device->shutdown();
    static_cast<VornDevice_I*> (device)->release();
    return 0;
}
