#pragma once
// The write cursor of every stream transfer: fills the blocks of a CacheWriterBase. Values go in
// with an inline test against the current block; only block changes take WriteSlow.

#include "Runtime/PlayerAndLoading/Serialize/CacheWriterBase.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

class CachedWriter
{
public:
    CachedWriter() = default;

    // Acquires block 0 of the writer and puts the cursor at its start.
    void InitWrite(CacheWriterBase& writer);

    template <typename T> void Write(const T& value)
    {
        if (m_Cursor + sizeof(T) < m_BlockEnd)
        {
            std::memcpy(m_Cursor, &value, sizeof(T));
            m_Cursor += sizeof(T);
        }
        else
            WriteSlow(&value, sizeof(T));
    }

    // Copies n bytes; large writes go to WriteSlow in pieces of at most one block.
    void Write(const void* source, size_t n)
    {
        if (n < static_cast<size_t>(m_BlockEnd - m_Cursor))
        {
            std::memcpy(m_Cursor, source, n);
            m_Cursor += n;
        }
        else
            WriteLarge(source, n);
    }

    void WriteByte(uint8_t value) { Write(value); }

    // n must not exceed the block size (a larger n writes nothing): fills the current block and
    // goes on at the start of the next one.
    void WriteSlow(const void* source, size_t n);
    // Writes zero bytes until the cursor is at a multiple of 4.
    void Align();
    size_t GetPosition() const
    {
        return static_cast<size_t>(m_Cursor - m_BlockBegin) + static_cast<size_t>(m_BlockIndex) * m_BlockSize;
    }
    // Releases the current block and completes the writer with the position reached.
    bool CompleteWriting();
    CacheWriterBase* GetCacheWriter() const { return m_Writer; }

private:
    void WriteLarge(const void* source, size_t n);

    uint8_t* m_Cursor = nullptr;
    uint8_t* m_BlockBegin = nullptr;
    uint8_t* m_BlockEnd = nullptr;
    int32_t m_BlockIndex = -1;
    CacheWriterBase* m_Writer = nullptr;
    size_t m_BlockSize = 0;
};
