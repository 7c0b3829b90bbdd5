#pragma once
// Mesh (class ID 43): the geometry asset. Vertex channels in up to four streams, 16-bit indices in
// sub-meshes, bounds, skin and blend shapes; the bulk data sits in a shared, copy-on-write
// SharedMeshData. Every edit checks its input, logs a refusal with the mesh as context and leaves
// the mesh unchanged; users of the mesh hear about changes and its destruction.

#include "Runtime/MeshRendering/BatchMeshInterfaces.h"
#include "Runtime/MeshRendering/MeshBuffers.h"
#include "Runtime/MeshRendering/ObjectUserList.h"
#include "Runtime/MeshRendering/SharedMeshData.h"
#include "Runtime/MeshRendering/SharedMeshPhysicsData.h"
#include "Runtime/MeshRendering/VertexData.h"
#include "Runtime/ObjectModel/NamedObject.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Vector2.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/PlatformServices/Math/Vector4.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CompressedMesh;
class VertexFormat;
struct MessageIdentifier;

// One sub-mesh; the batch reads sit in the base. Wire record "SubMesh" (version 2, 44 bytes).
struct SubMesh : BatchSubMesh
{
    uint32_t baseVertex = 0;
    uint32_t convertedFirstByte = 0;
    uint32_t convertedIndexCount = 0;
    AABB localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));

    static const char* GetTypeString() { return "SubMesh"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct BlendShapeVertex
{
    Vector3f vertex = Vector3f(0, 0, 0);
    Vector3f normal = Vector3f(0, 0, 0);
    Vector3f tangent = Vector3f(0, 0, 0);
    uint32_t index = 0;
    static const char* GetTypeString() { return "BlendShapeVertex"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct MeshBlendShape
{
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    bool hasNormals = false;
    bool hasTangents = false;
    static const char* GetTypeString() { return "MeshBlendShape"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct MeshBlendShapeChannel
{
    std::string name;
    uint32_t nameHash = 0;
    int32_t frameIndex = 0;
    int32_t frameCount = 0;
    static const char* GetTypeString() { return "MeshBlendShapeChannel"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct BlendShapeData
{
    std::vector<BlendShapeVertex> vertices;
    std::vector<MeshBlendShape> shapes;
    std::vector<MeshBlendShapeChannel> channels;
    std::vector<float> fullWeights;

    void Clear();
    static const char* GetTypeString() { return "BlendShapeData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// SetIndices flags.
enum : int
{
    kMeshIndices16Bit = 1,
    kMeshIndicesMarkPhysicsDirty = 4,
    kMeshIndicesDontCopy = 8,
    kMeshIndicesWholeRange = 0x10,
    kMeshIndicesDontRecalculateBounds = 0x20,
};

// Bit sizes of one compression level.
struct MeshCompressionBits
{
    int positions;
    int normals;
    int uvs;
    int colors;
};
// Rows 1 to 3; row 0 is never used.
extern const MeshCompressionBits kMeshCompressionBits[4];

class Mesh : public NamedObject, public IPhysicsMeshSource, public IBatchMesh
{
    ORVEX_OBJECT_CLASS(Mesh, NamedObject, 43, false)
    ORVEX_DECLARE_TRANSFER
public:
    Mesh(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Mesh() override;
    // Frees the mesh ID list (start-up's class clean-up).
    static void CleanupClass();

    void PrepareForDestroy() override;
    void AfterLoad(int mode) override;
    void AfterLoadOnLoadingThread() override;
    bool SkipInUnusedAssetScan() const override { return true; }

    // Editing.
    void SetVertices(const Vector3f* positions, uint32_t count);
    void SetNormals(const Vector3f* normals, uint32_t count);
    void SetTangents(const Vector4f* tangents, uint32_t count);
    void SetColors32(const ColorRGBA32* colors, uint32_t count);
    // Channel 0..3, dimension 1..4; anything else is ignored.
    void SetUVChannel(int channel, const float* values, int dimension, uint32_t count);
    void SetUVs(int channel, const Vector2f* uvs, uint32_t count);
    bool SetIndices(int subMesh, const void* indices, uint32_t count, int topology, int flags);
    bool SetTrianglesInt(int subMesh, const int32_t* indices, uint32_t count, int topology = kPrimitiveTriangles);
    bool SetTrianglesUInt16(int subMesh, const uint16_t* indices, uint32_t count, int topology = kPrimitiveTriangles);
    void SetSubMeshCount(uint32_t count, bool recalculateBounds = true);
    void SetBounds(const AABB& bounds);
    void RecalculateBounds();
    void Clear(bool keepVertexLayout);
    void MarkDynamic() { m_IsDynamic = 1; }
    void ResizeVertices(uint32_t count, uint32_t channels);
    void ResizeVerticesWithFormats(uint32_t count, uint32_t channels, uint32_t reformatChannels,
                                   const ChannelFormatDimension* formats, const uint32_t* streamLayout);
    void CopyTransformed(const Mesh& source, const Matrix4x4f& matrix);
    void SetChannelsDirty(uint32_t channels, bool indices);
    void UnshareMeshData();
    void GetDefaultStreamLayout(uint32_t* out) const;

    // Reading.
    const SubMesh& GetSubMeshFull(uint32_t index) const { return m_SubMeshes[index]; }
    uint32_t GetIndexCount() const { return uint32_t(m_SharedData->m_IndexBuffer.size() / 2); }
    // Null when the sub-mesh's first byte lies outside the index buffer.
    const uint16_t* GetSubMeshIndexPointer(uint32_t subMesh) const;
    // First vertex and vertex count of a sub-mesh from its indices (after writing them in place).
    void RecalculateSubMeshVertexRange(uint32_t subMesh) { RecalculateSubMeshRange(subMesh); }
    bool GetIsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    // Appends one sub-mesh's triangles; false (and a message) for a bad index or topology.
    bool GetTriangles(std::vector<uint32_t>& out, uint32_t subMesh) const;
    // Empties out, then every sub-mesh in order.
    void GetTriangles(std::vector<uint32_t>& out) const;
    void GetVerticesFloat3(Vector3f* out) const;
    void GetColors32(ColorRGBA32* out) const;
    void GetColors(ColorRGBAf* out) const;
    void GetUVs(int channel, float* out, int dimension) const;
    void GetNormals(Vector3f* out) const;
    int GetPrimitiveCount() const;
    uint32_t GetVertexCount() const { return m_SharedData->m_VertexData.GetVertexCount(); }
    uint32_t GetAvailableChannels() const { return m_SharedData->m_VertexData.GetChannelMask(); }
    const VertexData& GetVertexDataRecord() const { return m_SharedData->m_VertexData; }
    VertexData& GetVertexDataRecord() { return m_SharedData->m_VertexData; }
    const std::vector<uint8_t>& GetIndexBuffer() const { return m_SharedData->m_IndexBuffer; }
    std::vector<uint8_t>& GetIndexBuffer() { return m_SharedData->m_IndexBuffer; }
    std::vector<BoneInfluence>& GetSkin() { return m_SharedData->m_Skin; }
    const std::vector<BoneInfluence>& GetSkin() const { return m_SharedData->m_Skin; }
    // One more reference for the caller, who releases it with kSharedMeshDataLabel.
    SharedMeshData* AcquireSharedMeshData() const;
    const AABB& GetLocalAABB() const { return m_LocalAABB; }
    // The extent of the secondary UV channel (the lightmap UVs) as (min u, min v, size u, size v),
    // made on first use and forgotten when the vertices change (a caller writing through
    // GetVertexDataRecord must call SetChannelsDirty). False without that channel, without a finite
    // UV or when the extent has no area. Kept across the load of a mesh whose vertices are freed.
    bool GetLightmapUVBounds(Vector4f& out) const;
    // {null, 0} when the format differs or the dimension is below the least; {null, 1} without data.
    template <class T> StrideIterator<T> GetChannelBegin(int channel, int format, int leastDimension) const;
    template <class T> StrideIterator<T> GetChannelEnd(int channel, int format, int leastDimension) const;

    // Cached derived data of skinning: emptied, the bone index bound unknown again.
    void ClearSkinCaches();

    // Skin data. Bones per vertex 4 gives the stored influences, 2 a BoneInfluence2 cache, 1 an
    // int32 bone-index cache (both built on first use); anything else, or no skin, gives null.
    const void* GetBoneWeights(int bonesPerVertex) const;
    // The influence records of that form in a device buffer; null without skin or index buffer.
    VertexBuffer* GetSkinWeightBuffer(int bonesPerVertex);
    // Whether every influence's bone index is below boneCount; a negative index answers false
    // until ClearSkinCaches.
    bool ValidateBoneIndices(int boneCount) const;
    // One bone-space box per bind pose (empty when the influences name other bones).
    const std::vector<MinMaxAABB>& GetCachedBonesBounds();
    const std::vector<Matrix4x4f>& GetBindPoses() const { return m_SharedData->m_BindPose; }
    void SetBindPoses(const Matrix4x4f* poses, uint32_t count);
    // One influence record per vertex (count must be the vertex count, or 0 to remove the skin).
    void SetBoneWeights(const BoneInfluence* influences, uint32_t count);
    const std::vector<uint32_t>& GetBoneNameHashes() const { return m_BoneNameHashes; }
    void SetBoneNameHashes(std::vector<uint32_t> hashes) { m_BoneNameHashes = std::move(hashes); }
    uint32_t GetRootBoneNameHash() const { return m_RootBoneNameHash; }
    void SetRootBoneNameHash(uint32_t hash) { m_RootBoneNameHash = hash; }

    // Blend-shape channels: exact name, or the stored name hash; -1 when none matches.
    int GetBlendShapeChannelIndexByName(const std::string& name) const;
    int GetBlendShapeChannelIndexByHash(uint32_t hash) const;
    // Empty text for an index outside the channels.
    std::string GetBlendShapeChannelName(int index) const;
    int GetBlendShapeChannelCount() const { return int(m_Shapes.channels.size()); }
    const BlendShapeData& GetBlendShapeData() const { return m_Shapes; }
    // Replaces the blend shapes; the validity check runs again on next use.
    void SetBlendShapeData(BlendShapeData data);
    // The stored blend shapes once checked: null when there are none or they are inconsistent
    // (logged once with the mesh as context).
    const BlendShapeData* GetValidBlendShapeData() const;
    // A copy of the checked blend shapes that skin jobs hold while they run, so the mesh may be
    // edited meanwhile; made once until the next ClearSkinCaches.
    std::shared_ptr<const BlendShapeData> GetBlendShapeSnapshot() const;
    void AdjustChannelFormatsForDevice();
    // Device buffers. Uploads what changed since the last upload (nothing without a device).
    void CreateSharedMeshBuffers();
    // Fills the draw record for the requested channels: the mesh's streams, then the additional
    // mesh's, then default streams for required channels neither has. appendOnly adds streams to
    // what the record holds and leaves its index buffer and declaration alone. False (record
    // cleared) when the mesh has no uploaded vertices or the draw would need more than four
    // streams (logged once per mesh).
    bool GetMeshBuffers(MeshBuffers& out, uint32_t requestedChannels, const Mesh* additionalStreams, bool appendOnly);
    // Default streams for requested & ~available & the device's required channels.
    static void AddDefaultStreams(MeshBuffers& buffers, int vertexCount, uint32_t requestedChannels,
                                  uint32_t availableChannels);
    // AddDefaultStreams for a record whose draw spans three vertex ranges of the caller's: the
    // default streams cover the sum of the three counts (negative counts count as none).
    static void PrepareBuffersForTotal(MeshBuffers& buffers, const MeshVertexTotals& totals, uint32_t requestedChannels,
                                       uint32_t availableChannels);
    // How many default streams AddDefaultStreams would add.
    static int CountDefaultStreams(uint32_t requestedChannels, uint32_t availableChannels);
    void UnloadMeshBuffers();
    void UnloadVertexBuffer(int stream);
    void UnloadIndexBuffer();
    void UnloadSkinWeightBuffers();
    const MeshDeviceBuffers& GetDeviceBuffers() const { return m_DeviceBuffers; }
    VertexFormat* GetVertexFormat() const { return m_VertexFormat; }
    // Appends the triangle-list copies of strip and quad sub-meshes to indices and records where
    // they went in each sub-mesh.
    static void ConvertSubMeshesToTriangleLists(std::vector<SubMesh>& subMeshes, std::vector<uint16_t>& indices);

    uint8_t GetMeshCompression() const { return m_MeshCompression; }
    void SetMeshCompression(uint8_t level) { m_MeshCompression = level; }
    void SetKeepVertices(bool keep) { m_KeepVertices = keep; }
    void SetKeepIndices(bool keep) { m_KeepIndices = keep; }
    void SetMeshUsageFlags(int32_t flags) { m_MeshUsageFlags = flags; }
    uint32_t GetInternalMeshID() const { return m_InternalMeshID; }
    bool GetVerticesDirty() const { return m_VerticesDirty != 0; }
    bool GetIndicesDirty() const { return m_IndicesDirty != 0; }
    void ClearDirtyFlags() { m_VerticesDirty = m_IndicesDirty = 0; }
    bool GetIsDynamic() const { return m_IsDynamic != 0; }
    // 1 only for text meshes; handed to the device with every buffer update.
    uint8_t GetStreamUsageHint() const { return m_StreamUsageHint; }
    void SetStreamUsageHint(uint8_t hint) { m_StreamUsageHint = hint; }
    int32_t GetMaxBoneIndex() const { return m_MaxBoneIndex; }
    BlendShapeData& GetBlendShapeData() { return m_Shapes; }
    SharedMeshPhysicsData& GetPhysicsData() { return m_PhysicsData; }
    // The physics kit's cooked bytes that writing stores in the baked collision fields (the
    // data builder bakes them); reading hands such bytes to physics and keeps none.
    void SetBakedCollisionMeshes(std::vector<uint8_t> convex, std::vector<uint8_t> triangle)
    {
        m_BakedConvexToWrite = std::move(convex);
        m_BakedTriangleToWrite = std::move(triangle);
    }
    const std::vector<uint8_t>& GetBakedConvexToWrite() const { return m_BakedConvexToWrite; }
    const std::vector<uint8_t>& GetBakedTriangleToWrite() const { return m_BakedTriangleToWrite; }

    // Users: renderers and colliders link a node with `object` set (they get the messages);
    // intermediate renderers link one with `user` set into the second list.
    void AddObjectUser(ObjectUserNode& node) { m_ObjectUsers.Add(node); }
    void AddIntermediateUser(ObjectUserNode& node) { m_IntermediateUsers.Add(node); }
    ObjectUserList& GetIntermediateUsers() { return m_IntermediateUsers; }

    // Codec (CompressedMesh.cpp): fills an empty record at the given bit sizes; decodes into the
    // mesh, or logs "Corrupt compressed mesh" and changes nothing.
    static void CompressMesh(CompressedMesh& compressed, Mesh& mesh, const MeshCompressionBits& bits);
    static bool DecompressCompressedMesh(CompressedMesh& compressed, Mesh& mesh);

    // IPhysicsMeshSource.
    int32_t GetMeshUsageFlags() const override { return m_MeshUsageFlags; }
    // IBatchMesh: the data reads and the device buffers.
    const BatchVertexData* GetVertexData() const override;
    int GetSubMeshCount() const override { return int(m_SubMeshes.size()); }
    const BatchSubMesh& GetSubMesh(int index) const override { return m_SubMeshes[size_t(index)]; }
    const uint16_t* GetSubMeshIndices(int index) const override { return GetSubMeshIndexPointer(uint32_t(index)); }
    bool GetMeshBuffers(BatchMeshBuffers& out, uint32_t channelMask, const IBatchMesh* additionalStreams) override;
    // A strip (with tessellation) or a quad list (without) gives its triangle-list copy.
    void GetSubMeshDrawInfo(DrawBuffersRange& out, int subMesh, bool tessellation) const override;
    // One reference for the device, which drops it with ReleaseSharedMeshData.
    ThreadSharedObject* GetSharedMeshData() override { return AcquireSharedMeshData(); }
    void DrawSubset(const BatchMeshBuffers& buffers, const VertexChannelBindings& channels, int subMesh) override;

private:
    void RecalculateBoundsInternal();
    void RecalculateSubMeshBounds(uint32_t subMesh);
    void RecalculateSubMeshRange(uint32_t subMesh);
    void ResizeSubMeshIndices(uint32_t subMesh, const void* indices, uint32_t count, int topology, int flags);
    void NotifyObjectUsers(const MessageIdentifier& message);
    void NotifyBoundsChanged();
    void ForgetLightmapUVBounds() { m_LightmapUVBoundsState = kLightmapUVBoundsUnknown; }
    // The channel's bytes into a caller's packed array, converted.
    void CopyChannelOut(int channel, ChannelFormatDimension format, void* out) const;
    void SetChannelFromArray(int channel, ChannelFormatDimension format, const void* values, uint32_t count,
                             const char* name);
    // Load checks: sub-meshes outside the data emptied, a skin of another length dropped.
    void CheckLoadedRanges();
    void TransferOldChannels(class SafeReadTransfer& transfer);

    SharedMeshData* m_SharedData;
    uint8_t m_MeshCompression = 0;
    bool m_IsReadable = true;
    bool m_KeepVertices = false;
    bool m_KeepIndices = false;
    uint32_t m_InternalMeshID = 0;
    int32_t m_MeshUsageFlags = 0;
    std::vector<SubMesh> m_SubMeshes;
    BlendShapeData m_Shapes;
    std::vector<uint32_t> m_BoneNameHashes;
    uint32_t m_RootBoneNameHash = 0;
    std::vector<MinMaxAABB> m_CachedBonesBounds;
    mutable int32_t m_MaxBoneIndex = -1;
    // 0 not checked since the last ClearSkinCaches, 1 valid, 2 invalid.
    mutable uint8_t m_BlendShapesChecked = 0;
    mutable std::shared_ptr<const BlendShapeData> m_BlendShapeSnapshot;
    VertexBuffer* m_SkinWeightBuffers[3] = {nullptr, nullptr, nullptr}; // bones per vertex 1, 2, 4
    AABB m_LocalAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    enum : uint8_t
    {
        kLightmapUVBoundsUnknown,
        kLightmapUVBoundsKnown,
        kLightmapUVBoundsNone,
    };
    mutable uint8_t m_LightmapUVBoundsState = kLightmapUVBoundsUnknown;
    mutable Vector4f m_LightmapUVBounds = Vector4f(0, 0, 1, 1);
    SharedMeshPhysicsData m_PhysicsData;
    std::vector<uint8_t> m_BakedConvexToWrite;
    std::vector<uint8_t> m_BakedTriangleToWrite;
    ObjectUserList m_ObjectUsers;
    ObjectUserList m_IntermediateUsers;
    uint8_t m_VerticesDirty = 1;
    uint8_t m_IndicesDirty = 1;
    uint8_t m_IsDynamic = 0;
    uint8_t m_StreamUsageHint = 0;
    mutable BatchVertexData m_BatchVertexData;
    MeshDeviceBuffers m_DeviceBuffers;
    VertexFormat* m_VertexFormat = nullptr; // of the uploaded layout; the registry owns it
};

// A mesh made from native code (text, terrain): an instance ID, reset and awake with the mode; no
// managed wrapper.
Mesh* CreateMeshObject(int awakeMode, MemLabelIdentifier label);

template <class T> StrideIterator<T> Mesh::GetChannelBegin(int channel, int format, int leastDimension) const
{
    const VertexData& data = m_SharedData->m_VertexData;
    if (!data.GetDataPtr() || !data.HasChannel(channel))
        return StrideIterator<T>(nullptr, 1);
    const ChannelInfo& info = data.GetChannel(channel);
    if (info.format != format || info.dimension < leastDimension)
        return StrideIterator<T>(nullptr, 0);
    return StrideIterator<T>(data.GetChannelPointer(channel), int(data.GetChannelStride(channel)));
}

template <class T> StrideIterator<T> Mesh::GetChannelEnd(int channel, int format, int leastDimension) const
{
    StrideIterator<T> begin = GetChannelBegin<T>(channel, format, leastDimension);
    if (!begin.pointer)
        return begin;
    return StrideIterator<T>(static_cast<uint8_t*>(begin.pointer) + size_t(begin.stride) * GetVertexCount(),
                             begin.stride);
}
