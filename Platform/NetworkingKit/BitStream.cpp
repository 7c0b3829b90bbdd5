#include "Platform/NetworkingKit/BitStream.h"

#include <algorithm>
#include <bit>
#include <cassert>

static_assert(std::endian::native == std::endian::little, "the stream packs little-endian words");

namespace NetKit
{
BitStream::BitStream(const uint8_t* data, size_t byteCount) : m_Bytes(data, data + byteCount), m_BitsUsed(byteCount * 8)
{
}

BitStream::BitStream(const uint8_t* data, size_t bitCount, bool copy) : m_BitsUsed(bitCount)
{
    if (copy)
    {
        m_Bytes.assign(data, data + (bitCount + 7) / 8);
        ClearUnusedTail();
    }
    else
        m_External = data;
}

BitStream::BitStream(const BitStream& other)
    : m_Bytes(other.GetData(), other.GetData() + other.GetNumberOfBytesUsed()), m_BitsUsed(other.m_BitsUsed),
      m_ReadOffset(other.m_ReadOffset)
{
    ClearUnusedTail();
}

BitStream& BitStream::operator=(const BitStream& other)
{
    if (this != &other)
    {
        m_Bytes.assign(other.GetData(), other.GetData() + other.GetNumberOfBytesUsed());
        m_External = nullptr;
        m_BitsUsed = other.m_BitsUsed;
        m_ReadOffset = other.m_ReadOffset;
        ClearUnusedTail();
    }
    return *this;
}

void BitStream::Reset()
{
    // Bytes past the bits written stay zero: writes OR their bits in.
    std::fill(m_Bytes.begin(), m_Bytes.begin() + std::min(m_Bytes.size(), GetNumberOfBytesUsed() + 8), uint8_t(0));
    m_External = nullptr;
    m_BitsUsed = 0;
    m_ReadOffset = 0;
}

void BitStream::MakeOwned()
{
    if (m_External == nullptr)
        return;
    const uint8_t* external = m_External;
    m_External = nullptr;
    m_Bytes.assign(external, external + GetNumberOfBytesUsed());
    ClearUnusedTail();
}

void BitStream::ClearUnusedTail()
{
    if ((m_BitsUsed & 7) != 0 && !m_Bytes.empty())
        m_Bytes[m_BitsUsed / 8] &= uint8_t((1u << (m_BitsUsed & 7)) - 1);
}

void BitStream::Reserve(size_t byteCount)
{
    // A new stream starts with room for a typical message, so small messages grow only once.
    if (m_Bytes.size() < byteCount)
        m_Bytes.resize(std::max({byteCount, m_Bytes.size() * 2, size_t(64)}), 0);
}

void BitStream::WriteBitsSlow(uint64_t value, uint32_t bitCount)
{
    assert(bitCount <= 64);
    if (bitCount == 0)
        return;
    if (bitCount > 56)
    {
        WriteBits(value & 0xFFFFFFFFu, 32);
        WriteBits(value >> 32, bitCount - 32);
        return;
    }
    MakeOwned();
    value &= (uint64_t(1) << bitCount) - 1;
    const size_t byte = m_BitsUsed >> 3;
    Reserve(std::max(byte + 8, (m_BitsUsed >> 6) * 8 + 16)); // room for the word writes next

    uint64_t word;
    std::memcpy(&word, m_Bytes.data() + byte, 8);
    word |= value << (m_BitsUsed & 7);
    std::memcpy(m_Bytes.data() + byte, &word, 8);
    m_BitsUsed += bitCount;
}

void BitStream::WriteBytes(const void* bytes, size_t byteCount)
{
    const auto* source = static_cast<const uint8_t*>(bytes);
    if ((m_BitsUsed & 7) == 0)
    {
        MakeOwned();
        Reserve(m_BitsUsed / 8 + byteCount + 8);
        if (byteCount > 0)
            std::memcpy(m_Bytes.data() + m_BitsUsed / 8, source, byteCount);
        m_BitsUsed += byteCount * 8;
        return;
    }
    size_t i = 0;
    for (; i + 4 <= byteCount; i += 4)
    {
        uint32_t chunk;
        std::memcpy(&chunk, source + i, 4);
        WriteBits(chunk, 32);
    }
    for (; i < byteCount; ++i)
        WriteBits(source[i], 8);
}

void BitStream::WriteUnreadBitsOf(const BitStream& other)
{
    BitStream reader(other.GetData(), other.GetNumberOfBitsUsed(), false);
    reader.SetReadOffset(other.GetReadOffset());
    uint64_t chunk = 0;
    while (reader.GetNumberOfUnreadBits() > 0)
    {
        const uint32_t take = reader.GetNumberOfUnreadBits() < 32 ? uint32_t(reader.GetNumberOfUnreadBits()) : 32u;
        reader.ReadBits(chunk, take);
        WriteBits(chunk, take);
    }
}

bool BitStream::ReadBitsSlow(uint64_t& value, uint32_t bitCount)
{
    assert(bitCount <= 64);
    if (bitCount > GetNumberOfUnreadBits())
        return false;
    if (bitCount == 0)
    {
        value = 0;
        return true;
    }
    if (bitCount > 56)
    {
        uint64_t low = 0, high = 0;
        ReadBits(low, 32);
        ReadBits(high, bitCount - 32);
        value = low | (high << 32);
        return true;
    }
    const uint8_t* data = GetData();
    const size_t byte = m_ReadOffset >> 3;
    const size_t readable = ReadableBytes();
    uint64_t word = 0;
    if (byte < readable)
        std::memcpy(&word, data + byte, std::min<size_t>(8, readable - byte));
    value = (word >> (m_ReadOffset & 7)) & ((uint64_t(1) << bitCount) - 1);
    m_ReadOffset += bitCount;
    return true;
}

bool BitStream::ReadBytes(void* bytes, size_t byteCount)
{
    if (byteCount * 8 > GetNumberOfUnreadBits())
        return false;
    auto* target = static_cast<uint8_t*>(bytes);
    if ((m_ReadOffset & 7) == 0)
    {
        if (byteCount > 0)
            std::memcpy(target, GetData() + m_ReadOffset / 8, byteCount);
        m_ReadOffset += byteCount * 8;
        return true;
    }
    uint64_t byte = 0;
    for (size_t i = 0; i < byteCount; ++i)
    {
        ReadBits(byte, 8);
        target[i] = uint8_t(byte);
    }
    return true;
}

bool BitStream::IgnoreBits(size_t bitCount)
{
    if (bitCount > GetNumberOfUnreadBits())
        return false;
    m_ReadOffset += bitCount;
    return true;
}
} // namespace NetKit
