#pragma once
// The read cursor of every stream transfer: walks the byte range of one object over the blocks of a
// CacheReaderBase. Values are taken with an inline test against the current block; block changes,
// reads across blocks and reads outside the range take the slow path. A read outside the range is
// reported once as file corruption and from then on the reader delivers zero bytes, so a broken
// object still reads to its end and the caller's byte-count check reports it.
//
// Every position sum is done in 64 bits: a stored offset or count near 2^32 must not wrap.

#include "Runtime/PlayerAndLoading/Serialize/CacheReaderBase.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

class ResourceImage;

class CachedReader
{
public:
    static constexpr int kResourceImageKinds = 3;

    CachedReader();

    // Sets the readable range [position, position + size), acquires the block of position (cut at
    // the range end) and puts the cursor at position.
    void InitRead(CacheReaderBase& cacher, size_t position, size_t size);
    // Three images, one per kind, not owned; any may be null.
    void SetResourceImages(ResourceImage* images[kResourceImageKinds]);
    ResourceImage* GetResourceImage(int kind) const;
    // A class makes an image active before the field whose bytes lie in it and clears it after.
    void SetActiveResourceImage(ResourceImage* image) { m_ActiveResourceImage = image; }
    ResourceImage* GetActiveResourceImage() const { return m_ActiveResourceImage; }
    // Address of the active image's bytes [offset, offset + size); null (logged) when no image is
    // active, it keeps no data, or the bytes lie past its end.
    const void* ResourceImageAt(size_t offset, size_t size);

    template <typename T> void Read(T& value)
    {
        if (m_Cursor + sizeof(T) <= m_BlockEnd)
        {
            std::memcpy(&value, m_Cursor, sizeof(T));
            m_Cursor += sizeof(T);
        }
        else
            ReadSlow(&value, sizeof(T));
    }

    // Reads n bytes; whole blocks of a large read go straight to the destination.
    void Read(void* destination, size_t n)
    {
        // Compared as a distance: a corrupt n must not wrap the cursor.
        ptrdiff_t left = m_BlockEnd - m_Cursor;
        if (left >= 0 && n <= static_cast<size_t>(left))
        {
            std::memcpy(destination, m_Cursor, n);
            m_Cursor += n;
        }
        else
            ReadLarge(destination, n);
    }

    // Reads at an absolute stream position (the converting reader's seeks).
    template <typename T> void ReadAt(T& value, size_t position)
    {
        SetPosition(position);
        Read(value);
    }

    uint8_t ReadByte()
    {
        uint8_t value;
        Read(value);
        return value;
    }
    int32_t ReadInt32At(size_t position)
    {
        int32_t value;
        ReadAt(value, position);
        return value;
    }

    // Reads n bytes across a block boundary (n may span several blocks).
    void ReadSlow(void* destination, size_t n);
    // Moves the cursor n bytes on.
    void Skip(size_t n);
    // Moves the cursor to the next multiple of 4.
    void Align()
    {
        size_t offset = static_cast<size_t>(m_Cursor - m_BlockBegin);
        size_t aligned = (offset + 3) & ~static_cast<size_t>(3);
        if (!m_Detached && m_BlockBegin + aligned <= m_BlockDataEnd)
            m_Cursor = m_BlockBegin + aligned;
        else
            AlignSlow();
    }

    // Stream position of the cursor.
    size_t GetPosition() const
    {
        if (m_Detached)
            return m_DetachedPosition;
        return static_cast<size_t>(m_Cursor - m_BlockBegin) + static_cast<size_t>(m_BlockIndex) * m_BlockSize;
    }
    // Puts the cursor at an absolute stream position: inside the current block when it lies there,
    // else through the block source.
    void SetPosition(size_t position)
    {
        if (!m_Detached && m_BlockIndex >= 0)
        {
            const size_t blockStart = static_cast<size_t>(m_BlockIndex) * m_BlockSize;
            if (position >= blockStart && position - blockStart <= static_cast<size_t>(m_BlockDataEnd - m_BlockBegin))
            {
                m_Cursor = m_BlockBegin + (position - blockStart);
                return;
            }
        }
        Seek(position);
    }

    size_t GetRangeStart() const { return m_RangeStart; }
    size_t GetRangeEnd() const { return m_RangeEnd; }
    // Bytes from the cursor to the range end (0 when past it): the upper bound of any stored count.
    size_t GetBytesLeftInRange() const
    {
        size_t position = GetPosition();
        return position < m_RangeEnd ? m_RangeEnd - position : 0;
    }

    bool IsOutOfBounds() const { return m_OutOfBounds; }
    // The error reporting entry for the transfers: logs the corruption message once (nothing when
    // already out of bounds) and zero-fills from then on. Used for counts that cannot be right.
    void ReportOutOfBounds();

    // Returns the position reached, checks it against the range, releases the block.
    size_t End();

    CacheReaderBase* GetCacher() const { return m_Cacher; }
    size_t GetBlockSize() const { return m_BlockSize; }

private:
    void ReadLarge(void* destination, size_t n);
    void AlignSlow();
    // Checks [position, position + n) against the file and the range; false once out of bounds.
    bool CheckRange(size_t position, size_t n);
    void LogCorruption();
    void SetOutOfBounds();
    // Holds the block of position and puts the cursor there; blockEnd is the block's full end.
    void Seek(size_t position);
    void ReleaseHeldBlock();

    uint8_t* m_Cursor;
    uint8_t* m_BlockBegin;
    uint8_t* m_BlockEnd;
    CacheReaderBase* m_Cacher;
    int32_t m_BlockIndex;
    size_t m_BlockSize;
    size_t m_RangeStart;
    size_t m_RangeEnd;
    bool m_OutOfBounds;
    ResourceImage* m_ActiveResourceImage;
    ResourceImage* m_ResourceImages[kResourceImageKinds];
    // Ours: the block's real end (blockEnd may be cut at the range end), and a position that lies
    // past every block of the source (held without a block).
    uint8_t* m_BlockDataEnd;
    bool m_Detached;
    size_t m_DetachedPosition;
};
