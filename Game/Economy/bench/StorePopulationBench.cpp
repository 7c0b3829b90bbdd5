// Populating the "MissionSkip" category (65 ids, each matched against the catalogue's 184 goods)
// by the manager (an index of the goods by id, made per population) and by the plain walk of
// every good for every id, against making the same 65 cells from a map lookup of the ids. The
// script registry is loaded from the game's catalogue document alone (no native store).

#include "Game/Economy/QuilStore.h"
#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Game/StoreFront/StoreCategory.h"
#include "Game/VirtualGoods/JSONObject.h"
#include "Game/VirtualGoods/StoreInfo.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingRuntimeStart.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace StorePopulationBench
{
using namespace KestroKit;

// Shared by the three benchmarks: each zeroes it before its loop and afterwards expects 65 for
// every pass, so 10 passes must leave 650.
int64_t s_Cells = 0;

// A category whose cells are counted.
struct BenchCategory : cStoreCategory
{
    void MakeStoreItemSlot(VirtualGood* good) { s_Cells += good != nullptr ? 1 : 0; }
    static void RegisterManagedClass()
    {
        using namespace Managed;
        // The override is registered as virtual under the managed name "MakeStoreItem", not under
        // its C++ name, so that a call of MakeStoreItem on the category reaches the counter.
        ClassBuilder<BenchCategory>(kGameAssemblyFileName, "", "BenchCategory", ClassOf<cStoreCategory>())
            .Method<&BenchCategory::MakeStoreItemSlot>("MakeStoreItem", kMethodPublic | kMethodVirtual)
            .Done();
    }
};

struct RegistryLoader : StoreInfo
{
    static void Load(Managed::ObjectHeader* assets)
    {
        JSONObject document;
        if (!JSONObject::Parse(IStoreAssetsToJSON(assets), document))
            std::abort();
        fromJSONObject(document);
    }
};

struct PopulationWorld
{
    Quillon::cQuilStoreManager* m_Manager = nullptr;
    BenchCategory* m_Category = nullptr;

    PopulationWorld()
    {
        // The order matters: the allocators and the scripting domain come before the class
        // registration, and managed objects can be made only once their classes are registered.
        InitializeMainThreadAllocators();
        CreateScriptingRootDomain();
        RegisterGameClasses();
        auto* assets = Quillon::QuilStore::New();
        // The handle keeps the object from being collected. Its value is dropped because the world
        // is never destroyed and nothing frees the handle.
        Managed::GCHandleNew(assets);
        RegistryLoader::Load(assets);
        m_Manager = static_cast<Quillon::cQuilStoreManager*>(
            Managed::ObjectNewConstructed(Managed::ClassOf<Quillon::cQuilStoreManager>()));
        Managed::GCHandleNew(m_Manager);
        m_Manager->m_KestroInitialised = true;
        m_Category = static_cast<BenchCategory*>(Managed::ObjectNewConstructed(Managed::ClassOf<BenchCategory>()));
        Managed::GCHandleNew(m_Category);
        // The name picks the catalogue category that is walked. The expected 65 in the three
        // checks belongs to this category, so change them together.
        m_Category->m_StoreCategory = Managed::StringNew("MissionSkip");
        // Counted, not laid out: the category has no game object to lay cells out under.
        m_Category->m_StoreType = eStoreType::TILE_VERTICAL;
    }
};

PopulationWorld& PopulationBenchWorld()
{
    // Made at the first call and never destroyed, so the set-up runs once, outside the timed
    // loops, and no teardown runs at exit.
    static PopulationWorld* const s_World = new PopulationWorld;
    return *s_World;
}

void BM_PopulateMissionSkipByManager(benchmark::State& state)
{
    PopulationWorld& world = PopulationBenchWorld();
    // The library may call this function several times with different iteration counts; without
    // the reset an earlier call's cells would be added to the total.
    s_Cells = 0;
    for (auto _ : state)
    {
        // One Update has to serve the category queued in the same pass; cells put off to a later
        // frame would leave the total short.
        Quillon::cQuilStoreManager::m_PopuplateQueue.push_back(world.m_Category);
        world.m_Manager->Update();
    }
    if (s_Cells != 65 * static_cast<int64_t>(state.iterations()))
        state.SkipWithError("not 65 cells a pass");
}
BENCHMARK(BM_PopulateMissionSkipByManager);

void BM_PopulateMissionSkipByPlainWalk(benchmark::State& state)
{
    PopulationWorld& world = PopulationBenchWorld();
    s_Cells = 0;
    for (auto _ : state)
    {
        const std::shared_ptr<StoreInfo::GoodList> goods = StoreInfo::Goods();
        for (VirtualCategory* category : *StoreInfo::Categories())
        {
            if (!Managed::StringEquals(category->Name, world.m_Category->GetName()))
                continue;
            for (int32_t i = 0; i < category->GoodItemIds->m_Size; ++i)
            {
                auto* id = *static_cast<Managed::StringObject**>(Managed::ListElementAddress(category->GoodItemIds, i));
                // The walk does not stop at a match, so a pass makes 65 × 184 = 11,960 id
                // comparisons.
                for (VirtualGood* good : *goods)
                    if (Managed::StringEquals(good->get_ItemId(), id))
                        world.m_Category->MakeStoreItem(good);
            }
        }
        world.m_Category->PositionStoreItems();
    }
    if (s_Cells != 65 * static_cast<int64_t>(state.iterations()))
        state.SkipWithError("not 65 cells a pass");
}
BENCHMARK(BM_PopulateMissionSkipByPlainWalk);

void BM_PopulateMissionSkipByLookup(benchmark::State& state)
{
    PopulationWorld& world = PopulationBenchWorld();
    s_Cells = 0;
    for (auto _ : state)
    {
        const std::shared_ptr<StoreInfo::ItemMap> items = StoreInfo::VirtualItems();
        for (VirtualCategory* category : *StoreInfo::Categories())
        {
            if (!Managed::StringEquals(category->Name, world.m_Category->GetName()))
                continue;
            for (int32_t i = 0; i < category->GoodItemIds->m_Size; ++i)
            {
                auto* id = *static_cast<Managed::StringObject**>(Managed::ListElementAddress(category->GoodItemIds, i));
                // The map is keyed by UTF-8 text, so each of the 65 lookups also pays for
                // converting a managed string.
                const auto found = items->find(Managed::StringToUTF8(id));
                // An id missing from the map is skipped and shows as a short count. The cast is
                // unchecked and relies on the category listing ids of goods alone.
                if (found != items->end())
                    world.m_Category->MakeStoreItem(static_cast<VirtualGood*>(found->second));
            }
        }
        world.m_Category->PositionStoreItems();
    }
    if (s_Cells != 65 * static_cast<int64_t>(state.iterations()))
        state.SkipWithError("not 65 cells a pass");
}
BENCHMARK(BM_PopulateMissionSkipByLookup);
} // namespace StorePopulationBench
