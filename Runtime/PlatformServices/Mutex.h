#pragma once
// The recursive mutex that guards shared engine state: the same thread may lock it again, and
// every Lock needs its Unlock. No lock ordering is imposed here.

#include <pthread.h>

class Mutex
{
public:
    Mutex();
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock();
    void Unlock();
    // True when the lock was taken without waiting.
    bool TryLock();

private:
    pthread_mutex_t m_Mutex;
};

// Holds the mutex for the enclosing scope, released on every way out.
class MutexAutoLock
{
public:
    explicit MutexAutoLock(Mutex& mutex) : m_Mutex(mutex) { m_Mutex.Lock(); }
    ~MutexAutoLock() { m_Mutex.Unlock(); }
    MutexAutoLock(const MutexAutoLock&) = delete;
    MutexAutoLock& operator=(const MutexAutoLock&) = delete;

private:
    Mutex& m_Mutex;
};
