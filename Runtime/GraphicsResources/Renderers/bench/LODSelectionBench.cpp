// ComputeLODMasks over 10,000 groups against a naive selection that takes a square root per group.
#include "Runtime/GraphicsResources/Renderers/LODGroup.h"
#include "Runtime/GraphicsResources/Renderers/LODGroupManager.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/Object.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int kBenchGroupCount = 10000;

struct LODBenchWorld
{
    LODBenchWorld() : manager(kMemRenderer)
    {
        ObjectRegistryStaticInitialize();
        // ProduceObject looks the class up by ID, so the classes must be registered first; the
        // test avoids registering them twice.
        if (ClassInfoById(LODGroup::kClassID) == nullptr)
        {
            RegisterBuildClasses();
            RegisterAllClasses();
        }
        group = static_cast<LODGroup*>(ProduceObject(LODGroup::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        group->Reset();
        group->ResetWithContext();
        // Every fourth group cross-fades out of LOD 0, as authored content mixes both.
        LODGroup* fading = static_cast<LODGroup*>(ProduceObject(LODGroup::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        fading->Reset();
        fading->ResetWithContext();
        fading->GetLODsForEdit()[0].fadeMode = kLODFadeModeCrossFade;
        fading->GetLODsForEdit()[0].fadeTransitionWidth = 0.25f;

        uint32_t seed = 12345u;
        // One more than the groups, because entry 0 belongs to none: the naive loop starts at 1.
        manager.Reserve(kBenchGroupCount + 1);
        for (int i = 0; i < kBenchGroupCount; ++i)
        {
            // A fixed seed and unsigned wraparound give the same layout in each run. x runs from
            // -20 to 19.99 and z from 0 to 39.99, so no position is nearer to the camera than 2.5.
            seed = seed * 1664525u + 1013904223u;
            const float x = float(seed % 4000u) * 0.01f - 20.0f;
            seed = seed * 1664525u + 1013904223u;
            const float z = float(seed % 4000u) * 0.01f;
            manager.AddLODGroup(i % 4 == 0 ? *fading : *group, Vector3f(x, 0.0f, z), 2.0f);
        }
        // Sized from the manager, not from the group count, because both selections write through
        // raw pointers up to the last entry.
        masks.resize(manager.GetEntryCount());
        fades.resize(manager.GetEntryCount());
        camera.orthographic = 0;
        camera.position = Vector3f(0.0f, 1.5f, -2.0f);
        camera.fieldOfView = 60.0f;
    }

    LODGroupManager manager;
    LODGroup* group = nullptr;
    LODCameraRecord camera;
    std::vector<uint8_t> masks;
    std::vector<float> fades;
};

LODBenchWorld& BenchWorld()
{
    // Built on the first call and then shared, so both benchmarks select over identical entries
    // and overwrite the same output arrays.
    static LODBenchWorld world;
    return world;
}

// The same selection with the distance taken for every group.
void NaiveComputeLODMasks(const LODGroupManager& manager, const LODCameraRecord& camera, uint8_t* masks, float* fades)
{
    // Twice the tangent of half the field of view, divided by the bias: 60 degrees and a bias of 1
    // give about 1.155, so a distance of 10 becomes m = 11.55. This is the perspective case only,
    // which is why the camera is set to non-orthographic.
    const float factor = float(2.0 * std::tan(double(camera.fieldOfView * 3.14159274f / 360.0f))) / manager.m_LODBias;
    fades[0] = 0.0f;
    for (size_t k = 1; k < manager.GetEntryCount(); ++k)
    {
        const LODGroupEntry& entry = manager.GetEntry(k);
        masks[k] = 0;
        fades[k] = 0.0f;
        const float m = std::sqrt(SqrMagnitude(entry.worldReferencePoint - camera.position)) * factor;
        // Beyond the last distance the group keeps the zero mask written above, so no level is
        // selected.
        if (m * m > entry.maxDistanceSqr)
            continue;
        // Starting at the maximum level means finer levels are never chosen; the first distance
        // greater than m wins.
        for (int i = manager.m_MaximumLODLevel; i < entry.lodCount; ++i)
        {
            const float distance = entry.lodDistances[i];
            if (m >= distance)
                continue;
            const uint32_t bit = 1u << i;
            const float width = entry.lodFadeValues[i];
            // With distance 10 and width 2, m = 9 lies in the fade range: levels i and i + 1 are
            // both set and the fade is 0.5. At m = 8 the difference equals the width, so only
            // level i is set.
            if (width > 0.0f && distance - m < width)
            {
                masks[k] = uint8_t(bit | (bit << 1));
                fades[k] = (distance - m) / width;
            }
            else
                masks[k] = uint8_t(bit);
            break;
        }
    }
}

void BM_ComputeLODMasks(benchmark::State& state)
{
    // Fetched ahead of the loop, which keeps building the world out of the measured time.
    LODBenchWorld& world = BenchWorld();
    for (auto _ : state)
    {
        world.manager.ComputeLODMasks(world.camera, world.masks.data(), world.fades.data());
        benchmark::DoNotOptimize(world.masks.data());
        benchmark::ClobberMemory();
    }
    // Counts groups, leaving out entry 0, so both benchmarks report comparable rates.
    state.SetItemsProcessed(state.iterations() * kBenchGroupCount);
}
BENCHMARK(BM_ComputeLODMasks);

void BM_ComputeLODMasksNaiveSquareRoot(benchmark::State& state)
{
    LODBenchWorld& world = BenchWorld();
    for (auto _ : state)
    {
        NaiveComputeLODMasks(world.manager, world.camera, world.masks.data(), world.fades.data());
        benchmark::DoNotOptimize(world.masks.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBenchGroupCount);
}
BENCHMARK(BM_ComputeLODMasksNaiveSquareRoot);
} // namespace
