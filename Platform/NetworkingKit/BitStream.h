#pragma once
// A bit stream: values are written and read as right-aligned bit fields, least significant bit
// first, so byte-aligned multi-byte values travel little-endian with no swapping. A read never goes
// past the bits written: it fails and leaves its output and the read position as they were.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace NetKit
{
class BitStream
{
public:
    BitStream() = default;
    // A copy of `byteCount` bytes, all of them readable.
    BitStream(const uint8_t* data, size_t byteCount);
    // A stream over `bitCount` bits of `data`; with copy false the caller keeps the bytes alive and
    // the stream only reads them (a write first copies them).
    BitStream(const uint8_t* data, size_t bitCount, bool copy);

    BitStream(const BitStream& other);
    BitStream& operator=(const BitStream& other);

    // Empties the stream and rewinds reading.
    void Reset();
    void ResetReadPointer() { m_ReadOffset = 0; }
    void ResetWritePointer() { Reset(); }

    void WriteBits(uint64_t value, uint32_t bitCount)
    {
        // Whole aligned words: the next write reads back the word this one stored at the same
        // address, which the store buffer forwards (an unaligned word at another byte does not).
        const size_t bits = m_BitsUsed;
        const size_t word = bits >> 6;
        if (bitCount <= 56 && m_External == nullptr && (word + 2) * 8 <= m_Bytes.size())
        {
            // The bytes past the bits written are zero, so OR places the field.
            value &= (uint64_t(1) << bitCount) - 1;
            const uint32_t shift = uint32_t(bits & 63);
            uint8_t* at = m_Bytes.data() + word * 8;
            uint64_t low;
            std::memcpy(&low, at, 8);
            low |= value << shift;
            std::memcpy(at, &low, 8);
            if (shift + bitCount > 64)
            {
                const uint64_t high = value >> (64 - shift); // the next word holds no bits yet
                std::memcpy(at + 8, &high, 8);
            }
            m_BitsUsed = bits + bitCount;
            return;
        }
        WriteBitsSlow(value, bitCount);
    }
    void WriteBit(bool value) { WriteBits(value ? 1u : 0u, 1); }
    void WriteBytes(const void* bytes, size_t byteCount);
    // Appends the unread bits of `other` (its read position does not move).
    void WriteUnreadBitsOf(const BitStream& other);
    template <class T> void Write(T value)
    {
        static_assert(std::is_arithmetic_v<T>, "plain values only");
        uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof(T));
        WriteBits(bits, uint32_t(sizeof(T) * 8));
    }

    bool ReadBits(uint64_t& value, uint32_t bitCount)
    {
        const size_t byte = m_ReadOffset >> 3;
        if (bitCount <= 56 && bitCount <= m_BitsUsed - m_ReadOffset && byte + 8 <= ReadableBytes())
        {
            uint64_t word;
            std::memcpy(&word, GetData() + byte, 8);
            value = (word >> (m_ReadOffset & 7)) & ((uint64_t(1) << bitCount) - 1);
            m_ReadOffset += bitCount;
            return true;
        }
        return ReadBitsSlow(value, bitCount);
    }
    bool ReadBit(bool& value)
    {
        uint64_t bit = 0;
        if (!ReadBits(bit, 1))
            return false;
        value = bit != 0;
        return true;
    }
    bool ReadBytes(void* bytes, size_t byteCount);
    template <class T> bool Read(T& value)
    {
        static_assert(std::is_arithmetic_v<T>, "plain values only");
        uint64_t bits = 0;
        if (!ReadBits(bits, uint32_t(sizeof(T) * 8)))
            return false;
        std::memcpy(&value, &bits, sizeof(T));
        return true;
    }
    // False (nothing skipped) when fewer bits are left.
    bool IgnoreBits(size_t bitCount);

    size_t GetNumberOfBitsUsed() const { return m_BitsUsed; }
    size_t GetNumberOfBytesUsed() const { return (m_BitsUsed + 7) / 8; }
    size_t GetNumberOfUnreadBits() const { return m_BitsUsed - m_ReadOffset; }
    size_t GetReadOffset() const { return m_ReadOffset; }
    // Clamped to the bits written.
    void SetReadOffset(size_t bitOffset) { m_ReadOffset = bitOffset < m_BitsUsed ? bitOffset : m_BitsUsed; }
    const uint8_t* GetData() const { return m_External != nullptr ? m_External : m_Bytes.data(); }

private:
    void MakeOwned();
    // Zeroes the bits of the last byte past the bits written (copied bytes may hold anything there).
    void ClearUnusedTail();
    // Room for `byteCount` bytes; new bytes are zero.
    void Reserve(size_t byteCount);
    // Bytes a word read may touch: the caller's exact bytes, or our padded buffer.
    size_t ReadableBytes() const { return m_External != nullptr ? GetNumberOfBytesUsed() : m_Bytes.size(); }
    void WriteBitsSlow(uint64_t value, uint32_t bitCount);
    bool ReadBitsSlow(uint64_t& value, uint32_t bitCount);

    std::vector<uint8_t> m_Bytes;
    const uint8_t* m_External = nullptr;
    size_t m_BitsUsed = 0;
    size_t m_ReadOffset = 0;
};
} // namespace NetKit
