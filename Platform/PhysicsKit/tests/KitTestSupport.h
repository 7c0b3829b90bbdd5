/*
 * Gives a test one object, KitTestContext, whose members are the callbacks the kit calls into and
 * whose methods make scenes, fill them with boxes and step them. Because the allocator, error
 * list, dispatcher and event recorder are public members, a test steps a scene and then reads what
 * happened straight from them. The live counter is atomic and the error list has its own mutex,
 * while the event recorder has no lock. The byte stream stands apart from the context: it is both
 * output and input, so cooked data can be loaded again without a file.
 */
#pragma once
// A started kit for tests: foundation with a counting allocator and a recording error callback,
// the physics object, a dispatcher with a chosen number of worker threads, and scene helpers.

#include "Platform/PhysicsKit/PxActor.h"
#include "Platform/PhysicsKit/PxFoundation.h"
#include "Platform/PhysicsKit/PxMesh.h"
#include "Platform/PhysicsKit/PxPhysics.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Platform/PhysicsKit/PxTask.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class KitTestAllocator : public PxAllocatorCallback
{
public:
    void* allocate(size_t size, const char*, const char*, int) override;
    void deallocate(void* ptr) override;
    std::atomic<int> live{0};
    std::atomic<bool> misaligned{false};
};

class KitTestErrors : public PxErrorCallback
{
public:
    struct Entry
    {
        PxErrorCode::Enum code;
        std::string message;
    };
    void reportError(PxErrorCode::Enum code, const char* message, const char*, int) override;
    std::vector<Entry> entries;
    std::mutex mutex;
};

// 0 workers: tasks run inside submitTask.
class KitTestDispatcher : public PxCpuDispatcher
{
public:
    explicit KitTestDispatcher(int workers);
    ~KitTestDispatcher() override;
    void submitTask(PxBaseTask& task) override;
    uint32_t getWorkerCount() const override { return uint32_t(m_Threads.size()); }

private:
    std::vector<std::thread> m_Threads;
    std::deque<PxBaseTask*> m_Queue;
    std::mutex m_Mutex;
    std::condition_variable m_Signal;
    bool m_Stop = false;
};

// Records every report, with shape serials, in arrival order.
class KitTestEvents : public PxSimulationEventCallback
{
public:
    struct Report
    {
        bool trigger;
        uint64_t serial0, serial1;
        uint32_t status;
        uint32_t flags;
        // Zero by default, so a report that has no contact points to count reads as zero here.
        uint32_t points = 0;
        float normalImpulse = 0.0f;
    };
    void onConstraintBreak(PxConstraintInfo* constraints, uint32_t count) override
    {
        for (uint32_t i = 0; i < count; ++i)
            brokenJoints.push_back(constraints[i].externalReference);
    }
    void onWake(PxRigidActor**, uint32_t) override {}
    void onSleep(PxRigidActor**, uint32_t) override {}
    void onContact(const PxContactPairHeader& header, const PxContactPair* pairs, uint32_t count) override;
    void onTrigger(PxTriggerPair* pairs, uint32_t count) override;
    std::vector<Report> reports;
    // The joints reported broken, in report order.
    std::vector<void*> brokenJoints;
};

// Keeps every pair; triggers report found and lost, solids every touch event.
PxFilterFlags KitTestFilterShader(PxFilterObjectAttributes a0, PxFilterData d0, PxFilterObjectAttributes a1,
                                  PxFilterData d1, PxPairFlags& flags, const void*, uint32_t);

// Cooked bytes written and read back in memory.
class KitTestByteStream : public PxOutputStream, public PxInputStream
{
public:
    uint32_t write(const void* source, uint32_t count) override
    {
        const auto* bytes = static_cast<const unsigned char*>(source);
        // Writing always appends and never moves the read position, so one stream can be written
        // and then read from the start without a rewind.
        data.insert(data.end(), bytes, bytes + count);
        return count;
    }
    uint32_t read(void* destination, uint32_t count) override
    {
        // Short reads are clamped to what is left: with 10 bytes stored and at == 8, a request for
        // 4 copies 2 and returns 2, and the next returns 0. The clamp also keeps at from passing
        // data.size(), which the unsigned subtraction depends on.
        const uint32_t n = std::min<uint32_t>(count, uint32_t(data.size() - at));
        std::memcpy(destination, data.data() + at, n);
        at += n;
        return n;
    }
    std::vector<unsigned char> data;
    size_t at = 0;
};

class KitTestContext
{
public:
    explicit KitTestContext(int workers = 0);
    ~KitTestContext();
    PxScene* CreateScene();
    PxRigidStatic* AddStaticBox(PxScene& scene, const PxVec3& position, const PxVec3& halfExtents, bool trigger = false);
    PxRigidDynamic* AddDynamicBox(PxScene& scene, const PxVec3& position, const PxVec3& halfExtents);
    void Step(PxScene& scene, float dt = 0.02f);

    // Declaration order matters: members are destroyed in reverse, so the allocator goes last, and
    // all four objects still exist while the destructor's body runs.
    KitTestAllocator allocator;
    KitTestErrors errors;
    KitTestDispatcher dispatcher;
    KitTestEvents events;
    PxFoundation* foundation = nullptr;
    PxPhysics* physics = nullptr;
    PxMaterial* material = nullptr;
};
