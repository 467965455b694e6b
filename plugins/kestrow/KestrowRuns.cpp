// The simulated GPS watch's own scenario actions: its run store ("watchReadRuns",
// "watchConvertRuns") and its motivational-message slots ("watchWriteMessage").
//
// The raw store is "KRUN" followed by the scenario's runs as JSON, as long as
// "workout.storage.used" is not 0 (an erase sets it to 0, so a second read finds nothing).
// Converting it gives, per run n, "workout.n.xml" (the run document with its laps and heart
// rate), "workout.n.gps" (the GPS track: "GPS1", the point count, then latitude and longitude
// in millionths of a degree and the second of the run, 32 bits each, little-endian),
// "workout.n.accel" ("ACC1", the sample count, then one 16-bit sample per 10 s) and, for a
// run marked "demo", "workout.n.demo".

#include "KestrowRuns.h"

#include "SimActions.h"
#include "SimValues.h"

#include <cmath>
#include <cstdint>
#include <ctime>
#include <string>

namespace VornSim
{
namespace
{
const std::string kStoreMagic = "KRUN";
constexpr unsigned kMessageSlots = 9;
constexpr size_t kMaxMessageLength = 58;

std::string isoTime (int64_t seconds)
{
    const std::time_t t = (std::time_t) seconds;
    std::tm parts {};
    gmtime_r (&t, &parts);
    char text[32];
    std::strftime (text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

std::string runDocument (const Json::Value& run)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sportsData><runSummary>";
    xml += "<startTime>" + isoTime (run["startTime"].asInt64()) + "</startTime>";
    xml += "<duration>" + std::to_string (run["durationSeconds"].asInt64() * 1000) + "</duration>";
    xml += "<distance>" + std::to_string (run["distanceMeters"].asDouble() / 1000.0) + "</distance>";
    xml += "<calories>" + std::to_string (run["calories"].asInt()) + "</calories>";
    xml += "<steps>" + std::to_string (run["steps"].asInt()) + "</steps></runSummary><laps>";
    for (const auto& lap : run["laps"])
        xml += "<lap><distance>" + std::to_string (lap["distanceMeters"].asInt()) + "</distance><duration>"
               + std::to_string (lap["durationSeconds"].asInt()) + "</duration></lap>";
    xml += "</laps>";
    const Json::Value& heart = run["heartRate"];
    if (heart.isObject())
    {
        xml += "<heartRate><average>" + std::to_string (heart["average"].asInt()) + "</average><maximum>"
               + std::to_string (heart["maximum"].asInt()) + "</maximum></heartRate>";
    }
    return xml + "</sportsData>";
}

/** A straight track north-east from the start, one point per interval of the run. */
std::string gpsTrack (const Json::Value& run)
{
    const Json::Value& gps = run["gps"];
    const uint32_t points = gps["points"].asUInt();
    const double lat = gps["startLat"].asDouble(), lon = gps["startLon"].asDouble();
    const double metres = run["distanceMeters"].asDouble();
    const int64_t seconds = run["durationSeconds"].asInt64();
    std::string out = "GPS1";
    putU32 (out, points);
    for (uint32_t i = 0; i < points; ++i)
    {
        const double along = points > 1 ? metres * i / (points - 1) : 0.0;
        const double degrees = along / 111320.0 / std::sqrt (2.0);
        putU32 (out, (uint32_t) (int32_t) std::lround ((lat + degrees) * 1e6));
        putU32 (out, (uint32_t) (int32_t) std::lround ((lon + degrees) * 1e6));
        putU32 (out, points > 1 ? (uint32_t) (seconds * i / (points - 1)) : 0u);
    }
    return out;
}

std::string accelerometer (const Json::Value& run)
{
    const uint32_t samples = (uint32_t) (run["durationSeconds"].asInt64() / 10);
    std::string out = "ACC1";
    putU32 (out, samples);
    for (uint32_t i = 0; i < samples; ++i)
        putU16 (out, (uint16_t) (1000 + (i * 37) % 200));
    return out;
}

void removeKey (VornAttributeSet_I& set, const std::string& key)
{
    set.setAttributeFromBinary (key.c_str(), nullptr, 0, VornAccess_All);
}

VornResultType readRuns (const ActionCall& call)
{
    const unsigned used = getUInt (call.device, "workout.storage.used", 0);
    std::string raw;
    if (used > 0)
        raw = kStoreMagic + writeJson (call.scenario["workouts"]);
    // The program measures the read against the used bytes.
    for (unsigned step = 1; step <= 4; ++step)
        call.progress (used * step / 4, used);
    call.device.setAttributeFromBinary ("workout.raw", raw.data(), (unsigned) raw.size(), VornAccess_All);
    return VornResult_Success;
}

VornResultType convertRuns (const ActionCall& call)
{
    VornAttributeSet_I& device = call.device;
    const std::string raw = getBytes (device, "workout.raw");
    const unsigned before = getUInt (device, "workout.count", 0);
    Json::Value runs (Json::arrayValue);
    if (! raw.empty())
    {
        std::string error;
        if (raw.compare (0, kStoreMagic.size(), kStoreMagic) != 0
            || ! parseJson (raw.substr (kStoreMagic.size()), runs, error) || ! runs.isArray())
            return failAction (call.result, 4, "convertWorkouts: \"workout.raw\" is not a run store");
    }
    for (unsigned n = 1; n <= before && n <= 1000; ++n)
        for (const char* suffix : { ".xml", ".gps", ".accel", ".demo" })
            removeKey (device, "workout." + std::to_string (n) + suffix);
    unsigned n = 0;
    for (const auto& run : runs)
    {
        const std::string key = "workout." + std::to_string (++n);
        device.setAttributeFromText ((key + ".xml").c_str(), runDocument (run).c_str(), VornAccess_All);
        if (run["gps"].isObject())
        {
            const auto track = gpsTrack (run);
            device.setAttributeFromBinary ((key + ".gps").c_str(), track.data(), (unsigned) track.size(), VornAccess_All);
        }
        const auto accel = accelerometer (run);
        device.setAttributeFromBinary ((key + ".accel").c_str(), accel.data(), (unsigned) accel.size(), VornAccess_All);
        if (run.get ("demo", false).asBool())
            device.setAttributeFromBoolean ((key + ".demo").c_str(), true, VornAccess_All);
    }
    device.setAttributeFromUInteger ("workout.count", n, VornAccess_All);
    return VornResult_Success;
}

VornResultType writeMessage (const ActionCall& call)
{
    if (call.input == nullptr)
        return failAction (call.result, 2, "writeAttaboy: no input");
    const unsigned index = getUInt (*call.input, "index", kMessageSlots);
    const unsigned messageTemplate = getUInt (*call.input, "template", 0);
    const std::string message = getText (*call.input, "message");
    if (index >= kMessageSlots)
        return failAction (call.result, 2, "writeAttaboy: no slot " + std::to_string (index));
    if (message.size() > kMaxMessageLength * 4 || messageTemplate > 255)
        return failAction (call.result, 2, "writeAttaboy: message refused");
    const std::string key = "device.attaboy." + std::to_string (index);
    call.device.setAttributeFromUInteger ((key + ".template").c_str(), messageTemplate, VornAccess_All);
    call.device.setAttributeFromText ((key + ".message").c_str(), message.c_str(), VornAccess_All);
    return VornResult_Success;
}
} // namespace

void registerWatchActions()
{
    registerAction ("watchReadRuns", readRuns);
    registerAction ("watchConvertRuns", convertRuns);
    registerAction ("watchWriteMessage", writeMessage);
}
} // namespace VornSim
