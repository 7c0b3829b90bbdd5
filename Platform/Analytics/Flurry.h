#pragma once
// Our stand-in for the flurry analytics client: the app version, a session started with an app id,
// plain and timed events with parameters and the end of a timed event. Nothing is sent anywhere;
// every call is recorded in order for tests. Main thread.

#include "Platform/Analytics/Parameters.h"

#include <string>
#include <vector>

namespace AnalyticsClients
{
// What logEvent answers.
enum FlurryEventRecordStatus : int
{
    kFlurryEventFailed = 0,   // no session yet, or no event name
    kFlurryEventRecorded = 1,
};

struct FlurryCall
{
    enum Kind
    {
        kSetAppVersion,
        kStartSession,
        kLogEvent,
        kEndTimedEvent,
    };
    Kind kind = kLogEvent;
    // The version, the app id or the event's name.
    std::string text;
    // Null for the first two kinds.
    Parameters parameters;
    bool timed = false;
    FlurryEventRecordStatus status = kFlurryEventRecorded;
};

class Flurry
{
public:
    static void setAppVersion(const std::string& version);
    static void startSession(const std::string& appId);
    // parameters: null for none.
    static FlurryEventRecordStatus logEvent(const std::string& name, const Parameters& parameters, bool timed);
    static void endTimedEvent(const std::string& name, const Parameters& parameters);

    static bool IsSessionStarted();
    // Every call since the last reset, oldest first, kept only while the call records are on
    // (Platform/Foundation/CallRecords.h: tests).
    static const std::vector<FlurryCall>& Calls();
    // Forgets the calls, keeping the session (benchmarks).
    static void ClearCalls();
    // Forgets the session and the calls (tests).
    static void Reset();
};
} // namespace AnalyticsClients
