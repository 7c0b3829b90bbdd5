#pragma once
// Indexed triangle lists to one triangle strip (greedy strips from the least connected faces,
// the best of three directions per start face, joined with degenerate triangles), and 16-bit
// strips back to triangle lists. Every triangle keeps its winding.

#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/ObjectModel/Memory/stl_allocator.h"
#include "Runtime/PlatformServices/Math/Internal/ChunkedIntArray.h"
#include "Runtime/PlatformServices/Math/Internal/TriangleAdjacency.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct StripperInput
{
    uint32_t faceCount = 0;
    const uint32_t* indices32 = nullptr; // 3 per face
    const uint16_t* indices16 = nullptr; // 3 per face; used when not null
};

// Owned by the stripper; valid until its next Init or its destruction.
struct StripperResult
{
    uint32_t stripCount = 0;
    const uint32_t* stripLengths = nullptr; // in vertices
    const uint32_t* stripIndices = nullptr; // all strips one after the other
};

class TriangleStripper
{
public:
    TriangleStripper();
    ~TriangleStripper();
    TriangleStripper(const TriangleStripper&) = delete;
    TriangleStripper& operator=(const TriangleStripper&) = delete;

    // Frees earlier results and builds the adjacency; false when an edge is shared by more than
    // two faces.
    bool Init(const StripperInput& input);
    // One strip holding every face; false without an adjacency.
    bool Compute(StripperResult& result);

private:
    // The strip buffers of one try: indices (faces + 5) and the faces it walked (faces + 2).
    struct TryBuffers
    {
        dynamic_array<uint32_t> indices{kMemNewDelete};
        dynamic_array<uint32_t> faces{kMemNewDelete};
    };

    // The longest of three strips through the start face, appended to the strip lists; answers
    // its face count.
    uint32_t ComputeBestStrip(uint32_t startFace);
    // Walks faces from face across (middle, newest) edges while the winding alternates; answers
    // the number of indices written at indices, the faces go to faces.
    uint32_t TrackStrip(uint32_t face, uint32_t oldest, uint32_t middle, int parity, uint32_t* indices,
                        uint32_t* faces);
    bool ConnectAllStrips(StripperResult& result);
    void FreeResults();

    TriangleAdjacency m_Adjacency;
    bool m_HasAdjacency = false;
    dynamic_array<uint8_t> m_Tags{kMemNewDelete}; // 1 = already in a strip
    uint32_t m_StripCount = 0;
    bool m_OutOfMemory = false; // a block list could not grow during Compute
    ChunkedIntArray m_StripLengths;
    ChunkedIntArray m_StripIndices;
    uint32_t m_JoinedLength = 0;
    ChunkedIntArray m_JoinedStrip;
    TryBuffers m_Try;
    TryBuffers m_Best;
};

// The number of positions i < count - 2 whose three indices are pairwise different.
size_t CountTrianglesInStrip(const uint16_t* strip, size_t count);
// Writes the real triangles of a strip, every odd position flipped back to the strip's winding.
void StripToTriangles(const uint16_t* strip, size_t count, uint16_t* triangles);
void StripToTriangles32(const uint16_t* strip, size_t count, uint32_t* triangles);

// Temporary index lists (thread-temporary memory).
using TempUInt16Vector = std::vector<uint16_t, stl_allocator<uint16_t, kMemTempAlloc>>;
using TempUInt32Vector = std::vector<uint32_t, stl_allocator<uint32_t, kMemTempAlloc>>;

// Shrinks, or grows with zeros.
void StdVectorUInt16Resize(TempUInt16Vector& vector, size_t size);
// Appends the strip's triangles after the vector's contents.
void AppendStripAsTriangles16(const uint16_t* strip, size_t count, TempUInt16Vector& triangles);
void AppendStripAsTriangles32(const uint16_t* strip, size_t count, TempUInt32Vector& triangles);

// One strip of a 32-bit triangle list into out (cleared first); false for no indices or when the
// stripper fails or does not answer exactly one strip.
bool StripifyTriangleList(const uint32_t* indices, size_t indexCount, dynamic_array<uint32_t>& out);
