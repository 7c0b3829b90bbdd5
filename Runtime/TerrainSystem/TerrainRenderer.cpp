/*
 * Draws one terrain as a quad tree of patches, where level 0 is the finest and the root is the
 * coarsest. SelectPatches marks each visited node as split or drawn by distance and height error,
 * MatchEdges then splits coarse nodes that touch much finer ones, and Render walks the tree and
 * queues node renderers. Those renderers build or fetch the patch buffers only when they are
 * themselves drawn. The passes communicate through node.mode, while node.previousMode remembers
 * what the last Render saw, so that buffers can be released when a node changes state. The three
 * calls must run in that order.
 */
#include "Runtime/TerrainSystem/TerrainRenderer.h"

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/Renderers/RendererScene.h"
#include "Runtime/MeshRendering/VertexFormat.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/TriangleStripper.h"
#include "Runtime/PlatformServices/MemoryPool.h"
#include "Runtime/PlatformServices/StaticInitializers.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/TerrainSystem/PatchStrips.h"
#include "Runtime/TerrainSystem/TerrainData.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace
{
constexpr int kNodeRendererBubbleSize = 32 * 1024;
// One pool serves the node renderers of all terrains, and the live count below tells whether
// blocks are still out when it is destroyed.
MemoryPool* s_NodeRendererPool = nullptr;
int s_LiveNodeRenderers = 0;

void CreateNodeRendererPool()
{
    // operator new may already have created the pool on demand, so a second call must leave it
    // alone.
    if (s_NodeRendererPool == nullptr)
        s_NodeRendererPool = ORVEX_NEW(MemoryPool, kMemPoolAlloc, true, "QuadTreeNodeRenderer",
                                       int(sizeof(QuadTreeNodeRenderer)), kNodeRendererBubbleSize, kMemRenderer, 16);
}

void DestroyNodeRendererPool()
{
    // Renderers still queued for every camera would hand their blocks back to a freed pool.
    if (s_LiveNodeRenderers > 0)
        GetRendererScene().ClearIntermediateRenderers();
    ORVEX_DELETE(s_NodeRendererPool, kMemPoolAlloc);
    s_NodeRendererPool = nullptr;
}

// Order 2: after the intermediate renderer pools, so freed before them.
const bool s_NodeRendererPoolRegistered = [] {
    RegisterStaticInitCleanup(&CreateNodeRendererPool, &DestroyNodeRendererPool, 2);
    return true;
}();

const AABB kZeroBounds(Vector3f(0, 0, 0), Vector3f(0, 0, 0));

bool IsPositiveInfinity(float value)
{
    return value == std::numeric_limits<float>::infinity();
}
} // namespace

// ---- node renderers ----

void* QuadTreeNodeRenderer::operator new(size_t size) noexcept
{
    // Programs that never run the static initialisers (tests) get the pool on first use.
    if (s_NodeRendererPool == nullptr)
        CreateNodeRendererPool();
    // Because this operator is noexcept, a null block makes the new expression yield null without
    // running the constructor. AddNodeRenderers relies on that when it tests the result.
    void* block = s_NodeRendererPool->Allocate(size);
    if (block != nullptr)
        ++s_LiveNodeRenderers;
    return block;
}

void QuadTreeNodeRenderer::operator delete(void* block) noexcept
{
    if (block == nullptr)
        return;
    --s_LiveNodeRenderers;
    s_NodeRendererPool->Deallocate(block);
}

int GetLiveQuadTreeNodeRendererCount()
{
    return s_LiveNodeRenderers;
}

QuadTreeNodeRenderer::~QuadTreeNodeRenderer()
{
    Detach();
}

// Unlinks this renderer from its terrain's doubly linked live list and clears both back pointers,
// after which Render returns at once. The first entry has no predecessor, so the terrain's list
// head is moved instead. Calling it again is harmless, since the owner is null by then.
void QuadTreeNodeRenderer::Detach()
{
    if (m_TerrainRenderer != nullptr)
    {
        if (m_PreviousLive != nullptr)
            m_PreviousLive->m_NextLive = m_NextLive;
        else
            m_TerrainRenderer->m_LiveNodeRenderers = m_NextLive;
        if (m_NextLive != nullptr)
            m_NextLive->m_PreviousLive = m_PreviousLive;
    }
    m_PreviousLive = m_NextLive = nullptr;
    m_TerrainRenderer = nullptr;
    m_Node = nullptr;
}

void QuadTreeNodeRenderer::Initialize(TerrainRenderer* terrainRenderer, QuadTreeNode* node, int reflectionProbeUsage,
                                      Transform* probeAnchor)
{
    // Leaving the old list first keeps a renderer that is initialised twice from being linked into
    // two lists.
    Detach();
    m_TerrainRenderer = terrainRenderer;
    m_Node = node;
    if (terrainRenderer != nullptr)
    {
        m_NextLive = terrainRenderer->m_LiveNodeRenderers;
        if (m_NextLive != nullptr)
            m_NextLive->m_PreviousLive = this;
        terrainRenderer->m_LiveNodeRenderers = this;
    }
    m_ReflectionProbeUsage = reflectionProbeUsage;
    m_ProbeAnchor = PPtr<Transform>(probeAnchor != nullptr ? probeAnchor->GetInstanceID() : 0);
}

void QuadTreeNodeRenderer::SetLightmapData(int index, const Vector4f& scaleOffset, int which)
{
    // 0xFFFF in the 16-bit index is passed on as -1; other values go through unchanged.
    SetLightmapIndex(which, index == 0xFFFF ? -1 : index);
    SetLightmapST(which, scaleOffset);
}

void QuadTreeNodeRenderer::Render(int, const VertexChannelBindings& channels)
{
    if (m_TerrainRenderer == nullptr || m_Node == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    if (m_PropertyBlock != nullptr)
        device.SetMaterialProperties(*m_PropertyBlock);

    // Several renderers can share one node, one for each splat pass. The first to draw brings the
    // buffers up to date and clears the flags, and the others reuse the result.
    QuadTreeNode& node = *m_Node;
    if ((node.flags & kNodeRebuildVertices) != 0 || node.vertexBuffer == nullptr)
    {
        // The old buffer goes to the free list before the build, which takes from the front of
        // that list, so the same buffer may come straight back.
        if (node.vertexBuffer != nullptr)
            m_TerrainRenderer->ReleaseVertexBuffer(node.vertexBuffer);
        node.vertexBuffer = m_TerrainRenderer->BuildPatchVertices(node.x, node.z, node.level, node.vertexStride);
        node.drawRange.firstVertex = 0;
        node.drawRange.vertexCount = kPatchVertexCount;
        node.flags = uint8_t(node.flags & ~kNodeRebuildVertices);
    }
    if ((node.flags & kNodeRefetchIndices) != 0 || node.indexBuffer == nullptr)
    {
        int32_t count = 0;
        // Index buffers are shared between nodes with the same edge mask, so the previous pointer
        // is simply overwritten and nothing is released.
        node.indexBuffer = m_TerrainRenderer->GetIndexBuffer(node.edgeMask, count);
        node.drawRange.indexCount = count;
        node.drawRange.topology = kPrimitiveTriangles;
        node.drawRange.firstIndexByte = 0;
        node.flags = uint8_t(node.flags & ~kNodeRefetchIndices);
    }
    // If a buffer could not be made, the patch is left out of this draw. Its pointer stays null,
    // so the next draw tries again even though the flag is already cleared.
    if (node.vertexBuffer == nullptr || node.indexBuffer == nullptr)
        return;

    VertexFormat* format = m_TerrainRenderer->GetVertexFormat();
    VertexDeclaration* declaration =
        format != nullptr ? format->GetVertexDeclaration(channels.channelMask, nullptr) : nullptr;
    VertexStream stream;
    stream.buffer = node.vertexBuffer;
    stream.stride = uint32_t(node.vertexStride);
    device.DrawBuffers(node.indexBuffer, &stream, 1, &node.drawRange, 1, declaration, channels);
}

// ---- the renderer ----

TerrainRenderer::TerrainRenderer(PPtr<TerrainData> terrainData, const Vector3f& position)
    : m_Position(position), m_TerrainData(terrainData)
{
    // One stream: position, normal, and both UV sets reading the same two floats.
    ChannelInfo* channels = m_VertexLayout.channels;
    // The byte offsets 0, 12 and 24 must match where BuildPatchVertices writes: three floats of
    // position, three of normal and two of UV, 12 + 12 + 8 = 32 bytes in all.
    channels[kShaderChannelVertex] = ChannelInfo{0, 0, 0, 3};
    channels[kShaderChannelNormal] = ChannelInfo{0, 12, 0, 3};
    channels[kShaderChannelTexCoord0] = ChannelInfo{0, 24, 0, 2};
    channels[kShaderChannelTexCoord1] = ChannelInfo{0, 24, 0, 2};
    m_VertexStride = 32;
    BuildNodes();
}

TerrainRenderer::~TerrainRenderer()
{
    // Node renderers still queued for this frame draw nothing from now on.
    while (m_LiveNodeRenderers != nullptr)
        m_LiveNodeRenderers->Detach();
    // This only moves the buffers to the free list, so it has to come before the loop that deletes
    // that list.
    for (QuadTreeNode& node : m_Nodes)
        ReleaseNodeVertexBuffer(node);
    if (GfxDeviceExists())
    {
        GfxDevice& device = GetGfxDevice();
        for (VertexBuffer* buffer : m_FreeVertexBuffers)
            device.DeleteVertexBuffer(buffer);
        for (IndexBufferEntry& entry : m_IndexBuffers)
            if (entry.buffer != nullptr)
                device.DeleteIndexBuffer(entry.buffer);
    }
}

// The data is looked up by instance ID on each call rather than cached as a pointer. Callers test
// for null and fall back to unit scale, zero bounds or zeroed vertices.
TerrainData* TerrainRenderer::GetTerrainData() const
{
    return DereferenceAs<TerrainData>(m_TerrainData.GetInstanceID());
}

const Heightmap* TerrainRenderer::GetNeighborHeightmap() const
{
    const TerrainData* data = GetTerrainData();
    return data != nullptr ? &data->GetHeightmap() : nullptr;
}

// Lays out the whole tree in one array, level 0 first and the root last. Without patches the array
// is empty and m_Levels is 0, and the entry points test for the empty array before they ask for
// the root.
void TerrainRenderer::BuildNodes()
{
    TerrainData* data = GetTerrainData();
    const Heightmap* heightmap = data != nullptr ? &data->GetHeightmap() : nullptr;
    m_Scale = heightmap != nullptr ? heightmap->GetScale() : Vector3f(1, 1, 1);
    m_Levels = heightmap != nullptr && heightmap->GetTotalPatchCount() > 0 ? heightmap->GetLevels() : 0;
    // Levels beyond what a 16-bit patch grid can hold are a broken asset; the load check refuses them.
    const int count = heightmap != nullptr && heightmap->GetTotalPatchCount() > 0
                          ? heightmap->GetPatchIndex(0, 0, m_Levels) + 1
                          : 0;
    m_Nodes.resize(size_t(count));
    for (int level = 0; level <= m_Levels && count > 0; ++level)
    {
        const int n = 1 << (m_Levels - level);
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x)
            {
                QuadTreeNode& node = m_Nodes[size_t(NodeIndex(x, z, level))];
                node.x = x;
                node.z = z;
                node.level = level;
                node.maxError = heightmap->GetPatchError(x, z, level);
                AABB bounds = heightmap->GetPatchBounds(x, z, level);
                // Heightmap bounds are relative to the terrain, but the camera distance is
                // measured in world space. The unshifted bounds are fetched separately in
                // RenderVisit for the queued renderer.
                bounds.m_Center += m_Position;
                node.worldBounds = bounds;
            }
    }
}

// Skips the nodes of the finer levels, then indexes row by row within the level. With m_Levels =
// 2, node (1, 0) of level 1 comes after 16 finer nodes, at index 17.
int TerrainRenderer::NodeIndex(int x, int z, int level) const
{
    int index = 0;
    for (int i = 0; i < level; ++i)
        index += 1 << (2 * (m_Levels - i));
    return index + x + z * (1 << (m_Levels - level));
}

// Bit 0 of child selects the x half and bit 1 the z half, so child 3 of node (1, 0) is (3, 1) one
// level down. The node's level must be above 0.
QuadTreeNode& TerrainRenderer::Child(const QuadTreeNode& node, int child)
{
    return m_Nodes[size_t(NodeIndex(2 * node.x + (child & 1), 2 * node.z + (child >> 1), node.level - 1))];
}

void TerrainRenderer::SetNeighbors(TerrainRenderer* left, TerrainRenderer* top, TerrainRenderer* right,
                                   TerrainRenderer* bottom)
{
    // The array order is top, right, bottom, left, which differs from the parameter order, and
    // FindNode depends on it. The record holds the same neighbours for the vertex fill, so both
    // must be set together.
    m_NeighborRenderers[0] = top;
    m_NeighborRenderers[1] = right;
    m_NeighborRenderers[2] = bottom;
    m_NeighborRenderers[3] = left;
    m_NeighborRecord.top = top;
    m_NeighborRecord.right = right;
    m_NeighborRecord.bottom = bottom;
    m_NeighborRecord.left = left;
}

void TerrainRenderer::SetLightmapIndices(uint16_t staticIndex, uint16_t dynamicIndex)
{
    m_LightmapIndices[0] = staticIndex;
    m_LightmapIndices[1] = dynamicIndex;
}

void TerrainRenderer::SetLightmapScaleOffset(int which, const Vector4f& scaleOffset)
{
    m_LightmapScaleOffsets[which & 1] = scaleOffset;
}

// Squared distance from the camera to the nearest point of the box, 0 when the camera is inside.
// On one axis, centre 10, extent 4 and camera 17 give 7 - 4 = 3, which adds 9.
float TerrainRenderer::DistanceSquared(const AABB& bounds) const
{
    const Vector3f& c = bounds.GetCenter();
    const Vector3f& e = bounds.GetExtent();
    float sum = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float outside = std::fabs(m_CameraPosition[axis] - c[axis]) - e[axis];
        if (outside > 0.0f)
            sum += outside * outside;
    }
    return sum;
}

// ---- selection ----

void TerrainRenderer::SelectPatches(const Camera& camera, int maximumLevel, float pixelError, float splatDistance)
{
    m_MaximumLevel = maximumLevel < 0 ? 0 : (maximumLevel > m_Levels ? m_Levels : maximumLevel);
    // Dividing by 360 instead of 180 both halves the field of view and converts it from degrees to
    // radians.
    const float t = std::tan(camera.GetFov() * float(M_PI) / 360.0f);
    const float n = camera.GetNear();
    const float h = camera.ComputePixelRect(false).height;
    // The near distance cancels out, leaving h / (2 * pixelError * |t|). With a 90 degree view,
    // 1000 pixels of height and a pixel error of 5 the scale is 100, so a patch with a height
    // error of 2 stays whole beyond a distance of 200.
    m_ErrorScale = (n / std::fabs(n * t)) / (2.0f * pixelError / h);
    m_CameraPosition = camera.GetPosition();
    m_SplatDistanceSquared = splatDistance * splatDistance;
    if (!m_Nodes.empty())
        MarkNode(GetRoot());
}

// Draws the node if it is far enough away for its error, otherwise splits it. An infinite error
// never passes the distance test, so such a node splits until m_MaximumLevel. That limit is at
// least 0 and at most the root's level, so the descent stops there and never asks for a child of
// level 0.
void TerrainRenderer::MarkNode(QuadTreeNode& node)
{
    const float d2 = DistanceSquared(node.worldBounds);
    const float error = node.maxError * m_ErrorScale;
    if (d2 > error * error || node.level == m_MaximumLevel)
    {
        node.mode = kNodeDrawn;
        node.flags = uint8_t(d2 < m_SplatDistanceSquared ? (node.flags | kNodeNear) : (node.flags & ~kNodeNear));
        ClearDescendants(node);
        return;
    }
    node.mode = kNodeSplit;
    for (int child = 0; child < 4; ++child)
        MarkNode(Child(node, child));
}

void TerrainRenderer::ClearDescendants(QuadTreeNode& node)
{
    if (node.level == 0)
        return;
    for (int child = 0; child < 4; ++child)
    {
        QuadTreeNode& c = Child(node, child);
        // Below a node that is not drawn nothing else is marked, so the walk can stop here instead
        // of clearing the full subtree each frame.
        if (c.mode != kNodeNotDrawn)
        {
            c.mode = kNodeNotDrawn;
            ClearDescendants(c);
        }
    }
}

// Finds the node at a position that may lie just outside this terrain, following the neighbour
// links. With four patches per side, x = -1 becomes x = 3 in the left neighbour. The result is
// null, and outOwner is untouched, when there is no neighbour, its tree is empty or it has too few
// levels.
QuadTreeNode* TerrainRenderer::FindNode(int x, int z, int level, TerrainRenderer** outOwner)
{
    if (level < 0)
        return nullptr;
    TerrainRenderer* r = this;
    // Each step crosses one border; two steps at most reach a diagonal neighbour.
    for (int steps = 0; steps < 8 && r->m_Levels >= level && !r->m_Nodes.empty(); ++steps)
    {
        const int n = 1 << (r->m_Levels - level);
        if (x >= 0 && x < n && z >= 0 && z < n)
        {
            if (outOwner != nullptr)
                *outOwner = r;
            return &r->m_Nodes[size_t(r->NodeIndex(x, z, level))];
        }
        // The crossing coordinate is converted with the patch count of the renderer being left.
        if (x == -1 && r->m_NeighborRenderers[3] != nullptr)
        {
            x = n - 1;
            r = r->m_NeighborRenderers[3];
        }
        else if (x == n && r->m_NeighborRenderers[1] != nullptr)
        {
            x = 0;
            r = r->m_NeighborRenderers[1];
        }
        else if (z == n && r->m_NeighborRenderers[0] != nullptr)
        {
            z = 0;
            r = r->m_NeighborRenderers[0];
        }
        else if (z == -1 && r->m_NeighborRenderers[2] != nullptr)
        {
            z = n - 1;
            r = r->m_NeighborRenderers[2];
        }
        else
            return nullptr;
    }
    return nullptr;
}

// Reads and may change the modes of neighbouring terrains too. Their SelectPatches must therefore
// have run already, because a later one would overwrite the splits forced here.
void TerrainRenderer::MatchEdges()
{
    if (!m_Nodes.empty())
        MatchEdgesVisit(GetRoot());
}

// Keeps a drawn patch from touching one more than one level coarser. If the same-sized neighbour
// is not drawn, its parent must be drawn. If the parent is not drawn either, the patch covering
// that spot is too coarse and gets split: a level 0 patch beside a drawn level 2 patch forces the
// latter into four level 1 patches.
void TerrainRenderer::MatchEdgesVisit(QuadTreeNode& node)
{
    if (node.mode == kNodeNotDrawn)
        return;
    if (node.mode == kNodeSplit)
    {
        for (int child = 0; child < 4; ++child)
            MatchEdgesVisit(Child(node, child));
        return;
    }
    static const int kDx[4] = {-1, 1, 0, 0};
    static const int kDz[4] = {0, 0, 1, -1};
    for (int d = 0; d < 4; ++d)
    {
        TerrainRenderer* owner = nullptr;
        QuadTreeNode* b = FindNode(node.x + kDx[d], node.z + kDz[d], node.level, &owner);
        // The null test must come first, since owner is set only when a node is found. A
        // neighbour's root has no parent to look at.
        if (b == nullptr || b->mode != kNodeNotDrawn || b->level == owner->m_Levels)
            continue;
        QuadTreeNode& parent = owner->m_Nodes[size_t(owner->NodeIndex(b->x / 2, b->z / 2, b->level + 1))];
        if (parent.mode == kNodeNotDrawn)
            owner->ForceSplit(parent);
    }
}

// Makes a covered node drawn by splitting its parent. If the parent is covered as well, the
// recursion first uncovers that one, working down from the nearest drawn ancestor.
void TerrainRenderer::ForceSplit(QuadTreeNode& node)
{
    if (node.level >= m_Levels)
        return;
    QuadTreeNode& q = m_Nodes[size_t(NodeIndex(node.x / 2, node.z / 2, node.level + 1))];
    if (q.mode == kNodeNotDrawn)
        ForceSplit(q);
    // The nested visits may already have split the parent, in which case its children are marked
    // and no work is left.
    if (q.mode != kNodeDrawn)
        return;
    for (int child = 0; child < 4; ++child)
    {
        QuadTreeNode& c = Child(q, child);
        c.mode = kNodeDrawn;
        // Each child has a smaller box than its parent, so its distance is measured afresh; a
        // child of a near patch can itself be far.
        const bool near = DistanceSquared(c.worldBounds) < m_SplatDistanceSquared;
        c.flags = uint8_t(near ? (c.flags | kNodeNear) : (c.flags & ~kNodeNear));
        ClearDescendants(c);
    }
    // Split before the children are visited: a child's own lookup must see the parent split.
    q.mode = kNodeSplit;
    // The new, finer patches may now be too fine for their own neighbours, so the check spreads
    // outwards from them.
    for (int child = 0; child < 4; ++child)
        MatchEdgesVisit(Child(q, child));
}

// Sets bits 0 to 3 for the -x, +x, +z and -z sides where the neighbour is equally fine or finer,
// or where there is none. A clear bit means a coarser neighbour: if only the -x side is coarser,
// the mask is 14. Modes must be final by now, or the mask describes the wrong borders.
int TerrainRenderer::GetEdgeMask(const QuadTreeNode& node)
{
    static const int kDx[4] = {-1, 1, 0, 0};
    static const int kDz[4] = {0, 0, 1, -1};
    int mask = 0;
    for (int d = 0; d < 4; ++d)
    {
        const QuadTreeNode* neighbor = FindNode(node.x + kDx[d], node.z + kDz[d], node.level);
        if (neighbor == nullptr || neighbor->mode != kNodeNotDrawn)
            mask |= 1 << d;
    }
    return mask;
}

// ---- drawing ----

void TerrainRenderer::Render(Camera* camera, int layer, bool castShadows, int reflectionProbeUsage,
                             Transform* probeAnchor, Material* const* splatMaterials, int splatMaterialCount,
                             Material* baseMapMaterial)
{
    m_Camera = camera;
    m_Layer = layer;
    m_CastShadows = castShadows;
    m_ReflectionProbeUsage = reflectionProbeUsage;
    m_ProbeAnchor = probeAnchor;
    m_SplatMaterials = splatMaterials;
    m_SplatMaterialCount = splatMaterialCount;
    m_BaseMapMaterial = baseMapMaterial;
    if (!m_Nodes.empty())
        RenderVisit(GetRoot());
    // The array belongs to the caller and is only borrowed for the walk.
    m_SplatMaterials = nullptr;
}

void TerrainRenderer::RenderVisit(QuadTreeNode& node)
{
    if (node.mode == kNodeDrawn)
    {
        // A patch that was not drawn last time needs new vertices. One with infinite error is
        // rebuilt on every Render, even if it stays drawn.
        const bool rebuild = node.previousMode != kNodeDrawn || IsPositiveInfinity(node.maxError);
        const int mask = GetEdgeMask(node);
        if (rebuild)
        {
            const TerrainData* data = GetTerrainData();
            node.localBounds = data != nullptr ? data->GetHeightmap().GetPatchBounds(node.x, node.z, node.level)
                                               : kZeroBounds;
            node.flags |= kNodeRebuildVertices;
        }
        // A changed neighbour affects only the index pattern, so the vertices are kept.
        if (node.edgeMask != mask)
        {
            node.edgeMask = mask;
            node.flags |= kNodeRefetchIndices;
        }
        AddNodeRenderers(node);
        // The patch replaces its former children, whose buffers are no longer needed.
        if (node.previousMode == kNodeSplit)
            for (int child = 0; child < 4; ++child)
                ReleaseSubtree(Child(node, child));
    }
    else if (node.mode == kNodeSplit)
    {
        if (node.previousMode == kNodeDrawn)
            ReleaseNodeVertexBuffer(node);
        for (int child = 0; child < 4; ++child)
            RenderVisit(Child(node, child));
    }
    else
    {
        if (node.previousMode == kNodeDrawn)
            ReleaseNodeVertexBuffer(node);
        else if (node.previousMode == kNodeSplit)
            for (int child = 0; child < 4; ++child)
                ReleaseSubtree(Child(node, child));
    }
    node.previousMode = node.mode;
}

// Follows previousMode rather than mode, because selection has already reset the modes below a
// merged node, and only previousMode still tells which descendants held buffers.
void TerrainRenderer::ReleaseSubtree(QuadTreeNode& node)
{
    if (node.previousMode == kNodeSplit && node.level > 0)
        for (int child = 0; child < 4; ++child)
            ReleaseSubtree(Child(node, child));
    else if (node.previousMode == kNodeDrawn)
        ReleaseNodeVertexBuffer(node);
    node.previousMode = kNodeNotDrawn;
}

void TerrainRenderer::ReleaseNodeVertexBuffer(QuadTreeNode& node)
{
    if (node.vertexBuffer != nullptr)
        m_FreeVertexBuffers.push_back(node.vertexBuffer);
    // The index buffer is owned by the shared table, so only the pointer is dropped. The rebuild
    // flags can be cleared because null pointers alone make the next draw fetch both buffers.
    node.indexBuffer = nullptr;
    node.vertexBuffer = nullptr;
    node.vertexStride = 0;
    node.flags = uint8_t(node.flags & ~(kNodeRebuildVertices | kNodeRefetchIndices));
}

// Queues one renderer per splat material for a near patch, or a single one with the base map for a
// far patch. Null materials are skipped.
void TerrainRenderer::AddNodeRenderers(QuadTreeNode& node)
{
    Matrix4x4f matrix;
    // Patch vertices are relative to the terrain, so a translation is the complete transform.
    matrix.SetTranslate(m_Position);
    const bool near = (node.flags & kNodeNear) != 0;
    const int count = near ? m_SplatMaterialCount : 1;
    for (int i = 0; i < count; ++i)
    {
        Material* material = near ? m_SplatMaterials[i] : m_BaseMapMaterial;
        if (material == nullptr)
            continue;
        auto* renderer = new QuadTreeNodeRenderer();
        if (renderer == nullptr)
            return;
        renderer->SetMatrixAndBounds(matrix, node.localBounds, PPtr<Material>(material->GetInstanceID()), m_Layer,
                                     m_CastShadows ? 2 : 0, true);
        renderer->Initialize(this, &node, m_ReflectionProbeUsage, m_ProbeAnchor);
        renderer->SetLightmapData(m_LightmapIndices[0], m_LightmapScaleOffsets[0], 0);
        renderer->SetLightmapData(m_LightmapIndices[1], m_LightmapScaleOffsets[1], 1);
        QueueIntermediateRenderer(*renderer, m_Camera);
    }
}

// ---- reloads ----

void TerrainRenderer::ReloadPrecomputedError()
{
    const TerrainData* data = GetTerrainData();
    for (QuadTreeNode& node : m_Nodes)
    {
        node.maxError = data != nullptr ? data->GetHeightmap().GetPatchError(node.x, node.z, node.level) : 0.0f;
        // The buffer stays in place until the node is next drawn, which then refills it from the
        // changed heights.
        node.flags |= kNodeRebuildVertices;
    }
}

void TerrainRenderer::Reload()
{
    for (QuadTreeNode& node : m_Nodes)
    {
        if (node.mode == kNodeDrawn)
            ReleaseNodeVertexBuffer(node);
        // Resetting both modes makes the next Render treat each drawn patch as new, so its bounds
        // and vertices are fetched again.
        node.mode = kNodeNotDrawn;
        node.previousMode = kNodeNotDrawn;
    }
    // Node renderers queued for the old tree must not reach into a resized array.
    while (m_LiveNodeRenderers != nullptr)
        m_LiveNodeRenderers->Detach();
    BuildNodes();
}

void TerrainRenderer::UnloadGfxResources()
{
    // Nodes must let go of their buffers first: this gathers the vertex buffers in the free list
    // for deletion and drops pointers to index buffers that are about to be deleted.
    for (QuadTreeNode& node : m_Nodes)
    {
        ReleaseNodeVertexBuffer(node);
        node.flags |= kNodeRebuildVertices | kNodeRefetchIndices;
    }
    GfxDevice& device = GetGfxDevice();
    for (VertexBuffer* buffer : m_FreeVertexBuffers)
        device.DeleteVertexBuffer(buffer);
    m_FreeVertexBuffers.clear();
    for (IndexBufferEntry& entry : m_IndexBuffers)
    {
        if (entry.buffer != nullptr)
            device.DeleteIndexBuffer(entry.buffer);
        entry = IndexBufferEntry();
    }
    // The format comes from the registry, so it is forgotten here and requested again on the next
    // draw, not deleted.
    m_VertexFormat = nullptr;
}

// ---- patch buffers ----

VertexFormat* TerrainRenderer::GetVertexFormat()
{
    if (m_VertexFormat == nullptr)
        m_VertexFormat = GetVertexFormatRegistry().GetOrCreate(m_VertexLayout);
    return m_VertexFormat;
}

void TerrainRenderer::ReleaseVertexBuffer(VertexBuffer* buffer)
{
    if (buffer != nullptr)
        m_FreeVertexBuffers.push_back(buffer);
}

VertexBuffer* TerrainRenderer::BuildPatchVertices(int x, int z, int level, int32_t& outStride)
{
    GfxDevice& device = GetGfxDevice();
    VertexBuffer* buffer = nullptr;
    if (!m_FreeVertexBuffers.empty())
    {
        // Takes the buffer that was released longest ago.
        buffer = m_FreeVertexBuffers.front();
        m_FreeVertexBuffers.erase(m_FreeVertexBuffers.begin());
    }
    else
        buffer = device.CreateVertexBuffer();
    outStride = m_VertexStride;
    if (buffer == nullptr)
        return nullptr;

    const size_t bytes = size_t(kPatchVertexCount) * size_t(m_VertexStride);
    // One scratch block is shared by all terrains. It has room for 32 bytes per vertex, so
    // m_VertexStride must not grow beyond that unless the block grows too.
    alignas(32) static uint8_t s_Block[kPatchVertexCount * 32];
    // Without terrain data the zeroed block is uploaded as it is, instead of vertices left from
    // the previous patch.
    std::memset(s_Block, 0, bytes);
    if (const TerrainData* data = GetTerrainData())
    {
        const size_t stride = size_t(m_VertexStride);
        data->GetHeightmap().FillPatchVertices(reinterpret_cast<Vector3f*>(s_Block), stride,
                                               reinterpret_cast<Vector3f*>(s_Block + 12), stride,
                                               reinterpret_cast<float*>(s_Block + 24), stride, x, z, level,
                                               m_NeighborRecord);
    }
    device.UpdateVertexBuffer(buffer, 1, 0, uint32_t(bytes), s_Block);
    return buffer;
}

// Builds the index buffer for an edge mask on first use and keeps it for later patches with that
// mask. On failure it returns null with a count of 0 and leaves the entry's buffer null, so a
// later call tries again.
IndexBuffer* TerrainRenderer::GetIndexBuffer(int edgeMask, int32_t& outIndexCount)
{
    IndexBufferEntry& entry = m_IndexBuffers[edgeMask & 15];
    if (entry.buffer == nullptr)
    {
        uint32_t stripCount = 0;
        const uint16_t* strip = GetPatchIndexStrip(edgeMask, stripCount);
        if (strip == nullptr)
        {
            outIndexCount = 0;
            return nullptr;
        }
        // The strip is expanded into a plain triangle list, three indices per triangle, to match
        // the topology set by the node renderer. The count must cover everything StripToTriangles
        // writes.
        std::vector<uint16_t> triangles(CountTrianglesInStrip(strip, stripCount) * 3);
        StripToTriangles(strip, stripCount, triangles.data());
        entry.buffer = GetGfxDevice().CreateIndexBuffer();
        if (entry.buffer == nullptr)
        {
            outIndexCount = 0;
            return nullptr;
        }
        GetGfxDevice().UpdateIndexBuffer(entry.buffer, 0, 0, uint32_t(triangles.size() * sizeof(uint16_t)),
                                         triangles.data());
        entry.indexCount = int32_t(triangles.size());
    }
    outIndexCount = entry.indexCount;
    return entry.buffer;
}
