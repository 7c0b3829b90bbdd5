// Achievements as the game sets and reports them: progress clamped to 0..100 percent, the changed
// flags that make one Game Center batch (through the least Game Center wrapper's record), a
// caller's achievement out of range, and the record's round trip through its component's file in
// a temporary documents folder. Components are made in code, without game objects.

#include "Game/GameClasses.h"
#include "Game/Progression/AchievementManager.h"
#include "Game/Progression/Achievements.h"
#include "Game/Progression/SaveDataAchievements.h"
#include "Game/Social/GameCenterManager.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Files/PlayerFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace
{
using AchievementBatch = std::vector<std::pair<std::string, double>>;

// The manager instances, the wrapper and the list of submitted batches are static and outlive a
// test, so they are reset both before and after each one. Every object made through New is rooted
// by a handle in m_Handles until TearDown.
class AchievementsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterGameClasses();
        cAchievementManager::m_sInstance = nullptr;
        cGameCenterWrapper::SubmittedBatches().clear();
        m_GameCenter = New<cGameCenterManager>();
        cGameCenterManager::s_Instance = m_GameCenter;
        // The wrapper is made for the new Game Center manager before the achievement manager
        // exists, so a forced submit works from a test's first line.
        cGameCenterManager::m_Wrapper = cGameCenterWrapper::New(m_GameCenter);
        m_Manager = MakeManager();
    }
    void TearDown() override
    {
        // The static pointers are cleared before the handles are freed, so none is left pointing
        // at an object the collector may reclaim.
        cAchievementManager::m_sInstance = nullptr;
        cGameCenterManager::s_Instance = nullptr;
        cGameCenterManager::m_Wrapper = nullptr;
        cGameCenterWrapper::SubmittedBatches().clear();
        for (Managed::GCHandle handle : m_Handles)
            Managed::GCHandleFree(handle);
    }
    template <typename T>
    T* New()
    {
        T* object = static_cast<T*>(Managed::ObjectNewConstructed(Managed::ClassOf<T>()));
        m_Handles.push_back(Managed::GCHandleNew(object));
        return object;
    }
    // Awake takes the instance only when there is none, so it is cleared first and the new manager
    // becomes the instance. A test that makes a second manager and still wants the first as the
    // instance has to put it back.
    cAchievementManager* MakeManager()
    {
        auto* manager = New<cAchievementManager>();
        manager->m_SaveKey = Managed::StringNew("achievements");
        cAchievementManager::m_sInstance = nullptr;
        manager->Awake();
        return manager;
    }
    // Reads the record of m_Manager, in percent. Values of another manager have to be read from
    // its own record.
    float Stored(int achievement) const { return (*m_Manager->GetSaveData()->m_AchievementProgressData)[achievement]; }
    // Reduces the recorded batches to their pairs of id and percentage, and checks on the way that
    // each one asked for the notification. A batch without entries stays in the result as an empty
    // list.
    static std::vector<AchievementBatch> Batches()
    {
        std::vector<AchievementBatch> batches;
        for (const auto& batch : cGameCenterWrapper::SubmittedBatches())
        {
            EXPECT_TRUE(batch.m_ShowGCNotification);
            batches.push_back(batch.m_Entries);
        }
        return batches;
    }

    cGameCenterManager* m_GameCenter = nullptr;
    cAchievementManager* m_Manager = nullptr;
    std::vector<Managed::GCHandle> m_Handles;
};

TEST_F(AchievementsTest, IdsFollowTheAchievementsAndEndInvalid)
{
    Managed::Array<Managed::StringObject*>* ids = cAchievements::achievementIDs();
    // The achievements take indices 0 to 25 and the closing "invalid" takes 26, so
    // ACHIEVEMENT_COUNT can be read here although it is no achievement.
    ASSERT_EQ(ids->m_Length, 27);
    EXPECT_EQ(Managed::StringToUTF8((*ids)[ACHIEVEMENT_OH_BURN]), "bk_oh_burn");
    EXPECT_EQ(Managed::StringToUTF8((*ids)[ACHIEVEMENT_GOLDFINGER]), "bk_golfinger"); // as registered
    EXPECT_EQ(Managed::StringToUTF8((*ids)[ACHIEVEMENT_ALL_STAR_CAST]), "bk_all_star_cast");
    EXPECT_EQ(Managed::StringToUTF8((*ids)[ACHIEVEMENT_COUNT]), "invalid");
    EXPECT_EQ(cAchievements::achievementIDs(), ids); // made once
}

TEST_F(AchievementsTest, FreshManagerHasAnEmptyRecordAndNoFlags)
{
    EXPECT_EQ(cAchievementManager::GetInstance(), m_Manager);
    ASSERT_NE(m_Manager->GetSaveData(), nullptr);
    // The record has 128 slots, far more than the achievements use.
    EXPECT_EQ(m_Manager->GetSaveData()->m_AchievementProgressData->m_Length, 128);
    for (int i = 0; i < 128; ++i)
        EXPECT_EQ(Stored(i), 0.0f);
    m_Manager->SubmitAchievements();
    // The inner braces are one batch without entries. An empty vector would instead mean that
    // nothing was submitted.
    EXPECT_EQ(Batches(), std::vector<AchievementBatch>{{}}); // an empty map is still handed over

    // MakeManager has made the second manager the instance, so the first is put back before Awake
    // runs again. That second Awake must leave an existing instance alone.
    cAchievementManager* second = MakeManager();
    cAchievementManager::m_sInstance = m_Manager;
    second->Awake();
    EXPECT_EQ(cAchievementManager::GetInstance(), m_Manager);
}

TEST_F(AchievementsTest, ForcedProgressIsStoredAndSubmittedAtOnce)
{
    // Progress goes in as a fraction and is stored as a percentage, so 1.0 becomes 100. The last
    // argument submits at once, without a call to SubmitAchievements.
    m_Manager->SetAchievementProgress(ACHIEVEMENT_NUMBER_ONE, 1.0f, true);
    EXPECT_EQ(Stored(ACHIEVEMENT_NUMBER_ONE), 100.0f);
    // The extra parentheses keep the macro from splitting its argument at the commas inside the
    // braces.
    EXPECT_EQ(Batches(), (std::vector<AchievementBatch>{{{"bk_number_one", 100.0}}}));
    EXPECT_EQ(cGameCenterWrapper::SubmittedBatches()[0].m_Percentages, "100");
}

// A fraction as the caller passes it, and the percentage the record should then hold.
struct ProgressCase
{
    float progress;
    float stored;
};

class AchievementProgressTest : public AchievementsTest, public testing::WithParamInterface<ProgressCase>
{
};

TEST_P(AchievementProgressTest, ProgressIsClampedToPercent)
{
    m_Manager->SetAchievementProgress(ACHIEVEMENT_KUDOS, GetParam().progress, false);
    EXPECT_EQ(Stored(ACHIEVEMENT_KUDOS), GetParam().stored);
    EXPECT_TRUE(cGameCenterWrapper::SubmittedBatches().empty()); // not forced
}

// 1.5 would be 150 and is cut to 100, and -0.2 would be -20 and is raised to 0. 0.25 and 1.0 lie
// within the range and become 25 and 100.
INSTANTIATE_TEST_SUITE_P(Clamp, AchievementProgressTest,
                         testing::Values(ProgressCase{1.5f, 100.0f}, ProgressCase{-0.2f, 0.0f}, ProgressCase{0.25f, 25.0f},
                                         ProgressCase{1.0f, 100.0f}));

TEST_F(AchievementsTest, EqualProgressFlagsNothingAndTheNextBatchIsEmpty)
{
    // The first call changes 0 to 50 and sets the flag; the second changes nothing. The first
    // submit sends 50 and clears the flag, so the second is empty. The forced call still submits,
    // but with no change its batch is empty too, which makes three batches.
    m_Manager->SetAchievementProgress(ACHIEVEMENT_SMOKY, 0.5f, false);
    m_Manager->SetAchievementProgress(ACHIEVEMENT_SMOKY, 0.5f, false);
    m_Manager->SubmitAchievements();
    m_Manager->SubmitAchievements();
    m_Manager->SetAchievementProgress(ACHIEVEMENT_SMOKY, 0.5f, true); // the same value again
    EXPECT_EQ(Batches(), (std::vector<AchievementBatch>{{{"bk_smoky", 50.0}}, {}, {}}));
}

TEST_F(AchievementsTest, TwoChangesBeforeASubmitSendTheLastInIdOrder)
{
    // Midas goes to 20 and then to 75 before anything is sent, so only 75 goes out. Oh Burn is set
    // later than Midas's first value but comes first in the batch, which follows the achievements'
    // order and not the order of the calls.
    m_Manager->SetAchievementProgress(ACHIEVEMENT_MIDAS, 0.2f, false);
    m_Manager->SetAchievementProgress(ACHIEVEMENT_OH_BURN, 0.125f, false);
    m_Manager->SetAchievementProgress(ACHIEVEMENT_MIDAS, 0.75f, false);
    m_Manager->SubmitAchievements();
    // Asserted, because the next line reads element 0.
    ASSERT_EQ(Batches().size(), 1u);
    EXPECT_EQ(Batches()[0], (AchievementBatch{{"bk_oh_burn", 12.5}, {"bk_midas", 75.0}}));
}

TEST_F(AchievementsTest, NoGameCenterManagerSendsNothingAndClearsTheFlags)
{
    // Without a manager the forced submit reaches nobody, yet it uses up the flag. The value stays
    // in the record, but the submit after the manager returns has nothing to send.
    cGameCenterManager::s_Instance = nullptr;
    m_Manager->SetAchievementProgress(ACHIEVEMENT_SPRINTER, 1.0f, true);
    EXPECT_EQ(Stored(ACHIEVEMENT_SPRINTER), 100.0f);
    cGameCenterManager::s_Instance = m_GameCenter;
    m_Manager->SubmitAchievements();
    EXPECT_EQ(Batches(), std::vector<AchievementBatch>{{}});
}

TEST_F(AchievementsTest, AchievementOutsideTheListRaisesAndWritesNothing)
{
    // 127 would fit the 128 slots of the record and is still refused, so the limit is the list of
    // achievements and not the array. The calls are forced, so a submit made before the check
    // would show up in the batches.
    for (int achievement : {-1, 26, 127})
        EXPECT_THROW(m_Manager->SetAchievementProgress(static_cast<eAchievements>(achievement), 1.0f, true), Managed::ManagedException)
            << achievement;
    for (int i = 0; i < 128; ++i)
        EXPECT_EQ(Stored(i), 0.0f) << i;
    EXPECT_TRUE(cGameCenterWrapper::SubmittedBatches().empty());
    // EXPECT_THROW does not hand over the exception, so the call is repeated here to read the
    // class name of the managed object it carries.
    try
    {
        m_Manager->SetAchievementProgress(ACHIEVEMENT_COUNT, 1.0f, false);
    }
    catch (const Managed::ManagedException& raised)
    {
        EXPECT_EQ(std::string(reinterpret_cast<Managed::ObjectHeader*>(raised.Get())->m_Class->m_Name), "IndexOutOfRangeException");
    }
}

TEST_F(AchievementsTest, RecordSavesAndLoadsThroughItsComponent)
{
    namespace fs = std::filesystem;
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/orvex-achievements-XXXXXX";
    const fs::path root = mkdtemp(pattern);
    // The root is set before the registry is created, so that the save file lands in the temporary
    // folder.
    SetPlatformFolderRoot(root.string());
    CreateFileSystemRegistry();

    m_Manager->SetAchievementProgress(ACHIEVEMENT_MARATHON_RUNNER, 0.5f, false);
    m_Manager->SetAchievementProgress(ACHIEVEMENT_ALL_STAR_CAST, 1.0f, false);
    Managed::StringObject* file = Managed::StringNew("qvsvg01_achievements.qvg");
    EXPECT_TRUE(m_Manager->SaveFile(file));

    // A fresh manager starts with an empty record, so the 50 and 100 found below can only have
    // come from the file.
    cAchievementManager* loaded = MakeManager();
    EXPECT_TRUE(loaded->LoadFile(file));
    ASSERT_NE(loaded->GetSaveData(), nullptr);
    EXPECT_NE(loaded->GetSaveData(), m_Manager->GetSaveData());
    EXPECT_EQ((*loaded->GetSaveData()->m_AchievementProgressData)[ACHIEVEMENT_MARATHON_RUNNER], 50.0f);
    EXPECT_EQ((*loaded->GetSaveData()->m_AchievementProgressData)[ACHIEVEMENT_ALL_STAR_CAST], 100.0f);
    EXPECT_EQ((*loaded->GetSaveData()->m_AchievementProgressData)[ACHIEVEMENT_OH_BURN], 0.0f);
    // The first manager still has two unsent changes, but the loaded one has none, so its batch is
    // empty.
    loaded->SubmitAchievements(); // flags are not saved
    EXPECT_EQ(Batches(), std::vector<AchievementBatch>{{}});

    DestroyFileSystemRegistry();
    fs::remove_all(root);
}
} // namespace
