/*
 * Runs GI tasks on a fixed set of engine threads that sleep between batches. Start builds one
 * worker record per thread and launches them; Execute gives worker i the entry tasks[i], wakes it
 * through its start semaphore and then waits on its done semaphore. A worker whose thread did not
 * start keeps its place, and its task runs on the calling thread. Restart, Stop and destruction
 * all go through DestroyThreadObjects, which joins the threads before freeing what they use. The
 * worker function and the refused index are process-wide, shared by all groups.
 */
#include "Runtime/GlobalIllumination/HLRTThreadGroup.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Semaphore.h"
#include "Runtime/PlatformServices/Thread.h"

#include <atomic>
#include <cstdio>
#include <new>

namespace
{
std::atomic<int> s_RefusedWorker{-1};
std::atomic<HLRTThreadGroup::WorkerFunction> s_WorkerFunction{&Enlighten::RunWorkerFunction};

template <typename T> T* NewThreadGroupObject()
{
    void* block = MallocWithLabel(sizeof(T), int(alignof(T)), kMemGI, 0, __FILE__, __LINE__);
    return new (block) T();
}

template <typename T> void DeleteThreadGroupObject(T* object)
{
    if (object == nullptr)
        return;
    object->~T();
    FreeWithLabel(object, kMemGI);
}
} // namespace

HLRTThreadGroup* HLRTThreadGroup::Create(int threadCount)
{
    void* block = MallocWithLabel(sizeof(HLRTThreadGroup), 16, kMemGI, 0, __FILE__, __LINE__);
    return new (block) HLRTThreadGroup(threadCount);
}

// Counts below 1 become 1, so 0 or -3 gives one worker. No thread exists until Start.
HLRTThreadGroup::HLRTThreadGroup(int threadCount)
    : m_ThreadCount(threadCount < 1 ? 1 : threadCount), m_Threads(kMemGI), m_Workers(kMemGI)
{
}

HLRTThreadGroup::~HLRTThreadGroup()
{
    DestroyThreadObjects();
}

// The memory came from MallocWithLabel, so the destructor is called by hand and the block goes
// back under the same label. The group must not be touched afterwards.
void HLRTThreadGroup::Destroy()
{
    this->~HLRTThreadGroup();
    FreeWithLabel(this, kMemGI);
}

// Restarting first joins and frees the previous set. The result is the configured count even if
// some threads failed to start, because Execute still reads one task per worker.
int HLRTThreadGroup::Start()
{
    DestroyThreadObjects();
    m_Threads.resize_initialized(size_t(m_ThreadCount), nullptr);
    m_Workers.resize_initialized(size_t(m_ThreadCount), nullptr);
    CreateThreadObjects();
    StartThreads();
    return m_ThreadCount;
}

void HLRTThreadGroup::Stop()
{
    DestroyThreadObjects();
}

void HLRTThreadGroup::SetWorkerFunctionForTests(WorkerFunction function)
{
    s_WorkerFunction.store(function != nullptr ? function : &Enlighten::RunWorkerFunction, std::memory_order_release);
}

// Read only in StartThreads, so a change takes effect at the next Start.
void HLRTThreadGroup::SetRefusedWorkerForTests(int workerIndex)
{
    s_RefusedWorker.store(workerIndex, std::memory_order_relaxed);
}

int HLRTThreadGroup::GetRunningThreadCount() const
{
    int running = 0;
    for (const Worker* worker : m_Workers)
        if (worker != nullptr && worker->thread != nullptr && !worker->inline_)
            ++running;
    return running;
}

void HLRTThreadGroup::CreateThreadObjects()
{
    for (size_t i = 0; i < m_Workers.size(); ++i)
    {
        m_Threads[i] = NewThreadGroupObject<Thread>();
        Worker* worker = NewThreadGroupObject<Worker>();
        // The worker only borrows the thread; m_Threads owns it and DestroyThreadObjects deletes
        // it from there.
        worker->thread = m_Threads[i];
        worker->start = NewThreadGroupObject<Semaphore>();
        worker->done = NewThreadGroupObject<Semaphore>();
        worker->start->Create();
        worker->done->Create();
        m_Workers[i] = worker;
    }
}

void HLRTThreadGroup::StartThreads()
{
    PrintConsole("Setting up %d worker threads for Enlighten.\n", m_ThreadCount);
    for (size_t i = 0; i < m_Workers.size(); ++i)
    {
        Worker* worker = m_Workers[i];
        worker->task = nullptr;
        worker->thread = m_Threads[i];
        worker->start->Reset();
        worker->thread->SetName("EnlightenWorker");
        // One below normal. Set before Run, which applies it at start: the thread setting it on
        // itself would race with Run still filling in the thread object.
        worker->thread->SetPriority(kBelowNormalPriority);
        const bool refused = s_RefusedWorker.load(std::memory_order_relaxed) == int(i);
        if (refused || !worker->thread->Run(&WorkerMain, worker, 0, -1))
        {
            // Execute would wait for ever on a worker that never runs: its tasks run inline.
            worker->inline_ = true;
            char message[96];
            std::snprintf(message, sizeof(message), "Failed to start Enlighten worker thread %d.", int(i));
            ErrorString(message);
        }
    }
}

void* HLRTThreadGroup::WorkerMain(void* raw)
{
    Worker* worker = static_cast<Worker*>(raw);
    Thread* thread = worker->thread;
    PrintConsole("  Thread -> id: %lx -> priority: %d \n", static_cast<unsigned long>(CurrentThreadID()),
                 thread->GetPriority());
    while (!thread->IsQuitSignaled())
    {
        worker->start->WaitForSignal();
        // StopThreads signals start just to wake the thread, so quit is tested again before any
        // task is looked at.
        if (thread->IsQuitSignaled())
            break;
        if (worker->task != nullptr)
            RunTask(*worker->task);
        // Cleared before done is signalled: after that signal the next Execute may already have
        // stored a new task here.
        worker->task = nullptr;
        worker->done->Signal();
    }
    return nullptr;
}

void HLRTThreadGroup::RunTask(const Enlighten::ThreadGroupTask& task)
{
    const WorkerFunction function = s_WorkerFunction.load(std::memory_order_acquire);
    for (;;)
    {
        // The cancellation is asked after the call, so the function runs at least once per task.
        const bool more = function(task.m_Worker, task.m_Argument);
        if (task.m_Cancel != nullptr && task.m_Cancel->ShouldStop())
            break;
        if (!more)
            break;
    }
}

// The array needs an entry for each worker and must live until the return, since workers hold
// pointers into it.
void HLRTThreadGroup::Execute(const Enlighten::ThreadGroupTask* tasks)
{
    for (size_t i = 0; i < m_Workers.size(); ++i)
    {
        Worker* worker = m_Workers[i];
        if (worker == nullptr)
            continue;
        if (worker->inline_)
        {
            // Runs to its end here, so workers with a higher index are woken only afterwards.
            RunTask(tasks[i]);
            continue;
        }
        worker->task = &tasks[i];
        // Reset must come before the start signal, or it could wipe out the done signal of a fast
        // worker and the wait below would hang.
        worker->done->Reset();
        worker->start->Signal();
    }
    for (Worker* worker : m_Workers)
        if (worker != nullptr && !worker->inline_)
            worker->done->WaitForSignal();
}

void HLRTThreadGroup::StopThreads()
{
    for (Worker* worker : m_Workers)
    {
        if (worker == nullptr || worker->thread == nullptr || worker->inline_)
            continue;
        // Quit is set before the wake-up. In the other order the worker could wake, see no quit,
        // go back to sleep and never be joined.
        worker->thread->SignalQuit();
        worker->start->Signal();
        worker->thread->WaitForExit(false);
    }
}

void HLRTThreadGroup::DestroyThreadObjects()
{
    StopThreads();
    for (size_t i = 0; i < m_Workers.size(); ++i)
    {
        if (Worker* worker = m_Workers[i])
        {
            worker->start->Destroy();
            worker->done->Destroy();
            DeleteThreadGroupObject(worker->start);
            DeleteThreadGroupObject(worker->done);
            DeleteThreadGroupObject(worker);
            m_Workers[i] = nullptr;
        }
        DeleteThreadGroupObject(m_Threads[i]);
        m_Threads[i] = nullptr;
    }
}
