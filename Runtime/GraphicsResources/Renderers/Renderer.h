#pragma once
// Renderer (class ID 25, abstract): the base of every drawable component. It keeps the material
// slots and their sub-mesh mapping, an optional property block, lightmaps, sorting and cached
// bounds, and joins the renderer scene lazily: a change that may add it only queues it in the
// pending list, and UpdatePendingRenderers (once a frame) lets every queued renderer decide.
// Removal from the scene is immediate. Main thread only.

#include "Runtime/GraphicsResources/Renderers/BaseRenderer.h"
#include "Runtime/ObjectModel/Component.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"

#include <cstdint>

class Renderer;
class Transform;

// What a renderer asks of the LOD group that lists it (the group component implements it).
class IRendererLODGroup
{
public:
    virtual ~IRendererLODGroup() = default;
    // Bit i set when LOD i lists the renderer.
    virtual uint32_t GetLODMaskForRenderer(const Renderer& renderer) const = 0;
    // The group's index in the LOD group manager.
    virtual uint16_t GetLODGroupIndex() const = 0;
    // The renderer is going away: the group forgets it (its last entry takes the place).
    virtual void RemoveRendererFromGroup(Renderer& renderer) = 0;
};

class Renderer : public Component, public BaseRenderer
{
    ORVEX_OBJECT_CLASS(Renderer, Component, 25, true)
    ORVEX_DECLARE_TRANSFER
public:
    Renderer(RendererType type, MemLabelIdentifier label, ObjectCreationMode mode);
    ~Renderer() override;

    // Object / Component.
    void PrepareForDestroy() override;
    // Runs CheckConsistency first: the player's loader runs no consistency pass.
    void AfterLoad(int mode) override;
    void CheckConsistency() override;
    void ResetWithContext() override;
    void SetMessageInterest(int supportedMessages) override;
    void Deactivate(int mode) override;

    // BaseRenderer.
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    int GetLayer() const override;
    int GetMaterialCount() const override;
    PPtr<Material> GetMaterial(int index) const override;
    int GetSubsetIndex(int index) const override;
    void UpdateTransformInfo() override;

    // Subclasses fill m_LocalAABB's counterpart (m_TransformInfo.localAABB); empty here.
    virtual void UpdateLocalAABB();
    // The extent (min u, min v, size u, size v) of the lightmap UVs this renderer draws with, when
    // it knows one; the realtime GI stretches it over the renderer's rectangle. None here.
    virtual bool GetLightmapUVBounds(Vector4f& out) const
    {
        (void)out;
        return false;
    }
    // Joins the scene when it should be there, else leaves it. Subclasses do their own work, then
    // call this.
    virtual void UpdateSceneState();
    // The scene handle (-1 while the scene refuses additions).
    virtual int AddToScene();
    virtual void RemoveFromScene();
    virtual void SetSubsetIndex(int index, int subset);

    // Scene membership.
    void SetEnabled(bool enabled);
    bool GetEnabled() const { return m_Enabled != 0; }
    void UpdateVisibleInScene(bool isRenderable);
    bool ShouldBeInScene() const;
    void SetInGlobalList(bool linked);
    bool IsInGlobalList() const;
    // Runs every queued renderer's UpdateSceneState (each is unlinked first).
    static void UpdatePendingRenderers();
    void RefreshSceneNode();
    void RefreshSceneNodeLOD();
    void RefreshSceneNodeLayer();
    // The scene moved the node to `handle`.
    void SetSceneHandle(int handle) { m_SceneHandle = handle; }
    int GetSceneHandle() const { return m_SceneHandle; }
    bool IsInScene() const { return m_SceneHandle != -1; }

    // Bounds and transform.
    void SetTransformDirty();
    void MarkBoundsDirty();
    Transform& GetTransformForRendering();

    bool IsVisible() const { return m_IsVisibleInScene != 0; }

    // Materials.
    void SetMaterial(PPtr<Material> material, int index);
    void SetMaterialCount(int count);
    // This renderer's own instance of slot `index`'s material (made on first use, then stored).
    Material* GetMaterialInstance(int index, bool quiet);
    const dynamic_array<PPtr<Material>>& GetMaterialArray() const { return m_Materials; }

    // Sub-meshes.
    void SyncSubsetIndices();
    void ClearSubsetIndices();
    const dynamic_array<uint32_t>& GetSubsetIndices() const { return m_SubsetIndices; }

    // Property block.
    MaterialPropertyBlock& GetOrCreatePropertyBlock();
    // Copies `block` into the own block (created when needed) and rehashes it.
    void SetPropertyBlock(const MaterialPropertyBlock& block);
    void ClearPropertyBlock();

    // Sorting.
    void SetSortingLayerID(int32_t id);
    int32_t GetSortingLayerID() const { return m_SortingLayerID; }
    void SetSortingOrder(int16_t order);
    int16_t GetSortingOrder() const { return m_SortingOrder; }
    int16_t GetSortingLayerIndex() const { return m_SortingLayerIndex; }

    // Renderable (the subclass has something to draw).
    bool IsRenderable() const { return m_IsRenderable != 0; }

    // LOD group membership; the group sets and clears it.
    IRendererLODGroup* GetLODGroup() const { return m_LODGroup; }
    void SetLODGroup(IRendererLODGroup* group) { m_LODGroup = group; }

    void SetStaticBatchRoot(PPtr<Transform> root) { m_StaticBatchRoot = root; }
    PPtr<Transform> GetStaticBatchRoot() const { return m_StaticBatchRoot; }
    void SetUseLightProbes(bool on) { m_UseLightProbes = on ? 1 : 0; }
    bool GetUseLightProbes() const { return m_UseLightProbes != 0; }
    PPtr<Transform> GetProbeAnchor() const { return m_ProbeAnchor; }

    // Class callbacks: the message handlers, the animation bindings, the identity transform.
    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();
    // The hidden transform statically batched renderers use when their root names nothing.
    static Transform* GetIdentityTransform();

    // The node in the pending-renderer list (a circular list with a static sentinel).
    struct PendingNode
    {
        PendingNode* prev = nullptr;
        PendingNode* next = nullptr;
        Renderer* owner = nullptr;
    };

protected:
    void SetRenderable(bool renderable) { UpdateVisibleInScene(renderable); }

private:
    void LinkPending();
    void UnlinkPending();
    void RecomputeSortingKey();
    void RecomputeSortingLayerIndex();

    int32_t m_SceneHandle = -1;
    dynamic_array<PPtr<Material>> m_Materials;
    dynamic_array<uint32_t> m_SubsetIndices;
    PPtr<Transform> m_StaticBatchRoot;
    IRendererLODGroup* m_LODGroup = nullptr;
    PendingNode m_PendingNode;
    uint8_t m_Enabled = 1;
    uint8_t m_IsRenderable = 1;
    int32_t m_SortingLayerID = 0;
    int16_t m_SortingOrder = 0;
    int16_t m_SortingLayerIndex = 0;
};
