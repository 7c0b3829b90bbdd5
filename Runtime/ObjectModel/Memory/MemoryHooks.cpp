/*
 * Keeps two replaceable output hooks and the identity of the main thread in atomics, so one thread
 * can install them while others read them without a lock. A log call without its hook falls back
 * to the print path, and a print without its hook goes to standard output.
 */
#include "Runtime/ObjectModel/Memory/MemoryHooks.h"

#include <atomic>
#include <cstdio>

namespace
{
std::atomic<MemoryPrintHook> g_PrintHook{nullptr};
std::atomic<MemoryLogHook> g_LogHook{nullptr};
// Until player start-up names it, the thread that ran static construction counts as main.
std::atomic<pthread_t> g_MainThread{pthread_self()};
} // namespace

void SetMemoryPrintHook(MemoryPrintHook hook) { g_PrintHook.store(hook, std::memory_order_release); }
void SetMemoryLogHook(MemoryLogHook hook) { g_LogHook.store(hook, std::memory_order_release); }

void MemoryPrint(const char* text)
{
    if (MemoryPrintHook hook = g_PrintHook.load(std::memory_order_acquire))
    {
        hook(text);
        return;
    }
    std::fputs(text, stdout);
    std::fflush(stdout);
}

void MemoryLog(const char* message, int errorNumber, const char* file, int line, int mode, int instanceID)
{
    if (MemoryLogHook hook = g_LogHook.load(std::memory_order_acquire))
    {
        hook(message, errorNumber, file, line, mode, instanceID);
        return;
    }
    // Without a log hook the text alone survives: error number, file, line, mode and instance ID
    // are dropped.
    MemoryPrint(message);
}

void SetMemoryMainThread(pthread_t thread) { g_MainThread.store(thread, std::memory_order_release); }

bool CurrentThreadIsMainThread()
{
    return pthread_equal(pthread_self(), g_MainThread.load(std::memory_order_acquire)) != 0;
}
