// 1,000 GiveItemForFree actions of one good held during a sync and replayed by the post-sync step
// (the manager's coroutine stepped past its wait), against the same 1,000 run at once while idle.
// Both give through the native store with the game's catalogue; holding the actions is outside
// the timing.

#include "Game/Economy/QuilStore.h"
#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Game/VirtualGoods/StoreInfo.h"
#include "Game/VirtualGoods/StoreInventory.h"

#include "Libraries/Plugins/iOS/KestroiOSCore/Kestro.h"
#include "Platform/Foundation/SystemLog.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Foundation/UserFolders.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Coroutine.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/Invoker.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/IosPlayerGlue/NativeMessageQueue.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingRuntimeStart.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "Runtime/PlatformServices/Files/bench/BenchScratch.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace StoreActionsBench
{
// Shared by the giving loop and the final check, so the expected total follows when this is
// changed.
constexpr int kActions = 1000;

// The process-wide setup both benchmarks share. It does by hand the parts of start-up they need,
// without a scene and without SetupStore.
struct ActionsWorld
{
    Quillon::cQuilStoreManager* m_Manager = nullptr;
    Managed::StringObject* m_Good = nullptr;
    Managed::StringObject* m_Why = nullptr;
    const Managed::MethodRecord* m_WaitAfterSyncFinished = nullptr;
    std::unique_ptr<Foundation::UserDefaults> m_Defaults;

    ActionsWorld()
    {
        // The order counts: the managed objects made further down need the allocators, the
        // scripting domain and the registered classes to be there already.
        InitializeMainThreadAllocators();
        CreateScriptingRootDomain();
        RegisterGameClasses();
        RegisterDebugInternalCalls();
        RegisterApplicationInternalCalls();
        // The user folders and the standard defaults are pointed at a scratch folder before the
        // native store is initialised, so what it saves lands there.
        const std::string folder = BenchScratch::MakeFolder("orvex-store-actions-bench");
        Foundation::SetUserFoldersRoot(folder + "/container");
        m_Defaults = std::make_unique<Foundation::UserDefaults>(folder + "/standard.defaults");
        Foundation::UserDefaults::SetStandardForTesting(m_Defaults.get());
        Foundation::SetSystemLogSink(Foundation::SystemLogSink::kRecording);
        Kestro::initializeWithSecret(std::string("bench-secret"));
        auto* assets = Quillon::QuilStore::New();
        // This handle and the ones below are never freed: they keep objects held only from C++
        // alive across collections for the whole run.
        Managed::GCHandleNew(assets);
        KestroKit::StoreInfo::SetStoreAssets(assets);

        m_Manager = static_cast<Quillon::cQuilStoreManager*>(
            Managed::ObjectNewConstructed(Managed::ClassOf<Quillon::cQuilStoreManager>()));
        Managed::GCHandleNew(m_Manager);
        // Set directly because no StoreEventHandler is made here to pass the store's initialised
        // report on to the manager.
        m_Manager->m_KestroInitialised = true;
        m_Good = Managed::StringNew("Boost_AirDrop");
        Managed::GCHandleNew(m_Good);
        m_Why = Managed::StringNew("bench");
        Managed::GCHandleNew(m_Why);
        // Looked up once here so that the timed step does not include the search by name; a
        // missing method ends the run at once.
        for (const Managed::MethodRecord* method : Managed::ClassOf<Quillon::cQuilStoreManager>()->m_Methods)
            if (std::string_view(method->m_Name) == "WaitAfterSyncFinished")
                m_WaitAfterSyncFinished = method;
        if (m_WaitAfterSyncFinished == nullptr)
            std::abort();
    }

    void GiveAll()
    {
        // One unit per call, so a full pass raises the balance by exactly kActions, which
        // CheckGiven relies on.
        for (int i = 0; i < kActions; ++i)
            m_Manager->GiveItemForFree(m_Good, 1, m_Why);
    }

    // The coroutine as the engine runs it: up to its wait, then past it (the step).
    void PostSyncStep()
    {
        Managed::ExceptionObject* exception = nullptr;
        // The invoke only creates the enumerator. The first MoveNext must answer true, stopping at
        // the wait, and the second false, having run the step to its end; anything else aborts
        // rather than timing a partial replay.
        auto* routine = static_cast<Managed::EnumeratorObject*>(
            Managed::Invoke(m_WaitAfterSyncFinished, m_Manager, nullptr, &exception));
        if (exception != nullptr || routine == nullptr || !routine->MoveNext() || routine->MoveNext())
            std::abort();
    }
};

ActionsWorld& World()
{
    // Built on first use, before either timed loop begins, and never deleted, so no teardown order
    // has to be kept at exit.
    static ActionsWorld* const s_World = new ActionsWorld;
    return *s_World;
}

void CheckGiven(benchmark::State& state, int32_t before)
{
    // Measured against the starting balance because the good's balance carries over between
    // benchmarks and repeated runs. After 3 iterations the difference has to be 3 * 1000 = 3000.
    const int32_t given = KestroKit::StoreInfo::GetItemByItemId("Boost_AirDrop")->GetBalance() - before;
    if (given != kActions * static_cast<int32_t>(state.iterations()))
        state.SkipWithError("not every action gave its unit");
}

void BM_GiveItemForFreeHeldAndReplayedAfterTheSync(benchmark::State& state)
{
    ActionsWorld& world = World();
    const int32_t before = KestroKit::StoreInfo::GetItemByItemId("Boost_AirDrop")->GetBalance();
    for (auto _ : state)
    {
        state.PauseTiming();
        // Drops the native messages queued by the previous round, so the queue does not grow from
        // one iteration to the next and weigh on the timing.
        GetNativeMessageQueue().TakeQueuedForTesting();
        // The state has to be STATE_SYNC while the actions are given, or they would run at once.
        // It returns to NONE before the step so that the replay gives them instead of holding them
        // again, and the raised flag marks the post-sync wait as pending.
        world.m_Manager->m_KestroSyncState = Quillon::STATE_SYNC;
        world.GiveAll();
        world.m_Manager->m_KestroSyncState = Quillon::NONE;
        world.m_Manager->m_WaitingAfterSyncFinished = true;
        state.ResumeTiming();
        world.PostSyncStep();
    }
    // Clears what the last iteration queued, which no later round would drain.
    GetNativeMessageQueue().TakeQueuedForTesting();
    CheckGiven(state, before);
}
BENCHMARK(BM_GiveItemForFreeHeldAndReplayedAfterTheSync)->Unit(benchmark::kMillisecond);

// Does not set the sync state itself but relies on the manager being idle, as the other benchmark
// leaves it before each replay.
void BM_GiveItemForFreeWhileIdle(benchmark::State& state)
{
    ActionsWorld& world = World();
    const int32_t before = KestroKit::StoreInfo::GetItemByItemId("Boost_AirDrop")->GetBalance();
    for (auto _ : state)
    {
        state.PauseTiming();
        GetNativeMessageQueue().TakeQueuedForTesting();
        // Only the gives are timed, so the figure can be set against the replay, whose giving also
        // starts from a drained queue.
        state.ResumeTiming();
        world.GiveAll();
    }
    GetNativeMessageQueue().TakeQueuedForTesting();
    CheckGiven(state, before);
}
BENCHMARK(BM_GiveItemForFreeWhileIdle)->Unit(benchmark::kMillisecond);
} // namespace StoreActionsBench
