#include "Platform/NetworkingKit/BitStream.h"

#include <cassert>

namespace NetKit
{
BitStream::BitStream(const uint8_t* data, size_t byteCount) : m_Bytes(data, data + byteCount), m_BitsUsed(byteCount * 8)
{
}

BitStream::BitStream(const uint8_t* data, size_t bitCount, bool copy) : m_BitsUsed(bitCount)
{
    if (copy)
        m_Bytes.assign(data, data + (bitCount + 7) / 8);
    else
        m_External = data;
}

BitStream::BitStream(const BitStream& other)
    : m_Bytes(other.GetData(), other.GetData() + other.GetNumberOfBytesUsed()), m_BitsUsed(other.m_BitsUsed),
      m_ReadOffset(other.m_ReadOffset)
{
}

BitStream& BitStream::operator=(const BitStream& other)
{
    if (this != &other)
    {
        m_Bytes.assign(other.GetData(), other.GetData() + other.GetNumberOfBytesUsed());
        m_External = nullptr;
        m_BitsUsed = other.m_BitsUsed;
        m_ReadOffset = other.m_ReadOffset;
    }
    return *this;
}

void BitStream::Reset()
{
    m_Bytes.clear();
    m_External = nullptr;
    m_BitsUsed = 0;
    m_ReadOffset = 0;
}

void BitStream::MakeOwned()
{
    if (m_External == nullptr)
        return;
    m_Bytes.assign(m_External, m_External + GetNumberOfBytesUsed());
    m_External = nullptr;
}

void BitStream::WriteBits(uint64_t value, uint32_t bitCount)
{
    assert(bitCount <= 64);
    if (bitCount == 0)
        return;
    MakeOwned();
    if (bitCount < 64)
        value &= (uint64_t(1) << bitCount) - 1;
    const size_t needBytes = (m_BitsUsed + bitCount + 7) / 8;
    if (m_Bytes.size() < needBytes)
        m_Bytes.resize(needBytes, 0);
    size_t bit = m_BitsUsed;
    uint32_t left = bitCount;
    while (left > 0)
    {
        const uint32_t shift = uint32_t(bit & 7);
        const uint32_t take = left < 8 - shift ? left : 8 - shift;
        const uint8_t part = uint8_t(value & ((1u << take) - 1));
        uint8_t& byte = m_Bytes[bit >> 3];
        byte = uint8_t((byte & ~(((1u << take) - 1) << shift)) | (part << shift));
        value >>= take;
        left -= take;
        bit += take;
    }
    m_BitsUsed += bitCount;
}

void BitStream::WriteBytes(const void* bytes, size_t byteCount)
{
    const auto* source = static_cast<const uint8_t*>(bytes);
    if ((m_BitsUsed & 7) == 0)
    {
        MakeOwned();
        m_Bytes.resize(m_BitsUsed / 8);
        m_Bytes.insert(m_Bytes.end(), source, source + byteCount);
        m_BitsUsed += byteCount * 8;
        return;
    }
    for (size_t i = 0; i < byteCount; ++i)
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

bool BitStream::ReadBits(uint64_t& value, uint32_t bitCount)
{
    assert(bitCount <= 64);
    if (bitCount > GetNumberOfUnreadBits())
        return false;
    const uint8_t* data = GetData();
    uint64_t result = 0;
    size_t bit = m_ReadOffset;
    uint32_t done = 0;
    while (done < bitCount)
    {
        const uint32_t shift = uint32_t(bit & 7);
        const uint32_t left = bitCount - done;
        const uint32_t take = left < 8 - shift ? left : 8 - shift;
        const uint64_t part = (data[bit >> 3] >> shift) & ((1u << take) - 1);
        result |= part << done;
        done += take;
        bit += take;
    }
    m_ReadOffset = bit;
    value = result;
    return true;
}

bool BitStream::ReadBit(bool& value)
{
    uint64_t bit = 0;
    if (!ReadBits(bit, 1))
        return false;
    value = bit != 0;
    return true;
}

bool BitStream::ReadBytes(void* bytes, size_t byteCount)
{
    if (byteCount * 8 > GetNumberOfUnreadBits())
        return false;
    auto* target = static_cast<uint8_t*>(bytes);
    if ((m_ReadOffset & 7) == 0)
    {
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
