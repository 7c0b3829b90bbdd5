/*
 * Converts triangle lists into one strip and 16-bit strips back into lists. Init builds the face
 * adjacency, Compute grows a strip from each start face that is still untagged, and
 * ConnectAllStrips joins them into the buffer the result points at. The walks share the tags: a
 * tagged face is in a strip and is not entered as a neighbour, which also bounds each walk. A
 * strip's triangle at an odd position is wound backwards, so the reversals, swaps and doubled
 * indices below keep faces on positions of the right parity.
 */
#include "Runtime/PlatformServices/Math/TriangleStripper.h"
#include "Runtime/PlatformServices/Math/Internal/RadixSorter.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{
// The vertex of the face that is neither a nor b (the last one for degenerate faces).
uint32_t ThirdVertex(const AdjacentFace& face, uint32_t a, uint32_t b)
{
    // Entered over 5 and 5, the face (5, 5, 7) answers 7. Entered over 5 and 7, the face (5, 7, 5)
    // has no other vertex, so its last 5 is repeated.
    const uint32_t* v = face.vertex;
    if (v[0] != a && v[0] != b)
        return v[0];
    if (v[1] != a && v[1] != b)
        return v[1];
    return v[2];
}

// The number of the face's edge {a, b}; -1 when it has none.
int EdgeNumber(const AdjacentFace& face, uint32_t a, uint32_t b)
{
    // The numbers index the face's link array, so the order of the tests must match it.
    const uint32_t* v = face.vertex;
    auto is = [a, b](uint32_t p, uint32_t q) { return (p == a && q == b) || (p == b && q == a); };
    if (is(v[0], v[1]))
        return 0;
    if (is(v[0], v[2]))
        return 1;
    if (is(v[1], v[2]))
        return 2;
    return -1;
}

// True when from -> to is one of the face's directed edges v0->v1, v2->v0, v1->v2.
bool HasDirectedEdge(const AdjacentFace& face, uint32_t from, uint32_t to)
{
    const uint32_t* v = face.vertex;
    return (v[0] == from && v[1] == to) || (v[2] == from && v[0] == to) || (v[1] == from && v[2] == to);
}

bool IsRealTriangle(uint16_t a, uint16_t b, uint16_t c)
{
    return a != b && a != c && b != c;
}

// out needs room for three indices per real triangle. Skipped positions still advance i, so the
// flip follows the place in the strip and not the triangles written: 0 1 2 2 3 3 3 4 5 gives 0 1 2
// and, from position 6, 3 4 5.
template <typename Index> void WriteStripTriangles(const uint16_t* strip, size_t count, Index* out)
{
    for (size_t i = 0; i + 2 < count; ++i)
    {
        const uint16_t a = strip[i];
        const uint16_t b = strip[i + 1];
        const uint16_t c = strip[i + 2];
        if (!IsRealTriangle(a, b, c))
            continue;
        // Odd positions of a strip are wound the other way.
        if (i & 1)
        {
            *out++ = b;
            *out++ = a;
        }
        else
        {
            *out++ = a;
            *out++ = b;
        }
        *out++ = c;
    }
}
} // namespace

TriangleStripper::TriangleStripper() = default;

TriangleStripper::~TriangleStripper() = default;

void TriangleStripper::FreeResults()
{
    m_Tags.clear();
    m_StripCount = 0;
    m_StripLengths.Clear();
    m_StripIndices.Clear();
    m_JoinedLength = 0;
    m_JoinedStrip.Clear();
}

bool TriangleStripper::Init(const StripperInput& input)
{
    // Cleared before the adjacency can fail, so a failed Init leaves no earlier strips behind.
    FreeResults();
    m_HasAdjacency = m_Adjacency.Init(input.indices16, input.indices32, input.faceCount);
    return m_HasAdjacency;
}

uint32_t TriangleStripper::TrackStrip(uint32_t face, uint32_t oldest, uint32_t middle, int parity,
                                      uint32_t* indices, uint32_t* faces)
{
    // Each pass adds one index and one face, so n faces give n + 2 indices. The first face's tag
    // is not tested, which lets ComputeBestStrip walk the start face a second time.
    const AdjacentFace* all = m_Adjacency.GetFaces();
    uint8_t* tags = m_Tags.data();
    uint32_t a = oldest;
    uint32_t b = middle;
    indices[0] = a;
    indices[1] = b;
    uint32_t count = 2;
    uint32_t faceCount = 0;
    for (;;)
    {
        const AdjacentFace& f = all[face];
        const uint32_t c = ThirdVertex(f, a, b);
        indices[count++] = c;
        faces[faceCount++] = face;
        tags[face] = 1;

        const int edge = EdgeNumber(f, b, c);
        if (edge < 0 || f.link[edge] == kNoAdjacentFace)
            break;
        // Faces wound alike run their shared edge in opposite directions. At parity 0 this face
        // holds b -> c, so the next must hold c -> b; at parity 1 it is the other way round.
        const uint32_t next = LinkFace(f.link[edge]);
        // Only a neighbour whose winding continues the strip's alternation joins it.
        if (tags[next] ||
            !(parity == 0 ? HasDirectedEdge(all[next], c, b) : HasDirectedEdge(all[next], b, c)))
            break;
        a = b;
        b = c;
        face = next;
        parity = 1 - parity;
    }
    return count;
}

uint32_t TriangleStripper::ComputeBestStrip(uint32_t startFace)
{
    const AdjacentFace& start = m_Adjacency.GetFace(startFace);
    const uint32_t* v = start.vertex;
    // All three edges run in the face's own direction, so each forward walk starts at parity 0.
    const uint32_t firstEdges[3][2] = {{v[0], v[1]}, {v[2], v[0]}, {v[1], v[2]}};
    uint8_t* tags = m_Tags.data();

    uint32_t bestLength = 0;
    uint32_t bestForward = 0;
    for (const auto& edge : firstEdges)
    {
        // Fetched anew for each try, since the swap below exchanges the two sets of buffers.
        uint32_t* indices = m_Try.indices.data();
        uint32_t* faces = m_Try.faces.data();

        const uint32_t forward = TrackStrip(startFace, edge[0], edge[1], 0, indices, faces);
        // Reversed, the forward walk ends with the start face. A walk 0 1 2 3 becomes 3 2 1 0; the
        // second walk starts from 2 1, writes 0 again and goes on across the edge 1 0.
        std::reverse(indices, indices + forward);
        std::reverse(faces, faces + (forward - 2));
        // The start face is walked again and the strip goes on across its other side.
        const uint32_t backward = TrackStrip(startFace, indices[forward - 3], indices[forward - 2], 1,
                                             indices + forward - 3, faces + forward - 3);
        // Both walks count the start face's three indices: 4 forward and 5 backward make 6
        // indices, or 4 faces.
        const uint32_t length = forward + backward - 3;

        // Each try starts from the same tags: undo this one's, which touched only its own faces.
        for (uint32_t n = 0; n < length - 2; ++n)
            tags[faces[n]] = 0;

        // The first try has at least 3 indices and so fills m_Best; on a tie the earlier edge
        // stays.
        if (length > bestLength)
        {
            std::swap(m_Try, m_Best);
            bestLength = length;
            bestForward = forward;
        }
    }

    uint32_t* strip = m_Best.indices.data();
    const uint32_t* faces = m_Best.faces.data();
    // The undo above also cleared the winner's tags, so its faces are claimed again here.
    for (uint32_t n = 0; n < bestLength - 2; ++n)
        tags[faces[n]] = 1;
    const uint32_t faceCount = bestLength - 2;

    // Keep the start face's winding: the strip must begin on an even position of its walk.
    uint32_t length = bestLength;
    // The start face now stands in reverse order at position bestForward - 3, which is right only
    // if that position is odd. With an odd bestForward it is even, and the strip's triangles would
    // come out flipped.
    if (bestForward & 1)
    {
        // bestForward is 3 here. A lone face 0 1 2 stands as 2 1 0 and becomes 2 0 1, wound like 0
        // 1 2 again; with a fourth index the swap corrects both triangles.
        if (length <= 4)
            std::swap(strip[1], strip[2]);
        else
        {
            std::reverse(strip, strip + length);
            // Turned round, the start face has its own order at position length - bestForward,
            // which must be even. For length 6 and bestForward 5 it is 1, so one index is put in
            // front.
            if ((length - bestForward) & 1)
            {
                // strip[0] keeps its value and is thereby doubled. The length reaches at most the
                // face count plus 3, within the buffer's face count plus 5.
                std::memmove(strip + 1, strip, length * sizeof(uint32_t));
                ++length;
            }
        }
    }

    bool stored = m_StripLengths.Push(length);
    for (uint32_t n = 0; n < length; ++n)
        stored = stored && m_StripIndices.Push(strip[n]);
    m_OutOfMemory = m_OutOfMemory || !stored;
    return faceCount;
}

bool TriangleStripper::Compute(StripperResult& result)
{
    if (!m_HasAdjacency)
        return false;

    const uint32_t faceCount = m_Adjacency.GetFaceCount();
    m_StripCount = 0;
    m_StripLengths.Clear();
    m_StripIndices.Clear();
    m_JoinedLength = 0;
    m_JoinedStrip.Clear();

    dynamic_array<uint32_t> connectivity(kMemNewDelete);
    if (!m_Tags.resize_uninitialized(faceCount) || !connectivity.resize_uninitialized(faceCount) ||
        !m_Try.indices.resize_uninitialized(size_t(faceCount) + 5) ||
        !m_Try.faces.resize_uninitialized(size_t(faceCount) + 2) ||
        !m_Best.indices.resize_uninitialized(size_t(faceCount) + 5) ||
        !m_Best.faces.resize_uninitialized(size_t(faceCount) + 2))
        return false;
    // The resize leaves the tags undefined, and the walks need 0 for a free face.
    if (faceCount)
        std::memset(m_Tags.data(), 0, faceCount);
    m_OutOfMemory = false;

    for (uint32_t f = 0; f < faceCount; ++f)
    {
        const AdjacentFace& face = m_Adjacency.GetFace(f);
        connectivity[f] = uint32_t(face.link[0] != kNoAdjacentFace) +
                          uint32_t(face.link[1] != kNoAdjacentFace) +
                          uint32_t(face.link[2] != kNoAdjacentFace);
    }

    // The least connected faces first: they are the ones a strip would otherwise strand.
    RadixSorter sorter;
    const uint32_t* order = sorter.Sort(connectivity.data(), faceCount, false);
    if (!order)
        return false;

    uint32_t done = 0;
    // done counts covered faces, so the loop ends once the last one is in a strip.
    for (uint32_t n = 0; n < faceCount && done < faceCount; ++n)
    {
        if (m_Tags[order[n]])
            continue;
        done += ComputeBestStrip(order[n]);
        ++m_StripCount;
    }
    if (m_OutOfMemory)
        return false;
    return ConnectAllStrips(result);
}

bool TriangleStripper::ConnectAllStrips(StripperResult& result)
{
    const uint32_t* lengths = m_StripLengths.Flatten();
    const uint32_t* indices = m_StripIndices.Flatten();
    if (m_StripCount && (!lengths || !indices))
        return false;

    m_JoinedLength = 0;
    size_t offset = 0;
    for (uint32_t s = 0; s < m_StripCount; ++s)
    {
        const uint32_t* strip = indices + offset;
        uint32_t length = lengths[s];
        if (s > 0)
        {
            // Two degenerate triangles carry the strip over to the next one.
            m_OutOfMemory = !m_JoinedStrip.Push(indices[offset - 1]) || m_OutOfMemory;
            m_OutOfMemory = !m_JoinedStrip.Push(strip[0]) || m_OutOfMemory;
            m_JoinedLength += 2;
            // The next strip must begin on an even position. After 0 1 2 the bridge 2 3 makes 5
            // entries, so another 3 is added and 3 4 5 begins at position 6.
            if (m_JoinedLength & 1)
            {
                // A doubled first index already restores the parity; otherwise add one.
                if (length > 1 && strip[1] == strip[0])
                {
                    ++strip;
                    --length;
                }
                else
                {
                    m_OutOfMemory = !m_JoinedStrip.Push(strip[0]) || m_OutOfMemory;
                    ++m_JoinedLength;
                }
            }
        }
        for (uint32_t n = 0; n < length; ++n)
            m_OutOfMemory = !m_JoinedStrip.Push(strip[n]) || m_OutOfMemory;
        m_JoinedLength += length;
        // Advances by the stored length, not the trimmed one, or the next strip would be read from
        // the wrong place.
        offset += lengths[s];
    }

    const uint32_t* joined = m_JoinedStrip.Flatten();
    if (m_OutOfMemory || (m_JoinedLength && !joined))
        return false;
    // The result borrows m_JoinedLength and m_JoinedStrip, which a further Compute or Init clears.
    result.stripCount = 1;
    result.stripLengths = &m_JoinedLength;
    result.stripIndices = joined;
    return true;
}

size_t CountTrianglesInStrip(const uint16_t* strip, size_t count)
{
    size_t triangles = 0;
    // Written as i + 2 < count because count - 2 would wrap round for an unsigned count below 2.
    for (size_t i = 0; i + 2 < count; ++i)
        if (IsRealTriangle(strip[i], strip[i + 1], strip[i + 2]))
            ++triangles;
    return triangles;
}

void StripToTriangles(const uint16_t* strip, size_t count, uint16_t* triangles)
{
    WriteStripTriangles(strip, count, triangles);
}

void StripToTriangles32(const uint16_t* strip, size_t count, uint32_t* triangles)
{
    WriteStripTriangles(strip, count, triangles);
}

void StdVectorUInt16Resize(TempUInt16Vector& vector, size_t size)
{
    vector.resize(size, 0);
}

void AppendStripAsTriangles16(const uint16_t* strip, size_t count, TempUInt16Vector& triangles)
{
    // The old size is taken before growing and data() after it, as growing can move the storage.
    // For the same reason strip must not point into triangles.
    const size_t old = triangles.size();
    StdVectorUInt16Resize(triangles, old + 3 * CountTrianglesInStrip(strip, count));
    WriteStripTriangles(strip, count, triangles.data() + old);
}

void AppendStripAsTriangles32(const uint16_t* strip, size_t count, TempUInt32Vector& triangles)
{
    const size_t old = triangles.size();
    triangles.resize(old + 3 * CountTrianglesInStrip(strip, count), 0);
    WriteStripTriangles(strip, count, triangles.data() + old);
}

bool StripifyTriangleList(const uint32_t* indices, size_t indexCount, dynamic_array<uint32_t>& out)
{
    out.clear();
    if (indexCount == 0)
        return false;
    StripperInput input;
    // A remainder is dropped: 7 indices make 2 faces.
    input.faceCount = uint32_t(indexCount / 3);
    input.indices32 = indices;
    TriangleStripper stripper;
    StripperResult result;
    if (!stripper.Init(input) || !stripper.Compute(result) || result.stripCount != 1)
        return false;
    // Copied while the stripper is alive, since the result points into its memory.
    return out.assign(result.stripIndices, result.stripIndices + result.stripLengths[0]);
}
