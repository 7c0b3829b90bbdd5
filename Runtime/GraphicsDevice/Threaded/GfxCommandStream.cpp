/*
 * Moves variable-size data through the command stream, where a reader must repeat its writer's
 * steps in the same order. The stream does not record which bulk form was used: both sides derive
 * it from the size, the pointer flag and the stream's mode, so their arguments must agree. Pointer
 * and inline bulk writes submit themselves, while names leave that to the caller.
 */
#include "Runtime/GraphicsDevice/Threaded/GfxCommandStream.h"

#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Jobs/ThreadedStreamBuffer.h"

#include <cassert>
#include <cstring>

namespace
{
// Copies into a block whose reservation was rounded up to 4, zeroing the padding so the stream's
// bytes do not depend on old contents.
void CopyPadded(void* block, const void* data, uint32_t size)
{
    if (size > 0)
        std::memcpy(block, data, size);
    // Size 5 rounds up to 8, so three zero bytes follow the data; size 0 writes nothing.
    const uint32_t padded = (size + 3u) & ~3u;
    std::memset(static_cast<char*>(block) + size, 0, padded - size);
}

// Consumes `bytes` per entry even when `data` is null, since a skipped read would leave the next
// command starting inside these values.
void ReadPatchArray(ThreadedStreamBuffer& stream, const std::vector<PatchEntry>& entries, uint32_t bytes,
                    uint32_t copied, uint8_t* data)
{
    for (const PatchEntry& entry : entries)
    {
        const void* value = stream.GetReadPointer(bytes);
        if (data)
            std::memcpy(data + entry.offset, value, copied);
    }
}
} // namespace

bool GfxBulkDataIsChunked(const ThreadedStreamBuffer& stream, uint32_t size)
{
    return stream.GetMode() == ThreadedStreamBuffer::kModeThreaded && size > stream.GetMaxBlockSize();
}

void WriteGfxBulkData(ThreadedStreamBuffer& stream, const void* data, uint32_t size, bool passPointer)
{
    if (passPointer)
    {
        stream.WriteValueType<const void*>(data);
        stream.SubmitWrites();
        return;
    }
    if (GfxBulkDataIsChunked(stream, size))
    {
        stream.WriteData(data, size, 4, kGfxBulkChunkSize);
        return;
    }
    // What was written before goes first, so the reader can release it before it takes a pointer
    // into the stream for the data.
    stream.SubmitWrites();
    CopyPadded(stream.GetWritePointer(size), data, size);
    stream.SubmitWrites();
}

GfxBulkScratch::~GfxBulkScratch() { Free(); }

void GfxBulkScratch::Reserve(uint32_t size)
{
    if (size <= capacity)
        return;
    // Growing discards the old contents and invalidates pointers into the earlier block.
    Free();
    data = static_cast<uint8_t*>(NewWithLabel(size, kMemGfxThread, true, 16, __FILE__, __LINE__));
    capacity = size;
}

void GfxBulkScratch::Free()
{
    if (data)
        DeleteWithLabel(data, kMemGfxThread);
    // Cleared so that a second Free does nothing and the next Reserve allocates again.
    data = nullptr;
    capacity = 0;
}

const void* ReadGfxBulkData(ThreadedStreamBuffer& stream, uint32_t size, bool passPointer, GfxBulkScratch& scratch)
{
    if (passPointer)
        return stream.ReadValueType<const void*>();
    if (GfxBulkDataIsChunked(stream, size))
    {
        scratch.Reserve(size);
        stream.ReadData(scratch.data, size, 4, kGfxBulkChunkSize);
        return scratch.data;
    }
    // Releases only earlier reads; the block itself stays unreleased while the caller uses the
    // returned pointer.
    stream.SubmitReads();
    return stream.GetReadPointer(size);
}

void WriteGfxString(ThreadedStreamBuffer& stream, const char* text)
{
    if (!text)
        text = "";
    // The terminator counts, so "abcd" stores length 5 and takes 8 bytes, while a null name stores
    // length 1.
    const uint32_t length = uint32_t(std::strlen(text)) + 1;
    stream.WriteValueType<uint32_t>(length);
    CopyPadded(stream.GetWritePointer(length), text, length);
}

const char* ReadGfxString(ThreadedStreamBuffer& stream)
{
    const uint32_t length = stream.ReadValueType<uint32_t>();
    const char* text = static_cast<const char*>(stream.GetReadPointer(length));
    assert(length > 0 && text[length - 1] == '\0' && "the client writes names with their terminator");
    return length > 0 ? text : "";
}

void ReadGfxPatchValues(ThreadedStreamBuffer& stream, const PatchTable& table, uint8_t* data)
{
    ReadPatchArray(stream, table.floats, kGfxPatchFloatBytes, kGfxPatchFloatBytes, data);
    ReadPatchArray(stream, table.vectors, kGfxPatchVectorBytes, kGfxPatchVectorBytes, data);
    ReadPatchArray(stream, table.matrices, kGfxPatchMatrixBytes, kGfxPatchMatrixBytes, data);
    // Steps 12 bytes but copies 9, leaving the destination's last three bytes untouched.
    ReadPatchArray(stream, table.texEnvs, kGfxPatchTexEnvBytes, kGfxPatchTexEnvCopiedBytes, data);
    ReadPatchArray(stream, table.buffers, kGfxPatchBufferBytes, kGfxPatchBufferBytes, data);
}

uint32_t GfxPatchValuesSize(const PatchTable& table)
{
    // Counts stream bytes rather than copied ones: one float and one texture binding give 4 + 12 =
    // 16.
    return uint32_t(table.floats.size() * kGfxPatchFloatBytes + table.vectors.size() * kGfxPatchVectorBytes +
                    table.matrices.size() * kGfxPatchMatrixBytes + table.texEnvs.size() * kGfxPatchTexEnvBytes +
                    table.buffers.size() * kGfxPatchBufferBytes);
}
