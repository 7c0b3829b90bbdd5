#pragma once
// The scene-lighting tests' stored-form helpers: an object's streamed form read back into another
// in either byte order, and an older layout read through its type tree.

#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/SafeReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/tests/SafeReadTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>
#include <vector>

// `from` written with Writer and read back into `to` with Reader (both native or both swapped);
// the reader must use every byte. Returns the bytes.
template <class Writer, class Reader, class T> std::vector<uint8_t> StreamedRoundTrip(T& from, T& to)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    Writer write(std::is_same_v<Writer, StreamWriteTransfer> ? 0u : UInt32(kSwapEndianess));
    write.SetupWrite(writer);
    from.Transfer(write);
    write.CompleteWriting();
    std::vector<uint8_t> bytes(writer.FileLength());
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] =
            writer
                .GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];
    uint8_t* block = bytes.data();
    MemoryCacherReadBlocks cacher(&block, bytes.size(), bytes.size());
    Reader read(std::is_same_v<Reader, StreamReadTransfer> ? 0u : UInt32(kSwapEndianess));
    read.SetupRead(cacher, 0, bytes.size());
    if constexpr (std::is_same_v<Reader, StreamReadTransfer>)
        to.TransferStreamRead(read);
    else
        to.TransferStreamReadSwapped(read);
    EXPECT_EQ(read.EndRead(), bytes.size());
    return bytes;
}

// An older layout's stored bytes read into `object` through the layout's own type tree.
template <class Old, class T> void SafeReadOlderLayout(Old& old, T& object)
{ SafeReadTest::ReadOlderLayoutInto(old, object); }
