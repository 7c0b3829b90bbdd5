/*
 * Draws the cube faces or the card view of a reflection probe through function pointers that the
 * camera layer installs. Each render fetches the one probe camera from the reflection-probe
 * context, fills a setup record from the probe and its transform, then hands both to the hooks,
 * setup before draw. The shadow distance is replaced around those hook calls and put back
 * afterwards. A missing context, camera or needed hook ends a render early without an error.
 */
#include "Runtime/SceneLighting/ReflectionProbeRendering.h"

#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/GraphicsResources/Renderers/QualitySettings.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/SceneLighting/ReflectionProbe.h"
#include "Runtime/SceneLighting/ReflectionProbes.h"

#include <algorithm>

namespace
{
ReflectionProbeRenderHooks s_ProbeRenderHooks;
int s_ProbeRenderDepth = 0;

// The background goes through 8 bits per channel, opaque, as the probe stores it.
ColorRGBAf ProbeBackgroundColor(const ColorRGBAf& color)
{
    // The alpha of the input is dropped: a colour with alpha 0.2 comes out with alpha 1.
    ColorRGBA32 bytes = ColorRGBA32::FromColorRGBAf(color);
    bytes.a = 255;
    return ColorRGBAf(bytes.r / 255.0f, bytes.g / 255.0f, bytes.b / 255.0f, bytes.a / 255.0f);
}

// Fills the part of the setup that cube and card renders share; position, rotation, projection and
// target stay with the caller.
void FillProbeCameraSetup(const ReflectionProbe& probe, bool occlusionCulling,
                          ReflectionProbeCameraSetup& setup)
{
    setup.nearClip = probe.GetNearClip();
    setup.farClip = probe.GetFarClip();
    setup.clearFlags = probe.GetClearFlags();
    setup.backgroundColor = ProbeBackgroundColor(probe.GetBackgroundColor());
    setup.cullingMask = probe.GetCullingMask();
    setup.occlusionCulling = occlusionCulling;
}

// Shadows reach as far as the probe asks while it renders.
class ProbeShadowDistanceScope
{
public:
    explicit ProbeShadowDistanceScope(float distance)
    {
        // Without quality settings the pointer stays null, and the destructor then restores
        // nothing.
        m_Quality = GetQualitySettingsPtr();
        if (m_Quality == nullptr)
            return;
        m_Saved = m_Quality->GetCurrent().shadowDistance;
        m_Quality->SetShadowDistance(distance);
    }
    ~ProbeShadowDistanceScope()
    {
        if (m_Quality != nullptr)
            m_Quality->SetShadowDistance(m_Saved);
    }

private:
    QualitySettings* m_Quality = nullptr;
    float m_Saved = 0.0f;
};

// Null without a game object or transform; both renders then place the probe at the origin,
// unrotated.
Transform* ProbeTransform(const ReflectionProbe& probe)
{
    return probe.GetGameObjectPtr() != nullptr ? probe.QueryComponent<Transform>() : nullptr;
}
} // namespace

void SetReflectionProbeRenderHooks(const ReflectionProbeRenderHooks* hooks)
{
    // The table is copied, so the caller's own may go away after the call.
    s_ProbeRenderHooks = hooks != nullptr ? *hooks : ReflectionProbeRenderHooks();
}

const ReflectionProbeRenderHooks& GetReflectionProbeRenderHooks()
{
    return s_ProbeRenderHooks;
}

int GetReflectionProbeRenderDepth()
{
    return s_ProbeRenderDepth;
}

void RenderProbeCubeFaces(ReflectionProbe& probe, RenderTexture& texture, uint32_t faceMask,
                          bool occlusionCulling)
{
    // The probe's faces are engine-internal render-texture use for the whole render.
    struct InternalUseScope
    {
        InternalUseScope() { SetInternalRenderTextureUse(true); }
        ~InternalUseScope() { SetInternalRenderTextureUse(false); }
    } internalUse;
    // Mask 63 has all six face bits set, so only a full render gives up the old faces; a mask of 1
    // redraws face 0 and must keep the other five.
    if (texture.IsCreated())
        texture.DiscardContents(faceMask == 63, true);
    ReflectionProbes* probes = GetReflectionProbesPtr();
    LightingCamera* camera = probes != nullptr ? probes->GetProbeCamera() : nullptr;
    if (camera == nullptr || s_ProbeRenderHooks.setupCamera == nullptr ||
        s_ProbeRenderHooks.renderToCubemap == nullptr)
        return;
    // Counted up only after the early return above, so that each increment meets its decrement.
    ++s_ProbeRenderDepth;
    ReflectionProbeCameraSetup setup;
    const Transform* transform = ProbeTransform(probe);
    setup.position = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    // The identity rotation keeps the faces on the world axes however the probe itself is turned.
    setup.rotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    setup.orthographic = false;
    FillProbeCameraSetup(probe, occlusionCulling, setup);
    setup.aspect = 1.0f;
    {
        ProbeShadowDistanceScope shadows(probe.GetShadowDistance());
        s_ProbeRenderHooks.setupCamera(*camera, setup);
        s_ProbeRenderHooks.renderToCubemap(*camera, texture, faceMask);
    }
    --s_ProbeRenderDepth;
}

void RenderProbeCard(ReflectionProbe& probe, RenderTexture& texture, bool occlusionCulling)
{
    ReflectionProbes* probes = GetReflectionProbesPtr();
    LightingCamera* camera = probes != nullptr ? probes->GetProbeCamera() : nullptr;
    if (camera == nullptr || s_ProbeRenderHooks.setupCamera == nullptr ||
        s_ProbeRenderHooks.standaloneRender == nullptr)
        return;
    const Transform* transform = ProbeTransform(probe);
    Vector3f position(0.0f, 0.0f, 0.0f);
    Quaternionf rotation(0.0f, 0.0f, 0.0f, 1.0f);
    Vector3f scale(1.0f, 1.0f, 1.0f);
    if (transform != nullptr)
    {
        transform->GetPositionAndRotation(position, rotation);
        scale = transform->GetLossyScale();
    }
    Matrix4x4f m;
    QuaternionToMatrix4x4(rotation, m);
    const Vector4f up = m.GetColumn(1);
    const Vector4f forward = m.GetColumn(2);
    const Vector3f forward3(forward.x, forward.y, forward.z);
    ReflectionProbeCameraSetup setup;
    // The camera starts one near-clip distance along the probe's forward axis and looks back
    // through the probe with its up axis reversed. An unrotated probe at the origin with near clip
    // 0.3 puts it at (0, 0, 0.3), facing negative z.
    setup.position = position + forward3 * probe.GetNearClip();
    setup.rotation = rotation;
    LookRotationToQuaternion(-forward3, -Vector3f(up.x, up.y, up.z), setup.rotation);
    FillProbeCameraSetup(probe, occlusionCulling, setup);
    setup.viewport = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    setup.orthographic = true;
    // The transform's scale sizes the view: scale (4, 2) gives size 2 and aspect 2. The lower
    // bound of 0.01 turns a zero or negative scale into a thin view and keeps the division below
    // defined.
    setup.orthographicSize = std::max(0.01f, scale.y);
    setup.aspect = std::max(0.01f, scale.x) / std::max(0.01f, scale.y);
    setup.target = &texture;
    ProbeShadowDistanceScope shadows(probe.GetShadowDistance());
    s_ProbeRenderHooks.setupCamera(*camera, setup);
    s_ProbeRenderHooks.standaloneRender(*camera, 2);
}
