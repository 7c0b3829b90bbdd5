/*
 * Wraps an unnamed POSIX semaphore, with m_Created making each sem_destroy match one sem_init;
 * Create must come before signals and waits, which only assert it.
 */
#include "Runtime/PlatformServices/Semaphore.h"

#include <cassert>
#include <cerrno>

Semaphore::~Semaphore()
{
    Destroy();
}

void Semaphore::Create()
{
    // Create on a live semaphore replaces it, and its pending count is lost.
    if (m_Created)
        sem_destroy(&m_Semaphore);
    const int result = sem_init(&m_Semaphore, 0, 0);
    assert(result == 0);
    (void)result;
    m_Created = true;
}

void Semaphore::Signal()
{
    assert(m_Created);
    sem_post(&m_Semaphore);
}

void Semaphore::WaitForSignal()
{
    assert(m_Created);
    // A signal handler interrupting the wait is not a signal of ours: wait on.
    while (sem_wait(&m_Semaphore) != 0 && errno == EINTR)
    {
    }
}

bool Semaphore::TryWaitForSignal()
{
    assert(m_Created);
    int result;
    // At count 0 errno is EAGAIN, which ends the loop with false.
    while ((result = sem_trywait(&m_Semaphore)) != 0 && errno == EINTR)
    {
    }
    return result == 0;
}

void Semaphore::Reset()
{
    Destroy();
    Create();
}

void Semaphore::Destroy()
{
    if (!m_Created)
        return;
    sem_destroy(&m_Semaphore);
    m_Created = false;
}
