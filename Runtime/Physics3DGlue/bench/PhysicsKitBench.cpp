// 500 boxes settling on a floor for 200 steps of 0.02 s: through the kit (engine allocator, the
// job scheduler's dispatcher, the kit's own broadphase and reports) against the same world built
// on Bullet directly (its stock broadphase, no reports), in the same run.

#include "Platform/PhysicsKit/PxActor.h"
#include "Platform/PhysicsKit/PxPhysics.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/Physics3DGlue/PhysicsKitServices.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace
{
constexpr int kBoxes = 500;
constexpr int kSteps = 200;
constexpr float kDt = 0.02f;

PxVec3 BoxPosition(int i)
{
    // A 10 x 10 grid, five layers, a little apart so that they fall and settle.
    return PxVec3(-5.0f + 1.1f * float(i % 10), 1.0f + 1.2f * float(i / 100), -5.0f + 1.1f * float((i / 10) % 10));
}

PxFilterFlags BenchShader(PxFilterObjectAttributes, PxFilterData, PxFilterObjectAttributes, PxFilterData,
                          PxPairFlags& flags, const void*, uint32_t)
{
    flags = PxPairFlag::eSOLVE_CONTACT | PxPairFlag::eDETECT_DISCRETE_CONTACT;
    return PxFilterFlag::eDEFAULT;
}

void EnsureEngine()
{
    static const bool ready = [] {
        InitializeMainThreadAllocators();
        // The folder's other benchmarks may have made it already.
        if (!JobSchedulerExists())
            CreateJobScheduler(3);
        return true;
    }();
    (void)ready;
}

void BM_KitBoxesSettle(benchmark::State& state)
{
    EnsureEngine();
    for (auto _ : state)
    {
        PxFoundation* foundation = PxCreateFoundation(PX_PHYSICS_VERSION, GetPhysicsAllocator(), GetPhysicsErrorStream());
        PxPhysics* physics = PxCreateBasePhysics(PX_PHYSICS_VERSION, *foundation, PxTolerancesScale());
        PxMaterial* material = physics->createMaterial(0.6f, 0.6f, 0.0f);
        PxSceneDesc desc(physics->getTolerancesScale());
        desc.gravity = PxVec3(0, -9.81f, 0);
        desc.filterShader = &BenchShader;
        desc.cpuDispatcher = &GetPhysicsDispatcher();
        PxScene* scene = physics->createScene(desc);
        PxRigidStatic* floor = physics->createRigidStatic(PxTransform(PxVec3(0, -0.5f, 0)));
        floor->createShape(PxGeometryHolder::Box(PxVec3(50, 0.5f, 50)), *material);
        scene->addActor(*floor);
        for (int i = 0; i < kBoxes; ++i)
        {
            PxRigidDynamic* box = physics->createRigidDynamic(PxTransform(BoxPosition(i)));
            box->createShape(PxGeometryHolder::Box(PxVec3(0.5f, 0.5f, 0.5f)), *material);
            PxRigidBodyExt::setMassAndUpdateInertia(*box, 1.0f);
            scene->addActor(*box);
        }
        for (int step = 0; step < kSteps; ++step)
        {
            scene->simulate(kDt);
            scene->fetchResults(true);
        }
        benchmark::DoNotOptimize(scene->getNbActors(PxActorTypeSelectionFlag::eRIGID_DYNAMIC));
        physics->release();
        foundation->release();
    }
}
BENCHMARK(BM_KitBoxesSettle)->Unit(benchmark::kMillisecond);

void BM_BulletBoxesSettle(benchmark::State& state)
{
    for (auto _ : state)
    {
        btDefaultCollisionConfiguration configuration;
        btCollisionDispatcher dispatcher(&configuration);
        btDbvtBroadphase broadphase;
        btSequentialImpulseConstraintSolver solver;
        btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
        world.setGravity(btVector3(0, -9.81f, 0));
        // What the kit gives its world: its solver count, friction (Bullet multiplies two bodies'
        // frictions, the kit averages them: sqrt(0.6) each gives the kit's 0.6) and sleep speed.
        world.getSolverInfo().m_numIterations = 4;
        btBoxShape floorShape(btVector3(50, 0.5f, 50));
        btRigidBody floor(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &floorShape));
        floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        floor.setFriction(0.7746f);
        world.addRigidBody(&floor);
        btBoxShape boxShape(btVector3(0.5f, 0.5f, 0.5f));
        btVector3 inertia;
        boxShape.calculateLocalInertia(1.0f, inertia);
        std::vector<std::unique_ptr<btRigidBody>> boxes;
        for (int i = 0; i < kBoxes; ++i)
        {
            const PxVec3 p = BoxPosition(i);
            boxes.push_back(std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(1.0f, nullptr, &boxShape, inertia)));
            boxes.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            boxes.back()->setFriction(0.7746f);
            boxes.back()->setSleepingThresholds(0.1f, 0.1f);
            world.addRigidBody(boxes.back().get());
        }
        for (int step = 0; step < kSteps; ++step)
            world.stepSimulation(kDt, 0);
        benchmark::DoNotOptimize(world.getNumCollisionObjects());
        for (auto& box : boxes)
            world.removeRigidBody(box.get());
        world.removeRigidBody(&floor);
    }
}
BENCHMARK(BM_BulletBoxesSettle)->Unit(benchmark::kMillisecond);
} // namespace
