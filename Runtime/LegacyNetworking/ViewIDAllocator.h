#pragma once
// Hands view-ID batches out (server: who owns batch i) and keeps the batches this peer owns
// (client) with the free ranges it may still take IDs from.

#include "Runtime/Mono/NetworkViewID.h"

#include <cstdint>
#include <utility>
#include <vector>

class ViewIDAllocator
{
public:
    void Reset(uint32_t batchSize, uint32_t minimumAllocatable, int32_t serverPlayerID, int32_t ownPlayerID);
    // Appends the owner; the batch number is its index.
    uint32_t AllocateBatch(int32_t playerID);
    void FeedAvailableBatch(uint32_t batch);
    // The player that owns the ID, or -1 (server, batch never handed out).
    int32_t FindOwner(const NetworkViewID& id) const;

    uint32_t GetBatchSize() const { return m_BatchSize; }
    uint32_t GetMinimumAllocatable() const { return m_MinimumAllocatable; }
    int32_t GetPendingRequests() const { return m_PendingRequests; }
    void SetPendingRequests(int32_t count) { m_PendingRequests = count; }
    const std::vector<uint32_t>& GetOwnBatches() const { return m_OwnBatches; }
    const std::vector<std::pair<uint32_t, uint32_t>>& GetFreeRanges() const { return m_FreeRanges; }

private:
    std::vector<int32_t> m_BatchOwners;
    std::vector<uint32_t> m_OwnBatches;
    std::vector<std::pair<uint32_t, uint32_t>> m_FreeRanges;
    uint32_t m_BatchSize = 50;
    uint32_t m_MinimumAllocatable = 100;
    int32_t m_PendingRequests = 0;
    int32_t m_OwnPlayerID = -1;
    int32_t m_ServerPlayerID = 0;
};
