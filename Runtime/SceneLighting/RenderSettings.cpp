/*
 * Holds a scene's ambient light, fog, halo, flare, spot cookie and default reflection settings,
 * and pushes them to the rest of the engine. Loading goes through Transfer, which also upgrades
 * old data, and then AfterLoad, which puts values in range before it applies them. Ambient
 * settings are folded into a working light probe, fog into device vectors, shader keywords and a
 * file-wide current mode, and the reflection into the reflection-probe context. Class
 * initialisation creates that context and the active light list, so it has to come before any
 * settings object is loaded.
 */
#include "Runtime/SceneLighting/RenderSettings.h"

#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/BuiltinTextures.h"
#include "Runtime/GraphicsResources/Cubemap.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlatformServices/Math/ColorSpace.h"
#include "Runtime/PlayerAndLoading/BuiltinResourceManager.h"
#include "Runtime/PlayerAndLoading/Serialize/FieldRenameRegistry.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"
#include "Runtime/SceneLighting/ActiveLightList.h"
#include "Runtime/SceneLighting/Light.h"
#include "Runtime/SceneLighting/ReflectionProbes.h"
#include "Runtime/SceneLighting/ShadowSettings.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/ShaderState.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <type_traits>
#include <vector>

ORVEX_IMPLEMENT_OBJECT_CLASS(RenderSettings)

namespace
{
// The object model cannot see this class: this module provides the class table's line 104.
const bool s_RenderSettingsProvided = [] {
    // The constant is there so that this call runs during static initialisation, before the class
    // table is put to use.
    ProvideEngineClassRegistration(ClassRegistration{RenderSettings::kClassID, &RenderSettings::RegisterClass,
                                                     &RenderSettings::InitializeClass,
                                                     &RenderSettings::PostInitializeClass,
                                                     &RenderSettings::CleanupClass});
    return true;
}();

constexpr TransferMetaFlags kHideInEditorFlags = TransferMetaFlags(2048);
constexpr const char* kDefaultSpotCookieName = "Soft.psd";

// The fog keywords: bits 20-22 of word 0 of the global keyword set (built-in order).
constexpr int kFogLinearKeyword = 20;
// Three neighbouring bits, 20, 21 and 22, cleared together before one is set.
constexpr uint32_t kFogKeywordBits = 7u << kFogLinearKeyword;

// 1 / sqrt(ln 2) and 1 / ln 2: the shaders' exp2 form of the exponential fog modes.
constexpr float kFogDensityExp2Factor = 1.2011224f;
constexpr float kFogDensityExpFactor = 1.4426950f;

// Written by ApplyFog and read through GetCurrentFogMode, which the shader code holds as a
// function pointer. It is shared by all settings objects, so the last one applied wins.
int32_t s_CurrentFogMode = kFogDisabled;

bool SettingsInLinearColorSpace()
{
    return PlayerSettingsValue() == kLinearColorSpace;
}

ColorRGBAf ScaledColor(const ColorRGBAf& color, float scale)
{
    // Alpha is scaled along with the colour channels.
    return ColorRGBAf(color.r * scale, color.g * scale, color.b * scale, color.a * scale);
}

// Scaled by the intensity, then red, green and blue made linear in linear colour space.
ColorRGBAf ScaledForColorSpace(const ColorRGBAf& color, float intensity, bool linear)
{
    // The order matters: scaling happens on the gamma value, so an intensity of 2 brightens a
    // linear result by more than a factor of 2.
    const ColorRGBAf scaled = ScaledColor(color, intensity);
    return linear ? scaled.GammaToLinearSpace() : scaled;
}

// A built-in vector of the active device, addressed by its name.
void SetBuiltinVector(GfxDevice& device, const char* name, const Vector4f& value)
{
    const FastPropertyName property(name);
    // In release builds the assert is gone and the test below simply skips a name that is not a
    // built-in vector.
    assert(property.IsBuiltinVector());
    if (property.IsBuiltinVector())
        device.GetBuiltinParamValues().GetVector(property.BuiltinIndex()) = value;
}

Vector4f ColorVector(const ColorRGBAf& color)
{
    return Vector4f(color.r, color.g, color.b, color.a);
}
} // namespace

RenderSettings::RenderSettings(MemLabelIdentifier label, ObjectCreationMode mode) : LevelGameManager(label, mode)
{
    m_AmbientSkyColor = ColorRGBAf(0.212f, 0.227f, 0.259f, 1.0f);
    m_AmbientEquatorColor = ColorRGBAf(0.114f, 0.125f, 0.133f, 1.0f);
    m_AmbientGroundColor = ColorRGBAf(0.047f, 0.043f, 0.035f, 1.0f);
    m_FogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    // The probes start at zero; the working one gets real light only when UpdateAmbientProbe runs.
    m_AmbientProbe.SetZero();
    m_AmbientProbeInGamma.SetZero();
    m_AmbientProbeWorking.SetZero();
}

RenderSettings::~RenderSettings() = default;

// Restores the defaults and recomputes the ambient probe. Fog, halo and default reflection are
// only stored here; they reach the device and the probe context through AfterLoad or their own
// apply methods.
void RenderSettings::Reset()
{
    Super::Reset();
    m_AmbientSkyColor = ColorRGBAf(0.212f, 0.227f, 0.259f, 1.0f);
    m_AmbientEquatorColor = ColorRGBAf(0.114f, 0.125f, 0.133f, 1.0f);
    m_AmbientGroundColor = ColorRGBAf(0.047f, 0.043f, 0.035f, 1.0f);
    m_AmbientIntensity = 1.0f;
    m_AmbientMode = kAmbientSkybox;
    m_HaloStrength = 0.5f;
    m_FlareStrength = 1.0f;
    m_FlareFadeSpeed = 3.0f;
    m_Fog = false;
    m_FogMode = kFogExp2;
    m_FogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    m_LinearFogStart = 0.0f;
    m_LinearFogEnd = 300.0f;
    m_FogDensity = 0.01f;
    // The reference alone: the cookie loads when a light first asks for it. Without the built-in
    // table (tools, tests) there is no default cookie.
    m_SpotCookie.SetInstanceID(GetBuiltinResourceManager().GetResourceInstanceID(Texture2D::kClassID,
                                                                                 kDefaultSpotCookieName));
    m_HaloTexture.SetInstanceID(0);
    m_ReflectionIntensity = 1.0f;
    m_DefaultReflectionMode = 0;
    m_DefaultReflectionResolution = 128;
    m_ReflectionBounces = 1;
    m_CustomReflection.SetInstanceID(0);
    UpdateAmbientProbe();
}

// One body serves every transfer function, so a new field goes in here once. The upgrade steps at
// the end are compiled only for SafeReadTransfer and run after all fields have been read, because
// they overwrite some of them.
template <class TransferFunction> void RenderSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kVersion);
    transfer.Transfer(m_Fog, "m_Fog", kHideInEditorFlags);
    transfer.Align();
    transfer.Transfer(m_FogColor, "m_FogColor", kHideInEditorFlags);
    transfer.Transfer(m_FogMode, "m_FogMode", kHideInEditorFlags);
    transfer.Transfer(m_FogDensity, "m_FogDensity", kHideInEditorFlags);
    transfer.Transfer(m_LinearFogStart, "m_LinearFogStart", kHideInEditorFlags);
    transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd", kHideInEditorFlags);
    transfer.Transfer(m_AmbientSkyColor, "m_AmbientSkyColor");
    transfer.Transfer(m_AmbientEquatorColor, "m_AmbientEquatorColor");
    transfer.Transfer(m_AmbientGroundColor, "m_AmbientGroundColor");
    transfer.Transfer(m_AmbientIntensity, "m_AmbientIntensity");
    transfer.Transfer(m_AmbientMode, "m_AmbientMode");
    transfer.Align();
    transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial", kHideInEditorFlags);
    transfer.Transfer(m_HaloStrength, "m_HaloStrength");
    transfer.Transfer(m_FlareStrength, "m_FlareStrength");
    transfer.Transfer(m_FlareFadeSpeed, "m_FlareFadeSpeed");
    transfer.Transfer(m_HaloTexture, "m_HaloTexture");
    transfer.Transfer(m_SpotCookie, "m_SpotCookie");
    transfer.Transfer(m_DefaultReflectionMode, "m_DefaultReflectionMode");
    transfer.Transfer(m_DefaultReflectionResolution, "m_DefaultReflectionResolution");
    transfer.Transfer(m_ReflectionBounces, "m_ReflectionBounces");
    transfer.Transfer(m_ReflectionIntensity, "m_ReflectionIntensity");
    transfer.Transfer(m_CustomReflection, "m_CustomReflection", kHideInEditorFlags);
    transfer.Transfer(m_AmbientProbe, "m_AmbientProbe");
    transfer.Transfer(m_AmbientProbeInGamma, "m_AmbientProbeInGamma");
    transfer.Transfer(m_GeneratedSkyboxReflection, "m_GeneratedSkyboxReflection", kHideInEditorFlags);
    transfer.Transfer(m_Sun, "m_Sun");

    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        // The version tests are cumulative: data of version 1 passes through every block below,
        // oldest change first. Later blocks rely on what earlier ones set, such as the ambient
        // mode.
        if (transfer.IsVersionAtMost(1))
        {
            // One ambient colour then ("m_Ambient" before that, through the rename).
            transfer.Transfer(m_AmbientSkyColor, "m_AmbientLight");
            m_AmbientEquatorColor = m_AmbientSkyColor;
            m_AmbientGroundColor = m_AmbientSkyColor;
            m_AmbientMode = kAmbientFlat;
        }
        // Data this old has a single ambient probe, so it serves for both colour spaces.
        if (transfer.IsVersionAtMost(2))
            m_AmbientProbeInGamma = m_AmbientProbe;
        // Flat mode kept its colour in the equator field up to version 4, while UpdateAmbientProbe
        // takes it from the sky field.
        if (transfer.IsVersionAtMost(4) && m_AmbientMode == kAmbientFlat)
            m_AmbientSkyColor = m_AmbientEquatorColor;
        // Stored 0.5 becomes about 0.735, which GammaToLinearSpace turns back into 0.5 when the
        // ambient probe is weighted. The ambient value is converted only in linear colour space
        // and outside trilight mode, the reflection intensity in either colour space.
        if (transfer.IsVersionAtMost(5))
        {
            // The intensities were linear values then.
            if (m_AmbientMode != kAmbientTrilight && SettingsInLinearColorSpace())
                m_AmbientIntensity = LinearToGammaSpace(m_AmbientIntensity);
            m_ReflectionIntensity = LinearToGammaSpace(m_ReflectionIntensity);
        }
    }
}

ORVEX_IMPLEMENT_TRANSFER(RenderSettings)

void RenderSettings::InitializeClass()
{
    // Renames chain old names to the ones Transfer asks for: data with m_Ambient is found when the
    // version 1 upgrade reads m_AmbientLight.
    RegisterFieldRename("RenderSettings", "m_Ambient", "m_AmbientLight");
    RegisterFieldRename("RenderSettings", "m_AmbientSkyboxAmount", "m_AmbientIntensity");
    InitActiveLightList();
    ReflectionProbes::Create();
    // A function is handed over rather than a value, so the shader code gets the mode that is
    // current when it asks.
    ShaderLab::SetSceneFogModeSource(&GetCurrentFogMode);
}

void RenderSettings::PostInitializeClass()
{
    BuiltinTextures::CreateAtGraphicsStart();
}

void RenderSettings::CleanupClass()
{
    // Undoes InitializeClass. Once the probe context is destroyed, ApplyDefaultReflection finds a
    // null pointer and does nothing.
    ShaderLab::SetSceneFogModeSource(nullptr);
    CleanupActiveLightList();
    ReflectionProbes::Destroy();
}

// Forces stored values into the ranges that later code counts on. The bounce count, 1 to 5, is
// used directly as the number of passes in a full probe render.
void RenderSettings::CheckConsistency()
{
    Super::CheckConsistency();
    m_FogDensity = std::clamp(m_FogDensity, 0.0f, 1.0f);
    m_HaloStrength = std::clamp(m_HaloStrength, 0.0f, 1.0f);
    m_DefaultReflectionResolution = std::max(m_DefaultReflectionResolution, 2);
    // Keeps the linear fog range positive: start 50 with end 20 becomes end 50.01. At very large
    // starts, such as 1000000, a float cannot hold the extra 0.01, so ApplyFog still tests for an
    // empty range.
    if (m_LinearFogEnd < m_LinearFogStart + 0.01f)
        m_LinearFogEnd = m_LinearFogStart + 0.01f;
    m_ReflectionBounces = std::clamp(m_ReflectionBounces, 1, 5);
}

// Applies the loaded settings in one go. CheckConsistency comes first because everything after it
// reads the corrected values.
void RenderSettings::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    CheckConsistency();

    ShaderLab::PropertySheet& sheet = GetGlobalShaderState().sheet;
    sheet.SetTexture(InitLightTexturePropertyNames().lightTextureB0, GetAttenuationTexture());

    // A cookie reference that does not resolve is replaced by the built-in one, but only if that
    // one loads; otherwise the stored reference is kept as it was.
    if (DereferenceAs<Texture2D>(m_SpotCookie.GetInstanceID()) == nullptr)
    {
        const int32_t builtin =
            GetBuiltinResourceManager().GetResourceInstanceID(Texture2D::kClassID, kDefaultSpotCookieName);
        if (DereferenceAs<Texture2D>(builtin) != nullptr)
            m_SpotCookie.SetInstanceID(builtin);
    }

    UpdateAmbientProbe();
    ApplyFog();
    ApplyHaloTexture();
    if (GfxDeviceExists())
        GetGfxDevice().DisableLights(0);
    // Bit 0 of the mode skips the refresh of the existing lights.
    if ((mode & 1) == 0)
        RefreshLights(0);
    ApplyDefaultReflection();
}

// Rebuilds the working probe from the current mode, colours and intensity. Skybox mode needs a
// skybox material to use the stored probe; without one it falls back to the sky colour alone, like
// flat mode. Anything that changes one of these inputs has to call this again.
void RenderSettings::UpdateAmbientProbe()
{
    const bool linear = SettingsInLinearColorSpace();
    const bool probePath =
        (m_AmbientMode == kAmbientSkybox && DereferenceAs<Material>(m_SkyboxMaterial.GetInstanceID()) != nullptr) ||
        m_AmbientMode == kAmbientCustom;
    // Cleared first because the calls below add to what the probe already holds.
    m_AmbientProbeWorking.SetZero();
    if (probePath)
    {
        // The intensity is a gamma value, so it is made linear before it weights the linear probe.
        // The gamma probe takes it unchanged.
        const float weight = linear ? GammaToLinearSpace(m_AmbientIntensity) : m_AmbientIntensity;
        m_AmbientProbeWorking.AddWeighted(linear ? m_AmbientProbe : m_AmbientProbeInGamma, weight);
        return;
    }
    const ColorRGBAf sky = ScaledForColorSpace(m_AmbientSkyColor, m_AmbientIntensity, linear);
    ColorRGBAf equator = ScaledForColorSpace(m_AmbientEquatorColor, m_AmbientIntensity, linear);
    ColorRGBAf ground = ScaledForColorSpace(m_AmbientGroundColor, m_AmbientIntensity, linear);
    if (m_AmbientMode == kAmbientSkybox || m_AmbientMode == kAmbientFlat)
    {
        // With all three colours equal, the two directional terms below become zero and only even
        // light is left.
        equator = sky;
        ground = sky;
    }
    // The equator colour lights all directions, and the sky and ground are added from above and
    // below as differences to it. With the default colours in gamma space the red differences are
    // 0.212 - 0.114 = 0.098 and 0.047 - 0.114 = -0.067, so the ground term takes light away.
    m_AmbientProbeWorking.AddAmbientLight(equator.r, equator.g, equator.b);
    const ColorRGBAf up = sky - equator;
    const ColorRGBAf down = ground - equator;
    m_AmbientProbeWorking.AddDirectionalLight(Vector3f(0.0f, 1.0f, 0.0f), up.r, up.g, up.b);
    m_AmbientProbeWorking.AddDirectionalLight(Vector3f(0.0f, -1.0f, 0.0f), down.r, down.g, down.b);
}

// Works out one effective mode and writes it to three places that must agree: the static mode, the
// device's fog vectors and the global keyword bits. Call it after any change to a fog field, since
// the fields alone have no effect on rendering.
void RenderSettings::ApplyFog()
{
    // A stored mode outside 1-3 has no parameters: it counts as no fog everywhere.
    int32_t mode = m_Fog ? m_FogMode : kFogDisabled;
    if (mode < kFogLinear || mode > kFogExp2)
        mode = kFogDisabled;
    s_CurrentFogMode = mode;

    // Values for no fog: the range begins far away, and density and parameters are zero.
    float start = 10000.0f;
    float end = 20000.0f;
    float density = 0.0f;
    Vector4f params(0.0f, 0.0f, 0.0f, 0.0f);
    if (mode != kFogDisabled)
    {
        start = m_LinearFogStart;
        end = m_LinearFogEnd;
        density = m_FogDensity;
        // The first two parameters serve the exponential modes. The default density of 0.01 gives
        // about 0.0120 and 0.0144.
        params = Vector4f(density * kFogDensityExp2Factor, density * kFogDensityExpFactor, 0.0f, 0.0f);
        if (mode == kFogLinear)
        {
            // Linear fog becomes distance * z + w, which is 1 at the start and 0 at the end. Start
            // 0 and end 300 give z = -0.00333 and w = 1, so distance 150 yields 0.5. A range of
            // almost nothing gives zeros instead of a division by zero.
            const float range = end - start;
            const float k = std::fabs(range) <= 0.0001f ? 0.0f : 1.0f / range;
            params.z = -k;
            params.w = end * k;
        }
    }

    // Without a device the vectors are skipped, but the mode and the keywords are still updated.
    if (GfxDeviceExists())
    {
        GfxDevice& device = GetGfxDevice();
        SetBuiltinVector(device, "orvex_FogStart", Vector4f(start, start, start, start));
        SetBuiltinVector(device, "orvex_FogEnd", Vector4f(end, end, end, end));
        SetBuiltinVector(device, "orvex_FogDensity", Vector4f(density, density, density, density));
        SetBuiltinVector(device, "orvex_FogParams", params);
        const ColorRGBAf color = SettingsInLinearColorSpace() ? m_FogColor.GammaToLinearSpace() : m_FogColor;
        SetBuiltinVector(device, "orvex_FogColor", ColorVector(color));
    }

    uint32_t& word = GetGlobalShaderState().keywords.keywords.words[0];
    // Clearing all three bits first ensures that at most one fog keyword is on. Mode 1 then sets
    // bit 20 and mode 3 sets bit 22; disabled fog leaves all of them off.
    word &= ~kFogKeywordBits;
    if (mode != kFogDisabled)
        word |= 1u << (kFogLinearKeyword + mode - kFogLinear);
}

void RenderSettings::SetOptionAndApply(bool fog)
{
    m_Fog = fog;
    ApplyFog();
}

void RenderSettings::SetAmbientSkyColor(const ColorRGBAf& color)
{
    m_AmbientSkyColor = color;
    UpdateAmbientProbe();
}

// Sends the three ambient colours to the device as they are stored, without the merging of equator
// and ground that UpdateAmbientProbe does in flat mode. The working probe is neither read nor
// changed.
void RenderSettings::UpdateAmbientColors()
{
    if (!GfxDeviceExists())
        return;
    GfxDevice& device = GetGfxDevice();
    device.SetAmbient(GetLinearAmbientSkyColor().GetPtr());
    const bool linear = SettingsInLinearColorSpace();
    SetBuiltinVector(device, "orvex_AmbientSky",
                     ColorVector(ScaledForColorSpace(m_AmbientSkyColor, m_AmbientIntensity, linear)));
    SetBuiltinVector(device, "orvex_AmbientEquator",
                     ColorVector(ScaledForColorSpace(m_AmbientEquatorColor, m_AmbientIntensity, linear)));
    SetBuiltinVector(device, "orvex_AmbientGround",
                     ColorVector(ScaledForColorSpace(m_AmbientGroundColor, m_AmbientIntensity, linear)));
}

// Linear only in a linear project; in gamma space this is the same as GetAmbientSkyColorScaled.
ColorRGBAf RenderSettings::GetLinearAmbientSkyColor() const
{
    return ScaledForColorSpace(m_AmbientSkyColor, m_AmbientIntensity, SettingsInLinearColorSpace());
}

ColorRGBAf RenderSettings::GetAmbientSkyColorScaled() const
{
    return ScaledColor(m_AmbientSkyColor, m_AmbientIntensity);
}

// The fogged share at a distance, 0 for clear and towards 1 for full fog, on the squared
// exponential curve. Density 0.01 at distance 100 gives 1 - exp(-1), about 0.63.
float RenderSettings::CalcFogFactor(float distance) const
{
    if (!m_Fog)
        return 0.0f;
    const float x = m_FogDensity * distance;
    return 1.0f - std::exp(-(x * x));
}

Texture* RenderSettings::GetSpotCookie() const
{
    return DereferenceAs<Texture2D>(m_SpotCookie.GetInstanceID());
}

// The light chosen as sun wins; if the reference is empty or does not resolve, the main
// directional light is used, which may change as lights come and go.
Light* RenderSettings::GetSunLight() const
{
    if (Light* sun = DereferenceAs<Light>(m_Sun.GetInstanceID()))
        return sun;
    return FindMainDirectionalLight(false);
}

void RenderSettings::ApplyHaloTexture()
{
    Texture2D* halo = DereferenceAs<Texture2D>(m_HaloTexture.GetInstanceID());
    // Falls back to the built-in halo, so an unset reference does not leave the shaders without a
    // falloff texture.
    if (halo == nullptr)
        halo = GetHaloTexture();
    GetGlobalShaderState().sheet.SetTexture(InitLightTexturePropertyNames().haloFalloff, halo);
}

// Mode 0 takes the generated skybox reflection, any other mode the custom one. A reference that
// does not resolve to a cube map is passed on as 0, for which the probe context uses its black
// cube. The call rebuilds all probe data, so it is not meant for every draw.
void RenderSettings::ApplyDefaultReflection()
{
    ReflectionProbes* probes = GetReflectionProbesPtr();
    if (probes == nullptr)
        return;
    const int32_t id = m_DefaultReflectionMode == 0 ? m_GeneratedSkyboxReflection.GetInstanceID()
                                                    : m_CustomReflection.GetInstanceID();
    const Cubemap* cubemap = DereferenceAs<Cubemap>(id);
    probes->SetDefaultReflection(cubemap != nullptr ? cubemap->GetInstanceID() : 0, m_ReflectionIntensity);
}

// Mode 0 sets up light texture, halo and flare again, mode 1 the halo alone and mode 2 the flare
// alone; other values do nothing.
void RenderSettings::RefreshLights(int mode)
{
    std::vector<Object*> lights;
    FindObjectsOfType(Light::kClassID, &lights, false);
    for (Object* object : lights)
    {
        // The cast relies on the search above being limited to the light class ID.
        Light& light = *static_cast<Light*>(object);
        if (mode == 0)
        {
            light.SetupLightTexture();
            light.SetupHalo();
            light.SetupFlare();
        }
        else if (mode == 1)
            light.SetupHalo();
        else if (mode == 2)
            light.SetupFlare();
    }
}

RenderSettings* GetRenderSettingsPtr()
{
    Object* manager = ManagerPtrByIndex(kManagerIndexRenderSettings);
    // The class ID is checked before the cast, so a different object in this manager slot gives
    // null instead of a wrong pointer.
    return manager != nullptr && manager->GetClassID() == RenderSettings::kClassID
               ? static_cast<RenderSettings*>(manager)
               : nullptr;
}

RenderSettings& GetRenderSettings()
{
    RenderSettings* settings = GetRenderSettingsPtr();
    // Checked only in debug builds; code that may run before the settings exist has to use the
    // pointer form.
    assert(settings != nullptr);
    return *settings;
}

// Gives the effective mode from the last ApplyFog, so it reads as disabled when fog is off,
// whatever mode is stored.
int32_t GetCurrentFogMode()
{
    return s_CurrentFogMode;
}
