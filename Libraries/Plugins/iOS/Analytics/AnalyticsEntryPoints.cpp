/*
 * Carries events from the script thread to flurry and countly on the main thread. An entry point
 * copies the caller's texts, RecordAnalyticsEvent packs them into one shared event, and
 * RunBackEnds later picks the clients by mask, timing and started flags. The start-up closure
 * first lets the controller choose the countly server, then starts the clients whose ids are not
 * empty. The file's static switches carry no lock, so they must be touched on the main thread
 * alone.
 */
#include "Libraries/Plugins/iOS/Analytics/AnalyticsEntryPoints.h"

#include "Libraries/Plugins/iOS/Analytics/AnalyticsController.h"
#include "Libraries/Plugins/iOS/Analytics/ParamGatherer.h"
#include "Libraries/Plugins/iOS/QuilAppTrunk/Async.h"
#include "Libraries/Plugins/iOS/QuilAppTrunk/PluginHelpers.h"
#include "Platform/Analytics/Countly.h"
#include "Platform/Analytics/Flurry.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/SettingsFile.h"

#include <memory>
#include <utility>
#include <vector>

namespace Analytics
{
namespace
{
// Main thread only: the start-up closure and the back-end operations set and read them.
bool sFlurryStarted = false;
// Started means an app id was given; active is the recording switch that an empty server turns
// off. A countly event needs both.
bool sCountlyStarted = false;
bool sCountlyActive = false;
// The wanted server, against the one last applied below; ApplyCountlyServer does work only while
// the two differ.
std::string sCountlyServer;
std::string sCountlyCurrentServer;
std::string sCountlyAppKey;

std::string AnalyticsTextOf(const char* text)
{
    return text != nullptr ? std::string(text) : std::string();
}

// Brings countly in line with the wanted server. Going from "a" to "b" calls start again with the
// same key; going from "a" to an empty text makes no client call and only stops events at
// sCountlyActive.
void ApplyCountlyServer()
{
    if (sCountlyServer == sCountlyCurrentServer)
        return;
    if (!sCountlyServer.empty())
    {
        QUILAPP_LOG("Analytics:enabling logging to countly server %s", sCountlyServer.c_str());
        AnalyticsClients::Countly::start(sCountlyAppKey, sCountlyServer);
        sCountlyActive = true;
    }
    else
    {
        QUILAPP_LOG("Analytics:disabling logging to countly");
        sCountlyActive = false;
    }
    sCountlyCurrentServer = sCountlyServer;
}

void StartCountly(const std::string& appKey)
{
    // The key must be stored first, because ApplyCountlyServer passes it to start.
    sCountlyAppKey = appKey;
    ApplyCountlyServer();
    // Recording is on once a key is given, also with an empty server.
    sCountlyActive = true;
}

void CountlyRecordEvent(const std::string& name, const AnalyticsClients::Parameters& parameters, int32_t count, double sum)
{
    if (!sCountlyActive)
        return;
    QUILAPP_LOG("Analytics:countly:recordEvent");
    AnalyticsClients::Countly::recordEvent(name, parameters, count, sum);
}

void StartAnalyticsBackEnds(const std::string& flurryAppId, const std::string& countlyAppId)
{
    if (!flurryAppId.empty())
    {
        // Flurry takes the app version only before its session starts, so this call has to stay
        // above startSession.
        AnalyticsClients::Flurry::setAppVersion(
            Foundation::Bundle::Main().Info().GetString("CFBundleShortVersionString"));
        AnalyticsClients::Flurry::startSession(flurryAppId);
        sFlurryStarted = true;
    }
    if (!countlyAppId.empty())
    {
        StartCountly(countlyAppId);
        sCountlyStarted = true;
    }
}

// One event with its own copies of the texts, so that it outlives the caller's arguments until the
// main queue runs it.
struct sAnalyticsEvent
{
    int mask = 0;
    int timing = kEventPlain;
    int32_t count = 0;
    double sum = 0.0;
    std::string name;
    AnalyticsClients::Parameters parameters;
};

// Runs on the main thread. An end event closes flurry's timed event of the same name; plain and
// begin events share logEvent, whose last argument is true for begin.
void RunBackEnds(const sAnalyticsEvent& event)
{
    QUILAPP_LOG("Analytics:event:%s", event.name.c_str());
    if ((event.mask & kBackEndFlurry) != 0 && sFlurryStarted)
    {
        if (event.timing == kEventEnd)
        {
            QUILAPP_LOG("Analytics:flurry:endTimedEvent");
            AnalyticsClients::Flurry::endTimedEvent(event.name, event.parameters);
        }
        else
        {
            const int status = AnalyticsClients::Flurry::logEvent(event.name, event.parameters, event.timing == kEventBegin);
            QUILAPP_LOG("Analytics:flurry:logEvent:status:%d", status);
            (void)status;
        }
    }
    // Timed events are flurry's alone.
    if ((event.mask & kBackEndCountly) != 0 && sCountlyStarted && event.timing == kEventPlain)
        CountlyRecordEvent(event.name, event.parameters, event.count, event.sum);
}

// The entry points' copy of the caller's list, with the two null entries that end it.
void RecordFromEntryPoint(int mask, int timing, int32_t count, double sum, int32_t nArgs, const char* eventName,
                          const char** args)
{
    // A negative count or a null args gives an empty list. Two closing nulls are needed for odd
    // counts: three texts become key, value, key, null, null, where the first null is the missing
    // value and the second the key that ends the list.
    const size_t length = nArgs > 0 && args != nullptr ? static_cast<size_t>(nArgs) : 0;
    std::vector<const char*> list(length + 2, nullptr);
    for (size_t i = 0; i < length; ++i)
        list[i] = args[i];
    RecordAnalyticsEvent(mask, eventName, timing, count, sum, list.data());
}
} // namespace

// The parameters are gathered here, not in the closure, because the list's texts belong to the
// caller and may be gone once this returns. The closure holds a shared pointer, so copying it does
// not copy the event.
void RecordAnalyticsEvent(int mask, const char* name, int timing, int32_t count, double sum, const char* const* list)
{
    auto event = std::make_shared<sAnalyticsEvent>();
    event->mask = mask;
    event->timing = timing;
    event->count = count;
    event->sum = sum;
    event->name = AnalyticsTextOf(name);
    event->parameters = std::make_shared<const Json::Value>(cParamGatherer(list).TakeDictionary());
    Foundation::DispatchAsyncMain([event] { RunBackEnds(*event); });
}

void SetCountlyServer(const std::string& server)
{
    // Stored even while countly is inactive: at start-up the controller calls this before
    // StartCountly, which then applies the stored text.
    sCountlyServer = server;
    if (sCountlyActive)
        ApplyCountlyServer();
}

sAnalyticsState GetAnalyticsStateForTesting()
{
    sAnalyticsState state;
    state.flurryStarted = sFlurryStarted;
    state.countlyStarted = sCountlyStarted;
    state.countlyActive = sCountlyActive;
    state.countlyServer = sCountlyServer;
    state.countlyCurrentServer = sCountlyCurrentServer;
    return state;
}

// Clears memory only. The state saved in the user defaults stays, so a following Initialise reads
// it again, and no client is told to stop.
void ResetAnalyticsForTesting()
{
    sFlurryStarted = false;
    sCountlyStarted = false;
    sCountlyActive = false;
    sCountlyServer.clear();
    sCountlyCurrentServer.clear();
    sCountlyAppKey.clear();
    Controller::cAnalyticsController& controller = Controller::GetAnalyticsController();
    controller.m_DefaultServer.clear();
    controller.m_SaveData = Json::Value();
}
} // namespace Analytics

extern "C" {
void _Analytics_init(const char* flurry_appID, const char* countly_server, const char* countly_appID)
{
    // The texts are copied before the post since the caller owns them for the length of the call
    // only.
    std::string flurryAppId = Analytics::AnalyticsTextOf(flurry_appID);
    std::string countlyServer = Analytics::AnalyticsTextOf(countly_server);
    std::string countlyAppId = Analytics::AnalyticsTextOf(countly_appID);
    QuilAppTrunk::Async::PostToMainThread([flurryAppId = std::move(flurryAppId), countlyServer = std::move(countlyServer),
                                           countlyAppId = std::move(countlyAppId)] {
        // Goes first so that the countly server is already stored when StartAnalyticsBackEnds
        // applies it.
        Analytics::Controller::GetAnalyticsController().Initialise(countlyServer);
        Analytics::StartAnalyticsBackEnds(flurryAppId, countlyAppId);
    });
}

void _Analytics_logEvent(int32_t nArgs, const char* eventName, const char** args)
{
    Analytics::RecordFromEntryPoint(Analytics::kBackEndAll, Analytics::kEventPlain, 1, 0.0, nArgs, eventName, args);
}

// The mask names both back ends, but RunBackEnds gives begin and end events to flurry alone; the
// count is therefore not used.
void _Analytics_logEventBegin(int32_t nArgs, const char* eventName, const char** args)
{
    Analytics::RecordFromEntryPoint(Analytics::kBackEndAll, Analytics::kEventBegin, 1, 0.0, nArgs, eventName, args);
}

void _Analytics_logEventEnd(int32_t nArgs, const char* eventName, const char** args)
{
    Analytics::RecordFromEntryPoint(Analytics::kBackEndAll, Analytics::kEventEnd, 0, 0.0, nArgs, eventName, args);
}

void _Analytics_logEventFlurry(int32_t nArgs, const char* eventName, const char** args)
{
    Analytics::RecordFromEntryPoint(Analytics::kBackEndFlurry, Analytics::kEventPlain, 1, 0.0, nArgs, eventName, args);
}

void _Analytics_logEventFlurryBegin(int32_t nArgs, const char* eventName, const char** args)
{
    Analytics::RecordFromEntryPoint(Analytics::kBackEndFlurry, Analytics::kEventBegin, 1, 0.0, nArgs, eventName, args);
}

void _Analytics_logEventFlurryEnd(int32_t nArgs, const char* eventName, const char** args)
{
    Analytics::RecordFromEntryPoint(Analytics::kBackEndFlurry, Analytics::kEventEnd, 0, 0.0, nArgs, eventName, args);
}

// The one entry point where the caller sets count and sum; the other plain events reach countly,
// if at all, with 1 and 0.
void _Analytics_logEventCountly(int32_t nArgs, const char* eventName, int32_t nCount, double dSum, const char** args)
{
    Analytics::RecordFromEntryPoint(Analytics::kBackEndCountly, Analytics::kEventPlain, nCount, dSum, nArgs, eventName,
                                    args);
}
}
