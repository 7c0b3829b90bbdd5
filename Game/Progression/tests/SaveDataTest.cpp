// Save data as the game uses it: the player and statistics records, the save-data manager over a
// temporary documents folder (files, keys, broken files, failed writes) and the database sync
// through the least database client's events. Components are made in code, without game objects.

#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataAchievements.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Progression/SaveDataManager.h"
#include "Game/Progression/SaveDataMissions.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Progression/SaveDataStats.h"
#include "Game/Run/Boost.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/Tweakables.h"
#include "Game/Services/RemoteDataManager.h"
#include "Game/Social/SocialPlayerManager.h"
#include "Game/Social/QVDatabaseController.h"

#include "Platform/ManagedRuntime/Base64.h"
#include "Platform/ManagedRuntime/BinaryFormatter.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/DateTime.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Files/PlayerFolders.h"
#include "Runtime/PlatformServices/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// The hook below is a plain function with no fixture to write to, so the messages go into one list
// that outlives the tests. SetUp empties it, and a test that wants to count only its later
// messages empties it again.
std::vector<std::string>& SaveLog()
{
    static std::vector<std::string> lines;
    return lines;
}
// Keeps the first argument and drops the rest, so no message is sorted out by kind. An empty list
// therefore means that nothing at all was reported through the hook.
void RecordSaveLog(const std::string& message, std::string&, std::string&, int, std::string&, int*, int, int)
{
    SaveLog().push_back(message);
}
// Counts messages, not hits: a message that holds the part twice adds 1. The match is by
// substring, so a short part also counts longer messages that contain it, and the parts used by
// the tests must be specific enough for the count they expect.
int CountLines(const std::string& part)
{
    int n = 0;
    for (const std::string& line : SaveLog())
        n += line.find(part) != std::string::npos ? 1 : 0;
    return n;
}

Managed::StringObject* S(const char* text)
{
    return Managed::StringNew(text);
}

// Reads in binary and through raw buffer iterators, so no byte is skipped or translated. A file
// that cannot be opened gives an empty vector instead of a failure, so a comparison with known
// bytes also shows that the file is there.
std::vector<uint8_t> ReadBytes(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Counts of the manager's two events. They stand at namespace scope because the handlers added in
// SetUp capture nothing; SetUp sets both back to 0.
int g_Saved = 0;
int g_Loaded = 0;

// One temporary documents folder, a manager with a player and a statistics component, and the
// handles that keep them alive.
class SaveDataTest : public testing::Test
{
protected:
    // Builds the state in a fixed order: log hook, folder root, file-system registry, documents
    // path, empty statics and events, then the manager and its two components. The manager is
    // woken but neither started nor given components, so each test chooses when Register, Start or
    // a load happens.
    void SetUp() override
    {
        SaveLog().clear();
        SetLogMessageHook(&RecordSaveLog);
        // mkdtemp writes the unique ending into this buffer, so it has to be a writable array and
        // not a pointer to a literal. Each test gets a folder of its own and finds no files of
        // another test in it.
        char pattern[] = "/tmp/orvex-saves-XXXXXX";
        m_Root = mkdtemp(pattern);
        SetPlatformFolderRoot(m_Root.string());
        // the folder functions look through the file-system registry
        CreateFileSystemRegistry();
        m_Documents = GetPersistentDataPath();
        ASSERT_FALSE(m_Documents.empty());
        // These statics outlast a test. The manager's place must be free before Awake below,
        // because a manager that finds another instance there leaves it in place and m_Manager
        // would not become the instance.
        cSaveDataManager::m_Instance = nullptr;
        cSaveDataComponent_Player::s_Instance = nullptr;
        cSaveDataComponent_Stats::s_Instance = nullptr;
        cSaveDataManager::OnGameDataSaved.Clear();
        cSaveDataManager::OnGameDataLoaded.Clear();
        g_Saved = g_Loaded = 0;
        // Added after the Clear calls, so one raise adds exactly 1 to its counter.
        cSaveDataManager::OnGameDataSaved.Add(nullptr, [](Managed::ObjectHeader*) { ++g_Saved; });
        cSaveDataManager::OnGameDataLoaded.Add(nullptr, [](Managed::ObjectHeader*) { ++g_Loaded; });
        m_Manager = New<cSaveDataManager>();
        m_Manager->Awake();
        m_Player = MakePlayer("player");
        m_Stats = MakeStats("stats");
    }
    // Undoes what SetUp and the tests put into process-wide state. The statics and events go
    // first, while the objects they refer to still have their handles; then the handles are freed,
    // and the folder is removed last with everything the test wrote.
    void TearDown() override
    {
        SetLogMessageHook(nullptr);
        cSaveDataManager::OnGameDataSaved.Clear();
        cSaveDataManager::OnGameDataLoaded.Clear();
        // Components can be listening to these events after their Start. Without the clearing, a
        // raise in a later test would reach a component of this one.
        cQVDatabaseController::OnDatabaseUploadGameData.Clear();
        cQVDatabaseController::OnDatabaseDownloadGameData.Clear();
        cSaveDataManager::m_Instance = nullptr;
        cSaveDataComponent_Player::s_Instance = nullptr;
        cSaveDataComponent_Stats::s_Instance = nullptr;
        cQVDatabaseController::s_Instance = nullptr;
        cGameManager::s_Instance = nullptr;
        cSocialPlayerManager::s_Instance = nullptr;
        cRemoteDataManager::s_Instance = nullptr;
        cRemoteData::OnRemoteDataProcessed.Clear();
        for (Managed::GCHandle handle : m_Handles)
            Managed::GCHandleFree(handle);
        DestroyFileSystemRegistry();
        fs::remove_all(m_Root);
    }

    // Constructs a managed object and takes a handle on it at once, which keeps it alive for the
    // collector until TearDown. The tests can therefore hold plain pointers to components they
    // have already taken out of the manager.
    template <typename T>
    T* New()
    {
        T* object = static_cast<T*>(Managed::ObjectNewConstructed(Managed::ClassOf<T>()));
        m_Handles.push_back(Managed::GCHandleNew(object));
        return object;
    }

    // Sets the keys and sync choices before Awake, as a scene's stored values would be, and then
    // wakes the component. A test may call it several times: each call gives a new component with
    // a fresh record, while the earlier one stays alive and keeps its own record for comparison.
    cSaveDataComponent_Player* MakePlayer(const char* key)
    {
        auto* player = New<cSaveDataComponent_Player>();
        player->m_SaveKey = key != nullptr ? S(key) : nullptr;
        player->m_DBSyncKey = S("player");
        player->m_DataSyncType = SERIALIZE_WHOLE_CLASS;
        player->m_DataSyncReceivedAction = REPLACE_DATA_WHEN_REQUESTED;
        // Frees the place that an earlier player component took, so the new one can take it in
        // Awake.
        cSaveDataComponent_Player::s_Instance = nullptr;
        player->Awake();
        return player;
    }
    // The statistics counterpart of MakePlayer. Its sync type selects the data by hand, so an
    // upload holds a list of values and not the whole record as one text.
    cSaveDataComponent_Stats* MakeStats(const char* key)
    {
        auto* stats = New<cSaveDataComponent_Stats>();
        stats->m_SaveKey = S(key);
        stats->m_DBSyncKey = S("stats");
        stats->m_DataSyncType = MANUALLY_SELECT_DATA;
        cSaveDataComponent_Stats::s_Instance = nullptr;
        stats->Awake();
        return stats;
    }
    // Does the manager's registration by hand, since there is no game object to find components
    // on. The array keeps the order given, which some tests use to put a failing component before
    // a good one, and it replaces the earlier array, so components registered before are no longer
    // loaded or saved.
    void Register(std::initializer_list<cSaveDataComponent*> components)
    {
        auto* array = static_cast<Managed::Array<cSaveDataComponent*>*>(
            Managed::ArrayNew(Managed::ClassOf<cSaveDataComponent>(), static_cast<int>(components.size())));
        int i = 0;
        for (cSaveDataComponent* component : components)
            (*array)[i++] = component;
        m_Manager->m_SaveDataComponents = array;
        // From here on, a record read through GetSaveData can set off the first load, so tests
        // that prepare files through a component do so before they register.
        m_Manager->m_RegistrationComplete = true;
    }
    fs::path File(const char* name) const { return fs::path(m_Documents) / name; }
    // Serializes a record so that two of them can be compared in full, arrays included, by their
    // bytes. The check inside is an EXPECT because an ASSERT cannot be used in a function that
    // returns a value.
    std::vector<uint8_t> Bytes(cSaveData* record)
    {
        std::vector<uint8_t> out;
        EXPECT_TRUE(Managed::BinaryFormatterSerialize(record, out));
        return out;
    }

    fs::path m_Root;
    std::string m_Documents;
    cSaveDataManager* m_Manager = nullptr;
    cSaveDataComponent_Player* m_Player = nullptr;
    cSaveDataComponent_Stats* m_Stats = nullptr;
    std::vector<Managed::GCHandle> m_Handles;
};
} // namespace

// ---- player record

TEST_F(SaveDataTest, FreshPlayerRecordHasItsDefaults)
{
    cSaveDataPlayer* player = m_Player->GetSaveData();
    EXPECT_EQ(player->GetScoreMultiplier(false), 1.0f);
    EXPECT_EQ(player->GetDailyChallengeWordIndex(), -1);
    EXPECT_FALSE(player->GetCharacterSeen(BriskoJr));
    EXPECT_TRUE(player->GetCharacterSeen(Brisko));
    // An index without a named runner here is still answered with false; the bounds test below
    // uses -1 and 50 for the indices that raise.
    EXPECT_FALSE(player->GetCharacterSeen(static_cast<eRunner>(28)));
    for (int setting = 0; setting < PLAYER_SETTINGS_COUNT; ++setting)
        EXPECT_FALSE(player->GetPlayerSetting(static_cast<ePlayerSettings>(setting)));
}

TEST_F(SaveDataTest, PlayerRulesKeepTheirBounds)
{
    cSaveDataPlayer* player = m_Player->GetSaveData();
    player->SetHighscore(100);
    player->SetHighscore(50);
    EXPECT_EQ(player->m_Highscore, 100);

    // The setter drops this index without raising. The array is read directly as well, because the
    // getter alone could answer false for an index it refuses while the slot had been written.
    player->SetPlayerSetting(static_cast<ePlayerSettings>(23), true);
    EXPECT_FALSE((*player->m_PlayerSettings)[23]);
    EXPECT_FALSE(player->GetPlayerSetting(static_cast<ePlayerSettings>(23)));

    // Four runs are not enough and the fifth makes the button available; pressing it takes the
    // button away again.
    for (int i = 0; i < 4; ++i)
        player->IncrementSocialButtonRunCounter();
    EXPECT_FALSE(player->CanShowSocialButton());
    player->IncrementSocialButtonRunCounter();
    EXPECT_TRUE(player->CanShowSocialButton());
    player->PressedTwitterSocialButton();
    EXPECT_FALSE(player->CanShowSocialButton());

    // a caller's error raises instead of writing outside the table
    EXPECT_THROW(player->SetCharacterSeen(static_cast<eRunner>(50)), Managed::ManagedException);
    EXPECT_THROW(player->GetCharacterSeen(static_cast<eRunner>(-1)), Managed::ManagedException);
}

// The multiplier is 1 + 0.5 + 0.25 = 1.75, and a running multiplier boost doubles the whole of it
// to 3.5, not just the part above 1, which would give 2.5. All these values are exact in binary,
// so comparing floats with EXPECT_EQ holds.
TEST_F(SaveDataTest, ScoreMultiplierDoublesItsBonusWhileTheMultiplierBoostRuns)
{
    cSaveDataPlayer* player = m_Player->GetSaveData();
    player->SetTemporaryScoreMultiplier(0.5f);
    player->SetPerkScoreMultiplier(0.25f);
    EXPECT_EQ(player->GetScoreMultiplier(true), 1.75f);
    // The record finds the running boost through the game manager's instance, so the chain of
    // manager, boosts manager and active boost is built first. The check above ran without a game
    // manager and gave the plain total.
    auto* game = New<cGameManager>();
    game->m_BoostsManager = New<cBoostsManager>();
    auto* gadget = New<cBoost>();
    gadget->m_BoostType = BOOST_MULTIPLIER;
    game->m_BoostsManager->m_ActiveBoost = gadget;
    cGameManager::s_Instance = game;
    EXPECT_EQ(player->GetScoreMultiplier(true), 3.5f);
    // With false the answer stays 1: neither the two bonuses nor the running boost counts.
    EXPECT_EQ(player->GetScoreMultiplier(false), 1.0f);
    gadget->m_BoostType = BOOST_MAGNET;
    EXPECT_EQ(player->GetScoreMultiplier(true), 1.75f);
}

namespace
{
// 2026-03-10 16:30:15 UTC: 18:30:15 in the zone two hours east of UTC.
int64_t FixedNow()
{
    // Ticks count from the date-time epoch of the managed runtime, hence the added Unix epoch. The
    // seconds are widened first because the product, about 1.77e16 at ten million ticks a second,
    // is far beyond 32 bits.
    return Managed::DateTime::kUnixEpochTicks + int64_t(1773160215) * Managed::DateTime::kTicksPerSecond;
}
} // namespace

TEST_F(SaveDataTest, DailyStampsAreTheLastAndTheComingLocalMidnight)
{
    // getenv's pointer may not survive the setenv below, so the value is copied while it is still
    // valid; the pointer itself is later used just to tell whether the variable was set.
    const char* old = std::getenv("TZ");
    const std::string saved = old != nullptr ? old : "";
    // In this notation the sign is reversed: XYZ-2 is a zone two hours ahead of UTC. tzset makes
    // the C library take up the change, here and again after the old value is back.
    setenv("TZ", "XYZ-2", 1);
    tzset();
    Managed::SetUtcNowTicksHook(&FixedNow);
    cSaveDataPlayer* player = m_Player->GetSaveData();
    player->UpdateDailyChallengeTimeStamp();
    player->UpdateDailyPlayTimeStamp();
    // The clock and the zone are put back before the first check, so a failing check cannot leave
    // them changed for other tests. The stamps are already stored in the record by then.
    Managed::SetUtcNowTicksHook(nullptr);
    if (old != nullptr)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    // local midnight 2026-03-10 00:00 (+2) is 2026-03-09 22:00 UTC
    EXPECT_EQ(player->GetDailyChallengeTimeStamp(), 1773160215.0 - (18 * 3600 + 30 * 60 + 15));
    // With the fixed time, 18:30:15 is 66615 seconds after local midnight, so the challenge stamp
    // is 1773160215 - 66615 = 1773093600. The play stamp is the next midnight, 86400 seconds
    // later, 1773180000.
    EXPECT_EQ(player->GetDailyPlayTimeStamp(), player->GetDailyChallengeTimeStamp() + 86400.0);
}

TEST_F(SaveDataTest, MissingLettersAnswerFalseAndAreMadeAgain)
{
    cSaveDataPlayer* player = m_Player->GetSaveData();
    player->m_bDailyChallengeLettersCollected = nullptr;
    // The read itself replaces the missing array with ten unset letters, so the caller gets false
    // and later calls have an array to work on.
    EXPECT_FALSE(player->IsDailyChallengeLetterCollected(0));
    ASSERT_NE(player->m_bDailyChallengeLettersCollected, nullptr);
    EXPECT_EQ(player->m_bDailyChallengeLettersCollected->m_Length, 10);
    player->SetDailyChallengeLetterCollected(3);
    // Index 10 is one past the last of the ten letters and is ignored, with no exception.
    player->SetDailyChallengeLetterCollected(10);
    EXPECT_TRUE(player->IsDailyChallengeLetterCollected(3));
    // The argument is how many letters the word has. With 4, letters 0 to 2 are still missing
    // though 3 is set; with 0 nothing can be missing, so the answer is true.
    EXPECT_FALSE(player->IsAllDailyChallengeLettersCollected(4));
    EXPECT_TRUE(player->IsAllDailyChallengeLettersCollected(0));
}

// ---- statistics

TEST_F(SaveDataTest, StatisticsCountPerPeriod)
{
    // One jump in the current game is also counted for the missions, but the all-time value stays
    // 0.
    m_Stats->IncrementStat(INTSTAT_JUMP, STATPERIOD_CURRENT_GAME, 1);
    EXPECT_EQ(m_Stats->GetIntStat(INTSTAT_JUMP, STATPERIOD_CURRENT_GAME), 1);
    EXPECT_EQ(m_Stats->GetIntStat(INTSTAT_JUMP, STATPERIOD_MISSION_STATS), 1);
    EXPECT_EQ(m_Stats->GetIntStat(INTSTAT_JUMP, STATPERIOD_ALL_TIME), 0);

    // The periods start apart, at 300 and 700, and are offered 500. The current game rises to 500,
    // and the mission value keeps its 700 because the offer is lower, so carrying a high score
    // over to the missions cannot lower it.
    m_Stats->SetStat(INTSTAT_SLIDE, STATPERIOD_CURRENT_GAME, 300);
    m_Stats->SetStat(INTSTAT_SLIDE, STATPERIOD_MISSION_STATS, 700);
    EXPECT_TRUE(m_Stats->HighScoreStat(INTSTAT_SLIDE, STATPERIOD_CURRENT_GAME, 500));
    EXPECT_EQ(m_Stats->GetIntStat(INTSTAT_SLIDE, STATPERIOD_CURRENT_GAME), 500);
    EXPECT_EQ(m_Stats->GetIntStat(INTSTAT_SLIDE, STATPERIOD_MISSION_STATS), 700);

    // Offers 10 to every period: the all-time 20 stands and the mission value rises from 5 to 10.
    // The call answers true although not all periods were beaten.
    m_Stats->SetStat(INTSTAT_DEATHS, STATPERIOD_ALL_TIME, 20);
    m_Stats->SetStat(INTSTAT_DEATHS, STATPERIOD_CURRENT_GAME, 5);
    m_Stats->SetStat(INTSTAT_DEATHS, STATPERIOD_MISSION_STATS, 5);
    EXPECT_TRUE(m_Stats->HighScoreStatCheckAllPeriods(INTSTAT_DEATHS, 10));
    EXPECT_EQ(m_Stats->GetIntStat(INTSTAT_DEATHS, STATPERIOD_ALL_TIME), 20);
    EXPECT_EQ(m_Stats->GetIntStat(INTSTAT_DEATHS, STATPERIOD_MISSION_STATS), 10);
}

TEST_F(SaveDataTest, OutOfRangeStatisticsAndPeriods)
{
    cSaveDataStats* stats = m_Stats->GetSaveData();
    // Reads outside the table answer 0, both for a statistic past the last one and for a period
    // past the three that exist.
    EXPECT_EQ(stats->GetIntStat(164, 0), 0);
    EXPECT_EQ(stats->GetIntStat(0, 3), 0);
    const std::vector<uint8_t> before = Bytes(stats);
    // Writes are not treated alike: a bad statistic is ignored, while a bad period raises. The
    // comparison of the whole record's bytes shows that neither call touched a neighbouring value.
    stats->SetIntStat(-1, 0, 5);
    EXPECT_EQ(Bytes(stats), before);
    EXPECT_THROW(stats->SetIntStat(0, 3, 5), Managed::ManagedException);
    EXPECT_EQ(Bytes(stats), before);
}

TEST_F(SaveDataTest, TimeAndDistanceCategories)
{
    // The values sit on the edges: 59 is still in the 30 to 60 seconds group and 60 opens the
    // next. 259200 is 3 x 86400, the first second of the last group.
    const std::pair<int, const char*> times[] = {{0, "< 15 seconds"}, {59, "30-60 seconds"}, {60, "1-2 mins"}, {259200, "3+ days"}};
    for (const auto& [seconds, label] : times)
    {
        m_Stats->SetStat(INTSTAT_TOTAL_TIME_PLAYED, STATPERIOD_ALL_TIME, seconds);
        EXPECT_EQ(Managed::StringToUTF8(m_Stats->GetTimePlayedCategory()), label) << seconds;
    }
    // A lower bound belongs to its group, so 99 is below 100m and 100 starts the next one. The
    // time category reads the all-time period, while the distance category reads the current game.
    const std::pair<int, const char*> distances[] = {
        {99, "< 100m"}, {100, "100m - 250m"}, {250, "250m - 500m"}, {85000, "80000m - 90000m"}, {95000, "90000m +"}};
    for (const auto& [metres, label] : distances)
    {
        m_Stats->SetStat(INTSTAT_DISTANCE_RUN, STATPERIOD_CURRENT_GAME, metres);
        EXPECT_EQ(Managed::StringToUTF8(m_Stats->GetDistanceRunCategory()), label) << metres;
    }
}

// ---- manager and files

TEST_F(SaveDataTest, SaveAllThenLoadIntoFreshComponents)
{
    Register({m_Player, m_Stats});
    // The file name is made from a fixed prefix, the component's save key and the extension, so
    // changing a key changes which file is read. The literal names used throughout these tests
    // depend on that form.
    EXPECT_EQ(Managed::StringToUTF8(m_Manager->GetFileName(m_Player)), "qvsvg01_player.qvg");
    m_Manager->Start();
    EXPECT_EQ(g_Loaded, 1); // also with no files
    m_Player->GetSaveData()->SetHighscore(1234);
    m_Player->GetSaveData()->SetCharacterSeen(BriskoJr);
    m_Stats->SetStat(INTSTAT_GAME_BOOTED, STATPERIOD_ALL_TIME, 3);
    // The counter is static and carries over from other tests, so the check compares it with its
    // value just before the save.
    const int updates = cTweakables::s_StartingAreaUpdates;
    m_Manager->SaveGame();
    EXPECT_EQ(g_Saved, 1);
    EXPECT_EQ(cTweakables::s_StartingAreaUpdates, updates + 1);
    // The file holds the serialized record and nothing else, no header or checksum around it, so
    // it can be compared with a fresh serialization.
    EXPECT_EQ(ReadBytes(File("qvsvg01_player.qvg")), Bytes(m_Player->GetSaveData()));
    EXPECT_EQ(ReadBytes(File("qvsvg01_stats.qvg")), Bytes(m_Stats->GetSaveData()));
    for (const auto& entry : fs::directory_iterator(m_Documents))
        EXPECT_EQ(entry.path().extension(), ".qvg") << entry.path(); // no temporary file left

    // New components with default records stand for the next start of the game. m_Player and
    // m_Stats leave the manager here but keep the saved values for the comparison below.
    cSaveDataComponent_Player* player = MakePlayer("player");
    cSaveDataComponent_Stats* stats = MakeStats("stats");
    Register({player, stats});
    // An explicit load reads the files again even though Start has already loaded once.
    m_Manager->LoadSaveGame();
    EXPECT_EQ(g_Loaded, 2);
    EXPECT_EQ(player->GetSaveData()->m_Highscore, 1234);
    EXPECT_TRUE(player->GetSaveData()->GetCharacterSeen(BriskoJr));
    EXPECT_EQ(stats->GetIntStat(INTSTAT_GAME_BOOTED, STATPERIOD_ALL_TIME), 3);
    EXPECT_EQ(Bytes(player->GetSaveData()), Bytes(m_Player->GetSaveData()));
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(SaveLog().empty()) << SaveLog().front();
}

TEST_F(SaveDataTest, SaveBeforeTheManagersStartLoadsTheStoredFilesFirst)
{
    // another script's Start may ask for a save before the manager's Start has loaded
    m_Stats->GetSaveData()->SetIntStat(INTSTAT_GAME_BOOTED, 0, 8);
    // SaveFile on the component writes without the manager, which puts a stored file in place
    // while the manager still counts as not loaded.
    ASSERT_TRUE(m_Stats->SaveFile(S("qvsvg01_stats.qvg")));
    const std::vector<uint8_t> stored = ReadBytes(File("qvsvg01_stats.qvg"));
    cSaveDataComponent_Stats* stats = MakeStats("stats");
    Register({m_Player, stats});
    // The new component still holds 0 here. The save loads first, so the stored 8 goes into the
    // record and is written back unchanged; saving straight away would have replaced it with the
    // default.
    m_Manager->SaveGame();
    EXPECT_EQ(stats->GetIntStat(INTSTAT_GAME_BOOTED, STATPERIOD_ALL_TIME), 8);
    EXPECT_EQ(ReadBytes(File("qvsvg01_stats.qvg")), stored);
    EXPECT_EQ(g_Loaded, 1);
    EXPECT_EQ(g_Saved, 1);
    m_Manager->Start();
    EXPECT_EQ(g_Loaded, 1);
}

// A level's Start may come before the boot scene manager's on a loaded machine: what it reads is
// the stored record, never the fresh defaults that the load would replace after it decided.
TEST_F(SaveDataTest, ARecordReadBeforeTheManagersStartIsTheStoredOne)
{
    m_Player->GetSaveData()->SetPlayerSetting(PLAYER_SETTINGS_PLAYED_TUTORIAL, true);
    ASSERT_TRUE(m_Player->SaveFile(S("qvsvg01_player.qvg")));
    m_Stats->GetSaveData()->SetIntStat(INTSTAT_GAME_BOOTED, 0, 5);
    ASSERT_TRUE(m_Stats->SaveFile(S("qvsvg01_stats.qvg")));
    cSaveDataComponent_Player* player = MakePlayer("player");
    cSaveDataComponent_Stats* stats = MakeStats("stats");
    // Reads the field and not GetSaveData, so that looking at the fresh default has no part in the
    // load tested below.
    ASSERT_FALSE(static_cast<cSaveDataPlayer*>(player->m_SaveData)->GetPlayerSetting(PLAYER_SETTINGS_PLAYED_TUTORIAL));
    Register({player, stats});
    // The first read through GetSaveData makes the manager load, and it loads all its components:
    // the statistics record has its stored 5 as well, with a single loaded event.
    EXPECT_TRUE(player->GetSaveData()->GetPlayerSetting(PLAYER_SETTINGS_PLAYED_TUTORIAL));
    EXPECT_EQ(stats->GetIntStat(INTSTAT_GAME_BOOTED, STATPERIOD_ALL_TIME), 5);
    EXPECT_EQ(g_Loaded, 1);
    // the manager's Start loads no second time: what was changed since stays
    player->GetSaveData()->SetHighscore(77);
    m_Manager->Start();
    EXPECT_EQ(g_Loaded, 1);
    EXPECT_EQ(player->GetSaveData()->m_Highscore, 77);
}

// A component of the manager's object that has not woken yet has no record: reading another's
// waits for the manager's Start (a load now would be overwritten by that component's Awake).
TEST_F(SaveDataTest, NoLoadBeforeEveryComponentHasWoken)
{
    // Constructed but not woken, so this component has no record yet although the manager already
    // lists it.
    auto* sleeping = New<cSaveDataComponent_Stats>();
    sleeping->m_SaveKey = S("stats");
    Register({m_Player, sleeping});
    m_Player->GetSaveData();
    EXPECT_EQ(g_Loaded, 0);
    // Even the check of the keys is put off, so the later Start still does the whole sequence of
    // check and load.
    EXPECT_FALSE(m_Manager->m_KeysChecked);
}

TEST_F(SaveDataTest, FirstManagerSetsTheSerializerSettingAndASecondOneStaysOut)
{
    EXPECT_EQ(cSaveDataManager::GetInstance(), m_Manager);
    ASSERT_NE(std::getenv("MONO_REFLECTION_SERIALIZER"), nullptr);
    EXPECT_STREQ(std::getenv("MONO_REFLECTION_SERIALIZER"), "yes");
    // Awake is called by hand on the second manager and must leave the first one in place; no game
    // object is involved here.
    auto* second = New<cSaveDataManager>();
    second->Awake();
    EXPECT_EQ(cSaveDataManager::GetInstance(), m_Manager);
}

TEST_F(SaveDataTest, KeysByNameAndMissingKeys)
{
    Register({m_Player, m_Stats});
    m_Manager->Start();
    EXPECT_EQ(m_Manager->GetSaveDataComponent(S("stats")), m_Stats);
    EXPECT_EQ(m_Manager->GetSaveDataComponent(S("nothing")), nullptr);
    // A key that no component has is passed over without an error, and no file appears for it.
    m_Manager->SaveGame(S("nothing"));
    m_Manager->SaveGame(S("stats"));
    EXPECT_TRUE(fs::exists(File("qvsvg01_stats.qvg")));
    EXPECT_FALSE(fs::exists(File("qvsvg01_player.qvg")));
    // Saving a single component does not raise the saved event; that belongs to a save of the
    // whole game.
    EXPECT_EQ(g_Saved, 0);
    m_Manager->DeleteSave();
    EXPECT_FALSE(fs::exists(File("qvsvg01_stats.qvg")));
}

TEST_F(SaveDataTest, DuplicateKeyBlocksLoadingAndEverySave)
{
    m_Stats->GetSaveData()->SetIntStat(INTSTAT_DEATHS, 0, 9);
    ASSERT_TRUE(m_Stats->SaveFile(S("qvsvg01_stats.qvg")));
    const std::vector<uint8_t> stored = ReadBytes(File("qvsvg01_stats.qvg"));
    cSaveDataComponent_Stats* second = MakeStats("stats");
    // The new component comes first and m_Stats repeats its key. With two components on one file
    // name, the later write would replace the earlier one, so the manager refuses to work with the
    // set at all.
    Register({m_Player, second, m_Stats});
    m_Manager->Start();
    EXPECT_EQ(CountLines("A duplicate save game component with game key stats has been found"), 1);
    EXPECT_EQ(g_Loaded, 0);
    // The stored 9 was not read either: the refusal comes before the first file is loaded, and no
    // loaded event is raised.
    EXPECT_EQ(second->GetIntStat(INTSTAT_DEATHS, STATPERIOD_ALL_TIME), 0);
    m_Manager->SaveGame();
    m_Manager->SaveGame();
    // Saving one component is blocked too, even the player whose own key is unique. Three refused
    // saves produce one message, so repeated saves do not fill the log.
    m_Manager->SaveGame(m_Player);
    EXPECT_EQ(CountLines("Save data is not written: the save keys are not valid"), 1);
    EXPECT_EQ(g_Saved, 0);
    EXPECT_FALSE(fs::exists(File("qvsvg01_player.qvg")));
    EXPECT_EQ(ReadBytes(File("qvsvg01_stats.qvg")), stored);
}

TEST_F(SaveDataTest, EmptyKeyIsRefused)
{
    Register({MakePlayer(""), m_Stats});
    m_Manager->Start();
    EXPECT_EQ(CountLines("Save Data must have a key set"), 1);
    m_Manager->SaveGame();
    EXPECT_FALSE(fs::exists(File("qvsvg01_.qvg")));
}

TEST_F(SaveDataTest, BrokenStatisticsFileIsMovedAsideAndThePlayerStillLoads)
{
    m_Player->GetSaveData()->SetHighscore(77);
    ASSERT_TRUE(m_Player->SaveFile(S("qvsvg01_player.qvg")));
    const std::vector<uint8_t> broken = {0, 1, 0, 0, 0, 255};
    // Two rounds with the same damage show the naming: the first file goes to .broken and the
    // second to .broken1, so a file set aside earlier is not replaced.
    for (int round = 0; round < 2; ++round)
    {
        std::ofstream(File("qvsvg01_stats.qvg"), std::ios::binary).write(reinterpret_cast<const char*>(broken.data()), 6);
        cSaveDataComponent_Player* player = MakePlayer("player");
        cSaveDataComponent_Stats* stats = MakeStats("stats");
        // Gives the record a value that differs from the default. It is still 1 after the failed
        // load, which shows that a refused file leaves the existing record untouched.
        stats->GetSaveData()->SetIntStat(INTSTAT_JUMP, 0, 1); // the record it had
        // The component with the broken file comes first, so the player's load has to happen after
        // the failure.
        Register({stats, player});
        m_Manager->LoadSaveGame();
        EXPECT_EQ(player->GetSaveData()->m_Highscore, 77);
        EXPECT_EQ(stats->GetIntStat(INTSTAT_JUMP, STATPERIOD_ALL_TIME), 1);
        EXPECT_FALSE(fs::exists(File("qvsvg01_stats.qvg")));
    }
    EXPECT_EQ(CountLines("Save file " + File("qvsvg01_stats.qvg").string() + " is not valid save data ("), 2);
    EXPECT_EQ(CountLines("; the defaults are kept"), 2);
    EXPECT_EQ(ReadBytes(File("qvsvg01_stats.qvg.broken")), broken);
    EXPECT_EQ(ReadBytes(File("qvsvg01_stats.qvg.broken1")), broken);
    // The loaded event comes in both rounds: a broken file does not keep the manager from
    // finishing its load.
    EXPECT_EQ(g_Loaded, 2);
}

// A record file that cannot be read keeps the player's progress: it is moved aside before the
// defaults are saved, bytes and all, and the line says why. A folder in the record's place stays
// (no save can be renamed over it) and is named as a folder.
TEST_F(SaveDataTest, ARecordThatCannotBeReadIsNeverWrittenOver)
{
    m_Player->GetSaveData()->SetHighscore(243);
    ASSERT_TRUE(m_Player->SaveFile(S("qvsvg01_player.qvg")));
    const std::vector<uint8_t> saved = ReadBytes(File("qvsvg01_player.qvg"));
    const std::string path = File("qvsvg01_player.qvg").string();

    // One byte over 16 MiB, 16777217 bytes. Growing the file leaves its start as it was and pads
    // the rest with zeros, so the saved record can still be recognised at the front of the file
    // that is moved aside.
    fs::resize_file(path, (16u << 20) + 1);
    cSaveDataComponent_Player* player = MakePlayer("player");
    Register({player});
    m_Manager->LoadSaveGame();
    EXPECT_EQ(player->GetSaveData()->m_Highscore, 0);
    EXPECT_EQ(CountLines("Save file " + path +
                         " could not be read: the file is larger than any save; it is moved aside and the defaults are kept"),
              1);
    // what is earned from here on waits beside the record's place, for the record to come back
    m_Manager->SaveGame(player);
    // Once its record could not be read, the component writes to the .session file beside it. The
    // record's own place stays empty, free for the old file to be put back.
    EXPECT_TRUE(player->SavesToSession());
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(fs::is_regular_file(path + ".session"));
    EXPECT_EQ(fs::file_size(path + ".broken"), (16u << 20) + 1);
    std::vector<uint8_t> head = ReadBytes(path + ".broken");
    head.resize(saved.size());
    EXPECT_EQ(head, saved);

    fs::remove(path);
    // A folder that has something in it, so the check after the save can also tell that its
    // contents were left alone.
    fs::create_directories(File("qvsvg01_player.qvg") / "inside");
    player = MakePlayer("player");
    Register({player});
    m_Manager->LoadSaveGame();
    EXPECT_EQ(CountLines("Save file " + path + " could not be read: it is a folder, not a file"), 1);
    // Still 1 from the first half: the folder is reported with its own reason and not as a file
    // that is too large.
    EXPECT_EQ(CountLines("larger than any save"), 1);
    m_Manager->SaveGame(player);
    EXPECT_TRUE(fs::is_directory(File("qvsvg01_player.qvg") / "inside"));
    // .broken is taken by the first half, so .broken1 is the name a second move would use. The
    // folder was not moved.
    EXPECT_FALSE(fs::exists(path + ".broken1"));
}

// Progress earned while a record cannot be read is saved beside it, never at its place; starts
// that still find no record go on with it; the start that finds the old record put back merges
// that progress into it and removes the session's file only after the merged record is written.
TEST_F(SaveDataTest, ProgressEarnedWhileARecordCannotBeReadIsMergedOnceItIsBack)
{
    m_Player->GetSaveData()->SetHighscore(243);
    m_Player->GetSaveData()->SetPlayerSetting(PLAYER_SETTINGS_PLAYED_TUTORIAL, true);
    m_Stats->SetStat(INTSTAT_JUMP, STATPERIOD_ALL_TIME, 10);
    m_Stats->SetStat(INTSTAT_HIGH_JUMP, STATPERIOD_ALL_TIME, 5);
    Register({m_Player, m_Stats});
    m_Manager->SaveGame();
    const std::vector<uint8_t> goodPlayer = ReadBytes(File("qvsvg01_player.qvg"));
    const std::vector<uint8_t> goodStats = ReadBytes(File("qvsvg01_stats.qvg"));
    const std::string player = File("qvsvg01_player.qvg").string();
    const std::string stats = File("qvsvg01_stats.qvg").string();

    // two starts on the damaged records, progress earned in each
    const std::vector<uint8_t> cut(goodPlayer.begin(), goodPlayer.begin() + std::ptrdiff_t(goodPlayer.size() / 2));
    // Half of a good record is no longer a complete one. Opening the stream for writing empties
    // the file first, so nothing of the full record is left behind the cut.
    std::ofstream(player, std::ios::binary).write(reinterpret_cast<const char*>(cut.data()), std::streamsize(cut.size()));
    std::ofstream(stats, std::ios::binary).write("\x7f\x7f\x7f", 3);
    for (int start = 1; start <= 2; ++start)
    {
        SCOPED_TRACE(start);
        cSaveDataComponent_Player* playerComponent = MakePlayer("player");
        cSaveDataComponent_Stats* statsComponent = MakeStats("stats");
        Register({playerComponent, statsComponent});
        m_Manager->LoadSaveGame();
        EXPECT_TRUE(playerComponent->SavesToSession());
        EXPECT_TRUE(statsComponent->SavesToSession());
        // The first start finds nothing to go on with and has 0 jumps. The second reads the
        // session file of the first and has 3, and likewise a high score of 100 instead of 0.
        EXPECT_EQ(statsComponent->GetIntStat(INTSTAT_JUMP, STATPERIOD_ALL_TIME), 3 * (start - 1));
        EXPECT_EQ(playerComponent->GetSaveData()->m_Highscore, start == 1 ? 0 : 100);
        playerComponent->GetSaveData()->SetHighscore(100);
        playerComponent->GetSaveData()->SetPlayerSetting(PLAYER_SETTINGS_RATED_APP, true);
        statsComponent->IncrementStat(INTSTAT_JUMP, STATPERIOD_ALL_TIME, 3);
        statsComponent->HighScoreStat(INTSTAT_HIGH_JUMP, STATPERIOD_ALL_TIME, 7);
        m_Manager->SaveGame();
        EXPECT_FALSE(fs::exists(player));
        EXPECT_FALSE(fs::exists(stats));
        EXPECT_TRUE(fs::is_regular_file(player + ".session"));
        EXPECT_TRUE(fs::is_regular_file(stats + ".session"));
    }
    // The second start found no file at the record's place, so the file set aside by the first one
    // is still the one under .broken.
    EXPECT_EQ(ReadBytes(player + ".broken"), cut);

    // the old records put back: all of it, the session's files gone, saves at the records again
    std::ofstream(player, std::ios::binary).write(reinterpret_cast<const char*>(goodPlayer.data()), std::streamsize(goodPlayer.size()));
    std::ofstream(stats, std::ios::binary).write(reinterpret_cast<const char*>(goodStats.data()), std::streamsize(goodStats.size()));
    // The checks below count the messages of the merging start, without those of the two starts
    // before.
    SaveLog().clear();
    cSaveDataComponent_Player* playerComponent = MakePlayer("player");
    cSaveDataComponent_Stats* statsComponent = MakeStats("stats");
    Register({playerComponent, statsComponent});
    m_Manager->LoadSaveGame();
    EXPECT_FALSE(playerComponent->SavesToSession());
    EXPECT_FALSE(statsComponent->SavesToSession());
    // The best score is the larger of the stored 243 and the earned 100. The two settings come
    // from different sides, the tutorial one from the old record and the rating one from the
    // session, and both stay set.
    EXPECT_EQ(playerComponent->GetSaveData()->m_Highscore, 243);
    EXPECT_TRUE(playerComponent->GetSaveData()->GetPlayerSetting(PLAYER_SETTINGS_PLAYED_TUTORIAL));
    EXPECT_TRUE(playerComponent->GetSaveData()->GetPlayerSetting(PLAYER_SETTINGS_RATED_APP));
    // A counter is added up: 10 stored and 3 in each of the two starts make 16. A best value is
    // compared instead, so 5 and 7 give 7.
    EXPECT_EQ(statsComponent->GetIntStat(INTSTAT_JUMP, STATPERIOD_ALL_TIME), 16);
    EXPECT_EQ(statsComponent->GetIntStat(INTSTAT_HIGH_JUMP, STATPERIOD_ALL_TIME), 7);
    EXPECT_FALSE(fs::exists(player + ".session"));
    EXPECT_FALSE(fs::exists(stats + ".session"));
    // No save was asked for since the load, so the merged record was written during the load
    // itself. That has to come before the session file is removed, or a stop between the two would
    // lose the earned progress.
    EXPECT_EQ(ReadBytes(stats), Bytes(statsComponent->GetSaveData()));
    EXPECT_EQ(CountLines("Save file " + stats + ".session holds what was earned while " + stats +
                         " could not be read; it is put back into it"),
              1);
    // merged once: the next start reads the record as it is
    cSaveDataComponent_Stats* again = MakeStats("stats");
    Register({again});
    m_Manager->LoadSaveGame();
    // A session file still present would be merged a second time and give 16 + 6 = 22.
    EXPECT_EQ(again->GetIntStat(INTSTAT_JUMP, STATPERIOD_ALL_TIME), 16);
}

// A session's file that cannot be read is set aside like a record; the record stands.
TEST_F(SaveDataTest, ADamagedSessionFileIsMovedAsideAndTheRecordStands)
{
    m_Stats->SetStat(INTSTAT_JUMP, STATPERIOD_ALL_TIME, 10);
    Register({m_Stats});
    m_Manager->SaveGame();
    const std::string session = File("qvsvg01_stats.qvg.session").string();
    std::ofstream(session, std::ios::binary).write("\x01\x02", 2);
    cSaveDataComponent_Stats* stats = MakeStats("stats");
    Register({stats});
    m_Manager->LoadSaveGame();
    // The record itself was read, so saves keep going to its place; damage in the session file
    // does not turn the component to session saving.
    EXPECT_FALSE(stats->SavesToSession());
    EXPECT_EQ(stats->GetIntStat(INTSTAT_JUMP, STATPERIOD_ALL_TIME), 10);
    EXPECT_EQ(CountLines("Save file " + session + " is not valid save data ("), 1);
    // The damaged session file gets the same .broken ending, added to its full name, and keeps its
    // bytes.
    EXPECT_EQ(ReadBytes(session + ".broken"), (std::vector<uint8_t>{1, 2}));
    EXPECT_FALSE(fs::exists(session));
}

// Deleting the saves deletes what waits for a record too.
TEST_F(SaveDataTest, DeletingTheSavesDeletesTheSessionsFiles)
{
    // A record that cannot be read makes the load switch to session saving, so the save below
    // creates the file this test deletes.
    std::ofstream(File("qvsvg01_stats.qvg"), std::ios::binary).write("\x7f", 1);
    Register({m_Stats});
    m_Manager->LoadSaveGame();
    m_Manager->SaveGame();
    ASSERT_TRUE(fs::exists(File("qvsvg01_stats.qvg.session")));
    m_Manager->DeleteSave();
    EXPECT_FALSE(fs::exists(File("qvsvg01_stats.qvg.session")));
    // Deleting also ends the session state: the next save goes to the record's own place again.
    EXPECT_FALSE(m_Stats->SavesToSession());
}

// What each record keeps when the progress earned from the defaults is merged into it.
TEST_F(SaveDataTest, MergingEarnedProgressKeepsTheBetterOfEachRecord)
{
    cSaveDataPlayer* stored = cSaveDataPlayer::New();
    cSaveDataPlayer* earned = cSaveDataPlayer::New();
    stored->SetHighscore(243);
    stored->SetEquippedCharacter(BriskoJr);
    stored->m_iCurrentDailyPlayDay = 4;
    stored->m_DailyPlayTimeStamp = 1000.0;
    earned->SetHighscore(300);
    earned->SetCharacterSeen(BriskoJr);
    earned->m_iCurrentDailyPlayDay = 1;
    earned->m_DailyPlayTimeStamp = 500.0;
    // The first record receives the result and the second supplies what was earned. The answer
    // tells whether the two could be merged.
    EXPECT_TRUE(cSaveData::MergeEarned(stored, earned));
    EXPECT_EQ(stored->m_Highscore, 300);
    EXPECT_EQ(stored->GetEquippedCharacter(), BriskoJr); // the earned one was left at its default
    EXPECT_TRUE(stored->GetCharacterSeen(BriskoJr));
    EXPECT_EQ(stored->GetCurrentDailyPlayDay(), 4); // the later day's
    // The day goes with its time stamp and not with the larger number. At 500 against 1000 the
    // stored day 4 stood; at 2000 the earned record is the later one, and its day 1 replaces the
    // 4.
    earned->m_DailyPlayTimeStamp = 2000.0;
    earned->SetEquippedCharacter(AgentRezur);
    cSaveData::MergeEarned(stored, earned);
    EXPECT_EQ(stored->GetCurrentDailyPlayDay(), 1);
    EXPECT_EQ(stored->GetEquippedCharacter(), AgentRezur);

    cSaveDataStats* table = cSaveDataStats::New();
    cSaveDataStats* earnedTable = cSaveDataStats::New();
    // The sum would be four above the largest 32-bit value and wrap to a negative count, so the
    // merge stops at INT32_MAX.
    table->SetIntStat(INTSTAT_GEMS_COLLECTED, STATPERIOD_ALL_TIME, INT32_MAX - 1);
    earnedTable->SetIntStat(INTSTAT_GEMS_COLLECTED, STATPERIOD_ALL_TIME, 5);
    table->SetIntStat(INTSTAT_HIGH_DISTANCE_RUN, STATPERIOD_ALL_TIME, 900);
    earnedTable->SetIntStat(INTSTAT_HIGH_DISTANCE_RUN, STATPERIOD_ALL_TIME, 400);
    // This one is neither added nor compared: the earned 2 replaces the stored 9, where a sum
    // would be 11.
    table->SetIntStat(INTSTAT_RUNS_SINCE_BOOT, STATPERIOD_ALL_TIME, 9);
    earnedTable->SetIntStat(INTSTAT_RUNS_SINCE_BOOT, STATPERIOD_ALL_TIME, 2);
    // Values of the current game are replaced as well, 4 and not 34. Adding up applies to all-time
    // counters.
    table->SetIntStat(INTSTAT_JUMP, STATPERIOD_CURRENT_GAME, 30);
    earnedTable->SetIntStat(INTSTAT_JUMP, STATPERIOD_CURRENT_GAME, 4);
    cSaveData::MergeEarned(table, earnedTable);
    EXPECT_EQ(table->GetIntStat(INTSTAT_GEMS_COLLECTED, STATPERIOD_ALL_TIME), INT32_MAX); // bounded
    EXPECT_EQ(table->GetIntStat(INTSTAT_HIGH_DISTANCE_RUN, STATPERIOD_ALL_TIME), 900);
    EXPECT_EQ(table->GetIntStat(INTSTAT_RUNS_SINCE_BOOT, STATPERIOD_ALL_TIME), 2);
    EXPECT_EQ(table->GetIntStat(INTSTAT_JUMP, STATPERIOD_CURRENT_GAME), 4);

    cSaveDataAchievements* achievements = cSaveDataAchievements::New();
    cSaveDataAchievements* earnedAchievements = cSaveDataAchievements::New();
    (*achievements->m_AchievementProgressData)[0] = 80.0f;
    (*earnedAchievements->m_AchievementProgressData)[0] = 20.0f;
    (*earnedAchievements->m_AchievementProgressData)[1] = 100.0f;
    // Progress is compared entry by entry: the stored 80 stays against 20, and the second entry
    // takes the earned 100.
    cSaveData::MergeEarned(achievements, earnedAchievements);
    EXPECT_EQ((*achievements->m_AchievementProgressData)[0], 80.0f);
    EXPECT_EQ((*achievements->m_AchievementProgressData)[1], 100.0f);

    cSaveDataMissions* missions = cSaveDataMissions::New();
    cSaveDataMissions* earnedMissions = cSaveDataMissions::New();
    // Both records have the same mission in the same slot, so its progress can be carried over:
    // the count goes from 2 to 5 and the mission becomes complete.
    missions->GetMissionData(0)->m_iID = 7;
    missions->GetMissionData(0)->m_iCount = 2;
    earnedMissions->GetMissionData(0)->m_iID = 7;
    earnedMissions->GetMissionData(0)->m_iCount = 5;
    earnedMissions->GetMissionData(0)->m_bComplete = true;
    cSaveData::MergeEarned(missions, earnedMissions);
    EXPECT_EQ(missions->GetMissionData(0)->m_iCount, 5);
    EXPECT_TRUE(missions->GetMissionData(0)->m_bComplete);
    missions->m_CurrentSet = 3;
    earnedMissions->m_CurrentSet = 2; // an earlier set: the stored record stands
    cSaveData::MergeEarned(missions, earnedMissions);
    EXPECT_EQ(missions->m_CurrentSet, 3);
    earnedMissions->m_CurrentSet = 4;
    cSaveData::MergeEarned(missions, earnedMissions);
    EXPECT_EQ(missions->m_CurrentSet, 4);
    // For a later set the stored record takes over the earned record's mission array itself, not a
    // copy. After such a merge both records refer to the same missions, and a change through one
    // shows in the other.
    EXPECT_EQ(missions->m_MissionsData, earnedMissions->m_MissionsData);

    // A player record cannot take a statistics record; the call answers false instead of merging.
    EXPECT_FALSE(cSaveData::MergeEarned(stored, table)); // records of different kinds
}

TEST_F(SaveDataTest, RecordsOfTheWrongSizeAreRefused)
{
    // 51 settings in a player file, a 4 x 255 table in a statistics file
    cSaveDataPlayer* player = cSaveDataPlayer::New();
    // One element more than the record allows. The file is otherwise a complete serialization, so
    // what refuses it is the limit on the array's size and not damage.
    player->m_PlayerSettings = static_cast<Managed::Array<bool>*>(Managed::ArrayNew(Managed::Corlib().m_Boolean, 51));
    std::vector<uint8_t> bytes = Bytes(player);
    std::ofstream(File("qvsvg01_player.qvg"), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    cSaveDataStats* stats = cSaveDataStats::New();
    // Four rows where the table has three periods, with the other dimension correct: each
    // dimension has its own limit.
    stats->m_Statsq = static_cast<Managed::Array2<int32_t>*>(Managed::Array2New(Managed::Corlib().m_Int32, 4, 255));
    bytes = Bytes(stats);
    std::ofstream(File("qvsvg01_stats.qvg"), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    Register({m_Player, m_Stats});
    m_Manager->LoadSaveGame();
    EXPECT_EQ(CountLines("array m_PlayerSettings holds more than 50 elements"), 1);
    EXPECT_EQ(CountLines("array m_Statsq holds more than 3 x 255 elements"), 1);
    // The refused arrays did not reach the live records, which still have 50 settings and 3
    // periods. Code that indexes by these sizes can rely on them after a failed load.
    EXPECT_EQ(m_Player->GetSaveData()->m_PlayerSettings->m_Length, 50);
    EXPECT_EQ(m_Stats->GetSaveData()->m_Statsq->GetLength(0), 3);
}

TEST_F(SaveDataTest, WriteThatFailsKeepsGoingWithTheNextComponent)
{
    // folders in place of the record and of the file its saves go to while it cannot be read
    fs::create_directory(File("qvsvg01_player.qvg"));
    fs::create_directory(File("qvsvg01_player.qvg.session"));
    Register({m_Player, m_Stats});
    m_Manager->Start();
    m_Manager->SaveGame();
    // The message names the session file: the folder at the record's place had already sent the
    // saves there, and the second folder makes that write fail too.
    EXPECT_EQ(CountLines("Save file " + File("qvsvg01_player.qvg.session").string() + " could not be written: "), 1);
    EXPECT_TRUE(fs::is_directory(File("qvsvg01_player.qvg")));
    EXPECT_TRUE(fs::is_directory(File("qvsvg01_player.qvg.session")));
    EXPECT_EQ(ReadBytes(File("qvsvg01_stats.qvg")), Bytes(m_Stats->GetSaveData()));
    // no temporary file left
    std::vector<std::string> entries;
    // A directory is listed in no set order, so the names are sorted before the comparison.
    for (const auto& entry : fs::directory_iterator(m_Documents))
        entries.push_back(entry.path().filename().string());
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"qvsvg01_player.qvg", "qvsvg01_player.qvg.session", "qvsvg01_stats.qvg"}));
    // The saved event is raised although one component could not be written, so a listener learns
    // that the save has run, not that each file was stored.
    EXPECT_EQ(g_Saved, 1);
}

TEST_F(SaveDataTest, EmptyFileKeepsTheRecordWithoutAfterLoad)
{
    std::ofstream(File("qvsvg01_player.qvg")).close();
    m_Player->GetSaveData()->SetHighscore(5);
    // A file of no bytes counts as loaded and not as broken: the answer is true and the record
    // keeps its 5.
    EXPECT_TRUE(m_Player->LoadFile(S("qvsvg01_player.qvg")));
    EXPECT_EQ(m_Player->GetSaveData()->m_Highscore, 5);
}

// ---- database sync

namespace
{
// Listeners write into the dictionary they are given, so the same one is returned, and the caller
// can create, raise and keep it in one expression.
Managed::DictionaryObject* Raise(cStaticEvent<Managed::DictionaryObject*>& event, Managed::DictionaryObject* gameData)
{
    event.Raise(gameData);
    return gameData;
}
} // namespace

TEST_F(SaveDataTest, WholeClassUploadIsTheSaveFilesBytes)
{
    cQVDatabaseController::s_Instance = New<cQVDatabaseController>();
    // Start runs before the event is raised; the sync tests that call the handlers directly leave
    // it out.
    m_Player->Start();
    m_Player->GetSaveData()->SetHighscore(42);
    Managed::DictionaryObject* gameData = Raise(cQVDatabaseController::OnDatabaseUploadGameData, Managed::DictionaryNew());
    Managed::ObjectHeader* text = nullptr;
    ASSERT_TRUE(Managed::DictionaryTryGetValue(gameData, "player", &text));
    std::vector<uint8_t> decoded;
    ASSERT_TRUE(Managed::Base64Decode(Managed::StringToUTF8(reinterpret_cast<Managed::StringObject*>(text)), decoded));
    ASSERT_TRUE(m_Player->SaveFile(S("qvsvg01_player.qvg")));
    // The uploaded text is the Base64 form of the same serialization that a save writes, so one
    // reader serves both the file and the download.
    EXPECT_EQ(decoded, ReadBytes(File("qvsvg01_player.qvg")));
}

TEST_F(SaveDataTest, WhenRequestedKeepsTheLiveRecordUntilReplaced)
{
    cSaveDataPlayer* downloaded = cSaveDataPlayer::New();
    downloaded->SetHighscore(9000);
    Managed::DictionaryObject* gameData = Managed::DictionaryNew();
    Managed::DictionarySet(gameData, S("player"), cSaveDataComponent::SerializeObjectToString(downloaded));
    cSaveDataPlayer* live = m_Player->GetSaveData();
    m_Player->OnDatabaseDownloadGameData(gameData);
    // With this choice the download is kept beside the live record, whose object is still the same
    // one, until the replacement is asked for.
    EXPECT_EQ(m_Player->GetSaveData(), live);
    EXPECT_TRUE(m_Player->HasDataBeenDownloaded());
    m_Player->ReplaceSaveDataWithDownloadedData();
    EXPECT_FALSE(m_Player->HasDataBeenDownloaded());
    EXPECT_EQ(m_Player->GetSaveData()->m_Highscore, 9000);
    // The live record is a deep copy: a different object with different arrays but equal bytes.
    // The downloaded one stays as it came, so play after the replacement does not change it.
    EXPECT_NE(m_Player->GetSaveData(), m_Player->m_DownloadedSaveData);
    EXPECT_NE(m_Player->GetSaveData()->m_PlayerSettings, static_cast<cSaveDataPlayer*>(m_Player->m_DownloadedSaveData)->m_PlayerSettings);
    EXPECT_EQ(Bytes(m_Player->GetSaveData()), Bytes(m_Player->m_DownloadedSaveData));
}

TEST_F(SaveDataTest, BadEntriesAndEmptyKeysChangeNothing)
{
    const std::vector<uint8_t> before = Bytes(m_Player->GetSaveData());
    Managed::DictionaryObject* number = Managed::DictionaryNew();
    const int32_t five = 5;
    // A boxed number where a text is expected. It is passed over without a message, which is why
    // the count below is 1 for two bad entries.
    Managed::DictionarySet(number, S("player"), Managed::Box(Managed::Corlib().m_Int32, &five));
    m_Player->OnDatabaseDownloadGameData(number);
    Managed::DictionaryObject* text = Managed::DictionaryNew();
    // Three characters cannot be a complete Base64 text, which comes in groups of four, so this
    // entry is reported and nothing is kept from it.
    Managed::DictionarySet(text, S("player"), S("abc"));
    m_Player->OnDatabaseDownloadGameData(text);
    EXPECT_FALSE(m_Player->HasDataBeenDownloaded());
    EXPECT_EQ(m_Player->m_DownloadedSaveData, nullptr);
    EXPECT_EQ(Bytes(m_Player->GetSaveData()), before);
    EXPECT_EQ(CountLines("Downloaded game data under key player is not valid save data"), 1);

    m_Player->m_DBSyncKey = S("");
    Managed::DictionaryObject* upload = Managed::DictionaryNew();
    m_Player->OnDatabaseUploadGameData(upload);
    EXPECT_EQ(upload->m_Count, 0);
}

namespace
{
int g_AfterDownloads = 0;
} // namespace

TEST_F(SaveDataTest, NoSyncStillCallsTheAfterDownloadHook)
{
    // Static because the hooks are registered by address and the class that uses them stays
    // registered after the test ends.
    static cSaveDataComponentHooks hooks;
    hooks.RecordClass = [] { return Managed::ClassOf<cSaveDataStats>(); };
    hooks.AfterDatabaseDownloadGameData = [](cSaveDataComponent*) { ++g_AfterDownloads; };
    // a component class of the test's own, with the hook
    static Managed::ClassRecord* const s_Class = [] {
        struct cNoSyncComponent : cSaveDataComponent
        {
        };
        Managed::ClassRecord* c =
            Managed::ClassBuilder<cNoSyncComponent>(kGameAssemblyFileName, "Tests", "cNoSyncComponent", Managed::ClassOf<cSaveDataComponent>()).Done();
        RegisterSaveDataComponentHooks(c, &hooks);
        return c;
    }();
    // The object is made from the class record and not through New, so its handle is added to the
    // list by hand for TearDown to free.
    auto* component = static_cast<cSaveDataComponent*>(Managed::ObjectNew(s_Class));
    m_Handles.push_back(Managed::GCHandleNew(component));
    component->m_DBSyncKey = S("nosync");
    g_AfterDownloads = 0;
    // The dictionary has no entry for this component, and the hook is called all the same.
    component->OnDatabaseDownloadGameData(Managed::DictionaryNew());
    EXPECT_EQ(g_AfterDownloads, 1);
    component->m_DBSyncKey = nullptr;
    // Without a sync key the handler leaves before the hook, so the count stays at 1.
    component->OnDatabaseDownloadGameData(Managed::DictionaryNew());
    EXPECT_EQ(g_AfterDownloads, 1);
}

TEST_F(SaveDataTest, StatisticsUploadAllTimeValuesAndMergeOnlyHigherOnes)
{
    m_Stats->SetStat(static_cast<eIntStats>(0), STATPERIOD_ALL_TIME, 1);
    m_Stats->SetStat(static_cast<eIntStats>(1), STATPERIOD_ALL_TIME, 3);
    m_Stats->SetStat(static_cast<eIntStats>(2), STATPERIOD_ALL_TIME, 9);
    Managed::DictionaryObject* upload = Managed::DictionaryNew();
    m_Stats->OnDatabaseUploadGameData(upload);
    Managed::ObjectHeader* list = nullptr;
    ASSERT_TRUE(Managed::DictionaryTryGetValue(upload, "stats", &list));
    // The list has a value for each of the 164 statistics, zeros included, because the position in
    // it is what tells which statistic a value belongs to.
    EXPECT_EQ(static_cast<Managed::ListObject*>(list)->m_Size, 164);

    // [5, 0, 7, "abc"] as the client decodes JSON: boxed numbers and texts
    Managed::ListObject* values = Managed::ListNew(Managed::ListClassOf(Managed::Corlib().m_Object), 4);
    for (int32_t v : {5, 0, 7})
    {
        Managed::ObjectHeader* boxed = Managed::Box(Managed::Corlib().m_Int32, &v);
        Managed::ListAdd(values, &boxed);
    }
    // A text at position 3, where a number belongs. The entries before it still count, and
    // statistic 3 keeps its 0.
    Managed::ObjectHeader* bad = S("abc");
    Managed::ListAdd(values, &bad);
    Managed::DictionaryObject* download = Managed::DictionaryNew();
    Managed::DictionarySet(download, S("stats"), values);
    m_Stats->SetStat(INTSTAT_JUMP, STATPERIOD_CURRENT_GAME, 2);
    m_Stats->OnDatabaseDownloadGameData(download);
    // Each position keeps the larger value: 1 against 5 gives 5, 3 against 0 stays 3 and 9 against
    // 7 stays 9. A download from an older state cannot lower a count, and a list with four entries
    // is accepted.
    EXPECT_EQ(m_Stats->GetIntStat(static_cast<eIntStats>(0), STATPERIOD_ALL_TIME), 5);
    EXPECT_EQ(m_Stats->GetIntStat(static_cast<eIntStats>(1), STATPERIOD_ALL_TIME), 3);
    EXPECT_EQ(m_Stats->GetIntStat(static_cast<eIntStats>(2), STATPERIOD_ALL_TIME), 9);
    EXPECT_EQ(m_Stats->GetIntStat(static_cast<eIntStats>(3), STATPERIOD_ALL_TIME), 0);
    // The merge is confined to the all-time values; the 5 did not go into the current game.
    EXPECT_EQ(m_Stats->GetIntStat(static_cast<eIntStats>(0), STATPERIOD_CURRENT_GAME), 0);
}

// Equal bytes show that the copy is complete, and different array pointers show that it is deep.
// With a shared array, a change to the copy would also change the source.
TEST_F(SaveDataTest, DeepCloneSharesNoArray)
{
    cSaveDataPlayer* source = m_Player->GetSaveData();
    auto* copy = static_cast<cSaveDataPlayer*>(cSaveData::DeepClone(source));
    EXPECT_NE(copy->m_PlayerSettings, source->m_PlayerSettings);
    EXPECT_NE(copy->m_CharactersSeen, source->m_CharactersSeen);
    EXPECT_EQ(Bytes(copy), Bytes(source));
    auto* stats = static_cast<cSaveDataStats*>(cSaveData::DeepClone(m_Stats->GetSaveData()));
    EXPECT_NE(stats->m_Statsq, m_Stats->GetSaveData()->m_Statsq);
    EXPECT_EQ(Bytes(stats), Bytes(m_Stats->GetSaveData()));
}

TEST_F(SaveDataTest, PlayerSavesTheSocialBestScoreAndGivesTheLoadedOneBack)
{
    auto* social = New<cSocialPlayerManager>();
    cSocialPlayerManager::s_Instance = social;
    social->AddLeaderboardMode(S("Main"), false, 1);
    social->m_Me = cSocialPlayer::New(SOCIAL_SELF, S("Me"), S("Me"), S("Me"), nullptr);
    social->m_Me->SetHighscore(500, S("Main"), -1, -1);
    // The record was not given a score of its own: saving takes the 500 from the social player
    // first, so the file holds the best score known there.
    ASSERT_TRUE(m_Player->SaveFile(S("qvsvg01_player.qvg")));
    EXPECT_EQ(m_Player->GetSaveData()->m_Highscore, 500);

    social->m_Me->SetHighscore(3, S("Main"), -1, -1);
    cSaveDataComponent_Player* fresh = MakePlayer("player");
    ASSERT_TRUE(fresh->LoadFile(S("qvsvg01_player.qvg")));
    EXPECT_EQ(fresh->GetSaveData()->m_Highscore, 500);
    // Loading works the other way round: the score read from the file is handed to the social
    // player, which had been set to 3, and both then have 500.
    EXPECT_EQ(social->m_Me->GetHighscore(S("Main")), 500);
}

TEST_F(SaveDataTest, PlayerWatchesItsRemoteDataSet)
{
    auto* remote = New<cRemoteDataManager>();
    auto* set = New<cRemoteData>();
    set->m_CRCName = S("tweaks");
    remote->m_RemoteDataSources = Managed::DictionaryNew();
    Managed::DictionarySet(remote->m_RemoteDataSources, S("tweaks"), set);
    cRemoteDataManager::s_Instance = remote;
    m_Player->m_RemoteDataName = S("tweaks");
    // Start looks up the set by the component's remote data name among the manager's sources, so
    // the manager and its dictionary must be in place before it.
    m_Player->Start();
    EXPECT_EQ(m_Player->m_RemoteData, set);
    EXPECT_EQ(CountLines("Registering for remote data callback"), 1);
    // The event is static and passes the set along; it is raised here with the very set that the
    // component has kept.
    cRemoteData::OnRemoteDataProcessed.Raise(set, S("crc"));
    EXPECT_EQ(CountLines("Received callback as remote data has been processed. You could now read in more values..."), 1);
    EXPECT_EQ(Managed::StringToUTF8(cSaveDataComponent::GetXMLSerialisationString()), "Can't get xml serialsation in non editor builds");
}

TEST_F(SaveDataTest, ReplaceImmediatelyPutsAnEqualCopyInPlace)
{
    cSaveDataPlayer* downloaded = cSaveDataPlayer::New();
    downloaded->SetHighscore(321);
    Managed::DictionaryObject* gameData = Managed::DictionaryNew();
    Managed::DictionarySet(gameData, S("player"), cSaveDataComponent::SerializeObjectToString(downloaded));
    m_Player->m_DataSyncReceivedAction = REPLACE_DATA_IMMEDIATLY;
    m_Player->OnDatabaseDownloadGameData(gameData);
    // The download is used up at once, so nothing is left waiting for a later request.
    EXPECT_FALSE(m_Player->HasDataBeenDownloaded());
    EXPECT_EQ(m_Player->GetSaveData()->m_Highscore, 321);
    EXPECT_NE(m_Player->GetSaveData(), m_Player->m_DownloadedSaveData);
    // a statistics record is not a player record: the reader refuses it for this component
    Managed::DictionarySet(gameData, S("player"), cSaveDataComponent::SerializeObjectToString(m_Stats->GetSaveData()));
    // The entry is a well-formed record of another class. It is refused for its class before the
    // replacement, so the score stays 321 even though this component replaces data immediately.
    m_Player->OnDatabaseDownloadGameData(gameData);
    EXPECT_EQ(m_Player->GetSaveData()->m_Highscore, 321);
    EXPECT_EQ(CountLines("class cSaveDataStats is not accepted here"), 1);
}
