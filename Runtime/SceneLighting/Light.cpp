/*
 * Keeps a light's stored settings and the values derived from them: final color, cone factors,
 * light texture, shader keyword, halo, flare and the fixed-function light record. Loading, the
 * setters shown here and transform changes while the light is registered lead to Precalc, which
 * rebuilds most of these, while the vertex light is marked stale and rebuilt on the next
 * GetVertexLight. Activation adds the light to the active-light list and deactivation takes it
 * out, and the free functions at the end search that list for the main directional light. The
 * world position must be cached before the halo and flare are set up, since both read it.
 */
#include "Runtime/SceneLighting/Light.h"

#include "Runtime/GraphicsResources/BuiltinTextures.h"
#include "Runtime/GraphicsResources/Renderers/QualitySettings.h"
#include "Runtime/GraphicsResources/Texture.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/MessageIdentifier.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/ColorSpace.h"
#include "Runtime/PlayerAndLoading/Serialize/FieldRenameRegistry.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"
#include "Runtime/SceneLighting/RenderSettings.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

ORVEX_IMPLEMENT_OBJECT_CLASS(Light)

namespace
{
// The object model cannot see this class: this module provides the class table's line 108.
const bool s_LightProvided = [] {
    // Runs during static initialization; the bool exists so that this initializer has something to
    // initialize, and its value is not read.
    ProvideEngineClassRegistration(ClassRegistration{Light::kClassID, &Light::RegisterClass, &Light::InitializeClass,
                                                     nullptr, &Light::CleanupClass});
    return true;
}();

// Class numbers let objects be tested through IsDerivedFromClassID, without the class definitions
// themselves.
constexpr int kCubemapClassID = 89;
constexpr int kFlareClassID = 121;
constexpr uint32_t kFlareIgnoreLayers = 6;
// The low five bits of keyword word 0, one for each of the five light kinds that SetupLightTexture
// can choose.
constexpr uint32_t kLightKindKeywordBits = 0x1Fu;

void HandleLightTransformChanged(Object* receiver, int, MessageData&)
{
    // The cast holds because the handler is registered for Light's own class ID.
    static_cast<Light*>(receiver)->OnTransformChanged();
}

// What lights read of the scene's render settings; the defaults stand in while there are none.
Texture* SceneSpotCookie()
{
    RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetSpotCookie() : nullptr;
}

float SceneHaloStrength()
{
    RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetHaloStrength() : 0.5f;
}

float SceneFlareStrength()
{
    RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetFlareStrength() : 1.0f;
}

float SceneFlareFadeSpeed()
{
    RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetFlareFadeSpeed() : 3.0f;
}

bool IsLinearColorSpace()
{
    return PlayerSettingsValue() == kLinearColorSpace;
}

// A light points along its transform's local +Z. Callers fall back to world +Z when there is no
// transform.
Vector3f Forward(const Transform& transform)
{
    return transform.TransformDirection(Vector3f(0.0f, 0.0f, 1.0f));
}
} // namespace

Light::Light(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    // Ties the embedded list node to this object, so that walking the active-light list can get
    // from a node back to its light.
    m_ListNode.light = this;
    m_WorldToLocal.SetIdentity();
    m_WorldPosition = Vector3f(0.0f, 0.0f, 0.0f);
    m_Shadows.Reset();
    // Starting values for the cached record. ComputeVertexLight writes no position, cone or
    // attenuation for an area light, so such a light can still show these.
    m_VertexLight.position[0] = m_VertexLight.position[1] = m_VertexLight.position[2] = 0.0f;
    m_VertexLight.position[3] = 1.0f;
    m_VertexLight.spotDirection[0] = m_VertexLight.spotDirection[1] = 0.0f;
    m_VertexLight.spotDirection[2] = m_VertexLight.spotDirection[3] = 1.0f;
    m_VertexLight.color[0] = m_VertexLight.color[1] = m_VertexLight.color[2] = 0.0f;
    m_VertexLight.color[3] = 1.0f;
    m_VertexLight.range = 0.0f;
    m_VertexLight.quadAtten = 0.0f;
    m_VertexLight.spotAngle = 0.0f;
    m_VertexLight.type = kLightDirectional;
}

Light::~Light() = default;

// --- Class set-up --------------------------------------------------------------------------------

void Light::InitializeClass()
{
    RegisterMessageHandler(kClassID, kTransformChanged, &HandleLightTransformChanged, kMessageParameterInt);
    // Data saved under m_IndirectIntensity is read into the field that Transfer now calls
    // m_BounceIntensity.
    RegisterFieldRename("Light", "m_IndirectIntensity", "m_BounceIntensity");
}

void Light::CleanupClass() {}

// --- Serialization -------------------------------------------------------------------------------

template <class TransferFunction> void Light::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kTransferVersion);
    transfer.Transfer(m_Type, "m_Type", TransferMetaFlags(0x800));
    transfer.Transfer(m_Color, "m_Color", TransferMetaFlags(0x800));
    transfer.Transfer(m_Intensity, "m_Intensity");
    transfer.Transfer(m_Range, "m_Range", TransferMetaFlags(0x800));
    // Has to come before the cookie size, which is derived from this angle for old data: an angle
    // of 30 gives a cookie size of 60.
    transfer.Transfer(m_SpotAngle, "m_SpotAngle", TransferMetaFlags(0x800));
    bool before3 = false;
    bool before6 = false;
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        // Only the safe-read transfer can meet an older layout. For other transfer types both
        // flags stay false and the fields pass through unchanged.
        before3 = transfer.IsVersionAtMost(2);
        before6 = transfer.IsVersionAtMost(5);
    }
    // Cookies of old data were sized by the cone.
    if (before3)
        m_CookieSize = 2.0f * m_SpotAngle;
    else
        transfer.Transfer(m_CookieSize, "m_CookieSize");
    transfer.Transfer(m_Shadows, "m_Shadows");
    transfer.Transfer(m_Cookie, "m_Cookie");
    transfer.Transfer(m_DrawHalo, "m_DrawHalo", TransferMetaFlags(0x800));
    transfer.Transfer(m_ActuallyLightmapped, "m_ActuallyLightmapped", TransferMetaFlags(0x800001));
    // Pads the stream after the two flags, so the order of the fields around this call is part of
    // the stored layout.
    transfer.Align();
    transfer.Transfer(m_Flare, "m_Flare");
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    transfer.Transfer(m_Lightmapping, "m_Lightmapping");
    transfer.Transfer(m_BounceIntensity, "m_BounceIntensity");
    // Old intensities were half as bright, and stored in gamma space.
    if (before6)
    {
        // A stored 0.5 becomes 1.0. In linear color space the result is then moved to gamma,
        // because Precalc applies the opposite conversion to color times intensity.
        m_Intensity *= 2.0f;
        if (IsLinearColorSpace())
            m_Intensity = LinearToGammaSpace(m_Intensity);
    }
}

ORVEX_IMPLEMENT_TRANSFER(Light)

// --- Object / Behaviour --------------------------------------------------------------------------

void Light::Reset()
{
    Super::Reset();
    m_Shadows.Reset();
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_Intensity = 1.0f;
    m_Range = 10.0f;
    m_SpotAngle = 30.0f;
    m_CookieSize = 10.0f;
    m_Lightmapping = kLightmappingRealtimeOnly;
    // These two match what Precalc computes for the 30 degree default: the cotangent of 15 degrees
    // is about 3.732 and 1 / cos(15 degrees) is about 1.035. Change them together with the default
    // angle.
    m_CotanHalfSpotAngle = 3.7320507f;
    m_InvCosHalfSpotAngle = 1.0352762f;
    m_RenderMode = kLightRenderModeAuto;
    m_DrawHalo = false;
    m_Type = kLightPoint;
    m_CullingMask.m_Bits = 0xFFFFFFFFu;
    m_BounceIntensity = 1.0f;
}

// Brings stored values into the ranges the derived values rely on. It repairs silently, except for
// a non-square spot cookie, which is also logged. It does not refresh derived values, so AfterLoad
// does that afterwards.
void Light::CheckConsistency()
{
    Super::CheckConsistency();
    if (Texture* cookie = GetCookie())
    {
        const bool isCube = cookie->IsDerivedFromClassID(kCubemapClassID);
        // Point lights need a cubemap and the other types must not have one, so the cookie is
        // dropped when exactly one of the two conditions holds.
        if ((m_Type == kLightPoint) != isCube)
            m_Cookie = PPtr<Texture>();
        else if (m_Type == kLightSpot && cookie->GetDataWidth() != cookie->GetDataHeight())
        {
            ErrorStringObject("Spotlight cookies must be square (width and height must be equal)", GetInstanceID());
            m_Cookie = PPtr<Texture>();
        }
    }
    m_Type = std::clamp(m_Type, int32_t(kLightSpot), int32_t(kLightArea));
    const int32_t modeBits = m_Lightmapping & 7;
    // Accepts exactly one of the three low bits and nothing above them: 1, 2 and 4 survive, while
    // 0, 3 (two bits) and 9 (a bit outside the mask) fall back to realtime only.
    if (modeBits == 0 || (modeBits & (modeBits - 1)) != 0 || modeBits != m_Lightmapping)
        m_Lightmapping = kLightmappingRealtimeOnly;
    m_Range = std::max(0.0f, m_Range);
    // Keeps the half angle between 0.5 and 89.5 degrees, where the sine and cosine that Precalc
    // divides by are both above zero.
    m_SpotAngle = std::clamp(m_SpotAngle, 1.0f, 179.0f);
    m_CookieSize = std::max(0.0f, m_CookieSize);
    m_Shadows.m_Bias = std::clamp(m_Shadows.m_Bias, 0.0f, 10.0f);
    m_Shadows.m_NormalBias = std::clamp(m_Shadows.m_NormalBias, 0.0f, 3.0f);
}

void Light::AfterLoad(int mode)
{
    // The player's loader runs no consistency pass: a stored cookie of the wrong kind would reach
    // the light set-up otherwise.
    CheckConsistency();
    Super::AfterLoad(mode);
    // The cached position must be current before RefreshDerived, which places the halo and flare
    // with it.
    if ((mode & 1) == 0 && GetEnabled() && IsActive())
        UpdateTransformCache();
    RefreshDerived();
}

void Light::PrepareForDestroy()
{
    Super::PrepareForDestroy();
    // Destruction may skip deactivation; the list and the managers must not keep this light.
    GetActiveLightList().Remove(*this);
    ReleaseHaloAndFlare();
}

void Light::AddToManager()
{
    // Comes first because SetupHalo and SetupFlare read the cached world position.
    UpdateTransformCache();
    GetActiveLightList().Add(*this);
    SetupHalo();
    SetupFlare();
}

void Light::RemoveFromManager()
{
    GetActiveLightList().Remove(*this);
    ReleaseHaloAndFlare();
}

// Can run twice, on deactivation and again on destruction: the handles are reset to their empty
// values (0 for the halo, -1 for the flare), so the second call does nothing. They are reset even
// when the manager is already gone.
void Light::ReleaseHaloAndFlare()
{
    if (m_HaloHandle != 0)
    {
        if (IHaloManager* halos = GetHaloManagerInterface())
            halos->RemoveHalo(m_HaloHandle);
        m_HaloHandle = 0;
    }
    // The entry is released, not only hidden: a hidden entry stays taken for ever.
    if (m_FlareHandle != -1)
    {
        if (IFlareManager* flares = GetFlareManagerInterface())
            flares->DeleteFlare(m_FlareHandle);
        m_FlareHandle = -1;
    }
}

void Light::OnTransformChanged()
{
    if (IsAddedToManager())
    {
        UpdateTransformCache();
        Precalc();
    }
    // Done for unregistered lights too, because the vertex light takes its direction from the
    // transform.
    m_VertexLightValid = false;
}

void Light::UpdateTransformCache()
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    // Without a transform the previously cached matrix and position stay in place.
    if (transform == nullptr)
        return;
    transform->WorldToLocalMatrixNoScale(m_WorldToLocal);
    m_WorldPosition = transform->GetPosition();
}

bool Light::IsActiveAndEnabled() const
{
    return GetEnabled() && IsActive();
}

// The common tail of the setters. A setter that skips it would leave the final color, light
// texture, halo, flare or vertex light showing the old value.
void Light::RefreshDerived()
{
    m_VertexLightValid = false;
    Precalc();
}

// --- Setters -------------------------------------------------------------------------------------

void Light::SetType(int type)
{
    m_Type = type;
    RefreshDerived();
}

void Light::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    RefreshDerived();
}

void Light::SetIntensity(float intensity)
{
    // NaN lands on 0 too.
    m_Intensity = intensity > 0.0f ? std::min(intensity, kMaxIntensity) : 0.0f;
    RefreshDerived();
}

void Light::SetRange(float range)
{
    m_Range = range;
    RefreshDerived();
}

void Light::SetSpotAngle(float degrees)
{
    m_SpotAngle = degrees;
    RefreshDerived();
}

void Light::SetCookieSize(float size)
{
    m_CookieSize = size;
    RefreshDerived();
}

void Light::SetCookie(PPtr<Texture> cookie)
{
    m_Cookie = cookie;
    RefreshDerived();
}

void Light::SetFlare(PPtr<Flare> flare)
{
    m_Flare = flare;
    RefreshDerived();
}

void Light::SetDrawHalo(bool drawHalo)
{
    m_DrawHalo = drawHalo;
    RefreshDerived();
}

void Light::SetRenderMode(int mode)
{
    m_RenderMode = mode;
    RefreshDerived();
}

void Light::SetCullingMask(uint32_t mask)
{
    m_CullingMask.m_Bits = mask;
    RefreshDerived();
}

void Light::SetLightmappingMode(int mode)
{
    m_Lightmapping = mode;
    RefreshDerived();
}

void Light::SetActuallyLightmapped(bool lightmapped)
{
    m_ActuallyLightmapped = lightmapped;
    RefreshDerived();
}

void Light::SetBounceIntensity(float intensity)
{
    m_BounceIntensity = intensity;
    RefreshDerived();
}

void Light::SetShadows(const ShadowSettings& shadows)
{
    m_Shadows = shadows;
    RefreshDerived();
}

Texture* Light::GetCookie() const
{
    return DereferenceAs<Texture>(m_Cookie.GetInstanceID());
}

Texture* Light::GetLightTexture() const
{
    return DereferenceAs<Texture>(m_LightTexture);
}

// --- Derived values ------------------------------------------------------------------------------

void Light::Precalc()
{
    // Intensity is multiplied in before the conversion, so in linear color space it goes through
    // the gamma curve together with the color.
    m_FinalColor = m_Color * m_Intensity;
    if (IsLinearColorSpace())
        m_FinalColor = m_FinalColor.GammaToLinearSpace();

    // Half the cone angle in radians: 30 degrees gives 15 degrees, or about 0.262.
    const float halfAngle = m_SpotAngle * 0.5f / 360.0f * 2.0f * float(M_PI);
    const float cosHalf = std::cos(halfAngle);
    m_CotanHalfSpotAngle = cosHalf / std::sin(halfAngle);
    m_InvCosHalfSpotAngle = 1.0f / cosHalf;

    SetupLightTexture();
    SetupHalo();
    SetupFlare();
}

void Light::SetupLightTexture()
{
    Texture* cookie = GetCookie();
    switch (m_Type)
    {
    case kLightSpot:
    {
        Texture* texture = cookie;
        // The scene's spot cookie stands in only while the light is active and enabled. Otherwise
        // a spot light without its own cookie ends up with no texture.
        if (texture == nullptr && IsActiveAndEnabled())
            texture = SceneSpotCookie();
        // Stored as an instance ID instead of a pointer; GetLightTexture resolves it again on each
        // call.
        m_LightTexture = texture != nullptr ? texture->GetInstanceID() : 0;
        m_TextureMatrixKind = kLightTextureMatrixSpot;
        m_KeywordIndex = kLightKeywordSpot;
        break;
    }
    case kLightDirectional:
        m_LightTexture = cookie != nullptr ? cookie->GetInstanceID() : 0;
        m_TextureMatrixKind = cookie != nullptr ? kLightTextureMatrixDirectionalCookie : kLightTextureMatrixDirectional;
        m_KeywordIndex = cookie != nullptr ? kLightKeywordDirectionalCookie : kLightKeywordDirectional;
        break;
    case kLightPoint:
    {
        Texture* texture = cookie;
        if (texture == nullptr)
            texture = GetAttenuationTexture();
        m_LightTexture = texture != nullptr ? texture->GetInstanceID() : 0;
        m_TextureMatrixKind = kLightTextureMatrixPoint;
        // Tests the cookie and not the chosen texture, since the attenuation texture also fills
        // that slot when there is no cookie.
        m_KeywordIndex = cookie != nullptr ? kLightKeywordPointCookie : kLightKeywordPoint;
        break;
    }
    // Area lights land here and keep the texture, matrix kind and keyword they had.
    // IsUsableForCamera turns such lights away.
    default:
        break;
    }
}

// Creates, updates or removes the halo entry to match the current settings, so it can be called
// after any change. A handle of 0 means no entry.
void Light::SetupHalo()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (!m_DrawHalo || gameObject == nullptr || !IsActiveAndEnabled())
    {
        if (m_HaloHandle != 0)
        {
            if (IHaloManager* halos = GetHaloManagerInterface())
                halos->RemoveHalo(m_HaloHandle);
            m_HaloHandle = 0;
        }
        return;
    }
    IHaloManager* halos = GetHaloManagerInterface();
    if (halos == nullptr)
        return;
    const float strength = SceneHaloStrength();
    if (m_HaloHandle == 0)
    {
        m_HaloHandle = halos->AddHalo();
        if (m_HaloHandle == 0)
            return;
    }
    // Built from the stored color, not m_FinalColor, so no linear conversion is applied to it.
    // Strength dims the color through the gamma curve but scales the size directly: 0.5 with a
    // range of 10 gives a size of 5.
    const ColorRGBAf color = m_Color * m_Intensity * LinearToGammaSpace(strength);
    halos->UpdateHalo(m_HaloHandle, m_WorldPosition, ColorRGBAfToRGBA32(color), strength * m_Range,
                      1u << gameObject->GetLayer());
}

void Light::SetupFlare()
{
    GameObject* gameObject = GetGameObjectPtr();
    Object* flare = PPtrDereference(m_Flare.GetInstanceID());
    // The reference is resolved as a plain object, so its class is checked before it counts as a
    // flare.
    const bool wanted = flare != nullptr && flare->IsDerivedFromClassID(kFlareClassID) && gameObject != nullptr &&
                        IsActiveAndEnabled();
    if (!wanted)
    {
        // The entry is released, not only hidden: a hidden entry stays taken for ever.
        if (m_FlareHandle != -1)
        {
            if (IFlareManager* flares = GetFlareManagerInterface())
                flares->DeleteFlare(m_FlareHandle);
            m_FlareHandle = -1;
        }
        return;
    }
    IFlareManager* flares = GetFlareManagerInterface();
    if (flares == nullptr)
        return;
    // For a directional light, the position argument carries the light's forward direction instead
    // of a point, and the flag tells the manager which of the two it gets.
    const bool directional = m_Type == kLightDirectional;
    Vector3f where = m_WorldPosition;
    if (directional)
    {
        Transform* transform = gameObject->QueryComponent<Transform>();
        where = transform != nullptr ? Forward(*transform) : Vector3f(0.0f, 0.0f, 1.0f);
    }
    if (m_FlareHandle == -1)
    {
        m_FlareHandle = flares->AddFlare();
        if (m_FlareHandle == -1)
            return;
    }
    flares->UpdateFlare(m_FlareHandle, m_Flare, where, directional, SceneFlareStrength(), m_Color * m_Intensity,
                        SceneFlareFadeSpeed(), 1u << gameObject->GetLayer(), kFlareIgnoreLayers);
}

const GfxVertexLight& Light::GetVertexLight()
{
    // Rebuilt lazily, so several changes between two reads cost one computation.
    if (!m_VertexLightValid)
        ComputeVertexLight();
    return m_VertexLight;
}

void Light::ComputeVertexLight()
{
    GfxVertexLight& v = m_VertexLight;
    v.type = m_Type;
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    const Vector3f forward = transform != nullptr ? Forward(*transform) : Vector3f(0.0f, 0.0f, 1.0f);
    // The quadratic factor in 1 / (1 + k * d * d). A range of 10 gives k = 0.25, so at distance 10
    // the light is down to 1/26. A range of zero or less gives 0 and avoids the division.
    const float attenuation = m_Range > 0.0f ? 25.0f / (m_Range * m_Range) : 0.0f;
    switch (m_Type)
    {
    case kLightSpot:
        v.position[0] = m_WorldPosition.x;
        v.position[1] = m_WorldPosition.y;
        v.position[2] = m_WorldPosition.z;
        v.position[3] = 1.0f;
        v.spotDirection[0] = forward.x;
        v.spotDirection[1] = forward.y;
        v.spotDirection[2] = forward.z;
        v.spotDirection[3] = 0.0f;
        v.spotAngle = m_SpotAngle;
        v.quadAtten = attenuation;
        break;
    case kLightDirectional:
        v.position[0] = forward.x;
        v.position[1] = forward.y;
        v.position[2] = forward.z;
        // With w = 0 the first three components are a direction; spot and point lights store a
        // world position with w = 1.
        v.position[3] = 0.0f;
        v.spotDirection[0] = 1.0f;
        v.spotDirection[1] = v.spotDirection[2] = v.spotDirection[3] = 0.0f;
        v.quadAtten = 0.0f;
        // A negative angle stands for no cone; point lights use the same value.
        v.spotAngle = -1.0f;
        break;
    case kLightPoint:
        v.position[0] = m_WorldPosition.x;
        v.position[1] = m_WorldPosition.y;
        v.position[2] = m_WorldPosition.z;
        v.position[3] = 1.0f;
        v.spotDirection[0] = 1.0f;
        v.spotDirection[1] = v.spotDirection[2] = v.spotDirection[3] = 0.0f;
        v.quadAtten = attenuation;
        v.spotAngle = -1.0f;
        break;
    case kLightArea:
        break;
    default:
        // The record is still marked valid below, so the message is logged once per refresh and
        // not on every read.
        ErrorStringObject("Unsupported light type", GetInstanceID());
        break;
    }
    // Relies on Precalc having run since the last color or intensity change, which RefreshDerived
    // ensures.
    v.color[0] = m_FinalColor.r;
    v.color[1] = m_FinalColor.g;
    v.color[2] = m_FinalColor.b;
    v.color[3] = m_FinalColor.a;
    v.range = m_Range;
    m_VertexLightValid = true;
}

void Light::SetLightKeywords() const
{
    uint32_t& word = GetGlobalShaderState().keywords.keywords.words[0];
    // Clears all the light-kind bits before setting one, so the previous light's keyword cannot
    // stay on beside this one. An index of 2 leaves the low five bits as 00100; the other bits of
    // the word are kept.
    word = (word & ~kLightKindKeywordBits) | (1u << m_KeywordIndex);
}

int Light::GetShadowResolution() const
{
    // -1 means the light has no resolution of its own and follows the current quality level, or 0
    // without quality settings.
    if (m_Shadows.m_Resolution != -1)
        return m_Shadows.m_Resolution;
    QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent().shadowResolution : 0;
}

// Rejects spot and point lights whose range or cone is practically zero. The other types do not
// depend on range here and pass.
bool Light::IsValidToRender() const
{
    switch (m_Type)
    {
    case kLightSpot:
        return m_Range >= 0.001f && m_SpotAngle >= 0.001f;
    case kLightPoint:
        return m_Range >= 1e-8f;
    default:
        return true;
    }
}

int Light::GetLightmappingForGI() const
{
    // Area lights count as baked only, whatever mode is stored.
    return m_Type == kLightArea ? int(kLightmappingBakedOnly) : m_Lightmapping;
}

float Light::AttenuateApprox(float squaredDistance) const
{
    // The same falloff as the vertex light's quadratic factor, from a squared distance so that no
    // square root is needed. With a range of 10, a squared distance of 25 gives 1 / 7.25, about
    // 0.14. It does not reach zero at the range.
    return 1.0f / (1.0f + 25.0f * squaredDistance / (m_Range * m_Range));
}

bool Light::IsUsableForCamera(uint32_t cameraCullingMask) const
{
    if (m_Type == kLightArea)
        return false;
    // A light already in the lightmaps is left out of realtime rendering unless its mode is auto.
    if (m_ActuallyLightmapped && m_Lightmapping != kLightmappingAuto)
        return false;
    if ((cameraCullingMask & m_CullingMask.m_Bits) == 0)
        return false;
    if (m_Intensity < 0.001f)
        return false;
    return IsValidToRender();
}

// --- Choosing the main light ---------------------------------------------------------------------

int FindBrightestLight(Light* const* lights, int count)
{
    // Below any value a non-negative light can have, so even a black light can be chosen. The
    // result is -1 for an empty list or when every light is marked not important.
    float best = -1.0f;
    int bestIndex = -1;
    for (int i = 0; i < count; ++i)
    {
        const Light& light = *lights[i];
        const ColorRGBAf& c = light.GetColor();
        float value = light.GetIntensity() * (0.59f * c.g + 0.3f * c.r + 0.11f * c.b);
        // Shadow casters are strongly preferred: a white one at intensity 0.1 scores 1.6 and beats
        // an unshadowed white light at 1.0.
        if (light.GetShadowType() != ShadowSettings::kShadowNone)
            value *= 16.0f;
        // The strict comparison keeps the earlier light on a tie, so list order decides between
        // equals.
        if (value > best && light.GetRenderMode() != kLightRenderModeNotImportant)
        {
            best = value;
            bestIndex = i;
        }
    }
    return bestIndex;
}

Light* FindMainDirectionalLight(bool usableOnly)
{
    std::vector<Light*> directional;
    for (Light* light : GetActiveLightList())
    {
        if (light->GetType() != kLightDirectional)
            continue;
        // With every camera layer set, the mask test drops only lights whose own culling mask is
        // empty; the other usability tests apply as usual.
        if (usableOnly && !light->IsUsableForCamera(0xFFFFFFFFu))
            continue;
        directional.push_back(light);
    }
    const int index = FindBrightestLight(directional.data(), int(directional.size()));
    // The index refers to the filtered vector, not to the active list. The caller gets a pointer
    // it does not own, or null when no light qualifies.
    return index >= 0 ? directional[size_t(index)] : nullptr;
}
