// An unchanged frame's repair with 1,000 live systems (the wanted and live sets compared by their
// content hashes, as PostUpdate does) against a full merge walk of the same two sets each frame
// (what GISortedSet::Diff does when the hashes are not compared first). Good is the repair under
// a twentieth of the walk. The whole unchanged PostUpdate (with the kit's update) is shown too.
#include "Runtime/GlobalIllumination/EnlightenRuntimeManager.h"
#include "Runtime/GlobalIllumination/tests/GITestSupport.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/SceneLighting/LightmapSettings.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int kSystems = 1000;

struct RepairWorld
{
    LightmapSettings* settings = nullptr;
    EnlightenRuntimeManager* manager = nullptr;

    RepairWorld()
    {
        EnsureGITestClasses();
        settings = static_cast<LightmapSettings*>(
            Object::Produce(LightmapSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        settings->Reset();
        SetManagerPtrByIndex(kManagerIndexLightmapSettings, settings);
        manager = new EnlightenRuntimeManager();
        manager->SetProcessorCount(2);
        manager->GetUpdateManager(); // a new update manager starts with empty live sets
        // Wanted systems outside the scene mapping: live without kit objects, so the kit stays idle.
        for (uint64_t i = 0; i < kSystems; ++i)
        {
            const Hash128 hash = GITestHash(i * 2654435761u + 1, i);
            manager->GetDataStore().GetWantedSystems().Append(GIHashEntry{hash});
            manager->GetLiveSystems().Append(GILiveEntry{hash, Geo::GeoGuid{i, i}});
        }
        manager->PostUpdate();
    }
};

RepairWorld& World()
{
    static RepairWorld* world = new RepairWorld();
    return *world;
}

void BM_GIRepairUnchangedFrame(benchmark::State& state)
{
    RepairWorld& world = World();
    for (auto _ : state)
        world.manager->UpdateSystems();
    state.counters["live"] = double(world.manager->GetLiveSystems().size());
}
BENCHMARK(BM_GIRepairUnchangedFrame);

void BM_GIRepairFullDiffWalk(benchmark::State& state)
{
    RepairWorld& world = World();
    GISortedSet<GILiveEntry>& live = world.manager->GetLiveSystems();
    GISortedSet<GIHashEntry>& wanted = world.manager->GetDataStore().GetWantedSystems();
    live.Normalize();
    wanted.Normalize();
    dynamic_array<GIHashEntry> add(kMemTempAlloc);
    dynamic_array<GILiveEntry> remove(kMemTempAlloc);
    for (auto _ : state)
    {
        add.clear();
        remove.clear();
        const GILiveEntry* l = live.begin();
        const GIHashEntry* w = wanted.begin();
        while (l != live.end() && w != wanted.end())
        {
            if (GIKeyEqual(l, w))
            {
                ++l;
                ++w;
            }
            else if (GIKeyLess(w, l))
                add.push_back(*w++);
            else
                remove.push_back(*l++);
        }
        for (; w != wanted.end(); ++w)
            add.push_back(*w);
        for (; l != live.end(); ++l)
            remove.push_back(*l);
        benchmark::DoNotOptimize(add.size() + remove.size());
    }
}
BENCHMARK(BM_GIRepairFullDiffWalk);

void BM_GIPostUpdateUnchangedFrame(benchmark::State& state)
{
    RepairWorld& world = World();
    for (auto _ : state)
        world.manager->PostUpdate();
}
BENCHMARK(BM_GIPostUpdateUnchangedFrame);
} // namespace
