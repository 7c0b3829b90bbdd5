#pragma once
// The GI kit's worker threads: engine threads named "EnlightenWorker", each with a start and a done
// semaphore. Execute hands every worker one task record and returns once all have run.

#include "Platform/GIKit/GIKit.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"

class Semaphore;
class Thread;

class HLRTThreadGroup : public Enlighten::IThreadGroup
{
public:
    struct Worker
    {
        Thread* thread = nullptr;
        const Enlighten::ThreadGroupTask* task = nullptr;
        Semaphore* start = nullptr;
        Semaphore* done = nullptr;
        // Set when the thread did not start: its tasks run on the caller.
        bool inline_ = false;
    };

    // Allocated with the GI memory label; Destroy frees it.
    static HLRTThreadGroup* Create(int threadCount);
    explicit HLRTThreadGroup(int threadCount);
    ~HLRTThreadGroup() override;

    void Destroy() override;
    int Start() override;
    void Stop() override;
    int GetThreadCount() const override { return m_ThreadCount; }
    void Execute(const Enlighten::ThreadGroupTask* tasks) override;

    // Threads that are running now.
    int GetRunningThreadCount() const;
    // Tests: the worker with this index refuses to start (-1: none).
    static void SetRefusedWorkerForTests(int workerIndex);
    // Tests: the function tasks run in place of the kit's (null restores it).
    using WorkerFunction = bool (*)(Enlighten::MultithreadCpuWorker* worker, void* argument);
    static void SetWorkerFunctionForTests(WorkerFunction function);

    // Runs the kit's worker function until no work remains or the cancellation says stop.
    static void RunTask(const Enlighten::ThreadGroupTask& task);

private:
    void CreateThreadObjects();
    void StartThreads();
    void StopThreads();
    void DestroyThreadObjects();
    static void* WorkerMain(void* worker);

    int m_ThreadCount;
    dynamic_array<Thread*> m_Threads;
    dynamic_array<Worker*> m_Workers;
};
