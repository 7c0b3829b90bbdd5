#pragma once
// Encoding helpers of the command stream shared by the client (writer) and the render worker
// (reader): variable-size data in its three forms, names, and the patch values a display-list
// call carries.
//
// Bulk data takes one of three forms, chosen by the writer and mirrored by the reader:
// - pointer: one pointer slot with the caller's address (the caller keeps the data unchanged
//   until the worker has consumed the command);
// - inline: the bytes padded to a multiple of 4;
// - chunked: a length word, then chunks of at most 4096 bytes each followed by the marker 1234
//   (ThreadedStreamBuffer::WriteData), for blocks longer than half the ring, so a block larger
//   than the whole ring passes through it. Display-list streams never chunk.

#include <cstdint>

class ThreadedStreamBuffer;
struct PatchTable;

// Chunk size of chunked bulk data.
constexpr uint32_t kGfxBulkChunkSize = 4096;

// Bytes one patch value takes in the stream after a display-list call, by kind.
constexpr uint32_t kGfxPatchFloatBytes = 4;
constexpr uint32_t kGfxPatchVectorBytes = 16;
constexpr uint32_t kGfxPatchMatrixBytes = 64;
constexpr uint32_t kGfxPatchTexEnvBytes = 12;
constexpr uint32_t kGfxPatchBufferBytes = sizeof(intptr_t); // a pointer-sized handle
// Of a texture binding's 12 bytes playback copies the first nine (ID, bias, dimension byte).
constexpr uint32_t kGfxPatchTexEnvCopiedBytes = 9;

// True when a block of `size` bytes goes in chunks: longer than half the stream's buffer and the
// stream is not a display list (growable while recorded, fixed while played back).
bool GfxBulkDataIsChunked(const ThreadedStreamBuffer& stream, uint32_t size);

// Writes one bulk block in the form the rules above choose and publishes it (the body of the
// client's WriteBulkData).
void WriteGfxBulkData(ThreadedStreamBuffer& stream, const void* data, uint32_t size, bool passPointer);

// The reader's mirror. Chunked blocks are gathered into `scratch` (grown as needed, kept between
// commands); otherwise the reader first releases what it has read and returns a pointer into the
// stream, valid until the next read. Null for a pointer form that carried null.
struct GfxBulkScratch
{
    uint8_t* data = nullptr;
    uint32_t capacity = 0;
    ~GfxBulkScratch();
    void Reserve(uint32_t size);
    // Frees the memory (after uploads, which are the large blocks).
    void Free();
};
const void* ReadGfxBulkData(ThreadedStreamBuffer& stream, uint32_t size, bool passPointer, GfxBulkScratch& scratch);

// Names (10159 to 10163): a length word holding strlen + 1, then the characters and the NUL,
// padded to 4. A null name is written as the empty name.
void WriteGfxString(ThreadedStreamBuffer& stream, const char* text);
// Points into the stream; valid until the next read.
const char* ReadGfxString(ThreadedStreamBuffer& stream);

// Reads the patch values that follow a display-list call (floats, vectors, matrices, texture
// bindings, buffers, in the table's order and sizes) and copies each into `data` at its entry's
// offset; a null `data` reads and drops them (a refused call keeps the stream in step).
void ReadGfxPatchValues(ThreadedStreamBuffer& stream, const PatchTable& table, uint8_t* data);
// Total bytes of the patch values a call of a list with this table writes.
uint32_t GfxPatchValuesSize(const PatchTable& table);
