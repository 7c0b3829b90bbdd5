// One fixed step of a world of 2,000 static box colliders, 5 kinematic trigger capsules moved by
// their Transforms and 50 dynamic boxes falling onto the statics: through the physics manager's
// step (the kit step on the job scheduler, the write-back, the reports) against stepping the same
// world built from Bullet objects directly (and, to split the two, the same engine world stepped
// on its kit scene alone). Every 50 steps the boxes go back to their start, in
// both, so both keep stepping the same mix of falling, touching and resting bodies.

#include "Platform/PhysicsKit/PxActor.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/Physics3DGlue/BoxCollider.h"
#include "Runtime/Physics3DGlue/CapsuleCollider.h"
#include "Runtime/Physics3DGlue/PhysicsManager.h"
#include "Runtime/Physics3DGlue/Rigidbody.h"
#include "Runtime/Physics3DGlue/bench/PhysicsBenchEngine.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Times one physics step of equal worlds built twice, once from engine objects and once from
// Bullet objects. RunEngineWorldSteps serves two benchmarks and differs between them only in the
// call that advances the world: the manager's Simulate or the kit scene's simulate and
// fetchResults. The position functions depend on nothing but index and step, so the layouts and
// mover paths agree in all runs. Building and teardown stay outside the timed loop, and the
// periodic reset of the boxes pauses the clock, while moving the movers is timed.
constexpr int kStepStatics = 2000;
constexpr int kStepMovers = 5;
constexpr int kStepBoxes = 50;
constexpr int kStepsPerDrop = 50;
// Reaches the kit scene and Bullet directly. Simulate() takes no step length, so changing this
// value alone does not change the run through the manager.
constexpr float kStepDt = 0.02f;

// For i = 123 the column is 23 and the row 2, giving (-4, 0.5, -36). With boxes of 1 m the tops
// lie at y = 1 and neighbours are 1 m apart.
Vector3f StaticPosition(int i)
{
    // A 50 x 40 grid a little apart, the dynamic boxes fall onto it.
    return Vector3f(-50.0f + 2.0f * float(i % 50), 0.5f, -40.0f + 2.0f * float(i / 50));
}

// Five layers of ten, 1.5 m apart, so boxes of 1 m start without overlap. The i % 7 shifts the
// layers against each other: boxes 3, 13 and 23 share x = -4 but have z = -3.1, -2.2 and -3.4. The
// lowest layer falls 1.5 m to the statics, about 0.55 s or 28 steps of 0.02 s, while the top one
// is still in the air when step 50 resets it.
Vector3f BoxStart(int i)
{
    return Vector3f(-10.0f + 2.0f * float(i % 10), 3.0f + 1.5f * float(i / 10), -4.0f + 0.3f * float(i % 7));
}

// x swings between -30 and -10, with a period of about 126 steps (2 pi / 0.05). The mover index
// shifts the phase by one radian, so the movers do not swing in unison.
Vector3f MoverPosition(int mover, int step)
{
    // Back and forth through a row of statics.
    return Vector3f(-20.0f + 10.0f * std::sin(0.05f * float(step) + float(mover)), 0.5f, -30.0f + 12.0f * float(mover));
}

// throughManager false: the same world stepped on its kit scene alone (no write-back, no reports),
// which splits the engine's share from the kit's.
void RunEngineWorldSteps(benchmark::State& state, bool throughManager)
{
    EnsurePhysicsBenchEngine();
    PhysicsManager::InitializePhysics();
    auto* manager = static_cast<PhysicsManager*>(
        Object::Produce(PhysicsManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerPtrByIndex(kManagerIndexPhysicsManager, manager);
    std::vector<GameObject*> made;
    auto make = [&made](const char* name, const Vector3f& position) -> GameObject& {
        GameObject* gameObject = CreateGameObject(name, 1, 0, "Transform", nullptr);
        gameObject->GetTransform().SetPosition(position);
        made.push_back(gameObject);
        return *gameObject;
    };
    for (int i = 0; i < kStepStatics; ++i)
        AddComponentChecked(make("Static", StaticPosition(i)), BoxCollider::kClassID, nullptr, nullptr, nullptr);
    std::vector<Transform*> movers;
    for (int i = 0; i < kStepMovers; ++i)
    {
        GameObject& mover = make("Mover", MoverPosition(i, 0));
        auto* capsule = static_cast<CapsuleCollider*>(
            AddComponentChecked(mover, CapsuleCollider::kClassID, nullptr, nullptr, nullptr));
        capsule->SetIsTrigger(true);
        auto* body = static_cast<Rigidbody*>(AddComponentChecked(mover, Rigidbody::kClassID, nullptr, nullptr, nullptr));
        body->SetIsKinematic(true);
        movers.push_back(&mover.GetTransform());
    }
    std::vector<Rigidbody*> boxes;
    for (int i = 0; i < kStepBoxes; ++i)
    {
        GameObject& box = make("Box", BoxStart(i));
        AddComponentChecked(box, BoxCollider::kClassID, nullptr, nullptr, nullptr);
        boxes.push_back(static_cast<Rigidbody*>(AddComponentChecked(box, Rigidbody::kClassID, nullptr, nullptr, nullptr)));
    }
    PxScene* scene = GetPhysicsScene();
    // Kinematic bodies count as dynamic actors in the kit, hence 5 + 50 = 55. After SkipWithError
    // the timed loop makes no pass, so a null scene is not stepped.
    if (scene == nullptr || scene->getNbActors(PxActorTypeSelectionFlag::eRIGID_DYNAMIC) != uint32_t(kStepMovers + kStepBoxes))
        state.SkipWithError("the world did not reach the kit");

    int step = 0;
    for (auto _ : state)
    {
        if (step % kStepsPerDrop == 0)
        {
            state.PauseTiming();
            for (int i = 0; i < kStepBoxes; ++i)
            {
                // Velocities are cleared along with the pose, or a box would start its next drop
                // with its old fall speed; the wake-up is for boxes that came to rest and fell
                // asleep.
                boxes[size_t(i)]->SetPosition(BoxStart(i));
                boxes[size_t(i)]->SetRotation(Quaternionf::identity());
                boxes[size_t(i)]->SetVelocity(Vector3f(0.0f, 0.0f, 0.0f));
                boxes[size_t(i)]->SetAngularVelocity(Vector3f(0.0f, 0.0f, 0.0f));
                boxes[size_t(i)]->WakeUp();
            }
            state.ResumeTiming();
        }
        for (int i = 0; i < kStepMovers; ++i)
            movers[size_t(i)]->SetPosition(MoverPosition(i, step));
        if (throughManager)
        {
            manager->Simulate();
        }
        else
        {
            scene->simulate(kStepDt);
            // simulate only starts the step. Passing true waits for it to finish, which has to
            // happen before the next simulate.
            scene->fetchResults(true);
        }
        ++step;
    }
    benchmark::DoNotOptimize(boxes[0]->GetActor()->getGlobalPose());

    // Cleanup is written out here, not in a destructor, so an early return above would leave the
    // manager registered and the objects alive.
    for (GameObject* gameObject : made)
        DestroyObjectChecked(gameObject, false);
    SetManagerPtrByIndex(kManagerIndexPhysicsManager, nullptr);
    DestroySingleObject(manager);
    PhysicsManager::CleanupPhysics();
}

void BM_FixedStepThroughSimulate(benchmark::State& state)
{
    RunEngineWorldSteps(state, true);
}
BENCHMARK(BM_FixedStepThroughSimulate)->Unit(benchmark::kMicrosecond);

void BM_FixedStepOnTheKitScene(benchmark::State& state)
{
    RunEngineWorldSteps(state, false);
}
BENCHMARK(BM_FixedStepOnTheKitScene)->Unit(benchmark::kMicrosecond);

void BM_FixedStepOnBullet(benchmark::State& state)
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
    btBoxShape unitBox(btVector3(0.5f, 0.5f, 0.5f));
    // Bullet's height is the distance between the cap centres, so the whole capsule is 1 + 2 * 0.5
    // = 2 m tall.
    btCapsuleShape capsule(0.5f, 1.0f);
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    for (int i = 0; i < kStepStatics; ++i)
    {
        const Vector3f p = StaticPosition(i);
        statics.push_back(std::make_unique<btCollisionObject>());
        statics.back()->setCollisionShape(&unitBox);
        statics.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
        // Taking the static bit out of the mask keeps static pairs out of the broadphase's pair
        // cache. Movers and boxes are in another group and still pair with the statics.
        world.addCollisionObject(statics.back().get(), btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    }
    std::vector<std::unique_ptr<btCollisionObject>> movers;
    for (int i = 0; i < kStepMovers; ++i)
    {
        const Vector3f p = MoverPosition(i, 0);
        movers.push_back(std::make_unique<btCollisionObject>());
        movers.back()->setCollisionShape(&capsule);
        // The counterpart of a kinematic trigger: overlaps are still detected, but the solver
        // pushes nothing apart.
        movers.back()->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        movers.back()->setActivationState(DISABLE_DEACTIVATION);
        movers.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
        world.addCollisionObject(movers.back().get());
    }
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    // Computed once, since the boxes share shape and mass: 1/12 * (1 + 1), about 0.167 per axis.
    // Left at zero, Bullet would not let contacts turn them.
    unitBox.calculateLocalInertia(1.0f, inertia);
    std::vector<std::unique_ptr<btRigidBody>> boxes;
    for (int i = 0; i < kStepBoxes; ++i)
    {
        const Vector3f p = BoxStart(i);
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &unitBox, inertia);
        info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
        info.m_angularDamping = 0.05f;
        boxes.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(boxes.back().get());
    }

    int step = 0;
    for (auto _ : state)
    {
        if (step % kStepsPerDrop == 0)
        {
            state.PauseTiming();
            for (int i = 0; i < kStepBoxes; ++i)
            {
                const Vector3f p = BoxStart(i);
                btRigidBody& body = *boxes[size_t(i)];
                body.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
                body.setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
                body.setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
                body.activate(true);
            }
            state.ResumeTiming();
        }
        for (int i = 0; i < kStepMovers; ++i)
        {
            const Vector3f p = MoverPosition(i, step);
            movers[size_t(i)]->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
        }
        // Zero substeps makes Bullet advance by exactly kStepDt in a single step. With its default
        // fixed step of 1/60 s, 0.02 s would run as one step of 0.0167 s and carry the rest over.
        world.stepSimulation(kStepDt, 0);
        ++step;
    }
    benchmark::DoNotOptimize(boxes[0]->getWorldTransform());

    for (auto& body : boxes)
        world.removeRigidBody(body.get());
    for (auto& object : movers)
        world.removeCollisionObject(object.get());
    for (auto& object : statics)
        world.removeCollisionObject(object.get());
}
BENCHMARK(BM_FixedStepOnBullet)->Unit(benchmark::kMicrosecond);
} // namespace
