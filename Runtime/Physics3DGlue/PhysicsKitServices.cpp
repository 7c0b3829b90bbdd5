#include "Runtime/Physics3DGlue/PhysicsKitServices.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/PlatformServices/Log.h"

void ErrorStream::reportError(PxErrorCode::Enum code, const char* message, const char* file, int line)
{
    if (code == PxErrorCode::ePERF_WARNING || code == PxErrorCode::eDEBUG_WARNING)
        return;
    if (code == PxErrorCode::eDEBUG_INFO)
        LogMessage(message, 0, "", 0, kLogPlain, 0);
    LogMessage(message, 0, file != nullptr ? file : "", line, kLogError, 0);
}

void* NovodexAllocator::allocate(size_t size, const char*, const char*, int)
{
    void* block = MallocWithLabel(size, 16, kMemPhysics, 0, __FILE__, __LINE__);
    if (block != nullptr)
        m_Live.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void NovodexAllocator::deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    m_Live.fetch_sub(1, std::memory_order_relaxed);
    FreeWithLabel(ptr, kMemPhysics);
}

namespace
{
void RunKitTask(void* data, uint32_t)
{
    auto* task = static_cast<PxBaseTask*>(data);
    task->run();
    task->release();
}
} // namespace

void PhysxJobDispatcher::submitTask(PxBaseTask& task)
{
    // Without a scheduler (tools, tests of one layer) the task runs at once.
    if (!JobSchedulerExists())
    {
        RunKitTask(&task, 0);
        return;
    }
    JobFence fence;
    GetJobScheduler().ScheduleJob(fence, &RunKitTask, &task, JobFence(), kJobScheduleNoDefaultDependency);
    fence.Clear();
}

uint32_t PhysxJobDispatcher::getWorkerCount() const
{
    return JobSchedulerExists() ? uint32_t(GetJobScheduler().WorkerThreadCount()) : 0u;
}

bool PhysxJobDispatcher::runOnePendingTask()
{
    return JobSchedulerExists() && GetJobScheduler().ExecuteOne() != 0;
}

ErrorStream& GetPhysicsErrorStream()
{
    static ErrorStream stream;
    return stream;
}

NovodexAllocator& GetPhysicsAllocator()
{
    static NovodexAllocator allocator;
    return allocator;
}

PhysxJobDispatcher& GetPhysicsDispatcher()
{
    static PhysxJobDispatcher dispatcher;
    return dispatcher;
}
