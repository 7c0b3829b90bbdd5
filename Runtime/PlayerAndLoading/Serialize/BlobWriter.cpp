/*
 * Lays out data as one relocatable byte image in which references are stored as distances from
 * their own field. Push reserves a zeroed block at the end and makes it the current frame, values
 * go in at that frame's cursor, and Pop returns to the enclosing frame. For a referenced block,
 * BeginReduceCopy writes the distance before the block exists, and EndReduceCopy may afterwards
 * redirect it to an identical earlier block and drop the new one.
 */
#include "Runtime/PlayerAndLoading/Serialize/BlobWriter.h"

#include <cassert>

namespace
{
uint32_t SwapWord(uint32_t word)
{
    return __builtin_bswap32(word);
}

size_t AlignUp(size_t value, size_t alignment)
{
    // Rounds up by division, so 5 aligned to 4 gives 8 and the alignment need not be a power of
    // two. Alignments 0 and 1 return the value unchanged, which also avoids dividing by zero.
    return alignment > 1 ? (value + alignment - 1) / alignment * alignment : value;
}
} // namespace

BlobWriter::BlobWriter(dynamic_array<uint8_t, 16>& output, int32_t transferFlags, int32_t targetPlatform)
    : m_TransferFlags(transferFlags), m_Output(output), m_TargetPlatform(targetPlatform),
      m_Pointers64(targetPlatform == 19 || targetPlatform == 24 || targetPlatform == 25),
      m_Swapped((static_cast<uint32_t>(transferFlags) & kSwapEndianess) != 0)
{
}

void BlobWriter::PadTo(size_t alignment)
{
    const size_t padded = AlignUp(m_Output.size(), alignment);
    if (padded > m_Output.size())
        m_Output.resize_initialized(padded, 0);
}

void BlobWriter::Push(size_t size, const void* source, size_t alignment)
{
    PadTo(alignment);
    // The frame keeps a position, not a pointer, because growing the output may move its memory.
    m_Frames.push_back(Frame{static_cast<int32_t>(m_Output.size()), 0, source, static_cast<int32_t>(size)});
    // Zero filling gives the gaps between fields fixed bytes, so equal blocks can compare equal in
    // EndReduceCopy.
    m_Output.resize_initialized(m_Output.size() + size, 0);
    m_AllocateNext = false;
}

void BlobWriter::Pop()
{
    assert(!m_Frames.empty());
    m_Frames.pop_back();
}

void BlobWriter::AlignFrame(size_t alignment)
{
    assert(!m_Frames.empty());
    Frame& frame = m_Frames.back();
    frame.cursor = static_cast<int32_t>(AlignUp(static_cast<size_t>(frame.cursor), alignment));
}

void BlobWriter::WriteValue(const void* value, size_t size)
{
    assert(!m_Frames.empty());
    Frame& frame = m_Frames.back();
    // Values align to their own size relative to the frame: a 4-byte value at cursor 5 goes to 8
    // and leaves the cursor at 12. Push must have aligned the frame enough for this to hold in the
    // whole output.
    const size_t cursor = AlignUp(static_cast<size_t>(frame.cursor), size);
    const size_t position = static_cast<size_t>(frame.offset) + cursor;
    assert(position + size <= m_Output.size());
    uint8_t* out = m_Output.data() + position;
    std::memcpy(out, value, size);
    if (m_Swapped)
        for (size_t i = 0; i < size / 2; ++i)
        {
            const uint8_t byte = out[i];
            out[i] = out[size - 1 - i];
            out[size - 1 - i] = byte;
        }
    frame.cursor = static_cast<int32_t>(cursor + size);
}

void BlobWriter::WriteWord(size_t position, uint32_t word)
{
    assert(position + 4 <= m_Output.size());
    std::memcpy(m_Output.data() + position, &word, 4);
}

void BlobWriter::WriteOffset(size_t position, uint32_t low, uint32_t high)
{
    if (m_Pointers64)
    {
        if (m_Swapped)
        {
            // Swapping a 64-bit value reverses all eight bytes, so the words change places as well
            // as being swapped themselves.
            WriteWord(position, SwapWord(high));
            WriteWord(position + 4, SwapWord(low));
        }
        else
        {
            WriteWord(position, low);
            WriteWord(position + 4, high);
        }
    }
    else
        WriteWord(position, m_Swapped ? SwapWord(low) : low);
}

void BlobWriter::BeginReduceCopy(bool present, ReduceCopyRecord& record, size_t alignment)
{
    assert(!m_Frames.empty());
    Frame& frame = m_Frames.back();
    const size_t field = static_cast<size_t>(frame.offset) + static_cast<size_t>(frame.cursor);
    // Predicts where the next Push will start, so that Push must use the same alignment with
    // nothing appended in between. A field at 20, an output of 26 bytes and alignment 8 give
    // target 32 and distance 12.
    const size_t target = AlignUp(m_Output.size(), alignment);
    const int64_t distance = present ? static_cast<int64_t>(target) - static_cast<int64_t>(field) : 0;
    WriteOffset(field, static_cast<uint32_t>(distance), static_cast<uint32_t>(static_cast<uint64_t>(distance) >> 32));
    if (present)
        record = ReduceCopyRecord{static_cast<uint32_t>(field), static_cast<uint32_t>(target),
                                  static_cast<uint32_t>(m_Output.size())};
    else
        record = ReduceCopyRecord{kNoTarget, kNoTarget, kNoTarget};
    frame.cursor += static_cast<int32_t>(PointerSize() + (IsSizeOnly() ? 4 : 0));
    m_AllocateNext = present;
}

void BlobWriter::EndReduceCopy(const ReduceCopyRecord& record, size_t alignment)
{
    if (!m_ReduceCopy || record.targetPosition == 0 || record.targetPosition == kNoTarget)
        return;
    const size_t target = record.targetPosition;
    if (target > m_Output.size() || alignment == 0)
        return;
    // The run reaches to the end of the output, so it covers the block and everything appended
    // after it.
    const size_t run = m_Output.size() - target;
    // The earlier copy must survive the cut back to the record's length.
    for (size_t candidate = 0; candidate < target && candidate + run <= record.outputLength; candidate += alignment)
    {
        if (std::memcmp(m_Output.data() + candidate, m_Output.data() + target, run) != 0)
            continue;
        // With the field at 12, an earlier match at 8 gives -4, so distances are signed and may
        // point backwards.
        const int64_t distance = static_cast<int64_t>(candidate) - static_cast<int64_t>(record.fieldPosition);
        WriteOffset(record.fieldPosition, static_cast<uint32_t>(distance),
                    static_cast<uint32_t>(static_cast<uint64_t>(distance) >> 32));
        // Cutting to the length before the block also removes its alignment padding. The block's
        // frame must be popped by now, or it would refer to removed bytes.
        m_Output.resize_uninitialized(record.outputLength);
        return;
    }
}
