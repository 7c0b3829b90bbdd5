// 10,000 rays against 2,000 static box colliders: through PhysicsManager::Raycast (filter,
// conversion, the kit's per-shape tests) against Bullet's own ray test on the same boxes in a
// world of its own (its stock broadphase); and a batch of 1,000 particle segments through
// CastSegments against one manager raycast per segment.

#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/Physics3DGlue/BoxCollider.h"
#include "Runtime/Physics3DGlue/PhysicsManager.h"
#include "Runtime/Physics3DGlue/PhysicsQueries.h"
#include "Runtime/Physics3DGlue/bench/PhysicsBenchEngine.h"
#include "Runtime/PlatformServices/Math/Plane.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
// Times ray queries over one lattice of boxes in paired benchmarks: whole rays through the manager
// against Bullet, and batched segments against single raycasts. QueryBenchWorld builds the engine
// scene and takes it down at scope end, while the Bullet run places its own objects at the same
// lattice positions. Seeded generators give both halves of a pair equal input within one build, so
// hit counters can be compared as well as times. World and input are made before each timed loop,
// which leaves the queries and their own conversions inside it.
constexpr int kQueryShapes = 2000;
constexpr int kQueryRays = 10000;
constexpr int kQuerySegments = 1000;
constexpr float kQueryRayLength = 60.0f;

// A 20 x 10 x 10 lattice, 4 m apart, boxes of 1 m.
Vector3f QueryShapePosition(int i)
{
    // The index splits as x + 20 * y + 200 * z: i = 1234 gives 14, 1 and 6, so the box sits at
    // (56, 4, 24), and the last one, 1999, at (76, 36, 36).
    return Vector3f(4.0f * float(i % 20), 4.0f * float((i / 20) % 10), 4.0f * float(i / 200));
}

struct QueryRayInput
{
    Vector3f origin;
    Vector3f direction;
};

std::vector<QueryRayInput> QueryRays(int count, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> x(-5.0f, 80.0f), y(-5.0f, 40.0f), z(-5.0f, 40.0f), d(-1.0f, 1.0f);
    std::vector<QueryRayInput> rays;
    while (int(rays.size()) < count)
    {
        Vector3f dir(d(random), d(random), d(random));
        const float length = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
        // Very short vectors are drawn again, since dividing by a length near zero gives no usable
        // direction. The loop counts accepted rays, so rejected draws do not shrink the result.
        if (length < 0.1f)
            continue;
        rays.push_back({Vector3f(x(random), y(random), z(random)), dir / length});
    }
    return rays;
}

// The engine world: the kit started, a manager, the box colliders.
class QueryBenchWorld
{
public:
    QueryBenchWorld()
    {
        EnsurePhysicsBenchEngine();
        PhysicsManager::InitializePhysics();
        manager = static_cast<PhysicsManager*>(
            Object::Produce(PhysicsManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // The manager is registered before the first collider is added. The slot is global, so two
        // of these worlds must not be alive at once.
        SetManagerPtrByIndex(kManagerIndexPhysicsManager, manager);
        for (int i = 0; i < kQueryShapes; ++i)
        {
            GameObject* gameObject = CreateGameObject("Box", 1, 0, "Transform", nullptr);
            gameObject->GetTransform().SetPosition(QueryShapePosition(i));
            // No size is set, so the collider's default has to match Bullet's half extents of 0.5
            // or the two runs would query different boxes.
            AddComponentChecked(*gameObject, BoxCollider::kClassID, nullptr, nullptr, nullptr);
            made.push_back(gameObject);
        }
    }
    ~QueryBenchWorld()
    {
        // Undoes the constructor in reverse: objects go while the manager is still registered, the
        // slot is cleared before the manager is destroyed, and physics shuts down last.
        for (GameObject* gameObject : made)
            DestroyObjectChecked(gameObject, false);
        SetManagerPtrByIndex(kManagerIndexPhysicsManager, nullptr);
        DestroySingleObject(manager);
        PhysicsManager::CleanupPhysics();
    }
    PhysicsManager* manager = nullptr;
    std::vector<GameObject*> made;
};

void BM_RaycastThroughManager(benchmark::State& state)
{
    QueryBenchWorld world;
    const std::vector<QueryRayInput> rays = QueryRays(kQueryRays, 7);
    int hits = 0;
    for (auto _ : state)
    {
        // Reset on each pass, so the counter reports the hits of one pass instead of a sum that
        // grows with the iteration count.
        hits = 0;
        for (const QueryRayInput& r : rays)
        {
            RaycastHit hit;
            hits += world.manager->Raycast(Ray{r.origin, r.direction}, kQueryRayLength, hit, 0xFFFFFFFFu) ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
}
BENCHMARK(BM_RaycastThroughManager)->Unit(benchmark::kMillisecond);

void BM_RaycastOnBullet(benchmark::State& state)
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    btBoxShape box(btVector3(0.5f, 0.5f, 0.5f));
    // Declared after the world, so these are freed first while the world holds raw pointers to
    // them; the removal loop at the end has to run before that.
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    for (int i = 0; i < kQueryShapes; ++i)
    {
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(&box);
        const Vector3f p = QueryShapePosition(i);
        object->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
        world.addCollisionObject(object.get());
        objects.push_back(std::move(object));
    }
    world.updateAabbs();
    const std::vector<QueryRayInput> rays = QueryRays(kQueryRays, 7);
    int hits = 0;
    for (auto _ : state)
    {
        hits = 0;
        for (const QueryRayInput& r : rays)
        {
            const btVector3 from(r.origin.x, r.origin.y, r.origin.z);
            const btVector3 to = from + btVector3(r.direction.x, r.direction.y, r.direction.z) * kQueryRayLength;
            // Needs to be new for each ray: it keeps the closest hit fraction so far, and a
            // carried-over one would hide farther hits of the next ray.
            btCollisionWorld::ClosestRayResultCallback callback(from, to);
            world.rayTest(from, to, callback);
            hits += callback.hasHit() ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
    // Bullet counts a ray that starts inside a box as a hit; the manager does not see that box.
    int inside = 0;
    // Untimed. An origin of (4.3, 0.2, 7.8) lies inside box 401 at (4, 0, 8), as its offsets are
    // 0.3, 0.2 and -0.2. The break counts a ray once at most.
    for (const QueryRayInput& r : rays)
        for (int i = 0; i < kQueryShapes; ++i)
        {
            const Vector3f d = r.origin - QueryShapePosition(i);
            if (std::fabs(d.x) <= 0.5f && std::fabs(d.y) <= 0.5f && std::fabs(d.z) <= 0.5f)
            {
                ++inside;
                break;
            }
        }
    state.counters["startInside"] = inside;
    for (auto& object : objects)
        world.removeCollisionObject(object.get());
}
BENCHMARK(BM_RaycastOnBullet)->Unit(benchmark::kMillisecond);

// Particles in one corner of the lattice moving 0.5 m in a step.
dynamic_array<SegmentCast> QuerySegments()
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> p(0.0f, 12.0f), d(-0.5f, 0.5f);
    dynamic_array<SegmentCast> segments;
    for (int i = 0; i < kQuerySegments; ++i)
    {
        const Vector3f start(p(random), p(random), p(random));
        segments.push_back(SegmentCast{0, start, start + Vector3f(d(random), d(random), d(random))});
    }
    return segments;
}

void BM_CastSegmentsBatch(benchmark::State& state)
{
    QueryBenchWorld world;
    const dynamic_array<SegmentCast> segments = QuerySegments();
    // One slot per segment, because CastSegments gets a bare pointer and even a hit on each
    // segment must fit.
    std::vector<SegmentCastHit> out(segments.size());
    PhysXRaycast raycast;
    uint32_t hits = 0;
    for (auto _ : state)
    {
        hits = raycast.CastSegments(segments, out.data(), 0xFFFFFFFFu, false);
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
}
BENCHMARK(BM_CastSegmentsBatch)->Unit(benchmark::kMicrosecond);

void BM_CastSegmentsOneRaycastEach(benchmark::State& state)
{
    QueryBenchWorld world;
    const dynamic_array<SegmentCast> segments = QuerySegments();
    int hits = 0;
    for (auto _ : state)
    {
        hits = 0;
        for (const SegmentCast& s : segments)
        {
            const Vector3f delta = s.m_End - s.m_Start;
            const float length = std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);
            // QuerySegments does not filter lengths, so a segment of almost no length is skipped
            // here before the division by it.
            if (length <= 1e-6f)
                continue;
            RaycastHit hit;
            hits += world.manager->Raycast(Ray{s.m_Start, delta / length}, length, hit, 0xFFFFFFFFu) ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
}
BENCHMARK(BM_CastSegmentsOneRaycastEach)->Unit(benchmark::kMicrosecond);
} // namespace
