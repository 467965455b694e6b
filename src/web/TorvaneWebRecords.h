/*
 * Carries data between a caller and the wristband routines: a call reads its input record and
 * fills its answer record in place. Most answers derive from WebCallOutcome, so the same code can
 * write the result and error texts of different calls through that base. The imprint and daily
 * summary answers have no such head, which leaves the routine's success flag as their only report.
 * Numbers and flags all have initial values, so an unfilled record can still be read.
 */
#pragma once

// The input and answer records of TorvaneWebManager's calls, and the ids by which its
// services are named in Linkora::WebException. The caller owns every record.

#include <json/json.h>
#include <juce_core/juce_core.h>

namespace Linkora
{
/** The number of each wristband service in Linkora::WebException::serviceId. */
enum class TorvaneServiceId
{
    // Handlers of WebException see these numbers, so a new service needs an unused one;
    // renumbering would make a handler blame the wrong service.
    imprint = 1,
    getAccessToken = 2,
    sync = 4,
    oneTimeToken = 5,
    getProfile = 6,
    getDevicePreferences = 7,
    refreshAccessToken = 8,
    getSyncParams = 9,
    listDailyGoals = 12,
    createDailyGoal = 13,
    updateDailyGoal = 14,
    getDeviceInfo = 15,
    getEvents = 16,
    ackEvent = 17,
    resetLastSyncOffset = 18,
    createSession = 20,
    setDeviceInfo = 21,
    getCpcProfile = 22,
    dailySummary = 31
};

/** The catalogue name of a wristband service. */
const char* getTorvaneServiceName (TorvaneServiceId id) noexcept;

/** The head of most answer records. */
struct WebCallOutcome
{
    // Empty until something is written, which means neither success nor failure.
    juce::String result;            // "success", "failure" or the service's own result text
    juce::String error;
    juce::String errorDescription;
};

struct ImprintRequest
{
    juce::String deviceType, deviceName, deviceString, serialNo, color, firmwareVersion, softwareVersion, carrier;
};

struct ImprintAnswer
{
    juce::String din, userDeviceId;
};

struct TokenAnswer : WebCallOutcome
{
    // Stays 0, which is no HTTP status, until an answer's status is written.
    int httpStatus = 0;
    juce::String accessToken, expiresIn, refreshToken;
};

struct DevicePreferences : WebCallOutcome
{
    bool showSteps = false, showCalories = false, showKinex = false, isLeftOrientation = false;
};

struct WebProfile : WebCallOutcome
{
    juce::String screenName, firstName, lastName, gender;
    double height = 0.0, weight = 0.0;
    juce::String email;
    juce::int64 dateOfBirth = 0, updateDate = 0, initiationStart = 0;
    juce::String initiationTimeZoneId;
    int initiationStatus = 0;
    double dailyGoal = 0.0;
    juce::String pin;
    // A default Json::Value is null, not an empty array, until it is filled.
    Json::Value deviceList;
};

struct CpcProfile : WebCallOutcome
{
    bool heightMetric = false, weightMetric = false;
    juce::String firstName;
};

struct SyncParams : WebCallOutcome
{
    juce::String upmid, vornnetid;
    juce::uint32 lastSyncOffset = 0;
    juce::int64 lastSyncTimeStamp = 0;
};

struct SyncAnswer : WebCallOutcome
{
    juce::String activityId, deviceGroupConfigId;
    bool hasMetrics = false;
    juce::uint64 startTime = 0;
    juce::uint32 totalSteps = 0, totalCalories = 0, totalKinex = 0, totalStars = 0;
    juce::int64 recentStarTime = 0;
    juce::uint32 totalLifetimeKinex = 0;
};

struct DailySummary
{
    juce::uint64 startDate = 0;
    juce::uint32 steps = 0, calories = 0, totalKinex = 0, stars = 0;
    juce::int64 recentStarTime = 0;
    juce::uint32 lifetimeKinex = 0;
};

/** A time range in milliseconds. */
struct DailyGoalRange
{
    juce::int64 start = 0, end = 0;
};

struct DailyGoalSlot
{
    // Tells a missing goal from one whose fields equal the defaults.
    bool present = false;
    juce::String challengeId, status;
    juce::int64 startTime = 0, endTime = 0;
    // The target starts below zero, so an unfilled one differs from a target of 0.
    double targetValue = -1.0, progress = 0.0;
};

struct DailyGoals : WebCallOutcome
{
    bool unexpected = false;
    DailyGoalSlot today, tomorrow;
};

struct DailyGoalChange
{
    juce::String challengeType;
    juce::int64 dailyGoalDate = 0;
    double targetValue = 0.0;
    juce::String tzOffset, dstOffset;
    juce::int64 updateDate = 0;
    juce::String challengeId;       // update only
};

// Serves both directions: getDeviceInfoProtoThread fills it and setDeviceInfoProtoThread sends it.
struct WebDeviceInfo : WebCallOutcome
{
    juce::String din, serialNumber, deviceType, deviceString;
    // An empty deviceString alone could not tell a missing text from an empty one.
    bool hasDeviceString = false;
};
} // namespace Linkora
