#pragma once
// ReflectionProbe (class ID 215): supplies the specular reflection of the renderers inside a box
// around it. Its cube map is baked (mode 0), chosen by the author (mode 2) or rendered at run time
// from its position into its own render texture (mode 1, by the context's jobs). While enabled on
// an active game object it is listed in the reflection-probe context. Main thread only.

#include "Runtime/ObjectModel/Behaviour.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/PlayerAndLoading/Serialize/BitField.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <cstdint>

class RenderTexture;
class Texture;
struct ReflectionProbeTargetPair;

enum ReflectionProbeType : int32_t
{
    kReflectionProbeCube = 0,
    kReflectionProbeCard = 1,
};

enum ReflectionProbeMode : int32_t
{
    kReflectionProbeBaked = 0,
    kReflectionProbeRealtime = 1,
    kReflectionProbeCustom = 2,
};

class ReflectionProbe : public Behaviour
{
    ORVEX_OBJECT_CLASS(ReflectionProbe, Behaviour, 215, false)
    ORVEX_DECLARE_TRANSFER
public:
    static constexpr int kTransferVersion = 2;

    ReflectionProbe(MemLabelIdentifier label, ObjectCreationMode mode);
    ~ReflectionProbe() override;

    void Reset() override;
    // Resolution at least 2, clip planes apart, no negative frequency, distance or intensity.
    void CheckConsistency() override;
    // Consistency first (the player's loader runs no consistency pass), then the context, the
    // first render of a realtime probe and the HDR check.
    void AfterLoad(int mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // The texture the probe reflects now: baked, custom, or its own once a render finished (else
    // the black cube). Null for an unknown mode (logged).
    Texture* GetTexture() const;
    Vector3f GetBoxCenter() const;
    Vector3f GetBoxExtents() const;

    // A full render (all faces, every bounce) in the next update, for a realtime probe.
    void RequestFullRender();
    // The jobs of one refresh as the slicing mode cuts it; nothing while one is under way.
    void RequestRender(int32_t timeSlicingMode);
    // Frees the own texture and hands a held target pair back to the pool.
    void ReleaseRealtimeTexture();
    // A render texture set up for the probe: its resolution, HDR or plain format, cube or 2D, mips.
    RenderTexture* CreateRealtimeTexture();
    // Copies the pair's finished cube into the own texture; false when the copy shader is missing.
    bool CopyResultToTexture(ReflectionProbeTargetPair& pair);

    // --- Fields ---------------------------------------------------------------------------------------
    int32_t GetType() const { return m_Type; }
    void SetType(int32_t value) { m_Type = value; }
    int32_t GetMode() const { return m_Mode; }
    void SetMode(int32_t value) { m_Mode = value; }
    int32_t GetRefreshMode() const { return m_RefreshMode; }
    void SetRefreshMode(int32_t value) { m_RefreshMode = value; }
    int32_t GetTimeSlicingMode() const { return m_TimeSlicingMode; }
    void SetTimeSlicingMode(int32_t value) { m_TimeSlicingMode = value; }
    int32_t GetResolution() const { return m_Resolution; }
    void SetResolution(int32_t value) { m_Resolution = value; }
    int32_t GetUpdateFrequency() const { return m_UpdateFrequency; }
    int32_t GetImportance() const { return m_Importance; }
    void SetImportance(int32_t value) { m_Importance = value; }
    const Vector3f& GetBoxSize() const { return m_BoxSize; }
    void SetBoxSize(const Vector3f& value) { m_BoxSize = value; }
    const Vector3f& GetBoxOffset() const { return m_BoxOffset; }
    void SetBoxOffset(const Vector3f& value) { m_BoxOffset = value; }
    float GetNearClip() const { return m_NearClip; }
    void SetNearClip(float value) { m_NearClip = value; }
    float GetFarClip() const { return m_FarClip; }
    void SetFarClip(float value) { m_FarClip = value; }
    float GetShadowDistance() const { return m_ShadowDistance; }
    uint32_t GetClearFlags() const { return m_ClearFlags; }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBAf& value) { m_BackGroundColor = value; }
    uint32_t GetCullingMask() const { return m_CullingMask.m_Bits; }
    float GetIntensityMultiplier() const { return m_IntensityMultiplier; }
    void SetIntensityMultiplier(float value) { m_IntensityMultiplier = value; }
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool value) { m_HDR = value; }
    bool GetBoxProjection() const { return m_BoxProjection; }
    void SetBoxProjection(bool value) { m_BoxProjection = value; }
    bool GetUseOcclusionCulling() const { return m_UseOcclusionCulling; }
    PPtr<Texture> GetBakedTexture() const { return m_BakedTexture; }
    void SetBakedTexture(PPtr<Texture> value) { m_BakedTexture = value; }
    PPtr<Texture> GetCustomBakedTexture() const { return m_CustomBakedTexture; }
    void SetCustomBakedTexture(PPtr<Texture> value) { m_CustomBakedTexture = value; }

    // --- Run-time state -------------------------------------------------------------------------------
    bool IsRenderPending() const { return m_RenderPending; }
    void SetRenderPending(bool value) { m_RenderPending = value; }
    int32_t GetDataIndex() const { return m_DataIndex; }
    void SetDataIndex(int32_t value) { m_DataIndex = value; }
    RenderTexture* GetRealtimeTexture() const { return m_RealtimeTexture; }
    ReflectionProbeTargetPair* GetTargetPair() const { return m_TargetPair; }
    void SetTargetPair(ReflectionProbeTargetPair* pair) { m_TargetPair = pair; }
    bool IsRealtimeTextureValid() const { return m_RealtimeTextureValid; }
    void SetRealtimeTextureValid(bool value) { m_RealtimeTextureValid = value; }

private:
    int32_t m_Type = 0;
    int32_t m_Mode = 0;
    int32_t m_RefreshMode = 0;
    int32_t m_TimeSlicingMode = 0;
    int32_t m_Resolution = 128;
    int32_t m_UpdateFrequency = 0;
    int32_t m_Importance = 1;
    Vector3f m_BoxSize = Vector3f(10.0f, 10.0f, 10.0f);
    Vector3f m_BoxOffset = Vector3f(0.0f, 0.0f, 0.0f);
    float m_NearClip = 0.3f;
    float m_FarClip = 1000.0f;
    float m_ShadowDistance = 100.0f;
    uint32_t m_ClearFlags = 1;
    ColorRGBAf m_BackGroundColor = ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 0.0f);
    BitField m_CullingMask = BitField(0xFFFFFFFFu);
    float m_IntensityMultiplier = 1.0f;
    bool m_HDR = true;
    bool m_BoxProjection = false;
    bool m_RenderDynamicObjects = false;
    bool m_UseOcclusionCulling = true;
    PPtr<Texture> m_CustomBakedTexture;
    PPtr<Texture> m_BakedTexture;

    bool m_RenderPending = false;
    int32_t m_DataIndex = -1;
    RenderTexture* m_RealtimeTexture = nullptr;
    ReflectionProbeTargetPair* m_TargetPair = nullptr;
    bool m_RealtimeTextureValid = false;
};

// Version 1 stored the intensity in linear space.
float ReflectionProbeLinearToGammaIntensity(float value);
