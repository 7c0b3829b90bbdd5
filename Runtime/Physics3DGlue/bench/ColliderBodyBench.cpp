// What the collider and body components add over the kit:
// - loading 2,000 static box colliders (each one's AfterLoad, which makes its static actor and box
//   shape and puts them into the scene) against making the same Bullet objects (a box shape on a
//   collision object added to a world) directly;
// - 10,000 moves of a kinematic body with a box through its Transform (the "OnTransformChanged"
//   handlers of the body and its collider) against setting the kit actor's pose and kinematic
//   target directly.
// Both pairs run in the same program, so their ratio is read from one run.

#include "Platform/PhysicsKit/PxActor.h"
#include "Platform/PhysicsKit/PxPhysics.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/Physics3DGlue/BoxCollider.h"
#include "Runtime/Physics3DGlue/PhysicsKitServices.h"
#include "Runtime/Physics3DGlue/PhysicsManager.h"
#include "Runtime/Physics3DGlue/Rigidbody.h"
#include "Runtime/Physics3DGlue/bench/PhysicsBenchEngine.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kLoadedColliders = 2000;
constexpr int kKinematicMoves = 10000;

Vector3f GridPosition(int i)
{
    // A 50 x 40 grid of boxes a little apart: no two touch.
    return Vector3f(-50.0f + 2.0f * float(i % 50), 0.5f, -40.0f + 2.0f * float(i / 50));
}

Vector3f MovePosition(int i)
{
    return Vector3f(0.001f * float(i % 1000), 1.0f + 0.0001f * float(i), 0.0f);
}

// The kit started and a physics manager in place for one benchmark; both go again at its end, so
// the folder's other benchmarks can start a kit of their own.
class KitWithManager
{
public:
    KitWithManager()
    {
        EnsurePhysicsBenchEngine();
        PhysicsManager::InitializePhysics();
        m_Manager = Object::Produce(PhysicsManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
        SetManagerPtrByIndex(kManagerIndexPhysicsManager, m_Manager);
    }
    ~KitWithManager()
    {
        SetManagerPtrByIndex(kManagerIndexPhysicsManager, nullptr);
        DestroySingleObject(m_Manager);
        PhysicsManager::CleanupPhysics();
    }
    KitWithManager(const KitWithManager&) = delete;
    KitWithManager& operator=(const KitWithManager&) = delete;

private:
    Object* m_Manager = nullptr;
};

struct LoadedBox
{
    GameObject* gameObject;
    BoxCollider* box;
};

void BM_BoxCollidersAfterLoad(benchmark::State& state)
{
    KitWithManager kit;
    PxScene* scene = GetPhysicsScene();
    if (scene == nullptr)
    {
        state.SkipWithError("the physics kit did not start");
        return;
    }
    std::vector<LoadedBox> boxes;
    boxes.reserve(kLoadedColliders);
    for (auto _ : state)
    {
        state.PauseTiming();
        // As a load leaves them before the colliders' AfterLoad: produced, read (linked, active,
        // placed), the game objects and Transforms after their own AfterLoad, no shape yet.
        for (int i = 0; i < kLoadedColliders; ++i)
        {
            auto* gameObject = static_cast<GameObject*>(
                Object::Produce(GameObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
            auto* transform = static_cast<Transform*>(
                Object::Produce(Transform::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
            auto* box = static_cast<BoxCollider*>(
                Object::Produce(BoxCollider::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
            gameObject->Reset();
            gameObject->SetName("Box");
            gameObject->SetActiveInternal(true);
            transform->Reset();
            transform->SetLocalPosition(GridPosition(i));
            box->Reset();
            gameObject->GetComponentContainerInternal().push_back(ComponentPair{Transform::kClassID, transform});
            gameObject->GetComponentContainerInternal().push_back(ComponentPair{BoxCollider::kClassID, box});
            transform->SetGameObjectInternal(gameObject);
            box->SetGameObjectInternal(gameObject);
            gameObject->AfterLoad(3);
            transform->AfterLoad(3);
            boxes.push_back({gameObject, box});
        }
        state.ResumeTiming();

        for (const LoadedBox& loaded : boxes)
            loaded.box->AfterLoad(3);

        state.PauseTiming();
        const bool complete = scene->getNbActors(PxActorTypeSelectionFlag::eRIGID_STATIC) == uint32_t(kLoadedColliders);
        for (const LoadedBox& loaded : boxes)
        {
            loaded.gameObject->Deactivate(0);
            DestroyObjectChecked(loaded.gameObject, false);
        }
        boxes.clear();
        if (!complete)
        {
            state.SkipWithError("the colliders did not all reach the scene");
            break;
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kLoadedColliders);
}
BENCHMARK(BM_BoxCollidersAfterLoad)->Unit(benchmark::kMillisecond);

void BM_BulletBoxObjectsAdded(benchmark::State& state)
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    shapes.reserve(kLoadedColliders);
    objects.reserve(kLoadedColliders);
    for (auto _ : state)
    {
        for (int i = 0; i < kLoadedColliders; ++i)
        {
            const Vector3f p = GridPosition(i);
            shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)));
            objects.push_back(std::make_unique<btCollisionObject>());
            objects.back()->setCollisionShape(shapes.back().get());
            objects.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            world.addCollisionObject(objects.back().get(), btBroadphaseProxy::StaticFilter,
                                     btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        }
        state.PauseTiming();
        for (auto& object : objects)
            world.removeCollisionObject(object.get());
        objects.clear();
        shapes.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kLoadedColliders);
}
BENCHMARK(BM_BulletBoxObjectsAdded)->Unit(benchmark::kMillisecond);

void BM_KinematicMovesThroughTransform(benchmark::State& state)
{
    KitWithManager kit;
    GameObject* gameObject = CreateGameObject("Mover", 1, 0, "Transform", nullptr);
    auto* body = static_cast<Rigidbody*>(AddComponentChecked(*gameObject, Rigidbody::kClassID, nullptr, nullptr, nullptr));
    AddComponentChecked(*gameObject, BoxCollider::kClassID, nullptr, nullptr, nullptr);
    body->SetIsKinematic(true);
    if (body->GetActor() == nullptr || body->GetActor()->getNbShapes() != 1u || !body->IsInScene())
    {
        state.SkipWithError("the body is not in the scene with its box");
        DestroyObjectChecked(gameObject, false);
        return;
    }
    Transform& transform = gameObject->GetTransform();
    for (auto _ : state)
    {
        for (int i = 0; i < kKinematicMoves; ++i)
            transform.SetPosition(MovePosition(i));
        benchmark::DoNotOptimize(body->GetActor()->getGlobalPose());
    }
    state.SetItemsProcessed(state.iterations() * kKinematicMoves);
    DestroyObjectChecked(gameObject, false);
}
BENCHMARK(BM_KinematicMovesThroughTransform)->Unit(benchmark::kMillisecond);

void BM_KinematicPoseSetOnTheKit(benchmark::State& state)
{
    KitWithManager kit;
    PxScene* scene = GetPhysicsScene();
    PxPhysics* physics = GetPhysicsSDK();
    if (scene == nullptr || physics == nullptr)
    {
        state.SkipWithError("the physics kit did not start");
        return;
    }
    PxRigidDynamic* actor = physics->createRigidDynamic(PxTransform(PxVec3(0.0f, 1.0f, 0.0f)));
    actor->createShape(PxGeometryHolder::Box(PxVec3(0.5f, 0.5f, 0.5f)), *GetDefaultKitMaterial());
    actor->setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, true);
    scene->addActor(*actor);
    for (auto _ : state)
    {
        for (int i = 0; i < kKinematicMoves; ++i)
        {
            const Vector3f p = MovePosition(i);
            const PxTransform pose(PxVec3(p.x, p.y, p.z));
            actor->setGlobalPose(pose, true);
            actor->setKinematicTarget(pose);
        }
        benchmark::DoNotOptimize(actor->getGlobalPose());
    }
    state.SetItemsProcessed(state.iterations() * kKinematicMoves);
    scene->removeActor(*actor);
    actor->release();
}
BENCHMARK(BM_KinematicPoseSetOnTheKit)->Unit(benchmark::kMillisecond);
} // namespace
