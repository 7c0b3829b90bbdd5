#pragma once
// BaseRenderer: what camera culling and the render loops see of anything drawable. The Renderer
// component derives from it (after Component), and so do the one-frame intermediate renderers. It
// is not an engine object: never serialized, no class ID. It keeps the data culling copies into
// its visible records: the cached transform info and bounds, lightmaps, shadow flags, visibility
// and the sort key. Main thread only; culling jobs read the transform info only after the main
// thread has refreshed it.

#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Vector4.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <cstddef>
#include <cstdint>

class Material;
class MaterialPropertyBlock;
class Transform;
struct VertexChannelBindings;
struct BatchInstanceData;
class IBatchRenderNode;

// Fixed per renderer class; the batching code switches on it. 0 and 3 are unused.
enum RendererType : uint8_t
{
    kRendererMesh = 1,
    kRendererSkinnedMesh = 2,
    kRendererSprite = 4,
    kRendererParticle = 5,
    kRendererTrail = 6,
    kRendererLine = 7,
    kRendererParticleSystem = 8,
    kRendererBillboard = 9,
    kRendererIntermediate = 10,
};

// The block culling copies whole into each visible node.
struct TransformInfo
{
    Matrix4x4f worldMatrix;
    AABB worldAABB;
    AABB localAABB;
    uint32_t transformType;
};

constexpr uint16_t kNoLightmapIndex = 0xFFFF;
constexpr uint32_t kDefaultSortingKey = 0x80008000u;

class BaseRenderer
{
public:
    explicit BaseRenderer(RendererType type);
    virtual ~BaseRenderer();

    BaseRenderer(const BaseRenderer&) = delete;
    BaseRenderer& operator=(const BaseRenderer&) = delete;

    // Draws one subset with the vertex channels the applied pass needs (pass and matrix are set).
    virtual void Render(int subsetIndex, const VertexChannelBindings& channels) = 0;
    // Whether runs of equal pass may be drawn together by RenderMultiple.
    virtual bool SupportsBatching() const;
    // dynamicBatchingAllowed false keeps the run from being transformed into one dynamic batch.
    virtual void RenderMultiple(const BatchInstanceData* instances, size_t count,
                                const VertexChannelBindings& channels, bool dynamicBatchingAllowed);
    // The renderer's side the batch walk reads (its mesh); null when it cannot be batched.
    virtual const IBatchRenderNode* GetBatchRenderNode() const;
    // Set / clear the visible flag; the Renderer component also notifies its game object.
    virtual void RendererBecameVisible();
    virtual void RendererBecameInvisible();
    // The layer (0-31) for culling masks.
    virtual int GetLayer() const = 0;
    // Subtracted from the sort distance.
    virtual float GetSortingFudge() const;
    virtual int GetMaterialCount() const = 0;
    virtual PPtr<Material> GetMaterial(int index) const = 0;
    // The sub-mesh drawn for a material slot: the slot itself unless a renderer maps it.
    virtual int GetSubsetIndex(int index) const;
    virtual int32_t GetStaticBatchKey() const;
    virtual int32_t GetMeshID() const;
    virtual int32_t GetDistanceSortingOrder() const;
    // Recomputes the transform info from the transform and the local bounds (dirty flags untouched).
    virtual void UpdateTransformInfo() = 0;

    // Refreshes when either dirty flag is set (then clears both), then answers the world bounds.
    void GetWorldAABB(AABB& out);
    // The same refresh, then the whole info.
    const TransformInfo& GetTransformInfo();
    // The info as last refreshed (worker threads read it without refreshing).
    const TransformInfo& GetCachedTransformInfo() const { return m_TransformInfo; }

    // The 16-bit index, 0xFFFF answered as -1. which: 0 static, 1 dynamic.
    int GetLightmapIndex(int which) const;
    // -1 stores "none"; 0..65535 store as given; anything else stores "none" and logs an error.
    void SetLightmapIndex(int which, int value);
    void SetLightmapST(int which, const Vector4f& scaleOffset);
    const Vector4f& GetLightmapST(int which) const { return m_LightmapST[which]; }
    uint16_t GetLightmapIndexRaw(int which) const { return m_LightmapIndex[which]; }

    RendererType GetRendererType() const { return m_RendererType; }
    uint8_t GetCastShadows() const { return m_CastShadows; }
    void SetCastShadows(uint8_t mode) { m_CastShadows = mode; }
    bool GetReceiveShadows() const { return m_ReceiveShadows != 0; }
    void SetReceiveShadows(bool on) { m_ReceiveShadows = on ? 1 : 0; }
    bool IsVisibleInScene() const { return m_IsVisibleInScene != 0; }
    int32_t GetReflectionProbeUsage() const { return m_ReflectionProbeUsage; }
    // 0 off, 1 blended from the probes' tetrahedra, 2 from the probes without tetrahedra.
    int32_t GetLightProbeUsage() const { return m_UseLightProbes; }
    // Mode 1's last cell or mode 2's probe index; probe lookups update it.
    int32_t GetLightProbeHint() const { return m_LightProbeHint; }
    void SetLightProbeHint(int32_t hint) { m_LightProbeHint = hint; }
    PPtr<Transform> GetLightProbeAnchor() const { return m_ProbeAnchor; }
    // Mode 1 with tetrahedra or mode 2 with probes, and neither a static nor a realtime lightmap.
    bool IsLitByLightProbes(bool tetrahedra, bool probes) const;
    uint32_t GetSortingKey() const { return m_SortingKey; }
    bool IsTransformInfoDirty() const { return m_TransformDirty != 0; }
    bool IsBoundsDirty() const { return m_BoundsDirty != 0; }
    // The renderer's own property block, or null.
    MaterialPropertyBlock* GetPropertyBlock() const { return m_PropertyBlock; }

    // The sort key of a layer index and an order: each half the signed value plus 32768.
    static uint32_t ComputeSortingKey(int layerIndex, int order);

protected:
    Vector4f m_LightmapST[2];
    uint16_t m_LightmapIndex[2];
    RendererType m_RendererType;
    uint8_t m_CastShadows = 1;
    uint8_t m_ReceiveShadows = 1;
    uint8_t m_IsVisibleInScene = 0;
    int32_t m_ReflectionProbeUsage = 0;
    uint8_t m_TransformDirty = 1;
    uint8_t m_BoundsDirty = 1;
    TransformInfo m_TransformInfo;
    // The word before the sort key; a pointer on 64-bit builds.
    MaterialPropertyBlock* m_PropertyBlock = nullptr;
    uint32_t m_SortingKey = kDefaultSortingKey;
    // Light-probe use (1: from the probes, 0: off), the lookup's reuse hint (-1: none) and the
    // optional sampling anchor.
    int32_t m_UseLightProbes = 0;
    int32_t m_LightProbeHint = -1;
    PPtr<Transform> m_ProbeAnchor;
};
