#pragma once
// The analytics layer's eight entry points, called by the game's script front on the script thread.
// Texts are NUL-terminated UTF-8 owned by the caller for the call; args holds nArgs texts read as
// key, value, key, value ... An event's name and parameters are taken before the call returns;
// the two analytics clients are called later on the main thread (the main queue), in the events'
// order. Events before the start-up closure has run are dropped by both back ends.

#include <cstdint>
#include <string>

extern "C" {
void _Analytics_init(const char* flurry_appID, const char* countly_server, const char* countly_appID);
void _Analytics_logEvent(int32_t nArgs, const char* eventName, const char** args);
void _Analytics_logEventBegin(int32_t nArgs, const char* eventName, const char** args);
void _Analytics_logEventEnd(int32_t nArgs, const char* eventName, const char** args);
void _Analytics_logEventFlurry(int32_t nArgs, const char* eventName, const char** args);
void _Analytics_logEventFlurryBegin(int32_t nArgs, const char* eventName, const char** args);
void _Analytics_logEventFlurryEnd(int32_t nArgs, const char* eventName, const char** args);
void _Analytics_logEventCountly(int32_t nArgs, const char* eventName, int32_t nCount, double dSum, const char** args);
}

namespace Analytics
{
// Which back ends an event goes to.
enum : int
{
    kBackEndFlurry = 1,
    kBackEndCountly = 2,
    kBackEndAll = kBackEndFlurry | kBackEndCountly,
};
// An event's timing.
enum : int
{
    kEventPlain = 0,
    kEventBegin = 1,
    kEventEnd = 2,
};

// list: key, value, key, value ... ended by a null key. Returns before the clients are called.
void RecordAnalyticsEvent(int mask, const char* name, int timing, int32_t count, double sum, const char* const* list);
// The countly server to use; applied at once while countly records.
void SetCountlyServer(const std::string& server);

// The layer's switches as they stand (tests).
struct sAnalyticsState
{
    bool flurryStarted = false;
    bool countlyStarted = false;
    bool countlyActive = false;
    std::string countlyServer;
    std::string countlyCurrentServer;
};
sAnalyticsState GetAnalyticsStateForTesting();
// Back to a layer that was never started, with a fresh controller (tests).
void ResetAnalyticsForTesting();
} // namespace Analytics
