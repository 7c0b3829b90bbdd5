// One 2D fixed step through the manager (previous poses of the interpolated half, the world step,
// the write-back of 2,000 awake bodies in four depth levels, the interpolation list) against
// b2World::Step alone on the same world, in the same run: the ratio of the two is the manager's
// overhead.
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/ObjectModel/tests/Scene/SceneTestSupport.h"
#include "Runtime/Physics2DGlue/Physics2DManager.h"
#include "Runtime/Physics2DGlue/Physics2DSettings.h"
#include "Runtime/Physics2DGlue/Physics2DWorld.h"
#include "Runtime/Physics2DGlue/Rigidbody2D.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <vector>

namespace
{
// Builds 500 parent-child chains of four bodies each and times the same world stepped by the
// manager and by the library alone. The bodies have no colliders, so no contacts form, and the
// work is moving the bodies plus, for the manager, carrying their poses back through the
// hierarchy. Both benchmarks call World() first and go on from the poses the previous one left.
constexpr int kChains = 500;
constexpr int kDepth = 4;

// Objects stand 50 to a row, 3 units apart, so index 499 lands at (147, 27).
GameObject& NewGameObject(int index)
{
    auto* gameObject =
        static_cast<GameObject*>(ProduceObject(GameObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    gameObject->Reset();
    gameObject->SetName("Body");
    Object* transform = ProduceObject(Transform::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    transform->Reset();
    gameObject->AddComponentEntry(*static_cast<Component*>(transform));
    gameObject->GetTransform().SetLocalPosition(Vector3f(float(index % 50) * 3.0f, float(index / 50) * 3.0f, 0.0f));
    return *gameObject;
}

// The world of the benchmark, made once for the program.
struct BenchWorld
{
    BenchWorld()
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
        for (int chain = 0; chain < kChains; ++chain)
        {
            GameObject* parent = nullptr;
            GameObject* root = nullptr;
            for (int level = 0; level < kDepth; ++level)
            {
                // Each level starts at the grid place of its chain. For children this is replaced
                // below, once they have a parent.
                GameObject& gameObject = NewGameObject(chain);
                if (parent != nullptr)
                {
                    // The link is made by hand and has two halves, the child's father and the
                    // parent's child list. Both are needed for the hierarchy to be walkable
                    // upwards and downwards.
                    gameObject.GetTransform().SetFatherInternal(&parent->GetTransform());
                    parent->GetTransform().GetChildrenInternal().push_back(&gameObject.GetTransform());
                    // Set after linking, so it counts from the parent: level 3 ends up 1.5 above
                    // the root.
                    gameObject.GetTransform().SetLocalPosition(Vector3f(0.0f, 0.5f, 0.0f));
                }
                auto* body = static_cast<Rigidbody2D*>(
                    ProduceObject(Rigidbody2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
                body->Reset();
                // Keeps all 2,000 bodies awake, so every step has the same number to move and
                // write back.
                body->SetSleepingMode(Rigidbody2D::kNeverSleep);
                // Levels 0 and 2 interpolate and levels 1 and 3 do not, which gives 1,000 of each.
                body->SetInterpolation(level % 2 == 0 ? Rigidbody2D::kInterpolate : Rigidbody2D::kInterpolateNone);
                gameObject.AddComponentEntry(*body);
                root = root != nullptr ? root : &gameObject;
                parent = &gameObject;
            }
            // Only the root is activated, and only when the chain is complete, so the levels below
            // it rely on activation passing down.
            root->Activate();
        }
    }
    Physics2DSettings* settings = nullptr;
    TimeManager* time = nullptr;
};

// Built on the first call, ahead of the timed loop of the benchmark that makes it.
BenchWorld& World()
{
    static BenchWorld world;
    return world;
}

void BM_Physics2DManagerFixedStep(benchmark::State& state)
{
    World();
    Physics2DManager& manager = *GetPhysics2DManager();
    for (auto _ : state)
        manager.FixedStep();
    // One item is one body in one step, 500 * 4 = 2,000 per iteration.
    state.SetItemsProcessed(state.iterations() * kChains * kDepth);
}
BENCHMARK(BM_Physics2DManagerFixedStep)->Unit(benchmark::kMicrosecond);

void BM_Box2DWorldStepAlone(benchmark::State& state)
{
    World();
    b2World& world = *GetWorld();
    // Stepping the library directly moves its bodies without writing the poses back to the
    // Transforms. That missing work is what the comparison measures.
    for (auto _ : state)
        world.Step(0.02f, 8, 3);
    state.SetItemsProcessed(state.iterations() * kChains * kDepth);
}
BENCHMARK(BM_Box2DWorldStepAlone)->Unit(benchmark::kMicrosecond);
} // namespace
