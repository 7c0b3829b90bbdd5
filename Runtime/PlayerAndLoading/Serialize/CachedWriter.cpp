#include "Runtime/PlayerAndLoading/Serialize/CachedWriter.h"

#include <algorithm>
#include <cassert>

void CachedWriter::InitWrite(CacheWriterBase& writer)
{
    m_Writer = &writer;
    m_BlockSize = writer.BlockSize();
    m_BlockIndex = 0;
    writer.AcquireBlock(0, &m_BlockBegin, &m_BlockEnd);
    m_Cursor = m_BlockBegin;
}

void CachedWriter::WriteLarge(const void* source, size_t n)
{
    assert(m_Writer != nullptr);
    const uint8_t* in = static_cast<const uint8_t*>(source);
    while (n > 0)
    {
        const size_t piece = std::min(n, m_BlockSize);
        WriteSlow(in, piece);
        in += piece;
        n -= piece;
    }
}

void CachedWriter::WriteSlow(const void* source, size_t n)
{
    // An empty block means the writer could not give one (out of memory, reported there).
    if (n > m_BlockSize || m_Writer == nullptr || m_BlockBegin == nullptr)
        return;
    const uint8_t* in = static_cast<const uint8_t*>(source);
    const size_t fits = std::min(n, static_cast<size_t>(m_BlockEnd - m_Cursor));
    if (fits > 0)
        std::memcpy(m_Cursor, in, fits);
    m_Cursor += fits;
    if (m_Cursor < m_BlockEnd)
        return;
    // The block is full: go on at the start of the next one, so the cursor always lies inside a block.
    m_Writer->ReleaseBlock(static_cast<size_t>(m_BlockIndex));
    ++m_BlockIndex;
    m_Writer->AcquireBlock(static_cast<size_t>(m_BlockIndex), &m_BlockBegin, &m_BlockEnd);
    m_Cursor = m_BlockBegin;
    if (m_BlockBegin == nullptr)
        return;
    std::memcpy(m_Cursor, in + fits, n - fits);
    m_Cursor += n - fits;
}

void CachedWriter::Align()
{
    const uint8_t zero = 0;
    while (((m_Cursor - m_BlockBegin) & 3) != 0)
        Write(zero);
}

bool CachedWriter::CompleteWriting()
{
    assert(m_Writer != nullptr);
    const size_t position = GetPosition();
    m_Writer->ReleaseBlock(static_cast<size_t>(m_BlockIndex));
    m_BlockIndex = -1;
    m_Cursor = m_BlockBegin = m_BlockEnd = nullptr;
    return m_Writer->CompleteWriting(position);
}
