#pragma once
// QualitySettings (class ID 47, global manager 11): named quality levels, lowest first, and the
// current one. Applying a level sets the parts that live elsewhere (texture anisotropy and master
// limit, the LOD group manager's bias and maximum level, a fresh resolution request when the
// anti-aliasing or vertical sync changed); everything else reads the current level's fields when
// it needs them. The chosen level persists as the preference "OrvexGraphicsQuality". Main thread.

#include "Runtime/ObjectModel/GameManager.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstdint>
#include <string>
#include <vector>

// One quality level.
struct QualitySetting
{
    std::string name;
    int32_t pixelLightCount = 0;
    int32_t shadows = 0;          // 0 none, 1 hard only, 2 all
    int32_t shadowResolution = 0; // 0-3
    int32_t shadowProjection = 1; // 0-1
    int32_t shadowCascades = 1;   // 1, 2 or 4
    float shadowDistance = 15.0f;
    float shadowCascade2Split = 1.0f / 3.0f;
    Vector3f shadowCascade4Split{1.0f / 15.0f, 0.2f, 7.0f / 15.0f};
    int32_t blendWeights = 1;   // bones per vertex: 1, 2 or 4
    int32_t textureQuality = 1; // top mip levels skipped on upload
    int32_t anisotropicTextures = 0;
    int32_t antiAliasing = 0; // samples: 0, 2, 4 or 8
    int32_t vSyncCount = 0;
    bool softParticles = false;
    bool softVegetation = false;
    bool realtimeReflectionProbes = false;
    bool billboardsFaceCameraPosition = false;
    float lodBias = 0.3f;
    int32_t maximumLODLevel = 0;
    int32_t particleRaycastBudget = 4;

    static const char* GetTypeString() { return "QualitySetting"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class QualitySettings : public GlobalGameManager
{
    ORVEX_OBJECT_CLASS(QualitySettings, GlobalGameManager, 47, false)
    ORVEX_DECLARE_TRANSFER
public:
    // The preference that keeps the chosen level.
    static constexpr const char* kPreferenceKey = "OrvexGraphicsQuality";

    QualitySettings(MemLabelIdentifier label, ObjectCreationMode mode);
    ~QualitySettings() override;

    // The six default levels ("Fastest" to "Fantastic"), "Fantastic" current.
    void Reset() override;
    // Makes the stored values usable: an empty list gains one "Good" level; every field is
    // clamped to what its readers accept; the current index falls inside the list.
    void CheckConsistency() override;
    // The loader runs no consistency pass, so this runs it first; then the player's stored choice
    // becomes current and is applied.
    void AfterLoad(int mode) override;

    // Applies the current level (previousIndex -1: there is no level to compare the screen
    // options with, so a resolution request goes out whenever applyScreenChanges is set).
    void ApplySettings(int previousIndex, bool applyScreenChanges);
    // Makes the index (clamped into the list) current, stores it as the preference and applies it.
    void SetQualityLevel(int index, bool applyExpensiveChanges);
    int GetCurrentIndex() const { return m_CurrentQuality; }

    void SetMasterTextureLimit(int limit);
    // Rounds to 0, 2, 4 or 8 and asks the screen for its current resolution again.
    void SetAntiAliasing(int samples);
    void SetShadowDistance(float distance);
    float GetShadowDistance() const;

    std::vector<std::string> GetQualityNames() const;
    // The current level; the list must not be empty (it never is after Reset or a load).
    const QualitySetting& GetCurrent() const { return m_QualitySettings[size_t(m_CurrentQuality)]; }
    // The soft-vegetation option of the current level as the pass-requirement bits it grants.
    uint8_t GetQualityLevelMaskByte() const { return GetCurrent().softVegetation ? 1 : 0; }

    std::vector<QualitySetting>& GetLevels() { return m_QualitySettings; }
    const std::vector<QualitySetting>& GetLevels() const { return m_QualitySettings; }
    int32_t GetStrippedMaximumLODLevel() const { return m_StrippedMaximumLODLevel; }
    void SetStrippedMaximumLODLevel(int32_t level) { m_StrippedMaximumLODLevel = level; }
    // Sets the index as stored (tests; clamped by CheckConsistency).
    void SetCurrentIndexUnchecked(int32_t index) { m_CurrentQuality = index; }

    // The six default levels in order.
    static std::vector<QualitySetting> DefaultLevels();

private:
    void EnsureLevels();
    void RequestCurrentResolutionAgain();

    std::vector<QualitySetting> m_QualitySettings;
    int32_t m_StrippedMaximumLODLevel = 0;
    int32_t m_CurrentQuality = 0;
};

// The manager at global index 11, or null.
QualitySettings* GetQualitySettingsPtr();
// The same; the manager must exist.
QualitySettings& GetQualitySettings();

// The level-integration step after a load: ApplySettings(-1, false) when the manager exists.
void ApplyQualitySettingsAfterLoad();
// Whether a pass's required options are all granted by the current level (its soft vegetation);
// true when no quality settings exist.
bool QualityMaskAllows(bool passRequiresSoftVegetation);
