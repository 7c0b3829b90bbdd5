#pragma once
// Streamed bytes of a manager for the loading tests: a writer of hand-made stored data (32-bit
// values in either byte order, texts padded to 4) and the read and write of one object through the
// stream backends, as the loading code runs them.

#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class StoredBytes
{
public:
    explicit StoredBytes(bool bigEndian = false) : m_BigEndian(bigEndian) {}

    StoredBytes& U32(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            m_Bytes.push_back(uint8_t(value >> (m_BigEndian ? 24 - 8 * i : 8 * i)));
        return *this;
    }
    StoredBytes& U64(uint64_t value)
    {
        const uint32_t low = uint32_t(value);
        const uint32_t high = uint32_t(value >> 32);
        return m_BigEndian ? U32(high).U32(low) : U32(low).U32(high);
    }
    StoredBytes& Byte(uint8_t value)
    {
        m_Bytes.push_back(value);
        return *this;
    }
    StoredBytes& Bytes(const uint8_t* data, size_t count)
    {
        m_Bytes.insert(m_Bytes.end(), data, data + count);
        return *this;
    }
    StoredBytes& Align()
    {
        while (m_Bytes.size() % 4 != 0)
            m_Bytes.push_back(0);
        return *this;
    }
    StoredBytes& Text(const std::string& text)
    {
        U32(uint32_t(text.size()));
        m_Bytes.insert(m_Bytes.end(), text.begin(), text.end());
        return Align();
    }
    StoredBytes& Texts(const std::vector<std::string>& texts)
    {
        U32(uint32_t(texts.size()));
        for (const std::string& text : texts)
            Text(text);
        return *this;
    }
    // A reference as stored: file ID, path ID.
    StoredBytes& Reference(int32_t fileID, int64_t pathID) { return U32(uint32_t(fileID)).U64(uint64_t(pathID)); }

    const std::vector<uint8_t>& Get() const { return m_Bytes; }

private:
    bool m_BigEndian;
    std::vector<uint8_t> m_Bytes;
};

// Reads stored bytes into the object with the native or the swapped stream reader; the whole range
// must be consumed.
inline void ReadStoredBytes(Object& object, std::vector<uint8_t> bytes, bool swapped, UInt32 flags = 0)
{
    const size_t length = bytes.size();
    bytes.resize(length + 256);
    uint8_t* block = bytes.data();
    MemoryCacherReadBlocks cacher(&block, length, bytes.size());
    if (swapped)
    {
        StreamReadSwappedTransfer reader(kSwapEndianess | flags);
        reader.SetupRead(cacher, 0, length);
        object.TransferStreamReadSwapped(reader);
        EXPECT_EQ(length, reader.EndRead());
    }
    else
    {
        StreamReadTransfer reader(flags);
        reader.SetupRead(cacher, 0, length);
        object.TransferStreamRead(reader);
        EXPECT_EQ(length, reader.EndRead());
    }
}

// Writes the object with the native or the swapped stream writer (the class's own transfer).
template <class T> std::vector<uint8_t> WriteStoredBytes(T& object, bool swapped = false)
{
    BlockMemoryCacheWriter memory(kMemSerialization);
    bool complete = false;
    if (swapped)
    {
        StreamWriteSwappedTransfer writer;
        writer.SetupWrite(memory);
        object.Transfer(writer);
        complete = writer.CompleteWriting();
    }
    else
    {
        StreamWriteTransfer writer(0);
        writer.SetupWrite(memory);
        object.Transfer(writer);
        complete = writer.CompleteWriting();
    }
    EXPECT_TRUE(complete);
    std::vector<uint8_t> bytes(memory.FileLength());
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = memory.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];
    return bytes;
}
