/*
 * Builds the CPU-side vertices and indices of a dynamic batch from mesh chunks, ready-made
 * geometry and billboard instances. For mesh chunks, ResolveSource picks the attributes to carry,
 * and both BuildBatchVertexLayout and TransformBatchVertices start from its answer, so layout and
 * written bytes agree only when both get the same data and channel mask. Indices are rebased apart
 * from the vertices in 16-bit arithmetic, and strips can be stitched together with degenerate
 * indices. No state is kept between calls: the caller supplies the buffers, and only the billboard
 * expansion is told how much room they have.
 */
#include "Runtime/GraphicsDevice/BatchGeometry.h"

#include "Runtime/GraphicsDevice/VertexTransforms.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/VertexKernels.h"

#include <cassert>
#include <cmath>
#include <cstring>

namespace
{
// Where one vertex's parts sit in the source and how many bytes the extra block takes.
struct SourceLayout
{
    bool normal = false;
    bool tangent = false;
    int extraChannel = -1; // lowest channel of the extra block, -1 = no block
    uint32_t extraSize = 0;
};

// A dimension of 0 marks a channel the mesh lacks. Stream 0 matters because normals and tangents
// are later read at a fixed distance from the position, with that stream's stride.
bool InStreamZero(const BatchVertexData& data, int channel)
{
    return data.channels[channel].dimension != 0 && data.channels[channel].stream == 0;
}

SourceLayout ResolveSource(const BatchVertexData& data, uint32_t channelMask)
{
    SourceLayout s;
    s.normal = (channelMask & kBatchChannelNormalBit) && InStreamZero(data, kShaderChannelNormal);
    s.tangent = (channelMask & kBatchChannelTangentBit) && InStreamZero(data, kShaderChannelTangent);
    // The lowest masked channel starts the block and every masked one adds its size: a colour of
    // four bytes and a coordinate of two floats give 4 * 1 + 2 * 4 = 12.
    for (int c = kShaderChannelColor; c <= kShaderChannelTexCoord3; ++c)
    {
        if (!(channelMask & (1u << c)))
            continue;
        if (s.extraChannel < 0)
            s.extraChannel = c;
        s.extraSize += uint32_t(data.channels[c].dimension) * GetBatchChannelFormatSize(data.channels[c].format);
    }
    // Masked channels without data add no bytes. If nothing was added the block is dropped here,
    // because later code tests only extraChannel before it looks up a source stream.
    if (s.extraSize == 0)
        s.extraChannel = -1;
    return s;
}

// Scales the three floats at p to unit length; a zero vector stays as it is.
void NormalizeInPlace(uint8_t* p)
{
    // Copied through memcpy because p need not be aligned for float when the extra block's size is
    // not a multiple of four. For a tangent, the fourth float lies past these 12 bytes and is
    // kept.
    float v[3];
    std::memcpy(v, p, sizeof(v));
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0.0f)
        for (float& c : v)
            c /= length;
    std::memcpy(p, v, sizeof(v));
}

// Adds delta to two indices per step: the pair travels as one 32-bit word whose halves are
// summed apart, so no carry crosses from one index into the other.
void RebasePairs(uint16_t* destination, const uint16_t* source, int count, int delta)
{
    // A negative delta becomes its 16-bit two's complement and the masks below drop the wrap: -2
    // is 0xFFFE, so index 5 gives 0x10003, which is cut to 3.
    const uint32_t d = uint16_t(delta);
    int i = 0;
    for (; i + 1 < count; i += 2)
    {
        uint32_t pair;
        std::memcpy(&pair, source + i, 4);
        const uint32_t lo = (pair + d) & 0xFFFFu;
        const uint32_t hi = ((pair >> 16) + d) & 0xFFFFu;
        pair = lo | (hi << 16);
        std::memcpy(destination + i, &pair, 4);
    }
    if (i < count)
        destination[i] = uint16_t(source[i] + d);
}
} // namespace

uint32_t GetBatchChannelFormatSize(int format)
{
    static const uint8_t kSizes[5] = {4, 2, 1, 1, 4};
    // The range test runs before the table is indexed. The 0 for an unknown format makes such a
    // channel add nothing to the extra block.
    return format >= 0 && format < 5 ? kSizes[format] : 0;
}

// With a normal, a tangent, a four-byte colour and a two-float coordinate right behind it, the
// position lands at 0, the normal at 12, the colour at 24, the coordinate at 28 and the tangent at
// 36; the stride returned is 52.
uint32_t BuildBatchVertexLayout(const BatchVertexData& data, uint32_t channelMask, VertexChannelLayout& layout)
{
    layout = VertexChannelLayout{};
    const SourceLayout s = ResolveSource(data, channelMask);
    uint32_t offset = 0;
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, 0, 3};
    offset += 12;
    if (s.normal)
    {
        layout.channels[kShaderChannelNormal] = ChannelInfo{0, uint8_t(offset), 0, 3};
        offset += 12;
    }
    if (s.extraChannel >= 0)
    {
        // The block is copied as it lies in the source, so each channel keeps its distance from
        // the block's first channel.
        const ChannelInfo& first = data.channels[s.extraChannel];
        for (int c = s.extraChannel; c <= kShaderChannelTexCoord3; ++c)
        {
            const ChannelInfo& source = data.channels[c];
            if (!(channelMask & (1u << c)) || source.dimension == 0 || source.stream != first.stream ||
                source.offset < first.offset)
                continue;
            // With the block placed at 12 and its first channel at source offset 24, a channel at
            // source offset 28 lands at 12 + 28 - 24 = 16.
            const uint8_t at = uint8_t(offset + source.offset - first.offset);
            layout.channels[c] = ChannelInfo{0, at, source.format, source.dimension};
        }
        offset += s.extraSize;
    }
    if (s.tangent)
    {
        layout.channels[kShaderChannelTangent] = ChannelInfo{0, uint8_t(offset), 0, 4};
        offset += 16;
    }
    return offset;
}

// The destination needs room for up to three indices more than count. Strip 0, 1, 2 with
// firstVertex 0, baseVertex 4 and a batch ending in index 3 becomes 3, 4, 4, 5, 6, 6, and 6 is
// returned.
int AppendStripIndices(uint16_t* destination, const uint16_t* source, uint32_t byteOffset, int count,
                       int firstVertex, int baseVertex, bool join, bool afterIndex)
{
    // byteOffset counts bytes, so it is added through a byte pointer; 6 skips three indices.
    const uint16_t* in = reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(source) + byteOffset);
    const int delta = baseVertex - firstVertex;
    uint16_t* out = destination;
    // An empty strip has no first index to join to; a batch whose meshes so far had vertices but
    // no indices has no index before this chunk's first to join from.
    if (baseVertex != 0 && join && afterIndex && count > 0)
    {
        out[0] = destination[-1];
        out[1] = uint16_t(in[0] + delta);
        out += 2;
    }
    CopyRebasedIndices(out, in, count, delta);
    out += count;
    // The joining pair is two indices and this repeat evens out an odd count, so a joined chunk
    // adds an even number and the next strip keeps its winding.
    if ((count & 1) && join)
    {
        out[0] = out[-1];
        ++out;
    }
    return int(out - destination);
}

void CopyRebasedIndices(uint16_t* destination, const uint16_t* source, int count, int delta)
{
    // This also keeps a negative count from becoming a huge size in the memmove.
    if (count <= 0)
        return;
    if (delta == 0)
        std::memmove(destination, source, size_t(count) * sizeof(uint16_t));
    else
        RebasePairs(destination, source, count, delta);
}

void* TransformBatchVertices(const Matrix4x4f& matrix, uint32_t transformFlags, void* destination,
                             const BatchVertexData& data, int firstVertex, int vertexCount, uint32_t channelMask)
{
    if (vertexCount <= 0)
        return destination;
    const SourceLayout s = ResolveSource(data, channelMask);
    const BatchVertexStream& stream0 = data.streams[0];
    const int positionOffset = data.channels[kShaderChannelVertex].offset;
    const uint8_t* positions = data.data + stream0.offset + size_t(firstVertex) * stream0.stride + positionOffset;
    // Normal and tangent are given as byte distances from the position, so one pointer and one
    // stride walk all three. -1 is passed when the attribute is not asked for or lies outside
    // stream 0.
    const int normalOffset = s.normal ? int(data.channels[kShaderChannelNormal].offset) - positionOffset : -1;
    const int tangentOffset = s.tangent ? int(data.channels[kShaderChannelTangent].offset) - positionOffset : -1;
    const uint8_t* extra = nullptr;
    int extraStride = 0;
    if (s.extraChannel >= 0)
    {
        // The extra block may lie in another stream than the position, so it gets its own pointer
        // and stride.
        const ChannelInfo& first = data.channels[s.extraChannel];
        const BatchVertexStream& stream = data.streams[first.stream];
        extra = data.data + stream.offset + size_t(firstVertex) * stream.stride + first.offset;
        extraStride = stream.stride;
    }
    const bool renormalize = (transformFlags & kBatchTransformRenormalize) != 0;
    // The CPU transform takes normals through the inverse transpose but leaves their length;
    // batching renormalises them (and tangents) afterwards.
    const uint32_t flags = renormalize ? uint32_t(kTransformNormalsInverseTranspose) : 0u;
    // Has to equal the stride BuildBatchVertexLayout returns for the same data and mask. Position,
    // normal and three half floats make 12 + 12 + 6 = 30.
    const size_t stride = 12 + (s.normal ? 12 : 0) + s.extraSize + (s.tangent ? 16 : 0);
    uint8_t* out = static_cast<uint8_t*>(destination);
    // Having no extra block also takes this branch, with a null pointer and size 0. In the other
    // branch the size is not 0, so extra has been set.
    if (s.extraSize % 4 == 0)
        TransformVerticesStridedDispatch(destination, matrix, vertexCount, positions, normalOffset, tangentOffset,
                                         stream0.stride, extra, extraStride, int(s.extraSize), flags);
    else
    {
        // The transform copies whole words; a block of, say, three half floats is copied here, and
        // each vertex's transformed parts are moved around it.
        const size_t head = 12 + (s.normal ? 12 : 0);
        uint8_t parts[12 + 12 + 16];
        uint8_t* at = out;
        for (int v = 0; v < vertexCount; ++v, at += stride)
        {
            // Transformed without the extra block, so the tangent comes right behind the head in
            // parts; the copies below open the gap for the block.
            TransformVerticesStrided(parts, matrix, 1, positions + size_t(v) * stream0.stride, normalOffset,
                                     tangentOffset, stream0.stride, nullptr, 0, 0, flags);
            std::memcpy(at, parts, head);
            std::memcpy(at + head, extra + size_t(v) * size_t(extraStride), s.extraSize);
            if (s.tangent)
                std::memcpy(at + head + s.extraSize, parts + head, 16);
        }
    }
    // Neither branch above moved out, so it still points at the first vertex; this loop walks it
    // to the end that is returned.
    if (renormalize && (s.normal || s.tangent))
    {
        const size_t normalAt = 12, tangentAt = 12 + (s.normal ? 12 : 0) + s.extraSize;
        for (int v = 0; v < vertexCount; ++v, out += stride)
        {
            if (s.normal)
                NormalizeInPlace(out + normalAt);
            if (s.tangent)
                NormalizeInPlace(out + tangentAt);
        }
        return out;
    }
    return out + stride * size_t(vertexCount);
}

uint32_t GetTransformedGeometryStride(uint32_t channelMask)
{
    // Position 12, colour 4 and uv 8 make 24; a normal adds 12 and a tangent 16 more. A tangent
    // without a normal is ignored.
    if (!(channelMask & kBatchChannelNormalBit))
        return 24;
    return (channelMask & kBatchChannelTangentBit) ? 52 : 36;
}

void CopyTransformedGeometry(void* destinationVertices, uint16_t* destinationIndices, uint32_t channelMask,
                             const Matrix4x4f& transform, const void* sourceVertices, int vertexCount,
                             const uint16_t* sourceIndices, int indexCount, uint32_t color, int indexOffset)
{
    if (vertexCount > 0)
    {
        const bool normal = (channelMask & kBatchChannelNormalBit) != 0;
        // The same rule as in GetTransformedGeometryStride, so the vertices written match the
        // stride it reports.
        const bool tangent = normal && (channelMask & kBatchChannelTangentBit) != 0;
        TransformPositionsDispatch(destinationVertices, transform, uint32_t(vertexCount) * 20u, sourceVertices, color,
                                   normal, tangent);
    }
    CopyRebasedIndices(destinationIndices, sourceIndices, indexCount, indexOffset);
}

// vertices and indices point at where this call begins to write; baseVertex only shifts the index
// values and moves neither pointer.
bool ExpandBillboardInstances(const BatchBillboardItem* const items[], int itemCount, const uint32_t* words,
                              int wordCount, uint8_t* vertices, uint16_t* indices, uint32_t baseVertex,
                              uint32_t vertexRoom, uint32_t indexRoom, uint32_t& outVertices, uint32_t& outIndices)
{
    // An index at or past its outline would point into the next instance's vertices.
    bool usable[4] = {false, false, false, false};
    const int slots = itemCount < 4 ? (itemCount > 0 ? itemCount : 0) : 4;
    for (int s = 0; s < slots; ++s)
    {
        const BatchBillboardItem* item = items[s];
        if (item == nullptr || item->vertexCount <= 0 || item->indexCount < 0 || item->outline == nullptr ||
            (item->indexCount > 0 && item->indices == nullptr))
            continue;
        bool inside = true;
        // Each item is checked once here, not once per instance. An item with no indices passes
        // and yields vertices only.
        for (int i = 0; i < item->indexCount && inside; ++i)
            inside = item->indices[i] < item->vertexCount;
        usable[s] = inside;
    }
    bool all = true;
    uint32_t written = 0;
    uint32_t writtenIndices = 0;
    // A trailing partial instance is ignored: 20 words give 2 instances.
    const int instances = wordCount > 0 ? wordCount / int(kBillboardInstanceWords) : 0;
    for (int n = 0; n < instances; ++n)
    {
        const uint32_t* w = words + size_t(n) * kBillboardInstanceWords;
        const uint32_t slot = w[3] >> 24;
        if (slot >= uint32_t(slots) || !usable[slot])
        {
            all = false;
            continue;
        }
        const BatchBillboardItem& item = *items[slot];
        const uint32_t first = baseVertex + written;
        // Indices are 16 bits wide, so the last vertex may be number 65535: four vertices starting
        // at 65532 still fit, starting at 65533 they do not.
        if (written + uint32_t(item.vertexCount) > vertexRoom || writtenIndices + uint32_t(item.indexCount) > indexRoom ||
            first + uint32_t(item.vertexCount) > 65536u)
        {
            all = false;
            // The loop goes on because a later instance of a smaller item may still fit; a skipped
            // one uses up no room.
            continue;
        }
        for (int i = 0; i < item.indexCount; ++i)
            indices[writtenIndices + uint32_t(i)] = uint16_t(item.indices[i] + first);
        uint8_t* out = vertices + size_t(written) * kBillboardVertexStride;
        for (int v = 0; v < item.vertexCount; ++v, out += kBillboardVertexStride)
        {
            std::memcpy(out, w, 12);
            // Word 3 is copied whole, slot byte included. The parts add up to 12 + 4 + 8 + 16 = 40
            // bytes, the billboard stride.
            std::memcpy(out + 12, w + 3, 4);
            std::memcpy(out + 16, item.outline + 2 * v, 8);
            std::memcpy(out + 24, w + 4, 16);
        }
        written += uint32_t(item.vertexCount);
        writtenIndices += uint32_t(item.indexCount);
    }
    // Added rather than assigned, so a caller can total several calls; the counters must hold a
    // value beforehand.
    outVertices += written;
    outIndices += writtenIndices;
    return all;
}
