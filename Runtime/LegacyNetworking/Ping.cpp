/*
 * Keeps a ping record alive through an atomic reference count and guards its result with a mutex.
 * A run starts with BeginRun, which clears the previous result, and ends with SetDone; readers
 * poll IsDone and then call GetTime.
 */
#include "Runtime/LegacyNetworking/Ping.h"

#include <cassert>

Ping::Ping(const char* address) : m_Address(address != nullptr ? address : "") {}

Ping* Ping::Construct(const char* address)
{
    return new Ping(address);
}

void Ping::Release(Ping* record)
{
    if (record == nullptr)
        return;
    // Acquire-release ordering makes the other holders' earlier writes visible to the thread that
    // deletes the record.
    const int32_t before = record->m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel);
    assert(before > 0 && "a ping record released more often than retained");
    if (before == 1)
        delete record;
}

void Ping::Retain()
{
    m_ReferenceCount.fetch_add(1, std::memory_order_relaxed);
}

bool Ping::IsDone()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_IsDone;
}

void Ping::SetDone(int32_t timeMs)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Time = timeMs;
    m_IsDone = true;
}

int32_t Ping::GetTime()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Time;
}

std::string Ping::BeginRun()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Time = -1;
    m_IsDone = false;
    return m_Address;
}
