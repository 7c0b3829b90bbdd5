#pragma once
// Reading a constant blob whose in-memory size is stored beside it (clips, avatars): the size is
// bounded by the bytes the stored object has left, and a blob with no root to read into is read
// into a scratch one, so the stream stays in step.

#include "Runtime/AnimationData/Mecanim/MecanimMemory.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"

#include <cstdint>
#include <memory>
#include <vector>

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

// The in-memory size of root's blob, the size stored beside it: the blob is written out and read
// back into one block far larger than it, so all of it lands there and the bump cursor tells its
// size. 0 without a root, or when the blob did not fit the one block.
template <class Root>
uint32_t MeasureStoredBlobSize(Root* root, mecanim::memory::ChainedAllocator& allocator, const char* name)
{
    if (root == nullptr)
        return 0;
    BlockMemoryCacheWriter writer(kMemSerialization);
    {
        mecanim::BlobAllocatorScope scope(&allocator);
        StreamWriteTransfer transfer(0);
        transfer.SetupWrite(writer);
        transfer.Transfer(*root, name);
        transfer.CompleteWriting();
    }
    std::vector<uint8_t> bytes(writer.FileLength() + 1);
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        bytes[i] = writer.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];
    mecanim::memory::ChainedAllocator measuring(bytes.size() * 4 + 4096);
    mecanim::BlobAllocatorScope scope(&measuring);
    Root* copy = measuring.Construct<Root>();
    if (copy == nullptr)
        return 0;
    uint8_t* block = bytes.data();
    MemoryCacherReadBlocks cacher(&block, bytes.size() - 1, bytes.size());
    StreamReadTransfer transfer(0);
    transfer.SetupRead(cacher, 0, bytes.size() - 1);
    transfer.Transfer(*copy, name);
    transfer.EndRead();
    return measuring.GetBlockCount() == 1 ? uint32_t(measuring.GetUsedBytes()) : 0;
}
