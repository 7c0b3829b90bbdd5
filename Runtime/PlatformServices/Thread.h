#pragma once
// Engine threads over POSIX threads. Every engine thread but the main one starts through Thread:
// the new thread gets its temporary allocator, its name and its priority before the entry runs,
// and tears the allocator down after it. The owner joins with WaitForExit before destroying it.

#include <atomic>
#include <cstddef>
#include <pthread.h>
#include <time.h>

class Thread;

// Priority values (a plain number, not a bit set); 3 and anything unnamed behave like lowest.
enum ThreadPriority : int
{
    kLowestPriority = 0,
    kBelowNormalPriority = 1,
    kNormalPriority = 2,
    kHighestPriority = 4,
};

using ThreadEntryFunction = void* (*)(void* userData);

// The native side of a Thread, embedded in it.
class PlatformThread
{
public:
    PlatformThread() = default;
    PlatformThread(const PlatformThread&) = delete;
    PlatformThread& operator=(const PlatformThread&) = delete;

    // Starts the native thread; 0 or the platform's error code. A stack size of 0 is the default.
    int Create(Thread* thread, size_t stackSize, int processorMask);
    // Logs a self-join and join errors; the handle is cleared either way.
    void Join(const Thread* thread);
    // Moves the running thread to the scheduling priority its Thread asks for.
    void UpdatePriority(const Thread* thread);
    // Names the calling thread (runs on the new thread).
    static void ApplyName(const Thread* thread);

    // The scheduling priority for an engine priority, given the policy's range and the priority
    // the platform gave the thread at creation.
    static int PriorityTarget(int priority, int minimum, int maximum, int defaultPriority);
    // Linux names hold 15 characters: the name is cut to fit `out` (16 bytes with the terminator).
    static void PlatformName(const char* name, char (&out)[16]);

    bool HasHandle() const { return m_HasHandle; }
    pthread_t GetHandle() const { return m_Handle; }
    int GetDefaultPriority() const { return m_DefaultPriority; }
    int GetProcessorMask() const { return m_ProcessorMask; }

private:
    // pthread_t has no null value of its own: the flag stands for "handle null".
    pthread_t m_Handle{};
    bool m_HasHandle = false;
    int m_DefaultPriority = 0;
    int m_ProcessorMask = -1;
};

class Thread
{
public:
    Thread() = default;
    // Neither joins nor stops the thread: call WaitForExit first.
    ~Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the thread. Processor mask: bit i = processor i, -1 any. False (logged, not running)
    // when the platform refused to create it.
    bool Run(ThreadEntryFunction entry, void* userData, size_t stackSize = 0, int processorMask = -1);
    // Sets the quit flag the thread body polls.
    void SignalQuit();
    // Joins the thread, first setting the quit flag when asked and the thread runs.
    void WaitForExit(bool signalQuit = true);

    // Stored, and applied at once while the thread runs; a priority set before Run applies at start.
    void SetPriority(int priority);
    int GetPriority() const { return m_Priority; }
    // The name is not copied: it must outlive the thread. Takes effect at the next Run.
    void SetName(const char* name) { m_Name = name; }
    const char* GetName() const { return m_Name; }

    bool IsRunning() const { return m_Running.load(std::memory_order_seq_cst); }
    bool IsQuitSignaled() const { return m_QuitRequested.load(std::memory_order_seq_cst); }
    // Whether the calling thread is this thread.
    bool IsCurrentThread() const;
    const PlatformThread& GetPlatformThread() const { return m_Thread; }

    // Suspends the calling thread; a negative time returns at once, an interruption ends it early.
    static void Sleep(double seconds);
    // The nanosleep request Sleep makes; false when it would not sleep at all (negative time).
    static bool MakeSleepRequest(double seconds, timespec& request);

private:
    friend class PlatformThread;
    static void* ThreadEntry(void* thread);

    PlatformThread m_Thread;
    void* m_UserData = nullptr;
    ThreadEntryFunction m_Entry = nullptr;
    // Written by one thread and polled by another; sequentially consistent stores are the barriers.
    std::atomic<bool> m_Running{false};
    std::atomic<bool> m_QuitRequested{false};
    int m_Priority = kNormalPriority;
    const char* m_Name = nullptr;
};

// The calling thread's native identifier.
pthread_t CurrentThreadID();
// Records the calling thread as the main thread, here and in the memory layer.
void SetMainThreadID();
// The thread SetMainThreadID recorded; until then the thread that ran static initialisation.
pthread_t GetMainThreadID();
