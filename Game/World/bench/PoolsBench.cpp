// The pools against plain engine calls: one frame of the gem pools' fill (50 + 25 + 20 copies of a
// gem prefab made, parked under the pooler and listed) against instantiating the same prefab 95
// times; and taking 50 gems from a filled pool and giving them back against activating and
// deactivating the same 50 objects directly.

#include "Game/GameClasses.h"
#include "Game/Run/bench/RunBenchWorldSupport.h"
#include "Game/World/PoolManager.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingRuntimeStart.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Transform.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/CoroutineClasses.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/TransformInternalCalls.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace PoolsBench
{
// Adds the gem prefab and an object for the poolers to the shared script world. The benchmarks
// clean up their copies through its static helpers.
struct World : RunBenchWorldSupport::ScriptWorld
{
    OrvexEngine::GameObject* m_Prefab = nullptr;
    GameObject* m_PoolObject = nullptr;

    World()
    {
        // The gem as the sample has it: a root and a child that shows the box.
        GameObject* gem = CreateGameObject("collectable_gem_white", 1, 0, "Transform", nullptr);
        GameObject* body = CreateGameObject("Body", 1, 0, "Transform", "MeshFilter", "MeshRenderer", nullptr);
        // The child makes every copy two objects with a renderer, so instantiating costs more than
        // it would for a bare root.
        body->GetTransform().SetParent(&gem->GetTransform());
        m_Prefab = Wrap(*gem);
        // Poolers sit on an object of their own; its pool manager never wakes here.
        m_PoolObject = CreateGameObject("Pool Manager", 1, 0, "Transform", nullptr);
    }

    // Every call adds one more pooler component to the same object. The pooler comes back with its
    // source set but unfilled: the caller chooses the size through Initialise.
    cObjectPooler* Pooler()
    {
        auto* pooler = Add<cObjectPooler>(*m_PoolObject);
        pooler->m_SourceObject = m_Prefab;
        return pooler;
    }
    static void Destroy(OrvexEngine::GameObject* copy)
    {
        // The cached pointer is null once the native object is gone, and such a copy is skipped.
        if (::Object* native = static_cast<::Object*>(copy->m_CachedPtr))
            DestroyObjectChecked(native, false);
    }
    static void DestroyCopies(cObjectPooler* pooler)
    {
        // ListElementAddress gives the address of the slot, not the element, hence the pointer to
        // a pointer.
        for (int32_t i = 0; i < pooler->m_PooledObjects->m_Size; ++i)
            Destroy(*static_cast<OrvexEngine::GameObject**>(Managed::ListElementAddress(pooler->m_PooledObjects, i)));
        // The list is emptied along with the objects, so the pooler holds no dead entries and the
        // next Initialise fills it from zero.
        Managed::ListClear(pooler->m_PooledObjects);
    }
};

World& TheWorld()
{
    return RunBenchWorldSupport::Use<World>();
}

void BM_GemPoolsFill(benchmark::State& state)
{
    World& world = TheWorld();
    // The three poolers are made once, outside the loop. Their sizes of 50, 25 and 20 add up to
    // the 95 copies that BM_InstantiateGems makes, so the two results compare directly.
    cObjectPooler* pools[] = {world.Pooler(), world.Pooler(), world.Pooler()};
    for (auto _ : state)
    {
        pools[0]->Initialise(50);
        pools[1]->Initialise(25);
        pools[2]->Initialise(20);
        // Destroying the copies is left out of the time. Pausing has a cost of its own, so it is
        // done once per round of 95 and not per copy.
        state.PauseTiming();
        for (cObjectPooler* pool : pools)
            World::DestroyCopies(pool);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GemPoolsFill)->Unit(benchmark::kMicrosecond);

void BM_InstantiateGems(benchmark::State& state)
{
    World& world = TheWorld();
    // Sized in advance, so the timed loop only fills slots and never grows the vector.
    std::vector<OrvexEngine::GameObject*> copies(95);
    for (auto _ : state)
    {
        for (OrvexEngine::GameObject*& copy : copies)
            copy = static_cast<OrvexEngine::GameObject*>(OrvexEngine::Object::Instantiate(
                OrvexEngine::Ref<OrvexEngine::Object>(world.m_Prefab)).Get());
        state.PauseTiming();
        for (OrvexEngine::GameObject* copy : copies)
            World::Destroy(copy);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InstantiateGems)->Unit(benchmark::kMicrosecond);

void BM_TakeAndGiveBackFiftyGems(benchmark::State& state)
{
    World& world = TheWorld();
    cObjectPooler* pool = world.Pooler();
    pool->Initialise(50);
    OrvexEngine::Ref<OrvexEngine::Transform> home = World::Wrap(*world.m_PoolObject)->get_transform();
    std::vector<OrvexEngine::GameObject*> taken(50);
    for (auto _ : state)
    {
        // All 50 are taken before the first goes back, so each iteration empties the pool and
        // leaves it full for the next.
        for (OrvexEngine::GameObject*& gem : taken)
            gem = pool->GetPooledbject();
        for (OrvexEngine::GameObject* gem : taken)
        {
            // Giving back is done here by hand: the gem is switched off first and then moved under
            // the pool object, so it changes parent while inactive.
            gem->SetActive(false);
            gem->get_transform()->set_parent(home);
        }
    }
    // Checked once after the loop, since the pool must still hold the 50 it was filled with.
    if (pool->m_PooledObjects->m_Size != 50)
        std::abort(); // a take that grew the pool would not be the same work
    World::DestroyCopies(pool);
}
BENCHMARK(BM_TakeAndGiveBackFiftyGems)->Unit(benchmark::kMicrosecond);

void BM_ActivateFiftyGems(benchmark::State& state)
{
    World& world = TheWorld();
    cObjectPooler* pool = world.Pooler();
    pool->Initialise(50);
    // The pointers are copied out of the managed list beforehand, so the loop times SetActive
    // alone, with no pool lookup and no change of parent.
    std::vector<OrvexEngine::GameObject*> gems;
    for (int32_t i = 0; i < 50; ++i)
        gems.push_back(*static_cast<OrvexEngine::GameObject**>(Managed::ListElementAddress(pool->m_PooledObjects, i)));
    for (auto _ : state)
    {
        for (OrvexEngine::GameObject* gem : gems)
            gem->SetActive(true);
        // Every iteration ends with all gems inactive, so the next SetActive(true) again has a
        // real change to make.
        for (OrvexEngine::GameObject* gem : gems)
            gem->SetActive(false);
    }
    World::DestroyCopies(pool);
}
BENCHMARK(BM_ActivateFiftyGems)->Unit(benchmark::kMicrosecond);
} // namespace PoolsBench
