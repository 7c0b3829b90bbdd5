// World collision of 2,000 particles over 500 static boxes, one frame: quality 1 (a budget of
// 100 rays and the plane cache) against quality 0 (one ray per particle). The boxes answer
// through a stand-in of the physics batch query that tests each segment against every box, so
// the cost of a ray grows with the scene as the real query's does.
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/RaycastInterface.h"
#include "Runtime/ParticleSystems/Modules/CollisionModule.h"
#include "Runtime/ParticleSystems/ParticleBuffer.h"
#include "Runtime/ParticleSystems/ParticleSystemRuntime.h"
#include "Runtime/ParticleSystems/ParticleSystemSettings.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace
{
// Laid out by CollisionFrame as 40 rows of 50, over boxes in 20 rows of 25.
constexpr int kCollisionParticles = 2000;
constexpr int kColliders = 500;

class BoxField : public IRaycast
{
public:
    BoxField()
    {
        for (int i = 0; i < kColliders; ++i)
        {
            // Centres are 2 apart and boxes 1.8 wide, leaving gaps of 0.2. Each row sits 0.01
            // lower than the one before, so the tops go from 0 down to -0.19.
            const Vector3f centre(float(i % 25) * 2.0f - 25.0f, -0.5f - float(i / 25) * 0.01f, float(i / 25) * 2.0f - 20.0f);
            m_Min.push_back(centre - Vector3f(0.9f, 0.5f, 0.9f));
            m_Max.push_back(centre + Vector3f(0.9f, 0.5f, 0.9f));
        }
    }
    // Clips each segment against the three pairs of box planes and keeps the nearest entry. The
    // two unnamed arguments are ignored, and out needs room for one hit per segment.
    uint32_t CastSegments(const dynamic_array<SegmentCast>& segments, SegmentCastHit* out, uint32_t, bool) override
    {
        uint32_t count = 0;
        for (size_t i = 0; i < segments.size(); ++i)
        {
            const Vector3f a = segments[i].m_Start;
            const Vector3f d = segments[i].m_End - a;
            // Entry fractions lie within 0..1, so 2 lets the first box hit win.
            float best = 2.0f;
            int hitBox = -1;
            for (int b = 0; b < kColliders; ++b)
            {
                // Starting from 0..1 limits the test to the segment itself; a start inside a box
                // gives a hit at fraction 0.
                float t0 = 0.0f;
                float t1 = 1.0f;
                bool miss = false;
                for (int k = 0; k < 3 && !miss; ++k)
                {
                    // A segment parallel to these planes would divide by zero, so it only has to
                    // start between them.
                    if (d[k] == 0.0f)
                    {
                        miss = a[k] < m_Min[size_t(b)][k] || a[k] > m_Max[size_t(b)][k];
                        continue;
                    }
                    float u0 = (m_Min[size_t(b)][k] - a[k]) / d[k];
                    float u1 = (m_Max[size_t(b)][k] - a[k]) / d[k];
                    // Travel in the negative direction meets the max plane first.
                    if (u0 > u1)
                        std::swap(u0, u1);
                    t0 = std::max(t0, u0);
                    t1 = std::min(t1, u1);
                    miss = t0 > t1;
                }
                if (!miss && t0 < best)
                {
                    best = t0;
                    hitBox = b;
                }
            }
            if (hitBox >= 0)
                out[count++] = SegmentCastHit{int32_t(i), a + d * best, Vector3f(0, 1, 0), hitBox + 1, hitBox + 1};
        }
        return count;
    }
    // The remaining queries report nothing, as this scene answers segment batches alone.
    bool Raycast(const Ray&, float, uint32_t, RaycastHit&) override { return false; }
    void RaycastAll(const Ray&, float, uint32_t, dynamic_array<RaycastHit>&) override {}
    GameObject* GetHitGameObject(const RaycastHit&) override { return nullptr; }

private:
    std::vector<Vector3f> m_Min;
    std::vector<Vector3f> m_Max;
};

// Removes particle i by shrinking the live range by one: the last live index goes to MoveParticle
// along with i, then falls outside the count. The store keeps its size.
void Kill(void*, ParticleBuffer& store, size_t i, size_t& count)
{
    store.MoveParticle(i, count - 1);
    --count;
}

void CollisionFrame(benchmark::State& state, int quality)
{
    BoxField field;
    // The registered pointer refers to a local, so it is cleared again before the function
    // returns.
    SetPhysicsRaycastInterface(&field);
    CollisionModule module;
    module.enabled = true;
    module.type = CollisionModule::kTypeWorld;
    module.quality = quality;
    ParticleSystemSettings settings;
    ParticleSystemRuntime runtime;
    ParticleBuffer store;
    store.Resize(kCollisionParticles);
    for (int i = 0; i < kCollisionParticles; ++i)
    {
        store.position[size_t(i)] = Vector3f(float(i % 50) - 25.0f, 0.2f, float(i / 50) - 20.0f);
        store.velocity[size_t(i)] = Vector3f(0.0f, -1.0f, 0.0f);
        store.animatedVelocity[size_t(i)] = Vector3f::zero;
        // With 100 s to live, no particle expires of age in a frame of 0.02 s.
        store.lifetime[size_t(i)] = store.startLifetime[size_t(i)] = 100.0f;
    }
    const ParticleBuffer start = store;
    for (auto _ : state)
    {
        // Set before every update, so no iteration starts with what the last one left of the
        // budget.
        runtime.raycastBudget = quality == 0 ? kCollisionParticles : 100;
        module.Update(settings, runtime, store, 0, 0.02f, ParticleKiller{&Kill, nullptr});
        state.PauseTiming();
        // Every iteration starts from the same particles; the copy back is not timed.
        store = start;
        state.ResumeTiming();
    }
    SetPhysicsRaycastInterface(nullptr);
}

void BM_WorldCollisionQualityHigh(benchmark::State& state)
{
    // The lower quality number is the more thorough setting: 0 allows 2,000 rays, 1 only 100.
    CollisionFrame(state, 0);
}
BENCHMARK(BM_WorldCollisionQualityHigh)->Unit(benchmark::kMicrosecond);

void BM_WorldCollisionQualityMedium(benchmark::State& state)
{
    CollisionFrame(state, 1);
}
BENCHMARK(BM_WorldCollisionQualityMedium)->Unit(benchmark::kMicrosecond);
} // namespace
