/*
 * Tests the list of quality levels: its defaults, its limits, its stored form and what happens
 * when a level is applied. Applying a level reaches global state, namely the texture limits, the
 * LOD manager and the screen manager, and choosing one also stores its index in the preferences.
 * The fixture therefore installs a memory preferences store and a recording screen, registers the
 * settings object as the current manager, and puts the earlier texture state and manager back
 * afterwards. Write and Read carry the settings through the binary stream for the round trip test.
 */
#include "Runtime/GraphicsResources/Renderers/LODGroupManager.h"
#include "Runtime/GraphicsResources/Renderers/QualitySettings.h"
#include "Runtime/GraphicsResources/ScreenManager.h"
#include "Runtime/GraphicsResources/Texture.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlatformServices/PreferencesStore.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Records every resolution request it is given.
class QualityTestScreen : public ScreenManager
{
public:
    struct Request
    {
        int width, height, fullScreen, refreshRate;
    };
    // Records the request, then passes it on, so the base class still tracks it as pending.
    void RequestResolution(int width, int height, int fullScreen, int refreshRate) override
    {
        m_Requests.push_back({width, height, fullScreen, refreshRate});
        ScreenManager::RequestResolution(width, height, fullScreen, refreshRate);
    }
    // Sets the current size directly, without a request that the tests would count.
    void SetCurrent(int width, int height)
    {
        m_Width = width;
        m_Height = height;
    }
    std::vector<Request> m_Requests;
};

// Each test starts from freshly reset settings, with level 5 current, on a 640 x 480 screen.
class QualitySettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ObjectRegistryStaticInitialize();
        // Classes are registered once per process, and another fixture may have done it already.
        if (ClassInfoById(QualitySettings::kClassID) == nullptr)
        {
            RegisterBuildClasses();
            RegisterAllClasses();
        }
        // Texture limits are static and outlive the test, so they are saved before a level can
        // change them.
        m_SavedAnisoMode = Texture::GetAnisoMode();
        Texture::GetGlobalAnisoLimits(m_SavedAnisoMin, m_SavedAnisoMax);
        m_SavedTextureLimit = Texture::GetMasterTextureLimit();
        SetPreferencesStore(&m_Preferences);
        m_Screen = new QualityTestScreen;
        m_Screen->SetCurrent(640, 480);
        SetScreenManager(m_Screen);
        // Remembers whether the LOD manager was made here, so that TearDown removes it only in
        // that case and leaves another owner's alone.
        m_CreatedLODs = GetLODGroupManagerPtr() == nullptr;
        if (m_CreatedLODs)
            InitializeLODGroupManager();
        m_SavedManager = ManagerPtrByIndex(kManagerIndexQualitySettings);
        m_Settings = static_cast<QualitySettings*>(
            Object::Produce(QualitySettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Settings->Reset();
        SetManagerPtrByIndex(kManagerIndexQualitySettings, m_Settings);
    }
    void TearDown() override
    {
        // The manager slot is restored before the settings object is destroyed, so it never points
        // at a dead object.
        SetManagerPtrByIndex(kManagerIndexQualitySettings, m_SavedManager);
        DestroySingleObject(m_Settings);
        if (m_CreatedLODs)
            CleanupLODGroupManager();
        SetScreenManager(nullptr);
        // The store is a member of the fixture, so the global pointer to it must be cleared before
        // the fixture goes.
        SetPreferencesStore(nullptr);
        Texture::SetMasterTextureLimit(m_SavedTextureLimit, false);
        Texture::SetAnisoLimit(m_SavedAnisoMode);
        Texture::SetGlobalAnisoLimits(m_SavedAnisoMin, m_SavedAnisoMax);
    }

    std::vector<uint8_t> Write()
    {
        BlockMemoryCacheWriter writer(kMemSerialization);
        StreamWriteTransfer transfer(0);
        transfer.SetupWrite(writer);
        m_Settings->TransferStreamWrite(transfer);
        // Completes the write before the length is taken and the blocks are copied out.
        transfer.CompleteWriting();
        std::vector<uint8_t> bytes(writer.FileLength());
        // The writer keeps its bytes in blocks of fixed size: byte i is in block i / kBlockSize at
        // position i % kBlockSize.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = writer.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];
        return bytes;
    }
    void Read(QualitySettings& settings, const std::vector<uint8_t>& bytes)
    {
        // The cacher takes a pointer to writable blocks, so it gets a copy. The block size equals
        // the whole length, which makes the data a single block.
        std::vector<uint8_t> copy(bytes);
        uint8_t* block = copy.data();
        MemoryCacherReadBlocks cacher(&block, bytes.size(), copy.size());
        StreamReadTransfer transfer(0);
        transfer.SetupRead(cacher, 0, bytes.size());
        settings.TransferStreamRead(transfer);
        // The reader must end exactly at the last byte. A field that is written but not read, or
        // read with another size, shows up here.
        EXPECT_EQ(transfer.EndRead(), bytes.size());
    }

    MemoryPreferencesStore m_Preferences;
    QualityTestScreen* m_Screen = nullptr;
    QualitySettings* m_Settings = nullptr;
    Object* m_SavedManager = nullptr;
    bool m_CreatedLODs = false;
    int m_SavedAnisoMode = 0;
    int m_SavedAnisoMin = 0;
    int m_SavedAnisoMax = 0;
    int m_SavedTextureLimit = 0;
};

struct LevelIndexCase
{
    int requested;
    int expected;
};

// Joins the fixture with a parameter, so each requested index runs against its own fresh settings.
class QualitySettingsLevelTest : public QualitySettingsTest, public ::testing::WithParamInterface<LevelIndexCase>
{
};

struct AntiAliasingCase
{
    int requested;
    int stored;
};

class QualitySettingsAntiAliasingTest : public QualitySettingsTest,
                                        public ::testing::WithParamInterface<AntiAliasingCase>
{
};
} // namespace

TEST_F(QualitySettingsTest, ResetBuildsTheSixDefaultLevelsWithFantasticCurrent)
{
    const std::vector<std::string> names = m_Settings->GetQualityNames();
    EXPECT_EQ(names, (std::vector<std::string>{"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"}));
    EXPECT_EQ(m_Settings->GetCurrentIndex(), 5);
    const std::vector<QualitySetting>& levels = m_Settings->GetLevels();
    // Each table below is indexed by level, from Fastest at 0 to Fantastic at 5.
    const int pixelLights[6] = {0, 0, 1, 2, 3, 4};
    const int cascades[6] = {1, 1, 1, 2, 2, 4};
    const int budgets[6] = {4, 16, 64, 256, 1024, 4096};
    const float bias[6] = {0.3f, 0.4f, 0.7f, 1.0f, 1.5f, 2.0f};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(levels[i].pixelLightCount, pixelLights[i]) << i;
        EXPECT_EQ(levels[i].shadowCascades, cascades[i]) << i;
        EXPECT_EQ(levels[i].particleRaycastBudget, budgets[i]) << i;
        EXPECT_EQ(levels[i].lodBias, bias[i]) << i;
        EXPECT_EQ(levels[i].shadowProjection, 1) << i;
        EXPECT_EQ(levels[i].shadowCascade2Split, 0.33333334f) << i;
        // The split positions are 1/15 and 7/15, with 3/15 = 0.2 between them, so each cascade is
        // twice as long as the one before.
        EXPECT_EQ(levels[i].shadowCascade4Split.x, 0.06666667f) << i;
        EXPECT_EQ(levels[i].shadowCascade4Split.z, 0.46666667f) << i;
    }
    const QualitySetting& good = levels[3];
    EXPECT_EQ(good.antiAliasing, 0);
    EXPECT_EQ(good.vSyncCount, 1);
    EXPECT_TRUE(good.softVegetation);
    EXPECT_FALSE(good.softParticles);
    EXPECT_EQ(levels[0].textureQuality, 1);
    EXPECT_EQ(levels[4].antiAliasing, 2);
}

TEST_P(QualitySettingsLevelTest, SetQualityLevelClampsAndStoresTheChosenIndex)
{
    m_Settings->SetQualityLevel(GetParam().requested, false);
    EXPECT_EQ(m_Settings->GetCurrentIndex(), GetParam().expected);
    // The clamped index is stored, not the requested one: -3 gives 0 and 99 gives 5. The fallback
    // -100 can't be a result, so a missing write fails the test.
    EXPECT_EQ(m_Preferences.GetInt(QualitySettings::kPreferenceKey, -100), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Indices, QualitySettingsLevelTest,
                         ::testing::Values(LevelIndexCase{-3, 0}, LevelIndexCase{99, 5}, LevelIndexCase{2, 2}));

TEST_F(QualitySettingsTest, AfterLoadTakesTheStoredPreferenceLimitedToTheList)
{
    const struct
    {
        int stored;
        int expected;
    } cases[] = {{7, 5}, {-2, 0}, {1, 1}};
    for (const auto& c : cases)
    {
        m_Preferences.SetInt(QualitySettings::kPreferenceKey, c.stored);
        // AfterLoad prefers the stored choice to the current index and limits it to 0 to 5.
        m_Settings->AfterLoad(0);
        EXPECT_EQ(m_Settings->GetCurrentIndex(), c.expected) << c.stored;
    }
    // Without a stored choice the stored index stays.
    m_Preferences.DeleteKey(QualitySettings::kPreferenceKey);
    // Sets the index without touching the preferences. SetQualityLevel would store the choice
    // again and defeat the case.
    m_Settings->SetCurrentIndexUnchecked(3);
    m_Settings->AfterLoad(0);
    EXPECT_EQ(m_Settings->GetCurrentIndex(), 3);
    // Loading applies the level, but never asks for a new resolution.
    EXPECT_TRUE(m_Screen->m_Requests.empty());
}

TEST_P(QualitySettingsAntiAliasingTest, SetAntiAliasingRoundsToASupportedCountAndRequestsTheResolution)
{
    // Level 0 has no anti-aliasing, and passing false avoids a screen request, so the single
    // request counted below comes from SetAntiAliasing.
    m_Settings->SetQualityLevel(0, false);
    m_Settings->SetAntiAliasing(GetParam().requested);
    // Counts round down to 0, 2, 4 or 8: 3 becomes 2, 5 becomes 4, 1 becomes 0 and 16 becomes 8.
    EXPECT_EQ(m_Settings->GetCurrent().antiAliasing, GetParam().stored);
    ASSERT_EQ(m_Screen->m_Requests.size(), 1u);
    // With no request pending, the current size is asked for again, so that the new sample count
    // can take effect.
    EXPECT_EQ(m_Screen->m_Requests[0].width, 640);
    EXPECT_EQ(m_Screen->m_Requests[0].height, 480);
}

INSTANTIATE_TEST_SUITE_P(Samples, QualitySettingsAntiAliasingTest,
                         ::testing::Values(AntiAliasingCase{3, 2}, AntiAliasingCase{16, 8}, AntiAliasingCase{1, 0},
                                           AntiAliasingCase{5, 4}));

TEST_F(QualitySettingsTest, SameAntiAliasingIsNoChangeAndNoRequest)
{
    m_Settings->SetQualityLevel(0, false);
    m_Settings->SetAntiAliasing(0);
    EXPECT_TRUE(m_Screen->m_Requests.empty());
}

TEST_F(QualitySettingsTest, CheckConsistencyClampsEveryField)
{
    // The reference stays usable through CheckConsistency, because the list isn't resized.
    QualitySetting& level = m_Settings->GetLevels()[0];
    level.shadowCascades = 3;
    level.blendWeights = 3;
    level.pixelLightCount = -4;
    level.shadows = 7;
    level.shadowResolution = -1;
    level.shadowProjection = 5;
    level.shadowDistance = -10;
    level.textureQuality = 40;
    level.anisotropicTextures = 9;
    level.vSyncCount = 3;
    // Every ordered comparison with NaN is false, so a plain test for less than zero would let it
    // through; the expected result is 0.
    level.lodBias = std::numeric_limits<float>::quiet_NaN();
    level.maximumLODLevel = 12;
    m_Settings->GetLevels()[1].shadowCascades = 9;
    m_Settings->GetLevels()[1].lodBias = -1;
    m_Settings->SetCurrentIndexUnchecked(-4);
    m_Settings->CheckConsistency();
    // Not a plain clamp: 3 lies within the range but isn't a supported count, so it drops to 2,
    // while 9 on the next level becomes 4. Blend weights of 3 drop to 2 in the same way.
    EXPECT_EQ(level.shadowCascades, 2);
    EXPECT_EQ(level.blendWeights, 2);
    EXPECT_EQ(level.pixelLightCount, 0);
    EXPECT_EQ(level.shadows, 2);
    EXPECT_EQ(level.shadowResolution, 0);
    EXPECT_EQ(level.shadowProjection, 1);
    EXPECT_EQ(level.shadowDistance, 0.0f);
    EXPECT_EQ(level.textureQuality, 10);
    EXPECT_EQ(level.anisotropicTextures, 3);
    EXPECT_EQ(level.vSyncCount, 2);
    EXPECT_EQ(level.lodBias, 0.0f);
    // The highest index in a group of eight LODs.
    EXPECT_EQ(level.maximumLODLevel, 7);
    EXPECT_EQ(m_Settings->GetLevels()[1].shadowCascades, 4);
    EXPECT_EQ(m_Settings->GetLevels()[1].lodBias, 0.0f);
    EXPECT_EQ(m_Settings->GetCurrentIndex(), 0);
}

TEST_F(QualitySettingsTest, ApplyingSetsTextureLimitsAndTheLODManagerWithTheStrippedLevelWhilePlaying)
{
    std::vector<QualitySetting>& levels = m_Settings->GetLevels();
    levels[2].maximumLODLevel = 0;
    levels[2].anisotropicTextures = 2;
    levels[2].textureQuality = 1;
    levels[2].lodBias = 0.75f;
    // Set before the level is applied, since applying reads it.
    m_Settings->SetStrippedMaximumLODLevel(2);
    m_Settings->SetQualityLevel(2, false);
    EXPECT_EQ(Texture::GetAnisoMode(), 2);
    EXPECT_EQ(Texture::GetMasterTextureLimit(), 1);
    // The stripped level counts only while playing, so the next check depends on this.
    ASSERT_TRUE(IsWorldPlaying());
    // The larger of the level's own maximum and the stripped one is used: 0 and 2 give 2, while 4
    // and 2 below give 4.
    EXPECT_EQ(GetLODGroupManager().m_MaximumLODLevel, 2);
    EXPECT_EQ(GetLODGroupManager().m_LODBias, 0.75f);

    levels[3].maximumLODLevel = 4;
    m_Settings->SetQualityLevel(3, false);
    EXPECT_EQ(GetLODGroupManager().m_MaximumLODLevel, 4);
    // Level 3 has full texture quality, so the limit left by level 2 is replaced, not kept.
    EXPECT_EQ(Texture::GetMasterTextureLimit(), 0);
}

TEST_F(QualitySettingsTest, SetMasterTextureLimitChangesTheCurrentLevelAndApplies)
{
    m_Settings->SetQualityLevel(3, false);
    // Changes the current level's stored value and applies it at once; the 99 below is limited to
    // 10 first.
    m_Settings->SetMasterTextureLimit(2);
    EXPECT_EQ(m_Settings->GetCurrent().textureQuality, 2);
    EXPECT_EQ(Texture::GetMasterTextureLimit(), 2);
    m_Settings->SetMasterTextureLimit(99);
    EXPECT_EQ(m_Settings->GetCurrent().textureQuality, 10);
}

TEST_F(QualitySettingsTest, ScreenChangesAreRequestedOnlyWhenAntiAliasingOrVSyncDiffer)
{
    // Fastest and Fast share anti-aliasing and sync: nothing to request.
    m_Settings->SetQualityLevel(0, true);
    // Going from Fantastic to Fastest may have asked for a resolution, so the record is emptied
    // before the step under test.
    m_Screen->m_Requests.clear();
    m_Settings->SetQualityLevel(1, true);
    EXPECT_TRUE(m_Screen->m_Requests.empty());
    // Good syncs: a request for the current resolution.
    m_Settings->SetQualityLevel(3, true);
    ASSERT_EQ(m_Screen->m_Requests.size(), 1u);
    EXPECT_EQ(m_Screen->m_Requests[0].width, 640);
    // A pending request is asked for again as it stands.
    m_Screen->m_Requests.clear();
    // Calls the base class directly: the request becomes pending but isn't recorded, so the one
    // counted below comes from the level change.
    m_Screen->ScreenManager::RequestResolution(320, 200, -1, 60);
    m_Settings->SetQualityLevel(5, true);
    ASSERT_EQ(m_Screen->m_Requests.size(), 1u);
    // The pending 320 x 200 wins over the current 640 x 480. Asking for the current size would
    // cancel the change already under way.
    EXPECT_EQ(m_Screen->m_Requests[0].width, 320);
    EXPECT_EQ(m_Screen->m_Requests[0].height, 200);
    EXPECT_EQ(m_Screen->m_Requests[0].refreshRate, 60);
    // Without the expensive changes nothing is requested at all.
    m_Screen->m_Requests.clear();
    // Anti-aliasing and sync differ between these levels too, but false holds back the request.
    m_Settings->SetQualityLevel(0, false);
    EXPECT_TRUE(m_Screen->m_Requests.empty());
}

TEST_F(QualitySettingsTest, ShadowDistanceIsNeverNegative)
{
    m_Settings->SetShadowDistance(-3);
    EXPECT_EQ(m_Settings->GetShadowDistance(), 0.0f);
    m_Settings->SetShadowDistance(33);
    EXPECT_EQ(m_Settings->GetShadowDistance(), 33.0f);
}

TEST_F(QualitySettingsTest, StoredFormRoundTripsAndAStoredEmptyListLoadsAsOneGoodLevel)
{
    // Sets the index alone and leaves the preferences empty, so the AfterLoad below works from the
    // index in the stream.
    m_Settings->SetCurrentIndexUnchecked(3);
    // The edited values differ from the defaults, so they can only reach the loaded object through
    // the stream.
    m_Settings->GetLevels()[3].name = "Mine";
    m_Settings->GetLevels()[3].pixelLightCount = 7;
    m_Settings->SetStrippedMaximumLODLevel(1);
    QualitySettings* loaded = static_cast<QualitySettings*>(
        Object::Produce(QualitySettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    Read(*loaded, Write());
    EXPECT_EQ(loaded->GetCurrentIndex(), 3);
    EXPECT_EQ(loaded->GetStrippedMaximumLODLevel(), 1);
    ASSERT_EQ(loaded->GetLevels().size(), 6u);
    EXPECT_EQ(loaded->GetLevels()[3].name, "Mine");
    EXPECT_EQ(loaded->GetLevels()[3].pixelLightCount, 7);
    EXPECT_TRUE(loaded->GetLevels()[3].softVegetation);
    // A value near the end of the last level, which is right only if all the fields before it were
    // read in step.
    EXPECT_EQ(loaded->GetLevels()[5].shadowCascade4Split.y, 0.2f);

    // The stored list is empty and the stored index 3.
    m_Settings->GetLevels().clear();
    // Reads into the same object, which still holds six levels: loading must replace the list, not
    // add to it.
    Read(*loaded, Write());
    EXPECT_TRUE(loaded->GetLevels().empty());
    // Repair happens here, not while reading. An empty list gets one Good level with its default 2
    // pixel lights, not the edited 7, and index 3 is brought down to 0, the only valid one.
    loaded->AfterLoad(0);
    ASSERT_EQ(loaded->GetLevels().size(), 1u);
    EXPECT_EQ(loaded->GetLevels()[0].name, "Good");
    EXPECT_EQ(loaded->GetLevels()[0].pixelLightCount, 2);
    EXPECT_EQ(loaded->GetCurrentIndex(), 0);
    DestroySingleObject(loaded);
}

TEST_F(QualitySettingsTest, SoftVegetationPassesNeedALevelThatHasIt)
{
    m_Settings->SetQualityLevel(0, false); // Fastest: off
    // The argument says whether a pass needs soft vegetation; a pass that doesn't is allowed at
    // any level.
    EXPECT_TRUE(QualityMaskAllows(false));
    EXPECT_FALSE(QualityMaskAllows(true));
    m_Settings->SetQualityLevel(3, false); // Good: on
    EXPECT_TRUE(QualityMaskAllows(true));
    // Without a settings object nothing is held back. The fixture keeps its own pointer, so
    // TearDown can still destroy the settings.
    SetManagerPtrByIndex(kManagerIndexQualitySettings, nullptr);
    EXPECT_TRUE(QualityMaskAllows(true));
}
