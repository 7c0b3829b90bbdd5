#include "Runtime/PlayerAndLoading/Serialize/CachedReader.h"

#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/ResourceImage.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <string>

namespace
{
// The mode of the corruption message.
constexpr int kCorruptionLogMode = 32785;

// Where the cursor points while the reader holds no block: reads from here always take the slow path.
uint8_t s_NoBlock[1];

size_t SaturatingEnd(size_t position, size_t n)
{
    return n > SIZE_MAX - position ? SIZE_MAX : position + n;
}
} // namespace

CachedReader::CachedReader()
    : m_Cursor(s_NoBlock), m_BlockBegin(s_NoBlock), m_BlockEnd(s_NoBlock), m_Cacher(nullptr), m_BlockIndex(-1),
      m_BlockSize(0), m_RangeStart(0), m_RangeEnd(0), m_OutOfBounds(false), m_ActiveResourceImage(nullptr),
      m_ResourceImages{nullptr, nullptr, nullptr}, m_BlockDataEnd(s_NoBlock), m_Detached(false),
      m_DetachedPosition(0)
{
}

void CachedReader::InitRead(CacheReaderBase& cacher, size_t position, size_t size)
{
    ReleaseHeldBlock();
    m_Cacher = &cacher;
    m_BlockSize = cacher.BlockSize();
    assert(m_BlockSize > 0);
    m_RangeStart = position;
    m_RangeEnd = SaturatingEnd(position, size);
    m_OutOfBounds = false;
    m_Detached = false;
    m_Cursor = m_BlockBegin = m_BlockEnd = m_BlockDataEnd = s_NoBlock;
    Seek(position);
    if (!m_Detached && m_BlockIndex >= 0)
    {
        // Only the first block is cut at the range end: a read past it is caught at once.
        const size_t blockStart = static_cast<size_t>(m_BlockIndex) * m_BlockSize;
        const size_t inBlock = m_RangeEnd - blockStart;
        if (inBlock < static_cast<size_t>(m_BlockDataEnd - m_BlockBegin))
            m_BlockEnd = m_BlockBegin + inBlock;
    }
}

void CachedReader::SetResourceImages(ResourceImage* images[kResourceImageKinds])
{
    for (int i = 0; i < kResourceImageKinds; ++i)
        m_ResourceImages[i] = images[i];
}

ResourceImage* CachedReader::GetResourceImage(int kind) const
{
    assert(kind >= 0 && kind < kResourceImageKinds);
    return m_ResourceImages[kind];
}

const void* CachedReader::ResourceImageAt(size_t offset, size_t size)
{
    const char* path = m_Cacher != nullptr ? m_Cacher->PathName() : "";
    if (m_ActiveResourceImage == nullptr)
    {
        ErrorString((std::string("Resource image for '") + path + "' couldn't be loaded!").c_str());
        return nullptr;
    }
    // A streamed image keeps no bytes, and a stored offset may point anywhere.
    const ResourceImage& image = *m_ActiveResourceImage;
    if (image.GetData() == nullptr || offset > image.GetSize() || size > image.GetSize() - offset)
    {
        LogCorruption();
        return nullptr;
    }
    return image.GetData() + offset;
}

void CachedReader::LogCorruption()
{
    const char* path = m_Cacher != nullptr ? m_Cacher->PathName() : "";
    const std::string message = std::string("The file '") + path +
                                "' is corrupted! Remove it and launch orvex again!\n[Position out of bounds!]";
    LogMessage(message.c_str(), 0, __FILE__, __LINE__, kCorruptionLogMode, 0);
}

void CachedReader::SetOutOfBounds()
{
    m_OutOfBounds = true;
    // From now on every read takes the slow path, which zero-fills.
    m_BlockEnd = m_BlockBegin;
}

void CachedReader::ReportOutOfBounds()
{
    if (m_OutOfBounds)
        return;
    LogCorruption();
    SetOutOfBounds();
}

bool CachedReader::CheckRange(size_t position, size_t n)
{
    if (m_OutOfBounds)
        return false;
    assert(m_Cacher != nullptr);
    const size_t end = SaturatingEnd(position, n);
    int broken = 0;
    if (end > m_Cacher->FileLength())
        ++broken;
    if (end > m_RangeEnd)
        ++broken;
    if (position < m_RangeStart)
        ++broken;
    if (broken == 0)
        return true;
    for (int i = 0; i < broken; ++i)
        LogCorruption();
    SetOutOfBounds();
    return false;
}

void CachedReader::ReleaseHeldBlock()
{
    if (m_Cacher != nullptr && m_BlockIndex >= 0)
        m_Cacher->ReleaseBlock(static_cast<size_t>(m_BlockIndex));
    m_BlockIndex = -1;
}

void CachedReader::Seek(size_t position)
{
    assert(m_Cacher != nullptr);
    const size_t length = m_Cacher->FileLength();
    if (position > length || length == 0)
    {
        // No block holds this position; reads from here are range-checked and zero-filled.
        ReleaseHeldBlock();
        m_Detached = true;
        m_DetachedPosition = position;
        m_Cursor = m_BlockBegin = m_BlockEnd = m_BlockDataEnd = s_NoBlock;
        return;
    }
    size_t block = position / m_BlockSize;
    if (block * m_BlockSize == length)
        --block; // the end of a file that fills its last block lies in that block
    if (m_Detached || m_BlockIndex < 0 || static_cast<size_t>(m_BlockIndex) != block)
    {
        ReleaseHeldBlock();
        uint8_t* begin = nullptr;
        uint8_t* end = nullptr;
        m_Cacher->AcquireBlock(block, &begin, &end);
        if (begin == nullptr)
            begin = end = s_NoBlock;
        m_BlockIndex = static_cast<int32_t>(block);
        m_BlockBegin = begin;
        m_BlockDataEnd = end;
    }
    m_Detached = false;
    m_BlockEnd = m_OutOfBounds ? m_BlockBegin : m_BlockDataEnd;
    const size_t inBlock = position - block * m_BlockSize;
    // A short block (a failed file read) must not put the cursor past its bytes.
    m_Cursor = m_BlockBegin + std::min(inBlock, static_cast<size_t>(m_BlockDataEnd - m_BlockBegin));
    if (inBlock > static_cast<size_t>(m_BlockDataEnd - m_BlockBegin))
    {
        m_Detached = true;
        m_DetachedPosition = position;
        m_BlockEnd = m_BlockBegin;
    }
}

void CachedReader::Skip(size_t n)
{
    SetPosition(SaturatingEnd(GetPosition(), n));
}

void CachedReader::AlignSlow()
{
    const size_t position = GetPosition();
    SetPosition(SaturatingEnd(position, ((position + 3) & ~static_cast<size_t>(3)) - position));
}

void CachedReader::ReadSlow(void* destination, size_t n)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    size_t position = GetPosition();
    if (!CheckRange(position, n))
    {
        std::memset(out, 0, n);
        return;
    }
    size_t remaining = n;
    while (remaining > 0)
    {
        SetPosition(position);
        ptrdiff_t available = m_Detached ? 0 : m_BlockDataEnd - m_Cursor;
        if (available <= 0 && !m_Detached)
        {
            // At the end of the held block: the next block starts here.
            Seek(position);
            available = m_Detached ? 0 : m_BlockDataEnd - m_Cursor;
        }
        if (available <= 0)
        {
            // The source gave fewer bytes than its length promised.
            std::memset(out, 0, remaining);
            ReportOutOfBounds();
            return;
        }
        const size_t piece = std::min(remaining, static_cast<size_t>(available));
        std::memcpy(out, m_Cursor, piece);
        m_Cursor += piece;
        out += piece;
        position += piece;
        remaining -= piece;
    }
}

void CachedReader::ReadLarge(void* destination, size_t n)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    size_t position = GetPosition();
    if (!CheckRange(position, n))
    {
        std::memset(out, 0, n);
        return;
    }
    size_t remaining = n;
    const size_t inBlock = position % m_BlockSize;
    if (inBlock != 0)
    {
        const size_t first = std::min(remaining, m_BlockSize - inBlock);
        ReadSlow(out, first);
        out += first;
        position += first;
        remaining -= first;
    }
    // Whole blocks bypass the cache.
    const size_t whole = (std::min(m_Cacher->FileLength(), position + remaining) - position) / m_BlockSize;
    if (whole > 0 && !m_OutOfBounds)
    {
        const size_t bytes = whole * m_BlockSize;
        m_Cacher->ReadDirect(out, position, bytes);
        out += bytes;
        position += bytes;
        remaining -= bytes;
        SetPosition(position);
    }
    while (remaining > 0)
    {
        const size_t piece = std::min(remaining, m_BlockSize);
        ReadSlow(out, piece);
        out += piece;
        remaining -= piece;
    }
}

size_t CachedReader::End()
{
    const size_t position = GetPosition();
    if (m_Cacher != nullptr)
        CheckRange(position, 0);
    ReleaseHeldBlock();
    m_Detached = false;
    m_Cursor = m_BlockBegin = m_BlockEnd = m_BlockDataEnd = s_NoBlock;
    return position;
}
