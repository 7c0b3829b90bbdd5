#pragma once
// Round-trip tools for the value-type and container transfers: write a value natively or swapped
// into 256-byte memory blocks, read it back through the native or swapped stream reader (over
// 256-byte blocks, so values cross block boundaries) or through the converting read against the
// tree generated from the value itself.

#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/SafeReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTreeTransfer.h"

#include <string>
#include <vector>

namespace ValueTypeRoundTrip
{
enum class ReadKind
{
    kStream,    // the stream reader of the data's byte order
    kSafeRead   // the converting read against the generated tree
};

template <class T> std::vector<uint8_t> Write(T& value, bool swapped, UInt32 flags = 0)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    if (swapped)
    {
        StreamWriteSwappedTransfer transfer(flags | kSwapEndianess);
        transfer.SetupWrite(writer);
        transfer.Transfer(value, "Base");
        transfer.CompleteWriting();
    }
    else
    {
        StreamWriteTransfer transfer(flags);
        transfer.SetupWrite(writer);
        transfer.Transfer(value, "Base");
        transfer.CompleteWriting();
    }
    std::vector<uint8_t> bytes(writer.FileLength());
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = writer.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];
    return bytes;
}

// The bytes cut into 256-byte blocks, as an object copy reads them.
class Blocks
{
public:
    explicit Blocks(const std::vector<uint8_t>& bytes) : m_Bytes(bytes)
    {
        m_Bytes.resize((bytes.size() / kBlockSize + 1) * kBlockSize);
        for (size_t at = 0; at < m_Bytes.size(); at += kBlockSize)
            m_Pointers.push_back(m_Bytes.data() + at);
        m_Length = bytes.size();
    }
    MemoryCacherReadBlocks Cacher() const { return MemoryCacherReadBlocks(m_Pointers.data(), m_Length, kBlockSize); }

private:
    static constexpr size_t kBlockSize = 256;
    std::vector<uint8_t> m_Bytes;
    std::vector<uint8_t*> m_Pointers;
    size_t m_Length;
};

// Reads value from bytes; returns the stream position the reader ended at.
template <class T>
size_t Read(const std::vector<uint8_t>& bytes, T& value, bool swapped, ReadKind kind, UInt32 flags = 0)
{
    Blocks blocks(bytes);
    MemoryCacherReadBlocks cacher = blocks.Cacher();
    if (kind == ReadKind::kSafeRead)
    {
        // The stored tree is the layout of the type itself, generated from a default value.
        T prototype{};
        TypeTree tree;
        GenerateTypeTree(prototype, tree);
        SafeReadTransfer transfer;
        transfer.SetupReadObject(cacher, tree.Root(), 0, bytes.size(), flags | (swapped ? UInt32(kSwapEndianess) : 0u));
        transfer.Transfer(value, "Base");
        // The converting read seeks; the stream position says nothing of what it read.
        transfer.EndReadObject();
        return bytes.size();
    }
    if (swapped)
    {
        StreamReadSwappedTransfer transfer(flags | kSwapEndianess);
        transfer.SetupRead(cacher, 0, bytes.size());
        transfer.Transfer(value, "Base");
        return transfer.EndRead();
    }
    StreamReadTransfer transfer(flags);
    transfer.SetupRead(cacher, 0, bytes.size());
    transfer.Transfer(value, "Base");
    return transfer.EndRead();
}

// Counts error and warning entries while alive.
class LogCounter
{
public:
    LogCounter()
    {
        Messages().clear();
        SetLogCallback(&Capture, true);
    }
    ~LogCounter() { SetLogCallback(nullptr, true); }
    LogCounter(const LogCounter&) = delete;
    LogCounter& operator=(const LogCounter&) = delete;

    static std::vector<std::string>& Messages()
    {
        static std::vector<std::string> messages;
        return messages;
    }
    size_t Count() const { return Messages().size(); }

private:
    static void Capture(const std::string& message, const std::string&, int) { Messages().push_back(message); }
};
} // namespace ValueTypeRoundTrip
