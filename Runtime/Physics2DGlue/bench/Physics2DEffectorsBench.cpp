// One 2D fixed step with an area effector holding 1,000 contacts and a surface effector holding
// 200, through the manager (the effectors, the world step, the write-back), against
// b2World::Step alone on the same world with the effectors disabled, in the same run: the ratio
// of the two is what the effectors and the manager add.
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/ObjectModel/tests/Scene/SceneTestSupport.h"
#include "Runtime/Physics2DGlue/BoxCollider2D.h"
#include "Runtime/Physics2DGlue/Effectors2D.h"
#include "Runtime/Physics2DGlue/Physics2DManager.h"
#include "Runtime/Physics2DGlue/Physics2DSettings.h"
#include "Runtime/Physics2DGlue/Physics2DWorld.h"
#include "Runtime/Physics2DGlue/Rigidbody2D.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cstdio>

namespace
{
// Times a fixed step over one static world in three ways: the manager with both effectors on, the
// library alone, and the manager with both effectors off. The world holds a trigger area around a
// grid of weightless bodies and, far below it, a solid belt with boxes resting on it. All three
// benchmarks share these bodies and leave them where the last step put them. Each one therefore
// sets the enabled state of both effectors itself before its loop and relies on nothing left by
// another.
constexpr int kAreaBodies = 1000;
constexpr int kSurfaceBodies = 200;

// The class id picks what is produced and the cast to T is unchecked, so the two must name the
// same class.
template <class T> T& AddBenchComponent(GameObject& gameObject, int classID)
{
    auto* component = static_cast<T*>(ProduceObject(classID, 0, kMemBaseObject, kCreateObjectDefault));
    component->Reset();
    gameObject.AddComponentEntry(*component);
    return *component;
}

// The Transform is added first, because the position is set through it.
GameObject& NewEffectorBenchObject(const Vector3f& position)
{
    auto* gameObject =
        static_cast<GameObject*>(ProduceObject(GameObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    gameObject->Reset();
    gameObject->SetName("Body");
    AddBenchComponent<Transform>(*gameObject, Transform::kClassID);
    gameObject->GetTransform().SetLocalPosition(position);
    return *gameObject;
}

// A weightless-or-falling box body that never sleeps.
void NewEffectorBenchBody(const Vector3f& position, float gravityScale)
{
    GameObject& gameObject = NewEffectorBenchObject(position);
    auto& body = AddBenchComponent<Rigidbody2D>(gameObject, Rigidbody2D::kClassID);
    body.SetSleepingMode(Rigidbody2D::kNeverSleep);
    body.SetGravityScale(gravityScale);
    AddBenchComponent<BoxCollider2D>(gameObject, BoxCollider2D::kClassID).SetSize(Vector2f(0.5f, 0.5f));
    // Activation comes last, so body and collider go live together with their final settings.
    gameObject.Activate();
}

// Effector and collider share one object, and the collider is marked as used by the effector
// before activation. A trigger lets bodies pass inside, as the area needs, while a solid box
// carries them, as the belt needs.
template <class E> E& NewEffector(const Vector3f& position, const Vector2f& size, bool trigger)
{
    GameObject& gameObject = NewEffectorBenchObject(position);
    auto& effector = AddBenchComponent<E>(gameObject, E::kClassID);
    auto& box = AddBenchComponent<BoxCollider2D>(gameObject, BoxCollider2D::kClassID);
    box.SetSize(size);
    box.SetIsTrigger(trigger);
    box.SetUsedByEffector(true);
    gameObject.Activate();
    return effector;
}

struct EffectorBenchWorld
{
    // Managers are registered before any object is activated, and the effectors exist before the
    // bodies that are to touch them.
    EffectorBenchWorld()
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

        // A field that only drags (no net push), so the bodies stay inside however long it runs.
        area = &NewEffector<AreaEffector2D>(Vector3f(50, 50, 0), Vector2f(110, 110), true);
        area->m_ForceMagnitude = 0.0f;
        area->m_ForceVariation = 1.0f;
        area->m_Drag = 1.0f;
        area->m_AngularDrag = 1.0f;
        // The bodies fill 40 columns and 25 rows, from (0, 0) to (97.5, 60). The area is 110 wide
        // around (50, 50) and so spans -5 to 105, which holds them all.
        for (int i = 0; i < kAreaBodies; ++i)
            NewEffectorBenchBody(Vector3f(float(i % 40) * 2.5f, float(i / 40) * 2.5f, 0.0f), 0.0f);
        // A belt at rest speed far below the field, carrying resting boxes.
        surface = &NewEffector<SurfaceEffector2D>(Vector3f(250, -200, 0), Vector2f(500, 1), false);
        surface->m_Speed = 0.0f;
        // The belt spans x from 0 to 500 with its top at -199.5. A box 0.5 high centred at -199.25
        // has its bottom on that line, and the last one stands at x = 2 + 199 * 2.4 = 479.6.
        for (int i = 0; i < kSurfaceBodies; ++i)
            NewEffectorBenchBody(Vector3f(2.0f + float(i) * 2.4f, -199.25f, 0.0f), 1.0f);
        // These steps let the contacts form and the boxes settle before anything is timed.
        for (int i = 0; i < 30; ++i)
            GetPhysics2DManager()->FixedStep();
        // The counts let a reader confirm that the effectors really hold about 1,000 and 200
        // contacts. They go to stderr, apart from the benchmark's report on stdout.
        std::fprintf(stderr, "area contacts %zu, surface contacts %zu\n", area->GetContacts().size(),
                     surface->GetContacts().size());
    }
    Physics2DSettings* settings = nullptr;
    TimeManager* time = nullptr;
    AreaEffector2D* area = nullptr;
    SurfaceEffector2D* surface = nullptr;
};

// Built on the first call and then shared, so the setup and its 30 steps stay outside the timed
// loops.
EffectorBenchWorld& EffectorWorld()
{
    static EffectorBenchWorld world;
    return world;
}

void BM_Physics2DFixedStepWithEffectors(benchmark::State& state)
{
    EffectorBenchWorld& world = EffectorWorld();
    // Another benchmark may have switched these off in the shared world.
    world.area->SetEnabled(true);
    world.surface->SetEnabled(true);
    Physics2DManager& manager = *GetPhysics2DManager();
    for (auto _ : state)
        manager.FixedStep();
    // Items are bodies, 1,200 per step, so all three results can be compared per body.
    state.SetItemsProcessed(state.iterations() * (kAreaBodies + kSurfaceBodies));
}
BENCHMARK(BM_Physics2DFixedStepWithEffectors)->Unit(benchmark::kMicrosecond);

void BM_Box2DWorldStepEffectorsDisabled(benchmark::State& state)
{
    EffectorBenchWorld& world = EffectorWorld();
    world.area->SetEnabled(false);
    world.surface->SetEnabled(false);
    b2World& library = *GetWorld();
    for (auto _ : state)
        library.Step(0.02f, 8, 3);
    state.SetItemsProcessed(state.iterations() * (kAreaBodies + kSurfaceBodies));
}
BENCHMARK(BM_Box2DWorldStepEffectorsDisabled)->Unit(benchmark::kMicrosecond);

// The manager's own share: the same step with the effectors disabled.
void BM_Physics2DFixedStepEffectorsDisabled(benchmark::State& state)
{
    EffectorBenchWorld& world = EffectorWorld();
    // Only the enabled state differs from the first benchmark, so the gap between those two is the
    // cost of the effectors. The gap to the bare library step is the cost of the manager.
    world.area->SetEnabled(false);
    world.surface->SetEnabled(false);
    Physics2DManager& manager = *GetPhysics2DManager();
    for (auto _ : state)
        manager.FixedStep();
    state.SetItemsProcessed(state.iterations() * (kAreaBodies + kSurfaceBodies));
}
BENCHMARK(BM_Physics2DFixedStepEffectorsDisabled)->Unit(benchmark::kMicrosecond);
} // namespace
