// The 2D queries and the contact report, each against a bare baseline in the same run:
// Physics2DManager::Raycast across 5,000 box colliders against b2World::RayCast with a bare
// closest-hit callback on the same world; ReportContacts with 2,000 staying pairs against the same
// bookkeeping (collect, copy, mark staying, send to both sides) over a std::unordered_map keyed by
// the pair.
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/MessageIdentifier.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/ObjectModel/tests/Scene/SceneTestSupport.h"
#include "Runtime/Physics2DGlue/BoxCollider2D.h"
#include "Runtime/Physics2DGlue/Internal/CollisionListener2D.h"
#include "Runtime/Physics2DGlue/Physics2DManager.h"
#include "Runtime/Physics2DGlue/Physics2DSettings.h"
#include "Runtime/Physics2DGlue/Physics2DWorld.h"
#include "Runtime/Physics2DGlue/Rigidbody2D.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <limits>
#include <unordered_map>
#include <vector>

namespace
{
// Times three pairings over one shared world: the manager's ray query against two bare library
// rays, and the listener's contact report against the same work over a standard map. Every
// benchmark calls ContactsQueries() before it fetches the manager, the world or the listener,
// because the first call sets up the module and fills the scene. No benchmark steps the world, so
// the contacts being reported come from the steps run during setup. The map benchmark copies its
// records out of the listener's own map, which gives both reports the same pairs.
constexpr int kQueryColumns = 100;
constexpr int kQueryRows = 50;
constexpr int kStayingPairs = 2000;

// Builds the object by hand. The Transform has to be added before GetTransform() is used to set
// the position. Callers add their other components first and activate last.
GameObject& NewObject(const Vector3f& position)
{
    auto* gameObject =
        static_cast<GameObject*>(ProduceObject(GameObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    gameObject->Reset();
    gameObject->SetName("Piece");
    Object* transform = ProduceObject(Transform::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    transform->Reset();
    gameObject->AddComponentEntry(*static_cast<Component*>(transform));
    gameObject->GetTransform().SetLocalPosition(position);
    return *gameObject;
}

// The size is set before the box joins the object, and callers activate later, so the collider
// goes live with its final size.
BoxCollider2D& AddBox(GameObject& gameObject, const Vector2f& size)
{
    auto* box = static_cast<BoxCollider2D*>(ProduceObject(BoxCollider2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    box->Reset();
    box->SetSize(size);
    gameObject.AddComponentEntry(*box);
    return *box;
}

// The engine with a 2D world, made once for the program; the two scenes sit far apart.
struct ContactsQueriesWorld
{
    // The order matters: allocators and classes come before any object is produced, and the
    // settings and time managers are registered before the first collider is activated.
    ContactsQueriesWorld()
    {
        InitializeMainThreadAllocators();
        SceneTest::EnsureSceneClassesRegistered();
        CreatePhysics2DModule();
        InitPhysics2D();
        settings = static_cast<Physics2DSettings*>(
            Object::Produce(Physics2DSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        settings->Reset();
        SetManagerPtrByIndex(kManagerIndexPhysics2DSettings, settings);
        time = static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        time->Reset();
        SetManagerPtrByIndex(kManagerIndexTimeManager, time);
        // The query field: 5,000 boxes on the ground body.
        for (int i = 0; i < kQueryColumns * kQueryRows; ++i)
        {
            // Boxes one unit wide stand two units apart, so neighbours never touch. Index 4999
            // gives column 99 and row 49, at (198, 98).
            GameObject& gameObject = NewObject(Vector3f(float(i % kQueryColumns) * 2.0f, float(i / kQueryColumns) * 2.0f, 0.0f));
            AddBox(gameObject, Vector2f(1.0f, 1.0f));
            gameObject.Activate();
        }
        // The staying pairs: a box that never sleeps on a floor of its own, far below the field.
        for (int i = 0; i < kStayingPairs; ++i)
        {
            // Pairs are laid out 100 to a row, 4 units apart both ways. Index 1999 gives x = 396
            // and y = -1076, and a floor 2 units wide leaves a gap of 2 to the next one.
            const Vector3f base(float(i % 100) * 4.0f, -1000.0f - float(i / 100) * 4.0f, 0.0f);
            GameObject& floor = NewObject(base);
            AddBox(floor, Vector2f(2.0f, 1.0f));
            floor.Activate();
            // Both boxes are 1 unit high, so centres 1 unit apart put the faces exactly together
            // and the pair touches from the start.
            GameObject& box = NewObject(base + Vector3f(0.0f, 1.0f, 0.0f));
            auto* body = static_cast<Rigidbody2D*>(ProduceObject(Rigidbody2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
            body->Reset();
            // Box2D does not update a contact between a sleeping body and a static one, so staying
            // awake keeps every pair live.
            body->SetSleepingMode(Rigidbody2D::kNeverSleep);
            box.AddComponentEntry(*body);
            AddBox(box, Vector2f(1.0f, 1.0f));
            box.Activate();
        }
        // The contacts must exist before timing starts, since none of the loops below makes a
        // step.
        for (int i = 0; i < 3; ++i)
            GetPhysics2DManager()->FixedStep();
    }
    Physics2DSettings* settings = nullptr;
    TimeManager* time = nullptr;
};

// The static is built on the first call, inside whichever benchmark runs first but ahead of its
// timed loop.
ContactsQueriesWorld& ContactsQueries()
{
    static ContactsQueriesWorld world;
    return world;
}

void BM_Physics2DManagerRaycast(benchmark::State& state)
{
    ContactsQueries();
    Physics2DManager& manager = *GetPhysics2DManager();
    const float inf = std::numeric_limits<float>::infinity();
    // Each iteration moves to the next of the 50 rows, so consecutive rays do not cross the same
    // boxes.
    int row = 0;
    for (auto _ : state)
    {
        RaycastHit2D hit;
        const float y = float(row++ % kQueryRows) * 2.0f;
        // The ray runs through the centres of all 100 boxes in its row, yet there is room for one
        // hit only. The nearest face is at x = -0.5, 4.5 units from the start.
        benchmark::DoNotOptimize(
            manager.Raycast(Vector2f(-5.0f, y), Vector2f(1.0f, 0.0f), 300.0f, -1, -inf, inf, &hit, 1));
    }
}
BENCHMARK(BM_Physics2DManagerRaycast)->Unit(benchmark::kMicrosecond);

struct ClosestHit : b2RayCastCallback
{
    float ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2&, float fraction) override
    {
        hit = fixture;
        // Returning the fraction cuts the ray at this hit, so Box2D afterwards reports only nearer
        // fixtures and the last one stored is the closest. After a hit at x = 99.5 (fraction
        // 0.348) the box at x = -0.5 (0.015) can still be reported, but nothing farther.
        return fraction;
    }
    b2Fixture* hit = nullptr;
};

void BM_Box2DWorldRayCastBare(benchmark::State& state)
{
    ContactsQueries();
    b2World& world = *GetWorld();
    int row = 0;
    for (auto _ : state)
    {
        ClosestHit callback;
        const float y = float(row++ % kQueryRows) * 2.0f;
        // The end point is -5 + 300 = 295, which makes this the same segment as the manager's ray.
        world.RayCast(&callback, b2Vec2(-5.0f, y), b2Vec2(295.0f, y));
        benchmark::DoNotOptimize(callback.hit);
    }
}
BENCHMARK(BM_Box2DWorldRayCastBare)->Unit(benchmark::kMicrosecond);

// The same ray told every fixture along it, as the engine's query asks the library.
struct EveryHit : b2RayCastCallback
{
    float ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2&, float) override
    {
        last = fixture;
        ++count;
        // Returning 1 leaves the ray at full length, so all 100 boxes of the row are reported, in
        // no promised order. The last one stored is therefore not necessarily the farthest.
        return 1.0f;
    }
    b2Fixture* last = nullptr;
    int count = 0;
};

void BM_Box2DWorldRayCastBareWholeRay(benchmark::State& state)
{
    ContactsQueries();
    b2World& world = *GetWorld();
    int row = 0;
    for (auto _ : state)
    {
        EveryHit callback;
        const float y = float(row++ % kQueryRows) * 2.0f;
        world.RayCast(&callback, b2Vec2(-5.0f, y), b2Vec2(295.0f, y));
        benchmark::DoNotOptimize(callback.count);
    }
}
BENCHMARK(BM_Box2DWorldRayCastBareWholeRay)->Unit(benchmark::kMicrosecond);

void BM_ReportContactsStayingPairs(benchmark::State& state)
{
    ContactsQueries();
    CollisionListener2D& listener = GetCollisionListener2D();
    for (auto _ : state)
        listener.ReportContacts();
    // The pair count is read from the listener's map after the loop, so the rate is per pair
    // actually held and not per pair planned.
    state.SetItemsProcessed(state.iterations() * int64_t(listener.GetMap().GetCount()));
}
BENCHMARK(BM_ReportContactsStayingPairs)->Unit(benchmark::kMicrosecond);

// Shifting the second hash makes the order of the pair count. Where a pointer hashes to its
// address, (8, 16) gives 8 ^ 32 = 40 while (16, 8) gives 16 ^ 16 = 0.
struct PairHash
{
    size_t operator()(const ColliderPair2D& p) const
    {
        return std::hash<const void*>()(p.first) ^ (std::hash<const void*>()(p.second) << 1);
    }
};

void BM_UnorderedMapStayingPairs(benchmark::State& state)
{
    ContactsQueries();
    // The same records, kept in the standard map.
    std::unordered_map<ColliderPair2D, ContactRecord2D, PairHash> map;
    ContactMap2D& source = GetCollisionListener2D().GetMap();
    for (size_t i = 0; i < source.GetBucketCount(); ++i)
        if (source.IsUsed(i))
            map.emplace(source.At(i).key, source.At(i).record);
    std::vector<ContactRecord2D> pending;
    for (auto _ : state)
    {
        // Clearing keeps the capacity, so the vector stops allocating once it has held all pairs.
        pending.clear();
        for (auto& [key, record] : map)
        {
            record.enterReported = 1;
            // The copy is taken before the state changes, so it carries the state the record had
            // until now. Sending starts only after this loop, when no further push_back can move
            // the copies.
            pending.push_back(record);
            record.state = kContactStaying;
        }
        for (ContactRecord2D& copy : pending)
        {
            MessageData data;
            data.type = kMessageParameterCollision2D;
            // The message carries the address of the copy, which holds only until the vector is
            // cleared in the next iteration.
            data.data = reinterpret_cast<intptr_t>(&copy);
            // One copy serves both sides, so the flag must be set before A's messages and cleared
            // before B's.
            copy.flipped = 1;
            if (copy.rigidbodyA != nullptr)
                copy.rigidbodyA->SendMessage(kOnCollisionStay2D, data);
            // The collider is told separately only if it has no body or its body is on another
            // object. Here the floor's collider gets one message and the box's body gets the
            // other, two per pair.
            if (copy.rigidbodyA == nullptr || copy.colliderA->GetGameObjectPtr() != copy.rigidbodyA->GetGameObjectPtr())
                copy.colliderA->SendMessage(kOnCollisionStay2D, data);
            copy.flipped = 0;
            if (copy.rigidbodyB != nullptr)
                copy.rigidbodyB->SendMessage(kOnCollisionStay2D, data);
            if (copy.rigidbodyB == nullptr || copy.colliderB->GetGameObjectPtr() != copy.rigidbodyB->GetGameObjectPtr())
                copy.colliderB->SendMessage(kOnCollisionStay2D, data);
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(map.size()));
}
BENCHMARK(BM_UnorderedMapStayingPairs)->Unit(benchmark::kMicrosecond);
} // namespace
