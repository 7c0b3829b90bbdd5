#pragma once
// Light (class ID 108): a spot, directional, point or area light. While enabled on an active game
// object it is in the active light list. It keeps its derived values (final colour, cone terms,
// light texture, keyword index, vertex-light record) current on every setter, after load and when
// its transform moves, so per-frame rendering only reads them. Main thread only.

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/ObjectModel/Behaviour.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/PlayerAndLoading/Serialize/BitField.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"
#include "Runtime/SceneLighting/ActiveLightList.h"
#include "Runtime/SceneLighting/LightManagers.h"
#include "Runtime/SceneLighting/ShadowSettings.h"

#include <cstdint>

class Texture;

enum LightType : int32_t
{
    kLightSpot = 0,
    kLightDirectional = 1,
    kLightPoint = 2,
    kLightArea = 3, // baked only: no realtime lighting
};

enum LightRenderMode : int32_t
{
    kLightRenderModeAuto = 0,
    kLightRenderModeImportant = 1,    // always per pixel
    kLightRenderModeNotImportant = 2, // never per pixel
};

// One bit each; anything else becomes realtime-only in the consistency check.
enum LightmappingMode : int32_t
{
    kLightmappingAuto = 1, // lightmapped, still realtime where the lightmap does not reach
    kLightmappingBakedOnly = 2,
    kLightmappingRealtimeOnly = 4,
};

// How the light texture is projected (the light-matrix set-up reads it).
enum LightTextureMatrixKind : int32_t
{
    kLightTextureMatrixSpot = 0,
    kLightTextureMatrixPoint = 1,
    kLightTextureMatrixDirectionalCookie = 2,
    kLightTextureMatrixDirectional = 3,
};

// The light-kind keywords: bits 0-4 of word 0 of the global keyword set (built-in order).
enum LightKeyword : int32_t
{
    kLightKeywordSpot = 0,
    kLightKeywordDirectional = 1,
    kLightKeywordDirectionalCookie = 2,
    kLightKeywordPoint = 3,
    kLightKeywordPointCookie = 4,
};

class Light : public Behaviour
{
    ORVEX_OBJECT_CLASS(Light, Behaviour, 108, false)
    ORVEX_DECLARE_TRANSFER
public:
    static constexpr int kTransferVersion = 6;
    static constexpr float kMaxIntensity = 8.0f;

    Light(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Light() override;

    // The serialized defaults (objects made at run time).
    void Reset() override;
    // Drops cookies of the wrong kind or shape and clamps the fields into range.
    void CheckConsistency() override;
    // Consistency first (the player's loader runs no consistency pass), then the managers, the
    // cached transform (unless bit 0 of the mode is set) and the derived values.
    void AfterLoad(int mode) override;
    // Leaves the list and the halo and flare managers (destruction need not deactivate first).
    void PrepareForDestroy() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // The "OnTransformChanged" handler and the old field name "m_IndirectIntensity".
    static void InitializeClass();
    static void CleanupClass();

    // --- Fields; every setter refreshes the derived values -----------------------------------------
    LightType GetType() const { return LightType(m_Type); }
    void SetType(int type);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color);
    float GetIntensity() const { return m_Intensity; }
    // Clamped to [0, 8].
    void SetIntensity(float intensity);
    float GetRange() const { return m_Range; }
    void SetRange(float range);
    float GetSpotAngle() const { return m_SpotAngle; }
    void SetSpotAngle(float degrees);
    float GetCookieSize() const { return m_CookieSize; }
    void SetCookieSize(float size);
    PPtr<Texture> GetCookieReference() const { return m_Cookie; }
    Texture* GetCookie() const;
    void SetCookie(PPtr<Texture> cookie);
    PPtr<Flare> GetFlareReference() const { return m_Flare; }
    void SetFlare(PPtr<Flare> flare);
    bool GetDrawHalo() const { return m_DrawHalo; }
    void SetDrawHalo(bool drawHalo);
    LightRenderMode GetRenderMode() const { return LightRenderMode(m_RenderMode); }
    void SetRenderMode(int mode);
    uint32_t GetCullingMask() const { return m_CullingMask.m_Bits; }
    void SetCullingMask(uint32_t mask);
    int GetLightmappingMode() const { return m_Lightmapping; }
    void SetLightmappingMode(int mode);
    bool GetActuallyLightmapped() const { return m_ActuallyLightmapped; }
    void SetActuallyLightmapped(bool lightmapped);
    float GetBounceIntensity() const { return m_BounceIntensity; }
    void SetBounceIntensity(float intensity);
    const ShadowSettings& GetShadows() const { return m_Shadows; }
    int GetShadowType() const { return m_Shadows.m_Type; }
    void SetShadows(const ShadowSettings& shadows);

    // --- Derived values ------------------------------------------------------------------------------
    // Colour times intensity, in linear space when the player works in linear colour space.
    const ColorRGBAf& GetFinalColor() const { return m_FinalColor; }
    float GetCotanHalfSpotAngle() const { return m_CotanHalfSpotAngle; }
    float GetInvCosHalfSpotAngle() const { return m_InvCosHalfSpotAngle; }
    // The cookie, the default spot cookie or the attenuation texture (0: none).
    int32_t GetLightTextureInstanceID() const { return m_LightTexture; }
    Texture* GetLightTexture() const;
    LightTextureMatrixKind GetTextureMatrixKind() const { return LightTextureMatrixKind(m_TextureMatrixKind); }
    int GetKeywordIndex() const { return m_KeywordIndex; }
    int GetHaloHandle() const { return m_HaloHandle; }
    int GetFlareHandle() const { return m_FlareHandle; }
    const Matrix4x4f& GetWorldToLocalMatrix() const { return m_WorldToLocal; }
    const Vector3f& GetWorldPosition() const { return m_WorldPosition; }
    ActiveLightListNode& GetListNode() { return m_ListNode; }
    bool IsInActiveLightList() const { return m_ListNode.IsLinked(); }

    // Recomputes every derived value: colour and cone terms, then the light texture, halo and flare.
    void Precalc();
    void SetupLightTexture();
    void SetupHalo();
    void SetupFlare();
    // The cached fixed-function record; recomputed when stale.
    const GfxVertexLight& GetVertexLight();
    bool IsVertexLightValid() const { return m_VertexLightValid; }
    void SetVertexLightStale() { m_VertexLightValid = false; }
    // Fills the cached record from the current fields (logs "Unsupported light type" for others).
    void ComputeVertexLight();
    // Clears bits 0-4 of word 0 of the global keyword set and sets this light's.
    void SetLightKeywords() const;
    // "_LightColor0" = final colour x factor; "_LightTexture0" = the light texture when it resolves.
    void SetLightColorAndTexture(float factor) const;
    // The light-texture matrix of the world-to-light matrix by the texture-matrix kind (kind 3
    // leaves `out` as it is).
    void CalculateLightTextureMatrix(const Matrix4x4f& worldToLight, Matrix4x4f& out) const;
    // The fixed-function record (recomputed when stale) with its colour scaled, to device slot `slot`.
    void SetupVertexLight(int slot, float factor);

    // The shadow settings' level, or the current quality level's when that is -1.
    int GetShadowResolution() const;
    // Spot lights need range and angle of at least 0.001, point lights a range of at least 1e-8.
    bool IsValidToRender() const;
    // Area lights count as baked only.
    int GetLightmappingForGI() const;
    // 1 / (1 + 25 d / range^2) for a squared distance d.
    float AttenuateApprox(float squaredDistance) const;
    // Whether the light can light a camera of that culling mask.
    bool IsUsableForCamera(uint32_t cameraCullingMask) const;

    // Refreshes the cached world-to-local matrix and world position; then, when in the list, the
    // derived values; the vertex-light record is marked stale either way ("OnTransformChanged").
    void OnTransformChanged();

private:
    void UpdateTransformCache();
    bool IsActiveAndEnabled() const;
    void ReleaseHaloAndFlare();
    void RefreshDerived();

    ActiveLightListNode m_ListNode;
    Matrix4x4f m_WorldToLocal;
    Vector3f m_WorldPosition;
    ShadowSettings m_Shadows;
    ColorRGBAf m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    ColorRGBAf m_FinalColor{1.0f, 1.0f, 1.0f, 1.0f};
    PPtr<Flare> m_Flare;
    PPtr<Texture> m_Cookie;
    BitField m_CullingMask{0xFFFFFFFFu};
    float m_Intensity = 1.0f;
    float m_Range = 10.0f;
    float m_SpotAngle = 30.0f;
    float m_CookieSize = 10.0f;
    float m_CotanHalfSpotAngle = 3.7320507f;
    float m_InvCosHalfSpotAngle = 1.0352762f;
    int32_t m_RenderMode = kLightRenderModeAuto;
    int32_t m_Lightmapping = kLightmappingRealtimeOnly;
    int32_t m_Type = kLightPoint;
    bool m_DrawHalo = false;
    bool m_ActuallyLightmapped = false;
    float m_BounceIntensity = 1.0f;
    int32_t m_LightTexture = 0;
    int32_t m_TextureMatrixKind = kLightTextureMatrixPoint;
    int32_t m_KeywordIndex = kLightKeywordDirectional;
    int32_t m_HaloHandle = 0;
    int32_t m_FlareHandle = -1;
    GfxVertexLight m_VertexLight;
    bool m_VertexLightValid = false;
};

// The index of the brightest light (intensity times luminance, times 16 with shadows) that is not
// of render mode 2; the first of equals wins; -1 when none qualifies.
int FindBrightestLight(Light* const* lights, int count);
// The brightest directional light of the active light list (with `usableOnly`, only those usable
// with a mask of all layers), or null.
Light* FindMainDirectionalLight(bool usableOnly);
