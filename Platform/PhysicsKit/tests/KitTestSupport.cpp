/*
 * Builds the surroundings in which the kit's tests run. A context owns allocator, error list,
 * dispatcher and event recorder and hands them to the foundation and to the scenes it creates. A
 * step starts with simulate, whose tasks go through the dispatcher, and ends in a waiting
 * fetchResults; the recorder turns the callbacks into plain reports that tests read afterwards.
 * The filter shader decides which pairs are solved and which events are reported. Physics is
 * released before the foundation, and both before the members they use.
 */
#include "Platform/PhysicsKit/tests/KitTestSupport.h"

#include <cstdint>
#include <cstdlib>

void* KitTestAllocator::allocate(size_t size, const char*, const char*, int)
{
    // aligned_alloc wants a size that is a multiple of the alignment, so it is rounded up to 16:
    // 20 becomes 32, 32 stays 32.
    void* block = std::aligned_alloc(16, (size + 15) & ~size_t(15));
    if (reinterpret_cast<uintptr_t>(block) % 16 != 0)
        misaligned = true;
    ++live;
    return block;
}

void KitTestAllocator::deallocate(void* ptr)
{
    // Null was never a counted block, so it must not lower live.
    if (ptr == nullptr)
        return;
    --live;
    std::free(ptr);
}

void KitTestErrors::reportError(PxErrorCode::Enum code, const char* message, const char*, int)
{
    // Errors may come from worker threads as well as from the test's own, so the list is locked.
    std::lock_guard<std::mutex> lock(mutex);
    entries.push_back(Entry{code, message});
}

KitTestDispatcher::KitTestDispatcher(int workers)
{
    for (int i = 0; i < workers; ++i)
        m_Threads.emplace_back([this] {
            for (;;)
            {
                PxBaseTask* task = nullptr;
                {
                    std::unique_lock<std::mutex> lock(m_Mutex);
                    // The predicate is checked under the lock, before sleeping and after each
                    // wake, so spurious wake-ups do no harm.
                    m_Signal.wait(lock, [this] { return m_Stop || !m_Queue.empty(); });
                    // Woken with an empty queue means stop. With tasks left the worker goes on, so
                    // the queue is drained before the threads end.
                    if (m_Queue.empty())
                        return;
                    task = m_Queue.front();
                    m_Queue.pop_front();
                }
                // Run outside the lock, so that other workers can take tasks and this task can
                // submit more. release comes after run because it lets the tasks waiting on this
                // one proceed.
                task->run();
                task->release();
            }
        });
}

KitTestDispatcher::~KitTestDispatcher()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Set under the lock: otherwise a worker between its check and its sleep could miss the
        // signal and join would wait forever.
        m_Stop = true;
    }
    m_Signal.notify_all();
    for (std::thread& thread : m_Threads)
        thread.join();
}

void KitTestDispatcher::submitTask(PxBaseTask& task)
{
    // Without workers the task runs at once on the caller's thread, so a step is done in a fixed
    // order with no threads involved.
    if (m_Threads.empty())
    {
        task.run();
        task.release();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Queue.push_back(&task);
    }
    m_Signal.notify_one();
}

void KitTestEvents::onContact(const PxContactPairHeader&, const PxContactPair* pairs, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        // A missing shape gets serial 0. The fields are filled by position: trigger, both serials,
        // status, flags.
        Report report{false, pairs[i].shapes[0] ? pairs[i].shapes[0]->getSerial() : 0,
                      pairs[i].shapes[1] ? pairs[i].shapes[1]->getSerial() : 0, pairs[i].events, pairs[i].flags};
        PxContactPairPoint points[16];
        report.points = pairs[i].extractContacts(points, 16);
        // Adds the part of each impulse along its normal: impulse (0,2,0) with normal (0,1,0) adds
        // 2, a sideways one adds nothing.
        for (uint32_t p = 0; p < report.points; ++p)
            report.normalImpulse += points[p].impulse.x * points[p].normal.x + points[p].impulse.y * points[p].normal.y +
                                    points[p].impulse.z * points[p].normal.z;
        reports.push_back(report);
    }
}

void KitTestEvents::onTrigger(PxTriggerPair* pairs, uint32_t count)
{
    // Deleted shapes may not be read: their serials are not taken.
    for (uint32_t i = 0; i < count; ++i)
    {
        const bool triggerGone = pairs[i].flags & PxTriggerPairFlag::eDELETED_SHAPE_TRIGGER;
        const bool otherGone = pairs[i].flags & PxTriggerPairFlag::eDELETED_SHAPE_OTHER;
        reports.push_back(Report{true, triggerGone ? 0 : pairs[i].triggerShape->getSerial(),
                                 otherGone ? 0 : pairs[i].otherShape->getSerial(), uint32_t(pairs[i].status),
                                 pairs[i].flags});
    }
}

PxFilterFlags KitTestFilterShader(PxFilterObjectAttributes a0, PxFilterData, PxFilterObjectAttributes a1, PxFilterData,
                                  PxPairFlags& flags, const void*, uint32_t)
{
    // The attributes are joined, so one trigger on either side is enough. Such pairs get
    // notifications but no contact solving.
    if ((a0 | a1) & PxFilterObjectFlag::eTRIGGER)
        flags = PxPairFlag::eNOTIFY_TOUCH_FOUND | PxPairFlag::eNOTIFY_TOUCH_LOST;
    else
        flags = PxPairFlag::eSOLVE_CONTACT | PxPairFlag::eDETECT_DISCRETE_CONTACT | PxPairFlag::eNOTIFY_TOUCH_FOUND |
                PxPairFlag::eNOTIFY_TOUCH_LOST;
    return PxFilterFlag::eDEFAULT;
}

// Each stage runs only if the one before succeeded; tests can check the pointers.
KitTestContext::KitTestContext(int workers) : dispatcher(workers)
{
    foundation = PxCreateFoundation(PX_PHYSICS_VERSION, allocator, errors);
    if (foundation != nullptr)
        physics = PxCreateBasePhysics(PX_PHYSICS_VERSION, *foundation, PxTolerancesScale());
    if (physics != nullptr)
        material = physics->createMaterial(0.6f, 0.6f, 0.0f);
}

KitTestContext::~KitTestContext()
{
    // Takes the scenes and actors along. Nulls are skipped, since a test may have released these
    // itself.
    if (physics != nullptr)
        physics->release();
    if (foundation != nullptr)
        foundation->release();
}

PxScene* KitTestContext::CreateScene()
{
    PxSceneDesc desc(physics->getTolerancesScale());
    desc.gravity = PxVec3(0, -9.81f, 0);
    desc.filterShader = &KitTestFilterShader;
    desc.cpuDispatcher = &dispatcher;
    desc.simulationEventCallback = &events;
    return physics->createScene(desc);
}

PxRigidStatic* KitTestContext::AddStaticBox(PxScene& scene, const PxVec3& position, const PxVec3& halfExtents, bool trigger)
{
    PxRigidStatic* actor = physics->createRigidStatic(PxTransform(position));
    PxShape* shape = actor->createShape(PxGeometryHolder::Box(halfExtents), *material);
    if (trigger)
        shape->setFlags(PxShapeFlag::eTRIGGER_SHAPE | PxShapeFlag::eSCENE_QUERY_SHAPE);
    scene.addActor(*actor);
    return actor;
}

PxRigidDynamic* KitTestContext::AddDynamicBox(PxScene& scene, const PxVec3& position, const PxVec3& halfExtents)
{
    PxRigidDynamic* actor = physics->createRigidDynamic(PxTransform(position));
    actor->createShape(PxGeometryHolder::Box(halfExtents), *material);
    // After createShape, because the inertia is worked out from the body's shapes.
    PxRigidBodyExt::setMassAndUpdateInertia(*actor, 1.0f);
    scene.addActor(*actor);
    return actor;
}

void KitTestContext::Step(PxScene& scene, float dt)
{
    scene.simulate(dt);
    // Waits for the step to finish and delivers its events, so reports and poses can be read right
    // after Step.
    scene.fetchResults(true);
}
