/*
 * Passes ping records to the one installed runner, or holds them in a waiting list until a runner
 * arrives. One mutex guards the runner pointer and the list, and the runner is called after it is
 * released. Each queued record carries one reference, which passes to the runner or is dropped by
 * ShutdownPingQueue.
 */
#include "Runtime/LegacyNetworking/PingQueue.h"

#include "Runtime/LegacyNetworking/Ping.h"

#include <mutex>
#include <vector>

namespace
{
std::mutex g_PingQueueMutex;
PingRunner g_PingRunner = nullptr;
std::vector<Ping*> g_WaitingPings;
} // namespace

void SetPingRunner(PingRunner runner)
{
    std::vector<Ping*> waiting;
    {
        std::lock_guard<std::mutex> lock(g_PingQueueMutex);
        g_PingRunner = runner;
        if (runner != nullptr)
            waiting.swap(g_WaitingPings);
    }
    // Outside the lock: a runner may queue again.
    for (Ping* record : waiting)
        runner(record);
}

void RemovePingRunner(PingRunner runner)
{
    std::lock_guard<std::mutex> lock(g_PingQueueMutex);
    if (g_PingRunner == runner)
        g_PingRunner = nullptr;
}

void QueuePing(Ping* record)
{
    if (record == nullptr)
        return;
    // Taken before the hand-over, because the runner may release its reference before the call to
    // it returns.
    record->Retain();
    PingRunner runner = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_PingQueueMutex);
        runner = g_PingRunner;
        if (runner == nullptr)
        {
            g_WaitingPings.push_back(record);
            return;
        }
    }
    runner(record);
}

size_t WaitingPingCount()
{
    std::lock_guard<std::mutex> lock(g_PingQueueMutex);
    return g_WaitingPings.size();
}

void ShutdownPingQueue()
{
    std::vector<Ping*> waiting;
    {
        std::lock_guard<std::mutex> lock(g_PingQueueMutex);
        // The swap empties the list, so a second shutdown cannot release the same references
        // again.
        waiting.swap(g_WaitingPings);
    }
    for (Ping* record : waiting)
        Ping::Release(record);
}
