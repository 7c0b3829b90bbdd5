// Mesh: the skin and blend-shape data the skinned renderer and the skin jobs read.
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/PlatformServices/Log.h"

#include <algorithm>
#include <cstdio>

namespace
{
// Maps 1, 2 or 4 bones per vertex to slots 0, 1 and 2, which index both m_SkinWeightBuffers and
// the byte-size table in GetSkinWeightBuffer. Any other count gives -1 and must not be used as an
// index.
int SkinWeightBufferSlot(int bonesPerVertex)
{
    return bonesPerVertex == 1 ? 0 : bonesPerVertex == 2 ? 1 : bonesPerVertex == 4 ? 2 : -1;
}

// Loaded blend shapes feed worker jobs and the bone bounds unchecked: every frame must lie inside
// "shapes" and "fullWeights", every frame's vertices inside "vertices", every target index below
// the vertex count, and full weights must increase within a channel.
bool BlendShapeDataIsConsistent(const BlendShapeData& data, uint32_t vertexCount)
{
    // The channel check below bounds frames by "shapes" alone, yet reads "fullWeights" at the same
    // indices, so the weights may be longer but not shorter.
    if (data.fullWeights.size() < data.shapes.size())
        return false;
    for (const MeshBlendShape& frame : data.shapes)
    {
        // The sum is taken in 64 bits: firstVertex 0xFFFFFFFF with vertexCount 2 would wrap to 1
        // in 32 bits and pass.
        if (uint64_t(frame.firstVertex) + frame.vertexCount > data.vertices.size())
            return false;
    }
    // The whole list is checked, not just the ranges frames name, because GetCachedBonesBounds
    // walks all of it.
    for (const BlendShapeVertex& vertex : data.vertices)
    {
        if (vertex.index >= vertexCount)
            return false;
    }
    for (const MeshBlendShapeChannel& channel : data.channels)
    {
        // At least one frame is required, so weights[0] below exists. A channel with frameIndex 3
        // and frameCount 2 needs five shapes.
        if (channel.frameIndex < 0 || channel.frameCount < 1 ||
            int64_t(channel.frameIndex) + channel.frameCount > int64_t(data.shapes.size()))
            return false;
        const float* weights = data.fullWeights.data() + channel.frameIndex;
        // Written as a negated comparison so that NaN fails too. Weights 50, 100 pass; 100, 100 do
        // not.
        if (!(weights[0] > 0.0f))
            return false;
        for (int32_t f = 1; f < channel.frameCount; ++f)
        {
            if (!(weights[f] > weights[f - 1]))
                return false;
        }
    }
    return true;
}
} // namespace

// Returns one record per vertex, holding 4, 2 or 1 influences, or null without a skin or for
// another count. The narrower forms are built from m_Skin on first request and kept in the shared
// data, so this const method can write there. The pointer lasts only as long as those vectors stay
// unchanged.
const void* Mesh::GetBoneWeights(int bonesPerVertex) const
{
    SharedMeshData& shared = *m_SharedData;
    if (shared.m_Skin.empty())
        return nullptr;
    if (bonesPerVertex == 4)
        return shared.m_Skin.data();
    if (bonesPerVertex == 2)
    {
        // Being empty is the only sign that the list must be built, so a change to m_Skin has to
        // empty it as well.
        if (shared.m_BoneWeights2.empty())
        {
            shared.m_BoneWeights2.resize(shared.m_Skin.size());
            for (size_t i = 0; i < shared.m_Skin.size(); ++i)
            {
                const BoneInfluence& in = shared.m_Skin[i];
                BoneInfluence2& out = shared.m_BoneWeights2[i];
                // Dropping two influences leaves a sum below 1, so the rest is scaled up: weights
                // 0.6, 0.2, 0.1, 0.1 sum to 0.8 here and become 0.75 and 0.25.
                const float sum = in.weight[0] + in.weight[1];
                // Both weights 0 would divide by zero: the first bone takes the vertex.
                out.weight[0] = sum > 0.0f ? in.weight[0] / sum : 1.0f;
                out.weight[1] = sum > 0.0f ? in.weight[1] / sum : 0.0f;
                out.boneIndex[0] = in.boneIndex[0];
                out.boneIndex[1] = in.boneIndex[1];
            }
        }
        return shared.m_BoneWeights2.data();
    }
    if (bonesPerVertex == 1)
    {
        if (shared.m_BoneIndices1.empty())
        {
            shared.m_BoneIndices1.resize(shared.m_Skin.size());
            // The first influence is taken as it stands, with no search for the largest weight.
            for (size_t i = 0; i < shared.m_Skin.size(); ++i)
                shared.m_BoneIndices1[i] = shared.m_Skin[i].boneIndex[0];
        }
        return shared.m_BoneIndices1.data();
    }
    return nullptr;
}

// Creates the buffer for one record width on first use and keeps it in its slot. Null means no
// skin, an unsupported width, no device, or a buffer that could not be made.
VertexBuffer* Mesh::GetSkinWeightBuffer(int bonesPerVertex)
{
    const int slot = SkinWeightBufferSlot(bonesPerVertex);
    const void* records = GetBoneWeights(bonesPerVertex);
    if (slot < 0 || records == nullptr || !GfxDeviceExists())
        return nullptr;
    CreateSharedMeshBuffers();
    // UnloadSkinWeightBuffers judges these buffers by m_DeviceBuffers.deviceSerial, so none is
    // made until the mesh's own buffers exist.
    if (m_DeviceBuffers.indexBuffer == nullptr)
        return nullptr;
    if (m_SkinWeightBuffers[slot] == nullptr)
    {
        GfxDevice& device = GetGfxDevice();
        VertexBuffer* buffer = device.CreateVertexBuffer();
        if (buffer == nullptr)
            return nullptr;
        // Must match the record sizes GetBoneWeights returns, in slot order. 100 vertices at 2
        // bones upload 1600 bytes.
        static const uint32_t kBytesPerVertex[3] = {4, 16, 32};
        device.UpdateVertexBuffer(buffer, 0, 0, uint32_t(m_SharedData->m_Skin.size()) * kBytesPerVertex[slot],
                                  records);
        m_SkinWeightBuffers[slot] = buffer;
    }
    return m_SkinWeightBuffers[slot];
}

void Mesh::UnloadSkinWeightBuffers()
{
    for (VertexBuffer*& buffer : m_SkinWeightBuffers)
    {
        // A buffer made on an earlier device is not passed to the present one; its pointer is just
        // dropped.
        if (buffer && GfxDeviceExists() && GetGfxDevice().GetDeviceSerial() == m_DeviceBuffers.deviceSerial)
            GetGfxDevice().DeleteVertexBuffer(buffer);
        buffer = nullptr;
    }
}

// Scans the skin once and keeps the outcome in m_MaxBoneIndex: -2 for a negative index found, 0 or
// more for the highest index. A highest index of 7 passes for 8 bones and fails for 7.
bool Mesh::ValidateBoneIndices(int boneCount) const
{
    if (m_MaxBoneIndex == -2)
        return false;
    if (m_MaxBoneIndex >= 0)
        return m_MaxBoneIndex < boneCount;
    // Stored before the scan, so the early return on a negative index leaves the failure on
    // record.
    m_MaxBoneIndex = -2;
    int32_t maxIndex = 0;
    for (const BoneInfluence& influence : m_SharedData->m_Skin)
    {
        // All four indices count, even those whose weight is 0.
        for (int32_t index : influence.boneIndex)
        {
            if (index < 0)
                return false;
            maxIndex = std::max(maxIndex, index);
        }
    }
    m_MaxBoneIndex = maxIndex;
    return m_MaxBoneIndex < boneCount;
}

// Builds one box per bone, in the space its bind pose maps to, from the vertices the bone
// influences. A list as long as the bind poses counts as already built, so a mesh without bones
// returns its empty list at once.
const std::vector<MinMaxAABB>& Mesh::GetCachedBonesBounds()
{
    const std::vector<Matrix4x4f>& bindPoses = m_SharedData->m_BindPose;
    const size_t boneCount = bindPoses.size();
    if (m_CachedBonesBounds.size() == boneCount)
        return m_CachedBonesBounds;
    if (!ValidateBoneIndices(int(boneCount)))
    {
        ErrorStringObject("Bone influences index is not within the number of bones.", GetInstanceID());
        // The swap also frees the memory. The empty list differs in size from the bone count,
        // which tells it from a computed one.
        std::vector<MinMaxAABB>().swap(m_CachedBonesBounds);
        return m_CachedBonesBounds;
    }
    m_CachedBonesBounds.assign(boneCount, MinMaxAABB());
    const uint32_t vertexCount = GetVertexCount();
    const std::vector<BoneInfluence>& skin = m_SharedData->m_Skin;
    // A skin that does not match the vertices leaves every box at its default, and that result is
    // cached.
    if (skin.size() != vertexCount)
        return m_CachedBonesBounds;
    std::vector<Vector3f> low(vertexCount);
    GetVerticesFloat3(low.data());
    std::vector<Vector3f> high = low;
    if (const BlendShapeData* shapes = GetValidBlendShapeData())
    {
        // Each frame's delta widens its vertex alone; frames are not summed.
        for (const BlendShapeVertex& delta : shapes->vertices)
        {
            const Vector3f moved = low[delta.index] + delta.vertex;
            Vector3f& lo = low[delta.index];
            Vector3f& hi = high[delta.index];
            lo = Vector3f(std::min(lo.x, moved.x), std::min(lo.y, moved.y), std::min(lo.z, moved.z));
            hi = Vector3f(std::max(hi.x, moved.x), std::max(hi.y, moved.y), std::max(hi.z, moved.z));
        }
    }
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        for (int k = 0; k < 4; ++k)
        {
            // Unused influence slots must not stretch the box of the bone they happen to name.
            if (!(skin[v].weight[k] > 0.0f))
                continue;
            const int32_t bone = skin[v].boneIndex[k];
            m_CachedBonesBounds[size_t(bone)].Encapsulate(bindPoses[size_t(bone)].MultiplyPoint3(low[v]));
            m_CachedBonesBounds[size_t(bone)].Encapsulate(bindPoses[size_t(bone)].MultiplyPoint3(high[v]));
        }
    }
    return m_CachedBonesBounds;
}

// The caches must go even when the count is unchanged, since GetCachedBonesBounds compares only
// sizes and would keep boxes made with the old poses.
void Mesh::SetBindPoses(const Matrix4x4f* poses, uint32_t count)
{
    UnshareMeshData();
    m_SharedData->m_BindPose.assign(poses, poses + count);
    ClearSkinCaches();
}

void Mesh::SetBoneWeights(const BoneInfluence* influences, uint32_t count)
{
    // A count of 0 is allowed and removes the skin. A wrong count returns before anything is
    // touched, so the old weights stay.
    if (count != 0 && count != GetVertexCount())
    {
        ErrorStringObject(
            "Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the "
            "Mesh.vertices array.",
            GetInstanceID());
        return;
    }
    UnshareMeshData();
    m_SharedData->m_Skin.assign(influences, influences + count);
    ClearSkinCaches();
}

// The first match wins if names repeat; -1 means no such channel.
int Mesh::GetBlendShapeChannelIndexByName(const std::string& name) const
{
    for (size_t i = 0; i < m_Shapes.channels.size(); ++i)
    {
        if (m_Shapes.channels[i].name == name)
            return int(i);
    }
    return -1;
}

int Mesh::GetBlendShapeChannelIndexByHash(uint32_t hash) const
{
    for (size_t i = 0; i < m_Shapes.channels.size(); ++i)
    {
        if (m_Shapes.channels[i].nameHash == hash)
            return int(i);
    }
    return -1;
}

std::string Mesh::GetBlendShapeChannelName(int index) const
{
    if (index < 0 || size_t(index) >= m_Shapes.channels.size())
        return std::string();
    return m_Shapes.channels[size_t(index)].name;
}

void Mesh::SetBlendShapeData(BlendShapeData data)
{
    m_Shapes = std::move(data);
    ClearSkinCaches();
}

// Gives the shapes only once they have passed the consistency check. Empty data returns null
// without an error.
const BlendShapeData* Mesh::GetValidBlendShapeData() const
{
    if (m_Shapes.channels.empty() || m_Shapes.vertices.empty())
        return nullptr;
    // 0 is unchecked, 1 good, 2 bad. Keeping the verdict means the scan and its error message
    // happen once per data set.
    if (m_BlendShapesChecked == 0)
    {
        m_BlendShapesChecked = BlendShapeDataIsConsistent(m_Shapes, GetVertexCount()) ? 1 : 2;
        if (m_BlendShapesChecked == 2)
        {
            char text[256];
            std::snprintf(text, sizeof(text),
                          "Mesh '%s' has inconsistent blend shape data; its blend shapes are ignored.",
                          GetName());
            ErrorStringObject(text, GetInstanceID());
        }
    }
    return m_BlendShapesChecked == 1 ? &m_Shapes : nullptr;
}

// Hands out a shared copy, so a holder keeps its data alive and unchanged after SetBlendShapeData
// replaces the mesh's own. The copy is made once and reused.
std::shared_ptr<const BlendShapeData> Mesh::GetBlendShapeSnapshot() const
{
    const BlendShapeData* valid = GetValidBlendShapeData();
    if (valid == nullptr)
        return nullptr;
    if (m_BlendShapeSnapshot == nullptr)
        m_BlendShapeSnapshot = std::make_shared<const BlendShapeData>(*valid);
    return m_BlendShapeSnapshot;
}
