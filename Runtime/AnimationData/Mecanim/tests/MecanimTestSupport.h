/*
 * Turns one value into bytes and back with the engine's transfer classes, so tests can compare
 * what survives. Write produces the bytes, Read consumes them in the same layout, and SafeRead
 * consumes them by following a TypeTree that MakeTree filled. Data written with the swapped flag
 * must be read with it too. Blob memory comes from the allocator passed in, which has to outlive
 * the value that uses it.
 */
#pragma once
// Stream and converting round trips of one blob value, inside a blob allocator scope.

#include "Runtime/AnimationData/Mecanim/MecanimMemory.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/SafeReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTreeTransfer.h"

#include <vector>

namespace MecanimTest
{
inline std::vector<uint8_t> Collect(BlockMemoryCacheWriter& writer)
{
    std::vector<uint8_t> bytes(writer.FileLength());
    // The writer's data is split into blocks of a fixed size, so byte i lies in block i /
    // kBlockSize at offset i % kBlockSize.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = writer.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];
    return bytes;
}

// The value is not const because writing can fill null links with empty records from the scope's
// allocator.
template <class T> std::vector<uint8_t> Write(T& value, mecanim::memory::Allocator* allocator, bool swapped = false)
{
    mecanim::BlobAllocatorScope scope(allocator);
    BlockMemoryCacheWriter writer(kMemSerialization);
    if (swapped)
    {
        StreamWriteSwappedTransfer transfer(kSwapEndianess);
        transfer.SetupWrite(writer);
        transfer.Transfer(value, "Base");
        transfer.CompleteWriting();
    }
    else
    {
        StreamWriteTransfer transfer(0);
        transfer.SetupWrite(writer);
        transfer.Transfer(value, "Base");
        transfer.CompleteWriting();
    }
    return Collect(writer);
}

// The position the reader reached.
template <class T>
size_t Read(T& value, const std::vector<uint8_t>& bytes, mecanim::memory::Allocator* allocator, bool swapped = false)
{
    mecanim::BlobAllocatorScope scope(allocator);
    std::vector<uint8_t> copy(bytes);
    // The spare byte keeps the end position, bytes.size(), a valid index into the buffer, and
    // gives even empty input a buffer to point at.
    copy.resize(bytes.size() + 1);
    uint8_t* block = copy.data();
    MemoryCacherReadBlocks cacher(&block, bytes.size(), copy.size());
    if (swapped)
    {
        StreamReadSwappedTransfer transfer(kSwapEndianess);
        transfer.SetupRead(cacher, 0, bytes.size());
        transfer.Transfer(value, "Base");
        return transfer.EndRead();
    }
    StreamReadTransfer transfer(0);
    transfer.SetupRead(cacher, 0, bytes.size());
    transfer.Transfer(value, "Base");
    return transfer.EndRead();
}

template <class T> void MakeTree(T& value, TypeTree& tree)
{
    // Clears first so that a reused tree does not keep old nodes.
    tree.Clear();
    TypeTreeTransfer transfer(tree, 0, &value, sizeof(T));
    transfer.Transfer(value, "Base");
}

template <class T>
void SafeRead(T& value, const TypeTree& tree, const std::vector<uint8_t>& bytes, mecanim::memory::Allocator* allocator)
{
    mecanim::BlobAllocatorScope scope(allocator);
    std::vector<uint8_t> copy(bytes);
    copy.resize(bytes.size() + 1);
    uint8_t* block = copy.data();
    MemoryCacherReadBlocks cacher(&block, bytes.size(), copy.size());
    SafeReadTransfer transfer;
    // The tree describes the stored bytes, so a caller can edit it between MakeTree and this call
    // to imitate an older record.
    transfer.SetupReadObject(cacher, tree.Root(), 0, bytes.size(), 0);
    transfer.Transfer(value, "Base");
    transfer.EndReadObject();
}

// Appends in the host's byte order, so the result suits Read only without the swapped flag.
inline void PutInt(std::vector<uint8_t>& bytes, int32_t v)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
    bytes.insert(bytes.end(), p, p + 4);
}
inline void PutFloat(std::vector<uint8_t>& bytes, float v)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
    bytes.insert(bytes.end(), p, p + 4);
}
} // namespace MecanimTest
