// cAnalyticsManager::LogEvent with four parameters through the front and the native layer to the
// two recording clients (the main queue's operation run each time), against building the same
// parameter dictionary directly.

#include "Game/Services/AnalyticsInterface.h"
#include "Game/Services/AnalyticsManager.h"
#include "Game/Services/ServiceCallRecords.h"
#include "Game/UI/bench/UIScriptWorldBenchSupport.h"
#include "Platform/Analytics/Countly.h"
#include "Platform/Analytics/Flurry.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"

#include <benchmark/benchmark.h>
#include <json/value.h>

#include <cstdlib>
#include <string>

namespace AnalyticsBench
{
// Keys and values alternate: an even index is a key and the next one its value, so 2 and 3 give
// "Previous Block" = "section_07". Both benchmarks read this table, which keeps their payloads
// equal.
constexpr const char* kPairs[8] = {"Set Number", "12", "Previous Block", "section_07", "Type", "Water", "Speed", "41"};

struct World : UIScriptWorldBench::ScriptWorld
{
    cAnalyticsManager* m_Manager = nullptr;
    Managed::StringObject* m_Name = nullptr;
    Managed::Array<Managed::StringObject*>* m_Args = nullptr;

    World()
    {
        GameObject& managers = Made("Managers", nullptr);
        AnalyticsInterface* front = Add<AnalyticsInterface>(managers);
        front->m_IOS_FlurryAppID = Kept("bench-flurry-app");
        front->m_IOS_CountlyServer = Kept("countly.invalid");
        front->m_IOS_CountlyAppKey = Kept("bench-countly-key");
        front->Awake();
        cAnalyticsManager::s_Instance = nullptr;
        m_Manager = Add<cAnalyticsManager>(managers);
        m_Manager->m_Interface = front;
        // Runs queued start-up work until a pass returns 0; the limit of 100 passes keeps a queue
        // that refills itself from hanging the setup.
        for (int i = 0; i < 100 && Foundation::RunLoop::Main().RunOnce(0.0) > 0; ++i)
        {
        }
        if (!AnalyticsClients::Flurry::IsSessionStarted() || !AnalyticsClients::Countly::IsStarted())
            std::abort();
        // Start-up may have recorded calls already; dropping them lets the first timed event find
        // exactly one per client.
        AnalyticsClients::Flurry::ClearCalls();
        AnalyticsClients::Countly::ClearCalls();
        m_Name = Kept("Balancing - Jungle");
        m_Args = static_cast<Managed::Array<Managed::StringObject*>*>(Managed::ArrayNew(Managed::Corlib().m_String, 8));
        // The array is held only from native memory, so the handle keeps the collector from
        // freeing it.
        Managed::GCHandleNew(m_Args);
        for (int i = 0; i < 8; ++i)
            (*m_Args)[i] = Kept(kPairs[i]);
    }
};

World& TheWorld()
{
    // Built on the first call and never deleted, so its objects stay valid for every later run.
    static World* const s_World = new World;
    return *s_World;
}

void BM_AnalyticsManagerLogEvent(benchmark::State& state)
{
    // Each event's arrival at both clients is checked through their records, which stay off in
    // the player and in the other benchmarks.
    SetServiceCallsRecorded(true);
    // Fetched before the loop, so building the world is not timed.
    World& world = TheWorld();
    for (auto _ : state)
    {
        world.m_Manager->LogEvent(world.m_Name, world.m_Args);
        // Runs the operation LogEvent queued; without this pass the check below would find no call
        // at either client.
        Foundation::RunLoop::Main().RunOnce(0.0);
        if (AnalyticsClients::Flurry::Calls().size() != 1 || AnalyticsClients::Countly::Calls().size() != 1)
            std::abort();
        // Emptied in each iteration: the check needs a count of one, and the logged events would
        // otherwise pile up with the iterations.
        AnalyticsClients::Flurry::ClearCalls();
        AnalyticsClients::Countly::ClearCalls();
        cAnalyticsManager::LoggedEvents().clear();
    }
    SetServiceCallsRecorded(false);
}
BENCHMARK(BM_AnalyticsManagerLogEvent);

void BM_AnalyticsDictionaryDirect(benchmark::State& state)
{
    for (auto _ : state)
    {
        Json::Value dictionary(Json::objectValue);
        // Steps of two visit 0, 2, 4 and 6, giving four entries.
        for (int i = 0; i < 8; i += 2)
            dictionary[kPairs[i]] = kPairs[i + 1];
        benchmark::DoNotOptimize(dictionary);
    }
}
BENCHMARK(BM_AnalyticsDictionaryDirect);
} // namespace AnalyticsBench
