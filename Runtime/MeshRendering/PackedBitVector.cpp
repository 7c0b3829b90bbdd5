/*
 * Quantises floats, integers and quaternions to a few bits each and restores them. The packers
 * size and zero m_Data, then WritePackedBits ORs value after value into it, lowest bit first; the
 * unpackers walk the same bits with PackedBitCursor or ReadPackedBits. Both sides have to agree on
 * the item count and bit size, and for floats on m_Range and m_Start, which Transfer stores beside
 * the bits. The unpackers first work out how many items the bytes really hold, so a short byte
 * string is not read past its end.
 */
#include "Runtime/MeshRendering/PackedBitVector.h"

#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

// ORs bits in and clears none, so the target bits must be zero beforehand. Each pass fills at most
// the rest of one byte: 22 (binary 10110) as 5 bits at position 6 puts 10 into the top two bits of
// byte 0, then 101 into the low three of byte 1.
void WritePackedBits(uint8_t* data, uint64_t bitPosition, uint32_t value, uint32_t bitSize)
{
    uint32_t written = 0;
    while (written < bitSize)
    {
        const uint64_t at = bitPosition + written;
        const uint32_t bitInByte = uint32_t(at & 7u);
        const uint32_t take = std::min(8u - bitInByte, bitSize - written);
        const uint32_t bits = (value >> written) & ((1u << take) - 1u);
        data[at >> 3] = uint8_t(data[at >> 3] | (bits << bitInByte));
        written += take;
    }
}

// Checks no length: the caller has to know that the data holds bitPosition + bitSize bits.
uint32_t ReadPackedBits(const uint8_t* data, uint64_t bitPosition, uint32_t bitSize)
{
    uint32_t value = 0;
    uint32_t read = 0;
    while (read < bitSize)
    {
        const uint64_t at = bitPosition + read;
        const uint32_t bitInByte = uint32_t(at & 7u);
        const uint32_t take = std::min(8u - bitInByte, bitSize - read);
        const uint32_t bits = (uint32_t(data[at >> 3]) >> bitInByte) & ((1u << take) - 1u);
        value |= bits << read;
        read += take;
    }
    return value;
}

namespace
{
// Walks a bit string forward a byte at a time (up to 8 bits per step), keeping its place between
// values instead of recomputing it.
class PackedBitCursor
{
public:
    PackedBitCursor(const uint8_t* data, uint64_t bitPosition)
        : m_Byte(data + (bitPosition >> 3)), m_Bit(uint32_t(bitPosition & 7u))
    {
    }
    uint32_t Read(uint32_t bitSize)
    {
        uint32_t value = 0;
        uint32_t read = 0;
        while (read < bitSize)
        {
            const uint32_t take = std::min(8u - m_Bit, bitSize - read);
            value |= ((uint32_t(*m_Byte) >> m_Bit) & ((1u << take) - 1u)) << read;
            read += take;
            m_Bit += take;
            // Moves on only when the byte is used up, so m_Bit stays within 0 to 7 between steps
            // and the pointer may rest one past the end after the last value.
            if (m_Bit == 8)
            {
                m_Bit = 0;
                ++m_Byte;
            }
        }
        return value;
    }

private:
    const uint8_t* m_Byte;
    uint32_t m_Bit;
};

// The highest step number a bit size can hold: 10 bits give 1023.
uint64_t MaxQuantum(uint32_t bitSize)
{
    return bitSize >= 32 ? 0xFFFFFFFFull : (uint64_t(1) << bitSize) - 1;
}

// Uses the width of the largest value for all of them: ten values up to 300 take 9 bits each, 90
// bits in all, so 12 bytes.
template <class T> void PackIntValues(PackedIntVector& vector, const T* values, int count)
{
    vector.m_Data.clear();
    vector.m_BitSize = 0;
    vector.m_NumItems = count > 0 ? uint32_t(count) : 0;
    if (count <= 0)
        return;
    uint32_t largest = 0;
    for (int i = 0; i < count; ++i)
        largest = std::max<uint32_t>(largest, uint32_t(values[i]));
    uint32_t bits = 0;
    // The size test comes first, since shifting a 32-bit value by 32 is undefined.
    while (bits < 32 && (largest >> bits) != 0)
        ++bits;
    vector.m_BitSize = uint8_t(bits);
    vector.m_Data.assign(PackedByteCount(uint64_t(count), bits), 0);
    // All values are zero: the item count alone restores them.
    if (bits == 0)
        return;
    for (int i = 0; i < count; ++i)
        WritePackedBits(vector.m_Data.data(), uint64_t(i) * bits, uint32_t(values[i]), bits);
}

// Only whole items count as available: 5 bytes at 9 bits hold 4, and the fifth item becomes 0. The
// 16-bit form keeps the low 16 bits of each value.
template <class T> void UnpackIntValues(const PackedIntVector& vector, T* out)
{
    const uint32_t bits = std::min<uint32_t>(vector.m_BitSize, 32);
    // A byte string shorter than the items need reads as zeros past its end.
    const uint64_t available = bits == 0 ? vector.m_NumItems : uint64_t(vector.m_Data.size()) * 8 / bits;
    PackedBitCursor cursor(vector.m_Data.data(), 0);
    for (uint32_t i = 0; i < vector.m_NumItems; ++i)
        out[i] = (bits == 0 || i >= available) ? T(0) : T(cursor.Read(bits));
}
} // namespace

// Finds the range of all chunks first, then stores each value as its nearest step between minimum
// and maximum. The stride is in bytes, so the floats may sit inside larger vertex records.
void PackedFloatVector::PackFloats(const float* values, int itemsPerChunk, int chunkStride, int chunkCount,
                                   int bitSize, bool adjustToRange)
{
    float minimum = std::numeric_limits<float>::infinity();
    float maximum = -std::numeric_limits<float>::infinity();
    for (int k = 0; k < chunkCount; ++k)
    {
        const float* chunk = reinterpret_cast<const float*>(reinterpret_cast<const uint8_t*>(values) + size_t(k) * chunkStride);
        for (int i = 0; i < itemsPerChunk; ++i)
        {
            // The running value goes first: a comparison with a NaN is false, so std::min and
            // std::max then return it and the range ignores the NaN.
            minimum = std::min(minimum, chunk[i]);
            maximum = std::max(maximum, chunk[i]);
        }
    }
    // No values leave min and max at their starting infinities, as stored files expect: range
    // -infinity, start +infinity and the requested bit size over no data.
    const int count = std::max(0, chunkCount) * std::max(0, itemsPerChunk);
    m_Range = maximum - minimum;
    int bits = bitSize;
    if (m_Range > 0.0f && std::isfinite(m_Range) && adjustToRange)
    {
        // Keeps the step size about the same whatever the range: with bitSize 10, a range of 8
        // gets 13 bits and a range of 0.25 gets 8, both steps of about 0.001.
        bits += int(std::ceil(std::log2(m_Range)));
        // A range far below 1 would take the size to 0 or below: keep one bit at least.
        bits = std::max(bits, 1);
    }
    bits = std::min(bits, 32);
    // Equal values need no bits, since UnpackFloats then returns m_Start for each item.
    if (minimum == maximum)
        bits = 0;
    bits = std::max(bits, 0);
    m_Start = minimum;
    m_NumItems = uint32_t(count);
    m_BitSize = uint8_t(bits);
    m_Data.assign(PackedByteCount(m_NumItems, uint32_t(bits)), 0);
    if (bits == 0)
        return;
    const float scale = m_Range > 0.0f ? 1.0f / m_Range : 0.0f;
    const uint64_t maxQuantum = MaxQuantum(uint32_t(bits));
    const float maxQ = float(maxQuantum);
    uint64_t position = 0;
    for (int k = 0; k < chunkCount; ++k)
    {
        const float* chunk = reinterpret_cast<const float*>(reinterpret_cast<const uint8_t*>(values) + size_t(k) * chunkStride);
        for (int i = 0; i < itemsPerChunk; ++i, position += uint32_t(bits))
        {
            float unit = (chunk[i] - m_Start) * scale;
            // Not-a-number values (and an infinite range) store the lowest step.
            unit = unit > 0.0f ? std::min(unit, 1.0f) : 0.0f;
            // Adding 0.5 rounds to the nearest step: for -1 to 1 in 8 bits, 0.5 becomes 191 and
            // reads back as about 0.498. The integer clamp is needed because maxQ as a float
            // rounds up at large sizes, at 32 bits to 4294967296, which no longer fits.
            const uint64_t q = std::min<uint64_t>(uint64_t(maxQ * unit + 0.5f), maxQuantum);
            WritePackedBits(m_Data.data(), position, uint32_t(q), uint32_t(bits));
        }
    }
}

// startItem counts single floats, not chunks, and a negative one reads as 0.
void PackedFloatVector::UnpackFloats(float* out, int itemsPerChunk, int chunkStride, int startItem,
                                     int chunkCount) const
{
    const uint32_t bits = std::min<uint32_t>(m_BitSize, 32);
    const uint64_t available = bits == 0 ? m_NumItems : std::min<uint64_t>(m_NumItems, uint64_t(m_Data.size()) * 8 / bits);
    // Counted from all items, even with a startItem; the availability test in the loop ends the
    // walk early. Items that do not fill a last chunk are left out: 11 items in threes give 3
    // chunks.
    if (chunkCount == -1)
        chunkCount = itemsPerChunk > 0 ? int(m_NumItems / uint32_t(itemsPerChunk)) : 0;
    const double step = bits == 0 ? double(m_Range) : double(m_Range) / double(MaxQuantum(bits));
    uint64_t item = uint64_t(std::max(0, startItem));
    // Leaves before a cursor is placed beyond the data.
    if (item >= available)
        return;
    PackedBitCursor cursor(m_Data.data(), item * bits);
    const double start = double(m_Start);
    for (int k = 0; k < chunkCount; ++k)
    {
        float* chunk = reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(out) + size_t(k) * chunkStride);
        for (int i = 0; i < itemsPerChunk; ++i, ++item)
        {
            if (item >= available)
                return;
            chunk[i] = bits == 0 ? m_Start : float(step * double(cursor.Read(bits)) + start);
        }
    }
}

bool PackedFloatVector::IsWellFormed() const
{
    return m_BitSize <= 32 && m_Data.size() >= PackedByteCount(m_NumItems, m_BitSize);
}

void PackedIntVector::PackInts(const uint32_t* values, int count)
{
    PackIntValues(*this, values, count);
}

void PackedIntVector::PackInts(const uint16_t* values, int count)
{
    PackIntValues(*this, values, count);
}

void PackedIntVector::UnpackInts(uint32_t* out) const
{
    UnpackIntValues(*this, out);
}

void PackedIntVector::UnpackInts(uint16_t* out) const
{
    UnpackIntValues(*this, out);
}

bool PackedIntVector::IsWellFormed() const
{
    return m_BitSize <= 32 && m_Data.size() >= PackedByteCount(m_NumItems, m_BitSize);
}

namespace
{
// Bits of the component that follows the omitted one cyclically: 9, the other two 10.
uint32_t QuatComponentBits(int omitted, int component)
{
    // With the 3-bit header this makes 3 + 9 + 10 + 10 = 32 bits, so each quaternion takes exactly
    // 4 bytes. If w (3) is omitted, x gets the 9 bits.
    return component == (omitted + 1) % 4 ? 9u : 10u;
}
} // namespace

// Drops the component of largest magnitude and stores the other three. The input has to be of unit
// length, because UnpackQuats rebuilds the dropped one from that.
void PackedQuatVector::PackQuats(const Quaternionf* values, int count)
{
    m_NumItems = count > 0 ? uint32_t(count) : 0;
    m_Data.assign(size_t(m_NumItems) * 4, 0);
    uint64_t position = 0;
    for (uint32_t i = 0; i < m_NumItems; ++i)
    {
        const float q[4] = {values[i].x, values[i].y, values[i].z, values[i].w};
        int largest = 0;
        // On a tie the lower index wins. The largest of a unit quaternion is at least 0.5 in
        // magnitude, which keeps its rebuilding by square root accurate.
        for (int c = 1; c < 4; ++c)
            if (std::fabs(q[c]) > std::fabs(q[largest]))
                largest = c;
        // The low two bits name the omitted component, the third its sign, which the square root
        // cannot give back: a dropped negative w gives 7.
        const uint32_t header = uint32_t(largest) | (q[largest] < 0.0f ? 4u : 0u);
        WritePackedBits(m_Data.data(), position, header, 3);
        position += 3;
        for (int c = 0; c < 4; ++c)
        {
            if (c == largest)
                continue;
            const uint32_t bits = QuatComponentBits(largest, c);
            const float maxQ = float((1u << bits) - 1u);
            const float unit = (q[c] + 1.0f) * 0.5f;
            // Truncates instead of rounding, so 0 in 9 bits is stored as 255 and reads back as
            // about -0.002.
            const uint32_t value = uint32_t(maxQ * (unit > 0.0f ? std::min(unit, 1.0f) : 0.0f));
            WritePackedBits(m_Data.data(), position, value, bits);
            position += bits;
        }
    }
}

void PackedQuatVector::UnpackQuats(Quaternionf* out) const
{
    uint64_t position = 0;
    const uint32_t available = uint32_t(std::min<size_t>(m_NumItems, m_Data.size() / 4));
    // Items without their 4 bytes become the identity rotation, so the whole output is written.
    for (uint32_t i = available; i < m_NumItems; ++i)
        out[i] = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    for (uint32_t i = 0; i < available; ++i)
    {
        const uint32_t header = ReadPackedBits(m_Data.data(), position, 3);
        position += 3;
        const int omitted = int(header & 3u);
        float q[4] = {0, 0, 0, 0};
        float sum = 0.0f;
        for (int c = 0; c < 4; ++c)
        {
            if (c == omitted)
                continue;
            const uint32_t bits = QuatComponentBits(omitted, c);
            const uint32_t value = ReadPackedBits(m_Data.data(), position, bits);
            position += bits;
            // Maps the steps back to -1 to 1: in 9 bits, 0 gives -1 and 511 gives 511 / 255.5 - 1
            // = 1.
            q[c] = float(double(value) / (double((1u << bits) - 1u) * 0.5) - 1.0);
            sum += q[c] * q[c];
        }
        // Corrupt data can give a sum above 1: keep the square root real.
        q[omitted] = std::sqrt(std::max(0.0f, 1.0f - sum));
        if (header & 4u)
            q[omitted] = -q[omitted];
        out[i].x = q[0];
        out[i].y = q[1];
        out[i].z = q[2];
        out[i].w = q[3];
    }
}

// The order of the fields and the aligns is the stored layout. The aligns follow the byte array
// and the single-byte bit size, whose lengths need not end on a boundary. The remap pass is
// skipped, since there are no object references here.
template <class TransferFunction> void PackedFloatVector::Transfer(TransferFunction& transfer)
{
    if constexpr (!std::is_same_v<TransferFunction, RemapPPtrTransfer>)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Range, "m_Range");
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.Align();
    }
}

template <class TransferFunction> void PackedIntVector::Transfer(TransferFunction& transfer)
{
    if constexpr (!std::is_same_v<TransferFunction, RemapPPtrTransfer>)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.Align();
    }
}

// Stores no bit size, as each item has a fixed 32 bits.
template <class TransferFunction> void PackedQuatVector::Transfer(TransferFunction& transfer)
{
    if constexpr (!std::is_same_v<TransferFunction, RemapPPtrTransfer>)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
    }
}

// The Transfer bodies are defined only in this source file, so they are instantiated here for
// callers elsewhere to link against.
INSTANTIATE_TEMPLATE_TRANSFER(PackedFloatVector)
INSTANTIATE_TEMPLATE_TRANSFER(PackedIntVector)
INSTANTIATE_TEMPLATE_TRANSFER(PackedQuatVector)
