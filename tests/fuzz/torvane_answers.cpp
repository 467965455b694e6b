// The member web service's JSON answers as TorvaneWebManager (web/TorvaneWebManager.h)
// reads them: every routine runs on the same answer, and the failure handler reads it as
// the answer of a refused call of each kind. A routine may refuse the answer by throwing
// the program's failures; nothing else may happen.

#include "AnswerCatalogue.h"
#include "TorvaneRecords.h"
#include "core/LinkoraException.h"
#include "platform/OutsideText.h"
#include "core/WebException.h"
#include "web/TorvaneWebManager.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

using namespace Linkora;

namespace
{
using Records = Linkora::Test::Records;

using Routine = std::function<int (TorvaneWebManager&, Records&, bool&)>;

// Built once, on the first call, and shared by every input after it. The wrappers capture nothing
// and take the manager, the records and the flag as arguments, so the list holds no reference to
// objects of an earlier input; a new entry must keep to that.
const std::vector<Routine>& everyRoutine()
{
    using M = TorvaneWebManager;
    // The order matters, because all entries work on one Records object: both token routines are
    // given r.token, and setDeviceInfo gets the r.info that getDeviceInfo was given just before
    // it.
    static const std::vector<Routine> routines = {
        [] (M& m, Records& r, bool& ok) { return m.deviceImprintProtoThread ({ "TORVANE", "band", "", "TV-1", "red", "V1.170", "6.6", "" }, r.imprint, ok); },
        [] (M& m, Records& r, bool& ok) { return m.getAccessTokenProtoThread (r.token, ok); },
        [] (M& m, Records& r, bool& ok) { return m.refreshAccessTokenProtoThread ("refresh-token", r.token, ok); },
        [] (M& m, Records& r, bool& ok) { return m.generateOneTimeTokenProtoThread ("0123456789", r.text, ok); },
        [] (M& m, Records& r, bool& ok) { return m.createSessionProtoThread ("{\"session\": 1}", r.outcome, ok); },
        [] (M& m, Records& r, bool& ok) { return m.getProfileProtoThread (r.profile, ok); },
        [] (M& m, Records& r, bool& ok) { return m.getCPCProfileProtoThread (r.cpc, ok); },
        [] (M& m, Records& r, bool& ok) { return m.getDevicePreferencesProtoThread (r.preferences, ok); },
        [] (M& m, Records& r, bool& ok) { return m.getSyncParamsProtoThread (r.syncParams, ok); },
        [] (M& m, Records& r, bool& ok) { return m.syncActivityProtoThread ("{\"steps\": 10}", r.sync, ok); },
        [] (M& m, Records& r, bool& ok) { return m.getDailySummaryProtoThread ("010124", r.summary, ok); },
        [] (M& m, Records& r, bool& ok) { return m.resetLastSyncOffsetProtoThread (r.outcome, ok); },
        [] (M& m, Records& r, bool& ok) { return m.listDailyGoalsProtoThread ({ 0, 172800000 }, r.goals, ok); },
        [] (M& m, Records& r, bool& ok) {
            return m.createDailyGoalProtoThread ({ "DAILY KINEX GOAL", 0, 2000.0, "1:00", "0:00", 0, {} }, r.outcome, ok);
        },
        [] (M& m, Records& r, bool& ok) {
            // The same goal as in the entry above, except that the last member is "ch-1" where the
            // new goal leaves it empty.
            return m.updateDailyGoalProtoThread ({ "DAILY KINEX GOAL", 0, 2000.0, "1:00", "0:00", 0, "ch-1" }, r.outcome, ok);
        },
        [] (M& m, Records& r, bool& ok) { return m.getDeviceInfoProtoThread (r.info, ok); },
        [] (M& m, Records& r, bool& ok) { return m.setDeviceInfoProtoThread (r.info, ok); },
        [] (M& m, Records& r, bool& ok) { return m.getEventsProtoThread (r.events, r.eventsParsed, ok); },
        [] (M& m, Records&, bool& ok) { return m.ackEventProtoThread ("1", ok); },
    };
    return routines;
}

} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Nineteen names, as many as everyRoutine() has entries, so the two lists should grow
    // together.
    std::initializer_list<const char*> services = { "imprint", "get-access-token", "sync", "one-time-token", "get-profile",
                                                   "get-device-prefs", "refresh-access-token", "get-sync-params",
                                                   "list-daily-goals", "create-daily-goal", "update-daily-goal",
                                                   "get-device-info", "get-events", "ack-event", "reset-last-sync-offset",
                                                   "create-session", "set-device-info", "get-cpc-profile", "daily-summary" };
    Fuzz::useAnswerCatalogue ("tv", services);
    return 0;
}

// The bytes are used twice: as the answer that the manager's routines fetch, then parsed here and
// handed straight to the failure handler. Manager and records are new for each input.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (! Fuzz::setAnswer (data, size))
        return 0;
    TorvaneWebManager manager;
    manager.setRequestVariable ("din", "0123456789");
    manager.setRequestVariable ("access-token", "access");
    Records records;
    for (const auto& routine : everyRoutine())
    {
        // Starts false for each routine and is not looked at afterwards: accepting and refusing
        // the answer are both good outcomes.
        bool ok = false;
        // runToEnd sits inside runRefusingFailures, so a failure thrown by a routine ends that
        // routine alone and the loop goes on to the next.
        Fuzz::runRefusingFailures ([&] { Fuzz::runToEnd ([&] { return routine (manager, records, ok); }); });
    }

    // A service answers these bodies with other statuses than a file can give.
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader (builder.newCharReader());
    Json::Value answer;
    // The converted text can differ in length from the input, so the parser gets text.size() and
    // not size. The reader's default settings allow any value at the root, so the handler may also
    // meet an array or a bare number.
    const auto text = textFromOutside (reinterpret_cast<const char*> (data), size).toStdString();
    if (reader->parse (text.data(), text.data() + text.size(), &answer, nullptr))
        for (const int status : { 400, 401, 500 })
        {
            // Each status gets an empty handle and a guard of its own, so a throw for 400 does not
            // keep 401 and 500 from being tried.
            HttpRequestHandle none;
            Fuzz::runRefusingFailures ([&] { TorvaneWebManager::handleServiceError (answer, none, status, (int) TorvaneServiceId::sync); });
        }
    return 0;
}
