#pragma once
// Work the kit hands to the host: tasks with a reference count that go to the CPU dispatcher when
// the count falls to 0, and the dispatcher interface the host implements.

#include <atomic>
#include <cstdint>

class PxBaseTask
{
public:
    virtual ~PxBaseTask() = default;
    virtual void run() = 0;
    virtual const char* getName() const = 0;
    // Called by the dispatcher after run.
    virtual void release() {}
    // Reference counting of tasks that wait for others; plain tasks ignore it.
    virtual void addReference() {}
    virtual void removeReference() {}
};

class PxCpuDispatcher
{
public:
    virtual ~PxCpuDispatcher() = default;
    // Runs the task some time later on some thread, then calls its release.
    virtual void submitTask(PxBaseTask& task) = 0;
    virtual uint32_t getWorkerCount() const = 0;
    // A thread that waits for the kit runs one waiting task of the dispatcher here when there is
    // one (true); a dispatcher whose tasks run only on waiting threads needs it.
    virtual bool runOnePendingTask() { return false; }
};

// A task that runs once its reference count falls to 0, then releases its continuation.
class PxLightCpuTask : public PxBaseTask
{
public:
    // One reference held by the setter; the task goes to the dispatcher at removeReference.
    void setContinuation(PxCpuDispatcher& dispatcher, PxBaseTask* continuation);
    void addReference() override { m_References.fetch_add(1, std::memory_order_relaxed); }
    void removeReference() override;
    int32_t getReference() const { return m_References.load(std::memory_order_relaxed); }
    void release() override;

private:
    std::atomic<int32_t> m_References{0};
    PxCpuDispatcher* m_Dispatcher = nullptr;
    PxBaseTask* m_Continuation = nullptr;
};
