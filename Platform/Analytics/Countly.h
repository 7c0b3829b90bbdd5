#pragma once
// Our stand-in for the countly analytics client: started with an app key and a host, it records
// events with a segmentation, a count and a sum. Every call is recorded in order for tests; when
// the host is an HTTP(S) address each event is also posted to "<host>/i" as one JSON request over
// the URL connection, which the main run loop drives, so a post never blocks the caller; posts run
// one at a time, in the events' order. A post
// that fails is dropped and logged once per host. The app key is never logged. Main thread.

#include "Platform/Analytics/Parameters.h"

#include <string>
#include <vector>

namespace AnalyticsClients
{
struct CountlyCall
{
    enum Kind
    {
        kStart,
        kRecordEvent,
    };
    Kind kind = kRecordEvent;
    std::string appKey; // kStart
    std::string host;   // kStart
    std::string key;    // kRecordEvent
    Parameters segmentation;
    int count = 0;
    double sum = 0.0;
};

class Countly
{
public:
    // Starting again replaces the key and the host.
    static void start(const std::string& appKey, const std::string& host);
    // Recorded before a start too; posted only once started on an HTTP(S) host.
    static void recordEvent(const std::string& key, const Parameters& segmentation, int count, double sum);

    static bool IsStarted();
    static const std::string& Host();
    // Every call since the last reset, oldest first, kept only while the call records are on
    // (Platform/Foundation/CallRecords.h: tests).
    static const std::vector<CountlyCall>& Calls();
    // Posts still running, and posts that ended in a failure or a status other than 2xx.
    static int PendingPostCount();
    static int FailedPostCount();
    // Forgets the calls, keeping the session (benchmarks).
    static void ClearCalls();
    // Forgets the session, the calls and the failures, and cancels running posts (tests).
    static void Reset();

    // Posts held at once; events beyond it are not posted (still recorded).
    static constexpr int kMaxPendingPosts = 64;
};
} // namespace AnalyticsClients
