#pragma once
// Packed bit vectors: values quantised to a bit size and stored least significant bit first, in a
// float form (range and start), an integer form and a 32-bit quaternion form. Meshes store their
// compressed channels in them and animation clips their compressed rotation curves.

#include <cstddef>
#include <cstdint>
#include <vector>

struct Quaternionf;

class PackedFloatVector
{
public:
    static const char* GetTypeString() { return "PackedBitVector"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // chunkCount chunks of itemsPerChunk floats, chunk k at chunkStride * k bytes from values.
    void PackFloats(const float* values, int itemsPerChunk, int chunkStride, int chunkCount, int bitSize,
                    bool adjustToRange);
    // chunkCount -1: every stored item. Items past the stored ones are not written.
    void UnpackFloats(float* out, int itemsPerChunk, int chunkStride, int startItem = 0, int chunkCount = -1) const;

    bool IsEmpty() const { return m_NumItems == 0; }
    // False when the byte string is shorter than the items need or the bit size is above 32.
    bool IsWellFormed() const;

    uint32_t m_NumItems = 0;
    float m_Range = 0.0f;
    float m_Start = 0.0f;
    std::vector<uint8_t> m_Data;
    uint8_t m_BitSize = 0;
};

class PackedIntVector
{
public:
    static const char* GetTypeString() { return "PackedBitVector"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    void PackInts(const uint32_t* values, int count);
    void PackInts(const uint16_t* values, int count);
    // Writes m_NumItems values.
    void UnpackInts(uint32_t* out) const;
    void UnpackInts(uint16_t* out) const;

    bool IsEmpty() const { return m_NumItems == 0; }
    bool IsWellFormed() const;

    uint32_t m_NumItems = 0;
    std::vector<uint8_t> m_Data;
    uint8_t m_BitSize = 0;
};

class PackedQuatVector
{
public:
    static const char* GetTypeString() { return "PackedBitVector"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    void PackQuats(const Quaternionf* values, int count);
    // Writes m_NumItems quaternions.
    void UnpackQuats(Quaternionf* out) const;

    bool IsWellFormed() const { return m_Data.size() >= size_t(m_NumItems) * 4; }

    uint32_t m_NumItems = 0;
    std::vector<uint8_t> m_Data;
};

// Bytes a string of count values of bitSize bits takes.
inline size_t PackedByteCount(uint64_t count, uint32_t bitSize)
{
    return size_t((count * bitSize + 7) / 8);
}

// The bit string helpers the vectors share: value k of b bits at string bit k * b.
void WritePackedBits(uint8_t* data, uint64_t bitPosition, uint32_t value, uint32_t bitSize);
uint32_t ReadPackedBits(const uint8_t* data, uint64_t bitPosition, uint32_t bitSize);
