// The legacy family's two hot paths against their floors: the renderer's 16,250 billboards (the
// vertices Render writes, 2,340,000 bytes; unturned and turned) against a copy of as many bytes, and one frame of 50
// emitters of 300 particles with animators against the same arithmetic in a plain loop.
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/tests/Scene/SceneTestSupport.h"
#include "Runtime/ParticleSystems/Legacy/EllipsoidParticleEmitter.h"
#include "Runtime/ParticleSystems/Legacy/ParticleAnimator.h"
#include "Runtime/ParticleSystems/Legacy/ParticleRenderer.h"
#include "Runtime/ParticleSystems/MinMaxGradient.h"
#include "Runtime/ParticleSystems/ParticleRandom.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Four vertices each make 65,000 vertices, which at 36 bytes apiece give the byte count above.
constexpr size_t kRenderedParticles = 16250;
constexpr size_t kEmitters = 50;
constexpr size_t kParticlesPerEmitter = 300;
constexpr float kFrame = 1.0f / 60.0f;

// T::kClassID picks the class to add and the cast relies on it naming T itself. The benches keep
// plain references to the components and destroy only the game object.
template <class T> T& AddLegacyComponent(GameObject& gameObject)
{
    std::string error;
    return *static_cast<T*>(AddComponentChecked(gameObject, T::kClassID, nullptr, nullptr, &error));
}

GameObject& MakeLegacyObject(const char* name)
{
    // Classes have to be registered before an object of them can be created, so each call ensures
    // it first.
    SceneTest::EnsureSceneClassesRegistered();
    return *CreateGameObject(name, 1, 0, "Transform", nullptr);
}

// Replaces the array's contents with n particles drawn from the seed. The same seed gives the same
// particles, which lets separate benchmarks work on equal data.
void FillParticles(ParticleArray& particles, size_t n, uint32_t seed)
{
    ParticleRandom random(seed);
    particles.resize_uninitialized(0);
    for (size_t i = 0; i < n; ++i)
    {
        Particle p{};
        p.position = Vector3f(random.NextFloat() * 20 - 10, random.NextFloat() * 20 - 10, -5 - random.NextFloat() * 50);
        p.velocity = Vector3f(0, 1, 0);
        p.size = 0.5f + random.NextFloat();
        p.rotation = random.NextFloat() * 6.0f;
        // At 1e9 neighbouring floats are 64 apart, so taking a sixtieth of a second off leaves the
        // energy unchanged. No particle runs out however many iterations are run, and the energy
        // ratio stays at one half.
        p.energy = 1e9f;
        p.startEnergy = 2e9f;
        p.color = ColorRGBA32(255, 200, 100, 255);
        particles.push_back(p);
    }
}

// state.range(0): 1 gives every particle a rotation (a turned quad each), 0 none.
void BM_LegacyRenderBillboards(benchmark::State& state)
{
    GameObject& gameObject = MakeLegacyObject("Bench Billboards");
    auto& emitter = AddLegacyComponent<EllipsoidParticleEmitter>(gameObject);
    auto& renderer = AddLegacyComponent<ParticleRenderer>(gameObject);
    // With emission off the particle count stays at what FillParticles put in.
    emitter.m_Emit = false;
    FillParticles(emitter.GetParticles(), kRenderedParticles, 7);
    // The particles are drawn with rotations first and cleared afterwards, so both arguments see
    // the same positions and sizes and differ in rotation alone.
    if (state.range(0) == 0)
        for (Particle& p : emitter.GetParticles())
            p.rotation = 0.0f;
    LegacyParticleCamera camera;
    camera.valid = true;
    camera.farPlaneWidth = 100.0f;
    camera.farClip = 100.0f;
    // Allocated once before the loop, so the timing covers writing the vertices and not getting
    // the memory.
    std::vector<LegacyParticleVertex> out(4 * kRenderedParticles);
    for (auto _ : state)
    {
        renderer.BuildVertices(emitter, Matrix4x4f::identity, camera, out.data());
        // Together these two calls make the compiler treat the vertices as read, so the writes
        // can't be dropped.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size() * sizeof(LegacyParticleVertex)));
    // The library may call this function several times to settle its iteration count, so each call
    // removes the object it made.
    DestroyObjectChecked(&gameObject, false);
}
BENCHMARK(BM_LegacyRenderBillboards)->Arg(0)->Arg(1);

void BM_LegacyBillboardBytesMemcpy(benchmark::State& state)
{
    // The same size expression as the renderer's output, so a change to the vertex type moves both
    // benchmarks together.
    const size_t bytes = 4 * kRenderedParticles * sizeof(LegacyParticleVertex);
    // Constructing the vectors writes both blocks, which keeps the first touch of their memory out
    // of the timing.
    std::vector<uint8_t> source(bytes, 0x5A);
    std::vector<uint8_t> destination(bytes);
    for (auto _ : state)
    {
        std::memcpy(destination.data(), source.data(), bytes);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_LegacyBillboardBytesMemcpy);

void BM_LegacyStepEmittersWithAnimators(benchmark::State& state)
{
    // The emitters are what the timed loop walks; the objects are kept only to be destroyed at the
    // end.
    std::vector<GameObject*> objects;
    std::vector<ParticleEmitter*> emitters;
    for (size_t e = 0; e < kEmitters; ++e)
    {
        GameObject& gameObject = MakeLegacyObject("Bench Emitter");
        auto& emitter = AddLegacyComponent<EllipsoidParticleEmitter>(gameObject);
        auto& animator = AddLegacyComponent<ParticleAnimator>(gameObject);
        // These settings are mirrored by constants in BM_LegacyPlainAnimatorLoop: 0.9 damping, a
        // force of -1 along y, random force 1 on each axis and growth 0.1, written there as 1.1.
        // Change them in both places or the comparison loses its meaning.
        animator.m_Damping = 0.9f;
        animator.m_Force = Vector3f(0, -1, 0);
        animator.m_RndForce = Vector3f(1, 1, 1);
        animator.m_SizeGrow = 0.1f;
        emitter.m_Emit = false;
        // Seeds 1 to 50, the same as in the plain loop, so both start from equal particles.
        FillParticles(emitter.GetParticles(), kParticlesPerEmitter, uint32_t(e + 1));
        objects.push_back(&gameObject);
        emitters.push_back(&emitter);
    }
    for (auto _ : state)
    {
        // StepAll's walk, at a fixed frame.
        for (ParticleEmitter* emitter : emitters)
            ParticleEmitter::Step(*emitter, kFrame);
        benchmark::ClobberMemory();
    }
    // One iteration counts as 50 * 300 = 15,000 particles, in both this benchmark and the plain
    // loop, so their items per second compare directly.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kEmitters * kParticlesPerEmitter));
    for (GameObject* gameObject : objects)
        DestroyObjectChecked(gameObject, false);
}
BENCHMARK(BM_LegacyStepEmittersWithAnimators);

// The animator's arithmetic over plain arrays: ageing, the colour keys, three draws, damping,
// force, spin, moving, growing, bounds and turning.
void BM_LegacyPlainAnimatorLoop(benchmark::State& state)
{
    std::vector<std::vector<Particle>> arrays(kEmitters);
    for (size_t e = 0; e < kEmitters; ++e)
    {
        // FillParticles takes a ParticleArray, so the particles are made in one and copied into a
        // plain vector before timing starts.
        ParticleArray particles;
        FillParticles(particles, kParticlesPerEmitter, uint32_t(e + 1));
        arrays[e].assign(particles.begin(), particles.end());
    }
    ColorRGBA32 keys[5];
    // Equal keys make the blended colour constant, but the blend is still computed for every
    // particle.
    for (ColorRGBA32& key : keys)
        key = ColorRGBA32(255, 255, 255, 128);
    ParticleRandom random(2);
    for (auto _ : state)
    {
        for (std::vector<Particle>& particles : arrays)
        {
            // Powers are taken once per array and not per particle. 0.9 to the power 1/60 is about
            // 0.99825, which multiplies back to 0.9 over 60 frames.
            const float damping = std::pow(0.9f, kFrame);
            const float grow = std::pow(1.1f, kFrame);
            const Vector3f force = Vector3f(0, -1, 0) * kFrame;
            const Vector3f bounds = Vector3f(1, 1, 1) * kFrame;
            const Vector3f axis(0, 0, 0);
            Vector3f lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
            for (Particle& p : particles)
            {
                p.energy -= kFrame;
                // Maps the remaining energy to 0..4 across the five keys, with a fresh particle at
                // the top. Here the ratio is 0.5, so t is 2, k is 2 and the blend starts at
                // keys[2] with a weight of 0.
                float t = 4.0f * p.energy / p.startEnergy;
                // The cap keeps k at 3 or less, so keys[3 - k] never goes below index 0. Written
                // this way round, a NaN also ends up at the cap.
                t = t <= 3.99999f ? t : 3.99999f;
                const int k = int(t);
                p.color = Lerp8(keys[4 - k], keys[3 - k], uint32_t((t - float(k)) * 255.0f + 0.5f));
                // Separate initializers fix the order of the draws as x, y, z.
                const float rx = random.NextFloat(), ry = random.NextFloat(), rz = random.NextFloat();
                // 1 - 2r turns a draw of 0..1 into 1..-1, so the random force pushes both ways
                // equally.
                const Vector3f v1 = p.velocity * damping + force +
                                    Vector3f(bounds.x * (1 - 2 * rx), bounds.y * (1 - 2 * ry), bounds.z * (1 - 2 * rz));
                // The axis is zero, so the cross product adds nothing to the result; it stands for
                // the cost of the spin step.
                const Vector3f v2 = v1 + Cross(axis, v1);
                p.velocity = v2;
                // Moves by the velocity just computed, not the one the frame began with.
                p.position += v2 * kFrame;
                p.size *= grow;
                lo = Vector3f(std::min(lo.x, p.position.x), std::min(lo.y, p.position.y), std::min(lo.z, p.position.z));
                hi = Vector3f(std::max(hi.x, p.position.x), std::max(hi.y, p.position.y), std::max(hi.z, p.position.z));
                p.rotation += p.angularVelocity * kFrame;
            }
            // The bounds are used nowhere else, so without this the compiler could remove the min
            // and max work.
            benchmark::DoNotOptimize(lo);
            benchmark::DoNotOptimize(hi);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kEmitters * kParticlesPerEmitter));
}
BENCHMARK(BM_LegacyPlainAnimatorLoop);
} // namespace
