#pragma once
// LightmapSettings (class ID 157, level manager 21): where the renderers of a scene find their
// baked lighting - the scene's lightmap pairs in lightmap-index order, the lightmaps mode, the
// light-probe asset, the GI settings and the mapping of renderers to realtime GI systems. The
// texture references turn into device texture IDs once per change (after loading, SetLightmaps,
// AppendLightmaps), so binding a renderer's lightmaps per draw never resolves a reference.
// Main thread only.

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsResources/Renderers/EnlightenSceneMapping.h"
#include "Runtime/ObjectModel/GameManager.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlatformServices/Math/Vector4.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <cstdint>

class LightProbes;
class Texture2D;
struct SphericalHarmonicsL2;

// The light-probe asset is declared by its own header; its references name it before then.
template <> struct PPtrClassName<LightProbes>
{
    static const char* Get() { return "LightProbes"; }
};

// One lightmap of the scene: the lightmap and its indirect companion.
struct LightmapData
{
    PPtr<Texture2D> m_Lightmap;
    PPtr<Texture2D> m_IndirectLightmap;

    static const char* GetTypeString() { return "LightmapData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The device textures of one static lightmap (never serialized).
struct LightmapTextureIDPair
{
    TextureID lightmap = 0;
    TextureID indirect = 0;
};

// The device textures of one realtime lightmap: lightmap, directionality, normal.
struct DynamicLightmapTextureIDs
{
    TextureID lightmap = 0;
    TextureID directionality = 0;
    TextureID normal = 0;
};

// The scene's global-illumination settings (stored as "GISettings", version 2).
struct GISettings
{
    float m_BounceScale = 1.0f;
    float m_IndirectOutputScale = 1.0f; // weight of the realtime probe output added to baked probes
    float m_AlbedoBoost = 1.0f;
    float m_TemporalCoherenceThreshold = 1.0f;
    uint32_t m_EnvironmentLightingMode = 0;
    bool m_EnableBakedLightmaps = true;
    bool m_EnableRealtimeLightmaps = true;

    static const char* GetTypeString() { return "GISettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Lightmap keyword bits of the global keyword word 0 (the built-in keywords 13 to 19).
enum LightmapKeywordBits : uint32_t
{
    kLightmapOffKeywordBit = 13,
    kLightmapOnKeywordBit = 14,
    kDirLightmapOffKeywordBit = 15,
    kDirLightmapCombinedKeywordBit = 16,
    kDirLightmapSeparateKeywordBit = 17,
    kDynamicLightmapOffKeywordBit = 18,
    kDynamicLightmapOnKeywordBit = 19,
};

// Renderer lightmap indices meaning "no lightmap": static 0xFFFE and 0xFFFF, dynamic 0xFFFF.
constexpr uint16_t kLightmapIndexNotLightmapped = 0xFFFE;
constexpr uint16_t kLightmapIndexNone = 0xFFFF;

class LightmapSettings : public LevelGameManager
{
    ORVEX_OBJECT_CLASS(LightmapSettings, LevelGameManager, 157, false)
    ORVEX_DECLARE_TRANSFER
public:
    static constexpr int kVersion = 5;
    // Not 255 or 256: indices 0xFFFE and 0xFFFF mean "no lightmap".
    static constexpr int kMaxLightmaps = 254;

    LightmapSettings(MemLabelIdentifier label, ObjectCreationMode mode);
    ~LightmapSettings() override;

    // The lightmaps mode 1, the processor usage 25 and the GI settings' defaults; the rest stays.
    void Reset() override;
    void AfterLoad(int mode) override;
    void CheckConsistency() override {}

    // Copies the list (nothing is copied when it is the settings' own), then rebuilds the IDs.
    void SetLightmaps(const dynamic_array<LightmapData>& lightmaps);
    // Appends up to the 254-lightmap limit ("Can't append ..." when the list is cut); an append of
    // nothing leaves the IDs as they are. The additive scene loader calls it.
    void AppendLightmaps(const dynamic_array<LightmapData>& lightmaps);
    // One pair per lightmap; a reference that does not resolve to a texture gives the black
    // texture's ID, so a lightmapped renderer always binds a valid texture.
    void RebuildLightmapTextureIDs();
    // Replaces the realtime lightmap triples (count 0 empties them); the realtime GI runtime calls it.
    void SetDynamicLightmapTextureIDs(const DynamicLightmapTextureIDs* triples, size_t count);

    const dynamic_array<LightmapData>& GetLightmaps() const { return m_Lightmaps; }
    const dynamic_array<LightmapTextureIDPair>& GetLightmapTextureIDs() const { return m_LightmapTextureIDs; }
    const dynamic_array<DynamicLightmapTextureIDs>& GetDynamicLightmapTextureIDs() const
    {
        return m_DynamicLightmapTextureIDs;
    }

    EnlightenSceneMapping& GetEnlightenSceneMapping() { return m_EnlightenSceneMapping; }
    GISettings& GetGISettings() { return m_GISettings; }
    const GISettings& GetGISettings() const { return m_GISettings; }

    int32_t GetLightmapsMode() const { return m_LightmapsMode; }
    void SetLightmapsMode(int32_t mode) { m_LightmapsMode = mode; }
    int32_t GetGIMode() const { return m_GIMode; }
    void SetGIMode(int32_t mode) { m_GIMode = mode; }
    int32_t GetRuntimeCPUUsage() const { return m_RuntimeCPUUsage; }
    void SetRuntimeCPUUsage(int32_t usage) { m_RuntimeCPUUsage = usage; }
    int32_t GetLightProbesID() const { return m_LightProbes.GetInstanceID(); }
    void SetLightProbesID(int32_t instanceID) { m_LightProbes.SetInstanceID(instanceID); }

    // Always 0 in this system (the loops and the additive loader compare with it).
    static int GetLightmapsModeStub() { return 0; }
    static int ZeroQueryStub() { return 0; }

    // The light-probe asset (loaded when not in memory), or null. Defined with the asset.
    LightProbes* GetLightProbes() const;
    // The asset resolves and holds probe positions / tetrahedra. Defined with the asset.
    bool HasLightProbes() const;
    bool HasLightProbeTetrahedra() const;
    // Probe lighting at a position through the caller's cell hint, the realtime output weighted
    // by the GI settings' indirect output scale; call only while HasLightProbes. Defined with the asset.
    void GetInterpolatedLightProbe(const Vector3f& position, int32_t& cell, SphericalHarmonicsL2& out) const;
    // One probe's lighting by index, likewise weighted; zero without an asset. Defined with the asset.
    bool GetLightProbeSH(int32_t probe, SphericalHarmonicsL2& out) const;

    // Decode vector of the scene's lightmaps: the first lightmap's, or that of "no texture".
    void GetLightmapDecodeValues(Vector4f& out) const;
    // (5, 1, 0, 0), or (5, 1/2.2, 0, 0) when the active colour space is gamma (0).
    static void GetDynamicLightmapDecodeValues(Vector4f& out);

    // Per draw: the lightmap keyword groups and the renderer's lightmap textures on the built-in
    // environments "orvex_Lightmap", "orvex_LightmapInd", "orvex_DynamicLightmap",
    // "orvex_DynamicDirectionality" and "orvex_DynamicNormal". Defined in RendererLightmapSetup.cpp.
    void SetupRendererLightmaps(uint16_t staticIndex, uint16_t dynamicIndex) const;
    // The render object's packed form: static index in the low 16 bits, dynamic in the high 16.
    void SetupRendererLightmaps(uint32_t packedIndices) const
    {
        SetupRendererLightmaps(uint16_t(packedIndices & 0xFFFFu), uint16_t(packedIndices >> 16));
    }
    // Per loop: "orvex_Lightmap_HDR" and "orvex_DynamicLightmap_HDR" on the active device.
    void SetBuiltinVectors() const;

private:
    // Step 2 of the upgrades, which every transfer ends with: GI mode 2 never survives a transfer.
    void ClearGIModeTwo();

    dynamic_array<LightmapTextureIDPair> m_LightmapTextureIDs;
    dynamic_array<DynamicLightmapTextureIDs> m_DynamicLightmapTextureIDs;
    LightmapTextureIDPair m_FallbackPair;
    DynamicLightmapTextureIDs m_FallbackTriple;
    PPtr<LightProbes> m_LightProbes;
    dynamic_array<LightmapData> m_Lightmaps;
    int32_t m_GIMode = 1;
    int32_t m_LightmapsMode = 1;
    GISettings m_GISettings;
    EnlightenSceneMapping m_EnlightenSceneMapping;
    int32_t m_RuntimeCPUUsage = 25;
};

// The manager at level index 21, or null.
LightmapSettings* GetLightmapSettingsPtr();
// The same; the manager must exist.
LightmapSettings& GetLightmapSettings();
// Null without a LightmapSettings manager, else its light-probe asset. Defined with the asset.
LightProbes* GetCurrentLightProbes();
