/*
 * Maps view IDs to players through equal-sized batches, where an ID divided by the batch size
 * gives its batch number. AllocateBatch fills the owner table and FeedAvailableBatch the list of
 * own batches; FindOwner consults one or the other. Reset clears both, so batch numbers start
 * again from 0.
 */
#include "Runtime/LegacyNetworking/ViewIDAllocator.h"

#include <algorithm>

void ViewIDAllocator::Reset(uint32_t batchSize, uint32_t minimumAllocatable, int32_t serverPlayerID,
                            int32_t ownPlayerID)
{
    m_BatchSize = batchSize;
    m_MinimumAllocatable = minimumAllocatable;
    m_ServerPlayerID = serverPlayerID;
    m_OwnPlayerID = ownPlayerID;
    m_BatchOwners.clear();
    m_OwnBatches.clear();
    m_FreeRanges.clear();
    m_PendingRequests = 0;
}

uint32_t ViewIDAllocator::AllocateBatch(int32_t playerID)
{
    m_BatchOwners.push_back(playerID);
    return uint32_t(m_BatchOwners.size() - 1);
}

void ViewIDAllocator::FeedAvailableBatch(uint32_t batch)
{
    m_OwnBatches.push_back(batch);
    // Stored as first ID and length: batch 3 with a batch size of 50 becomes (150, 50).
    m_FreeRanges.emplace_back(uint32_t(uint64_t(batch) * m_BatchSize), m_BatchSize);
}

int32_t ViewIDAllocator::FindOwner(const NetworkViewID& id) const
{
    if (id.IsSceneID())
        return m_ServerPlayerID;
    if (m_BatchSize == 0)
        return -1;
    const uint32_t batch = id.id / m_BatchSize;
    // Without own batches the owner table decides: at size 50, ID 120 falls in batch 2. Otherwise
    // a batch missing from the own list counts as the server's.
    if (m_OwnBatches.empty())
        return batch < m_BatchOwners.size() ? m_BatchOwners[batch] : -1;
    return std::find(m_OwnBatches.begin(), m_OwnBatches.end(), batch) != m_OwnBatches.end() ? m_OwnPlayerID
                                                                                            : m_ServerPlayerID;
}
