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

    // Inlined everywhere: a call would spill the word in hand and the counters.
    [[gnu::always_inline]] void WriteBits(uint64_t value, uint32_t bitCount)
    {
        // The field is ORed into the word in hand (m_Tail, kept in a register over a run of
        // writes) and both words it may touch are stored whole: no write reads back the word the
        // one before it stored.
        if (bitCount > 64) [[unlikely]]
            return WriteBitsSlow(value, bitCount);
        if (m_BitsUsed >= m_WriteLimit) [[unlikely]]
            MakeRoomForWord();
        const size_t bits = m_BitsUsed;
        if (bitCount < 64)
            value &= (uint64_t(1) << bitCount) - 1;
        const uint32_t shift = uint32_t(bits & 63);
        const uint64_t low = m_Tail | (value << shift);
        const uint64_t high = (value >> 1) >> (63 - shift); // the bits that spill over, or 0
        Word* at = m_Words.data() + (bits >> 6);
        at[0] = low;
        at[1] = high; // the next word held no bits yet
        m_Tail = shift + bitCount >= 64 ? high : low;
        m_BitsUsed = bits + bitCount;
    }
    [[gnu::always_inline]] void WriteBit(bool value) { WriteBits(value ? 1u : 0u, 1); }
    void WriteBytes(const void* bytes, size_t byteCount);
    // Appends the unread bits of `other` (its read position does not move).
    void WriteUnreadBitsOf(const BitStream& other);
    template <class T> [[gnu::always_inline]] void Write(T value)
    {
        static_assert(std::is_arithmetic_v<T>, "plain values only");
        uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof(T));
        WriteBits(bits, uint32_t(sizeof(T) * 8));
    }

    bool ReadBits(uint64_t& value, uint32_t bitCount)
    {
        if (bitCount > 56) [[unlikely]]
            return ReadWide(value, bitCount);
        const size_t offset = m_ReadOffset;
        if (offset + bitCount > m_BitsUsed)
            return false;
        const size_t byte = offset >> 3;
        uint64_t word;
        if (byte + 8 <= m_ReadableBytes) [[likely]]
        {
            std::memcpy(&word, m_Data + byte, 8);
            word >>= offset & 7;
        }
        else
            word = ReadNearEnd(bitCount);
        value = word & ((uint64_t(1) << bitCount) - 1);
        m_ReadOffset = offset + bitCount;
        return true;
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
    const uint8_t* GetData() const { return m_Data; }

private:
    // The buffer's unit: a type apart from the size_t counters (and from uint64_t), so a store
    // into the buffer cannot alias them and the compiler keeps them in registers.
    using Word = unsigned long long;
    static_assert(sizeof(Word) == 8, "the stream packs 64-bit words");
    void MakeOwned();
    // Our buffer becomes a copy of `byteCount` bytes, padded with zero words.
    void AssignBytes(const uint8_t* bytes, size_t byteCount);
    // Zeroes the bits of the last byte past the bits written (copied bytes may hold anything there).
    void ClearUnusedTail();
    // Room for `wordCount` words; new words are zero.
    void ReserveWords(size_t wordCount);
    // After any change other than a fast write: the data pointer, the fast paths' limits, the word
    // in hand.
    void SyncState();
    void WriteBitsSlow(uint64_t value, uint32_t bitCount);
    // Owns the bytes and has room for the word holding the next bit and the one after it.
    void MakeRoomForWord();
    // The field at the read position (unmasked, position unmoved), from the bytes that are there. Changes nothing, so a run of reads keeps its state
    // in registers across it.
    bool ReadWide(uint64_t& value, uint32_t bitCount);
    [[gnu::pure]] uint64_t ReadNearEnd(uint32_t bitCount) const;

    // Owned bytes past the bits written are zero: writes OR their bits in.
    std::vector<Word> m_Words;
    const uint8_t* m_External = nullptr;
    const uint8_t* m_Data = nullptr;
    size_t m_BitsUsed = 0;
    size_t m_ReadOffset = 0;
    // A write starting below this bit has its word and the next in the buffer (0: read-only).
    size_t m_WriteLimit = 0;
    // Bytes a read may load from: our padded buffer, or exactly the caller's bytes.
    size_t m_ReadableBytes = 0;
    // The stored word holding bit m_BitsUsed.
    uint64_t m_Tail = 0;
};
} // namespace NetKit
