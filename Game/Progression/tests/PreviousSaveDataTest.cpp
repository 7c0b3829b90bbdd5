// The earlier game version's progress brought in, as the game does it: the local road through
// the save-data manager's start-up coroutine over the old record (filled through the least
// reader), the database road through the database client's legacy-data event, both over the
// started store with the game's catalogue; gifts are read from the store's free-gift events and
// upgrade levels and balances from the store.

#include "Game/Economy/tests/EconomyTestSupport.h"

#include "Game/Progression/ImportPreviousSaveData.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataManager.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Social/QVDatabaseController.h"
#include "Game/StoreFront/CharacterManager.h"
#include "Libraries/Plugins/iOS/PreviousSave/ImportPreviousSaveDataEntryPoints.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/ManagedRuntime/BinaryFormatter.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Files/PlayerFolders.h"
#include "ScriptApi/PlayerPrefs.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// A function-local static holds the log because the two gift listeners added in SetUp capture
// nothing and can reach no fixture member. It outlives a test, so SetUp and ResetImportStatics
// empty it.
std::vector<std::string>& AllImportGifts()
{
    static std::vector<std::string> s_Gifts;
    return s_Gifts;
}
// The gifts but the upgradable goods themselves (the store gives a good before its first level).
std::vector<std::string> ImportGifts()
{
    std::vector<std::string> gifts;
    // rfind with start 0 can match only at the beginning, so this is a prefix test:
    // "Upgrade_Jetpack ..." is dropped, while "currency_gems 600 Jetpacks previous save data"
    // stays. The order of the gifts is kept, and the tests compare it.
    for (const std::string& gift : AllImportGifts())
        if (gift.rfind("Upgrade_", 0) != 0)
            gifts.push_back(gift);
    return gifts;
}

// The character manager's item ids by eRunner, as the catalogue knows them.
constexpr const char* kImportCharacterIds[] = {"Character_Brisko",
                                               "Character_Groovy_Outfit_Brisko",
                                               "Character_Dinner_Jacket_Brisko",
                                               "Character_Spy_Gear_Brisko",
                                               "Character_Rizoze_Radiriz",
                                               "Character_Aviator_Radiriz",
                                               "Character_Catgirl_Radiriz",
                                               "Character_Retro_Radiriz",
                                               "Character_Bikini_Radiriz",
                                               "Character_Dr_Rovarareriver",
                                               "Character_Viscount_Voodoo",
                                               "Character_Dudazez",
                                               "Character_Veravur",
                                               "Character_The_Queen",
                                               "Character_Brisko_Junior",
                                               "Character_Rezur",
                                               "Character_Golden_Brisko",
                                               "Character_Golden_Radiriz",
                                               "Character_Brisko_Junior_Kungfu",
                                               "Character_Brisko_Junior_Future",
                                               "Character_Rezur_Camo",
                                               "Character_Rezur_Retro",
                                               "Character_Blocky_Brisko",
                                               "Character_Blocky_Rezur",
                                               "Character_Swimsuit_Brisko",
                                               "Character_Veravur_Wrestler",
                                               "Character_Dudazez_Formal"};
// The position is the scroll slot and the value an index into the id table above. Slot 4 holds 0
// (Character_Brisko) and slot 2 holds 12 (Character_Veravur), the slots the numbering test expects
// for Brisko_Tuxedo and VerAvur_Wrestler. SetUp copies 13 entries, so a change of length here must
// be made there too.
constexpr int kImportScroll[] = {10, 9, 12, 11, 0, 23, 22, 4, 15, 14, 13, 17, 16};
} // namespace

// Holds what the import works on: a started store, the player and stats components, a character
// manager and a folder of its own on disk. The save-data manager and the import component are left
// to Boot or to the test itself, so that a test can fill the old record and the current settings
// before the start-up reads them.
class PreviousSaveDataTest : public EconomyTest
{
protected:
    void SetUp() override
    {
        EconomyTest::SetUp();
        // the preferences' internal calls ("data_hasconverted")
        RegisterDeviceServicesInternalCalls();
        // mkdtemp writes the chosen name over the X's in place, so the pattern has to be a
        // writable array, and the folder name is taken from it only after the call.
        char pattern[] = "/tmp/orvex-previous-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
        // The old root is kept for TearDown, since the folder setting is global to the process and
        // later tests would otherwise write below a deleted folder.
        m_PreviousRoot = GetPlatformFolderRoot();
        SetPlatformFolderRoot(m_Folder);
        // the folder functions look through the file-system registry
        CreateFileSystemRegistry();
        // Tests build file names as Documents() plus "/qvsvg01_player.qvg"; with an empty path
        // that would name a file at the root of the disk.
        ASSERT_FALSE(Documents().empty());
        StartQuilStore();
        m_Store = MakeStoreManager("Store manager");
        Quillon::cQuilStoreManager::m_Instance = m_Store;
        // The reset has to come before the player component, the character manager and the gift
        // listeners are set up, because it clears the very instances and events they are put into.
        ResetImportStatics();
        m_Stats = UseStats();
        m_Player = static_cast<cSaveDataComponent_Player*>(
            Managed::ObjectNewConstructed(Managed::ClassOf<cSaveDataComponent_Player>()));
        // The fixture keeps a plain pointer, which does not hold a managed object by itself; the
        // handle keeps the collector from taking it during the test.
        m_Handles.push_back(Managed::GCHandleNew(m_Player));
        // The key is also the last part of the file name the tests look for, qvsvg01_player.qvg.
        m_Player->m_SaveKey = S("player");
        m_Player->Awake();
        m_Characters = static_cast<cCharacterManager*>(
            Managed::ObjectNewConstructed(Managed::ClassOf<cCharacterManager>()));
        m_Handles.push_back(Managed::GCHandleNew(m_Characters));
        m_Characters->scrollChars =
            static_cast<Managed::Array<int32_t>*>(Managed::ArrayNew(Managed::Corlib().m_Int32, 13));
        // Both loops here use written-out lengths, 13 and 27, that must agree with the arrays made
        // for them and with the constant tables they copy.
        for (int i = 0; i < 13; ++i)
            (*m_Characters->scrollChars)[i] = kImportScroll[i];
        m_Characters->m_CharacterItemIDs = static_cast<Managed::Array<Managed::StringObject*>*>(
            Managed::ArrayNew(Managed::Corlib().m_String, 27));
        for (int i = 0; i < 27; ++i)
            (*m_Characters->m_CharacterItemIDs)[i] = S(kImportCharacterIds[i]);
        cCharacterManager::s_Instance = m_Characters;
        // A currency gift is logged as id, amount and reason, as in "currency_gems 25000 Golden
        // Gun previous save data", and an item gift as id and reason. Comparing whole strings thus
        // checks the amount, the reason and the order together.
        Quillon::cQuilStoreManager::OnGiveCurrencyForFree.Add(
            nullptr,
            [](Managed::ObjectHeader*, Managed::StringObject* id, int32_t amount, Managed::StringObject* why)
            { AllImportGifts().push_back(T(id) + " " + std::to_string(amount) + " " + T(why)); });
        Quillon::cQuilStoreManager::OnGiveItemForFree.Add(
            nullptr, [](Managed::ObjectHeader*, Managed::StringObject* id, Managed::StringObject* why)
            { AllImportGifts().push_back(T(id) + " " + T(why)); });
        // One frame lets the new objects start. Gifts and log lines from the set-up are then
        // dropped, so that what a test reads comes from the import it runs.
        Step();
        AllImportGifts().clear();
        Lines().clear();
    }

    void TearDown() override
    {
        // The statics point at objects belonging to this test, so they are let go before the base
        // class takes its own set-up down. The folder is removed after the registry that looks
        // into it is gone and the former root is back.
        ResetImportStatics();
        DestroyFileSystemRegistry();
        SetPlatformFolderRoot(m_PreviousRoot);
        std::filesystem::remove_all(m_Folder);
        EconomyTest::TearDown();
    }

    // Runs at both ends of a test, so leftovers of an earlier test do not come in and those of
    // this one do not go out. Besides instances and listeners it puts back an empty old record, an
    // empty loaded record and no "data_hasconverted" key, which is what makes Converted() answer
    // -1.
    static void ResetImportStatics()
    {
        cSaveDataManager::m_Instance = nullptr;
        cSaveDataManager::OnGameDataSaved.Clear();
        cSaveDataManager::OnGameDataLoaded.Clear();
        cSaveDataComponent_Player::s_Instance = nullptr;
        cImportPreviousSaveData::m_Instance = nullptr;
        cImportPreviousSaveData::m_PreviousSaveData = cPreviousSaveData();
        cCharacterManager::s_Instance = nullptr;
        cQVDatabaseController::OnDatabaseDownloadLegacyData.Clear();
        Quillon::cQuilStoreManager::OnGiveCurrencyForFree.Clear();
        Quillon::cQuilStoreManager::OnGiveItemForFree.Clear();
        ImportPreviousSaveDataNative::OldRecordForTesting() = ImportPreviousSaveDataNative::OldRecord();
        OrvexEngine::PlayerPrefs::DeleteKey(S("data_hasconverted"));
        AllImportGifts().clear();
    }

    // Gives a reference to the record the old-data reader takes its values from, so a test writes
    // its input here before the start-up and can look here afterwards to see whether the import
    // deleted it.
    static ImportPreviousSaveDataNative::OldRecord& Old()
    {
        return ImportPreviousSaveDataNative::OldRecordForTesting();
    }
    cSaveDataPlayer* Player() const { return m_Player->GetSaveData(); }

    // The scene's import component (unless without), then the save-data manager over the player
    // component, started in the next frame; 4 seconds of frames (the import waits 3).
    cSaveDataManager* Boot(bool withImport = true)
    {
        // With false no component is made and m_Import is left as it was; one made earlier by the
        // test still exists.
        if (withImport)
            m_Import = Make<cImportPreviousSaveData>("Import");
        cSaveDataManager* manager = Make<cSaveDataManager>("Saves");
        // The manager works through this array. It is filled and registration is marked complete
        // by hand before the first frame, so that the start-up coroutine finds the player
        // component when it runs.
        auto* components = static_cast<Managed::Array<cSaveDataComponent*>*>(
            Managed::ArrayNew(Managed::ClassOf<cSaveDataComponent>(), 1));
        (*components)[0] = m_Player;
        manager->m_SaveDataComponents = components;
        manager->m_RegistrationComplete = true;
        // Frames count 60 to the second here: 240 are 4 seconds, one more than the 180 frames of
        // the import's wait.
        Step(240);
        Settle();
        return manager;
    }

    // Frames until the store holds no action back for a sync (a held gift runs after it).
    void Settle()
    {
        // The limit of 600 frames, 10 seconds, makes a store that stays in its sync fail the
        // test's expectations instead of hanging the run.
        for (int i = 0; i < 600 && m_Store->IsWaitingForKestroSync(); ++i)
            Step();
    }

    int Balance(const char* id) { return m_Store->GetItemBalance(S(id)); }
    int Level(const char* id) { return m_Store->GetVirtualGoodUpgradeLevel(S(id)); }
    std::string Documents() const { return GetPersistentDataPath(); }

    std::string m_Folder;
    std::string m_PreviousRoot;
    Quillon::cQuilStoreManager* m_Store = nullptr;
    cSaveDataComponent_Stats* m_Stats = nullptr;
    cSaveDataComponent_Player* m_Player = nullptr;
    cCharacterManager* m_Characters = nullptr;
    cImportPreviousSaveData* m_Import = nullptr;
};

// ---- the local road

TEST_F(PreviousSaveDataTest, GoldenGunFlagBecomesItsSettingAndItsRefund)
{
    // 2048 is bit 11 alone, so one old flag is set and the loop below can demand that one setting,
    // and no other, comes from it.
    Old().m_SaveFlags = 2048;
    const int before = Balance("currency_gems");
    Boot();
    EXPECT_TRUE(Player()->GetPlayerSetting(PLAYER_SETTINGS_PURCHASED_GOLDEN_GUN));
    // The loop stops before the imported mark, which the import itself sets and which is checked
    // separately at the end. The settings below it must be false except the golden gun, so a flag
    // landing on the wrong setting is noticed.
    for (int setting = 0; setting < PLAYER_SETTINGS_HAS_IMPORTED_OLD_SAVE_DATA; ++setting)
        EXPECT_EQ(Player()->GetPlayerSetting(static_cast<ePlayerSettings>(setting)),
                  setting == PLAYER_SETTINGS_PURCHASED_GOLDEN_GUN)
            << setting;
    EXPECT_EQ(ImportGifts(), (std::vector<std::string>{"currency_gems 25000 Golden Gun previous save data"}));
    // The balance is compared with the one before the import, so the test does not depend on what
    // the store starts with.
    EXPECT_EQ(Balance("currency_gems"), before + 25000);
    EXPECT_TRUE(Player()->GetPlayerSetting(PLAYER_SETTINGS_HAS_IMPORTED_OLD_SAVE_DATA));
}

TEST_F(PreviousSaveDataTest, AnOldRecordWithoutAFlagKeepsTheSettingThisVersionSet)
{
    // The tutorial was begun before the import ran; the old record has only the golden gun.
    Old().m_SaveFlags = 2048;
    // Set before Boot, so the import meets a setting that is true here and absent from the old
    // flags. An absent flag must leave the setting alone: import adds settings and does not switch
    // them off.
    Player()->SetPlayerSetting(PLAYER_SETTINGS_PLAYED_TUTORIAL, true);
    Boot();
    EXPECT_TRUE(Player()->GetPlayerSetting(PLAYER_SETTINGS_PLAYED_TUTORIAL));
    EXPECT_TRUE(Player()->GetPlayerSetting(PLAYER_SETTINGS_PURCHASED_GOLDEN_GUN));
    EXPECT_FALSE(Player()->GetPlayerSetting(PLAYER_SETTINGS_MUSIC_DISABLED));
    EXPECT_TRUE(Player()->GetPlayerSetting(PLAYER_SETTINGS_HAS_IMPORTED_OLD_SAVE_DATA));
}

TEST_F(PreviousSaveDataTest, BoostCountsAreRefundedOneGiftEach)
{
    // The expected gifts give the rates: 3 of entry 0 make 600 gems at 200 each, 2 of entry 2 make
    // 200 at 100 each, and 1 of entry 3 makes 50. Entry 1 stays at zero and must bring no gift,
    // not a gift of 0.
    Old().m_BoostCount[0] = 3;
    Old().m_BoostCount[2] = 2;
    Old().m_BoostCount[3] = 1;
    Boot();
    EXPECT_EQ(ImportGifts(), (std::vector<std::string>{"currency_gems 600 Jetpacks previous save data",
                                                       "currency_gems 200 Slomo previous save data",
                                                       "currency_gems 50 Cloaks previous save data"}));
}

// The old currency count is cut to an integer before the bound: just below it is taken, the bound
// itself refuses everything, yet the old records are deleted and the import marked done.
TEST_F(PreviousSaveDataTest, CurrencyJustBelowTheBoundIsTakenAndTheBoundRefusesAll)
{
    struct Case
    {
        double currency;
        std::vector<std::string> gifts;
    };
    // The first case is cut from 79999999.9 to 79999999, which is under the bound and is also the
    // amount given. The second is exactly 80000000, so the bound itself counts as too much.
    const Case cases[] = {{79999999.9, {"currency_gems 79999999 Gems from previous save data"}},
                          {80000000.0, {}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.currency);
        AllImportGifts().clear();
        Player()->SetPlayerSetting(PLAYER_SETTINGS_HAS_IMPORTED_OLD_SAVE_DATA, false);
        // The cast drops the fraction, so the reader's record holds 79999999 in the first case;
        // the exact value is put in below.
        Old().m_Currency = static_cast<uint64_t>(c.currency);
        Old().m_SaveFlags = 2048;
        Foundation::UserDefaults::Standard().SetString("old", "globalSaveData");
        // the reader's count is a whole number; the fraction comes in through the record itself
        cImportPreviousSaveData::m_PreviousSaveData = cPreviousSaveData();
        ASSERT_TRUE(cImportPreviousSaveData::m_PreviousSaveData.LoadData());
        // Has to follow LoadData, which fills the record from the old one and would overwrite the
        // fraction.
        cImportPreviousSaveData::m_PreviousSaveData.m_Currency = c.currency;
        // The first case makes the component and the second uses it again, so one import component
        // serves both.
        cImportPreviousSaveData* import =
            m_Import != nullptr ? m_Import : (m_Import = Make<cImportPreviousSaveData>("Import"));
        const bool refused = import->IsAHacker();
        // The empty gift list doubles as the expected refusal: 79999999.9 must be let through and
        // 80000000.0 refused. The refund is called only when the check lets it through, because
        // these direct calls go round the start-up that would decide it.
        EXPECT_EQ(refused, c.gifts.empty());
        if (!refused)
            import->TransformRefundSaveData();
        // the golden gun's refund needs the setting, which TransformPlayerSaveData did not give
        EXPECT_EQ(ImportGifts(), c.gifts);
    }
    // through the start-up: refused, nothing given, the records deleted, the flag set and saved
    AllImportGifts().clear();
    Old().m_Currency = 80000000;
    // At 200 gems each these five would bring 1000 gems, so an empty gift list below shows that
    // the refusal covers more than the currency.
    Old().m_BoostCount[0] = 5;
    Foundation::UserDefaults::Standard().SetString("old", "globalSaveData");
    Foundation::UserDefaults::Standard().SetString("old", "allTimeStats");
    // No new import component is asked for, since the one from the loop is still there.
    Boot(false);
    // The first start-up has marked the import done. Both instances are dropped and the mark is
    // taken back, so that a second manager with a second component goes through the whole step
    // again.
    cSaveDataManager::m_Instance = nullptr;
    m_Import = nullptr;
    cImportPreviousSaveData::m_Instance = nullptr;
    Player()->SetPlayerSetting(PLAYER_SETTINGS_HAS_IMPORTED_OLD_SAVE_DATA, false);
    m_Import = Make<cImportPreviousSaveData>("Import 2");
    cSaveDataManager* manager = Make<cSaveDataManager>("Saves 2");
    auto* components = static_cast<Managed::Array<cSaveDataComponent*>*>(
        Managed::ArrayNew(Managed::ClassOf<cSaveDataComponent>(), 1));
    (*components)[0] = m_Player;
    manager->m_SaveDataComponents = components;
    manager->m_RegistrationComplete = true;
    Step(240);
    EXPECT_EQ(ImportGifts(), std::vector<std::string>{});
    EXPECT_FALSE(Player()->GetPlayerSetting(PLAYER_SETTINGS_PURCHASED_GOLDEN_GUN));
    EXPECT_TRUE(Player()->GetPlayerSetting(PLAYER_SETTINGS_HAS_IMPORTED_OLD_SAVE_DATA));
    // Refusal does not spare the old data: the record is back to zero and both preference keys,
    // written above, are gone. A refused record thus cannot be looked at again on a later start.
    EXPECT_EQ(Old().m_Currency, 0u);
    EXPECT_EQ(Old().m_BoostCount[0], 0);
    EXPECT_FALSE(Foundation::UserDefaults::Standard().ObjectForKey("globalSaveData").has_value());
    EXPECT_FALSE(Foundation::UserDefaults::Standard().ObjectForKey("allTimeStats").has_value());
    // the saved player file holds the flag
    std::ifstream file(Documents() + "/qvsvg01_player.qvg", std::ios::binary);
    // The extra parentheses round the first iterator keep this from being read as a function
    // declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    std::string error;
    // The file is read back instead of trusting the live record: a mark set after the save would
    // show in memory but be missing here, and the next start would import again.
    auto* saved = static_cast<cSaveDataPlayer*>(
        Managed::BinaryFormatterDeserialize(bytes.data(), bytes.size(), Managed::ClassOf<cSaveDataPlayer>(),
                                            cSaveDataPlayer::ArrayLimits(), &error));
    ASSERT_NE(saved, nullptr) << error;
    EXPECT_TRUE(saved->GetPlayerSetting(PLAYER_SETTINGS_HAS_IMPORTED_OLD_SAVE_DATA));
}

TEST_F(PreviousSaveDataTest, SelectedOldCharacterIsGivenAndEquipped)
{
    // The index is the old numbering, where 4 is Dudazez; the same number has another meaning in
    // eRunner. The last expectation checks that the player record gets the new number and not the
    // 4.
    Old().m_CharacterUnlocked[4] = true;
    Old().m_SelectedCharacter = 4;
    Boot();
    EXPECT_EQ(ImportGifts(),
              (std::vector<std::string>{"Character_Dudazez Giving Previous SaveData Character"}));
    EXPECT_EQ(Balance("Character_Dudazez"), 1);
    EXPECT_TRUE(m_Store->IsEquipped(S("Character_Dudazez")));
    EXPECT_EQ(Player()->GetEquippedCharacter(), Dudazez);
}

// An outfit brings its entry's main character first, unequipped; the outfit is equipped only when
// it was the selected one, and the record's character follows the old selection.
TEST_F(PreviousSaveDataTest, AnOutfitGivesItsMainCharacterFirst)
{
    Old().m_CharacterUnlocked[9] = true; // RizozeRadiriz_catsuit
    Old().m_CharacterUnlocked[3] = true; // Brisko_Tacticalturtleneck
    Old().m_SelectedCharacter = 9;
    Boot();
    // Gifts follow the old index, so 3 comes before 9 whatever the order of the assignments above.
    // Each of the two outfits is preceded by its main character, which makes four gifts from two
    // unlocked entries.
    EXPECT_EQ(ImportGifts(),
              (std::vector<std::string>{
                  "Character_Brisko Previous SaveData unlocks an outfit. Ensuring main is unlocked.",
                  "Character_Spy_Gear_Brisko Giving Previous SaveData Character",
                  "Character_Rizoze_Radiriz Previous SaveData unlocks an outfit. Ensuring main is unlocked.",
                  "Character_Catgirl_Radiriz Giving Previous SaveData Character"}));
    // A main character given only to go with an outfit must not displace the selected outfit, so
    // the equipped state is checked on both.
    EXPECT_FALSE(m_Store->IsEquipped(S("Character_Rizoze_Radiriz")));
    EXPECT_TRUE(m_Store->IsEquipped(S("Character_Catgirl_Radiriz")));
    EXPECT_EQ(Player()->GetEquippedCharacter(), RizozeRadiriz_catsuit);
}

// The gem doubler is not in the catalogue: it reads as not owned and is not given, and the rest of
// the import goes on.
TEST_F(PreviousSaveDataTest, TheGemDoublerMissingFromTheCatalogueIsSkipped)
{
    Old().m_SaveFlags = 262144; // the old doubler flag
    // This level comes into play as the proof that the import went on: a good missing from the
    // catalogue must not stop the jetpack from reaching level 2.
    Old().m_PersistentUpgradeLevels[1] = 2;
    Boot();
    EXPECT_TRUE(Player()->GetPlayerSetting(PLAYER_SETTINGS_DOUBLE_GEMS));
    // The jetpack upgrade may appear in the full gift log, but ImportGifts leaves out ids
    // beginning with "Upgrade_", so the list is empty when the doubler was not given.
    EXPECT_EQ(ImportGifts(), std::vector<std::string>{});
    EXPECT_EQ(Level("Upgrade_Jetpack"), 2);
    EXPECT_TRUE(Player()->GetPlayerSetting(PLAYER_SETTINGS_HAS_IMPORTED_OLD_SAVE_DATA));
}

TEST_F(PreviousSaveDataTest, UpgradeLevelsGoToTheirChains)
{
    // The old levels stand in the order cloak, jetpack, magnet, slow motion. The four values
    // differ, so two chains mixed up would show.
    const uint32_t levels[] = {1, 3, 2, 4};
    for (int i = 0; i < 4; ++i)
        Old().m_PersistentUpgradeLevels[i] = static_cast<int32_t>(levels[i]);
    Boot();
    EXPECT_EQ(Level("Upgrade_Cloak"), 1);
    EXPECT_EQ(Level("Upgrade_Jetpack"), 3);
    EXPECT_EQ(Level("Upgrade_Magnet"), 2);
    EXPECT_EQ(Level("Upgrade_Slowmo"), 4);
}

// With the flag set the boot is still counted and the runs since boot cleared; nothing is read.
TEST_F(PreviousSaveDataTest, WithTheFlagSetTheBootIsCountedAndNothingIsRead)
{
    Player()->SetPlayerSetting(PLAYER_SETTINGS_HAS_IMPORTED_OLD_SAVE_DATA, true);
    // Starting values other than zero tell counting from setting: 4 must become 5 in each period,
    // and the 7 runs must go back to 0.
    m_Stats->SetStatAllPeriods(INTSTAT_GAME_BOOTED, 4);
    m_Stats->SetStatAllPeriods(INTSTAT_RUNS_SINCE_BOOT, 7);
    Old().m_SaveFlags = 2048;
    // A flag and some currency are waiting in the old record, so the empty gift list and the
    // unchanged 100 show that the record was passed over, not that it was empty.
    Old().m_Currency = 100;
    Boot();
    for (int period = 0; period < STATPERIOD_COUNT; ++period)
    {
        EXPECT_EQ(m_Stats->GetIntStat(INTSTAT_GAME_BOOTED, static_cast<eStatPeriod>(period)), 5) << period;
        EXPECT_EQ(m_Stats->GetIntStat(INTSTAT_RUNS_SINCE_BOOT, static_cast<eStatPeriod>(period)), 0)
            << period;
    }
    EXPECT_EQ(ImportGifts(), std::vector<std::string>{});
    EXPECT_FALSE(Player()->GetPlayerSetting(PLAYER_SETTINGS_PURCHASED_GOLDEN_GUN));
    EXPECT_EQ(Old().m_Currency, 100u) << "the old records are left alone";
}

// Without an import component the start-up step still marks the import done and saves, deleting
// nothing.
TEST_F(PreviousSaveDataTest, WithoutTheImportComponentTheFlagIsStillSet)
{
    Old().m_Currency = 100;
    Boot(false);
    EXPECT_TRUE(Player()->GetPlayerSetting(PLAYER_SETTINGS_HAS_IMPORTED_OLD_SAVE_DATA));
    EXPECT_EQ(ImportGifts(), std::vector<std::string>{});
    // Here the record keeps its 100, unlike after a refusal, where the import component was
    // present and the old data was deleted.
    EXPECT_EQ(Old().m_Currency, 100u);
    // The file shows that the mark was also saved and does not live only in memory.
    EXPECT_TRUE(std::filesystem::exists(Documents() + "/qvsvg01_player.qvg"));
}

// The boot is counted only once the store has ended its sync and 3 seconds have passed before the
// import.
TEST_F(PreviousSaveDataTest, TheBootWaitsForTheStoresSync)
{
    // The hold is set before the manager exists, so its start-up meets a store in its sync from
    // the first frame. Boot is not used because the sync has to end between two stretches of
    // frames.
    m_Store->SetWaitingForKestroToSyncState(true);
    Old().m_Currency = 10;
    Make<cImportPreviousSaveData>("Import");
    cSaveDataManager* manager = Make<cSaveDataManager>("Saves");
    auto* components = static_cast<Managed::Array<cSaveDataComponent*>*>(
        Managed::ArrayNew(Managed::ClassOf<cSaveDataComponent>(), 1));
    (*components)[0] = m_Player;
    manager->m_SaveDataComponents = components;
    manager->m_RegistrationComplete = true;
    Step(240);
    // 240 frames are longer than the import's 3 seconds, yet no boot is counted: the waiting time
    // does not begin while the sync lasts.
    EXPECT_EQ(m_Stats->GetIntStat(INTSTAT_GAME_BOOTED, STATPERIOD_ALL_TIME), 0);
    m_Store->SetWaitingForKestroToSyncState(false);
    // 120 frames are 2 seconds, enough for the boot to be counted but short of the import's 180.
    // This separates the two steps; a longer stretch would let both happen and hide their order.
    Step(120); // the store's wait after its sync, then under 3 seconds
    EXPECT_EQ(m_Stats->GetIntStat(INTSTAT_GAME_BOOTED, STATPERIOD_ALL_TIME), 1);
    EXPECT_FALSE(Player()->GetPlayerSetting(PLAYER_SETTINGS_HAS_IMPORTED_OLD_SAVE_DATA));
    Step(200);
    EXPECT_TRUE(Player()->GetPlayerSetting(PLAYER_SETTINGS_HAS_IMPORTED_OLD_SAVE_DATA));
    EXPECT_EQ(ImportGifts(), (std::vector<std::string>{"currency_gems 10 Gems from previous save data"}));
}

TEST_F(PreviousSaveDataTest, OldCharacterNumberingMapsToRunners)
{
    // The position is the old character number and the value the runner it becomes: old 4 is
    // Dudazez and old 9 is RizozeRadiriz_catsuit.
    const eRunner expected[] = {Brisko,
                                Brisko_Tuxedo,
                                Brisko_Groovy,
                                Brisko_Tacticalturtleneck,
                                Dudazez,
                                VerAvur,
                                RizozeRadiriz_flying,
                                RizozeRadiriz,
                                DrRovararEriver,
                                RizozeRadiriz_catsuit,
                                VeziziruZazeza,
                                RizozeRadiriz_groovy,
                                VorOzaza,
                                RizozeRadiriz_gold,
                                Brisko_Gold,
                                RizozeRadiriz_swimsuit};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(cImportPreviousSaveData::convertCharacterIndex(i), expected[i]) << i;
    // Numbers just outside the sixteen, on either side, fall back to Brisko, so a bad old number
    // still names a runner.
    EXPECT_EQ(cImportPreviousSaveData::convertCharacterIndex(16), Brisko);
    EXPECT_EQ(cImportPreviousSaveData::convertCharacterIndex(-1), Brisko);
    // Here the position is a bit of the downloaded "charunlock" and the value an old character
    // number, which then goes through the table above. Bit 2 gives 5, which is VerAvur, and bit 9
    // gives 6, which is RizozeRadiriz_flying. Position 17 gives 0.
    const int positions[] = {0, 7, 5, 4, 2, 11, 1, 9, 3, 6, 14, 13, 8, 10, 12, 15, 16, 0};
    for (int p = 0; p < 18; ++p)
        EXPECT_EQ(cDownloadPreviousSaveData::GetOldSaveFlags(p), positions[p]) << p;
    // An outfit answers with a slot of the scroll order filled in by SetUp, and a runner without
    // one answers -1, so callers must check before using the result as an index.
    EXPECT_EQ(m_Characters->GetScrollIndex(Brisko_Tuxedo), 4);
    EXPECT_EQ(m_Characters->GetScrollIndex(VerAvur_Wrestler), 2);
    EXPECT_EQ(m_Characters->GetScrollIndex(Brisko_Swimsuit), -1);
    EXPECT_TRUE(m_Characters->IsAMainCharacter(VorOzaza));
    EXPECT_FALSE(m_Characters->IsAMainCharacter(Dudazez_Formal));
}

// ---- the database road

namespace
{
// Downloaded values are held as objects, so numbers have to be boxed. Boxing copies the number,
// which matters because the parameter whose address is passed ends with this function.
Managed::ObjectHeader* ImportBoxInt(int32_t value)
{
    return Managed::Box(Managed::Corlib().m_Int32, &value);
}
// Lets a test send a count as a double, since the same entry may come as either kind of number.
Managed::ObjectHeader* ImportBoxDouble(double value)
{
    return Managed::Box(Managed::Corlib().m_Double, &value);
}
Managed::ListObject* ImportList(std::initializer_list<Managed::ObjectHeader*> values)
{
    // The 4 is room to begin with, not a length: the short-list test adds three values and needs
    // the list to count as three.
    Managed::ListObject* list =
        Managed::ListNew(Managed::ClassOf<Managed::List<Managed::ObjectHeader*>>(), 4);
    for (Managed::ObjectHeader* value : values)
        Managed::ListAdd(list, &value);
    return list;
}
} // namespace

// No test here makes a save-data manager, so the local road does not run and the gifts seen come
// from the raised event alone.
class PreviousDatabaseDataTest : public PreviousSaveDataTest
{
protected:
    void SetUp() override
    {
        PreviousSaveDataTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function. Without this check the
        // set-up would go on with members that may still be null.
        if (HasFatalFailure())
            return;
        m_Download = Make<cDownloadPreviousSaveData>("Download");
        Step(); // its Start listens
    }

    // The values may be dictionaries, lists, boxed numbers or managed strings, so the calls nest
    // into the shape of a download. A string where a number belongs serves as the wrong-type
    // input.
    static Managed::DictionaryObject*
    Dictionary(std::initializer_list<std::pair<const char*, Managed::ObjectHeader*>> entries)
    {
        Managed::DictionaryObject* dictionary = Managed::DictionaryNew();
        for (const auto& [key, value] : entries)
            Managed::DictionarySet(dictionary, S(key), value);
        return dictionary;
    }

    // The client's event, then the 6 seconds and a little more.
    void Download(Managed::DictionaryObject* data)
    {
        cQVDatabaseController::OnDatabaseDownloadLegacyData.Raise(data);
        // 380 frames are about 6.3 seconds, 20 frames past the 360 of the wait.
        Step(380);
    }

    // The default of -1 tells a key that was not written from a stored number, so the tests can
    // tell no conversion from a first one.
    static int Converted() { return OrvexEngine::PlayerPrefs::GetInt(S("data_hasconverted"), -1); }

    cDownloadPreviousSaveData* m_Download = nullptr;
};

// "fixup" keeps the currency out whatever the amounts; characters and upgrades are given, the
// characters never equipped.
TEST_F(PreviousDatabaseDataTest, FixupGivesCharactersAndUpgradesButNoCurrency)
{
    const int gems = Balance("currency_gems");
    // bit 2 is old character 5, VerAvur; bit 9 old 6, RizozeRadiriz_flying
    Download(Dictionary(
        {{"fixup", ImportBoxInt(1)},
         {"purchase_data", Dictionary({{"coins", ImportBoxInt(90000000)}, {"gems", ImportBoxInt(500)}})},
         {"progress", Dictionary({{"charunlock", ImportBoxInt((1 << 2) | (1 << 9))},
                                  {"upgrades", ImportList({ImportBoxInt(1), ImportBoxInt(2), ImportBoxInt(3),
                                                           ImportBoxInt(4)})}})}}));
    // The 90000000 coins lie above the bound that refuses a download in the next test, yet the
    // characters and levels below are given. With "fixup" the currency is left out and its size
    // does not block the rest.
    EXPECT_EQ(Balance("currency_gems"), gems);
    // Gifts follow the bits from low to high, and an outfit brings its main character first, as on
    // the local road. VerAvur is a main character and comes alone.
    EXPECT_EQ(ImportGifts(),
              (std::vector<std::string>{
                  "Character_Veravur Giving Previous SaveData Character",
                  "Character_Rizoze_Radiriz Previous SaveData unlocks an outfit. Ensuring main is unlocked.",
                  "Character_Aviator_Radiriz Giving Previous SaveData Character"}));
    EXPECT_FALSE(m_Store->IsEquipped(S("Character_Veravur")));
    EXPECT_FALSE(m_Store->IsEquipped(S("Character_Aviator_Radiriz")));
    EXPECT_EQ(Level("Upgrade_Cloak"), 1);
    EXPECT_EQ(Level("Upgrade_Jetpack"), 2);
    EXPECT_EQ(Level("Upgrade_Magnet"), 3);
    EXPECT_EQ(Level("Upgrade_Slowmo"), 4);
    EXPECT_EQ(Converted(), 1);
}

TEST_F(PreviousDatabaseDataTest, CurrencyIsGivenWhenAboveTheBalanceAndTheBoundRefusesEverything)
{
    // The names cross over: downloaded "coins" become currency_gems and downloaded "gems" become
    // currency_microfilms. The coins are sent as a double and must be taken like the whole number
    // beside them.
    Download(Dictionary(
        {{"purchase_data", Dictionary({{"coins", ImportBoxDouble(1000.0)}, {"gems", ImportBoxInt(20)}})}}));
    EXPECT_EQ(ImportGifts(), (std::vector<std::string>{"currency_gems 1000 From Previous FB Data",
                                                       "currency_microfilms 20 From Previous FB Data"}));
    AllImportGifts().clear();
    // The coins are exactly at the bound. The character bit and four valid levels come with them,
    // so that the empty gift list and jetpack level 0 show the whole download was refused.
    Download(Dictionary(
        {{"purchase_data", Dictionary({{"coins", ImportBoxInt(80000000)}, {"gems", ImportBoxInt(20000)}})},
         {"progress", Dictionary({{"charunlock", ImportBoxInt(1 << 2)},
                                  {"upgrades", ImportList({ImportBoxInt(5), ImportBoxInt(5), ImportBoxInt(5),
                                                           ImportBoxInt(5)})}})}}));
    EXPECT_EQ(ImportGifts(), std::vector<std::string>{});
    EXPECT_EQ(Level("Upgrade_Jetpack"), 0);
    // Neither download counts as converted: the first had no "charunlock" and the second was
    // refused.
    EXPECT_EQ(Converted(), -1);
}

// Three upgrade numbers change nothing, yet with "charunlock" the download counts as converted;
// a value that is not a number is skipped like an absent one.
TEST_F(PreviousDatabaseDataTest, ShortUpgradeListStillCountsTheConversion)
{
    // Builds a new dictionary at each call, so the two downloads share no objects. The 0 in
    // "charunlock" unlocks nobody; its presence is what matters for the count.
    auto progress = []
    {
        return Dictionary(
            {{"progress",
              Dictionary({{"charunlock", ImportBoxInt(0)},
                          {"upgrades", ImportList({ImportBoxInt(3), ImportBoxInt(3), ImportBoxInt(3)})}})}});
    };
    Download(progress());
    EXPECT_EQ(Level("Upgrade_Cloak"), 0);
    EXPECT_EQ(Level("Upgrade_Jetpack"), 0);
    EXPECT_EQ(Converted(), 1);
    Download(progress());
    // The stored number is a counter and not a yes-or-no mark: the same download again takes it
    // from 1 to 2.
    EXPECT_EQ(Converted(), 2);
    // Four entries make this list long enough to be read, so the "x" costs only the cloak its
    // level while the jetpack still gets 2.
    Download(Dictionary(
        {{"purchase_data", Dictionary({{"coins", S("lots")}})},
         {"progress", Dictionary({{"charunlock", S("all")},
                                  {"upgrades", ImportList({S("x"), ImportBoxInt(2), ImportBoxInt(2),
                                                           ImportBoxInt(2)})}})}}));
    EXPECT_EQ(ImportGifts(), std::vector<std::string>{});
    EXPECT_EQ(Level("Upgrade_Cloak"), 0) << "its entry was not a number";
    EXPECT_EQ(Level("Upgrade_Jetpack"), 2);
    EXPECT_EQ(Converted(), 2) << "a \"charunlock\" that is no number counts as absent";
}

TEST_F(PreviousDatabaseDataTest, ALowerDownloadedLevelChangesNothing)
{
    m_Store->UpgradeVirtualGoodToLevel(S("Upgrade_Jetpack"), 3, true, S("test"));
    // The later check for level 3 would mean nothing had this upgrade not worked, so the test
    // stops here if it did not.
    ASSERT_EQ(Level("Upgrade_Jetpack"), 3);
    AllImportGifts().clear();
    // Both directions are tried in one list: the jetpack's 2 is below the 3 it has and must be
    // ignored, while slow motion rises from 0 to 1.
    Download(Dictionary(
        {{"progress", Dictionary({{"upgrades", ImportList({ImportBoxInt(0), ImportBoxInt(2), ImportBoxInt(0),
                                                           ImportBoxInt(1)})}})}}));
    EXPECT_EQ(Level("Upgrade_Jetpack"), 3);
    EXPECT_EQ(Level("Upgrade_Slowmo"), 1);
    EXPECT_EQ(Converted(), -1);
}

TEST_F(PreviousDatabaseDataTest, NothingHappensBeforeSixSecondsOrWithoutADictionary)
{
    // The null event comes first on purpose: it must be ignored without keeping the proper event
    // after it from being handled.
    cQVDatabaseController::OnDatabaseDownloadLegacyData.Raise(nullptr);
    cQVDatabaseController::OnDatabaseDownloadLegacyData.Raise(
        Dictionary({{"purchase_data", Dictionary({{"coins", ImportBoxInt(700)}})}}));
    // 340 frames are about 5.7 seconds, still inside the wait; 40 more make 380 and pass it. The
    // single gift afterwards shows that the null event brought nothing of its own.
    Step(340);
    EXPECT_EQ(ImportGifts(), std::vector<std::string>{});
    Step(40);
    EXPECT_EQ(ImportGifts(), (std::vector<std::string>{"currency_gems 700 From Previous FB Data"}));
}

// A failure half-way (here a second player-class record whose settings table is too short) is
// logged and the import still counts as done, so a later start never gives the refunds again.
TEST_F(PreviousSaveDataTest, AFailureHalfWayIsLoggedAndTheImportIsNotTriedAgain)
{
    Old().m_SaveFlags = 2048;
    Old().m_Currency = 300;
    auto* broken = static_cast<cSaveDataComponent_Player*>(
        Managed::ObjectNewConstructed(Managed::ClassOf<cSaveDataComponent_Player>()));
    m_Handles.push_back(Managed::GCHandleNew(broken));
    // Awake is not called on this component as it is on the fixture's player; the test hands it a
    // record directly.
    broken->m_SaveKey = S("broken");
    cSaveDataPlayer* record = cSaveDataPlayer::New();
    // Three entries are fewer than the import needs, so handling this record fails while the
    // import is under way.
    record->m_PlayerSettings =
        static_cast<Managed::Array<bool>*>(Managed::ArrayNew(Managed::Corlib().m_Boolean, 3));
    broken->m_SaveData = record;
    m_Import = Make<cImportPreviousSaveData>("Import");
    cSaveDataManager* manager = Make<cSaveDataManager>("Saves");
    // The broken record stands before the real one, so the failure comes before a refund is given;
    // that is why the gift list below is empty although a flag and 300 coins were waiting.
    auto* components = static_cast<Managed::Array<cSaveDataComponent*>*>(
        Managed::ArrayNew(Managed::ClassOf<cSaveDataComponent>(), 2));
    (*components)[0] = broken;
    (*components)[1] = m_Player;
    manager->m_SaveDataComponents = components;
    manager->m_RegistrationComplete = true;
    Step(240);
    Settle();
    // The matching lines are counted, not just looked for, so a failure logged again by a repeated
    // attempt would be noticed.
    int failures = 0;
    for (const StoreKitScriptTests::LoggedLine& line : Lines())
        failures +=
            line.m_Text.find("The previous save data was not imported whole") != std::string::npos ? 1 : 0;
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(ImportGifts(), std::vector<std::string>{});
    // The mark must reach the intact player record despite the failure in the other one, since it
    // is what stops the next start.
    EXPECT_TRUE(Player()->GetPlayerSetting(PLAYER_SETTINGS_HAS_IMPORTED_OLD_SAVE_DATA));
    EXPECT_EQ(Old().m_Currency, 0u) << "the old records are deleted all the same";
    // the import started again finds it done
    Old().m_Currency = 300;
    // The old record holds 300 again, so a second import would show as a gift. Only the mark keeps
    // it out.
    manager->StartImportSaveData();
    Step(240);
    Settle();
    EXPECT_EQ(ImportGifts(), std::vector<std::string>{});
    // Both starts are counted as boots, the failed one and the one that found the import done, so
    // counting does not depend on how the import ends.
    EXPECT_EQ(m_Stats->GetIntStat(INTSTAT_GAME_BOOTED, STATPERIOD_ALL_TIME), 2);
}
