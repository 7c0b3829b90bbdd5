// Character controllers and joints through the kit against Bullet directly, in the same run:
// 1,000 moves of 100 capsule controllers among 500 static boxes against 1,000 single convex
// sweeps of the same capsule in the same boxes; a 20-link hinge chain stepped 200 times through
// the kit against the same chain built on Bullet's hinge constraints.

#include "Platform/PhysicsKit/PxActor.h"
#include "Platform/PhysicsKit/PxController.h"
#include "Platform/PhysicsKit/PxJoint.h"
#include "Platform/PhysicsKit/PxPhysics.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/Physics3DGlue/PhysicsKitServices.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int kControllerBenchBoxes = 500;
constexpr int kControllerBenchControllers = 100;
constexpr int kControllerBenchMoves = 1000;
constexpr int kChainLinks = 20;
constexpr int kChainSteps = 200;
constexpr float kChainDt = 0.02f;

// Index 26 is column 1, row 1, at (-23, 0.5, -18). With half extents of 0.5 the boxes stand on the
// floor's top at y = 0 and leave 1 m gaps. The grid holds exactly 25 x 20 = 500 boxes, so a new
// count needs a new layout.
PxVec3 ControllerBenchBox(int i)
{
    // Pillars on a 25 x 20 grid, 2 m apart.
    return PxVec3(-25.0f + 2.0f * float(i % 25), 0.5f, -20.0f + 2.0f * float(i / 25));
}

// Start z values are odd while pillar z values are even, so each capsule begins in a free lane
// even where its x matches a pillar's. The lane is 1 m wide, which leaves a 0.3 m radius 0.2 m on
// both sides.
PxVec3 ControllerBenchStart(int i)
{
    // Between the pillars.
    return PxVec3(-24.0f + 5.0f * float(i % 10), 1.2f, -19.0f + 4.0f * float(i / 10));
}

PxVec3 ControllerBenchMove(int move)
{
    // Each move goes 0.3 m sideways in a direction turned by 0.37 rad from the last, and 0.05 m
    // down so that the controllers are pressed towards the floor.
    const float a = 0.37f * float(move);
    return PxVec3(0.3f * std::cos(a), -0.05f, 0.3f * std::sin(a));
}

// Filter data and attributes are ignored: every pair that reaches the shader gets contact
// detection and contact solving.
PxFilterFlags ControllerBenchShader(PxFilterObjectAttributes, PxFilterData, PxFilterObjectAttributes,
                                    PxFilterData, PxPairFlags& flags, const void*, uint32_t)
{
    flags = PxPairFlag::eSOLVE_CONTACT | PxPairFlag::eDETECT_DISCRETE_CONTACT;
    return PxFilterFlag::eDEFAULT;
}

void EnsureControllerBenchEngine()
{
    // The static's initializer runs once per process, however many benchmarks call this. The
    // scheduler is checked separately because another benchmark's setup may have created it
    // already.
    static const bool ready = []
    {
        InitializeMainThreadAllocators();
        if (!JobSchedulerExists())
            CreateJobScheduler(3);
        return true;
    }();
    (void)ready;
}

struct KitBenchWorld
{
    KitBenchWorld()
    {
        // The engine setup has to come first, since the foundation takes the engine's allocator
        // and the scene its job dispatcher.
        EnsureControllerBenchEngine();
        foundation = PxCreateFoundation(PX_PHYSICS_VERSION, GetPhysicsAllocator(), GetPhysicsErrorStream());
        physics = PxCreateBasePhysics(PX_PHYSICS_VERSION, *foundation, PxTolerancesScale());
        material = physics->createMaterial(0.6f, 0.6f, 0.0f);
        PxSceneDesc desc(physics->getTolerancesScale());
        desc.gravity = PxVec3(0, -9.81f, 0);
        desc.filterShader = &ControllerBenchShader;
        desc.cpuDispatcher = &GetPhysicsDispatcher();
        scene = physics->createScene(desc);
    }
    ~KitBenchWorld()
    {
        // Physics goes before the foundation it was created on.
        physics->release();
        foundation->release();
    }
    PxFoundation* foundation = nullptr;
    PxPhysics* physics = nullptr;
    PxMaterial* material = nullptr;
    PxScene* scene = nullptr;
};

void BM_KitControllerMoves(benchmark::State& state)
{
    KitBenchWorld kit;
    PxRigidStatic* floor = kit.physics->createRigidStatic(PxTransform(PxVec3(0, -0.5f, 0)));
    floor->createShape(PxGeometryHolder::Box(PxVec3(60, 0.5f, 60)), *kit.material);
    kit.scene->addActor(*floor);
    for (int i = 0; i < kControllerBenchBoxes; ++i)
    {
        PxRigidStatic* box = kit.physics->createRigidStatic(PxTransform(ControllerBenchBox(i)));
        box->createShape(PxGeometryHolder::Box(PxVec3(0.5f, 0.5f, 0.5f)), *kit.material);
        kit.scene->addActor(*box);
    }
    PxControllerManager* manager = PxCreateControllerManager(*kit.scene);
    std::vector<PxController*> controllers;
    for (int i = 0; i < kControllerBenchControllers; ++i)
    {
        PxCapsuleControllerDesc desc;
        const PxVec3 p = ControllerBenchStart(i);
        desc.position = PxExtendedVec3(p.x, p.y, p.z);
        desc.radius = 0.3f;
        desc.height = 1.0f;
        desc.contactOffset = 0.08f;
        desc.stepOffset = 0.3f;
        desc.material = kit.material;
        controllers.push_back(manager->createController(desc));
    }
    PxControllerFilters filters;
    for (auto _ : state)
    {
        int flags = 0;
        // Moves go round the controllers, so each one gets 10 of the 1,000. Positions carry over
        // from one benchmark iteration to the next; nothing puts the controllers back at their
        // starts.
        for (int move = 0; move < kControllerBenchMoves; ++move)
            flags += controllers[size_t(move % kControllerBenchControllers)]->move(ControllerBenchMove(move),
                                                                                   0.0f, 0.02f, filters);
        benchmark::DoNotOptimize(flags);
    }
    // The manager belongs to the scene, so it is released here, before kit's destructor takes
    // physics down at the end of the function.
    manager->release();
}
BENCHMARK(BM_KitControllerMoves)->Unit(benchmark::kMillisecond);

void BM_BulletSingleSweeps(benchmark::State& state)
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    btBoxShape floorShape(btVector3(60, 0.5f, 60));
    btCollisionObject floor;
    floor.setCollisionShape(&floorShape);
    floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    world.addCollisionObject(&floor);
    btBoxShape boxShape(btVector3(0.5f, 0.5f, 0.5f));
    std::vector<std::unique_ptr<btCollisionObject>> boxes;
    for (int i = 0; i < kControllerBenchBoxes; ++i)
    {
        const PxVec3 p = ControllerBenchBox(i);
        boxes.push_back(std::make_unique<btCollisionObject>());
        // Shape and transform are set before the object is added, because Bullet computes its
        // broadphase bounds from both at that point.
        boxes.back()->setCollisionShape(&boxShape);
        boxes.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
        world.addCollisionObject(boxes.back().get());
    }
    world.updateAabbs();
    // The radius is the controllers' 0.3 plus their contact offset of 0.08, so the sweep covers
    // the same inflated capsule.
    btCapsuleShape capsule(0.38f, 1.0f);
    for (auto _ : state)
    {
        int hits = 0;
        for (int move = 0; move < kControllerBenchMoves; ++move)
        {
            // Unlike a controller, a sweep always begins at the fixed start position and its hit
            // moves nothing, so every iteration repeats the same 1,000 queries.
            const PxVec3 p = ControllerBenchStart(move % kControllerBenchControllers);
            const PxVec3 d = ControllerBenchMove(move);
            const btVector3 from(p.x, p.y, p.z);
            const btVector3 to = from + btVector3(d.x, d.y, d.z);
            btCollisionWorld::ClosestConvexResultCallback result(from, to);
            world.convexSweepTest(&capsule, btTransform(btQuaternion::getIdentity(), from),
                                  btTransform(btQuaternion::getIdentity(), to), result);
            hits += result.hasHit() ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    // The objects are declared after the world and so are destroyed before it; they must leave it
    // first or it would keep dangling pointers.
    for (auto& box : boxes)
        world.removeCollisionObject(box.get());
    world.removeCollisionObject(&floor);
}
BENCHMARK(BM_BulletSingleSweeps)->Unit(benchmark::kMillisecond);

// Links hang in a row from the world along X, each 0.5 long, hinged about Z at their ends.
PxVec3 ChainLinkCentre(int i)
{
    // Link 0 is centred at x = 0.25 and spans 0 to 0.5, link 1 spans 0.5 to 1, so neighbouring
    // ends coincide and the hinges start without error.
    return PxVec3(0.25f + 0.5f * float(i), 10.0f, 0.0f);
}

void BM_KitHingeChain(benchmark::State& state)
{
    for (auto _ : state)
    {
        // The world is built inside the timed loop, so each iteration starts from a straight chain
        // and its time includes setup and teardown, as in the Bullet version.
        KitBenchWorld kit;
        // A turn of -90 degrees about Y, which takes the joint frame's X axis to world Z. The
        // revolute joint turns about its frame's X, while Bullet's hinge uses Z and so gets
        // identity frames below.
        const PxQuat xToZ(0.0f, -0.70710678f, 0.0f, 0.70710678f);
        PxRigidActor* previous = nullptr;
        for (int i = 0; i < kChainLinks; ++i)
        {
            PxRigidDynamic* link = kit.physics->createRigidDynamic(PxTransform(ChainLinkCentre(i)));
            link->createShape(PxGeometryHolder::Box(PxVec3(0.25f, 0.05f, 0.05f)), *kit.material);
            // The shape must already be attached, because the inertia is computed from it.
            PxRigidBodyExt::setMassAndUpdateInertia(*link, 1.0f);
            kit.scene->addActor(*link);
            const PxTransform own(PxVec3(-0.25f, 0, 0), xToZ);
            // The first link has no predecessor, so its other frame is in world space: (0, 10, 0)
            // is exactly that link's left end. Later links join the right end of the one before,
            // 0.25 from its centre.
            const PxTransform other = previous != nullptr ? PxTransform(PxVec3(0.25f, 0, 0), xToZ)
                                                          : PxTransform(PxVec3(0.0f, 10.0f, 0.0f), xToZ);
            PxRevoluteJointCreate(*kit.physics, link, own, previous, other);
            previous = link;
        }
        for (int step = 0; step < kChainSteps; ++step)
        {
            kit.scene->simulate(kChainDt);
            kit.scene->fetchResults(true);
        }
        benchmark::DoNotOptimize(previous->getGlobalPose().p.y);
    }
}
BENCHMARK(BM_KitHingeChain)->Unit(benchmark::kMillisecond);

void BM_BulletHingeChain(benchmark::State& state)
{
    for (auto _ : state)
    {
        btDefaultCollisionConfiguration configuration;
        btCollisionDispatcher dispatcher(&configuration);
        btDbvtBroadphase broadphase;
        btSequentialImpulseConstraintSolver solver;
        btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
        world.setGravity(btVector3(0, -9.81f, 0));
        // Bullet's default is 10 iterations; 4 matches the count the kit gives its world.
        world.getSolverInfo().m_numIterations = 4;
        btBoxShape linkShape(btVector3(0.25f, 0.05f, 0.05f));
        btVector3 inertia;
        linkShape.calculateLocalInertia(1.0f, inertia);
        // A massless, shapeless body at the identity transform stands in for the world. It is
        // never added to the simulation, and its local pivot (0, 10, 0) equals the world position.
        btRigidBody anchor(0.0f, nullptr, nullptr);
        std::vector<std::unique_ptr<btRigidBody>> links;
        std::vector<std::unique_ptr<btHingeConstraint>> hinges;
        btRigidBody* previous = nullptr;
        for (int i = 0; i < kChainLinks; ++i)
        {
            const PxVec3 c = ChainLinkCentre(i);
            links.push_back(std::make_unique<btRigidBody>(
                btRigidBody::btRigidBodyConstructionInfo(1.0f, nullptr, &linkShape, inertia)));
            btRigidBody* link = links.back().get();
            link->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(c.x, c.y, c.z)));
            world.addRigidBody(link);
            const btTransform own(btQuaternion::getIdentity(), btVector3(-0.25f, 0, 0));
            const btTransform other(btQuaternion::getIdentity(), previous != nullptr
                                                                     ? btVector3(0.25f, 0, 0)
                                                                     : btVector3(0.0f, 10.0f, 0.0f));
            hinges.push_back(std::make_unique<btHingeConstraint>(
                *link, previous != nullptr ? *previous : anchor, own, other));
            // The true turns off collision between the two hinged links, whose end faces touch at
            // the pivot and would otherwise produce contacts working against the hinge.
            world.addConstraint(hinges.back().get(), true);
            previous = link;
        }
        for (int step = 0; step < kChainSteps; ++step)
            world.stepSimulation(kChainDt, 0);
        benchmark::DoNotOptimize(previous->getWorldTransform().getOrigin().y());
        // Constraints leave the world before the bodies they refer to, and both leave before their
        // vectors free them; the world, declared earlier, is destroyed after them.
        for (auto& hinge : hinges)
            world.removeConstraint(hinge.get());
        for (auto& link : links)
            world.removeRigidBody(link.get());
    }
}
BENCHMARK(BM_BulletHingeChain)->Unit(benchmark::kMillisecond);
} // namespace
