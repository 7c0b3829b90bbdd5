#pragma once
// Reading a constant blob whose in-memory size is stored beside it (clips, avatars): the size is
// bounded by the bytes the stored object has left, and a blob with no root to read into is read
// into a scratch one, so the stream stays in step.

#include "Runtime/AnimationData/Mecanim/MecanimMemory.h"

#include <cstdint>
#include <memory>

// The blob cannot be much larger in memory than its stored bytes; a larger size is corruption and
// must not become one huge allocation. False when the size is refused or cannot be reserved.
template <class TransferFunction>
bool ReserveStoredBlob(TransferFunction& transfer, mecanim::memory::ChainedAllocator& allocator, uint32_t storedSize)
{
    const uint64_t bound = uint64_t(transfer.GetCachedReader().GetBytesLeftInRange()) * 4 + 4096;
    return storedSize <= bound && allocator.Reserve(storedSize);
}

// Transfers the blob into root; without one (no memory for even the root) reads it into a scratch
// root that is dropped, and answers false.
template <class Root, class TransferFunction>
bool TransferBlobRoot(TransferFunction& transfer, Root* root, const char* name)
{
    if (root != nullptr)
    {
        transfer.Transfer(*root, name);
        return true;
    }
    mecanim::memory::ChainedAllocator scratchAllocator(4096);
    mecanim::BlobAllocatorScope scratchScope(&scratchAllocator);
    auto scratch = std::make_unique<Root>();
    transfer.Transfer(*scratch, name);
    return false;
}
