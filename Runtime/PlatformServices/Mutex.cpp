/*
 * Wraps a recursive pthread mutex, checking results by assertion except in TryLock, which reports
 * them.
 */
#include "Runtime/PlatformServices/Mutex.h"

#include <cassert>

Mutex::Mutex()
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    // Must be set before the mutex is initialised; without it, relocking by the owner could
    // deadlock.
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    const int result = pthread_mutex_init(&m_Mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
    assert(result == 0);
    (void)result;
}

Mutex::~Mutex()
{
    pthread_mutex_destroy(&m_Mutex);
}

void Mutex::Lock()
{
    const int result = pthread_mutex_lock(&m_Mutex);
    assert(result == 0);
    (void)result;
}

void Mutex::Unlock()
{
    const int result = pthread_mutex_unlock(&m_Mutex);
    // EPERM: unlocked by a thread that does not hold it.
    assert(result == 0);
    (void)result;
}

bool Mutex::TryLock()
{
    // Also succeeds for the thread already holding it, and that too needs an Unlock.
    return pthread_mutex_trylock(&m_Mutex) == 0;
}
