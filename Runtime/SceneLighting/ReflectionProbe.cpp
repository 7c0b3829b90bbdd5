/*
 * Holds one reflection probe's settings and its own realtime texture, and turns refresh requests
 * into jobs for the shared reflection-probe context. Loading corrects the fields first and may
 * then queue a first render; registration lists the probe in that context, and removal also gives
 * up its texture and target pair. A refresh queues face rendering, then convolution, and
 * CopyResultToTexture moves the finished cube into the texture that GetTexture hands out.
 * GetTexture shows a black cube until the valid flag is set, so the flag must follow a finished
 * copy.
 */
#include "Runtime/SceneLighting/ReflectionProbe.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/BuiltinTextures.h"
#include "Runtime/GraphicsResources/Cubemap.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/StringUtility.h"
#include "Runtime/PlayerAndLoading/PlayerSettings.h"
#include "Runtime/PlayerAndLoading/Serialize/SafeReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"
#include "Runtime/SceneLighting/CubemapConvolution.h"
#include "Runtime/SceneLighting/ReflectionProbes.h"

#include <cmath>
#include <type_traits>

ORVEX_IMPLEMENT_OBJECT_CLASS(ReflectionProbe)

namespace
{
// The object model cannot see this class: this module provides the class table's line 215.
const bool s_ReflectionProbeProvided = []
{
    // Initializing a namespace-scope constant from this lambda makes the registration run during
    // static initialization, with no explicit call; the returned bool only gives the constant a
    // value.
    ProvideEngineClassRegistration(ClassRegistration{
        ReflectionProbe::kClassID, &ReflectionProbe::RegisterClass, nullptr, nullptr, nullptr});
    return true;
}();

// Lowest near plane CheckConsistency lets through; a perspective projection breaks down at a near
// distance of zero.
constexpr float kProbeMinimumNearClip = 0.01f;
constexpr float kProbeMinimumPlaneGap = 0.00001f;
} // namespace

// Follows the sRGB curve below 1 and a plain 2.2 power from 1 up, because an intensity, unlike a
// color channel, may exceed 1. For example 0.002 gives 0.02584, 0.5 gives about 0.735 and 2 gives
// about 1.37. Both upper branches tend to 1 at 1, so the curve has no jump there.
float ReflectionProbeLinearToGammaIntensity(float value)
{
    if (value <= 0.0f)
        return 0.0f;
    if (value <= 0.0031308f)
        return 12.92f * value;
    if (value < 1.0f)
        return 1.055f * std::pow(value, 1.0f / 2.4f) - 0.055f;
    return std::pow(value, 1.0f / 2.2f);
}

ReflectionProbe::ReflectionProbe(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode)
{
}

// The realtime texture and the target pair are given up in RemoveFromManager, not here.
ReflectionProbe::~ReflectionProbe() = default;

// --- Serialization -------------------------------------------------------------------------------

template <class TransferFunction> void ReflectionProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Set before the fields, since the intensity upgrade further down asks which version the data
    // was written with.
    transfer.SetVersion(kTransferVersion);
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(m_Mode, "m_Mode");
    transfer.Transfer(m_RefreshMode, "m_RefreshMode");
    transfer.Transfer(m_TimeSlicingMode, "m_TimeSlicingMode");
    transfer.Transfer(m_Resolution, "m_Resolution");
    transfer.Transfer(m_UpdateFrequency, "m_UpdateFrequency");
    transfer.Transfer(m_Importance, "m_Importance");
    transfer.Transfer(m_BoxSize, "m_BoxSize", TransferMetaFlags(0x200000));
    transfer.Transfer(m_BoxOffset, "m_BoxOffset", TransferMetaFlags(0x200000));
    transfer.Transfer(m_NearClip, "m_NearClip");
    transfer.Transfer(m_FarClip, "m_FarClip");
    transfer.Transfer(m_ShadowDistance, "m_ShadowDistance");
    transfer.Transfer(m_ClearFlags, "m_ClearFlags");
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    transfer.Transfer(m_IntensityMultiplier, "m_IntensityMultiplier");
    // Must come right after the intensity is read, as it converts the member in place. Only the
    // safe reader compiles this branch; the other transfer types pass the value through unchanged.
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        // Version 1 kept the intensity in linear space.
        if (transfer.IsOldVersion(1))
            m_IntensityMultiplier = ReflectionProbeLinearToGammaIntensity(m_IntensityMultiplier);
    }
    transfer.Transfer(m_HDR, "m_HDR");
    transfer.Transfer(m_BoxProjection, "m_BoxProjection");
    transfer.Transfer(m_RenderDynamicObjects, "m_RenderDynamicObjects");
    transfer.Transfer(m_UseOcclusionCulling, "m_UseOcclusionCulling");
    // The four bools above take a byte each; the padding puts the texture references after them
    // back on an aligned offset.
    transfer.Align();
    transfer.Transfer(m_CustomBakedTexture, "m_CustomBakedTexture");
    transfer.Transfer(m_BakedTexture, "m_BakedTexture");
}

ORVEX_IMPLEMENT_TRANSFER(ReflectionProbe)

// --- Object / Behaviour --------------------------------------------------------------------------

void ReflectionProbe::Reset()
{
    // The values repeat the member initializers in the header, so change both together. The two
    // texture references and the run-time state are left as they are.
    Super::Reset();
    m_Type = kReflectionProbeCube;
    m_Mode = kReflectionProbeBaked;
    m_RefreshMode = 0;
    m_TimeSlicingMode = 0;
    m_Resolution = 128;
    m_UpdateFrequency = 0;
    m_Importance = 1;
    m_BoxSize = Vector3f(10.0f, 10.0f, 10.0f);
    m_BoxOffset = Vector3f(0.0f, 0.0f, 0.0f);
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_ShadowDistance = 100.0f;
    m_ClearFlags = 1;
    m_BackGroundColor = ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 0.0f);
    m_CullingMask.m_Bits = 0xFFFFFFFFu;
    m_IntensityMultiplier = 1.0f;
    m_HDR = true;
    m_BoxProjection = false;
    m_RenderDynamicObjects = false;
    m_UseOcclusionCulling = true;
}

void ReflectionProbe::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_Resolution <= 2)
        m_Resolution = 2;
    if (m_UpdateFrequency < 0)
        m_UpdateFrequency = 0;
    // The negated comparison also catches NaN, which fails every ordered comparison and would slip
    // through a plain less-than test. The shadow distance check works the same way.
    if (!(m_NearClip > kProbeMinimumNearClip))
        m_NearClip = kProbeMinimumNearClip;
    if (!(m_ShadowDistance > 0.0f))
        m_ShadowDistance = 0.0f;
    // Runs after the near plane is corrected, so the far plane is measured against the final
    // value: near 0 and far 0 become 0.01 and 0.01001.
    if (m_FarClip < m_NearClip)
        m_FarClip = m_NearClip + kProbeMinimumPlaneGap;
    if (m_IntensityMultiplier < 0.0f)
        m_IntensityMultiplier = 0.0f;
}

void ReflectionProbe::AfterLoad(int mode)
{
    // The loader runs no consistency pass, and clip planes, resolution and intensity feed the
    // probe camera and its textures.
    CheckConsistency();
    Super::AfterLoad(mode);
    // Refresh mode 2 gets no render on load. For the others the request still does nothing unless
    // the probe is in realtime mode.
    if (m_RefreshMode != 2)
        RequestFullRender();
    if (m_Mode == kReflectionProbeRealtime && m_HDR)
    {
        const int format = int(GetGfxDevice().GetDefaultHDRRTFormat());
        // The range test must stay in front of the lookup, because the format is used as an index
        // into the capability array.
        if (format < 0 || format >= kRTFormatCount || !GetGraphicsCaps().supportsRenderTextureFormat[format])
        {
            WarningString("HDR Render Texture not supported, disabling HDR on reflection probe.");
            // The texture is created only when a result is copied, so CreateRealtimeTexture sees
            // this change and picks the plain format.
            m_HDR = false;
        }
    }
}

void ReflectionProbe::AddToManager()
{
    if (ReflectionProbes* probes = GetReflectionProbesPtr())
        probes->AddProbe(*this);
}

// The texture is released even when the context is already gone, because the probe itself owns it.
// After being enabled again, a realtime probe shows the black cube until a new render finishes.
void ReflectionProbe::RemoveFromManager()
{
    if (ReflectionProbes* probes = GetReflectionProbesPtr())
        probes->RemoveProbe(*this);
    ReleaseRealtimeTexture();
}

// --- Probe data ----------------------------------------------------------------------------------

Texture* ReflectionProbe::GetTexture() const
{
    switch (m_Mode)
    {
    case kReflectionProbeBaked:
        return DereferenceAs<Texture>(m_BakedTexture.GetInstanceID());
    case kReflectionProbeCustom:
        return DereferenceAs<Texture>(m_CustomBakedTexture.GetInstanceID());
    case kReflectionProbeRealtime:
        // The texture exists before its content is complete, so the pointer alone is not enough.
        // The black cube gives callers something to bind meanwhile.
        if (m_RealtimeTexture != nullptr && m_RealtimeTextureValid)
            return m_RealtimeTexture;
        return GetBlackCubeTexture();
    // Reachable from loaded data: the mode is a plain integer and CheckConsistency does not limit
    // it.
    default:
        ErrorString(FormatString("Unknown probe mode: %d", int(m_Mode)).c_str());
        return nullptr;
    }
}

Vector3f ReflectionProbe::GetBoxCenter() const
{
    // Without a game object or transform the box is placed around the world origin. The offset is
    // added along the world axes, so the probe's rotation and scale do not affect it.
    const Transform* transform = GetGameObjectPtr() != nullptr ? QueryComponent<Transform>() : nullptr;
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    return position + m_BoxOffset;
}

Vector3f ReflectionProbe::GetBoxExtents() const
{
    // Half sizes, with the sign dropped so that a negative size cannot turn the box inside out:
    // (10, -4, 6) gives (5, 2, 3).
    return Vector3f(std::fabs(m_BoxSize.x), std::fabs(m_BoxSize.y), std::fabs(m_BoxSize.z)) * 0.5f;
}

// --- Realtime rendering --------------------------------------------------------------------------

void ReflectionProbe::RequestFullRender()
{
    if (m_Mode != kReflectionProbeRealtime)
        return;
    if (ReflectionProbes* probes = GetReflectionProbesPtr())
        probes->QueueJob(kProbeJobFullRender, *this, 63);
}

void ReflectionProbe::RequestRender(int32_t timeSlicingMode)
{
    // A refresh under way keeps its queued jobs and its target pair; a second set would compete
    // for both.
    if (m_RenderPending)
        return;
    ReflectionProbes* probes = GetReflectionProbesPtr();
    if (probes == nullptr)
        return;
    m_RenderPending = false;
    m_TargetPair = nullptr;
    if (timeSlicingMode == 2)
    {
        RequestFullRender();
        return;
    }
    // Slicing mode 1 queues six jobs with the masks 1, 2, 4, 8, 16 and 32, one per face. Other
    // values queue a single job with all six bits, which is 63.
    if (timeSlicingMode == 1)
    {
        for (uint32_t face = 0; face < 6; ++face)
            probes->QueueJob(kProbeJobRenderFaces, *this, 1u << face);
    }
    else
        probes->QueueJob(kProbeJobRenderFaces, *this, 63);
    // Queued after the faces because convolution reads what they rendered; the finishing job has
    // to be last.
    probes->QueueJob(kProbeJobConvolveMip1, *this, 63);
    probes->QueueJob(kProbeJobConvolveRestAndFinish, *this, 63);
    m_RenderPending = true;
}

void ReflectionProbe::ReleaseRealtimeTexture()
{
    if (m_RealtimeTexture != nullptr)
    {
        DestroySingleObject(m_RealtimeTexture);
        m_RealtimeTexture = nullptr;
    }
    // The pair belongs to the pool, so it is only marked free, while the texture above is
    // destroyed. Clearing both pointers makes a repeated call do nothing.
    if (m_TargetPair != nullptr)
    {
        m_TargetPair->free = true;
        m_TargetPair = nullptr;
    }
    m_RealtimeTextureValid = false;
}

RenderTexture* ReflectionProbe::CreateRealtimeTexture()
{
    auto* texture = static_cast<RenderTexture*>(
        ProduceObject(RenderTexture::kClassID, 0, kMemTexture, kCreateObjectDefault));
    if (texture == nullptr)
        return nullptr;
    texture->Reset();
    texture->SetHideFlags(61);
    texture->SetName(GetName());
    texture->SetWidth(m_Resolution);
    texture->SetHeight(m_Resolution);
    GfxDevice& device = GetGfxDevice();
    texture->SetColorFormat(int(m_HDR ? device.GetDefaultHDRRTFormat() : device.GetDefaultRTFormat()));
    texture->SetDepthFormat(0);
    texture->SetDimension(m_Type == kReflectionProbeCube ? kTexDimCUBE : kTexDim2D);
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    // Only the plain format may get sRGB conversion; an HDR target stores its values unconverted.
    texture->SetSRGBReadWrite(settings != nullptr && settings->m_ActiveColorSpace == 1 && !m_HDR);
    texture->SetMipMap(true);
    // The mip chain is allocated but not filled automatically, since the lower levels hold
    // convolved results and not plain downsamples.
    texture->SetGenerateMips(false);
    texture->Create();
    texture->AfterLoad(4);
    return texture;
}

bool ReflectionProbe::CopyResultToTexture(ReflectionProbeTargetPair& pair)
{
    // Created on the first copy and reused afterwards, so a later change of resolution, HDR or
    // type reaches the texture only after ReleaseRealtimeTexture.
    if (m_RealtimeTexture == nullptr)
        m_RealtimeTexture = CreateRealtimeTexture();
    if (m_RealtimeTexture == nullptr || pair.first == nullptr)
        return false;
    // Blending the cube with itself at weight 1 amounts to a copy. The valid flag is not touched
    // here; that is left to the caller.
    return BlendCubemaps(*pair.first, *pair.first, 1.0f, *m_RealtimeTexture);
}
