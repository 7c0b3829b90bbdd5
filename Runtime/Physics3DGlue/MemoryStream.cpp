/*
 * Keeps bytes in one growing block, with writes appending at m_WrittenSize and reads advancing a
 * separate m_ReadPosition, so written data can be read back from the start without a rewind.
 */
#include "Runtime/Physics3DGlue/MemoryStream.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr uint32_t kStreamGrowStep = 4096;

uint8_t* AllocateStreamBytes(uint32_t size)
{
    return size == 0 ? nullptr : static_cast<uint8_t*>(MallocWithLabel(size, 16, kMemPhysics, 0, __FILE__, __LINE__));
}
} // namespace

MemoryStream::MemoryStream(uint8_t* buffer, uint32_t length) : m_Capacity(length)
{
    if (buffer != nullptr)
    {
        m_Buffer = buffer;
        m_WrittenSize = length;
    }
    else
    {
        m_Buffer = AllocateStreamBytes(length);
        m_OwnsBuffer = true;
    }
}

MemoryStream::~MemoryStream()
{
    if (m_OwnsBuffer && m_Buffer != nullptr)
        FreeWithLabel(m_Buffer, kMemPhysics);
}

uint32_t MemoryStream::write(const void* source, uint32_t count)
{
    // The sum is 64-bit so it cannot wrap. Equality grows too: a wrapped buffer of 100 bytes is
    // full from the start, and a write of 10 moves it to an owned one of 4196.
    if (uint64_t(m_WrittenSize) + count >= m_Capacity)
    {
        const uint64_t grown = uint64_t(m_Capacity) + (count <= kStreamGrowStep ? kStreamGrowStep : 2 * uint64_t(count));
        // Nothing has changed yet, so a refused write leaves the stream intact and reports 0
        // bytes.
        if (grown > UINT32_MAX)
            return 0;
        uint8_t* bigger = AllocateStreamBytes(uint32_t(grown));
        if (m_WrittenSize > 0)
            std::memcpy(bigger, m_Buffer, m_WrittenSize);
        // A wrapped buffer belongs to the caller: copied, never freed.
        if (m_OwnsBuffer && m_Buffer != nullptr)
            FreeWithLabel(m_Buffer, kMemPhysics);
        m_Buffer = bigger;
        m_OwnsBuffer = true;
        m_Capacity = uint32_t(grown);
    }
    if (count > 0)
        std::memcpy(m_Buffer + m_WrittenSize, source, count);
    m_WrittenSize += count;
    return count;
}

uint32_t MemoryStream::read(void* destination, uint32_t count)
{
    const uint32_t available = m_WrittenSize - std::min(m_ReadPosition, m_WrittenSize);
    // A read past the end is shortened, to 0 bytes when nothing is left.
    const uint32_t n = std::min(count, available);
    if (n > 0)
        std::memcpy(destination, m_Buffer + m_ReadPosition, n);
    m_ReadPosition += n;
    return n;
}
