#pragma once
// The counting semaphore engine threads sleep and wake each other on (job workers, the render
// worker's command stream, loading threads). Signals given before anybody waits are kept.
// Its owner creates and destroys it; it must not be reset or destroyed while a thread waits on it.

#include <semaphore.h>

class Semaphore
{
public:
    Semaphore() = default;
    // Releases the platform semaphore if the owner has not.
    ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // A new platform semaphore with count 0.
    void Create();
    // Raises the count by one, waking one waiter.
    void Signal();
    // Waits without time limit for a count above 0, then lowers it by one.
    void WaitForSignal();
    // Takes one signal if one is pending; never waits.
    bool TryWaitForSignal();
    // Drops any pending signals: a new semaphore with count 0.
    void Reset();
    void Destroy();

    bool IsCreated() const { return m_Created; }

private:
    sem_t m_Semaphore;
    bool m_Created = false;
};
