#include "Runtime/PlatformServices/Thread.h"

#include "Runtime/ObjectModel/Memory/MemoryHooks.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Log.h"

#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sched.h>

namespace
{
std::atomic<pthread_t> g_MainThreadID{pthread_self()};

const char* PrintableName(const char* name)
{
    return name ? name : "";
}
} // namespace

// ---- PlatformThread

int PlatformThread::Create(Thread* thread, size_t stackSize, int processorMask)
{
    m_DefaultPriority = 0;
    m_ProcessorMask = processorMask;

    pthread_attr_t attributes;
    pthread_attr_t* attributesPtr = nullptr;
    if (stackSize != 0)
    {
        pthread_attr_init(&attributes);
        // A size the platform refuses (below its minimum) leaves the default stack.
        pthread_attr_setstacksize(&attributes, stackSize);
        attributesPtr = &attributes;
    }

    // glibc stores the handle before the new thread starts, so its body may already ask whether it
    // is this thread.
    m_HasHandle = true;
    const int result = pthread_create(&m_Handle, attributesPtr, &Thread::ThreadEntry, thread);
    if (attributesPtr)
        pthread_attr_destroy(attributesPtr);
    if (result != 0)
    {
        m_HasHandle = false;
        m_Handle = pthread_t{};
        return result;
    }

    int policy;
    sched_param parameter;
    if (pthread_getschedparam(m_Handle, &policy, &parameter) == 0)
        m_DefaultPriority = parameter.sched_priority;

    if (thread->GetPriority() != kNormalPriority)
        UpdatePriority(thread);
    return 0;
}

void PlatformThread::Join(const Thread* thread)
{
    const bool joiningItself = m_HasHandle && pthread_equal(m_Handle, pthread_self());
    if (joiningItself)
    {
        char message[256];
        std::snprintf(message, sizeof(message), "***Thread '%s' tried to join itself!***",
                      PrintableName(thread->GetName()));
        ErrorString(message);
    }
    if (!m_HasHandle)
        return;

    // The platform refuses a self-join with EDEADLK; answer that without asking, because a refused
    // self-join leaves some thread checkers' records of the thread broken. Nobody can join the
    // thread once its handle is cleared, so it is detached to be reclaimed when it ends.
    const int result = joiningItself ? EDEADLK : pthread_join(m_Handle, nullptr);
    if (result != 0)
    {
        char message[64];
        std::snprintf(message, sizeof(message), "Error joining threads: %d", result);
        ErrorString(message);
    }
    if (joiningItself)
        pthread_detach(m_Handle);
    m_HasHandle = false;
    m_Handle = pthread_t{};
}

int PlatformThread::PriorityTarget(int priority, int minimum, int maximum, int defaultPriority)
{
    switch (priority)
    {
    case kHighestPriority:
        return maximum;
    case kNormalPriority:
        return defaultPriority;
    case kBelowNormalPriority:
        return minimum + (defaultPriority - minimum) / 2;
    default:
        return minimum;
    }
}

void PlatformThread::UpdatePriority(const Thread* thread)
{
    if (!m_HasHandle)
        return;
    int policy;
    sched_param parameter;
    if (pthread_getschedparam(m_Handle, &policy, &parameter) != 0)
        return;
    const int minimum = sched_get_priority_min(policy);
    const int maximum = sched_get_priority_max(policy);
    const int target = PriorityTarget(thread->GetPriority(), minimum, maximum, m_DefaultPriority);
    if (target == parameter.sched_priority)
        return;
    parameter.sched_priority = target;
    pthread_setschedparam(m_Handle, policy, &parameter);
}

void PlatformThread::PlatformName(const char* name, char (&out)[16])
{
    std::strncpy(out, name, sizeof(out) - 1);
    out[sizeof(out) - 1] = '\0';
}

void PlatformThread::ApplyName(const Thread* thread)
{
    // Linux has the call itself, so there is nothing to look up at run time.
    const char* name = thread->GetName();
    if (!name)
        return;
    char platformName[16];
    PlatformName(name, platformName);
    pthread_setname_np(pthread_self(), platformName);
}

// ---- Thread

bool Thread::Run(ThreadEntryFunction entry, void* userData, size_t stackSize, int processorMask)
{
    // Running again is allowed only after a join; otherwise the old handle would be lost.
    assert(!m_Thread.HasHandle());
    m_QuitRequested.store(false, std::memory_order_seq_cst);
    m_UserData = userData;
    m_Entry = entry;
    m_Running.store(true, std::memory_order_seq_cst);

    const int result = m_Thread.Create(this, stackSize, processorMask);
    if (result == 0)
        return true;

    // Nothing runs, so nothing would ever clear the flag.
    m_Running.store(false, std::memory_order_seq_cst);
    char message[256];
    std::snprintf(message, sizeof(message), "Failed to create thread '%s': error %d", PrintableName(m_Name),
                  result);
    ErrorString(message);
    return false;
}

void* Thread::ThreadEntry(void* argument)
{
    Thread* thread = static_cast<Thread*>(argument);
    ThreadAllocatorInitialize(0);
    // The processor mask would be applied here; this platform leaves scheduling to the system.
    PlatformThread::ApplyName(thread);

    void* result = thread->m_Entry(thread->m_UserData);

    // From here on the owner may join and destroy the Thread: touch it no more.
    thread->m_Running.store(false, std::memory_order_seq_cst);
    ThreadAllocatorCleanup();
    return result;
}

void Thread::SignalQuit()
{
    m_QuitRequested.store(true, std::memory_order_seq_cst);
}

void Thread::WaitForExit(bool signalQuit)
{
    if (IsRunning() && signalQuit)
        m_QuitRequested.store(true, std::memory_order_seq_cst);
    m_Thread.Join(this);
    m_Running.store(false, std::memory_order_seq_cst);
}

void Thread::SetPriority(int priority)
{
    if (priority == m_Priority)
        return;
    m_Priority = priority;
    if (IsRunning())
        m_Thread.UpdatePriority(this);
}

bool Thread::IsCurrentThread() const
{
    return m_Thread.HasHandle() && pthread_equal(m_Thread.GetHandle(), pthread_self());
}

bool Thread::MakeSleepRequest(double seconds, timespec& request)
{
    float value = float(seconds);
    assert(!std::isnan(value) && value < 2147483648.0f);
    // Truncation must round negative times down.
    if (value < 0.0f)
        value += -0.99999994f;
    const int whole = int(value);
    const long long microseconds = (long long)((double(float(seconds)) - double(whole)) * 1000000.0);
    request.tv_sec = whole;
    request.tv_nsec = long(microseconds * 1000);
    return request.tv_sec >= 0 && request.tv_nsec >= 0;
}

void Thread::Sleep(double seconds)
{
    timespec request;
    // A negative time is refused by nanosleep; skip the call. An interruption is not retried.
    if (MakeSleepRequest(seconds, request))
        nanosleep(&request, nullptr);
}

// ---- Thread identity

pthread_t CurrentThreadID()
{
    return pthread_self();
}

void SetMainThreadID()
{
    const pthread_t self = pthread_self();
    g_MainThreadID.store(self, std::memory_order_seq_cst);
    SetMemoryMainThread(self);
}

pthread_t GetMainThreadID()
{
    return g_MainThreadID.load(std::memory_order_seq_cst);
}
