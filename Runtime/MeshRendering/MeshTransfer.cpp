// The mesh's serialized form: one field sequence for every backend, the choice between the plain
// and the compressed representation, old data, and the hand-over of baked collision data.

#include "Runtime/MeshRendering/CompressedMesh.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/CachedReader.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"
#include "Runtime/PlayerAndLoading/Serialize/SwapEndianBytes.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace
{
// Stored with the object; Mesh::Transfer compares the stored number to choose the old channel
// arrays, so a change of the field sequence needs a new one.
constexpr int kMeshVersion = 8;
constexpr int kSubMeshVersion = 2;
constexpr TransferMetaFlags kMeshFieldFlags = TransferMetaFlags(1);

// Swaps each byte pair in place: 01 02 03 04 becomes 02 01 04 03. An odd last byte stays where it
// is, and the i + 1 test keeps an empty buffer from underflowing.
void SwapIndexBytes(std::vector<uint8_t>& buffer)
{
    for (size_t i = 0; i + 1 < buffer.size(); i += 2)
        std::swap(buffer[i], buffer[i + 1]);
}

// A zero-bit vector carries any count without a byte behind it: its count must not pass what the
// submeshes read before it name (16-bit indices), or a few bytes would size buffers of millions.
// The submeshes' counts have no bytes behind them either, so zero-bit indices are also held to the
// object's stored size: a degenerate list of all-zero indices longer than its whole record is
// no mesh a writer made.
bool ZeroBitCountsFitSubMeshes(const CompressedMesh& compressed, const std::vector<SubMesh>& subMeshes,
                               uint64_t storedBytes)
{
    // Both extents are one past the highest element a submesh names. firstByte 12 with indexCount
    // 6 gives 12 / 2 + 6 = 12 indices. The sums are 64-bit so that large stored values cannot wrap
    // to small ones.
    uint64_t indexExtent = 0, vertexExtent = 0;
    for (const SubMesh& subMesh : subMeshes)
    {
        indexExtent = std::max(indexExtent, uint64_t(subMesh.firstByte / 2) + subMesh.indexCount);
        vertexExtent = std::max(vertexExtent, uint64_t(subMesh.firstVertex) + subMesh.vertexCount);
    }
    // Without a known stored size, storedBytes is UINT64_MAX and only the submesh limit counts.
    if (compressed.m_Triangles.m_BitSize == 0 &&
        (compressed.m_Triangles.m_NumItems > indexExtent || compressed.m_Triangles.m_NumItems > storedBytes))
        return false;
    // Vertices are packed as single components, three to a position, so 300 items stand for 100
    // vertices.
    if (compressed.m_Vertices.m_BitSize == 0 && compressed.m_Vertices.m_NumItems / 3 > vertexExtent)
        return false;
    return true;
}

// Baked collision bytes become physics meshes at once; the bytes are not kept.
void HandBakedMeshToPhysics(SharedMeshPhysicsData& data, const std::vector<uint8_t>& bytes, int32_t kind)
{
    // With no bytes or no physics module the present physics mesh stays in place.
    IPhysics* physics = GetPhysicsModule();
    if (bytes.empty() || physics == nullptr)
        return;
    // A reference, so the release and the assignment below act on the field itself.
    PhysicsMesh*& slot = kind == kPhysicsConvexMesh ? data.convexMesh : data.triangleMesh;
    // The old mesh goes back through the release call of its own kind before the slot is
    // overwritten, or it would leak.
    if (slot != nullptr)
    {
        if (kind == kPhysicsConvexMesh)
            physics->ReleaseConvexMesh(slot);
        else
            physics->ReleaseTriangleMesh(slot);
    }
    slot = physics->CreatePhysicsMeshFromBaked(kind, bytes.data(), bytes.size());
}
} // namespace

// The call order is the stored layout, for reading and writing alike. The reference remapper skips
// the body because there are no references to visit.
template <class TransferFunction> void SubMesh::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(kSubMeshVersion);
    if constexpr (!std::is_same_v<TransferFunction, RemapPPtrTransfer>)
    {
        transfer.Transfer(firstByte, "firstByte");
        transfer.Transfer(indexCount, "indexCount");
        bool oldForm = false;
        if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
            oldForm = transfer.IsVersionAtMost(1);
        // Version 1 stored a strip flag where version 2 stores the topology. Only the safe reader
        // can follow the old layout; every other backend expects the present one.
        if (oldForm)
        {
            UInt32 isTriStrip = 0;
            transfer.Transfer(isTriStrip, "isTriStrip");
            topology = isTriStrip != 0 ? kPrimitiveTriangleStrip : kPrimitiveTriangles;
        }
        else
            transfer.Transfer(topology, "topology");
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        transfer.Transfer(localAABB, "localAABB");
    }
}

template <class TransferFunction> void BlendShapeVertex::Transfer(TransferFunction& transfer)
{
    if constexpr (!std::is_same_v<TransferFunction, RemapPPtrTransfer>)
    {
        transfer.Transfer(vertex, "vertex");
        transfer.Transfer(normal, "normal");
        transfer.Transfer(tangent, "tangent");
        transfer.Transfer(index, "index");
    }
}

template <class TransferFunction> void MeshBlendShape::Transfer(TransferFunction& transfer)
{
    if constexpr (!std::is_same_v<TransferFunction, RemapPPtrTransfer>)
    {
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        transfer.Transfer(hasNormals, "hasNormals");
        transfer.Transfer(hasTangents, "hasTangents");
        // The two flags can leave the stream off its alignment. The padding must be there for
        // reading and writing alike, or the next element would start at the wrong place.
        transfer.Align();
    }
}

template <class TransferFunction> void MeshBlendShapeChannel::Transfer(TransferFunction& transfer)
{
    if constexpr (!std::is_same_v<TransferFunction, RemapPPtrTransfer>)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(nameHash, "nameHash");
        transfer.Transfer(frameIndex, "frameIndex");
        transfer.Transfer(frameCount, "frameCount");
    }
}

// The four lists refer to each other by index: channels to ranges of shapes and full weights,
// shapes to ranges of vertices. Nothing is checked here; GetValidBlendShapeData does that before
// the shapes are used.
template <class TransferFunction> void BlendShapeData::Transfer(TransferFunction& transfer)
{
    if constexpr (!std::is_same_v<TransferFunction, RemapPPtrTransfer>)
    {
        transfer.Transfer(vertices, "vertices");
        transfer.Transfer(shapes, "shapes");
        transfer.Transfer(channels, "channels");
        transfer.Transfer(fullWeights, "fullWeights");
    }
}

// Reads the layout of versions up to 5, where each vertex channel was an array of its own, and
// packs the arrays into the present vertex data.
void Mesh::TransferOldChannels(SafeReadTransfer& transfer)
{
    std::vector<Vector3f> vertices, normals;
    std::vector<Vector2f> uv, uv1;
    std::vector<Vector4f> tangents;
    std::vector<ColorRGBA32> colors;
    transfer.Transfer(vertices, "m_Vertices");
    transfer.Transfer(uv, "m_UV");
    transfer.Transfer(uv1, "m_UV1");
    transfer.Transfer(tangents, "m_Tangents");
    transfer.Transfer(normals, "m_Normals");
    transfer.Transfer(colors, "m_Colors");
    // Only arrays with content get a channel, so a mesh stored without tangents has none
    // afterwards.
    uint32_t channels = 0;
    if (!vertices.empty())
        channels |= kShaderChannelVertexBit;
    if (!normals.empty())
        channels |= kShaderChannelNormalBit;
    if (!colors.empty())
        channels |= kShaderChannelColorBit;
    if (!uv.empty())
        channels |= kShaderChannelTexCoord0Bit;
    if (!uv1.empty())
        channels |= kShaderChannelTexCoord1Bit;
    if (!tangents.empty())
        channels |= kShaderChannelTangentBit;
    // The positions alone set the vertex count; longer arrays are cut to it.
    const uint32_t count = uint32_t(vertices.size());
    VertexData& data = m_SharedData->m_VertexData;
    // Storage that already has this count and these channels is reused.
    if (data.GetVertexCount() != count || data.GetChannelMask() != channels)
        data.Resize(count, channels, ~channels, kDefaultStreamLayout, kDefaultChannelFormats);
    // Steps through the target by its stride, since channels may be interleaved, while the source
    // is tightly packed. A channel without storage is skipped.
    auto copyInto = [&](int channel, const void* values, size_t size, size_t elementSize) {
        uint8_t* at = data.GetChannelPointer(channel);
        if (!at)
            return;
        const uint32_t stride = data.GetChannelStride(channel);
        // Bounds both sides: 10 vertices with 8 normals copy 8, and 10 vertices with 12 normals
        // copy 10.
        const size_t n = std::min<size_t>(count, size);
        const uint8_t* from = static_cast<const uint8_t*>(values);
        for (size_t v = 0; v < n; ++v, at += stride, from += elementSize)
            std::memcpy(at, from, elementSize);
    };
    // The last argument is the size of one source element and must agree with the channel's
    // default format: 12 bytes for three floats, 8 for two, 16 for four, 4 for a colour.
    copyInto(kShaderChannelVertex, vertices.data(), vertices.size(), 12);
    copyInto(kShaderChannelNormal, normals.data(), normals.size(), 12);
    copyInto(kShaderChannelTexCoord0, uv.data(), uv.size(), 8);
    copyInto(kShaderChannelTexCoord1, uv1.data(), uv1.size(), 8);
    copyInto(kShaderChannelTangent, tangents.data(), tangents.size(), 16);
    copyInto(kShaderChannelColor, colors.data(), colors.size(), 4);
}

// Runs one field sequence for reading and writing. The geometry travels either in the plain fields
// or in m_CompressedMesh, and both sets of fields are present in either case so that the layout
// does not depend on the choice.
template <class TransferFunction> void Mesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kMeshVersion);
    if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
    {
        // The mesh holds no references; only the vertex data is visited.
        transfer.Transfer(m_SharedData->m_VertexData, "m_VertexData");
        return;
    }
    else
    {
        constexpr bool kSafeRead = std::is_same_v<TransferFunction, SafeReadTransfer>;
        const bool reading = transfer.IsReading();
        const bool writing = transfer.IsWriting();
        // Must come before the first field, because reading writes straight into the shared data
        // and other meshes may be using it.
        UnshareMeshData();
        // Has to precede the compressed record, whose counts are checked against these submeshes.
        transfer.Transfer(m_SubMeshes, "m_SubMeshes", kMeshFieldFlags);
        transfer.Transfer(m_Shapes, "m_Shapes", kMeshFieldFlags);
        transfer.Transfer(m_SharedData->m_BindPose, "m_BindPose", kMeshFieldFlags);
        transfer.Transfer(m_BoneNameHashes, "m_BoneNameHashes", kMeshFieldFlags);
        transfer.Transfer(m_RootBoneNameHash, "m_RootBoneNameHash", kMeshFieldFlags);
        // Read ahead of the geometry, since its value decides below which representation follows.
        transfer.Transfer(m_MeshCompression, "m_MeshCompression", kMeshFieldFlags);
        transfer.Transfer(m_IsReadable, "m_IsReadable", kMeshFieldFlags);
        transfer.Transfer(m_KeepVertices, "m_KeepVertices", kMeshFieldFlags);
        transfer.Transfer(m_KeepIndices, "m_KeepIndices", kMeshFieldFlags);
        transfer.Align();

        // Clones go plain at any compression level, so a copy loses no precision and is not
        // encoded and decoded. Both sides of a transfer must reach the same answer here.
        const bool plain = m_MeshCompression == 0 || (transfer.GetFlags() & kIsCloningObject) != 0;
        const bool swapped = reading && transfer.ConvertEndianess();
        bool oldChannels = false;
        if constexpr (kSafeRead)
            oldChannels = transfer.IsVersionAtMost(5);
        // Index and vertex data travel as raw bytes, which the transfer cannot swap by element as
        // it does with typed fields like the skin. Working on copies leaves the live mesh in
        // native order.
        if (plain && writing && transfer.ConvertEndianess())
        {
            // Other byte order out: the 16-bit indices and the vertex words are swapped on copies.
            std::vector<uint8_t> indexBuffer = m_SharedData->m_IndexBuffer;
            SwapIndexBytes(indexBuffer);
            VertexData vertexData(m_SharedData->m_VertexData, kShaderChannelsAll);
            vertexData.SwapEndianness();
            transfer.Transfer(indexBuffer, "m_IndexBuffer", kMeshFieldFlags);
            transfer.Align();
            transfer.Transfer(m_SharedData->m_Skin, "m_Skin", kMeshFieldFlags);
            transfer.Transfer(vertexData, "m_VertexData", kMeshFieldFlags);
        }
        else if (plain)
        {
            transfer.Transfer(m_SharedData->m_IndexBuffer, "m_IndexBuffer", kMeshFieldFlags);
            transfer.Align();
            // The bytes arrive in the writer's order and are put right in place, before anything
            // uses them.
            if (swapped)
                SwapIndexBytes(m_SharedData->m_IndexBuffer);
            transfer.Transfer(m_SharedData->m_Skin, "m_Skin", kMeshFieldFlags);
            if constexpr (kSafeRead)
            {
                if (oldChannels)
                    TransferOldChannels(transfer);
            }
            if (!oldChannels)
            {
                m_SharedData->m_VertexData.SetContextInstanceID(GetInstanceID());
                transfer.Transfer(m_SharedData->m_VertexData, "m_VertexData", kMeshFieldFlags);
                if (swapped)
                    m_SharedData->m_VertexData.SwapEndianness();
            }
        }
        else
        {
            // The compressed record carries the data: the plain fields are empty on the wire.
            std::vector<uint8_t> indexBuffer;
            // Locals stand in for the mesh's fields: empty when writing, and when reading they
            // take what is stored without touching the mesh.
            std::vector<BoneInfluence> skin;
            VertexData vertexData;
            vertexData.SetContextInstanceID(GetInstanceID());
            transfer.Transfer(indexBuffer, "m_IndexBuffer", kMeshFieldFlags);
            transfer.Align();
            transfer.Transfer(skin, "m_Skin", kMeshFieldFlags);
            // Old data has no m_VertexData field, so there is nothing to ask for.
            if (!oldChannels)
                transfer.Transfer(vertexData, "m_VertexData", kMeshFieldFlags);
        }
        transfer.Align();

        // Stays empty for a plain mesh but is transferred all the same, to keep the field sequence
        // fixed.
        CompressedMesh compressed;
        // The level is capped at 3, so a stored level of 7 uses the same bits as 3 and does not
        // index beyond that entry.
        if (!plain && writing)
            CompressMesh(compressed, *this, kMeshCompressionBits[std::min<int>(m_MeshCompression, 3)]);
        transfer.Transfer(compressed, "m_CompressedMesh", kMeshFieldFlags);
        bool decode = !plain && reading;
        // If the stored data lacks the field, the record is still empty and decoding it would
        // replace the mesh with nothing.
        if constexpr (kSafeRead)
            decode = decode && transfer.DidReadLastField();
        uint64_t storedBytes = UINT64_MAX;
        // Only backends with a cached reader can tell the object's stored size. For the others the
        // limit stays at its maximum and never trips.
        if constexpr (requires { transfer.GetCachedReader(); })
        {
            if (reading)
            {
                const CachedReader& reader = transfer.GetCachedReader();
                storedBytes = reader.GetRangeEnd() - reader.GetRangeStart();
            }
        }
        // A failed check skips just the decoding. The remaining fields are still read, so the
        // stream stays in step.
        if (decode && !ZeroBitCountsFitSubMeshes(compressed, m_SubMeshes, storedBytes))
        {
            ErrorString("Corrupt compressed mesh");
            decode = false;
        }
        // Comes before m_LocalAABB is read, so the stored box is the one that stays.
        if (decode)
            DecompressCompressedMesh(compressed, *this);

        transfer.Transfer(m_LocalAABB, "m_LocalAABB", kMeshFieldFlags);
        transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", kMeshFieldFlags);

        // Only bytes a builder baked go out; a loaded mesh keeps none, so it writes both empty.
        std::vector<uint8_t> bakedConvex;
        std::vector<uint8_t> bakedTriangle;
        if (writing)
        {
            bakedConvex = m_BakedConvexToWrite;
            bakedTriangle = m_BakedTriangleToWrite;
        }
        transfer.Transfer(bakedConvex, "m_BakedConvexCollisionMesh", kMeshFieldFlags);
        transfer.Align();
        transfer.Transfer(bakedTriangle, "m_BakedTriangleCollisionMesh", kMeshFieldFlags);
        transfer.Align();
        if (reading)
        {
            // Bounds worked out from the previous vertices no longer hold.
            ForgetLightmapUVBounds();
            HandBakedMeshToPhysics(m_PhysicsData, bakedConvex, kPhysicsConvexMesh);
            HandBakedMeshToPhysics(m_PhysicsData, bakedTriangle, kPhysicsTriangleMesh);
        }
    }
}

// The Transfer templates are defined in this source file, so each backend's version has to be
// instantiated here for other code to link against it.
ORVEX_IMPLEMENT_TRANSFER(Mesh)
INSTANTIATE_TEMPLATE_TRANSFER(SubMesh)
INSTANTIATE_TEMPLATE_TRANSFER(BlendShapeVertex)
INSTANTIATE_TEMPLATE_TRANSFER(MeshBlendShape)
INSTANTIATE_TEMPLATE_TRANSFER(MeshBlendShapeChannel)
INSTANTIATE_TEMPLATE_TRANSFER(BlendShapeData)
