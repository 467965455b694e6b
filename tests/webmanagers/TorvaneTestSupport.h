/*
 * Brings a TorvaneWebManager to the state most calls need, and describes its request routines as
 * data. setUpBand keeps to a fixed order: the imprint yields the din, the setup posted to the
 * service's control path ties that din to a member, and only then can the token call succeed. The
 * results stay in the manager as request variables for later calls, and a copy goes back to the
 * test. Each row of allRoutines calls one routine with a manager, a Records and a flag from the
 * caller, so a test can loop over them without knowing their signatures.
 */
#pragma once

// Shared by the wristband web-manager tests: a band set up on the service with a member
// and a token pair, and a table that calls every request routine of the manager.

#include "MemberServiceFixture.h"
#include "TorvaneRecords.h"
#include "web/TorvaneWebManager.h"

#include <functional>
#include <vector>

namespace Linkora::Test
{
/** One request routine, called with fixed inputs. `outcome` names its record's head. */
struct RoutineCall
{
    // The name under which the service files the request; tests pass the same name to setFault and
    // requests.
    const char* service;
    TorvaneServiceId id;
    // Passes on the routine's own return value, so a row can be driven like a direct call.
    std::function<int (TorvaneWebManager&, Records&, bool&)> call;
    // Empty for routines whose answer has no such head, so test it before use: calling an empty
    // std::function throws. The pointer leads into the Records passed in and lives no longer than
    // that.
    std::function<const WebCallOutcome* (Records&)> outcome;
};

// The table is built on the first call and shared from then on. The lambdas capture nothing, so
// what a call leaves behind is in the caller's manager and Records.
inline const std::vector<RoutineCall>& allRoutines()
{
    using Id = TorvaneServiceId;
    // The order matters for a manager without a band: the imprint row sets the din variable, which
    // the access-token row needs and the one-time-token row passes as its argument.
    static const std::vector<RoutineCall> table = {
        { "imprint", Id::imprint, [] (TorvaneWebManager& m, Records& r, bool& ok) { return m.deviceImprintProtoThread ({}, r.imprint, ok); }, nullptr },
        { "get-access-token", Id::getAccessToken, [] (TorvaneWebManager& m, Records& r, bool& ok) { return m.getAccessTokenProtoThread (r.token, ok); },
          [] (Records& r) -> const WebCallOutcome* { return &r.token; } },
        { "refresh-access-token", Id::refreshAccessToken,
          [] (TorvaneWebManager& m, Records& r, bool& ok) { return m.refreshAccessTokenProtoThread ("some-refresh-token", r.token, ok); },
          [] (Records& r) -> const WebCallOutcome* { return &r.token; } },
        { "one-time-token", Id::oneTimeToken,
          [] (TorvaneWebManager& m, Records& r, bool& ok) { return m.generateOneTimeTokenProtoThread (m.getRequestVariable ("din"), r.text, ok); }, nullptr },
        { "create-session", Id::createSession,
          [] (TorvaneWebManager& m, Records& r, bool& ok) { return m.createSessionProtoThread ("{\"session\": 1}", r.outcome, ok); },
          [] (Records& r) -> const WebCallOutcome* { return &r.outcome; } },
        { "get-profile", Id::getProfile, [] (TorvaneWebManager& m, Records& r, bool& ok) { return m.getProfileProtoThread (r.profile, ok); },
          [] (Records& r) -> const WebCallOutcome* { return &r.profile; } },
        { "get-cpc-profile", Id::getCpcProfile, [] (TorvaneWebManager& m, Records& r, bool& ok) { return m.getCPCProfileProtoThread (r.cpc, ok); },
          [] (Records& r) -> const WebCallOutcome* { return &r.cpc; } },
        { "get-device-prefs", Id::getDevicePreferences,
          [] (TorvaneWebManager& m, Records& r, bool& ok) { return m.getDevicePreferencesProtoThread (r.preferences, ok); },
          [] (Records& r) -> const WebCallOutcome* { return &r.preferences; } },
        { "get-sync-params", Id::getSyncParams, [] (TorvaneWebManager& m, Records& r, bool& ok) { return m.getSyncParamsProtoThread (r.syncParams, ok); },
          [] (Records& r) -> const WebCallOutcome* { return &r.syncParams; } },
        { "sync", Id::sync, [] (TorvaneWebManager& m, Records& r, bool& ok) { return m.syncActivityProtoThread ("{\"steps\": 10}", r.sync, ok); },
          [] (Records& r) -> const WebCallOutcome* { return &r.sync; } },
        { "daily-summary", Id::dailySummary,
          [] (TorvaneWebManager& m, Records& r, bool& ok) { return m.getDailySummaryProtoThread ("010124", r.summary, ok); }, nullptr },
        { "reset-last-sync-offset", Id::resetLastSyncOffset,
          [] (TorvaneWebManager& m, Records& r, bool& ok) { return m.resetLastSyncOffsetProtoThread (r.outcome, ok); },
          [] (Records& r) -> const WebCallOutcome* { return &r.outcome; } },
        { "list-daily-goals", Id::listDailyGoals,
          [] (TorvaneWebManager& m, Records& r, bool& ok) { return m.listDailyGoalsProtoThread ({ 0, 172800000 }, r.goals, ok); },
          [] (Records& r) -> const WebCallOutcome* { return &r.goals; } },
        { "create-daily-goal", Id::createDailyGoal,
          [] (TorvaneWebManager& m, Records& r, bool& ok) {
              return m.createDailyGoalProtoThread ({ "DAILY KINEX GOAL", 0, 2000.0, "1:00", "0:00", 0, {} }, r.outcome, ok);
          },
          [] (Records& r) -> const WebCallOutcome* { return &r.outcome; } },
        { "update-daily-goal", Id::updateDailyGoal,
          [] (TorvaneWebManager& m, Records& r, bool& ok) {
              // The same fields as for creating, plus the challengeId in the last place, which
              // names the goal to change.
              return m.updateDailyGoalProtoThread ({ "DAILY KINEX GOAL", 0, 2000.0, "1:00", "0:00", 0, "ch-1" }, r.outcome, ok);
          },
          [] (Records& r) -> const WebCallOutcome* { return &r.outcome; } },
        { "get-device-info", Id::getDeviceInfo, [] (TorvaneWebManager& m, Records& r, bool& ok) { return m.getDeviceInfoProtoThread (r.info, ok); },
          [] (Records& r) -> const WebCallOutcome* { return &r.info; } },
        { "set-device-info", Id::setDeviceInfo,
          [] (TorvaneWebManager& m, Records& r, bool& ok) {
              // Here the record is input. It is the one the get-device-info row fills, so the type
              // is set explicitly and does not depend on that row having run.
              r.info.deviceType = "TORVANE";
              return m.setDeviceInfoProtoThread (r.info, ok);
          },
          nullptr },
        { "get-events", Id::getEvents, [] (TorvaneWebManager& m, Records& r, bool& ok) { return m.getEventsProtoThread (r.events, r.eventsParsed, ok); }, nullptr },
        { "ack-event", Id::ackEvent, [] (TorvaneWebManager& m, Records&, bool& ok) { return m.ackEventProtoThread ("1", ok); }, nullptr },
    };
    return table;
}

/** A band imprinted through the manager, set up on the web for a member, with tokens. */
struct Band
{
    // Copies taken at setup. A later token call changes the manager's variables but not these,
    // which lets tests compare old and new tokens or present a used one.
    juce::String din, udi, accessToken, refreshToken;
};

// `memberFields` is the text of a JSON object; null takes a default member. The checks inside are
// EXPECT and not ASSERT, because a failing ASSERT returns without a value, which does not compile
// in a function that returns a Band.
inline Band setUpBand (MemberService& service, TorvaneWebManager& manager, const char* memberFields = nullptr)
{
    Band band;
    ImprintRequest request;
    request.serialNo = "TV-0001";
    ImprintAnswer imprint;
    bool ok = false;
    drive ([&] { return manager.deviceImprintProtoThread (request, imprint, ok); });
    EXPECT_TRUE (ok);
    band.din = imprint.din;
    band.udi = imprint.userDeviceId;

    Json::Value setup = memberFields != nullptr ? json (memberFields) : json (R"({"email": "ada@example.org", "screenName": "ada"})");
    // Added after parsing, since the caller cannot know the din beforehand; a din in the caller's
    // text would be replaced.
    setup["din"] = band.din.toStdString();
    // Must come before the token call: for a band without a completed setup the service answers
    // 401 with "authorization_pending".
    service.control ("POST", "/_control/devices/setup", setup);

    TokenAnswer token;
    drive ([&] { return manager.getAccessTokenProtoThread (token, ok); });
    EXPECT_TRUE (ok) << token.error;
    band.accessToken = token.accessToken;
    band.refreshToken = token.refreshToken;
    return band;
}
} // namespace Linkora::Test
