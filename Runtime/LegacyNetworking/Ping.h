#pragma once
// A ping record: created for an address, shared by the script wrapper and the ping runner through
// an atomic reference count, finished when the runner marks it done. 64-bit: the record holds
// pointer-sized fields (a string and a mutex), so it is larger than a 32-bit build's 72 bytes.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

class Ping
{
public:
    // A new record with reference count 1 and the done flag clear.
    static Ping* Construct(const char* address);
    // Drops one reference; the last one frees the record.
    static void Release(Ping* record);

    void Retain();
    // The done flag, read under the record's mutex.
    bool IsDone();
    // The runner's end of a ping: the round-trip time in milliseconds (-1 when unreachable).
    void SetDone(int32_t timeMs);
    // The start of a run: time -1 and done clear, under the lock; the address to ping.
    std::string BeginRun();
    int32_t GetTime();
    const std::string& GetAddress() const { return m_Address; }
    int32_t GetReferenceCount() const { return m_ReferenceCount.load(std::memory_order_acquire); }

private:
    explicit Ping(const char* address);
    ~Ping() = default;

    std::string m_Address;
    std::atomic<int32_t> m_ReferenceCount{1};
    std::mutex m_Mutex;
    bool m_IsDone = false;
    int32_t m_Time = -1;
};
