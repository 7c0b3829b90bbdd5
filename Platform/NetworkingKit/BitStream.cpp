/*
 * Holds the out-of-line half of the bit stream: construction and copying, buffer growth, and the
 * reads and writes that the inlined fast paths hand over. A stream either owns its words in
 * m_Words or looks at a caller's bytes through m_External, and SyncState turns that choice into
 * the data pointer, the limits and the word in hand that the fast paths rely on. Changing the
 * buffer, its owner or the bit count outside WriteBits therefore has to be followed by SyncState.
 * A write to a viewing stream first copies the viewed bytes through MakeOwned.
 */
#include "Platform/NetworkingKit/BitStream.h"

#include <algorithm>
#include <bit>
#include <cassert>

// Blocks of bytes are copied straight into and out of 64-bit words; only with the low byte first
// does that agree with the shifts in WriteBits.
static_assert(std::endian::native == std::endian::little, "the stream packs little-endian words");

namespace NetKit
{
BitStream::BitStream(const uint8_t* data, size_t byteCount) : m_BitsUsed(byteCount * 8)
{
    AssignBytes(data, byteCount);
    SyncState();
}

BitStream::BitStream(const uint8_t* data, size_t bitCount, bool copy) : m_BitsUsed(bitCount)
{
    if (copy)
    {
        AssignBytes(data, (bitCount + 7) / 8);
        ClearUnusedTail();
    }
    else
        m_External = data;
    SyncState();
}

BitStream::BitStream(const BitStream& other) : m_BitsUsed(other.m_BitsUsed), m_ReadOffset(other.m_ReadOffset)
{
    // The copy owns its bytes even when `other` is only a view, so it does not depend on the
    // caller's memory.
    AssignBytes(other.GetData(), other.GetNumberOfBytesUsed());
    ClearUnusedTail();
    SyncState();
}

BitStream& BitStream::operator=(const BitStream& other)
{
    if (this != &other)
    {
        AssignBytes(other.GetData(), other.GetNumberOfBytesUsed());
        m_BitsUsed = other.m_BitsUsed;
        m_ReadOffset = other.m_ReadOffset;
        // Both calls work from m_BitsUsed, so they come after it has taken the new count.
        ClearUnusedTail();
        SyncState();
    }
    return *this;
}

void BitStream::AssignBytes(const uint8_t* bytes, size_t byteCount)
{
    // One zero word past the bytes: a word read at any of them stays inside.
    const auto at = reinterpret_cast<uintptr_t>(bytes);
    const auto own = reinterpret_cast<uintptr_t>(m_Words.data());
    // Compared as integers, since the order of pointers into different arrays is not specified.
    if (byteCount > 0 && at >= own && at < own + m_Words.size() * sizeof(Word))
    {
        // Our own bytes (a view over this stream assigned back to it): copied out before the
        // words are remade.
        std::vector<Word> words((byteCount + 7) / 8 + 1, Word(0));
        std::memcpy(words.data(), bytes, byteCount);
        m_Words.swap(words);
        m_External = nullptr;
        return;
    }
    // Nine bytes take two words, plus the zero word: three.
    m_Words.assign((byteCount + 7) / 8 + 1, Word(0));
    if (byteCount > 0)
        std::memcpy(m_Words.data(), bytes, byteCount);
    m_External = nullptr;
}

void BitStream::SyncState()
{
    const size_t words = m_Words.size();
    if (m_External != nullptr)
    {
        m_Data = m_External;
        m_ReadableBytes = GetNumberOfBytesUsed();
        // A zero limit sends the next WriteBits to MakeRoomForWord, which copies the bytes before
        // anything is stored.
        m_WriteLimit = 0;
        m_Tail = 0;
        return;
    }
    // Our buffer keeps a zero word past the bits written (writes start below m_WriteLimit), so a
    // word read at any byte up to the end is inside.
    m_Data = reinterpret_cast<const uint8_t*>(m_Words.data());
    m_ReadableBytes = words * 8;
    // With 8 words the limit is bit 384: a write at bit 383 starts in word 5 and spills into word
    // 6, and word 7 stays zero.
    m_WriteLimit = words >= 3 ? (words - 2) * 64 : 0;
    const size_t word = m_BitsUsed >> 6;
    m_Tail = word < words ? m_Words[word] : 0;
}

void BitStream::Reset()
{
    if (m_BitsUsed == 0 && m_External == nullptr)
    {
        m_ReadOffset = 0;
        return;
    }
    // Words past the bits written stay zero: writes OR their bits in.
    const size_t used = (m_BitsUsed >> 6) + 2;
    std::fill(m_Words.begin(), m_Words.begin() + std::min(m_Words.size(), used), Word(0));
    m_External = nullptr;
    m_BitsUsed = 0;
    m_ReadOffset = 0;
    SyncState();
}

void BitStream::MakeOwned()
{
    if (m_External == nullptr)
        return;
    AssignBytes(m_External, GetNumberOfBytesUsed());
    ClearUnusedTail();
    SyncState();
}

void BitStream::ClearUnusedTail()
{
    // With 13 bits used, byte 1 is masked with 0x1F: its low five bits stay and the upper three
    // become zero.
    if ((m_BitsUsed & 7) != 0 && !m_Words.empty())
        reinterpret_cast<uint8_t*>(m_Words.data())[m_BitsUsed / 8] &= uint8_t((1u << (m_BitsUsed & 7)) - 1);
}

void BitStream::ReserveWords(size_t wordCount)
{
    // A new stream starts with room for a typical message, so small messages grow only once.
    if (m_Words.size() < wordCount)
    {
        // Doubling keeps many small appends cheap. The resize may move the buffer, so the data
        // pointer has to be taken again.
        m_Words.resize(std::max({wordCount, m_Words.size() * 2, size_t(8)}), Word(0));
        SyncState();
    }
}

void BitStream::WriteBitsSlow(uint64_t value, uint32_t bitCount)
{
    // A field wider than a word: the value, then zero bits.
    assert(bitCount <= 64);
    WriteBits(value, 64);
    // With asserts compiled out, a 200-bit field becomes the value and then 64, 64 and 8 zero
    // bits; no piece is wide enough to come back here.
    for (bitCount -= 64; bitCount > 0;)
    {
        const uint32_t take = bitCount < 64 ? bitCount : 64u;
        WriteBits(0, take);
        bitCount -= take;
    }
}

void BitStream::MakeRoomForWord()
{
    // Ownership comes first: it remakes m_Words and would throw away room reserved earlier.
    MakeOwned();
    ReserveWords((m_BitsUsed >> 6) + 3);
}

void BitStream::WriteBytes(const void* bytes, size_t byteCount)
{
    const auto* source = static_cast<const uint8_t*>(bytes);
    if ((m_BitsUsed & 7) == 0)
    {
        MakeOwned();
        const size_t byte = m_BitsUsed / 8;
        ReserveWords((byte + byteCount + 7) / 8 + 1);
        if (byteCount > 0)
            std::memcpy(reinterpret_cast<uint8_t*>(m_Words.data()) + byte, source, byteCount);
        m_BitsUsed += byteCount * 8;
        // The copy went past m_Tail; without this the next WriteBits would store the old word over
        // the new bytes.
        SyncState();
        return;
    }
    size_t i = 0;
    for (; i + 8 <= byteCount; i += 8)
    {
        uint64_t chunk;
        std::memcpy(&chunk, source + i, 8);
        WriteBits(chunk, 64);
    }
    for (; i < byteCount; ++i)
        WriteBits(source[i], 8);
}

void BitStream::WriteUnreadBitsOf(const BitStream& other)
{
    // A view with its own read position, so `other` stays untouched. 70 unread bits travel as 32,
    // 32 and 6.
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

// An eight-byte load shifted by up to seven bits is sure of only 57, so ReadBits sends fields
// wider than 56 here.
bool BitStream::ReadWide(uint64_t& value, uint32_t bitCount)
{
    // Past 64 bits a field gives its first 64; the rest are skipped.
    assert(bitCount <= 64);
    if (bitCount > GetNumberOfUnreadBits())
        return false;
    const uint64_t word = ReadNearEnd(bitCount < 64 ? bitCount : 64u);
    value = bitCount < 64 ? word & ((uint64_t(1) << bitCount) - 1) : word;
    m_ReadOffset += bitCount;
    return true;
}

uint64_t BitStream::ReadNearEnd(uint32_t bitCount) const
{
    // Only the bytes that are there.
    const size_t byte = m_ReadOffset >> 3;
    // Ten bits at offset 13 lie in bytes 1 and 2: lastByte is 30 >> 3 = 3, one past the end.
    const size_t lastByte = (m_ReadOffset + bitCount + 7) >> 3;
    // 64 bits that start inside a byte span nine bytes, more than one word holds.
    uint8_t bytes[16] = {};
    const size_t count = std::min<size_t>(lastByte - byte, m_ReadableBytes - byte);
    if (count > 0)
        std::memcpy(bytes, m_Data + byte, count);
    uint64_t low = 0, high = 0;
    std::memcpy(&low, bytes, 8);
    std::memcpy(&high, bytes + 8, 8);
    const uint32_t shift = uint32_t(m_ReadOffset & 7);
    // Shifting `high` in two steps avoids a shift by 64, which is undefined, when the offset is
    // byte-aligned; the high part is then 0.
    return (low >> shift) | ((high << 1) << (63 - shift));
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
    // Compared with what is left instead of added to the offset, so a huge count cannot wrap
    // around.
    if (bitCount > GetNumberOfUnreadBits())
        return false;
    m_ReadOffset += bitCount;
    return true;
}
} // namespace NetKit
