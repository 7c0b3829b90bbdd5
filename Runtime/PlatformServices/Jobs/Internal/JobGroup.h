#pragma once
// The scheduler's records: job nodes (pooled, reached by index) and groups. Only the scheduler's own
// files and its tests look inside them.

#include "Runtime/PlatformServices/Jobs/JobScheduler.h"

#include <atomic>
#include <cstdint>

struct JobNode : AtomicNode
{
    JobFunction function = nullptr;
    void* data = nullptr;
    JobGroup* group = nullptr;
    // Bit 31 marks a for-each job; it is cleared before the call.
    uint32_t jobIndex = 0;
};

constexpr uint32_t kJobForEachBit = 0x80000000u;
// Bit 31 of pending: the group's node is still in the group queue or in a dispatcher.
constexpr uint32_t kJobQueuedMark = 0x80000000u;

// Versions: a group scheduled at V holds V while its jobs sit in its own chain, V + 1 once they are
// handed out, V + 2 when complete; fences hold V + 2.
struct JobGroup
{
    // {first job node not yet handed out (0 once taken), version}.
    std::atomic<uint64_t> state{0};
    // Low 31 bits: jobs not yet finished; bit 31: the queued mark.
    std::atomic<uint32_t> pending{0};
    JobNode* last = nullptr;
    JobCompletionFunction completion = nullptr;
    void* completionData = nullptr;
    // The node that carries the group through the free list and the queue; the queue hands back a
    // different node object, and the dequeuer records it here.
    AtomicQueueNode* node = nullptr;
    // Empty or the default dependency: none.
    JobFence dependency;

    static uint64_t PackState(uint32_t first, uint32_t version) { return uint64_t(version) << 32 | first; }
    static uint32_t StateFirst(uint64_t state) { return uint32_t(state); }
    static uint32_t StateVersion(uint64_t state) { return uint32_t(state >> 32); }
};

// How many job nodes and group nodes the pools have made so far: steady scheduling makes no more.
struct JobPoolCounts
{
    uint32_t jobNodes;
    uint32_t groupNodes;
};
JobPoolCounts GetJobPoolCounts();

// Frees the batch list kept for the next JobBatchBegin (at shutdown).
void FreeSpareJobBatchList();
