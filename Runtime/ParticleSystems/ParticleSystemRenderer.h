#pragma once
// ParticleSystemRenderer (class ID 199): draws the particles of the ParticleSystem on its game
// object and of every descendant system reached through game objects without a renderer of their
// own. Quads are written in view space straight into the device's dynamic vertex buffer, so runs
// of particle renderers sharing a pass go out as one draw (at most 5333 particles); mesh mode
// draws one instance of a cached mesh per particle. The meshes' triangle lists are copied into a
// cache after load and whenever a mesh announces a change. Main thread only; every draw first
// waits for the frame's particle jobs.

#include "Runtime/GraphicsResources/Renderers/Renderer.h"
#include "Runtime/MeshRendering/BatchMeshInterfaces.h"
#include "Runtime/MeshRendering/ObjectUserList.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlatformServices/Math/AABB.h"

#include <cstddef>
#include <cstdint>

class Mesh;
class ParticleBuffer;
struct ParticleQuadSettings;
class ParticleSystem;
struct ParticleRenderData;

enum ParticleRenderMode : int32_t
{
    kParticleRenderCameraFacing = 0,
    kParticleRenderStretched = 1,
    kParticleRenderHorizontalQuad = 2,
    kParticleRenderVerticalQuad = 3,
    kParticleRenderMeshInstance = 4,
};

enum ParticleSortMode : int32_t
{
    kParticleSortUnsorted = 0,
    kParticleSortBackToFront = 1,
    kParticleSortOldestOnTop = 2,
    kParticleSortYoungestOnTop = 3,
};

class ParticleSystemRenderer : public Renderer, public IBatchRenderNode
{
    ORVEX_OBJECT_CLASS(ParticleSystemRenderer, Renderer, 199, false)
    ORVEX_DECLARE_TRANSFER
public:
    static constexpr int kMaxMeshes = 4;
    // Particles of one quad chunk (4 vertices each, so 21332 vertices).
    static constexpr size_t kMaxParticlesPerChunk = 5333;

    ParticleSystemRenderer(MemLabelIdentifier label, ObjectCreationMode mode);
    ~ParticleSystemRenderer() override;

    static void InitializeClass();

    // Object / Renderer.
    void PrepareForDestroy() override;
    void AfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    void UpdateLocalAABB() override;
    void UpdateSceneState() override;

    // BaseRenderer.
    void Render(int subsetIndex, const VertexChannelBindings& channels) override;
    bool SupportsBatching() const override { return m_RenderMode != kParticleRenderMeshInstance; }
    // Runs of at most 5333 particles each go out as one draw; a bigger renderer draws alone.
    void RenderMultiple(const BatchInstanceData* instances, size_t count, const VertexChannelBindings& channels,
                        bool dynamicBatchingAllowed) override;
    const IBatchRenderNode* GetBatchRenderNode() const override { return this; }
    float GetSortingFudge() const override { return m_SortingFudge; }
    uint8_t GetRendererKind() const override { return kRendererParticleSystem; }
    int32_t GetRendererInstanceID() const override { return GetInstanceID(); }

    // The settings the quad writers read.
    ParticleQuadSettings GetQuadSettings() const;

    // Bounds of everything this renderer draws (its local space), from the system's post-update.
    void SetLocalAABB(const AABB& bounds);
    const AABB& GetLocalAABB() const { return m_LocalBounds; }
    // The local bounds turned by the transform's world rotation and moved to its position.
    AABB GetWorldAABBNoScale() const;
    // The box of system and its drawn descendants; the root's box starts the result.
    void ComputeCombinedBounds(const ParticleSystem& system, MinMaxAABB& bounds, bool isRoot) const;

    // Particles drawn for system: its own and those of descendants without a renderer.
    static void CountRenderedParticles(size_t& count, const ParticleSystem& system, bool isRoot);
    // Copies system's and its drawn descendants' particles to combined from offset on, in world
    // space, with their render data.
    static void GatherCombinedParticles(size_t& offset, ParticleBuffer& combined, ParticleRenderData& renderData,
                                        ParticleSystem& system, bool isRoot, bool meshMode);
    // Mesh instances need the rotation axes of every system drawn.
    static void RequireRotationAxes(ParticleSystem& system, bool isRoot);
    // Orders the buffer (and render data when given) by the sort mode: back to front with the
    // particle-to-view matrix (mode 1), youngest first (2), oldest first (3).
    static void SortParticles(const Matrix4x4f& particleToView, ParticleBuffer& buffer, int sortMode,
                              ParticleRenderData* renderData);
    // The mesh of a particle whose mesh-choice draw is r: the first j with j/n <= r <= (j+1)/n.
    static int ChooseMesh(float r, int meshCount);
    // The integer sort key of one particle; saturated to the int32 range (NaN gives 0).
    static int32_t MakeSortKey(float value);

    // Draws or writes (output not null: 4 vertices per particle, in view space) the particles
    // counted for system. total is CountRenderedParticles' answer.
    void RenderParticles(ParticleSystem& system, const VertexChannelBindings& channels, uint8_t* output,
                         size_t total);

    // The usable meshes among the four references, packed to the front, and their triangles.
    void UpdateMeshCache();
    int GetCachedMeshCount() const;
    Mesh* GetCachedMesh(int slot) const { return m_CachedMeshes[slot]; }
    const dynamic_array<uint16_t>& GetCachedTriangles(int slot) const { return m_MeshTriangles[slot]; }
    // Message handlers.
    void OnMeshDeleted(Mesh* mesh);
    void OnMeshModified();

    int32_t m_RenderMode = kParticleRenderCameraFacing;
    int32_t m_SortMode = kParticleSortUnsorted;
    float m_MaxParticleSize = 0.5f;
    float m_CameraVelocityScale = 0.0f;
    float m_VelocityScale = 0.0f;
    float m_LengthScale = 2.0f;
    float m_SortingFudge = 0.0f;
    float m_NormalDirection = 1.0f;
    PPtr<Mesh> m_Mesh[kMaxMeshes];

private:
    static void DrawBatch(const BatchInstanceData* items, size_t count, size_t total,
                          const VertexChannelBindings& channels);
    void RenderMeshes(const ParticleBuffer& buffer, const ParticleRenderData& renderData, const Matrix4x4f& viewMatrix,
                      const Matrix4x4f& particleMatrix, const VertexChannelBindings& channels);
    // Unlinks the link to mesh (every link for null).
    void UnlinkMesh(const Mesh* mesh);
    void CopyMeshTriangles();

    Mesh* m_CachedMeshes[kMaxMeshes] = {nullptr, nullptr, nullptr, nullptr};
    ObjectUserNode m_MeshUsers[kMaxMeshes];
    const Mesh* m_LinkedMeshes[kMaxMeshes] = {nullptr, nullptr, nullptr, nullptr};
    dynamic_array<uint16_t> m_MeshTriangles[kMaxMeshes];
    AABB m_LocalBounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
};
