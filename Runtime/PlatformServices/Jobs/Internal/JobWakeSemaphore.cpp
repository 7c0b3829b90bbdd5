#include "Runtime/PlatformServices/Jobs/Internal/JobWakeSemaphore.h"

void WakeSemaphore::Create(int32_t maximum)
{
    m_Count.store(0, std::memory_order_relaxed);
    m_Maximum = maximum;
    m_Semaphore.Create();
}

void WakeSemaphore::Destroy()
{
    m_Semaphore.Destroy();
}

void WakeSemaphore::Release()
{
    // Sequentially consistent operations are the full barriers: whatever the caller made runnable
    // is visible to the worker this wakes.
    int32_t count = m_Count.load(std::memory_order_seq_cst);
    for (;;)
    {
        if (count == m_Maximum)
            return;
        if (m_Count.compare_exchange_weak(count, count + 1, std::memory_order_seq_cst, std::memory_order_seq_cst))
        {
            if (count < 0)
                m_Semaphore.Signal();
            return;
        }
    }
}

void WakeSemaphore::Wait()
{
    int32_t count = m_Count.load(std::memory_order_seq_cst);
    for (;;)
    {
        // So many sleepers that the count cannot go lower: return and let the caller look again.
        if (count == INT32_MIN + 1)
            return;
        if (m_Count.compare_exchange_weak(count, count - 1, std::memory_order_seq_cst, std::memory_order_seq_cst))
        {
            if (count <= 0)
                m_Semaphore.WaitForSignal();
            return;
        }
    }
}
