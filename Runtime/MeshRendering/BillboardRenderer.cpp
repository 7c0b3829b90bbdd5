/*
 * Keeps each billboard in the scene tied to its asset's shared batch data, and draws billboards
 * singly or in runs. Entering the scene adds a reference in the batch manager and a place in a
 * static registry keyed by asset ID; leaving undoes both. The batch material and mesh arrive by
 * two routes: RefreshRegistry pushes changed values to the renderers of a node, and
 * UpdateSceneState asks the manager directly. Drawing uses those stored pointers together with the
 * scale and angle left by UpdateTransformInfo. InitializeClass must run before a renderer
 * registers, because Register uses the manager it creates.
 */
#include "Runtime/MeshRendering/BillboardRenderer.h"

#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/MeshRendering/BillboardAsset.h"
#include "Runtime/MeshRendering/BillboardBatchManager.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/MeshDrawing.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/GlobalCallbacks.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/MaterialPropertyBlock.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

ORVEX_IMPLEMENT_OBJECT_CLASS(BillboardRenderer)

namespace
{
// The value is unused; initialising it runs the lambda during static initialisation, which makes
// the class registration known.
const bool s_BillboardRendererProvided = []
{
    ProvideEngineClassRegistration(
        ClassRegistration{BillboardRenderer::kClassID, &BillboardRenderer::RegisterClass,
                          &BillboardRenderer::InitializeClass, nullptr, &BillboardRenderer::CleanupClass});
    return true;
}();

constexpr float kBillboardRendererTwoPi = 6.2831855f;
// A run may reach these totals exactly; RenderMultiple splits only when the next mesh would exceed
// one of them.
constexpr int32_t kBillboardRunMaxVertices = 65535;
constexpr int32_t kBillboardRunMaxIndices = 32000;

// Holds what the renderers of one asset were last given, so a refresh can tell whether anything
// changed. None of the pointers are owned here.
struct BillboardRegistryNode
{
    std::vector<BillboardRenderer*> renderers;
    bool cached = false; // nothing handed out yet: the first refresh pushes real values
    Material* material = nullptr;
    Mesh* mesh = nullptr;
};

// A function-local static is built on first use, so it does not depend on initialisation order
// between source files.
std::map<int32_t, BillboardRegistryNode>& BillboardRegistry()
{
    static std::map<int32_t, BillboardRegistryNode> registry;
    return registry;
}

// The kind is tested before the static_cast, so items without a node or of another renderer kind
// give null, which callers must handle.
const BillboardRenderer* BillboardOfItem(const BatchInstanceData& item)
{
    return item.node != nullptr && item.node->GetRendererKind() == kRendererBillboard
               ? static_cast<const BillboardRenderer*>(item.node)
               : nullptr;
}

void ApplyBillboardCameraBlock(GfxDevice& device)
{
    if (BillboardBatchManager* manager = GetBillboardBatchManagerPtr())
        device.SetMaterialProperties(manager->GetCameraBlock());
}
} // namespace

BillboardRenderer::BillboardRenderer(MemLabelIdentifier label, ObjectCreationMode mode)
    : Renderer(kRendererBillboard, label, mode)
{
}

BillboardRenderer::~BillboardRenderer() = default;

void BillboardRenderer::InitializeClass()
{
    // Creating the manager first puts its camera callback ahead of the registry's, so
    // RefreshRegistry sees entries already refreshed for this camera.
    InitializeBillboardBatchManager();
    GlobalCallbacks::Get().cameraRender.Register(&BillboardRenderer::RefreshRegistryCallback);
}

void BillboardRenderer::CleanupClass()
{
    // The callback goes first, so no camera can start a refresh while the registry and the manager
    // are being taken down.
    GlobalCallbacks::Get().cameraRender.Unregister(&BillboardRenderer::RefreshRegistryCallback);
    BillboardRegistry().clear();
    CleanupBillboardBatchManager();
}

template <class TransferFunction> void BillboardRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Only the asset reference is serialized; batch data, scale and angle are derived again at run
    // time.
    transfer.Transfer(m_Billboard, "m_Billboard");
}

ORVEX_IMPLEMENT_TRANSFER(BillboardRenderer)

void BillboardRenderer::PrepareForDestroy()
{
    // The registry holds a raw pointer to this renderer, so it must be removed before teardown or
    // a later refresh would write to a dead object.
    Unregister();
    Super::PrepareForDestroy();
}

void BillboardRenderer::SetBillboard(PPtr<BillboardAsset> asset)
{
    if (asset == m_Billboard)
        return;
    // Saved first because Unregister clears the flag. The old asset has to be released before
    // m_Billboard changes and the new one is registered.
    const bool wasRegistered = m_Registered;
    Unregister();
    m_Billboard = asset;
    if (wasRegistered && IsInScene())
        Register();
    // The local box is computed from the asset's size, so a new asset makes it stale.
    MarkBoundsDirty();
}

PPtr<Material> BillboardRenderer::GetMaterial(int) const
{
    return PPtr<Material>(m_BatchMaterial != nullptr ? m_BatchMaterial->GetInstanceID() : 0);
}

void BillboardRenderer::SetBatchData(Material* material, Mesh* mesh)
{
    m_BatchMaterial = material;
    m_BillboardMesh = mesh;
}

void BillboardRenderer::UpdateTransformInfo()
{
    // Read before the base update, because the branch below needs the state on entry.
    const bool transformWasDirty = m_TransformDirty != 0;
    Renderer::UpdateTransformInfo();
    if (!transformWasDirty)
    {
        // The base recomputed the world box from its own matrix; keep the billboard's.
        TransformAABBByMatrix(m_TransformInfo.localAABB, m_TransformInfo.worldMatrix,
                              m_TransformInfo.worldAABB);
        return;
    }
    Transform& transform = GetTransform();
    const Quaternionf rotation = transform.GetRotation();
    const Vector3f scale = transform.GetLossyScale();
    const Vector3f position = transform.GetPosition();
    m_ScaleX = scale.x;
    m_ScaleY = scale.y;
    // Wraps the yaw into one turn starting at 0. For a = -1.5708, a / 2pi is -0.25, floor gives
    // -1, and the result is -1.5708 + 6.2832 = 4.7124.
    const float a = QuaternionToEuler(rotation).y;
    m_Angle = a - std::floor(a / kBillboardRendererTwoPi) * kBillboardRendererTwoPi;
    Matrix4x4f translate, scaled;
    translate.SetTranslate(position);
    // Depth takes the x scale, so a scale of (2, 3, 5) becomes (2, 3, 2). The matrix carries no
    // rotation; the yaw reaches the shader separately through m_Angle.
    scaled.SetScale(Vector3f(m_ScaleX, m_ScaleY, m_ScaleX));
    MultiplyMatrices4x4(&translate, &scaled, &m_TransformInfo.worldMatrix);
    TransformAABBByMatrix(m_TransformInfo.localAABB, m_TransformInfo.worldMatrix, m_TransformInfo.worldAABB);
}

void BillboardRenderer::UpdateLocalAABB()
{
    BillboardAsset* asset = DereferenceAs<BillboardAsset>(m_Billboard.GetInstanceID());
    if (asset == nullptr)
    {
        // Without an asset the box collapses to a point at the local origin.
        m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        return;
    }
    // The first vector is the centre, the second the half size. With bottom -1 and height 10 the
    // centre is at y = 4 and the half height is 5, so the box spans -1 to 9.
    m_TransformInfo.localAABB =
        AABB(Vector3f(0, asset->bottom + asset->height * 0.5f, 0),
             Vector3f(asset->width * 0.5f, asset->height * 0.5f, asset->height * 0.5f));
}

void BillboardRenderer::Register()
{
    // Registering twice would take a second reference that Unregister releases only once.
    if (m_Registered || !IsInScene())
        return;
    const int32_t assetID = m_Billboard.GetInstanceID();
    GetBillboardBatchManager().AddBillboard(assetID);
    // Creates the node if the asset is new. Asset ID 0 gets a node too, although the manager
    // counts no reference for it.
    BillboardRegistryNode& node = BillboardRegistry()[assetID];
    // A renderer joining an existing node must take the stored values now: RefreshRegistry pushes
    // only on a change and would otherwise leave it with null pointers.
    if (node.cached)
        SetBatchData(node.material, node.mesh);
    else
        SetBatchData(nullptr, nullptr);
    node.renderers.push_back(this);
    // Remembered apart from m_Billboard, which a transfer can overwrite while registered; the
    // release must name the same ID that was added.
    m_RegisteredAssetID = assetID;
    m_Registered = true;
}

void BillboardRenderer::Unregister()
{
    if (!m_Registered)
        return;
    auto it = BillboardRegistry().find(m_RegisteredAssetID);
    // The node may already be gone if CleanupClass cleared the registry. An emptied node stays in
    // the map until the next RefreshRegistry erases it.
    if (it != BillboardRegistry().end())
    {
        std::vector<BillboardRenderer*>& list = it->second.renderers;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    if (BillboardBatchManager* manager = GetBillboardBatchManagerPtr())
        manager->ReleaseBillboard(m_RegisteredAssetID);
    SetBatchData(nullptr, nullptr);
    m_Registered = false;
    m_RegisteredAssetID = 0;
}

int BillboardRenderer::AddToScene()
{
    const int handle = Renderer::AddToScene();
    // Checked after the base call, so registration follows the scene state that call actually
    // produced.
    if (IsInScene())
        Register();
    return handle;
}

void BillboardRenderer::RemoveFromScene()
{
    Renderer::RemoveFromScene();
    if (!IsInScene())
        Unregister();
}

void BillboardRenderer::UpdateSceneState()
{
    Renderer::UpdateSceneState();
    if (m_Registered)
    {
        // Fetches the data without waiting for a camera callback. The registry node is left alone,
        // so its stored values still describe the last push.
        BillboardBatchManager& manager = GetBillboardBatchManager();
        SetBatchData(manager.GetBatchMaterial(m_RegisteredAssetID),
                     manager.GetBillboardMesh(m_RegisteredAssetID));
    }
    else
    {
        SetBatchData(nullptr, nullptr);
    }
}

void BillboardRenderer::RefreshRegistry()
{
    BillboardBatchManager* manager = GetBillboardBatchManagerPtr();
    if (manager == nullptr)
        return;
    auto& registry = BillboardRegistry();
    for (auto it = registry.begin(); it != registry.end();)
    {
        if (it->second.renderers.empty())
        {
            // erase returns the next node, so the loop advances here without the increment at its
            // end.
            it = registry.erase(it);
            continue;
        }
        BillboardRegistryNode& node = it->second;
        Material* material = manager->GetBatchMaterial(it->first);
        Mesh* mesh = manager->GetBillboardMesh(it->first);
        // The cached flag forces the first push even when the manager returns null for both, since
        // null would otherwise look unchanged.
        if (!node.cached || material != node.material || mesh != node.mesh)
        {
            node.cached = true;
            node.material = material;
            node.mesh = mesh;
            for (BillboardRenderer* renderer : node.renderers)
                renderer->SetBatchData(material, mesh);
        }
        ++it;
    }
}

void BillboardRenderer::RefreshRegistryCallback(Camera&)
{
    RefreshRegistry();
}

size_t BillboardRenderer::CountRegistered(int32_t assetID)
{
    auto it = BillboardRegistry().find(assetID);
    return it != BillboardRegistry().end() ? it->second.renderers.size() : 0;
}

size_t BillboardRenderer::CountRegistryNodes()
{
    // Includes nodes whose last renderer has left but which no refresh has removed yet.
    return BillboardRegistry().size();
}

void BillboardRenderer::Render(int, const VertexChannelBindings& channels)
{
    // Both stay null until batch data is handed out, and also for assets without a batch, so
    // nothing is drawn then.
    if (m_BatchMaterial == nullptr || m_BillboardMesh == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    ApplyBillboardCameraBlock(device);
    if (m_PropertyBlock != nullptr)
        device.SetMaterialProperties(*m_PropertyBlock);
    RenderSingle(channels);
}

// Sets no world matrix itself; it must already be on the device, as RenderMultiple arranges before
// calling.
void BillboardRenderer::RenderSingle(const VertexChannelBindings& channels)
{
    if (m_BillboardMesh == nullptr)
        return;
    static FastPropertyName s_InstanceData("_InstanceData");
    MaterialPropertyBlock block;
    // The two scale slots are 1 because the world matrix already scales the mesh; only the angle
    // and the extra value still have to be passed.
    const float instance[4] = {1.0f, 1.0f, m_Angle, m_Extra};
    block.AddPropertyVector(s_InstanceData.index, instance);
    block.ComputeHash();
    GetGfxDevice().SetMaterialProperties(block);
    DrawMeshWithChannels(channels, *m_BillboardMesh, 0);
}

// Cuts the instances into consecutive runs that fit the vertex and index limits, keeping their
// order. A run of one uses the single-draw mesh, a longer one goes through the manager as one
// dynamic batch.
void BillboardRenderer::RenderMultiple(const BatchInstanceData* instances, size_t count,
                                       const VertexChannelBindings& channels, bool dynamicBatchingAllowed)
{
    if (count == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    ApplyBillboardCameraBlock(device);
    // Only the first instance's property block is applied, and it holds for the whole call, so the
    // instances passed together need to share it.
    const BillboardRenderer* first = BillboardOfItem(instances[0]);
    if (first != nullptr && first->GetPropertyBlock() != nullptr)
        device.SetMaterialProperties(*first->GetPropertyBlock());
    size_t runStart = 0;
    while (runStart < count)
    {
        // Without dynamic batching this stays at one instance, so each is drawn on its own.
        size_t runEnd = runStart + 1;
        if (dynamicBatchingAllowed)
        {
            int32_t vertices = 0;
            int32_t indices = 0;
            for (size_t i = runStart; i < count; ++i)
            {
                const BillboardRenderer* renderer = BillboardOfItem(instances[i]);
                const Mesh* mesh = renderer != nullptr ? renderer->m_BillboardMesh : nullptr;
                // Items that are not billboards, or have no mesh, count as zero and do not end a
                // run.
                const int32_t v = mesh != nullptr ? int32_t(mesh->GetVertexCount()) : 0;
                const int32_t n = mesh != nullptr && mesh->GetSubMeshCount() > 0
                                      ? int32_t(mesh->GetSubMeshFull(0).indexCount)
                                      : 0;
                // The first instance is accepted whatever its size, so the outer loop always
                // advances. With 12 indices per mesh, 2666 instances give 31992; one more would
                // give 32004, so the run ends there.
                if (i > runStart &&
                    (vertices + v > kBillboardRunMaxVertices || indices + n > kBillboardRunMaxIndices))
                    break;
                vertices += v;
                indices += n;
                runEnd = i + 1;
            }
        }
        if (runEnd - runStart == 1)
        {
            const BatchInstanceData& item = instances[runStart];
            if (const BillboardRenderer* renderer = BillboardOfItem(item))
            {
                device.SetWorldMatrixAndType(item.worldMatrix, uint32_t(item.transformType));
                const_cast<BillboardRenderer*>(renderer)->RenderSingle(channels);
            }
        }
        else
        {
            const BillboardRenderer* lead = BillboardOfItem(instances[runStart]);
            BillboardBatchManager* manager = GetBillboardBatchManagerPtr();
            // A run whose batch is gone draws nothing rather than a missing batch.
            if (lead != nullptr && manager != nullptr && manager->BeginBatch(lead->m_BatchMaterial, channels))
            {
                // The manager gets position, scale and angle separately instead of a matrix, so
                // the instance's scale travels here rather than in a world matrix as in the single
                // draw.
                for (size_t i = runStart; i < runEnd; ++i)
                    if (const BillboardRenderer* renderer = BillboardOfItem(instances[i]))
                        manager->AddInstance(renderer->m_Billboard.GetInstanceID(),
                                             instances[i].worldMatrix.GetPosition(), renderer->m_ScaleX,
                                             renderer->m_ScaleY, renderer->m_Angle, renderer->m_Extra);
                manager->FlushBatch();
            }
        }
        runStart = runEnd;
    }
}
