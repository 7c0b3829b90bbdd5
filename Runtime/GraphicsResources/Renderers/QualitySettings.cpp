/*
 * Fills, repairs, stores and applies the list of quality levels and the index of the current one.
 * Reset or Transfer supplies the data, CheckConsistency clamps it, and AfterLoad then lets the
 * stored preference choose the level and applies it. The setters follow the same path: make sure a
 * level exists, change the list or index, then push the result out through ApplySettings or a new
 * resolution request. GetCurrent indexes the list unchecked, so code that changes the list or the
 * index must leave the index inside a list that is not empty.
 */
#include "Runtime/GraphicsResources/Renderers/QualitySettings.h"

#include "Runtime/GraphicsResources/Renderers/LODGroupManager.h"
#include "Runtime/GraphicsResources/ScreenManager.h"
#include "Runtime/GraphicsResources/Texture.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlatformServices/PreferencesStore.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include <algorithm>
#include <cassert>
#include <type_traits>

ORVEX_IMPLEMENT_OBJECT_CLASS(QualitySettings)

namespace
{
// The object model cannot see this class: this module provides the class table's line 47.
const bool s_QualitySettingsProvided = [] {
    // Runs during static initialisation; the bool exists only so that the lambda has something to
    // initialise.
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(QualitySettings));
    return true;
}();

// Transfer compares stored data with older versions: 4 or less brings separate default indices, 3
// or less brings the levels as six named fields.
constexpr int kQualitySettingsVersion = 5;
constexpr int kQualitySettingVersion = 2;
constexpr TransferMetaFlags kLevelFlags = TransferMetaFlags(2048);
// kLevelFlags with bit 0 set as well; softVegetation is the one field that uses it.
constexpr TransferMetaFlags kSoftVegetationFlags = TransferMetaFlags(2049);
// Index into DefaultLevels() of the level that CheckConsistency puts into an empty list.
constexpr int kGoodLevel = 3;

// These strings are also the field names under which old data stored its six levels, so changing
// one stops Transfer from finding that level.
const char* const kDefaultLevelNames[6] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};

// Rounds down to a supported sample count: 3 gives 2, 7 gives 4, 16 gives 8, while 1 and negative
// values give 0.
int RoundAntiAliasing(int samples)
{
    if (samples < 2)
        return 0;
    if (samples < 4)
        return 2;
    if (samples < 8)
        return 4;
    return 8;
}

// Brings each limited field into its range on its own, without comparing fields or levels. The
// name, the switches, the cascade splits and the raycast budget pass through unchanged.
void ClampLevel(QualitySetting& level)
{
    level.pixelLightCount = std::max(level.pixelLightCount, 0);
    level.shadows = std::clamp(level.shadows, 0, 2);
    level.shadowResolution = std::clamp(level.shadowResolution, 0, 3);
    level.shadowProjection = std::clamp(level.shadowProjection, 0, 1);
    level.shadowCascades = std::clamp(level.shadowCascades, 1, 4);
    // The clamp to 1-4 still lets 3 through, which is not a cascade count in use, so it drops to
    // 2. blendWeights gets the same treatment below.
    if (level.shadowCascades == 3)
        level.shadowCascades = 2;
    level.antiAliasing = RoundAntiAliasing(level.antiAliasing);
    level.shadowDistance = std::max(level.shadowDistance, 0.0f);
    level.blendWeights = std::clamp(level.blendWeights, 1, 4);
    if (level.blendWeights == 3)
        level.blendWeights = 2;
    level.textureQuality = std::clamp(level.textureQuality, 0, 10);
    level.anisotropicTextures = std::clamp(level.anisotropicTextures, 0, 3);
    level.vSyncCount = std::clamp(level.vSyncCount, 0, 2);
    // NaN is not greater than 0 either.
    if (!(level.lodBias > 0.0f))
        level.lodBias = 0.0f;
    level.maximumLODLevel = std::clamp(level.maximumLODLevel, 0, 7);
}

// With 6 levels, 9 becomes 5 and -3 becomes 0. The inner max keeps the upper bound at 0 for an
// empty list, because std::clamp is undefined when the upper bound lies below the lower. The 0
// returned then is not a valid index, so callers fill the list first.
int ClampIndex(int index, size_t count)
{
    return std::clamp(index, 0, std::max(int(count) - 1, 0));
}
} // namespace

// One body serves reading and writing, so the order of the calls and the two Align calls define
// the stored layout of a level.
template <class TransferFunction> void QualitySetting::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(kQualitySettingVersion);
    // Nothing here references an object.
    if constexpr (!std::is_same_v<TransferFunction, RemapPPtrTransfer>)
    {
        transfer.Transfer(name, "name", kLevelFlags);
        transfer.Transfer(pixelLightCount, "pixelLightCount", kLevelFlags);
        transfer.Transfer(shadows, "shadows", kLevelFlags);
        transfer.Transfer(shadowResolution, "shadowResolution", kLevelFlags);
        transfer.Transfer(shadowProjection, "shadowProjection", kLevelFlags);
        transfer.Transfer(shadowCascades, "shadowCascades", kLevelFlags);
        transfer.Transfer(shadowDistance, "shadowDistance", kLevelFlags);
        transfer.Transfer(shadowCascade2Split, "shadowCascade2Split", kLevelFlags);
        transfer.Transfer(shadowCascade4Split, "shadowCascade4Split", kLevelFlags);
        transfer.Transfer(blendWeights, "blendWeights", kLevelFlags);
        transfer.Transfer(textureQuality, "textureQuality", kLevelFlags);
        transfer.Transfer(anisotropicTextures, "anisotropicTextures", kLevelFlags);
        transfer.Transfer(antiAliasing, "antiAliasing", kLevelFlags);
        transfer.Transfer(softParticles, "softParticles", kLevelFlags);
        transfer.Transfer(softVegetation, "softVegetation", kSoftVegetationFlags);
        transfer.Transfer(realtimeReflectionProbes, "realtimeReflectionProbes", kLevelFlags);
        transfer.Transfer(billboardsFaceCameraPosition, "billboardsFaceCameraPosition", kLevelFlags);
        // Pads after the run of one-byte switches so that the integer after them starts aligned.
        transfer.Align();
        transfer.Transfer(vSyncCount, "vSyncCount", kLevelFlags);
        if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
        {
            // Levels from before the sync count had an on/off switch.
            if (transfer.IsVersionAtMost(1))
            {
                bool syncToVBL = false;
                transfer.Transfer(syncToVBL, "syncToVBL");
                // Only a switch really found in the data may replace vSyncCount, true becoming 1
                // and false 0. Without the test, a missing field would force the count to 0.
                if (transfer.DidReadLastField())
                    vSyncCount = syncToVBL ? 1 : 0;
            }
        }
        transfer.Transfer(lodBias, "lodBias", kLevelFlags);
        transfer.Transfer(maximumLODLevel, "maximumLODLevel", kLevelFlags);
        transfer.Transfer(particleRaycastBudget, "particleRaycastBudget", kLevelFlags);
        transfer.Align();
    }
}

// The level list starts empty here; Reset, a load or EnsureLevels fills it.
QualitySettings::QualitySettings(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

QualitySettings::~QualitySettings() = default;

// Each level starts from the member defaults of QualitySetting, so "Fastest" differs from them
// only by its name. The last two levels are copies of the finished level before them, so an edit
// to "Good" carries on into both unless they override the field.
std::vector<QualitySetting> QualitySettings::DefaultLevels()
{
    std::vector<QualitySetting> levels(6);
    for (size_t i = 0; i < levels.size(); ++i)
        levels[i].name = kDefaultLevelNames[i];

    QualitySetting& fast = levels[1];
    fast.shadowDistance = 20;
    fast.blendWeights = 2;
    fast.textureQuality = 0;
    fast.lodBias = 0.4f;
    fast.particleRaycastBudget = 16;

    QualitySetting& simple = levels[2];
    simple.pixelLightCount = 1;
    simple.shadows = 1;
    simple.shadowDistance = 20;
    simple.blendWeights = 2;
    simple.textureQuality = 0;
    simple.anisotropicTextures = 1;
    simple.lodBias = 0.7f;
    simple.particleRaycastBudget = 64;

    QualitySetting& good = levels[3];
    good.pixelLightCount = 2;
    good.shadows = 2;
    good.shadowResolution = 1;
    good.shadowCascades = 2;
    good.shadowDistance = 40;
    good.blendWeights = 2;
    good.textureQuality = 0;
    good.anisotropicTextures = 1;
    good.vSyncCount = 1;
    good.softVegetation = true;
    good.realtimeReflectionProbes = true;
    good.billboardsFaceCameraPosition = true;
    good.lodBias = 1.0f;
    good.particleRaycastBudget = 256;

    QualitySetting& beautiful = levels[4];
    // The copy takes the name along, so it has to be set again. Fields not listed below, such as
    // shadowCascades 2 and vSyncCount 1, come from "Good".
    beautiful = good;
    beautiful.name = kDefaultLevelNames[4];
    beautiful.pixelLightCount = 3;
    beautiful.shadowResolution = 2;
    beautiful.shadowDistance = 70;
    beautiful.blendWeights = 4;
    beautiful.anisotropicTextures = 2;
    beautiful.antiAliasing = 2;
    beautiful.softParticles = true;
    beautiful.lodBias = 1.5f;
    beautiful.particleRaycastBudget = 1024;

    QualitySetting& fantastic = levels[5];
    // Must follow the last change to "Beautiful"; antiAliasing 2, blendWeights 4 and
    // shadowResolution 2 are inherited from it.
    fantastic = beautiful;
    fantastic.name = kDefaultLevelNames[5];
    fantastic.pixelLightCount = 4;
    fantastic.shadowCascades = 4;
    fantastic.shadowDistance = 150;
    fantastic.lodBias = 2.0f;
    fantastic.particleRaycastBudget = 4096;
    return levels;
}

// Old fields are read first, then the current ones, and the fix-ups for old data come last, so
// each stage can override the one before. The version flags are only ever set when reading through
// SafeReadTransfer; for other transfers the old-data steps do nothing.
template <class TransferFunction> void QualitySettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kQualitySettingsVersion);
    if constexpr (!std::is_same_v<TransferFunction, RemapPPtrTransfer>)
    {
        // The index that becomes current when old data has no m_DefaultMobileQuality.
        int32_t mobileDefault = 2;
        bool before5 = false;
        bool before4 = false;
        bool before3 = false;
        if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
        {
            before5 = transfer.IsVersionAtMost(4);
            before4 = transfer.IsVersionAtMost(3);
            before3 = transfer.IsVersionAtMost(2);
            if (before5)
            {
                int32_t standaloneDefault = 3;
                int32_t webDefault = 3;
                int32_t editorQuality = 0;
                // Only mobileDefault is used further down, as the current level; the other three
                // values are read into locals and dropped.
                transfer.Transfer(standaloneDefault, "m_DefaultStandaloneQuality");
                transfer.Transfer(webDefault, "m_DefaultWebPlayerQuality");
                transfer.Transfer(mobileDefault, "m_DefaultMobileQuality");
                transfer.Transfer(editorQuality, "m_EditorQuality");
            }
            if (before4)
            {
                // The levels were six fixed fields then.
                std::vector<QualitySetting> levels = DefaultLevels();
                for (size_t i = 0; i < levels.size(); ++i)
                {
                    // Starting from the default level means that fields absent from the old data
                    // keep that level's values instead of the plain member defaults.
                    QualitySetting stored = levels[i];
                    transfer.Transfer(stored, kDefaultLevelNames[i]);
                    if (transfer.DidReadLastField())
                        levels[i] = stored;
                    // Applied whether or not the level was found, since the default levels carry
                    // shadowProjection 1.
                    if (before3)
                        levels[i].shadowProjection = 0;
                }
                m_QualitySettings = levels;
            }
        }
        transfer.Transfer(m_CurrentQuality, "m_CurrentQuality", kLevelFlags);
        // Placed after the old-data block so that a stored list replaces the levels gathered
        // there.
        transfer.Transfer(m_QualitySettings, "m_QualitySettings", kLevelFlags);
        transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
        // Has to run after m_CurrentQuality was read, or the stored value would overwrite
        // mobileDefault. The index is not checked here; CheckConsistency clamps it in AfterLoad.
        // Names are replaced only for a list of exactly six, where positions match the default
        // names.
        if (before5)
        {
            m_CurrentQuality = mobileDefault;
            if (m_QualitySettings.size() == 6)
                for (size_t i = 0; i < 6; ++i)
                    m_QualitySettings[i].name = kDefaultLevelNames[i];
        }
    }
}

ORVEX_IMPLEMENT_TRANSFER(QualitySettings)

void QualitySettings::Reset()
{
    // Sets values only; nothing reaches the textures, the LOD manager or the screen until
    // ApplySettings runs.
    Super::Reset();
    m_QualitySettings = DefaultLevels();
    m_CurrentQuality = 5;
}

// The list is filled before the index is clamped. An empty list thus ends with one level and index
// 0, whatever index was stored.
void QualitySettings::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_QualitySettings.empty())
        m_QualitySettings.push_back(DefaultLevels()[kGoodLevel]);
    for (QualitySetting& level : m_QualitySettings)
        ClampLevel(level);
    m_CurrentQuality = ClampIndex(m_CurrentQuality, m_QualitySettings.size());
}

void QualitySettings::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // A stored empty list would otherwise make the current index -1.
    CheckConsistency();
    // The loaded index serves as the fallback, so without a stored preference it stays current. A
    // preference of 5 with only three levels gives 2; the clamped value is not written back to the
    // preference.
    const int stored = GetPreferencesStore().GetInt(kPreferenceKey, m_CurrentQuality);
    m_CurrentQuality = ClampIndex(stored, m_QualitySettings.size());
    ApplySettings(-1, false);
}

// The texture and LOD values are pushed out on every call; the screen part runs only on request,
// because it asks for a new resolution.
void QualitySettings::ApplySettings(int previousIndex, bool applyScreenChanges)
{
    EnsureLevels();
    const QualitySetting& level = GetCurrent();
    Texture::SetAnisoLimit(level.anisotropicTextures);
    Texture::SetMasterTextureLimit(level.textureQuality, true);
    // Only the global manager is written, not the ones made for terrain trees. While it does not
    // exist, the LOD values are skipped and need a later call to arrive.
    if (LODGroupManager* lods = GetLODGroupManagerPtr())
    {
        lods->m_LODBias = level.lodBias;
        // While the world plays the larger limit wins: a level value of 0 with a stripped value of
        // 2 gives 2. Otherwise the level's own value is used alone.
        lods->m_MaximumLODLevel =
            IsWorldPlaying() ? std::max(level.maximumLODLevel, m_StrippedMaximumLODLevel) : level.maximumLODLevel;
    }
    if (!applyScreenChanges)
        return;
    // Choosing the same level again compares it with itself and stops here. An index of -1 or past
    // the end has nothing to compare with, so the request goes out.
    if (previousIndex >= 0 && size_t(previousIndex) < m_QualitySettings.size())
    {
        const QualitySetting& previous = m_QualitySettings[size_t(previousIndex)];
        if (previous.antiAliasing == level.antiAliasing && previous.vSyncCount == level.vSyncCount)
            return;
    }
    RequestCurrentResolutionAgain();
}

// Repeats a request that is still pending with its own values; asking for the present size instead
// would cancel the change already under way.
void QualitySettings::RequestCurrentResolutionAgain()
{
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return;
    if (screen->HasPendingResolutionRequest())
        screen->RequestResolution(screen->GetRequestedWidth(), screen->GetRequestedHeight(),
                                  screen->GetRequestedFullScreen(), screen->GetRequestedRefreshRate());
    else
        screen->RequestResolution(screen->GetWidth(), screen->GetHeight(), screen->IsFullScreen() ? 1 : 0,
                                  screen->GetCurrentResolution().refreshRate);
}

// Call this before taking a reference to a level, since adding one can move the list's storage.
// CheckConsistency also puts the index in range.
void QualitySettings::EnsureLevels()
{
    // A manager made from code without Reset has no level yet: never index an empty list.
    if (m_QualitySettings.empty())
        CheckConsistency();
}

void QualitySettings::SetQualityLevel(int index, bool applyExpensiveChanges)
{
    EnsureLevels();
    const int previous = m_CurrentQuality;
    m_CurrentQuality = ClampIndex(index, m_QualitySettings.size());
    // The clamped index is stored, so asking for 99 with six levels saves 5.
    GetPreferencesStore().SetInt(kPreferenceKey, m_CurrentQuality);
    ApplySettings(previous, applyExpensiveChanges);
}

// Changes the current level itself, not a separate override, so the value stays with that level. A
// limit of 20 is held as 10 after the clamp.
void QualitySettings::SetMasterTextureLimit(int limit)
{
    EnsureLevels();
    QualitySetting& level = m_QualitySettings[size_t(m_CurrentQuality)];
    if (level.textureQuality == limit)
        return;
    level.textureQuality = limit;
    CheckConsistency();
    ApplySettings(-1, false);
}

void QualitySettings::SetAntiAliasing(int samples)
{
    EnsureLevels();
    QualitySetting& level = m_QualitySettings[size_t(m_CurrentQuality)];
    if (level.antiAliasing == samples)
        return;
    level.antiAliasing = samples;
    CheckConsistency();
    // Nothing that ApplySettings sends to the textures or the LOD manager depends on antiAliasing,
    // so the screen request alone is enough.
    RequestCurrentResolutionAgain();
}

void QualitySettings::SetShadowDistance(float distance)
{
    EnsureLevels();
    // With 0.0f as the first argument, std::max turns NaN into 0 as well, because 0 < NaN is
    // false.
    m_QualitySettings[size_t(m_CurrentQuality)].shadowDistance = std::max(0.0f, distance);
}

// Being const, it cannot add a level, so an empty list answers 0.
float QualitySettings::GetShadowDistance() const
{
    return m_QualitySettings.empty() ? 0.0f : GetCurrent().shadowDistance;
}

// Names come in list order, so a name's position is the index SetQualityLevel takes.
std::vector<std::string> QualitySettings::GetQualityNames() const
{
    std::vector<std::string> names;
    names.reserve(m_QualitySettings.size());
    for (const QualitySetting& level : m_QualitySettings)
        names.push_back(level.name);
    return names;
}

// The slot holds a plain Object, so its class is checked before the static_cast; a wrong class
// counts as no manager.
QualitySettings* GetQualitySettingsPtr()
{
    Object* manager = ManagerPtrByIndex(kManagerIndexQualitySettings);
    return manager != nullptr && manager->IsDerivedFromClassID(QualitySettings::kClassID)
               ? static_cast<QualitySettings*>(manager)
               : nullptr;
}

QualitySettings& GetQualitySettings()
{
    QualitySettings* settings = GetQualitySettingsPtr();
    // The only check made; use GetQualitySettingsPtr where the manager may be absent.
    assert(settings != nullptr);
    return *settings;
}

// The empty test keeps ApplySettings from adding a level through EnsureLevels; such a list is left
// as it is.
void ApplyQualitySettingsAfterLoad()
{
    if (QualitySettings* settings = GetQualitySettingsPtr(); settings != nullptr && !settings->GetLevels().empty())
        settings->ApplySettings(-1, false);
}

// The empty test must come before the mask is read, because the mask indexes the current level.
// Bit 0 is the soft vegetation bit.
bool QualityMaskAllows(bool passRequiresSoftVegetation)
{
    const QualitySettings* settings = GetQualitySettingsPtr();
    if (settings == nullptr || settings->GetLevels().empty() || !passRequiresSoftVegetation)
        return true;
    return (settings->GetQualityLevelMaskByte() & 1) != 0;
}
