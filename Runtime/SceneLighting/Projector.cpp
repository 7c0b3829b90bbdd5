/*
 * Draws the visible renderers inside a projector's frustum once more with the projector's
 * material, so that its texture lands on them. Adding the projector to its manager puts it in the
 * lighting queue at its material's sort position, and RenderQueueRenderable is the entry point for
 * drawing. RenderProjector builds the matrices once, walks the camera's visible nodes and combines
 * the matrices with each drawn renderer's world matrix. CheckConsistency, also run after loading,
 * keeps the clip planes apart and the other projection values off zero.
 */
#include "Runtime/SceneLighting/Projector.h"

#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/DeviceMatrices.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/Renderers/BaseRenderer.h"
#include "Runtime/GraphicsResources/Renderers/CullResults.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/CullingUtility.h"
#include "Runtime/PlatformServices/Math/Plane.h"
#include "Runtime/PlayerAndLoading/Serialize/FieldRenameRegistry.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"
#include "Runtime/SceneLighting/LightingCamera.h"
#include "Runtime/SceneLighting/LightingRenderHooks.h"
#include "Runtime/ShadersAndMaterials/CompiledShader.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Shader.h"

#include <cmath>

ORVEX_IMPLEMENT_OBJECT_CLASS(Projector)

namespace
{
// The object model cannot see this class: this module provides the class table's line 119.
const bool s_ProjectorProvided = [] {
    ProvideEngineClassRegistration(
        ClassRegistration{Projector::kClassID, &Projector::RegisterClass, &Projector::InitializeClass, nullptr, nullptr});
    return true;
}();

constexpr int32_t kOpaqueQueue = 2000;
constexpr float kMinimumPlaneGap = 0.01f;
constexpr float kMinimumMagnitude = 0.00000001f;

// Keeps the sign: -0.000000001 becomes -0.00000001, and 0 becomes the positive minimum. Negative
// values of normal size pass through unchanged.
float AwayFromZero(float value)
{
    if (std::fabs(value) < kMinimumMagnitude)
        return value < 0.0f ? -kMinimumMagnitude : kMinimumMagnitude;
    return value;
}

Matrix4x4f ScaleMatrix(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(x, y, z));
    return m;
}

Matrix4x4f TranslateMatrix(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, z));
    return m;
}

// The identity whose first row reads the local z: the distance and clip matrices put their value in x.
Matrix4x4f ZToXMatrix()
{
    Matrix4x4f m;
    m.SetIdentity();
    m.SetRow(0, Vector4f(0.0f, 0.0f, 1.0f, 0.0f));
    return m;
}

// The shader of the material in the renderer's slot carries "IGNOREPROJECTOR".
bool SlotIgnoresProjectors(const BaseRenderer& renderer, int slot)
{
    const Material* material = DereferenceAs<Material>(renderer.GetMaterial(slot).GetInstanceID());
    if (material == nullptr)
        return false;
    const Shader* shader = material->GetShader();
    const ShaderLab::CompiledShader* compiled = shader != nullptr ? shader->GetCompiledShader() : nullptr;
    return compiled != nullptr && compiled->GetIgnoreProjector();
}
} // namespace

Projector::Projector(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode) {}

Projector::~Projector() = default;

void Projector::InitializeClass()
{
    RegisterFieldRename("Projector", "m_IsOrthoGraphic", "m_Orthographic");
    RegisterFieldRename("Projector", "m_OrthoGraphicSize", "m_OrthographicSize");
}

// --- Serialization -------------------------------------------------------------------------------

template <class TransferFunction> void Projector::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kTransferVersion);
    transfer.Transfer(m_NearClipPlane, "m_NearClipPlane");
    transfer.Transfer(m_FarClipPlane, "m_FarClipPlane");
    transfer.Transfer(m_FieldOfView, "m_FieldOfView", TransferMetaFlags(0x800));
    transfer.Transfer(m_AspectRatio, "m_AspectRatio");
    transfer.Transfer(m_Orthographic, "m_Orthographic");
    // The bool takes one byte; aligning after it keeps the float that follows where stored data
    // has it.
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "m_OrthographicSize");
    transfer.Transfer(m_Material, "m_Material", TransferMetaFlags(0x800));
    transfer.Transfer(m_IgnoreLayers, "m_IgnoreLayers");
}

ORVEX_IMPLEMENT_TRANSFER(Projector)

// --- Object / Behaviour --------------------------------------------------------------------------

void Projector::Reset()
{
    Super::Reset();
    m_NearClipPlane = 0.1f;
    m_FarClipPlane = 100.0f;
    m_FieldOfView = 60.0f;
    m_AspectRatio = 1.0f;
    m_Orthographic = false;
    m_OrthographicSize = 10.0f;
    m_IgnoreLayers.m_Bits = 0;
}

void Projector::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_Orthographic)
    {
        // An orthographic volume may start behind the projector or run backwards, so only too
        // small a gap is widened, on the side it already had: near 5 with far 4.995 gives far
        // 4.99, while far 5 gives 5.01.
        const float gap = m_FarClipPlane - m_NearClipPlane;
        if (std::fabs(gap) < kMinimumPlaneGap)
            m_FarClipPlane = gap >= 0.0f ? m_NearClipPlane + kMinimumPlaneGap : m_NearClipPlane - kMinimumPlaneGap;
    }
    else
    {
        // A perspective near plane has to lie in front of the projector. It is settled first
        // because the far limit is measured from it: near -1 and far 0 become 0.01 and 0.02.
        if (m_NearClipPlane < kMinimumPlaneGap)
            m_NearClipPlane = kMinimumPlaneGap;
        if (m_FarClipPlane < m_NearClipPlane + kMinimumPlaneGap)
            m_FarClipPlane = m_NearClipPlane + kMinimumPlaneGap;
    }
    m_FieldOfView = AwayFromZero(m_FieldOfView);
    m_AspectRatio = AwayFromZero(m_AspectRatio);
    m_OrthographicSize = AwayFromZero(m_OrthographicSize);
}

void Projector::AfterLoad(int mode)
{
    // The loader runs no consistency pass, and a stored near plane of 0 or a field of view of 0
    // would make the projection singular.
    CheckConsistency();
    Super::AfterLoad(mode);
}

void Projector::PrepareForDestroy()
{
    Super::PrepareForDestroy();
    // The queue was given this object's pointer, so the entry must not outlive the object.
    RemoveLightingQueueRenderable(this);
}

void Projector::AddToManager()
{
    // Removing first keeps a repeated add from leaving two entries, and lets the new entry take
    // the material's current queue.
    RemoveLightingQueueRenderable(this);
    AddLightingQueueRenderable(this, GetSortQueue());
}

void Projector::RemoveFromManager()
{
    RemoveLightingQueueRenderable(this);
}

// --- Drawing -------------------------------------------------------------------------------------

Material* Projector::GetMaterial() const
{
    return DereferenceAs<Material>(m_Material.GetInstanceID());
}

// Queue 2000, like a missing material, maps to the default position; any other, say 3000, is used
// as it is.
int32_t Projector::GetSortQueue() const
{
    const Material* material = GetMaterial();
    if (material == nullptr)
        return kDefaultSortQueue;
    const int32_t queue = material->GetActualRenderQueue();
    return queue == kOpaqueQueue ? kDefaultSortQueue : queue;
}

void Projector::GetProjectionMatrix(Matrix4x4f& out) const
{
    if (m_Orthographic)
    {
        // The size is half the height: size 10 with aspect 2 covers 40 by 20 units.
        const float halfWidth = m_OrthographicSize * m_AspectRatio;
        out.SetOrtho(-halfWidth, halfWidth, -m_OrthographicSize, m_OrthographicSize, m_NearClipPlane, m_FarClipPlane);
    }
    else
        out.SetPerspective(m_FieldOfView, m_AspectRatio, m_NearClipPlane, m_FarClipPlane);
}

// Fills matrices that start from world space; RenderProjector multiplies in a renderer's world
// matrix later. The products apply from right to left. worldToLocal leaves out the transform's
// scale, so scaling the object does not change the projected size, and without a transform it
// stays the identity.
void Projector::SetupProjectorMatrices(Material& material, ProjectorRenderData& out) const
{
    Matrix4x4f worldToLocal;
    worldToLocal.SetIdentity();
    if (GameObject* gameObject = GetGameObjectPtr())
        if (Transform* transform = gameObject->QueryComponent<Transform>())
            transform->WorldToLocalMatrixNoScale(worldToLocal);

    Matrix4x4f projection;
    GetProjectionMatrix(projection);
    // The projection looks down -z; the projector's local forward is +z.
    const Matrix4x4f flipZ = ScaleMatrix(1.0f, 1.0f, -1.0f);
    const Matrix4x4f zToX = ZToXMatrix();
    const float far = m_FarClipPlane;
    const float near = m_NearClipPlane;
    const float depth = far - near;

    // Halving x and y before the projection and adding 0.5 of w after it turns the -1 to 1 range
    // into 0 to 1 after the divide by w: the left edge gives 0, the middle 0.5 and the right edge
    // 1.
    out.textureMatrix = TranslateMatrix(0.5f, 0.5f, 0.0f) * projection * flipZ * ScaleMatrix(0.5f, 0.5f, 1.0f) * worldToLocal;
    // Local z over the far distance: with far 100, a point 50 units ahead gives x = 0.5.
    out.distanceMatrix = zToX * ScaleMatrix(1.0f / far, 1.0f / far, 1.0f / far) * worldToLocal;
    // Gives 0 at the near plane and 1 at the far one: with near 0.1 and far 100, z = 50.05 gives
    // 49.95 / 99.9 = 0.5.
    out.clipMatrix = zToX * ScaleMatrix(1.0f / depth, 1.0f / depth, 1.0f / depth) * TranslateMatrix(-near, -near, -near) *
                     worldToLocal;
    // Leaves out the texture's halving and shift, so plane extraction yields the real frustum.
    out.frustumMatrix = projection * flipZ * worldToLocal;
    out.material = &material;
    out.shader = material.GetShader();
    out.subShaderIndex = 0;
    out.passCount = out.shader != nullptr ? out.shader->GetPassCount(0) : 0;
}

void Projector::RenderQueueRenderable(CullResults& results, GlobalShaderState& passContext)
{
    RenderProjector(results, passContext);
}

void Projector::RenderProjector(CullResults& results, GlobalShaderState& passContext)
{
    Material* material = GetMaterial();
    // A camera rendering with a replacement shader draws no projectors. This and the returns below
    // come before the device matrices are changed, so they have nothing to restore.
    if (material == nullptr || results.replacementShader != nullptr)
        return;
    const LightingCamera* camera = GetCurrentLightingCamera();
    GameObject* gameObject = GetGameObjectPtr();
    if (camera == nullptr || gameObject == nullptr)
        return;
    if ((camera->GetCullingMask() & (1u << (gameObject->GetLayer() & 31u))) == 0)
        return;
    if (!GfxDeviceExists())
        return;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedView = device.GetViewMatrix();

    ProjectorRenderData data;
    SetupProjectorMatrices(*material, data);
    Plane planes[6];
    // The matrix starts from world space, so the planes can be tested against the nodes' world
    // boxes.
    ExtractProjectionPlanes(data.frustumMatrix, planes);

    BuiltinShaderParamValues& builtins = device.GetBuiltinParamValues();
    for (size_t i = 0; i < results.nodes.size(); ++i)
    {
        const VisibleNode& node = results.nodes[i];
        BaseRenderer* renderer = node.renderer;
        if (renderer == nullptr || !IntersectAABBPlaneCount(node.worldAABB, planes, 6))
            continue;
        if ((m_IgnoreLayers.m_Bits & (1u << (uint32_t(renderer->GetLayer()) & 31u))) != 0)
            continue;
        // Refreshes the transform info when either dirty flag is set and clears both.
        const TransformInfo& info = renderer->GetTransformInfo();
        // Vertices come in the renderer's own space, so its world matrix stands on the right and
        // is applied first.
        builtins.GetMatrix(kShaderMatProjector) = data.textureMatrix * info.worldMatrix;
        builtins.GetMatrix(kShaderMatProjectorDistance) = data.distanceMatrix * info.worldMatrix;
        builtins.GetMatrix(kShaderMatProjectorClip) = data.clipMatrix * info.worldMatrix;
        device.SetWorldMatrixAndType(info.worldMatrix, info.transformType);
        const int slotCount = renderer->GetMaterialCount();
        for (int pass = 0; pass < data.passCount; ++pass)
        {
            // Setting the pass once serves the slots below, which are drawn with the projector's
            // material; their own materials only decide whether they opt out.
            const VertexChannelBindings* channels =
                material->SetPassWithShader(pass, data.shader, passContext, data.subShaderIndex);
            if (channels == nullptr)
                continue;
            for (int slot = 0; slot < slotCount; ++slot)
                if (!SlotIgnoresProjectors(*renderer, slot))
                    renderer->Render(renderer->GetSubsetIndex(slot), *channels);
        }
    }

    // The loop leaves the last drawn renderer's world matrix on the device, so the caller's
    // matrices are put back.
    device.SetWorldMatrix(savedWorld);
    device.SetViewMatrix(savedView);
}
