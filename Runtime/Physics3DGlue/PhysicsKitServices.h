#pragma once
// What the engine gives the physics kit: its error callback (into the central log), its
// allocator (engine memory under the physics label, 16-byte aligned, with a live count) and its
// CPU dispatcher (the job scheduler). One instance of each for the process.

#include "Platform/PhysicsKit/PxFoundation.h"
#include "Platform/PhysicsKit/PxTask.h"

#include <atomic>

class ErrorStream : public PxErrorCallback
{
public:
    // Debug warnings (2) and performance warnings (128) are dropped; debug information (1) is also
    // written as a plain line first; everything else as an error with the kit's file and line.
    void reportError(PxErrorCode::Enum code, const char* message, const char* file, int line) override;
};

class NovodexAllocator : public PxAllocatorCallback
{
public:
    void* allocate(size_t size, const char* typeName, const char* file, int line) override;
    void deallocate(void* ptr) override;
    // Blocks handed out and not yet given back.
    int GetLiveCount() const { return m_Live.load(std::memory_order_relaxed); }

private:
    std::atomic<int> m_Live{0};
};

class PhysxJobDispatcher : public PxCpuDispatcher
{
public:
    // One job that runs the task, then releases it; nobody waits on its fence.
    void submitTask(PxBaseTask& task) override;
    uint32_t getWorkerCount() const override;
    bool runOnePendingTask() override;
};

ErrorStream& GetPhysicsErrorStream();
NovodexAllocator& GetPhysicsAllocator();
PhysxJobDispatcher& GetPhysicsDispatcher();
