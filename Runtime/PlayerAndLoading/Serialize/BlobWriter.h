#pragma once
// Builds position-independent binary blobs: structures laid one after another in one output, linked
// by relative pointers (the distance from the pointer field to its target). The nested transfers
// of the blob's structures take the writer as their backend (Self). Optionally a pointed-to
// structure equal to one written earlier is dropped and the pointer aimed at the earlier copy.

#include "Runtime/ObjectModel/Memory/dynamic_array.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <type_traits>

class BlobWriter
{
public:
    static constexpr int32_t kMeasureOnly = -2;
    static constexpr uint32_t kSwapEndianess = 0x200;
    static constexpr uint32_t kNoTarget = 0xFFFFF;

    // Where a relative pointer lies, where its target starts and the output length before it.
    struct ReduceCopyRecord
    {
        uint32_t fieldPosition;
        uint32_t targetPosition;
        uint32_t outputLength;
    };

    BlobWriter(dynamic_array<uint8_t, 16>& output, int32_t transferFlags, int32_t targetPlatform);

    // Pads the output to the alignment, appends size zero bytes and makes them the current frame.
    void Push(size_t size, const void* source, size_t alignment);
    // Returns to the enclosing frame.
    void Pop();
    // Moves the current frame's next field to a multiple of alignment (records of 16-byte values).
    void AlignFrame(size_t alignment);
    // Writes a relative pointer value at an output position: 8 bytes with 64-bit pointers, else 4.
    void WriteOffset(size_t position, uint32_t low, uint32_t high);
    // Writes the current frame's relative pointer to the padded end of the output (0 when not
    // present) and fills the record; the pointed-to structure is allocated next only when present.
    void BeginReduceCopy(bool present, ReduceCopyRecord& record, size_t alignment);
    // With reduce-copy on: when the bytes written since the record's target repeat an earlier run
    // at a multiple of the alignment, points the pointer there and cuts the output back.
    void EndReduceCopy(const ReduceCopyRecord& record, size_t alignment);

    bool IsSizeOnly() const { return m_TargetPlatform == kMeasureOnly; }
    BlobWriter& Self() { return *this; }
    bool HasPointers64() const { return m_Pointers64; }
    bool IsSwapped() const { return m_Swapped; }
    // True until a structure has been pushed for the next nested transfer.
    bool AllocateNext() const { return m_AllocateNext; }
    void SetReduceCopy(bool enabled) { m_ReduceCopy = enabled; }
    int32_t GetFlags() const { return m_TransferFlags; }
    // Bytes the pointers of the current target take in a structure.
    size_t PointerSize() const { return m_Pointers64 ? 8 : 4; }

    // Writes a value at the current frame's next field (aligned to its size), swapped when needed.
    template <typename T> void TransferBasicData(const T& value)
    {
        static_assert(std::is_arithmetic_v<T>);
        WriteValue(&value, sizeof(T));
    }
    template <typename T> void Transfer(T& data, const char* /*name*/, int /*metaFlags*/ = 0)
    {
        if constexpr (std::is_arithmetic_v<T>)
            TransferBasicData(data);
        else
            data.Transfer(*this);
    }

private:
    struct Frame
    {
        int32_t offset;
        int32_t cursor;
        const void* source;
        int32_t size;
    };

    void WriteValue(const void* value, size_t size);
    void PadTo(size_t alignment);
    void WriteWord(size_t position, uint32_t word);

    int32_t m_TransferFlags;
    dynamic_array<uint8_t, 16>& m_Output;
    int32_t m_TargetPlatform;
    bool m_AllocateNext = true;
    bool m_ReduceCopy = false;
    bool m_Pointers64;
    bool m_Swapped;
    std::deque<Frame> m_Frames;
};
