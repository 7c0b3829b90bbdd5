#pragma once
// RenderSettings (class ID 104, level manager 19): the scene-wide lighting state of one scene - fog,
// ambient light (three colours, an intensity, a mode and two baked probes), halo and flare
// strength, the default spot cookie and halo texture, the skybox material, the default reflection
// and the sun. It draws nothing: it turns its fields into device built-ins, global shader textures,
// the fog keyword bits and fog mode, the working ambient probe that renderers without light probes
// use, and the default reflection of the reflection-probe context. Main thread only.

#include "Runtime/ObjectModel/GameManager.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/SphericalHarmonics.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <cstdint>

class Cubemap;
class Light;
class Material;
class Texture;
class Texture2D;

enum AmbientMode : int32_t
{
    kAmbientSkybox = 0,
    kAmbientTrilight = 1,
    kAmbientTrilightAlias = 2, // behaves as trilight
    kAmbientFlat = 3,
    kAmbientCustom = 4,
};

enum FogMode : int32_t
{
    kFogDisabled = 0,
    kFogLinear = 1,
    kFogExp = 2,
    kFogExp2 = 3,
};

class RenderSettings : public LevelGameManager
{
    ORVEX_OBJECT_CLASS(RenderSettings, LevelGameManager, 104, false)
    ORVEX_DECLARE_TRANSFER
public:
    static constexpr int kVersion = 6;

    RenderSettings(MemLabelIdentifier label, ObjectCreationMode mode);
    ~RenderSettings() override;

    // The reset values (the ambient mode included) and the built-in "Soft.psd" as the spot cookie;
    // the skybox, the generated reflection, the sun and the baked probes stay. Then the working probe.
    void Reset() override;
    // The loader runs no consistency pass, so this runs CheckConsistency first; then the attenuation
    // texture, the default cookie when none resolves, the probe, fog and halo texture, the device's
    // fixed-function lights off, the lights' registrations (unless bit 0 of the mode is set) and the
    // default reflection, in that order.
    void AfterLoad(int mode) override;
    // Fog density and halo strength within 0..1, reflection resolution at least 2, the linear fog
    // end at least 0.01 past its start, reflection bounces within 1..5.
    void CheckConsistency() override;

    // Class callbacks: the field renames, the active light list and the reflection-probe context /
    // the built-in textures / the light list and the context freed.
    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();

    // Recomputes the working ambient probe from the mode, the colours or the baked probe.
    void UpdateAmbientProbe();
    // The fog built-ins, the fog keyword bits and the current fog mode the shader passes read.
    void ApplyFog();
    // Stores the fog switch, then ApplyFog (the replacement render loop turns fog off and back on).
    void SetOptionAndApply(bool fog);
    // Stores the sky colour, then UpdateAmbientProbe (scripts set the ambient light through it).
    void SetAmbientSkyColor(const ColorRGBAf& color);
    // The fixed-function ambient and the three ambient built-ins; the render loops call it.
    void UpdateAmbientColors();
    // The sky colour times the intensity, red, green and blue made linear in linear colour space.
    ColorRGBAf GetLinearAmbientSkyColor() const;
    // The sky colour times the intensity.
    ColorRGBAf GetAmbientSkyColorScaled() const;
    // 0 with fog off, else 1 - e^-((density * distance)^2) (the lens flares).
    float CalcFogFactor(float distance) const;
    // The spot cookie (a Texture2D), or null.
    Texture* GetSpotCookie() const;
    // m_Sun when it resolves to a live light, else the brightest directional light of the active
    // light list, or null.
    Light* GetSunLight() const;
    // "_HaloFalloff" on the global sheet: the halo texture, or the built-in one.
    void ApplyHaloTexture();
    // The generated or the custom cube map (by the mode) with the reflection intensity to the
    // reflection-probe context.
    void ApplyDefaultReflection();
    // Every live light in registry order: mode 0 its light texture, halo and flare, 1 its halo, 2
    // its flare.
    void RefreshLights(int mode);

    // The probe renderers without light probes use (never serialized).
    const SphericalHarmonicsL2& GetAmbientProbe() const { return m_AmbientProbeWorking; }

    // The stored values.
    const ColorRGBAf& GetAmbientSkyColor() const { return m_AmbientSkyColor; }
    const ColorRGBAf& GetAmbientEquatorColor() const { return m_AmbientEquatorColor; }
    const ColorRGBAf& GetAmbientGroundColor() const { return m_AmbientGroundColor; }
    void SetAmbientEquatorColor(const ColorRGBAf& color) { m_AmbientEquatorColor = color; }
    void SetAmbientGroundColor(const ColorRGBAf& color) { m_AmbientGroundColor = color; }
    const SphericalHarmonicsL2& GetBakedAmbientProbe() const { return m_AmbientProbe; }
    const SphericalHarmonicsL2& GetBakedAmbientProbeInGamma() const { return m_AmbientProbeInGamma; }
    void SetBakedAmbientProbes(const SphericalHarmonicsL2& linear, const SphericalHarmonicsL2& gamma)
    {
        m_AmbientProbe = linear;
        m_AmbientProbeInGamma = gamma;
    }
    float GetAmbientIntensity() const { return m_AmbientIntensity; }
    void SetAmbientIntensity(float intensity) { m_AmbientIntensity = intensity; }
    int32_t GetAmbientMode() const { return m_AmbientMode; }
    void SetAmbientMode(int32_t mode) { m_AmbientMode = mode; }
    float GetHaloStrength() const { return m_HaloStrength; }
    void SetHaloStrength(float strength) { m_HaloStrength = strength; }
    float GetFlareStrength() const { return m_FlareStrength; }
    float GetFlareFadeSpeed() const { return m_FlareFadeSpeed; }
    bool GetUseFog() const { return m_Fog; }
    void SetUseFog(bool fog) { m_Fog = fog; }
    int32_t GetFogMode() const { return m_FogMode; }
    void SetFogMode(int32_t mode) { m_FogMode = mode; }
    const ColorRGBAf& GetFogColor() const { return m_FogColor; }
    void SetFogColor(const ColorRGBAf& color) { m_FogColor = color; }
    float GetLinearFogStart() const { return m_LinearFogStart; }
    float GetLinearFogEnd() const { return m_LinearFogEnd; }
    void SetLinearFog(float start, float end)
    {
        m_LinearFogStart = start;
        m_LinearFogEnd = end;
    }
    float GetFogDensity() const { return m_FogDensity; }
    void SetFogDensity(float density) { m_FogDensity = density; }
    int32_t GetSpotCookieID() const { return m_SpotCookie.GetInstanceID(); }
    void SetSpotCookieID(int32_t instanceID) { m_SpotCookie.SetInstanceID(instanceID); }
    int32_t GetHaloTextureID() const { return m_HaloTexture.GetInstanceID(); }
    void SetHaloTextureID(int32_t instanceID) { m_HaloTexture.SetInstanceID(instanceID); }
    int32_t GetSkyboxMaterialID() const { return m_SkyboxMaterial.GetInstanceID(); }
    void SetSkyboxMaterialID(int32_t instanceID) { m_SkyboxMaterial.SetInstanceID(instanceID); }
    float GetReflectionIntensity() const { return m_ReflectionIntensity; }
    void SetReflectionIntensity(float intensity) { m_ReflectionIntensity = intensity; }
    int32_t GetDefaultReflectionMode() const { return m_DefaultReflectionMode; }
    void SetDefaultReflectionMode(int32_t mode) { m_DefaultReflectionMode = mode; }
    int32_t GetDefaultReflectionResolution() const { return m_DefaultReflectionResolution; }
    void SetDefaultReflectionResolution(int32_t resolution) { m_DefaultReflectionResolution = resolution; }
    int32_t GetReflectionBounces() const { return m_ReflectionBounces; }
    void SetReflectionBounces(int32_t bounces) { m_ReflectionBounces = bounces; }
    int32_t GetCustomReflectionID() const { return m_CustomReflection.GetInstanceID(); }
    void SetCustomReflectionID(int32_t instanceID) { m_CustomReflection.SetInstanceID(instanceID); }
    int32_t GetGeneratedSkyboxReflectionID() const { return m_GeneratedSkyboxReflection.GetInstanceID(); }
    void SetGeneratedSkyboxReflectionID(int32_t instanceID) { m_GeneratedSkyboxReflection.SetInstanceID(instanceID); }
    int32_t GetSunID() const { return m_Sun.GetInstanceID(); }
    void SetSunID(int32_t instanceID) { m_Sun.SetInstanceID(instanceID); }

private:
    ColorRGBAf m_AmbientSkyColor;
    ColorRGBAf m_AmbientEquatorColor;
    ColorRGBAf m_AmbientGroundColor;
    SphericalHarmonicsL2 m_AmbientProbe;
    SphericalHarmonicsL2 m_AmbientProbeInGamma;
    float m_AmbientIntensity = 1.0f;
    int32_t m_AmbientMode = kAmbientSkybox;
    SphericalHarmonicsL2 m_AmbientProbeWorking;
    float m_HaloStrength = 0.5f;
    float m_FlareStrength = 1.0f;
    float m_FlareFadeSpeed = 3.0f;
    bool m_Fog = false;
    int32_t m_FogMode = kFogExp2;
    ColorRGBAf m_FogColor;
    float m_LinearFogStart = 0.0f;
    float m_LinearFogEnd = 300.0f;
    float m_FogDensity = 0.01f;
    PPtr<Texture2D> m_SpotCookie;
    PPtr<Texture2D> m_HaloTexture;
    PPtr<Material> m_SkyboxMaterial;
    float m_ReflectionIntensity = 1.0f;
    int32_t m_DefaultReflectionMode = 0;
    int32_t m_DefaultReflectionResolution = 128;
    int32_t m_ReflectionBounces = 1;
    PPtr<Cubemap> m_CustomReflection;
    PPtr<Cubemap> m_GeneratedSkyboxReflection;
    PPtr<Light> m_Sun;
};

// The manager at level index 19, or null.
RenderSettings* GetRenderSettingsPtr();
// The same; the manager must exist.
RenderSettings& GetRenderSettings();

// The fog mode the shader passes read for "the scene's fog" (0 none, 1 linear, 2 exp, 3 exp2), as
// the last ApplyFog left it.
int32_t GetCurrentFogMode();
