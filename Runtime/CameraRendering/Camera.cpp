/*
 * Holds a camera's state and turns it into cached view, projection and clip matrices, a pixel
 * rectangle, a set of target surfaces and conversions between world, screen and viewport points.
 * Setters and transform messages only mark matrices dirty; the getters rebuild them on the next
 * read, so the caches are mutable and the clip matrix must be marked whenever either of its
 * factors is. An aspect or matrix set directly stays until its reset call makes it implicit again.
 * Changes of viewport, target or window size pass through ResetImplicitAspect, which feeds the
 * projection. Changes of depth or target also remove the camera from the render manager and add it
 * again.
 */
#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/CommandBuffer.h"

#include "Runtime/GraphicsDevice/DeviceMatrices.h"
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/GraphicsResources/Renderers/IntermediateRenderers.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/MessageIdentifier.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlayerAndLoading/Serialize/BitField.h"
#include "Runtime/PlayerAndLoading/Serialize/FieldRenameRegistry.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"
#include "Runtime/SceneLighting/ShadowMapCache.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/ShaderKeywords.h"

#include <algorithm>
#include <cmath>

ORVEX_IMPLEMENT_OBJECT_CLASS(Camera)

namespace
{
constexpr int kCameraSerializeVersion = 2;

// The object model cannot see this class: this module provides the class table's line 20.
const bool s_CameraProvided = [] {
    ProvideEngineClassRegistration(
        ClassRegistration{Camera::kClassID, &Camera::RegisterClass, &Camera::InitializeClass, nullptr,
                          &Camera::CleanupClass});
    // The value itself carries nothing: the variable exists so that its initializer runs the
    // registration during static initialization.
    return true;
}();

// Marks the matrices and computes nothing, so many moves between two reads cost one rebuild. The
// static_cast relies on InitializeClass registering this handler under Camera's own class ID.
void HandleCameraTransformChanged(Object* receiver, int, MessageData&)
{
    static_cast<Camera*>(receiver)->ResetCachedWorldToCamera();
}

// The default background: (49, 77, 121) with alpha 5.
const ColorRGBAf kDefaultBackgroundColor(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f);

// In an ordinary projection clip depth does not depend on x or y, so both elements are exactly
// zero. SetProjectionMatrix uses this test to decide whether a custom matrix may also serve as the
// non-oblique one.
bool IsObliqueProjection(const Matrix4x4f& m)
{
    return m.Get(2, 0) != 0.0f || m.Get(2, 1) != 0.0f;
}

// Brings the rectangle to whole pixels. The world-to-screen, screen-to-world and ray conversions
// share it, so a point projected and then unprojected goes through the same rectangle.
Rectf RoundedRect(const Rectf& rect)
{
    int32_t rounded[4];
    RoundRectToInt(rect, rounded);
    return Rectf(static_cast<float>(rounded[0]), static_cast<float>(rounded[1]), static_cast<float>(rounded[2]),
                 static_cast<float>(rounded[3]));
}

} // namespace

Camera::Camera(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    // The identities are placeholders: the dirty flags start out true, so the first read of an
    // implicit matrix replaces them.
    m_WorldToCameraMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_WorldToClipMatrix.SetIdentity();
    m_NonObliqueProjection.SetIdentity();
    m_BackGroundColor = kDefaultBackgroundColor;
    // The loop receives a reference to a camera still under construction; the helpers created
    // below are null at this moment.
    m_RenderLoop = CreateCameraRenderLoop(*this);
    m_IntermediateRenderers = ORVEX_NEW(IntermediateRenderers, kMemRenderer);
    m_ShadowMapCache = ShadowMapCache::Create();
    m_CommandBuffers = ORVEX_NEW(CameraCommandBuffers, kMemRenderer);
    // With no target texture set yet the camera counts as rendering to the back buffer, so it
    // picks up the device's surfaces here, or keeps empty handles when there is no device.
    RefreshBackBufferTargets();
}

// Frees the four helpers the constructor made. Work tied to the main thread has to be finished in
// PrepareForDestroy, because this may run on another thread.
Camera::~Camera()
{
    ORVEX_DELETE(m_IntermediateRenderers, kMemRenderer);
    m_IntermediateRenderers = nullptr;
    // Emptied after every render: only the nodes' memory is left.
    ShadowMapCache::Destroy(m_ShadowMapCache);
    m_ShadowMapCache = nullptr;
    ORVEX_DELETE(m_CommandBuffers, kMemRenderer);
    m_CommandBuffers = nullptr;
    DeleteCameraRenderLoop(m_RenderLoop);
    m_RenderLoop = nullptr;
}

void Camera::InitializeClass()
{
    // Without this handler a moved game object would leave the cached world-to-camera matrix at
    // its old place.
    RegisterMessageHandler(kClassID, kTransformChanged, &HandleCameraTransformChanged, kMessageParameterInt);
    // Data stored under the older spelling still reaches m_Orthographic, which Transfer names
    // "orthographic".
    RegisterFieldRename("Camera", "is ortho graphic", "orthographic");
    ShaderKeyword::Create("SOFTPARTICLES_ON");
    ShaderKeyword::Create("ORVEX_HDR_ON");
    ShaderKeyword::Create("ORVEX_COLORSPACE_GAMMA");
    FastPropertyName("_CameraDepthTexture");
    FastPropertyName("_CameraDepthNormalsTexture");
    FastPropertyName("_Reflection");
}

void Camera::CleanupClass() {}

// One body serves each transfer direction, so the order, names and alignment of these calls are
// the stored layout; moving a line changes it. Aspect, dirty flags and replacement shader are not
// stored, which is why AfterLoad marks the matrices and derives the aspect anew.
template <class TransferFunction> void Camera::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kCameraSerializeVersion);
    transfer.Transfer(m_ClearFlags, "m_ClearFlags", TransferMetaFlags(0x800));
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor", TransferMetaFlags(0x800));
    transfer.Transfer(m_NormalizedViewPortRect, "m_NormalizedViewPortRect");
    transfer.Transfer(m_NearClip, "near clip plane");
    transfer.Transfer(m_FarClip, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view", TransferMetaFlags(0x800));
    transfer.Transfer(m_Orthographic, "orthographic");
    // The bool before this leaves the position off a four-byte boundary; the padding puts the
    // following float back on one. The second Align, after the two bools further down, does the
    // same.
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    transfer.Transfer(m_Depth, "m_Depth");
    // The mask travels through a BitField copy. When reading, the copy receives the stored bits
    // and the assignment after the transfer brings them back; when writing, that assignment
    // changes nothing.
    BitField cullingMask(m_CullingMask);
    transfer.Transfer(cullingMask, "m_CullingMask");
    m_CullingMask = cullingMask.m_Bits;
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_TargetTexture, "m_TargetTexture");
    transfer.Transfer(m_TargetDisplay, "m_TargetDisplay");
    transfer.Transfer(m_HDR, "m_HDR");
    transfer.Transfer(m_OcclusionCulling, "m_OcclusionCulling");
    transfer.Align();
    transfer.Transfer(m_StereoConvergence, "m_StereoConvergence");
    transfer.Transfer(m_StereoSeparation, "m_StereoSeparation");
}

ORVEX_IMPLEMENT_TRANSFER(Camera)

// --- Object / Behaviour ------------------------------------------------------------------------

void Camera::Reset()
{
    // Restores only the fields listed here. Culling mask, target texture, occlusion culling and
    // the implicit flags keep their values, so a matrix set directly survives a Reset.
    Super::Reset();
    m_NormalizedViewPortRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_BackGroundColor = kDefaultBackgroundColor;
    m_Depth = 0.0f;
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_RenderingPath = kRenderPathUsePlayerSettings;
    m_Aspect = 1.0f;
    m_Orthographic = false;
    m_HDR = false;
    m_TransparencySortMode = 0;
    m_OrthographicSize = 5.0f;
    m_FieldOfView = 60.0f;
    m_ClearFlags = kCameraClearSkybox;
    m_TargetDisplay = 0;
    m_DirtyWorldToCameraMatrix = true;
    m_DirtyProjectionMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

void Camera::CheckConsistency()
{
    Super::CheckConsistency();
    // Limits the stored path to -1 (player settings) through 3 (deferred shading): a stored 7
    // becomes 3.
    m_RenderingPath = std::clamp<int32_t>(m_RenderingPath, kRenderPathUsePlayerSettings, kRenderPathDeferredShading);
    // Only a perspective camera needs a positive near plane; an orthographic one may keep zero or
    // a negative value.
    if (!m_Orthographic && m_NearClip < 0.01f)
        m_NearClip = 0.01f;
    // Runs after the near plane is fixed because it builds on it: near 0 and far 0 on a
    // perspective camera become 0.01 and 0.02. Equal planes would make the projection divide by
    // zero.
    if (m_FarClip < m_NearClip + 0.01f)
        m_FarClip = m_NearClip + 0.01f;
}

void Camera::AfterLoad(int mode)
{
    // The player's loader runs no consistency pass: a stored near plane of 0 would make a
    // singular projection.
    CheckConsistency();
    Super::AfterLoad(mode);
    // Loading may have changed the depth or the target, which decide the camera's place in the
    // manager's lists, so a camera already in them is taken out and added again.
    if ((mode & 1) == 0 && IsAddedToManager())
        ReaddToManager();
    m_DirtyWorldToClipMatrix = true;
    m_DirtyWorldToCameraMatrix = true;
    m_DirtyProjectionMatrix = true;
    ResetImplicitAspect();
    if (m_HDR)
        DisplayHDRWarnings();
}

void Camera::AddToManager()
{
    RefreshBackBufferTargets();
    GetRenderManager().AddCamera(this);
    ResetImplicitAspect();
    // The current position becomes the starting point and the velocity zero, so the distance moved
    // while the camera was out of the manager does not count as motion.
    m_LastPosition = GetPosition();
    m_Velocity = Vector3f(0.0f, 0.0f, 0.0f);
    // The comparison is made in 64 bits because the display is unsigned and the count signed.
    // Display 4294967295 stays large and is refused; narrowed to 32 bits it would be -1 and pass.
    // With a count of 1, any display but 0 disables the camera.
    if (static_cast<int64_t>(m_TargetDisplay) >= GetCameraDisplayCount())
        SetEnabled(false);
}

void Camera::RemoveFromManager()
{
    // Uses the pointer form, so a camera can still be removed when no render manager exists.
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveCamera(this);
}

void Camera::PrepareForDestroy()
{
    Super::PrepareForDestroy();
    if (RenderTexture* target = DereferenceAs<RenderTexture>(m_TargetTexture.GetInstanceID()))
        target->Release();
    // Has to come before the destructor frees the shadow map cache and the render loop, since this
    // clean-up empties the shadow maps and returns the temporary textures.
    CleanupAfterRendering();
    // Its queued renderers leave their meshes' user lists and pools here, on the main thread: the
    // destructor may run on the deleting thread.
    m_IntermediateRenderers->Clear();
    // shared buffers lose this camera's references on the main thread
    m_CommandBuffers->RemoveAll();
    // A camera destroyed while cameras render is still in the list being walked; the walk skips
    // what the manager forgot.
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->ForgetCamera(this);
}

// --- RenderManagerCamera -------------------------------------------------------------------------

bool Camera::HasTargetTexture() const
{
    // Resolves the ID instead of testing it for zero: an ID that no longer leads to a render
    // texture counts as no target here, whereas TargetsBackBuffer looks at the ID alone.
    return DereferenceAs<RenderTexture>(m_TargetTexture.GetInstanceID()) != nullptr;
}

bool Camera::IsEnabled() const
{
    return GetEnabled() && IsActive();
}

void Camera::OnWindowSizeChanged()
{
    ResetImplicitAspect();
}

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    m_NormalizedViewPortRect = rect;
    ResetImplicitAspect();
}

void Camera::ResetCachedMatrices()
{
    // The two halves differ: this call discards a projection set directly, while the next one only
    // marks the view matrix, so a directly set world-to-camera matrix stays in force.
    ResetProjectionMatrix();
    SetDirtyWorldToCamera();
}

Rectf Camera::GetCameraRenderRect() const
{
    RenderTexture* own = DereferenceAs<RenderTexture>(m_TargetTexture.GetInstanceID());
    // While the render goes into a texture other than the camera's own target, the picture fills
    // that whole texture from its corner, so the normalized viewport is not applied.
    if (m_CurrentTargetTexture != nullptr && m_CurrentTargetTexture != own)
        return Rectf(0.0f, 0.0f, static_cast<float>(m_CurrentTargetTexture->GetWidth()),
                     static_cast<float>(m_CurrentTargetTexture->GetHeight()));
    return ComputePixelRect(false);
}

// --- matrices ----------------------------------------------------------------------------------

void Camera::SetDirtyProjection()
{
    m_DirtyProjectionMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

void Camera::SetDirtyWorldToCamera()
{
    m_DirtyWorldToCameraMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

const Matrix4x4f& Camera::GetWorldToCameraMatrix() const
{
    // A directly set matrix is returned as it is, whatever its dirty flag says. The reference
    // points into the cache, so its contents change with a later rebuild.
    if (m_ImplicitWorldToCameraMatrix && m_DirtyWorldToCameraMatrix)
    {
        // The transform's scale is left out, so scaling the game object does not stretch the view.
        // Without a transform the camera sits at the origin, unrotated.
        Matrix4x4f worldToLocal;
        if (Transform* transform = QueryTransform())
            transform->WorldToLocalMatrixNoScale(worldToLocal);
        else
            worldToLocal.SetIdentity();
        Matrix4x4f flip;
        // Transforms look along +Z but camera space looks along -Z, so the z axis is mirrored: a
        // point 5 units ahead has local z = 5 and camera z = -5.
        flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        m_WorldToCameraMatrix = flip * worldToLocal;
        m_DirtyWorldToCameraMatrix = false;
    }
    return m_WorldToCameraMatrix;
}

bool Camera::HasObliqueProjection() const
{
    return IsObliqueProjection(GetProjectionMatrix());
}

// Returns a copy, unlike the two getters around it, so a caller's matrix does not change when the
// cache is rebuilt.
Matrix4x4f Camera::GetProjectionMatrix() const
{
    if (m_ImplicitProjectionMatrix && m_DirtyProjectionMatrix)
    {
        CalculateProjectionMatrix(m_NearClip, m_FarClip, m_ProjectionMatrix);
        m_DirtyProjectionMatrix = false;
    }
    return m_ProjectionMatrix;
}

const Matrix4x4f& Camera::GetWorldToClipMatrix() const
{
    if (m_DirtyWorldToClipMatrix)
    {
        // Both factors come from their getters, which rebuild themselves when dirty. The clip flag
        // is the only thing tested here, so code that marks a factor must mark the clip matrix
        // too, or the old product is returned.
        const Matrix4x4f projection = GetProjectionMatrix();
        MultiplyMatrices4x4(&projection, &GetWorldToCameraMatrix(), &m_WorldToClipMatrix);
        m_DirtyWorldToClipMatrix = false;
    }
    return m_WorldToClipMatrix;
}

// Inverts on each call and caches nothing; code that needs several of its axes should keep the
// result, as ProjectPoint does.
Matrix4x4f Camera::GetCameraToWorldMatrix() const
{
    Matrix4x4f out;
    Matrix4x4f::Invert(GetWorldToCameraMatrix(), out);
    return out;
}

void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix)
{
    m_WorldToCameraMatrix = matrix;
    // From here on transform changes no longer affect the view; ResetWorldToCameraMatrix hands
    // control back to the transform.
    m_ImplicitWorldToCameraMatrix = false;
    m_DirtyWorldToClipMatrix = true;
}

void Camera::ResetWorldToCameraMatrix()
{
    m_ImplicitWorldToCameraMatrix = true;
    SetDirtyWorldToCamera();
}

void Camera::ResetCachedWorldToCamera()
{
    SetDirtyWorldToCamera();
}

void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    m_ImplicitProjectionMatrix = false;
    m_DirtyWorldToClipMatrix = true;
    // An oblique matrix is not stored as the non-oblique projection: the earlier one stays, so
    // GetNonObliqueProjection still has an untilted near plane to work from.
    if (!IsObliqueProjection(matrix))
    {
        m_NonObliqueProjection = matrix;
        m_ImplicitNonObliqueProjection = false;
        m_DirtyNonObliqueProjection = false;
    }
}

void Camera::ResetProjectionMatrix()
{
    m_ImplicitProjectionMatrix = true;
    m_ImplicitNonObliqueProjection = true;
    m_DirtyNonObliqueProjection = true;
    SetDirtyProjection();
}

void Camera::CalculateProjectionMatrix(float nearPlane, float farPlane, Matrix4x4f& out) const
{
    if (m_Orthographic)
    {
        // The orthographic size is half the height: size 5 with aspect 2 spans -10 to 10 across
        // and -5 to 5 up.
        const float halfWidth = m_OrthographicSize * m_Aspect;
        out.SetOrtho(-halfWidth, halfWidth, -m_OrthographicSize, m_OrthographicSize, nearPlane, farPlane);
    }
    else
    {
        out.SetPerspective(m_FieldOfView, m_Aspect, nearPlane, farPlane);
    }
}

void Camera::GetNonObliqueProjection(float nearPlane, Matrix4x4f& out) const
{
    if (m_ImplicitNonObliqueProjection)
    {
        if (m_DirtyNonObliqueProjection)
        {
            CalculateProjectionMatrix(m_NearClip, m_FarClip, m_NonObliqueProjection);
            m_DirtyNonObliqueProjection = false;
        }
        CalculateProjectionMatrix(nearPlane, m_FarClip, out);
        return;
    }
    // The custom matrix's extents at the camera's near plane, scaled to the requested one.
    const Matrix4x4f& m = m_NonObliqueProjection;
    const float scale = m_NearClip != 0.0f ? nearPlane / m_NearClip : 1.0f;
    const float nearExtent = m_NearClip * scale;
    // Recovers the frustum edges from the matrix: m00 = 2 and m02 = 0 at a near plane of 0.5 give
    // left = 0.5 * -1 / 2 = -0.25 and right = 0.25. A nonzero m02 shifts both edges, so an
    // off-centre frustum keeps its shape.
    const float left = nearExtent * (m.Get(0, 2) - 1.0f) / m.Get(0, 0);
    const float right = nearExtent * (m.Get(0, 2) + 1.0f) / m.Get(0, 0);
    const float bottom = nearExtent * (m.Get(1, 2) - 1.0f) / m.Get(1, 1);
    const float top = nearExtent * (m.Get(1, 2) + 1.0f) / m.Get(1, 1);
    out.SetFrustum(left, right, top, bottom, nearPlane, m_FarClip);
}

float Camera::GetProjectionNear() const
{
    if (m_ImplicitProjectionMatrix)
        return m_NearClip;
    const Matrix4x4f& m = m_ProjectionMatrix;
    // The plane extraction below is used only for a matrix whose upper 3x3 part is purely
    // diagonal. Any other entry, including the m02 or m12 of an off-centre frustum, falls back to
    // the camera's own near plane.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            if (row != column && m.Get(row, column) != 0.0f)
                return m_NearClip;
    const Vector4f r2 = m.GetRow(2);
    const Vector4f r3 = m.GetRow(3);
    // Row 3 plus row 2 is the near plane in -1 to 1 clip depth. With near 1 and far 3, row 2 is
    // (0, 0, -2, -3) and row 3 is (0, 0, -1, 0); the sum has z = -3 and w = -3, so the distance is
    // 3 / 3 = 1.
    const float length = Magnitude(Vector3f(r3.x + r2.x, r3.y + r2.y, r3.z + r2.z));
    return length > 0.0f ? -(r3.w + r2.w) / length : m_NearClip;
}

float Camera::GetProjectionFar() const
{
    if (m_ImplicitProjectionMatrix)
        return m_FarClip;
    const Matrix4x4f& m = m_ProjectionMatrix;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            if (row != column && m.Get(row, column) != 0.0f)
                return m_FarClip;
    const Vector4f r2 = m.GetRow(2);
    const Vector4f r3 = m.GetRow(3);
    // The far plane is row 3 minus row 2. The same near 1, far 3 matrix gives z = 1 and w = 3,
    // hence 3 / 1 = 3. A zero length means there is no usable plane, and the camera's own value is
    // returned.
    const float length = Magnitude(Vector3f(r3.x - r2.x, r3.y - r2.y, r3.z - r2.z));
    return length > 0.0f ? (r3.w - r2.w) / length : m_FarClip;
}

// --- parameters --------------------------------------------------------------------------------

void Camera::SetNear(float value)
{
    // Stored as given: the limits on the planes are applied in CheckConsistency, not in the
    // setters.
    m_NearClip = value;
    SetDirtyProjection();
}

void Camera::SetFar(float value)
{
    m_FarClip = value;
    SetDirtyProjection();
}

void Camera::SetFov(float degrees)
{
    m_FieldOfView = degrees;
    SetDirtyProjection();
}

void Camera::SetOrthographicSize(float size)
{
    m_OrthographicSize = size;
    SetDirtyProjection();
}

void Camera::SetOrthographic(bool orthographic)
{
    m_Orthographic = orthographic;
    SetDirtyProjection();
}

void Camera::SetAspect(float aspect)
{
    m_Aspect = aspect;
    SetDirtyProjection();
    // Keeps later viewport, target or window changes from overwriting the value; ResetAspect turns
    // the automatic aspect on again.
    m_ImplicitAspect = false;
}

void Camera::ResetAspect()
{
    // Uses the clamped pixel rectangle, not the whole target: a left-half viewport on 1920 x 1080
    // gives 960 / 1080, about 0.89. A rectangle of zero height gives 1 instead of a division by
    // zero.
    const Rectf rect = ComputePixelRect(true);
    m_Aspect = rect.height != 0.0f ? rect.width / rect.height : 1.0f;
    SetDirtyProjection();
    m_ImplicitAspect = true;
}

void Camera::ResetImplicitAspect()
{
    if (m_ImplicitAspect)
        ResetAspect();
}

void Camera::SetDepth(float depth)
{
    m_Depth = depth;
    // the lists stay sorted by depth
    if (IsAddedToManager())
        ReaddToManager();
}

void Camera::SetPixelRect(const Rectf& pixels)
{
    Rectf target;
    GetTargetRect(true, target);
    // A target without area cannot be divided by, so the viewport becomes empty. Otherwise pixels
    // (200, 150, 400, 300) on an 800 x 600 target become (0.25, 0.25, 0.5, 0.5).
    if (target.width <= 0.0f || target.height <= 0.0f)
        m_NormalizedViewPortRect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    else
        m_NormalizedViewPortRect = Rectf(pixels.x / target.width, pixels.y / target.height,
                                         pixels.width / target.width, pixels.height / target.height);
    ResetImplicitAspect();
}

void Camera::SetLayerCullDistances(const float distances[32])
{
    // Reads exactly 32 floats, one per layer; the array size in the parameter is not enforced by
    // the language, so the caller must supply them all.
    std::copy(distances, distances + 32, m_LayerCullDistances);
}

Vector3f Camera::GetPosition() const
{
    if (Transform* transform = QueryTransform())
        return transform->GetPosition();
    return Vector3f(0.0f, 0.0f, 0.0f);
}

void Camera::SetReplacementShader(PPtr<Shader> shader, const std::string& tag)
{
    m_ReplacementShader = shader;
    m_ReplacementTag = tag;
}

void Camera::ResetReplacementShader()
{
    m_ReplacementShader = PPtr<Shader>();
    m_ReplacementTag.clear();
}

// --- target ------------------------------------------------------------------------------------

void Camera::ReaddToManager()
{
    RenderManager& manager = GetRenderManager();
    manager.RemoveCamera(this);
    manager.AddCamera(this);
}

void Camera::SetTargetTexture(RenderTexture* texture)
{
    SetTargetBuffersFromTexture(texture);
}

void Camera::SetTargetBuffersFromTexture(RenderTexture* texture)
{
    // With neither a texture nor a device both handles stay empty; the back buffer's surfaces are
    // then picked up by a later RefreshBackBufferTargets or by the target getters.
    RenderSurfaceHandle color;
    RenderSurfaceHandle depth;
    if (texture != nullptr)
    {
        color = texture->GetColorSurfaceHandle();
        depth = texture->GetDepthSurfaceHandle();
    }
    else if (GfxDeviceExists())
    {
        color = GetGfxDevice().GetBackBufferColorSurface();
        depth = GetGfxDevice().GetBackBufferDepthSurface();
    }
    SetTargetBuffers(texture, 1, &color, depth, nullptr);
}

void Camera::SetTargetBuffers(RenderTexture* texture, int colorCount, const RenderSurfaceHandle* colors,
                              RenderSurfaceHandle depth, RenderTexture* explicitOwner)
{
    colorCount = std::clamp(colorCount, 0, static_cast<int>(kMaxSupportedRenderTargets));
    const int32_t textureID = texture != nullptr ? texture->GetInstanceID() : 0;
    // A render texture is recognised by its ID alone. ID 0 stands for the back buffer as well as
    // for explicit buffers, so there the count and the surfaces must match too before the call is
    // skipped.
    if (textureID == m_TargetTexture.GetInstanceID())
    {
        bool same = colorCount == m_TargetColorBufferCount && depth == m_TargetDepthBuffer;
        for (int i = 0; same && i < colorCount; ++i)
            same = colors[i] == m_TargetColorBuffer[i];
        if (texture != nullptr || same)
            return;
    }

    // Has to be read before the members below are overwritten, as it describes the target being
    // left.
    const bool rendersToTargetBefore = HasTargetTexture() || m_TargetBuffersOriginatedFrom.GetInstanceID() != 0;
    m_TargetTexture = PPtr<RenderTexture>(textureID);
    // Slots past the count are emptied so that no surface of an earlier, larger set lingers.
    for (int i = 0; i < kMaxSupportedRenderTargets; ++i)
        m_TargetColorBuffer[i] = i < colorCount ? colors[i] : RenderSurfaceHandle();
    m_TargetColorBufferCount = colorCount;
    m_TargetDepthBuffer = depth;
    m_TargetBuffersOriginatedFrom = PPtr<RenderTexture>(explicitOwner != nullptr ? explicitOwner->GetInstanceID() : 0);
    ResetImplicitAspect();

    if (IsAddedToManager())
    {
        RenderManager& manager = GetRenderManager();
        // Asked before ReaddToManager, which takes the camera out of the manager. The camera is
        // made current again only if it rendered to a texture or owned buffers both before and
        // after the change.
        const bool wasCurrent = manager.GetCurrentCamera() == this;
        ReaddToManager();
        const bool rendersToTargetAfter = texture != nullptr || explicitOwner != nullptr;
        if (wasCurrent && rendersToTargetBefore && rendersToTargetAfter)
            manager.SetCurrentCamera(this);
    }
}

bool Camera::TargetsBackBuffer() const
{
    return m_TargetTexture.GetInstanceID() == 0 && m_TargetBuffersOriginatedFrom.GetInstanceID() == 0;
}

// More than one colour buffer means surfaces given explicitly, even without an owner, so those are
// left alone. Without a device the stored handles stay as they are.
void Camera::RefreshBackBufferTargets()
{
    // The shell may replace the back buffer's surfaces (a new size, a lost device): a camera that
    // renders to the back buffer takes the current ones rather than keeping a stale pointer.
    if (!TargetsBackBuffer() || m_TargetColorBufferCount > 1 || !GfxDeviceExists())
        return;
    m_TargetColorBuffer[0] = GetGfxDevice().GetBackBufferColorSurface();
    m_TargetDepthBuffer = GetGfxDevice().GetBackBufferDepthSurface();
}

RenderSurfaceHandle Camera::GetTargetColorBuffer(int index) const
{
    // Only index 0 has a back-buffer counterpart. Other indices return the stored slot, and one
    // outside the array returns an empty handle.
    if (index == 0 && TargetsBackBuffer() && GfxDeviceExists())
        return GetGfxDevice().GetBackBufferColorSurface();
    return index >= 0 && index < kMaxSupportedRenderTargets ? m_TargetColorBuffer[index] : RenderSurfaceHandle();
}

RenderSurfaceHandle Camera::GetTargetDepthBuffer() const
{
    if (TargetsBackBuffer() && GfxDeviceExists())
        return GetGfxDevice().GetBackBufferDepthSurface();
    return m_TargetDepthBuffer;
}

void Camera::GetTargetRect(bool windowOrigin, Rectf& out) const
{
    if (RenderTexture* texture = DereferenceAs<RenderTexture>(m_TargetTexture.GetInstanceID()))
    {
        out = Rectf(0.0f, 0.0f, static_cast<float>(texture->GetWidth()), static_cast<float>(texture->GetHeight()));
        return;
    }
    // The back buffer's own surface stands for the window: its size is the window rectangle's.
    const RenderSurfaceBase* surface = m_TargetColorBuffer[0].object;
    // A surface that is not the back buffer was assigned explicitly. It has its own corner as
    // origin, so windowOrigin makes no difference, just as with a target texture.
    if (surface != nullptr && surface->backBuffer == 0)
    {
        out = Rectf(0.0f, 0.0f, static_cast<float>(surface->width), static_cast<float>(surface->height));
        return;
    }
    // no display other than 0 is known here, so those fall through to the window as well
    const Rectf& window = GetRenderManager().GetWindowRect();
    // For a window at (100, 50) of 800 x 600 the result is (0, 0, 800, 600) with windowOrigin and
    // (100, 50, 800, 600) without.
    out = windowOrigin ? Rectf(0.0f, 0.0f, window.width, window.height) : window;
}

Rectf Camera::ComputePixelRect(bool windowOrigin) const
{
    Rectf target;
    GetTargetRect(windowOrigin, target);
    const Rectf& viewport = m_NormalizedViewPortRect;
    const float x = target.x + viewport.x * target.width;
    const float y = target.y + viewport.y * target.height;
    // Clips the viewport to the target edge by edge. On a target 100 wide, viewport x = -0.25 and
    // width 0.5 run from -25 to 25 and become x = 0, width 25. A viewport wholly outside gets size
    // 0, not a negative one.
    const float xMin = std::max(x, target.x);
    const float yMin = std::max(y, target.y);
    const float xMax = std::min(x + viewport.width * target.width, target.x + target.width);
    const float yMax = std::min(y + viewport.height * target.height, target.y + target.height);
    return Rectf(xMin, yMin, std::max(0.0f, xMax - xMin), std::max(0.0f, yMax - yMin));
}

// --- coordinate conversions ---------------------------------------------------------------------

bool Camera::ProjectPoint(const Vector3f& point, const Rectf& rect, Vector3f& out) const
{
    const Vector4f clip = GetWorldToClipMatrix().MultiplyVector4(Vector4f(point.x, point.y, point.z, 1.0f));
    // written so that a NaN (a degenerate projection) fails as well
    if (!(std::fabs(clip.w) > 1e-7f))
    {
        out = Vector3f(0.0f, 0.0f, 0.0f);
        return false;
    }
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    const Vector3f offset = point - cameraToWorld.GetPosition();
    // Maps -1..1 onto the rectangle: with x = 0 and width 200, a clip ratio of 0.5 lands at 1.5 *
    // 200 * 0.5 = 150.
    out.x = rect.x + (1.0f + clip.x / clip.w) * rect.width * 0.5f;
    out.y = rect.y + (1.0f + clip.y / clip.w) * rect.height * 0.5f;
    // The depth is the distance along the view direction in world units, not clip depth. Points
    // behind the camera also return true and show a negative z, so callers must test the sign.
    out.z = -Dot(offset, cameraToWorld.GetAxisZ());
    return true;
}

bool Camera::UnprojectPoint(const Vector3f& point, const Rectf& rect, Vector3f& out) const
{
    // Cleared first, so each failure below leaves a zero vector; ScreenToWorldPoint ignores the
    // result and hands that vector on.
    out = Vector3f(0.0f, 0.0f, 0.0f);
    Matrix4x4f clipToWorld;
    if (!Matrix4x4f::Invert(GetWorldToClipMatrix(), clipToWorld))
        return false;
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    const float ndcX = rect.width != 0.0f ? 2.0f * (point.x - rect.x) / rect.width - 1.0f : -1.0f;
    const float ndcY = rect.height != 0.0f ? 2.0f * (point.y - rect.y) / rect.height - 1.0f : -1.0f;
    // The depth 0.95 is only a helper: it yields some point q on the line through the pixel, which
    // is then moved along that line to the requested depth.
    const Vector4f world = clipToWorld.MultiplyVector4(Vector4f(ndcX, ndcY, 0.95f, 1.0f));
    // written so that a NaN (a degenerate projection) fails as well
    if (!(std::fabs(world.w) > 1e-7f))
        return false;
    const Vector3f q(world.x / world.w, world.y / world.w, world.z / world.w);
    const Vector3f cameraPosition = cameraToWorld.GetPosition();
    const Vector3f cameraZ = cameraToWorld.GetAxisZ();
    const float distance = -Dot(q - cameraPosition, cameraZ);
    // The perspective branch divides by this distance, so a q level with the camera is refused.
    if (!(std::fabs(distance) >= 1e-6f))
        return false;
    // Decided from the inverse matrix, not from m_Orthographic, so a projection set directly is
    // handled by its real shape: a last row of (0, 0, 0, 1) means no perspective divide.
    const bool orthographic = clipToWorld.Get(3, 0) == 0.0f && clipToWorld.Get(3, 1) == 0.0f &&
                              clipToWorld.Get(3, 2) == 0.0f && clipToWorld.Get(3, 3) == 1.0f;
    if (orthographic)
    {
        const Vector3f forward = NormalizeSafe(Vector3f(-cameraZ.x, -cameraZ.y, -cameraZ.z));
        // Parallel lines of sight: q moves straight ahead by the missing depth.
        out = q + forward * (point.z - distance);
    }
    else
    {
        // Lines of sight meet at the camera, so the offset scales: with q at depth 10 and a
        // requested depth of 5, the factor 0.5 gives the point halfway to q.
        out = cameraPosition + (q - cameraPosition) * (point.z / distance);
    }
    return true;
}

Vector3f Camera::WorldToScreenPoint(const Vector3f& point, bool* ok) const
{
    Vector3f out;
    const bool projected = ProjectPoint(point, RoundedRect(ComputePixelRect(true)), out);
    if (ok != nullptr)
        *ok = projected;
    return out;
}

Vector3f Camera::ScreenToWorldPoint(const Vector3f& point) const
{
    Vector3f out;
    UnprojectPoint(point, RoundedRect(ComputePixelRect(true)), out);
    return out;
}

Vector3f Camera::ScreenToViewportPoint(const Vector3f& point) const
{
    const Rectf rect = ComputePixelRect(true);
    // An empty rectangle yields 0 on that axis instead of a division by zero; z passes through
    // unchanged.
    const float x = rect.width != 0.0f ? (point.x - rect.x) / rect.width : 0.0f;
    const float y = rect.height != 0.0f ? (point.y - rect.y) / rect.height : 0.0f;
    return Vector3f(x, y, point.z);
}

Vector3f Camera::ViewportToScreenPoint(const Vector3f& point) const
{
    const Rectf rect = ComputePixelRect(true);
    return Vector3f(rect.x + point.x * rect.width, rect.y + point.y * rect.height, point.z);
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& point) const
{
    // Goes by way of screen pixels, so a failed projection arrives as the screen point (0, 0, 0)
    // with no sign of failure.
    return ScreenToViewportPoint(WorldToScreenPoint(point));
}

Vector3f Camera::ViewportToWorldPoint(const Vector3f& point) const
{
    return ScreenToWorldPoint(ViewportToScreenPoint(point));
}

Vector3f Camera::ViewportToCameraPoint(const Vector3f& point) const
{
    Matrix4x4f inverseProjection;
    Matrix4x4f::Invert(GetProjectionMatrix(), inverseProjection);
    const float farPlane = m_FarClip != 0.0f ? m_FarClip : 1.0f;
    const Vector4f v = inverseProjection.MultiplyVector4(
        Vector4f(2.0f * point.x - 1.0f, 2.0f * point.y - 1.0f, 2.0f * (point.z - m_NearClip) / farPlane - 1.0f, 1.0f));
    if (!(std::fabs(v.w) > 1e-7f))
        return Vector3f(0.0f, 0.0f, point.z);
    return Vector3f(v.x / v.w, v.y / v.w, point.z);
}

Ray Camera::ScreenPointToRay(float x, float y) const
{
    const Rectf rect = RoundedRect(ComputePixelRect(true));
    // Returned when the matrices cannot be inverted or the pixel gives no usable point: from the
    // camera's position along world +Z, not along the view.
    const Ray fallback{GetPosition(), Vector3f(0.0f, 0.0f, 1.0f)};
    Vector3f origin;
    // The ray starts on the near plane, not at the camera's position.
    if (!UnprojectPoint(Vector3f(x, y, m_NearClip), rect, origin))
        return fallback;
    if (m_Orthographic)
    {
        // All orthographic rays run parallel, so the view direction is taken directly. The
        // camera-to-world z axis points backwards, hence the negation.
        const Vector3f z = GetCameraToWorldMatrix().GetAxisZ();
        return Ray{origin, NormalizeSafe(Vector3f(-z.x, -z.y, -z.z))};
    }
    Vector3f farPoint;
    // A second point 1000 units deeper on the same pixel fixes the perspective direction; its
    // exact depth does not matter because the difference is normalized.
    if (!UnprojectPoint(Vector3f(x, y, m_NearClip + 1000.0f), rect, farPoint))
        return fallback;
    return Ray{origin, NormalizeSafe(farPoint - origin)};
}

Ray Camera::ViewportPointToRay(float x, float y) const
{
    const Vector3f screen = ViewportToScreenPoint(Vector3f(x, y, 0.0f));
    return ScreenPointToRay(screen.x, screen.y);
}

float Camera::GetFarPlaneWorldWidth() const
{
    const Rectf rect = ComputePixelRect(true);
    // Measures between the two lower corners of the pixel rectangle at far-plane depth, so a
    // narrower viewport gives a smaller width.
    const Vector3f a = ScreenToWorldPoint(Vector3f(rect.x, rect.y, m_FarClip));
    const Vector3f b = ScreenToWorldPoint(Vector3f(rect.x + rect.width, rect.y, m_FarClip));
    return Magnitude(b - a);
}

int32_t GetCameraDisplayCount()
{
    // AddToManager compares against this count, so a camera set to display 1 or higher is disabled
    // when it is added.
    return 1;
}
