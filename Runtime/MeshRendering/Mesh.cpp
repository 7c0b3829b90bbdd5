/*
 * Holds a mesh whose vertices, indices and skin sit in a reference-counted SharedMeshData block,
 * next to the mesh's own sub-mesh ranges, boxes and caches. The data setters unshare the block
 * before they write, then raise dirty flags and message the mesh's users. Indices are 16-bit and
 * lie in one byte buffer, where a sub-mesh is a byte offset and a count. AfterLoad converts and
 * checks loaded data before the device buffers are made, and may then drop the CPU copies.
 * PrepareForDestroy tells the users first and gives up the shared block afterwards.
 */
#include "Runtime/MeshRendering/Mesh.h"

#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/IndexFreeList.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/Matrix3x3.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

ORVEX_IMPLEMENT_OBJECT_CLASS(Mesh)

namespace
{
// The object model cannot see this class: this module provides the class table's line 43.
const bool s_MeshProvided = [] {
    ProvideEngineClassRegistration(
        ClassRegistration{Mesh::kClassID, &Mesh::RegisterClass, nullptr, nullptr, &Mesh::CleanupClass});
    return true;
}();

// The batching keys of loaded meshes; made on first use, freed with the class.
IndexFreeList* s_MeshIDs = nullptr;

IndexFreeList& MeshIDFreeList()
{
    if (!s_MeshIDs)
        s_MeshIDs = ORVEX_NEW(IndexFreeList, kMemGeometry, kMemGeometry);
    return *s_MeshIDs;
}

// The largest accepted mesh has 65535 vertices, so its highest index, 65534, fits the 16-bit index
// buffer.
constexpr uint32_t kMaxMeshVertices = 65536; // counts below are accepted

const AABB kZeroBox(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
} // namespace

void BlendShapeData::Clear()
{
    vertices.clear();
    shapes.clear();
    channels.clear();
    fullWeights.clear();
}

void Mesh::CleanupClass()
{
    ORVEX_DELETE(s_MeshIDs, kMemGeometry);
    // PrepareForDestroy tests this pointer, so a mesh destroyed after the clean-up does not touch
    // the deleted list.
    s_MeshIDs = nullptr;
}

Mesh::Mesh(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode), m_SharedData(NewSharedMeshData())
{
    // A new mesh has one empty sub-mesh, so SetIndices accepts sub-mesh 0 without a
    // SetSubMeshCount call.
    m_SubMeshes.resize(1);
}

Mesh::~Mesh()
{
    // PrepareForDestroy releases the block and nulls the pointer; this covers a mesh destroyed
    // without it and cannot release twice.
    if (m_SharedData)
        m_SharedData->Release(kSharedMeshDataLabel);
}

// Copy on write: a block with other holders is replaced by a private copy. References and pointers
// taken from m_SharedData before the call may then belong to the old block and must be fetched
// again.
void Mesh::UnshareMeshData()
{
    if (m_SharedData->GetRefCount() == 1)
        return;
    SharedMeshData* copy = NewSharedMeshDataCopy(*m_SharedData);
    m_SharedData->Release(kSharedMeshDataLabel);
    m_SharedData = copy;
}

SharedMeshData* Mesh::AcquireSharedMeshData() const
{
    // The caller receives its own reference and has to release it. While it is held the count is
    // above 1, so the next setter on this mesh works on a copy and the holder's data stays
    // unchanged.
    m_SharedData->AddRef();
    return m_SharedData;
}

void Mesh::GetDefaultStreamLayout(uint32_t* out) const
{
    // A mesh with skin or blend shapes uses one fixed layout, whatever its present streams are.
    if (!m_SharedData->m_Skin.empty() || !m_Shapes.channels.empty())
    {
        std::memcpy(out, kSkinnedStreamLayout, sizeof(kSkinnedStreamLayout));
        return;
    }
    m_SharedData->m_VertexData.GetStreamMasks(out);
    // Streams 1 to 3 keep their channels and stream 0 is offered all the others, so a newly added
    // channel has a place. With 0x08 in stream 1 and the next two empty, stream 0 gets 0xF7.
    out[0] = 0xFFu & ~(out[1] | out[2] | out[3]);
}

void Mesh::ResizeVerticesWithFormats(uint32_t count, uint32_t channels, uint32_t reformatChannels,
                                     const ChannelFormatDimension* formats, const uint32_t* streamLayout)
{
    const VertexData& current = m_SharedData->m_VertexData;
    // When nothing changes the block is left alone and may stay shared.
    if (count == current.GetVertexCount() && reformatChannels == 0 && channels == current.GetChannelMask())
        return;
    UnshareMeshData();
    VertexData& data = m_SharedData->m_VertexData;
    const uint32_t present = data.GetChannelMask();
    // A reformatted channel counts as added even when it is present. With present 0x0B, channels
    // 0x09 and reformat 0x01, add is 0x01 and remove is 0x02.
    const uint32_t add = reformatChannels | (channels & ~present);
    const uint32_t remove = present & ~channels;
    data.Resize(count, add, remove, streamLayout, formats);
    // The skin has one entry per vertex and must keep the same length.
    if (!m_SharedData->m_Skin.empty())
        m_SharedData->m_Skin.resize(count);
    m_VerticesDirty = 1;
    ForgetLightmapUVBounds();
}

void Mesh::ResizeVertices(uint32_t count, uint32_t channels)
{
    uint32_t layout[kMaxVertexStreams];
    GetDefaultStreamLayout(layout);
    ResizeVerticesWithFormats(count, channels, 0, kDefaultChannelFormats, layout);
}

void Mesh::NotifyObjectUsers(const MessageIdentifier& message)
{
    for (ObjectUserNode* node = m_ObjectUsers.First(); node != m_ObjectUsers.End();)
    {
        // The next node is read before the message goes out, because the receiver may unlink its
        // own node while handling it.
        ObjectUserNode* next = node->next;
        if (node->object)
        {
            MessageData data;
            data.type = kClassID;
            data.data = reinterpret_cast<intptr_t>(this);
            SendMessageToObject(*node->object, message, data);
        }
        node = next;
    }
}

void Mesh::NotifyBoundsChanged()
{
    NotifyObjectUsers(kDidModifyMeshBounds);
    m_IntermediateUsers.NotifyAll(kUsedObjectChanged, this);
}

void Mesh::SetChannelsDirty(uint32_t channels, bool indices)
{
    // The flags are only ever raised here, so a change not yet handled is not lost when a later
    // call passes no channels.
    m_VerticesDirty |= uint8_t(channels != 0);
    m_IndicesDirty |= uint8_t(indices);
    if (channels & kShaderChannelTexCoord1Bit)
        ForgetLightmapUVBounds();
    // Collision data and the cached bone boxes depend on positions and triangles only; a new
    // colour or normal leaves them valid.
    if ((channels & kShaderChannelVertexBit) || indices)
    {
        SharedMeshPhysicsData::MarkDirty(m_PhysicsData);
        m_CachedBonesBounds.clear();
    }
    NotifyObjectUsers(kDidModifyMesh);
}

void Mesh::SetVertices(const Vector3f* positions, uint32_t count)
{
    if (count >= kMaxMeshVertices)
    {
        ErrorStringObject("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.", GetInstanceID());
        return;
    }
    const uint32_t oldCount = GetVertexCount();
    // Shrinking is refused while an index of any sub-mesh would point past the new end: with count
    // 3, an index of 3 fails. To shrink a mesh, replace its indices first or call Clear. The check
    // comes before any change, so a refused call leaves the mesh as it was.
    if (count < oldCount)
    {
        const std::vector<uint8_t>& buffer = m_SharedData->m_IndexBuffer;
        for (size_t i = 0; i + 1 < buffer.size(); i += 2)
        {
            uint16_t index;
            std::memcpy(&index, &buffer[i], 2);
            if (index >= count)
            {
                ErrorStringObject("Mesh.vertices is too small. The supplied vertex array has less vertices than are "
                                  "referenced by the triangles array.",
                                  GetInstanceID());
                return;
            }
        }
    }
    UnshareMeshData();
    uint32_t layout[kMaxVertexStreams];
    GetDefaultStreamLayout(layout);
    if (count != oldCount)
    {
        const uint32_t channels = GetAvailableChannels() | kShaderChannelVertexBit;
        ResizeVerticesWithFormats(count, channels, 0, kDefaultChannelFormats, layout);
        const uint32_t others = GetAvailableChannels() & ~kShaderChannelVertexBit;
        // When a mesh grows, the other channels of the new vertices get initial values: from 4 to
        // 6 vertices, two are filled, starting at vertex 4. A mesh that had no vertices skips
        // this.
        if (oldCount != 0 && oldCount < count && others != 0)
            m_SharedData->m_VertexData.InitializeChannels(oldCount, count - oldCount, others);
    }
    VertexData& data = m_SharedData->m_VertexData;
    const ChannelInfo& position = data.GetChannel(kShaderChannelVertex);
    // The copy below writes 12 bytes per vertex, so positions stored in another format, such as
    // half floats, are first re-laid as three floats.
    if (count != 0 && (position.format != kChannelFormatFloat || position.dimension != 3))
    {
        GetDefaultStreamLayout(layout);
        ResizeVerticesWithFormats(count, GetAvailableChannels() | kShaderChannelVertexBit, kShaderChannelVertexBit,
                                  kDefaultChannelFormats, layout);
    }
    if (count != 0 && positions != nullptr && data.GetDataPtr() != nullptr)
    {
        uint8_t* at = data.GetChannelPointer(kShaderChannelVertex);
        const uint32_t stride = data.GetChannelStride(kShaderChannelVertex);
        // Positions may be interleaved with other channels, so the target advances by the stream's
        // stride while the source is tightly packed.
        for (uint32_t v = 0; v < count; ++v, at += stride)
            std::memcpy(at, &positions[v], 12);
    }
    SetChannelsDirty(kShaderChannelVertexBit, false);
    // The boxes are rebuilt only when the count changes. A caller that moves the same number of
    // vertices has to call RecalculateBounds itself.
    if (count != oldCount)
    {
        RecalculateBoundsInternal();
        NotifyBoundsChanged();
    }
}

// Replaces one channel from a packed array. Null or zero values remove the channel; any other
// count must equal the vertex count, so SetVertices comes first. Raising the dirty flags and
// sending the message is left to the calling setter.
void Mesh::SetChannelFromArray(int channel, ChannelFormatDimension format, const void* values, uint32_t count,
                               const char* name)
{
    const uint32_t bit = 1u << channel;
    uint32_t layout[kMaxVertexStreams];
    if (channel == kShaderChannelTexCoord1)
        ForgetLightmapUVBounds();
    if (values == nullptr || count == 0)
    {
        if (GetAvailableChannels() & bit)
        {
            UnshareMeshData();
            GetDefaultStreamLayout(layout);
            ResizeVerticesWithFormats(GetVertexCount(), GetAvailableChannels() & ~bit, 0, kDefaultChannelFormats, layout);
        }
        return;
    }
    if (count != GetVertexCount())
    {
        char text[256];
        std::snprintf(text, sizeof(text),
                      "Mesh.%s is out of bounds. The supplied array needs to be the same size as the Mesh.vertices "
                      "array.",
                      name);
        ErrorStringObject(text, GetInstanceID());
        return;
    }
    UnshareMeshData();
    const ChannelInfo& info = m_SharedData->m_VertexData.GetChannel(channel);
    // A missing channel or one in another format needs a new layout. Its bit is passed as a
    // reformat, because with an unchanged count and mask ResizeVerticesWithFormats would otherwise
    // return early.
    if (!m_SharedData->m_VertexData.HasChannel(channel) || info.format != format.format ||
        info.dimension != format.dimension)
    {
        ChannelFormatDimension formats[kShaderChannelCount];
        std::memcpy(formats, kDefaultChannelFormats, sizeof(formats));
        formats[channel] = format;
        GetDefaultStreamLayout(layout);
        ResizeVerticesWithFormats(count, GetAvailableChannels() | bit, bit, formats, layout);
    }
    // The resize may have moved the bytes, so the channel pointer is taken only now.
    VertexData& data = m_SharedData->m_VertexData;
    uint8_t* at = data.GetChannelPointer(channel);
    if (!at)
        return;
    const uint32_t stride = data.GetChannelStride(channel);
    // Size of one source element: three floats give 4 * 3 = 12 bytes.
    const uint32_t size = GetChannelFormatSize(format.format) * format.dimension;
    const uint8_t* from = static_cast<const uint8_t*>(values);
    for (uint32_t v = 0; v < count; ++v, at += stride, from += size)
        std::memcpy(at, from, size);
}

void Mesh::SetNormals(const Vector3f* normals, uint32_t count)
{
    SetChannelFromArray(kShaderChannelNormal, {kChannelFormatFloat, 3}, normals, count, "normals");
    m_VerticesDirty = 1;
    NotifyObjectUsers(kDidModifyMesh);
}

void Mesh::SetTangents(const Vector4f* tangents, uint32_t count)
{
    SetChannelFromArray(kShaderChannelTangent, {kChannelFormatFloat, 4}, tangents, count, "tangents");
    m_VerticesDirty = 1;
    NotifyObjectUsers(kDidModifyMesh);
}

void Mesh::SetColors32(const ColorRGBA32* colors, uint32_t count)
{
    SetChannelFromArray(kShaderChannelColor, {kChannelFormatColor, 4}, colors, count, "colors");
    m_VerticesDirty = 1;
    NotifyObjectUsers(kDidModifyMesh);
}

void Mesh::SetUVChannel(int channel, const float* values, int dimension, uint32_t count)
{
    // An unsupported channel or dimension is ignored without an error message.
    if (channel < 0 || channel > 3 || dimension < 1 || dimension > 4)
        return;
    const int shaderChannel = kShaderChannelTexCoord0 + channel;
    SetChannelFromArray(shaderChannel, {kChannelFormatFloat, uint8_t(dimension)}, values, count,
                        channel == 1 ? "uv2" : "uv");
    // For channel 1 this also drops the cached lightmap UV extent.
    SetChannelsDirty(1u << shaderChannel, false);
}

void Mesh::SetUVs(int channel, const Vector2f* uvs, uint32_t count)
{
    SetUVChannel(channel, reinterpret_cast<const float*>(uvs), 2, count);
}

// The result points into the index vector and is stale after any resize of it. It promises only
// that the range starts inside the buffer; readers pair it with AvailableSubMeshIndices for the
// number they may read.
const uint16_t* Mesh::GetSubMeshIndexPointer(uint32_t subMesh) const
{
    if (subMesh >= m_SubMeshes.size())
        return nullptr;
    const std::vector<uint8_t>& buffer = m_SharedData->m_IndexBuffer;
    const uint32_t first = m_SubMeshes[subMesh].firstByte;
    if (first >= buffer.size())
        return nullptr;
    return reinterpret_cast<const uint16_t*>(buffer.data() + first);
}

namespace
{
// The sub-mesh's indices that lie inside the buffer (a loaded range may not).
uint32_t AvailableSubMeshIndices(const SubMesh& subMesh, size_t bufferSize)
{
    if (subMesh.firstByte >= bufferSize)
        return 0;
    // In a buffer of 20 bytes, a sub-mesh at byte 12 that claims 6 indices gets (20 - 12) / 2 = 4.
    const uint64_t available = (bufferSize - subMesh.firstByte) / 2;
    return uint32_t(std::min<uint64_t>(available, subMesh.indexCount));
}

// A stored layout may put a position at any byte (an odd stride): read it as bytes.
Vector3f PositionAt(const StrideIterator<Vector3f>& positions, uint32_t vertex)
{
    Vector3f p;
    std::memcpy(&p, static_cast<const uint8_t*>(positions.pointer) + size_t(vertex) * size_t(positions.stride), sizeof(p));
    return p;
}

uint16_t IndexAt(const uint16_t* indices, uint32_t i)
{
    // Copied as bytes because a loaded range may begin at an odd offset.
    uint16_t value;
    std::memcpy(&value, indices + i, 2);
    return value;
}
} // namespace

// Resizes one sub-mesh's range in place inside the common buffer and moves the ones behind it. The
// block must already be unshared and the arguments checked, as SetIndices does.
void Mesh::ResizeSubMeshIndices(uint32_t subMeshIndex, const void* indices, uint32_t count, int topology, int flags)
{
    std::vector<uint8_t>& buffer = m_SharedData->m_IndexBuffer;
    SubMesh& subMesh = m_SubMeshes[subMeshIndex];
    // Both ends are clamped to the buffer, since a stored range may reach past it and the insert
    // and erase need valid positions.
    const size_t first = std::min<size_t>(subMesh.firstByte, buffer.size());
    const size_t oldEnd = std::min<size_t>(first + size_t(subMesh.indexCount) * 2, buffer.size());
    const size_t oldBytes = oldEnd - first;
    const size_t newBytes = size_t(count) * 2;
    if (newBytes > oldBytes)
        buffer.insert(buffer.begin() + long(oldEnd), newBytes - oldBytes, uint8_t(0));
    else if (newBytes < oldBytes)
        buffer.erase(buffer.begin() + long(first + newBytes), buffer.begin() + long(oldEnd));
    const int64_t delta = int64_t(newBytes) - int64_t(oldBytes);
    subMesh.firstByte = uint32_t(first);
    subMesh.indexCount = count;
    subMesh.topology = topology;
    // With sub-meshes of 6 and 3 indices at bytes 0 and 12, giving the first 9 indices inserts 6
    // bytes and moves the second to byte 18. This relies on sub-meshes lying in the buffer in
    // index order.
    for (size_t i = subMeshIndex + 1; i < m_SubMeshes.size(); ++i)
        m_SubMeshes[i].firstByte = uint32_t(int64_t(m_SubMeshes[i].firstByte) + delta);
    // The range now has its new size, but its contents are left for the caller to fill; bytes
    // added by growth are zero.
    if (flags & kMeshIndicesDontCopy)
        return;
    uint8_t* to = buffer.data() + first;
    for (uint32_t i = 0; i < count; ++i)
    {
        // Narrowing 32-bit values loses nothing here: SetIndices has checked them against a vertex
        // count that SetVertices keeps below 65536.
        const uint16_t value = (flags & kMeshIndices16Bit) ? static_cast<const uint16_t*>(indices)[i]
                                                           : uint16_t(static_cast<const uint32_t*>(indices)[i]);
        std::memcpy(to + 2 * i, &value, 2);
    }
}

void Mesh::RecalculateSubMeshRange(uint32_t index)
{
    SubMesh& subMesh = m_SubMeshes[index];
    const uint32_t count = AvailableSubMeshIndices(subMesh, m_SharedData->m_IndexBuffer.size());
    if (count == 0)
    {
        subMesh.firstVertex = 0;
        subMesh.vertexCount = 0;
        return;
    }
    const uint16_t* indices = GetSubMeshIndexPointer(index);
    // The range spans the lowest to the highest index used: indices 4, 7 and 5 give firstVertex 4
    // and vertexCount 4, even though vertex 6 is not referenced.
    uint32_t lowest = 0xFFFF, highest = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        lowest = std::min<uint32_t>(lowest, IndexAt(indices, i));
        highest = std::max<uint32_t>(highest, IndexAt(indices, i));
    }
    subMesh.firstVertex = lowest;
    subMesh.vertexCount = highest - lowest + 1;
}

// Replaces one sub-mesh's indices. The checks all run before the buffer is resized, so a call that
// returns false leaves the old indices and ranges in place.
bool Mesh::SetIndices(int subMesh, const void* indices, uint32_t count, int topology, int flags)
{
    UnshareMeshData();
    if (indices == nullptr && count != 0 && (flags & kMeshIndicesDontCopy) == 0)
    {
        ErrorStringObject("failed setting triangles. triangles is NULL", GetInstanceID());
        return false;
    }
    if (subMesh < 0 || uint32_t(subMesh) >= m_SubMeshes.size())
    {
        ErrorStringObject("Failed setting triangles. Submesh index is out of bounds.", GetInstanceID());
        return false;
    }
    if (topology == kPrimitiveTriangles && count % 3 != 0)
    {
        ErrorStringObject("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.",
                          GetInstanceID());
        return false;
    }
    // Without a copy there are no values to check, so the caller answers for the indices it writes
    // later.
    if ((flags & kMeshIndicesDontCopy) == 0)
    {
        const uint32_t vertexCount = GetVertexCount();
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint32_t index = (flags & kMeshIndices16Bit) ? static_cast<const uint16_t*>(indices)[i]
                                                               : static_cast<const uint32_t*>(indices)[i];
            if (index >= vertexCount)
            {
                char text[256];
                std::snprintf(text, sizeof(text),
                              "Failed setting triangles. Some indices are referencing out of bounds vertices. "
                              "IndexCount: %d, VertexCount: %d",
                              int(count), int(vertexCount));
                ErrorStringObject(text, GetInstanceID());
                return false;
            }
        }
    }
    ResizeSubMeshIndices(uint32_t(subMesh), indices, count, topology, flags);
    // This flag saves the scan over the indices: sub-mesh 0 is given all vertices and the box of
    // the whole mesh, which must therefore be current.
    if (flags & kMeshIndicesWholeRange)
    {
        SubMesh& first = m_SubMeshes[0];
        first.firstVertex = 0;
        first.vertexCount = GetVertexCount();
        first.localAABB = m_LocalAABB;
    }
    else
    {
        RecalculateSubMeshRange(uint32_t(subMesh));
        if ((flags & kMeshIndicesDontRecalculateBounds) == 0)
        {
            RecalculateSubMeshBounds(uint32_t(subMesh));
            NotifyBoundsChanged();
        }
    }
    if (flags & kMeshIndicesMarkPhysicsDirty)
        SharedMeshPhysicsData::MarkDirty(m_PhysicsData);
    // No channel changed, but the indices did; this also marks the collision data dirty and
    // messages the users.
    SetChannelsDirty(0, true);
    return true;
}

bool Mesh::SetTrianglesInt(int subMesh, const int32_t* indices, uint32_t count, int topology)
{
    return SetIndices(subMesh, indices, count, topology, kMeshIndicesMarkPhysicsDirty);
}

bool Mesh::SetTrianglesUInt16(int subMesh, const uint16_t* indices, uint32_t count, int topology)
{
    return SetIndices(subMesh, indices, count, topology, kMeshIndices16Bit | kMeshIndicesMarkPhysicsDirty);
}

// Shrinking drops the last sub-meshes with their indices, growing appends empty ones. A count of
// zero leaves the mesh with no sub-mesh at all, so SetIndices fails until the count is raised
// again.
void Mesh::SetSubMeshCount(uint32_t count, bool recalculateBounds)
{
    std::vector<uint8_t>& buffer = m_SharedData->m_IndexBuffer;
    if (count == 0)
    {
        UnshareMeshData();
        m_SharedData->m_IndexBuffer.clear();
        m_SubMeshes.clear();
        return;
    }
    if (count < m_SubMeshes.size())
    {
        UnshareMeshData();
        std::vector<uint8_t>& own = m_SharedData->m_IndexBuffer;
        // The buffer is cut where the first dropped sub-mesh begins, which again needs ranges in
        // index order. The minimum keeps a start beyond the end from enlarging the buffer.
        own.resize(std::min<size_t>(own.size(), m_SubMeshes[count].firstByte));
        m_SubMeshes.resize(count);
        return;
    }
    if (count == m_SubMeshes.size())
        return;
    while (m_SubMeshes.size() < count)
    {
        SubMesh subMesh;
        subMesh.topology = kPrimitiveTriangles;
        // An empty range at the buffer's end lets the first SetIndices on it append its indices
        // there.
        subMesh.firstByte = uint32_t(buffer.size());
        m_SubMeshes.push_back(subMesh);
    }
    if (recalculateBounds)
    {
        RecalculateBoundsInternal();
        NotifyBoundsChanged();
    }
}

// Appends the sub-mesh as a triangle list without clearing the output, so that the overload below
// can gather all sub-meshes in one list. An empty sub-mesh succeeds and adds nothing.
bool Mesh::GetTriangles(std::vector<uint32_t>& out, uint32_t subMeshIndex) const
{
    if (subMeshIndex >= m_SubMeshes.size())
    {
        ErrorStringObject("Failed getting triangles. Submesh index is out of bounds.", GetInstanceID());
        return false;
    }
    const SubMesh& subMesh = m_SubMeshes[subMeshIndex];
    if (subMesh.topology < kPrimitiveTriangles || subMesh.topology > kPrimitiveQuads)
    {
        ErrorStringObject("Failed getting triangles. Submesh topology is lines or points.", GetInstanceID());
        return false;
    }
    const uint32_t count = AvailableSubMeshIndices(subMesh, m_SharedData->m_IndexBuffer.size());
    const uint16_t* indices = GetSubMeshIndexPointer(subMeshIndex);
    if (count == 0)
        return true;
    if (subMesh.topology == kPrimitiveTriangles)
    {
        for (uint32_t i = 0; i < count; ++i)
            out.push_back(IndexAt(indices, i));
    }
    else if (subMesh.topology == kPrimitiveTriangleStrip)
    {
        for (uint32_t i = 0; i + 2 < count; ++i)
        {
            uint32_t a = IndexAt(indices, i), b = IndexAt(indices, i + 1);
            const uint32_t c = IndexAt(indices, i + 2);
            // Strips repeat indices to join separate pieces; the triangles this makes have no area
            // and are left out.
            if (a == b || b == c || a == c)
                continue;
            // Each second triangle of a strip runs the other way round. Swapping keeps one
            // winding: the strip 0 1 2 3 gives 0 1 2 and 2 1 3.
            if (i & 1u)
                std::swap(a, b);
            out.push_back(a);
            out.push_back(b);
            out.push_back(c);
        }
    }
    else
    {
        // The quad 0 1 2 3 becomes 0 1 2 and 0 2 3; one to three left-over indices are ignored.
        for (uint32_t i = 0; i + 3 < count; i += 4)
        {
            const uint32_t a = IndexAt(indices, i), b = IndexAt(indices, i + 1), c = IndexAt(indices, i + 2),
                           d = IndexAt(indices, i + 3);
            const uint32_t quad[6] = {a, b, c, a, c, d};
            out.insert(out.end(), quad, quad + 6);
        }
    }
    return true;
}

void Mesh::GetTriangles(std::vector<uint32_t>& out) const
{
    out.clear();
    // The return value is ignored: a sub-mesh of lines or points logs its error and adds nothing,
    // and the others still come through.
    for (uint32_t i = 0; i < m_SubMeshes.size(); ++i)
        GetTriangles(out, i);
}

void Mesh::CopyChannelOut(int channel, ChannelFormatDimension format, void* out) const
{
    const VertexData& data = m_SharedData->m_VertexData;
    VertexData view;
    // The caller's array is dressed up as vertex data with a single channel, so the general
    // channel copy can write into it in the requested format. The array must have room for one
    // element per vertex.
    view.MakeSingleChannelView(out, data.GetVertexCount(), channel, format);
    VertexData::CopyChannelsInto(data.GetVertexCount(), 1u << channel, data, view);
}

void Mesh::GetVerticesFloat3(Vector3f* out) const
{
    CopyChannelOut(kShaderChannelVertex, {kChannelFormatFloat, 3}, out);
}

void Mesh::GetNormals(Vector3f* out) const
{
    CopyChannelOut(kShaderChannelNormal, {kChannelFormatFloat, 3}, out);
}

void Mesh::GetColors32(ColorRGBA32* out) const
{
    CopyChannelOut(kShaderChannelColor, {kChannelFormatColor, 4}, out);
}

void Mesh::GetColors(ColorRGBAf* out) const
{
    // Reads the same stored channel as GetColors32 but asks for four floats, leaving the
    // conversion to the channel copy.
    CopyChannelOut(kShaderChannelColor, {kChannelFormatFloat, 4}, out);
}

void Mesh::GetUVs(int channel, float* out, int dimension) const
{
    CopyChannelOut(kShaderChannelTexCoord0 + channel, {kChannelFormatFloat, uint8_t(dimension)}, out);
}

bool Mesh::GetLightmapUVBounds(Vector4f& out) const
{
    if (m_LightmapUVBoundsState == kLightmapUVBoundsUnknown)
    {
        // The negative answer is stored first, so a mesh without usable UVs is not scanned again
        // until ForgetLightmapUVBounds resets the state.
        m_LightmapUVBoundsState = kLightmapUVBoundsNone;
        const VertexData* data = m_SharedData != nullptr ? &m_SharedData->m_VertexData : nullptr;
        const uint32_t count = data != nullptr ? data->GetVertexCount() : 0;
        if (count != 0 && data->GetDataPtr() != nullptr && data->HasChannel(kShaderChannelTexCoord1))
        {
            std::vector<Vector2f> uvs(count);
            GetUVs(1, &uvs[0].x, 2);
            const float inf = std::numeric_limits<float>::infinity();
            Vector2f lo(inf, inf), hi(-inf, -inf);
            for (const Vector2f& uv : uvs)
            {
                // A stray non-finite UV would make every corrected scale-offset unusable.
                if (!std::isfinite(uv.x) || !std::isfinite(uv.y))
                    continue;
                lo.x = std::min(lo.x, uv.x);
                lo.y = std::min(lo.y, uv.y);
                hi.x = std::max(hi.x, uv.x);
                hi.y = std::max(hi.y, uv.y);
            }
            // If no UV was finite, lo and hi are still infinite and the test below rejects the
            // result. UVs from 0.1 to 0.6 give an origin of 0.1 and a width of 0.5.
            const float width = hi.x - lo.x;
            const float height = hi.y - lo.y;
            // Without area there is nothing to stretch over the renderer's rectangle.
            if (std::isfinite(width) && std::isfinite(height) && width > 0.0f && height > 0.0f)
            {
                m_LightmapUVBounds = Vector4f(lo.x, lo.y, width, height);
                m_LightmapUVBoundsState = kLightmapUVBoundsKnown;
            }
        }
    }
    if (m_LightmapUVBoundsState != kLightmapUVBoundsKnown)
        return false;
    out = m_LightmapUVBounds;
    return true;
}

int Mesh::GetPrimitiveCount() const
{
    int total = 0;
    for (const SubMesh& subMesh : m_SubMeshes)
    {
        const int n = int(subMesh.indexCount);
        switch (subMesh.topology)
        {
        case kPrimitiveTriangles: total += n / 3; break;
        case kPrimitiveTriangleStrip: total += std::max(0, n - 2); break;
        // A quad counts as two triangles: 8 indices give 4. A strip of 5 indices gives 3, and the
        // maximum stops a strip that is too short from counting below zero.
        case kPrimitiveQuads: total += (n / 4) * 2; break;
        case kPrimitiveLines: total += n / 2; break;
        case kPrimitiveLineStrip: total += std::max(0, n - 1); break;
        case kPrimitivePoints: total += n; break;
        default: break;
        }
    }
    return total;
}

void Mesh::RecalculateSubMeshBounds(uint32_t index)
{
    SubMesh& subMesh = m_SubMeshes[index];
    const uint32_t count = AvailableSubMeshIndices(subMesh, m_SharedData->m_IndexBuffer.size());
    StrideIterator<Vector3f> positions = GetChannelBegin<Vector3f>(kShaderChannelVertex, kChannelFormatFloat, 3);
    const uint32_t vertexCount = GetVertexCount();
    MinMaxAABB box;
    bool any = false;
    if (count != 0 && positions.pointer != nullptr)
    {
        const uint16_t* indices = GetSubMeshIndexPointer(index);
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint32_t v = IndexAt(indices, i);
            // An index past the vertices is passed over, as reading its position would leave the
            // buffer. If no vertex remains, the sub-mesh gets the zero box.
            if (v >= vertexCount)
                continue;
            box.Encapsulate(PositionAt(positions, v));
            any = true;
        }
    }
    subMesh.localAABB = any ? AABB(box) : kZeroBox;
}

void Mesh::RecalculateBoundsInternal()
{
    const uint32_t vertexCount = GetVertexCount();
    if (vertexCount == 0)
        m_LocalAABB = kZeroBox;
    else
    {
        MinMaxAABB box;
        bool any = false;
        StrideIterator<Vector3f> it = GetChannelBegin<Vector3f>(kShaderChannelVertex, kChannelFormatFloat, 3);
        if (it.pointer != nullptr)
        {
            for (uint32_t v = 0; v < vertexCount; ++v)
                box.Encapsulate(PositionAt(it, v));
            any = true;
            for (const BlendShapeVertex& shape : m_Shapes.vertices)
            {
                if (shape.index >= vertexCount)
                    continue;
                // Blend shape entries are offsets from the base vertex, so each one widens the box
                // at its full offset: base x 1 with offset 0.5 reaches 1.5. Offsets of different
                // shapes are not added together.
                box.Encapsulate(PositionAt(it, shape.index) + shape.vertex);
            }
        }
        m_LocalAABB = any ? AABB(box) : kZeroBox;
    }
    // The sub-mesh boxes are rebuilt from base positions alone, without the blend shapes.
    for (uint32_t i = 0; i < m_SubMeshes.size(); ++i)
        RecalculateSubMeshBounds(i);
}

void Mesh::RecalculateBounds()
{
    RecalculateBoundsInternal();
    NotifyBoundsChanged();
}

void Mesh::SetBounds(const AABB& bounds)
{
    // Sets only the box of the whole mesh. The sub-mesh boxes stay, and a later recalculation,
    // such as a SetVertices with another count, overwrites the value.
    m_LocalAABB = bounds;
    NotifyBoundsChanged();
}

void Mesh::Clear(bool keepVertexLayout)
{
    UnshareMeshData();
    m_SubMeshes.clear();
    m_SubMeshes.resize(1);
    m_Shapes.Clear();
    m_SharedData->m_IndexBuffer.clear();
    // Read before the vertices go, because the closing SetChannelsDirty has to report the channels
    // that were there.
    const uint32_t channels = GetAvailableChannels();
    if (GetVertexCount() != 0)
    {
        if (keepVertexLayout)
        {
            uint32_t layout[kMaxVertexStreams];
            m_SharedData->m_VertexData.GetStreamMasks(layout);
            ChannelFormatDimension formats[kShaderChannelCount];
            m_SharedData->m_VertexData.GetChannelFormats(formats);
            // Goes to zero vertices with the current streams and formats, so the mesh can be
            // refilled in the same layout.
            m_SharedData->m_VertexData.Resize(0, 0, 0, layout, formats);
        }
        else
        {
            VertexData empty;
            m_SharedData->m_VertexData.Swap(empty);
            m_VerticesDirty = 1;
        }
    }
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    if (!m_SharedData->m_Skin.empty())
        std::vector<BoneInfluence>().swap(m_SharedData->m_Skin);
    ClearSkinCaches();
    SetChannelsDirty(channels, true);
}

void Mesh::CopyTransformed(const Mesh& source, const Matrix4x4f& matrix)
{
    UnshareMeshData();
    const VertexData& from = source.m_SharedData->m_VertexData;
    const uint32_t count = from.GetVertexCount();
    const uint32_t channels = from.GetChannelMask();
    ChannelFormatDimension formats[kShaderChannelCount];
    from.GetChannelFormats(formats);
    uint32_t masks[kMaxVertexStreams];
    from.GetStreamMasks(masks);
    if (&source != this)
    {
        // The copy is complete before it is swapped in, and it brings the source's own layout and
        // formats with it.
        VertexData copy(from, channels);
        m_SharedData->m_VertexData.Swap(copy);
        m_SharedData->m_IndexBuffer = source.m_SharedData->m_IndexBuffer;
        m_SubMeshes = source.m_SubMeshes;
        m_SharedData->m_Skin = source.m_SharedData->m_Skin;
    }
    else
        ResizeVerticesWithFormats(count, channels, 0, formats, masks);
    VertexData& data = m_SharedData->m_VertexData;
    // Normals need the inverse transpose to stay perpendicular under uneven scale: with x scaled
    // by 2, the direction (1, 1, 0) becomes (0.5, 1, 0) before it is normalised.
    Matrix3x3f normalMatrix(matrix);
    normalMatrix.InvertTranspose();
    if (uint8_t* at = data.GetChannelPointer(kShaderChannelVertex);
        at && data.GetChannel(kShaderChannelVertex).format == kChannelFormatFloat &&
        data.GetChannel(kShaderChannelVertex).dimension >= 3)
    {
        const uint32_t stride = data.GetChannelStride(kShaderChannelVertex);
        for (uint32_t v = 0; v < count; ++v, at += stride)
        {
            Vector3f p;
            std::memcpy(&p, at, 12);
            p = matrix.MultiplyPoint3(p);
            std::memcpy(at, &p, 12);
        }
    }
    for (int channel : {int(kShaderChannelNormal), int(kShaderChannelTangent)})
    {
        uint8_t* at = data.GetChannelPointer(channel);
        if (!at || data.GetChannel(channel).format != kChannelFormatFloat || data.GetChannel(channel).dimension < 3)
            continue;
        const uint32_t stride = data.GetChannelStride(channel);
        for (uint32_t v = 0; v < count; ++v, at += stride)
        {
            Vector3f n;
            std::memcpy(&n, at, 12);
            n = normalMatrix.MultiplyVector3(n);
            const float length = Magnitude(n);
            // A vector too short to normalise becomes zero instead of a division by almost
            // nothing. Only 12 bytes are written back, so the fourth component of a tangent is
            // kept.
            n = length > 1e-5f ? n / length : Vector3f(0, 0, 0);
            std::memcpy(at, &n, 12);
        }
    }
    m_LocalAABB = source.m_LocalAABB;
    SharedMeshPhysicsData::MarkDirty(m_PhysicsData);
    SetChannelsDirty(channels, true);
    ClearSkinCaches();
}

void Mesh::ClearSkinCaches()
{
    m_CachedBonesBounds.clear();
    m_SharedData->m_BoneWeights2.clear();
    m_SharedData->m_BoneIndices1.clear();
    // clear() leaves the capacity in place, so the vectors are also asked to give their memory
    // back.
    m_CachedBonesBounds.shrink_to_fit();
    m_SharedData->m_BoneWeights2.shrink_to_fit();
    m_SharedData->m_BoneIndices1.shrink_to_fit();
    m_MaxBoneIndex = -1;
    m_BlendShapesChecked = 0;
    m_BlendShapeSnapshot.reset();
    UnloadSkinWeightBuffers();
}

void Mesh::AdjustChannelFormatsForDevice()
{
    const VertexData& data = m_SharedData->m_VertexData;
    uint32_t convert = 0;
    ChannelFormatDimension formats[kShaderChannelCount];
    data.GetChannelFormats(formats);
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (!data.HasChannel(c))
            continue;
        const uint8_t format = formats[c].format;
        // Half floats and signed bytes are optional on the device; a channel in a format it cannot
        // read is widened to floats. The other channels keep their stored format.
        if ((format == kChannelFormatFloat16 && !GetGraphicsCaps().hasVertexHalfFloat) ||
            (format == kChannelFormatByte && !GetGraphicsCaps().hasVertexSignedByte))
        {
            convert |= 1u << c;
            formats[c].format = kChannelFormatFloat;
            if (c == kShaderChannelNormal)
                formats[c].dimension = 3;
        }
    }
    if (convert == 0 || !data.GetDataPtr())
        return;
    uint32_t masks[kMaxVertexStreams];
    data.GetStreamMasks(masks);
    // Count, mask and streams stay the same; the nonzero convert mask alone makes the resize
    // rewrite the data.
    ResizeVerticesWithFormats(GetVertexCount(), GetAvailableChannels(), convert, formats, masks);
}

// Makes loaded ranges fit the loaded data, so later code can index without checking. A bad
// sub-mesh is emptied but stays in the list, which keeps the numbers of the others.
void Mesh::CheckLoadedRanges()
{
    const size_t bufferSize = m_SharedData->m_IndexBuffer.size();
    const uint32_t vertexCount = GetVertexCount();
    for (uint32_t i = 0; i < m_SubMeshes.size(); ++i)
    {
        SubMesh& subMesh = m_SubMeshes[i];
        // Computed in 64 bits: 0x80000000 indices times 2 would wrap to 0 in 32 bits and pass the
        // test.
        const uint64_t end = uint64_t(subMesh.firstByte) + uint64_t(subMesh.indexCount) * 2;
        bool bad = subMesh.indexCount != 0 && (end > bufferSize || (subMesh.firstByte & 1u) != 0);
        // The index values are read only once the range is known to lie inside the buffer.
        if (!bad && subMesh.indexCount != 0)
        {
            const uint16_t* indices = GetSubMeshIndexPointer(i);
            for (uint32_t k = 0; k < subMesh.indexCount && !bad; ++k)
                bad = IndexAt(indices, k) >= vertexCount;
        }
        if (!bad)
            continue;
        char text[256];
        std::snprintf(text, sizeof(text),
                      "Mesh '%s': sub-mesh %u refers to indices or vertices the mesh does not have; it is emptied",
                      GetName(), i);
        ErrorStringObject(text, GetInstanceID());
        // The emptied range keeps an even start inside the buffer, so a later SetIndices can still
        // insert there.
        subMesh.firstByte = uint32_t(std::min<size_t>(subMesh.firstByte, bufferSize)) & ~1u;
        subMesh.indexCount = 0;
        subMesh.firstVertex = 0;
        subMesh.vertexCount = 0;
        subMesh.localAABB = kZeroBox;
    }
    std::vector<BoneInfluence>& skin = m_SharedData->m_Skin;
    if (!skin.empty() && skin.size() != vertexCount)
    {
        char text[256];
        std::snprintf(text, sizeof(text), "Mesh '%s': the skin has %u entries for %u vertices; it is dropped",
                      GetName(), unsigned(skin.size()), unsigned(vertexCount));
        ErrorStringObject(text, GetInstanceID());
        std::vector<BoneInfluence>().swap(skin);
    }
}

void Mesh::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    ClearSkinCaches();
    // Conversion and checks come before CreateSharedMeshBuffers, so the device buffers are built
    // from formats the device reads and from ranges that fit.
    AdjustChannelFormatsForDevice();
    CheckLoadedRanges();
    CreateSharedMeshBuffers();
    ForgetLightmapUVBounds();
    // A mesh that scripts may not read needs no CPU copy once the device buffers exist. A skinned
    // mesh keeps its data.
    if (!m_IsReadable && m_SharedData->m_Skin.empty())
    {
        // The GI meta pass still asks for the lightmap UVs' extent once the vertices are gone.
        if (!m_KeepVertices)
        {
            // Called only for its cached result: after Deallocate the UVs could no longer be
            // scanned.
            Vector4f unused;
            GetLightmapUVBounds(unused);
        }
        // Other holders of the block keep their vertices and indices; only this mesh's copy is
        // dropped.
        UnshareMeshData();
        if (!m_KeepVertices)
            m_SharedData->m_VertexData.Deallocate();
        if (!m_KeepIndices)
            std::vector<uint8_t>().swap(m_SharedData->m_IndexBuffer);
    }
    // Zero means no key yet, so a mesh loaded again keeps the one it has.
    if (m_InternalMeshID == 0)
        m_InternalMeshID = MeshIDFreeList().Acquire();
}

void Mesh::AfterLoadOnLoadingThread()
{
    Super::AfterLoadOnLoadingThread();
    SharedMeshPhysicsData::CreateRequestedMeshes(m_PhysicsData, *this);
}

void Mesh::PrepareForDestroy()
{
    // Users hear of the deletion while the mesh still has its data; only then are the lists
    // emptied and the buffers and the shared block released.
    NotifyObjectUsers(kDidDeleteMesh);
    m_ObjectUsers.Clear();
    m_IntermediateUsers.NotifyAll(kUsedObjectDestroyed, this);
    m_IntermediateUsers.Clear();
    SharedMeshPhysicsData::Release(m_PhysicsData);
    UnloadMeshBuffers();
    m_VerticesDirty = 1;
    m_IndicesDirty = 1;
    if (m_SharedData)
    {
        m_SharedData->Release(kSharedMeshDataLabel);
        m_SharedData = nullptr;
    }
    // After the class's clean-up the keys are gone with their list.
    if (m_InternalMeshID != 0 && s_MeshIDs != nullptr)
        s_MeshIDs->Release(m_InternalMeshID);
    m_InternalMeshID = 0;
    Super::PrepareForDestroy();
}

// Returns a view held in the mesh itself: the next call overwrites it, and its data pointer is
// stale once the vertices are resized. Null means there are no vertex bytes, as after AfterLoad
// has dropped them.
const BatchVertexData* Mesh::GetVertexData() const
{
    const VertexData& data = m_SharedData->m_VertexData;
    if (!data.GetDataPtr())
        return nullptr;
    // The layout is copied, the bytes stay where they are.
    std::memcpy(m_BatchVertexData.channels, data.GetChannels(), sizeof(m_BatchVertexData.channels));
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        m_BatchVertexData.streams[s].channelMask = data.GetStream(s).channelMask;
        m_BatchVertexData.streams[s].offset = data.GetStream(s).offset;
        m_BatchVertexData.streams[s].stride = data.GetStream(s).stride;
    }
    m_BatchVertexData.data = data.GetDataPtr();
    m_BatchVertexData.availableChannels = data.GetChannelMask();
    m_BatchVertexData.vertexCount = int32_t(data.GetVertexCount());
    return &m_BatchVertexData;
}

Mesh* CreateMeshObject(int awakeMode, MemLabelIdentifier label)
{
    void* memory = AllocateObjectMemory(sizeof(Mesh), label);
    Mesh* mesh = new (memory) Mesh(label, kCreateObjectDefault);
    // The instance ID is assigned before Reset and AfterLoad, because errors reported while
    // loading carry it.
    Object::AllocateInstanceID(mesh);
    mesh->Reset();
    mesh->AfterLoad(awakeMode);
    return mesh;
}
