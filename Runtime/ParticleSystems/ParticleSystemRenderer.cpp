/*
 * Draws a particle system, together with the child systems that have no renderer of their own, as
 * camera-space quads or as copies of up to four meshes. Render and RenderMultiple first wait for
 * the particle jobs, then count the particles; RenderParticles sizes its temporaries from that
 * count, gathers, sorts and fills them, and writes vertices into chunks of the device's dynamic
 * buffer. Counting and gathering must walk the same systems by the same rule, or the temporaries
 * would not fit. Mesh drawing relies on a cache of raw mesh pointers and copied triangles, which
 * is built after loading and kept current by the mesh messages.
 */
#include "Runtime/ParticleSystems/ParticleSystemRenderer.h"

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsDevice/DynamicVBO.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/VertexData.h"
#include "Runtime/MeshRendering/VertexFormat.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/MessageIdentifier.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/ParticleSystems/ParticleBuffer.h"
#include "Runtime/ParticleSystems/ParticleGeometry.h"
#include "Runtime/ParticleSystems/ParticleRandom.h"
#include "Runtime/ParticleSystems/ParticleSystem.h"
#include "Runtime/ParticleSystems/ParticlesModule.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlatformServices/Math/TriangleStripper.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"
#include "Runtime/ShadersAndMaterials/MaterialPropertyBlock.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

ORVEX_IMPLEMENT_OBJECT_CLASS(ParticleSystemRenderer)

namespace
{
// The object model cannot see this class: this module provides the class table's line 199.
const bool s_ParticleSystemRendererProvided = [] {
    ProvideEngineClassRegistration(ClassRegistration{ParticleSystemRenderer::kClassID,
                                                     &ParticleSystemRenderer::RegisterClass,
                                                     &ParticleSystemRenderer::InitializeClass, nullptr, nullptr});
    return true;
}();

// Turns depths and ages into integer keys with a step of 1/40000. Keys saturate once the value
// passes about 53687 (2147483648 / 40000), so particles beyond that compare as equal.
constexpr float kSortKeyScale = 40000.0f;
// Combined with the particle's random seed when its mesh is picked, so the choice is worked out at
// each draw and needs no storage in the particle.
constexpr uint32_t kMeshChoiceSalt = 0xBC524E5Fu;
// Mesh chunks use 16-bit indices, which can name vertices 0 to 65535.
constexpr uint32_t kMaxChunkVertices = 65536;
// A soft limit: it is tested before a particle is added, so the last mesh of a chunk may run past
// it.
constexpr uint32_t kMaxChunkIndices = 32000;
// Up to this many pairs (8 bytes each, 1984 bytes in all) are sorted on the stack; larger systems
// take a heap array.
constexpr size_t kStackSortPairs = 248;
constexpr float kMeshMinAxisLength = 0.00001f;
const char* const kMeshNames[ParticleSystemRenderer::kMaxMeshes] = {"m_Mesh", "m_Mesh1", "m_Mesh2", "m_Mesh3"};

void HandleRendererMeshDeleted(Object* receiver, int, MessageData& data)
{
    // The message carries the dying mesh as plain data; it is used as a pointer to compare against
    // the cache and the links.
    static_cast<ParticleSystemRenderer*>(receiver)->OnMeshDeleted(reinterpret_cast<Mesh*>(data.data));
}

void HandleRendererMeshModified(Object* receiver, int, MessageData&)
{
    static_cast<ParticleSystemRenderer*>(receiver)->OnMeshModified();
}

// Looked up at each call and not cached, so a system added to or removed from the game object is
// noticed at once. Null without a game object or a system; callers must test it.
ParticleSystem* SystemOf(const Component& component)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<ParticleSystem>() : nullptr;
}

// Such a system is drawn by its own renderer. The recursive walks below stop at it, and so leave
// out its children as well.
bool HasOwnRenderer(const ParticleSystem& system)
{
    GameObject* gameObject = system.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->QueryComponent<ParticleSystemRenderer>() != nullptr;
}

// Every child system of system's game object, in child order.
template <class Visit> void ForEachChildSystem(const ParticleSystem& system, Visit&& visit)
{
    Transform* transform = system.QueryTransform();
    if (transform == nullptr)
        return;
    for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
    {
        GameObject* child = transform->GetChild(i).GetGameObjectPtr();
        // Only direct children are visited, and deeper levels are reached when the visitor
        // recurses. A child without a system therefore cuts off the systems below it.
        if (ParticleSystem* childSystem = child != nullptr ? child->QueryComponent<ParticleSystem>() : nullptr)
            visit(*childSystem);
    }
}

// Null for an empty item or another kind of renderer; the kind has to be tested before the static
// cast. Constness is dropped because drawing may sort the system's store or enable its axes.
ParticleSystemRenderer* RendererOfItem(const BatchInstanceData& item)
{
    return item.node != nullptr && item.node->GetRendererKind() == kRendererParticleSystem
               ? const_cast<ParticleSystemRenderer*>(static_cast<const ParticleSystemRenderer*>(item.node))
               : nullptr;
}

VertexDeclaration* ParticleDeclaration(const VertexChannelBindings& channels)
{
    // Shared by all particle renderers and resolved on first use; the requested channels then
    // select the declaration.
    static VertexFormat::Lazy s_Format{kParticleVertexChannels, nullptr};
    VertexFormat* format = VertexFormat::GetLazy(s_Format);
    return format != nullptr ? format->GetVertexDeclaration(channels.channelMask, nullptr) : nullptr;
}

ParticleCameraInfo CurrentCameraInfo()
{
    ParticleCameraInfo info;
    RenderManager* manager = GetRenderManagerPtr();
    const Camera* camera = manager != nullptr ? dynamic_cast<const Camera*>(manager->GetCurrentCamera()) : nullptr;
    // Without a usable current camera the defaults are returned, and "valid" is not set.
    if (camera == nullptr)
        return info;
    info.valid = true;
    info.farPlaneWidth = camera->GetFarPlaneWorldWidth();
    info.farClip = camera->GetFar();
    info.orthographic = camera->GetOrthographic();
    info.velocity = camera->GetVelocity();
    return info;
}

// The transform's world position and rotation, no scale.
Matrix4x4f SystemMatrixNoScale(const ParticleSystem& system)
{
    // Stays the identity when the game object has no transform.
    Matrix4x4f m;
    m.SetIdentity();
    if (Transform* transform = system.QueryTransform())
        transform->LocalToWorldMatrixNoScale(m);
    return m;
}

// The slot a particle held before sorting and its key; sorting these pairs is cheaper than moving
// whole particles about.
struct SortPair
{
    int32_t index;
    int32_t key;
};

// Blocks of the draw's temporaries, 16-byte aligned.
struct AlignedBlock
{
    // Zero bytes allocate nothing and leave data null, which is how the draw skips the combined
    // block when one system supplies all the particles.
    explicit AlignedBlock(size_t bytes)
        : data(bytes > 0 ? static_cast<uint8_t*>(::operator new(bytes, std::align_val_t(16))) : nullptr)
    {
    }
    ~AlignedBlock()
    {
        // Aligned memory must be released with the alignment it was allocated with.
        if (data != nullptr)
            ::operator delete(data, std::align_val_t(16));
    }
    // The block owns its memory, so a copy would release it twice.
    AlignedBlock(const AlignedBlock&) = delete;
    AlignedBlock& operator=(const AlignedBlock&) = delete;
    uint8_t* data;
};
} // namespace

ParticleSystemRenderer::ParticleSystemRenderer(MemLabelIdentifier label, ObjectCreationMode mode)
    : Renderer(kRendererParticleSystem, label, mode)
{
    // Each node names this renderer as the user, so that a mesh holding the node can reach it with
    // its messages.
    for (ObjectUserNode& node : m_MeshUsers)
        node.object = this;
}

ParticleSystemRenderer::~ParticleSystemRenderer() = default;

void ParticleSystemRenderer::InitializeClass()
{
    RegisterMessageHandler(kClassID, kDidDeleteMesh, &HandleRendererMeshDeleted, kDidDeleteMesh.parameterClassId);
    // An edited mesh may have fewer vertices than the copied triangles name: the copy is renewed.
    RegisterMessageHandler(kClassID, kDidModifyMesh, &HandleRendererMeshModified, kDidModifyMesh.parameterClassId);
}

template <class TransferFunction> void ParticleSystemRenderer::Transfer(TransferFunction& transfer)
{
    // The base fields come first in the stream. The names are part of the serialized format, so
    // renaming one loses the stored value.
    Super::Transfer(transfer);
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
    transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_VelocityScale, "m_VelocityScale");
    transfer.Transfer(m_LengthScale, "m_LengthScale");
    transfer.Transfer(m_SortingFudge, "m_SortingFudge");
    transfer.Transfer(m_NormalDirection, "m_NormalDirection");
    transfer.Transfer(m_SortMode, "m_SortMode");
    for (int i = 0; i < kMaxMeshes; ++i)
        transfer.Transfer(m_Mesh[i], kMeshNames[i]);
}

ORVEX_IMPLEMENT_TRANSFER(ParticleSystemRenderer)

void ParticleSystemRenderer::PrepareForDestroy()
{
    // The nodes leave the meshes' user lists before the base tears the object down; otherwise a
    // mesh could still notify a renderer that is going away.
    UnlinkMesh(nullptr);
    Super::PrepareForDestroy();
}

void ParticleSystemRenderer::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // The mesh references can be resolved to objects now, so the raw pointers, triangle copies and
    // links are built here.
    UpdateMeshCache();
}

void ParticleSystemRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    // Written as "greater than zero" so that NaN, which fails every comparison, also becomes 0.
    m_MaxParticleSize = m_MaxParticleSize > 0.0f ? m_MaxParticleSize : 0.0f;
    // Held in 0 to 1: 1.7 becomes 1, while -0.2 and NaN become 0.
    m_NormalDirection = m_NormalDirection > 0.0f ? std::min(m_NormalDirection, 1.0f) : 0.0f;
}

void ParticleSystemRenderer::Reset()
{
    Super::Reset();
    m_RenderMode = kParticleRenderCameraFacing;
    m_SortMode = kParticleSortUnsorted;
    m_MaxParticleSize = 0.5f;
    m_CameraVelocityScale = 0.0f;
    m_VelocityScale = 0.0f;
    m_LengthScale = 2.0f;
    m_SortingFudge = 0.0f;
    m_NormalDirection = 1.0f;
    for (PPtr<Mesh>& mesh : m_Mesh)
        mesh = PPtr<Mesh>();
    // An empty box at the origin, until SetLocalAABB supplies the real bounds.
    m_LocalBounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

void ParticleSystemRenderer::RendererBecameVisible()
{
    Super::RendererBecameVisible();
    // The system is told about visibility changes through its renderer, after the base has handled
    // them.
    if (ParticleSystem* system = SystemOf(*this))
        system->BecameVisible();
}

void ParticleSystemRenderer::RendererBecameInvisible()
{
    Super::RendererBecameInvisible();
    if (ParticleSystem* system = SystemOf(*this))
        system->BecameInvisible();
}

void ParticleSystemRenderer::UpdateLocalAABB()
{
    m_TransformInfo.localAABB = m_LocalBounds;
}

void ParticleSystemRenderer::UpdateSceneState()
{
    // Only a renderer with a system to draw stays in the scene.
    if (SystemOf(*this) != nullptr)
    {
        // Changed only when the state differs, so a renderer already in the scene is not added
        // again.
        if (!IsRenderable())
            SetRenderable(true);
        MarkBoundsDirty();
    }
    else if (IsRenderable())
        SetRenderable(false);
    // Runs last, so the base works with the renderable state and the dirty mark decided above.
    Super::UpdateSceneState();
}

ParticleQuadSettings ParticleSystemRenderer::GetQuadSettings() const
{
    ParticleQuadSettings settings;
    settings.renderMode = m_RenderMode;
    settings.maxParticleSize = m_MaxParticleSize;
    settings.cameraVelocityScale = m_CameraVelocityScale;
    settings.velocityScale = m_VelocityScale;
    settings.lengthScale = m_LengthScale;
    settings.normalDirection = m_NormalDirection;
    return settings;
}

void ParticleSystemRenderer::SetLocalAABB(const AABB& bounds)
{
    // m_TransformInfo holds its own copy of this box, refreshed by UpdateLocalAABB. The transform
    // is marked dirty although it did not move, because the box did change.
    m_LocalBounds = bounds;
    SetTransformDirty();
}

AABB ParticleSystemRenderer::GetWorldAABBNoScale() const
{
    // Applies position and rotation but no scale, as SystemMatrixNoScale does for the particles.
    // Without a transform the local box is returned as it is.
    AABB out = m_LocalBounds;
    if (Transform* transform = QueryTransform())
        TransformAABBByRotation(m_LocalBounds, transform->GetPosition(), transform->GetRotation(), out);
    return out;
}

// --- Mesh cache ------------------------------------------------------------------------------

void ParticleSystemRenderer::UnlinkMesh(const Mesh* mesh)
{
    // Null drops every link. The match goes by m_LinkedMeshes and not by the cache, because
    // OnMeshDeleted may shift the cache while the links keep their slots.
    for (int k = 0; k < kMaxMeshes; ++k)
        if (mesh == nullptr || m_LinkedMeshes[k] == mesh)
        {
            m_MeshUsers[k].Unlink();
            m_LinkedMeshes[k] = nullptr;
        }
}

void ParticleSystemRenderer::UpdateMeshCache()
{
    // Old links go first: the nodes are reused below and must not still sit in another mesh's user
    // list.
    UnlinkMesh(nullptr);
    int next = 0;
    for (Mesh*& cached : m_CachedMeshes)
        cached = nullptr;
    for (int i = 0; i < kMaxMeshes; ++i)
    {
        Mesh* mesh = DereferenceAs<Mesh>(m_Mesh[i].GetInstanceID());
        // Only meshes with exactly one submesh are usable, since the triangle copy reads submesh 0
        // alone.
        if (mesh == nullptr || mesh->GetSubMeshCount() != 1)
            continue;
        // Mesh instances need float positions: any other layout counts as no mesh.
        if (mesh->GetVertexCount() > 0 &&
            mesh->GetChannelBegin<Vector3f>(kShaderChannelVertex, kChannelFormatFloat, 3).pointer == nullptr)
            continue;
        // Usable meshes are packed to the front: slots {A, none, B, none} are cached as {A, B,
        // null, null}. GetCachedMeshCount and ChooseMesh depend on there being no gaps.
        m_CachedMeshes[next++] = mesh;
    }
    // Has to follow the packing, since the triangles of slot k belong to cached mesh k.
    CopyMeshTriangles();
    // One link per distinct mesh, so each mesh tells this renderer once.
    for (int k = 0; k < next; ++k)
        if (std::find(m_CachedMeshes, m_CachedMeshes + k, m_CachedMeshes[k]) == m_CachedMeshes + k)
        {
            // With {A, B, A} the search for slot 2 finds A at slot 0, so only slots 0 and 1 are
            // linked.
            m_CachedMeshes[k]->AddObjectUser(m_MeshUsers[k]);
            m_LinkedMeshes[k] = m_CachedMeshes[k];
        }
}

void ParticleSystemRenderer::CopyMeshTriangles()
{
    for (int k = 0; k < kMaxMeshes; ++k)
    {
        dynamic_array<uint16_t>& triangles = m_MeshTriangles[k];
        // Emptied before any test, so a slot that is skipped keeps no triangles of an earlier
        // mesh. An empty copy makes the mesh draw nothing.
        triangles.resize_uninitialized(0);
        const Mesh* mesh = m_CachedMeshes[k];
        // Tested again although the cache accepted the mesh, because this also runs after an edit
        // that may have changed its submeshes.
        if (mesh == nullptr || mesh->GetSubMeshCount() != 1)
            continue;
        // The limit for the check at the end: with 24 vertices index 23 passes, while a single 24
        // empties the whole copy and the mesh is not drawn.
        const uint32_t vertexCount = mesh->GetVertexCount();
        const BatchSubMesh& subMesh = mesh->GetSubMesh(0);
        const uint16_t* indices = mesh->GetSubMeshIndexPointer(0);
        const size_t indexCount = indices != nullptr ? subMesh.indexCount : 0;
        // Lists are copied as they are and strips are expanded to lists; any other topology leaves
        // the copy empty.
        if (subMesh.topology == kPrimitiveTriangles)
            triangles.assign(indices, indices + indexCount);
        else if (subMesh.topology == kPrimitiveTriangleStrip)
        {
            // The triangles are counted first, because StripToTriangles writes straight into the
            // array and needs its final size.
            triangles.resize_uninitialized(CountTrianglesInStrip(indices, indexCount) * 3);
            if (!triangles.empty())
                StripToTriangles(indices, indexCount, triangles.data());
        }
        // Indices past the vertex data would be read while drawing.
        if (std::any_of(triangles.begin(), triangles.end(), [&](uint16_t v) { return v >= vertexCount; }))
            triangles.resize_uninitialized(0);
    }
}

int ParticleSystemRenderer::GetCachedMeshCount() const
{
    // Stops at the first null, which equals the number of usable meshes only while the cache is
    // packed to the front.
    int count = 0;
    while (count < kMaxMeshes && m_CachedMeshes[count] != nullptr)
        ++count;
    return count;
}

void ParticleSystemRenderer::OnMeshDeleted(Mesh* mesh)
{
    // The same mesh may fill several slots, so all of them are cleared.
    for (Mesh*& cached : m_CachedMeshes)
        if (cached == mesh)
            cached = nullptr;
    UnlinkMesh(mesh);
    // The usable meshes stay packed to the front; the links of the others stay where they are.
    int next = 0;
    for (int i = 0; i < kMaxMeshes; ++i)
    {
        if (m_CachedMeshes[i] == nullptr)
            continue;
        if (i != next)
        {
            // The pointer and its triangles move together. If A is deleted from {A, B, C}, the
            // cache becomes {B, C, null} and slots 0 and 1 receive the triangles of B and C;
            // whatever slot 2 still holds lies past the mesh count.
            m_CachedMeshes[next] = m_CachedMeshes[i];
            m_CachedMeshes[i] = nullptr;
            m_MeshTriangles[next].assign(m_MeshTriangles[i].begin(), m_MeshTriangles[i].end());
        }
        ++next;
    }
}

// The handler does not pass on which mesh changed, so every slot is copied again.
void ParticleSystemRenderer::OnMeshModified()
{
    // The links stay: the mesh is walking its users while it tells them.
    CopyMeshTriangles();
}

// --- Counting, gathering, bounds -----------------------------------------------------------------

void ParticleSystemRenderer::CountRenderedParticles(size_t& count, const ParticleSystem& system, bool isRoot)
{
    // The root is exempt from the test because the renderer it would find is the one asking.
    if (!isRoot && HasOwnRenderer(system))
        return;
    // Adds to the caller's count, which must start at zero. The result is also the capacity
    // GatherCombinedParticles relies on, so both must visit the same systems.
    count += system.GetParticleCount();
    ForEachChildSystem(system, [&](ParticleSystem& child) { CountRenderedParticles(count, child, false); });
}

void ParticleSystemRenderer::RequireRotationAxes(ParticleSystem& system, bool isRoot)
{
    if (!isRoot && HasOwnRenderer(system))
        return;
    // The live and the staging store are treated alike, so that both carry the axis array. This
    // happens before the particles are gathered or drawn.
    if (!system.GetStore().UsesAxisOfRotation())
        system.GetStore().EnableAxisOfRotation();
    if (!system.GetStagingStore().UsesAxisOfRotation())
        system.GetStagingStore().EnableAxisOfRotation();
    ForEachChildSystem(system, [&](ParticleSystem& child) { RequireRotationAxes(child, false); });
}

void ParticleSystemRenderer::GatherCombinedParticles(size_t& offset, ParticleBuffer& combined,
                                                     ParticleRenderData& renderData, ParticleSystem& system,
                                                     bool isRoot, bool meshMode)
{
    if (!isRoot && HasOwnRenderer(system))
        return;
    const ParticleBuffer& store = system.GetStore();
    const size_t n = store.Count();
    if (n > 0)
    {
        // The axes are copied only when meshes are drawn and this store has them; quads do not
        // need them.
        combined.Append(store, offset, meshMode && store.UsesAxisOfRotation(), false);
        if (system.GetSettings().moveWithTransform)
        {
            // Combined particles are drawn with one shared matrix, so those stored relative to
            // their system are brought into world space here. With the system at (10, 0, 0) and no
            // rotation, position (1, 0, 0) becomes (11, 0, 0); velocities and axes are directions
            // and only rotate.
            const Matrix4x4f m = SystemMatrixNoScale(system);
            for (size_t i = offset; i < offset + n; ++i)
            {
                combined.position[i] = m.MultiplyPoint3(combined.position[i]);
                combined.velocity[i] = m.MultiplyVector3(combined.velocity[i]);
                combined.animatedVelocity[i] = m.MultiplyVector3(combined.animatedVelocity[i]);
            }
            if (combined.UsesAxisOfRotation())
                for (size_t i = offset; i < offset + n; ++i)
                    combined.axisOfRotation[i] = m.MultiplyVector3(combined.axisOfRotation[i]);
        }
        // Each system fills the render data of its own range, from its own settings, while the
        // range is still known; a later sort mixes the systems.
        system.FillRenderData(combined, renderData, offset, offset + n);
        // Passed by reference through the recursion: with 3 particles in the root and 2 in a
        // child, they take slots 0 to 2 and 3 to 4.
        offset += n;
    }
    ForEachChildSystem(system, [&](ParticleSystem& child) {
        GatherCombinedParticles(offset, combined, renderData, child, false, meshMode);
    });
}

void ParticleSystemRenderer::ComputeCombinedBounds(const ParticleSystem& system, MinMaxAABB& bounds,
                                                   bool isRoot) const
{
    if (!isRoot && HasOwnRenderer(system))
        return;
    const MinMaxAABB& own = system.GetRuntime().bounds;
    AABB box(own.GetCenter(), own.GetExtent());
    // Bounds of a system that does not move with its transform are in world space, so they are
    // brought into the space of this renderer's transform.
    if (!system.GetSettings().moveWithTransform)
    {
        if (Transform* transform = QueryTransform())
        {
            Matrix4x4f worldToLocal;
            transform->GetWorldToLocalMatrix(worldToLocal);
            AABB local;
            TransformAABBSlow(box, worldToLocal, local);
            box = local;
        }
    }
    const Vector3f lo = box.GetCenter() - box.GetExtent();
    const Vector3f hi = box.GetCenter() + box.GetExtent();
    // The root replaces whatever the caller passed in and the children only enlarge it, so bounds
    // need no initial value.
    if (isRoot)
        bounds = MinMaxAABB(lo, hi);
    else
    {
        bounds.Encapsulate(lo);
        bounds.Encapsulate(hi);
    }
    ForEachChildSystem(system, [&](ParticleSystem& child) { ComputeCombinedBounds(child, bounds, false); });
}

// --- Sorting ---------------------------------------------------------------------------------------

int32_t ParticleSystemRenderer::MakeSortKey(float value)
{
    // Ages reach 1e5 s and depths many thousand units: the product leaves the int32 range.
    if (!(value == value))
        return 0;
    // 2147483520 is the largest float below 2^31. Converting a larger value to int32 is undefined,
    // so an age of 60000 s, scaled to 2.4e9, gives INT_MAX.
    if (value >= 2147483520.0f)
        return INT_MAX;
    if (value <= -2147483648.0f)
        return INT_MIN;
    // The fraction is cut off. Integer keys also keep the sort's comparison consistent, which raw
    // floats would not if one were NaN.
    return int32_t(value);
}

void ParticleSystemRenderer::SortParticles(const Matrix4x4f& m, ParticleBuffer& buffer, int sortMode,
                                           ParticleRenderData* renderData)
{
    const size_t n = buffer.Count();
    // Fewer than two particles, the unsorted mode and unknown modes leave the buffer untouched.
    if (n < 2 || sortMode < kParticleSortBackToFront || sortMode > kParticleSortYoungestOnTop)
        return;
    SortPair stackPairs[kStackSortPairs];
    std::unique_ptr<SortPair[]> heapPairs;
    SortPair* pairs = stackPairs;
    if (n > kStackSortPairs)
    {
        heapPairs.reset(new SortPair[n]);
        pairs = heapPairs.get();
    }
    // Keys sort upwards and later particles are drawn over earlier ones. Ages 1 and 3 give 40000
    // and 120000 for oldest on top, so the older is drawn last; the negative scale reverses that.
    const float ageScale = sortMode == kParticleSortOldestOnTop ? kSortKeyScale : -kSortKeyScale;
    for (size_t i = 0; i < n; ++i)
    {
        float value;
        if (sortMode == kParticleSortBackToFront)
        {
            const Vector3f& p = buffer.position[i];
            // The view-space z without its translation, which would add the same amount to each
            // particle and not change the order. The smallest z is drawn first.
            value = (m[2] * p.x + m[6] * p.y + m[10] * p.z) * kSortKeyScale;
        }
        else
            value = (buffer.startLifetime[i] - buffer.lifetime[i]) * ageScale;
        // The remaining lifetime counts down from the starting one, so their difference above is
        // the particle's age.
        pairs[i] = SortPair{int32_t(i), MakeSortKey(value)};
    }
    // Not a stable sort: particles with equal keys may come out in any order.
    std::sort(pairs, pairs + n, [](const SortPair& a, const SortPair& b) { return a.key < b.key; });

    // The destination of each particle's starting slot, then the cycles walked with swaps.
    std::unique_ptr<uint32_t[]> destination(new uint32_t[n]);
    // Inverts the sorted list: if it names the old slots 2, 0, 1, then old slot 0 goes to 1, slot
    // 1 to 2 and slot 2 to 0.
    for (size_t j = 0; j < n; ++j)
        destination[size_t(pairs[j].index)] = uint32_t(j);
    for (size_t i = 0; i < n; ++i)
    {
        // Each swap puts the particle at i into its final slot t and brings another one to i. With
        // destinations {1, 2, 0} two swaps finish the cycle, so at most n - 1 swaps are made and
        // no second buffer is needed.
        while (destination[i] != i)
        {
            const size_t t = destination[i];
            buffer.SwapParticles(i, t);
            // Render data that is already filled has to move with its particles. The caller passes
            // null when it fills that data after sorting.
            if (renderData != nullptr)
            {
                std::swap(renderData->colors[i], renderData->colors[t]);
                std::swap(renderData->sizes[i], renderData->sizes[t]);
                if (renderData->frames != nullptr)
                    std::swap(renderData->frames[i], renderData->frames[t]);
            }
            // The destination travels with the particle; without this the loop would not end.
            std::swap(destination[i], destination[t]);
        }
    }
}

// --- Drawing ---------------------------------------------------------------------------------------

void ParticleSystemRenderer::Render(int, const VertexChannelBindings& channels)
{
    // The jobs write the stores that are counted, sorted and read below, so they must finish
    // first.
    GetParticleUpdateRegistry().SyncAndPostUpdate();
    ParticleSystem* system = SystemOf(*this);
    if (system == nullptr)
        return;
    size_t total = 0;
    CountRenderedParticles(total, *system, true);
    if (total > 0)
        RenderParticles(*system, channels, nullptr, total);
}

void ParticleSystemRenderer::RenderMultiple(const BatchInstanceData* items, size_t count,
                                            const VertexChannelBindings& channels, bool)
{
    GetParticleUpdateRegistry().SyncAndPostUpdate();
    // Items from runStart up to i form the pending run, holding runTotal particles. Items without
    // a system are passed over here and again in DrawBatch.
    size_t runStart = 0;
    size_t runTotal = 0;
    for (size_t i = 0; i < count; ++i)
    {
        ParticleSystemRenderer* renderer = RendererOfItem(items[i]);
        ParticleSystem* system = renderer != nullptr ? SystemOf(*renderer) : nullptr;
        if (system == nullptr)
            continue;
        size_t n = 0;
        CountRenderedParticles(n, *system, true);
        // With items of 40, 50 and 30 percent of a chunk, the first two are drawn together and the
        // third starts a new run.
        if (runTotal + n > kMaxParticlesPerChunk)
        {
            if (runTotal > 0)
                DrawBatch(items + runStart, i - runStart, runTotal, channels);
            runStart = i;
            runTotal = 0;
            // An item too big for any chunk is drawn alone, and the next run starts after it.
            if (n > kMaxParticlesPerChunk)
            {
                DrawBatch(items + i, 1, n, channels);
                runStart = i + 1;
                continue;
            }
        }
        runTotal += n;
    }
    // The last run has no following item to trigger its draw.
    if (runTotal > 0)
        DrawBatch(items + runStart, count - runStart, runTotal, channels);
}

void ParticleSystemRenderer::DrawBatch(const BatchInstanceData* items, size_t count, size_t total,
                                       const VertexChannelBindings& channels)
{
    GfxDevice& device = GetGfxDevice();
    const ParticleSystemRenderer* first = RendererOfItem(items[0]);
    // The first item's properties are set for the whole batch.
    if (first != nullptr && first->GetPropertyBlock() != nullptr)
        device.SetMaterialProperties(*first->GetPropertyBlock());
    // Kept for the end: the quads are written in view space, so they are drawn with an identity
    // view, and later draws need the real one back.
    const Matrix4x4f view = device.GetViewMatrix();
    if (total > kMaxParticlesPerChunk)
    {
        // A single renderer too big for one chunk draws itself in chunks.
        ParticleSystemRenderer* renderer = RendererOfItem(items[0]);
        if (ParticleSystem* system = renderer != nullptr ? SystemOf(*renderer) : nullptr)
            renderer->RenderParticles(*system, channels, nullptr, total);
        return;
    }
    DynamicVBO* vbo = device.GetDynamicVBO();
    void* vertices = nullptr;
    // Four corners for each particle; the quad topology needs no indices.
    const uint32_t vertexCount = uint32_t(4 * total);
    if (vbo == nullptr ||
        !vbo->GetChunk(sizeof(ParticleVertex), vertexCount, 0, kPrimitiveQuads, &vertices, nullptr))
        return;
    uint8_t* out = static_cast<uint8_t*>(vertices);
    size_t written = 0;
    for (size_t i = 0; i < count; ++i)
    {
        ParticleSystemRenderer* renderer = RendererOfItem(items[i]);
        ParticleSystem* system = renderer != nullptr ? SystemOf(*renderer) : nullptr;
        if (system == nullptr)
            continue;
        size_t n = 0;
        // Counted again because only the sum was passed in. The counts must add up to total, which
        // is the size of the chunk being filled.
        CountRenderedParticles(n, *system, true);
        if (n == 0)
            continue;
        // Each renderer writes right behind the previous one: after 3 particles the next starts at
        // vertex 12.
        renderer->RenderParticles(*system, channels, out + written * 4 * sizeof(ParticleVertex), n);
        written += n;
    }
    // The chunk is given back before it is drawn, with the vertex count it was requested with.
    vbo->ReleaseChunk(vertexCount, 0);
    device.SetViewMatrix(Matrix4x4f::identity);
    vbo->DrawChunk(channels, ParticleDeclaration(channels));
    // Only a draw that joins several items counts as a batch. Each quad is two triangles, so 10
    // particles add 20 triangles and 40 vertices.
    if (count >= 2)
        device.GetFrameStats().AddBatch(int(count), int(2 * total), int(4 * total));
    device.SetViewMatrix(view);
}

// With an output the quads go into the caller's chunk and the caller draws them; with null this
// method draws them itself. The total must come from CountRenderedParticles for the same system,
// as all the temporaries are sized by it.
void ParticleSystemRenderer::RenderParticles(ParticleSystem& system, const VertexChannelBindings& channels,
                                             uint8_t* output, size_t total)
{
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f view = device.GetViewMatrix();
    if (total == 0)
        return;
    const bool meshMode = m_RenderMode == kParticleRenderMeshInstance;
    // Has to come before the stores are read, because RenderMeshes turns each mesh about its
    // particle's axis.
    if (meshMode)
        RequireRotationAxes(system, true);
    ParticleBuffer& own = system.GetStore();
    // More particles than the system's own means that children contribute. Otherwise its store is
    // used directly and nothing is copied.
    const bool combinedCase = total > own.Count();

    // One block holds three arrays in a row: colours, sizes and frames, each with room for total
    // entries.
    AlignedBlock renderBlock(total * (sizeof(ColorRGBA32) + 2 * sizeof(float)));
    ParticleRenderData renderData;
    renderData.colors = reinterpret_cast<ColorRGBA32*>(renderBlock.data);
    renderData.sizes = reinterpret_cast<float*>(renderBlock.data + total * sizeof(ColorRGBA32));
    renderData.frameStorage = renderData.sizes + total;
    renderData.count = total;

    Matrix4x4f particleMatrix;
    // Remains the identity for combined particles, which are already in world space.
    particleMatrix.SetIdentity();
    // Declared before the buffer that wraps it, so the memory is released after that buffer is
    // gone. Sized for the most bytes a particle can take.
    AlignedBlock combinedBlock(combinedCase ? total * ParticleBuffer::kMaxBytesPerParticle : 0);
    ParticleBuffer combined;
    ParticleBuffer* buffer = &own;
    if (combinedCase)
    {
        // Enabled before the memory is wrapped, so the buffer's arrays include the axis.
        if (meshMode)
            combined.EnableAxisOfRotation();
        combined.WrapExternal(combinedBlock.data, total);
        size_t offset = 0;
        GatherCombinedParticles(offset, combined, renderData, system, true, meshMode);
        // Sorted after all systems are gathered, so that particles of different systems are
        // ordered among each other. The render data is already filled and is reordered too.
        if (m_SortMode != kParticleSortUnsorted)
            SortParticles(view, combined, m_SortMode, &renderData);
        buffer = &combined;
    }
    else
    {
        // The particles stay in the system's space and the matrix carries them into the world,
        // which saves changing each position.
        if (system.GetSettings().moveWithTransform)
            particleMatrix = SystemMatrixNoScale(system);
        if (m_SortMode != kParticleSortUnsorted)
        {
            Matrix4x4f sortMatrix;
            // Depth is measured from the view, so the sort needs the system's matrix and the view
            // together.
            MultiplyMatrices3x4(view, particleMatrix, sortMatrix);
            // This reorders the system's own store in place. The render data is filled afterwards,
            // in the new order, hence the null.
            SortParticles(sortMatrix, own, m_SortMode, nullptr);
        }
        system.FillRenderData(own, renderData, 0, own.Count());
    }

    int32_t tilesX = 1;
    int32_t tilesY = 1;
    // The tile counts of the root system apply to the whole draw, children included.
    system.GetTileCount(tilesX, tilesY);
    ParticleDrawParams params;
    const ParticleQuadSettings settings = GetQuadSettings();
    ComputeParticleDrawParams(settings, view, CurrentCameraInfo(), tilesX, tilesY, renderData.frames != nullptr, params);
    Matrix4x4f particleToView;
    MultiplyMatrices3x4(view, particleMatrix, particleToView);

    if (meshMode)
    {
        RenderMeshes(*buffer, renderData, view, particleMatrix, channels);
        return;
    }
    if (output != nullptr)
    {
        WriteQuadVertices(params, settings, particleToView, *buffer, renderData,
                          reinterpret_cast<ParticleVertex*>(output), 0, total);
        return;
    }
    DynamicVBO* vbo = device.GetDynamicVBO();
    if (vbo == nullptr)
        return;
    VertexDeclaration* declaration = ParticleDeclaration(channels);
    // A total of two and a half chunks is drawn in three rounds. If a chunk cannot be had, the
    // remaining particles are left out of this draw.
    for (size_t first = 0; first < total;)
    {
        const size_t n = std::min(total - first, kMaxParticlesPerChunk);
        void* vertices = nullptr;
        if (!vbo->GetChunk(sizeof(ParticleVertex), uint32_t(4 * n), 0, kPrimitiveQuads, &vertices, nullptr))
            break;
        WriteQuadVertices(params, settings, particleToView, *buffer, renderData,
                          static_cast<ParticleVertex*>(vertices), first, n);
        vbo->ReleaseChunk(uint32_t(4 * n), 0);
        // WriteQuadVertices has already applied the view through particleToView; leaving it set
        // would apply it twice. It is restored after each chunk.
        device.SetViewMatrix(Matrix4x4f::identity);
        vbo->DrawChunk(channels, declaration);
        device.SetViewMatrix(view);
        first += n;
    }
}

int ParticleSystemRenderer::ChooseMesh(float r, int meshCount)
{
    // Splits 0 to 1 into equal parts. With 4 meshes 0.6 falls into 0.5 to 0.75 and picks mesh 2; a
    // shared border such as 0.25 goes to the lower mesh, 0. A value outside the range picks mesh
    // 0.
    for (int j = 0; j < meshCount; ++j)
        if (float(j) / float(meshCount) <= r && r <= float(j + 1) / float(meshCount))
            return j;
    return 0;
}

void ParticleSystemRenderer::RenderMeshes(const ParticleBuffer& buffer, const ParticleRenderData& renderData,
                                          const Matrix4x4f& view, const Matrix4x4f& particleMatrix,
                                          const VertexChannelBindings& channels)
{
    const int meshCount = GetCachedMeshCount();
    if (meshCount == 0)
        return;
    const uint32_t requested = channels.channelMask;

    // Where to read one cached mesh's channels. A null pointer marks an absent channel, for which
    // a default is written below.
    struct MeshSource
    {
        StrideIterator<Vector3f> positions, normals;
        StrideIterator<Vector4f> tangents;
        StrideIterator<ColorRGBA32> colors;
        StrideIterator<float> uvs[4];
        int uvDimension[4] = {0, 0, 0, 0};
        uint32_t vertexCount = 0;
        const dynamic_array<uint16_t>* triangles = nullptr;
    };
    MeshSource sources[kMaxMeshes];
    int outDimension[4] = {0, 0, 0, 0};
    int uvCount = 0;
    for (int k = 0; k < meshCount; ++k)
    {
        const Mesh& mesh = *m_CachedMeshes[k];
        MeshSource& s = sources[k];
        s.positions = mesh.GetChannelBegin<Vector3f>(kShaderChannelVertex, kChannelFormatFloat, 3);
        s.normals = mesh.GetChannelBegin<Vector3f>(kShaderChannelNormal, kChannelFormatFloat, 3);
        s.tangents = mesh.GetChannelBegin<Vector4f>(kShaderChannelTangent, kChannelFormatFloat, 4);
        s.colors = mesh.GetChannelBegin<ColorRGBA32>(kShaderChannelColor, kChannelFormatColor, 4);
        s.triangles = &m_MeshTriangles[k];
        // A mesh without triangles draws nothing.
        s.vertexCount = s.positions.pointer != nullptr && !s.triangles->empty() ? mesh.GetVertexCount() : 0;
        for (int c = 0; c < 4; ++c)
        {
            const int channel = kShaderChannelTexCoord0 + c;
            // Texture coordinates are read only if the shader asks for them and the mesh has them
            // as floats.
            if ((requested & (1u << channel)) == 0 || !mesh.GetVertexDataRecord().HasChannel(channel))
                continue;
            const ChannelInfo& info = mesh.GetVertexDataRecord().GetChannel(channel);
            if (info.format != kChannelFormatFloat)
                continue;
            s.uvs[c] = mesh.GetChannelBegin<float>(channel, kChannelFormatFloat, 1);
            s.uvDimension[c] = info.dimension;
            // All meshes share one vertex layout, so the widest dimension wins: with 2 and 4
            // components, both are written as 4.
            outDimension[c] = std::max(outDimension[c], int(info.dimension));
            // Counts up to the highest set in use, gaps included: a mesh with only the second set
            // gives 2.
            uvCount = std::max(uvCount, c + 1);
        }
    }
    // Bit 1 stands for normals and bit 7 for tangents. The shift turns a tangent request into a
    // normal request as well, so 0x80 gives 0x82.
    const uint32_t normalTangentMask = ((requested >> 6) & 2u) | (requested & 0x82u);
    // Positions and colours (5) are always written. Two texture sets give (8 << 2) - 8 = 24, which
    // is bits 3 and 4.
    const uint32_t formatMask = ((8u << uvCount) - 8u) | normalTangentMask | 5u;
    ChannelFormatDimension formats[kShaderChannelCount];
    std::memcpy(formats, kDefaultChannelFormats, sizeof(formats));
    // A set that no mesh supplies but that lies below a used one gets two components.
    for (int c = 0; c < uvCount; ++c)
        formats[kShaderChannelTexCoord0 + c].dimension = uint8_t(outDimension[c] > 0 ? outDimension[c] : 2);
    uint8_t offsets[kShaderChannelCount] = {};
    VertexChannelLayout layout{};
    const uint32_t stride = BuildChannelInfoFromMask(formatMask, formats, layout.channels);
    // Takes the same mask and formats as the stride above, so the offsets used for writing match
    // the declared layout.
    CalculateVertexStride(formatMask, formats, offsets);
    VertexFormat* format = GetVertexFormatRegistry().GetOrCreate(layout);
    VertexDeclaration* declaration = format != nullptr ? format->GetVertexDeclaration(requested, nullptr) : nullptr;

    const size_t n = buffer.Count();
    // Chosen once for all particles, because the sizing of a chunk and the filling of it must
    // agree on each particle's mesh.
    std::vector<uint8_t> choice(n);
    for (size_t i = 0; i < n; ++i)
    {
        choice[i] = uint8_t(ChooseMesh(ParticleRandom01(buffer.randomSeed[i], kMeshChoiceSalt), meshCount));
    }

    GfxDevice& device = GetGfxDevice();
    DynamicVBO* vbo = device.GetDynamicVBO();
    if (vbo == nullptr)
        return;
    const auto at = [](const auto& it, uint32_t v) {
        return reinterpret_cast<const uint8_t*>(it.pointer) + size_t(it.stride) * v;
    };
    for (size_t start = 0; start < n;)
    {
        uint32_t vertices = 0;
        uint32_t indices = 0;
        size_t end = start;
        // Takes whole particles only. The vertex limit is strict, but a chunk with 31990 indices
        // still accepts a mesh with 36 more.
        while (end < n && vertices < kMaxChunkVertices && indices < kMaxChunkIndices &&
               vertices + sources[choice[end]].vertexCount <= kMaxChunkVertices)
        {
            vertices += sources[choice[end]].vertexCount;
            indices += uint32_t(sources[choice[end]].triangles->size());
            ++end;
        }
        // Nothing fits only if a single mesh exceeds the vertex limit. Going on would repeat the
        // same round forever, so the draw ends here.
        if (end == start)
            break;
        void* outVertices = nullptr;
        uint16_t* outIndices = nullptr;
        if (!vbo->GetChunk(stride, vertices, indices, kPrimitiveTriangles, &outVertices, &outIndices))
            break;
        uint8_t* cursor = static_cast<uint8_t*>(outVertices);
        uint16_t* indexCursor = outIndices;
        // The number of vertices already written to this chunk; it starts at zero again for each
        // chunk.
        uint32_t base = 0;
        for (size_t i = start; i < end; ++i)
        {
            const MeshSource& s = sources[choice[i]];
            Vector3f axis = buffer.UsesAxisOfRotation() ? buffer.axisOfRotation[i] : Vector3f(0, 1, 0);
            const float length = Magnitude(axis);
            // An axis too short to normalize is replaced by up, which avoids dividing by almost
            // zero.
            axis = length > kMeshMinAxisLength ? axis / length : Vector3f(0, 1, 0);
            // A quaternion holds the sine and cosine of half the angle: a turn of pi about up
            // gives (0, 1, 0, 0).
            const float half = buffer.rotation[i] * 0.5f;
            const float sinHalf = std::sin(half);
            Matrix4x4f normalMatrix;
            // Rotation and position without the size, so the normals and tangents turned by it
            // keep their length.
            normalMatrix.SetTR(buffer.position[i],
                               Quaternionf(axis.x * sinHalf, axis.y * sinHalf, axis.z * sinHalf, std::cos(half)));
            Matrix4x4f positionMatrix = normalMatrix;
            const float size = renderData.sizes[i];
            // Scales the three axes but not the translation, so the mesh grows around the
            // particle's position.
            for (int e = 0; e < 3; ++e)
                for (int r = 0; r < 3; ++r)
                    positionMatrix.Get(r, e) *= size;
            const ColorRGBA32 pc = renderData.colors[i];
            for (uint32_t v = 0; v < s.vertexCount; ++v, cursor += stride)
            {
                const Vector3f p = *reinterpret_cast<const Vector3f*>(at(s.positions, v));
                const Vector3f position = positionMatrix.MultiplyPoint3(p);
                std::memcpy(cursor + offsets[kShaderChannelVertex], &position, sizeof(position));
                if (normalTangentMask & 2u)
                {
                    // Absent channels are written as zeros, because the bytes of the chunk would
                    // otherwise stay unset.
                    const Vector3f normal = s.normals.pointer != nullptr
                                                ? normalMatrix.MultiplyVector3(
                                                      *reinterpret_cast<const Vector3f*>(at(s.normals, v)))
                                                : Vector3f(0, 0, 0);
                    std::memcpy(cursor + offsets[kShaderChannelNormal], &normal, sizeof(normal));
                }
                if (normalTangentMask & 0x80u)
                {
                    Vector4f tangent(0, 0, 0, 0);
                    if (s.tangents.pointer != nullptr)
                    {
                        const Vector4f t = *reinterpret_cast<const Vector4f*>(at(s.tangents, v));
                        const Vector3f xyz = normalMatrix.MultiplyVector3(Vector3f(t.x, t.y, t.z));
                        // The w component is not part of the direction and is passed on unchanged.
                        tangent = Vector4f(xyz.x, xyz.y, xyz.z, t.w);
                    }
                    std::memcpy(cursor + offsets[kShaderChannelTangent], &tangent, sizeof(tangent));
                }
                // White leaves the particle's colour exact: (256 * pc) >> 8 is pc.
                const ColorRGBA32 mc = s.colors.pointer != nullptr
                                           ? *reinterpret_cast<const ColorRGBA32*>(at(s.colors, v))
                                           : ColorRGBA32(255, 255, 255, 255);
                // Multiplies the bytes without a division: a mesh value of 127 and a particle
                // value of 200 give (128 * 200) >> 8 = 100, and a mesh value of 0 gives 0.
                const ColorRGBA32 color(uint8_t(((mc.r + 1u) * pc.r) >> 8), uint8_t(((mc.g + 1u) * pc.g) >> 8),
                                        uint8_t(((mc.b + 1u) * pc.b) >> 8), uint8_t(((mc.a + 1u) * pc.a) >> 8));
                std::memcpy(cursor + offsets[kShaderChannelColor], &color, sizeof(color));
                for (int c = 0; c < uvCount; ++c)
                {
                    // Starts at zero, so a mesh with fewer components than the shared layout fills
                    // the rest with zeros.
                    float uv[4] = {0, 0, 0, 0};
                    if (s.uvs[c].pointer != nullptr)
                        std::memcpy(uv, at(s.uvs[c], v), size_t(s.uvDimension[c]) * sizeof(float));
                    std::memcpy(cursor + offsets[kShaderChannelTexCoord0 + c], uv,
                                size_t(formats[kShaderChannelTexCoord0 + c].dimension) * sizeof(float));
                }
            }
            // Shifts the mesh's indices to its place in the chunk: after a mesh of 24 vertices,
            // index 5 becomes 29. The sum fits 16 bits because of the strict vertex limit.
            for (uint16_t index : *s.triangles)
                *indexCursor++ = uint16_t(index + base);
            base += s.vertexCount;
        }
        vbo->ReleaseChunk(vertices, indices);
        // Unlike the quads, these vertices are still in the particles' space, so the real view and
        // the particle matrix are set for the draw.
        device.SetViewMatrix(view);
        device.SetWorldMatrix(particleMatrix);
        vbo->DrawChunk(channels, declaration);
        start = end;
    }
}
