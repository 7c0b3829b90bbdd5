#pragma once
// The semaphore idle job workers sleep on. The count runs negative by the number of sleepers and
// never above the maximum (the worker count), so wake-ups beyond what the workers can use are
// dropped, and the platform semaphore is touched only when somebody sleeps or must be woken.

#include "Runtime/PlatformServices/Semaphore.h"

#include <atomic>
#include <cstdint>

class WakeSemaphore
{
public:
    WakeSemaphore() = default;
    WakeSemaphore(const WakeSemaphore&) = delete;
    WakeSemaphore& operator=(const WakeSemaphore&) = delete;

    // Count 0 and a new platform semaphore.
    void Create(int32_t maximum);
    void Destroy();

    // Wakes one sleeper or banks one wake-up; nothing when the count is at the maximum.
    void Release();
    // Takes a banked wake-up, else sleeps until one is released.
    void Wait();

    int32_t GetCount() const { return m_Count.load(std::memory_order_acquire); }
    int32_t GetMaximum() const { return m_Maximum; }

private:
    alignas(64) std::atomic<int32_t> m_Count{0};
    int32_t m_Maximum = 0;
    Semaphore m_Semaphore;
};
