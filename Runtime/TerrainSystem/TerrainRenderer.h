#pragma once
// The heightmap renderer of one terrain for one camera: a node per patch of the heightmap's
// pyramid, the level selection by screen-space error, the edge matching that keeps drawn
// neighbours (also of neighbouring terrains) within one level, and one pooled node renderer per
// drawn patch and material pass. Patch vertex buffers are recycled through a free list; the 16
// index buffers (one per edge mask) are shared by the renderer's nodes. Main thread only.

#include "Runtime/CameraRendering/IntermediateRenderer.h"
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/PlatformServices/Math/Vector4.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"
#include "Runtime/TerrainSystem/Heightmap.h"

#include <cstdint>
#include <vector>

class Camera;
class Material;
class TerrainData;
class TerrainRenderer;
class Transform;
class VertexFormat;

enum QuadTreeNodeMode : int32_t
{
    kNodeNotDrawn = 0,
    kNodeSplit = 1,
    kNodeDrawn = 2,
};

enum QuadTreeNodeFlags : uint8_t
{
    kNodeNear = 1,           // drawn with the splat materials
    kNodeRebuildVertices = 2,
    kNodeRefetchIndices = 4,
};

struct QuadTreeNode
{
    IndexBuffer* indexBuffer = nullptr;
    VertexBuffer* vertexBuffer = nullptr;
    int32_t vertexStride = 0;
    DrawBuffersRange drawRange;
    AABB localBounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    int32_t edgeMask = -1;
    float maxError = 1.0f;
    int32_t mode = kNodeNotDrawn;
    int32_t previousMode = kNodeNotDrawn;
    int32_t x = 0, z = 0, level = 0;
    AABB worldBounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    uint8_t flags = 0;
};

// Draws one patch with one material for one frame. Blocks of the pool "QuadTreeNodeRenderer".
// A renderer whose terrain renderer went away before the frame ended draws nothing.
class QuadTreeNodeRenderer : public IntermediateRenderer
{
public:
    QuadTreeNodeRenderer() = default;
    ~QuadTreeNodeRenderer() override;

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    void Initialize(TerrainRenderer* terrainRenderer, QuadTreeNode* node, int reflectionProbeUsage,
                    Transform* probeAnchor);
    // which: 0 static, 1 dynamic; 0xFFFF is no lightmap.
    void SetLightmapData(int index, const Vector4f& scaleOffset, int which);

    void Render(int subsetIndex, const VertexChannelBindings& channels) override;
    void OnUsedObjectDestroyed(Object*) override {}

    TerrainRenderer* GetTerrainRenderer() const { return m_TerrainRenderer; }
    QuadTreeNode* GetNode() const { return m_Node; }

private:
    friend class TerrainRenderer;
    void Detach();

    TerrainRenderer* m_TerrainRenderer = nullptr;
    QuadTreeNode* m_Node = nullptr;
    // The terrain renderer's list of its live node renderers.
    QuadTreeNodeRenderer* m_PreviousLive = nullptr;
    QuadTreeNodeRenderer* m_NextLive = nullptr;
};

// Node renderers alive now (tests, leak checks).
int GetLiveQuadTreeNodeRendererCount();

class TerrainRenderer final : public ITerrainNeighbor
{
public:
    TerrainRenderer(PPtr<TerrainData> terrainData, const Vector3f& position);
    ~TerrainRenderer();
    TerrainRenderer(const TerrainRenderer&) = delete;
    TerrainRenderer& operator=(const TerrainRenderer&) = delete;

    void SetNeighbors(TerrainRenderer* left, TerrainRenderer* top, TerrainRenderer* right, TerrainRenderer* bottom);
    void SelectPatches(const Camera& camera, int maximumLevel, float pixelError, float splatDistance);
    void MatchEdges();
    void Render(Camera* camera, int layer, bool castShadows, int reflectionProbeUsage, Transform* probeAnchor,
                Material* const* splatMaterials, int splatMaterialCount, Material* baseMapMaterial);
    void ReloadPrecomputedError();
    void Reload();
    void UnloadGfxResources();
    void ReloadGfxResources(int) {}

    // The lightmap pair and scale-offsets handed to every node renderer.
    void SetLightmapIndices(uint16_t staticIndex, uint16_t dynamicIndex);
    void SetLightmapScaleOffset(int which, const Vector4f& scaleOffset);
    uint16_t GetLightmapIndex(int which) const { return m_LightmapIndices[which]; }
    const Vector4f& GetLightmapScaleOffset(int which) const { return m_LightmapScaleOffsets[which]; }

    // Patch buffers.
    VertexBuffer* BuildPatchVertices(int x, int z, int level, int32_t& outStride);
    void ReleaseVertexBuffer(VertexBuffer* buffer);
    IndexBuffer* GetIndexBuffer(int edgeMask, int32_t& outIndexCount);
    VertexFormat* GetVertexFormat();

    // ITerrainNeighbor.
    const TerrainNeighbors& GetNeighbors() const override { return m_NeighborRecord; }
    const Heightmap* GetNeighborHeightmap() const override;

    // The node of a patch, crossing into neighbouring renderers; null when there is none. outOwner
    // (when given) gets the renderer the node belongs to.
    QuadTreeNode* FindNode(int x, int z, int level, TerrainRenderer** outOwner = nullptr);
    int GetEdgeMask(const QuadTreeNode& node);
    std::vector<QuadTreeNode>& GetNodes() { return m_Nodes; }
    QuadTreeNode& GetRoot() { return m_Nodes.back(); }
    int GetLevels() const { return m_Levels; }
    int GetMaximumLevel() const { return m_MaximumLevel; }
    float GetErrorScale() const { return m_ErrorScale; }
    float GetSplatDistanceSquared() const { return m_SplatDistanceSquared; }
    const Vector3f& GetPosition() const { return m_Position; }
    size_t GetFreeVertexBufferCount() const { return m_FreeVertexBuffers.size(); }
    TerrainData* GetTerrainData() const;

private:
    friend class QuadTreeNodeRenderer;
    void BuildNodes();
    int NodeIndex(int x, int z, int level) const;
    void MarkNode(QuadTreeNode& node);
    void ClearDescendants(QuadTreeNode& node);
    void MatchEdgesVisit(QuadTreeNode& node);
    void ForceSplit(QuadTreeNode& node);
    void RenderVisit(QuadTreeNode& node);
    void ReleaseSubtree(QuadTreeNode& node);
    void ReleaseNodeVertexBuffer(QuadTreeNode& node);
    void AddNodeRenderers(QuadTreeNode& node);
    QuadTreeNode& Child(const QuadTreeNode& node, int child);
    float DistanceSquared(const AABB& bounds) const;

    TerrainRenderer* m_NeighborRenderers[4] = {}; // top, right, bottom, left
    TerrainNeighbors m_NeighborRecord;
    Vector3f m_Scale = Vector3f(1, 1, 1);
    std::vector<QuadTreeNode> m_Nodes;
    int m_Levels = 0;
    Vector3f m_Position;
    bool m_CastShadows = true;
    Vector3f m_CameraPosition = Vector3f(0, 0, 0);
    int m_MaximumLevel = 0;
    float m_ErrorScale = 0.0f;
    float m_SplatDistanceSquared = 0.0f;
    int m_Layer = 0;
    Camera* m_Camera = nullptr;
    Material* m_BaseMapMaterial = nullptr;
    int m_SplatMaterialCount = 0;
    Material* const* m_SplatMaterials = nullptr;
    int m_ReflectionProbeUsage = 0;
    Transform* m_ProbeAnchor = nullptr;
    PPtr<TerrainData> m_TerrainData;
    Vector4f m_LightmapScaleOffsets[2] = {Vector4f(1, 1, 0, 0), Vector4f(1, 1, 0, 0)};
    uint16_t m_LightmapIndices[2] = {0xFFFF, 0xFFFF};
    std::vector<VertexBuffer*> m_FreeVertexBuffers;
    struct IndexBufferEntry
    {
        int32_t indexCount = 0;
        IndexBuffer* buffer = nullptr;
    };
    IndexBufferEntry m_IndexBuffers[16];
    VertexChannelLayout m_VertexLayout{};
    VertexFormat* m_VertexFormat = nullptr;
    int32_t m_VertexStride = 32;
    QuadTreeNodeRenderer* m_LiveNodeRenderers = nullptr;
};
