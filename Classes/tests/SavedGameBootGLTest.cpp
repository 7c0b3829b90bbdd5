// The game's saves across player processes, each boot in a child of the test (the engine starts
// once per process) on the built sample, the fixed clock and the touch table.
//
// A run's statistics: a first boot taps the hub's Play button, runs until the runner crashes and
// the results page shows (then taps its Home button, where it has one, back to the hub); a second
// boot on the same documents folder reads the run's statistics, best distance and best score back
// from the save files. The statistics count the run once: the end-of-run checks run once a run.
//
// Damaged files: a first boot leaves the save files and the store's database in its user folders;
// a copy of them is cut short or changed by hand, and a boot on the copy logs each refusal, leaves
// the damaged bytes on disk (a refused save file moved aside to ".broken", the database where it
// was), shows the hub, and a tap on Play starts a run that covers ground.

#include "Classes/tests/BuiltRunTestSupport.h"
#include "Classes/tests/InProcessBootTestSupport.h"
#include "Classes/tests/PlayerProcessTestSupport.h"

#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Run/GameInit.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/LoadingScreen.h"
#include "Game/UI/ResultsCounters.h"
#include "Game/UI/UIManager.h"
#include "Platform/Foundation/SystemLog.h"
#include "Platform/ManagedRuntime/DateTime.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "Platform/UIKit/Touch.h"
#include "Platform/UIKit/View.h"
#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/GraphicsResources/ScreenManager.h"
#include "Runtime/IosPlayerGlue/TouchInput.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Object.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <utility>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

constexpr int kDamagedBootHubFrameLimit = 1800; // 30 s of the fixed clock
constexpr int kDamagedBootRunFrameLimit = 900;  // the countdown and the first metres
constexpr float kDamagedBootRunMetres = 5.0f;

std::string DamagedBootReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void DamagedBootWriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

// The user folders a boot of that bundle path uses (see StartInProcessBoot).
fs::path DamagedBootUserRoot(const fs::path& bundle)
{
    return bundle.string() + "-in-process-user";
}

// Boots the bundle on the fixed clock with the system log recorded, makes the player a returning
// one once the boot scene's managers are awake, and steps until the overlay is idle and the hub has
// slid in. False, with the reason, when the hub is not shown.
bool DamagedBootToTheHub(const fs::path& bundle, std::string& problems)
{
    // The daily challenge's day whenever the test runs.
    SetInProcessBootOnTheFixedDay();
    Foundation::SetSystemLogSink(Foundation::SystemLogSink::kRecording);
    MarkInProcessBootPlayerReturningFromTheFirstFrame();
    StartInProcessBoot(bundle);
    problems += MakeInProcessBootPlayerReturning();
    int frame = 0;
    for (; frame < kDamagedBootHubFrameLimit; ++frame)
    {
        StepInProcessBootFrame();
        if (cLoadingScreen* overlay = InProcessBootOverlay(); overlay != nullptr && overlay->IsIdle())
            break;
    }
    // The hub comes once the overlay has gone (a popup of the boot may show first) and slides in
    // over a quarter of a second.
    cUIManager* ui = cUIManager::GetInstance();
    Managed::StringObject* hub = Managed::StringNew("HUB");
    for (int waited = 0; waited < kDamagedBootHubFrameLimit && ui != nullptr && !ui->IsPageVisible(hub); ++waited)
        StepInProcessBootFrame();
    for (int i = 0; i < 30; ++i)
        StepInProcessBootFrame();
    if (ui == nullptr || !ui->IsPageVisible(hub))
    {
        problems += "the hub is not shown " + std::to_string(frame) + " frames after the boot (on screen: " +
                    InProcessBootPagesOnScreen() + ")\n";
        return false;
    }
    return true;
}

// The button of that name on the page of that name.
GameObject* DamagedBootButton(const char* name, const char* page)
{
    std::vector<Object*> gameObjects;
    FindObjectsOfType(GameObject::kClassID, &gameObjects, false);
    for (Object* object : gameObjects)
    {
        GameObject& candidate = *static_cast<GameObject*>(object);
        Transform* parent = std::string(candidate.GetName()) == name ? candidate.GetComponent<Transform>().GetParent() : nullptr;
        if (parent != nullptr && std::string(parent->GetGameObject().GetName()) == page)
            return &candidate;
    }
    return nullptr;
}

// Taps the button where the UI camera shows its centre; false, with the reason, when there is
// nothing to tap on.
bool DamagedBootTapButton(const char* name, const char* page, std::string& problems)
{
    GameObject* button = DamagedBootButton(name, page);
    if (button == nullptr)
    {
        problems += std::string("no ") + name + " button on " + page + "\n";
        return false;
    }
    return BuiltRun::TapObject(*button, problems);
}

// Taps the hub's Play button and steps until the runner runs and has covered a few metres. False,
// with the reason, otherwise.
bool DamagedBootTapPlayAndRun(std::string& problems)
{
    if (!DamagedBootTapButton("Play", "HUB", problems))
        return false;
    cGameManager* game = nullptr;
    for (int frame = 0; frame < kDamagedBootRunFrameLimit; ++frame)
    {
        StepInProcessBootFrame();
        game = cGameManager::GetInstance();
        if (game != nullptr && game->IsRunnerAliveAndRunnerMode() && game->m_fDistancePerRun >= kDamagedBootRunMetres)
            return true;
    }
    problems += "no run covered " + std::to_string(kDamagedBootRunMetres) + " m within " +
                std::to_string(kDamagedBootRunFrameLimit) + " frames of the tap on Play (distance " +
                std::to_string(game != nullptr ? game->m_fDistancePerRun : -1.0f) + ")\n";
    return false;
}

// What a child found: "problems" (empty when all held) and "log" (the console, then the system
// log's lines) in its results folder.
[[noreturn]] void DamagedBootEnd(const fs::path& results, const std::string& problems)
{
    std::string log = InProcessBootConsole();
    for (const std::string& line : Foundation::GetRecordedSystemLog())
        log += line + "\n";
    std::ofstream(results / "problems", std::ios::binary) << problems;
    std::ofstream(results / "log", std::ios::binary) << log;
    std::fprintf(stderr, "the boot ended\n");
    std::fflush(stderr);
    std::_Exit(0);
}

// The first boot: to the hub and a second more, which leaves the save files and the database.
[[noreturn]] void DamagedBootFirst(const fs::path& bundle, const fs::path& results)
{
    std::string problems;
    if (DamagedBootToTheHub(bundle, problems))
        for (int i = 0; i < 60; ++i)
            StepInProcessBootFrame();
    DamagedBootEnd(results, problems);
}

// A boot on damaged files: to the hub, then a tap on Play and the first metres of the run.
[[noreturn]] void DamagedBootPlay(const fs::path& bundle, const fs::path& results)
{
    std::string problems;
    if (DamagedBootToTheHub(bundle, problems))
        DamagedBootTapPlayAndRun(problems);
    DamagedBootEnd(results, problems);
}

constexpr int kDamagedBootCrashFrameLimit = 3600;   // a minute of running
constexpr int kDamagedBootResultsFrameLimit = 1800; // the game-over page and the results

// The statistics a run leaves, one "name value" line each.
std::string DamagedBootStatisticsText()
{
    cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::GetInstance();
    if (stats == nullptr)
        return "no statistics component\n";
    std::string text;
    const std::pair<const char*, eIntStats> kept[] = {{"distance", INTSTAT_DISTANCE_RUN},
                                                      {"best distance", INTSTAT_HIGH_DISTANCE_RUN},
                                                      {"score", INTSTAT_POINTS_SCORED},
                                                      {"time", INTSTAT_TIME_RUN}};
    for (const auto& [name, stat] : kept)
        text += std::string(name) + " " + std::to_string(stats->GetIntStat(stat, STATPERIOD_ALL_TIME)) + "\n";
    if (cSaveDataComponent_Player* player = cSaveDataComponent_Player::GetInstance(); player != nullptr && player->GetSaveData())
        text += "best score " + std::to_string(player->GetSaveData()->m_Highscore) + "\n";
    return text;
}

// The first boot of the run's test: the hub, a tap on Play, the run until the runner crashes, on
// until the results page shows, and Home back to the hub where the page has it. Writes the run's
// distance and the statistics then held.
[[noreturn]] void DamagedBootPlayToTheResults(const fs::path& bundle, const fs::path& results)
{
    std::string problems;
    if (DamagedBootToTheHub(bundle, problems) && DamagedBootTapPlayAndRun(problems))
    {
        cGameManager* game = cGameManager::GetInstance();
        int frame = 0;
        for (; frame < kDamagedBootCrashFrameLimit && !game->m_bRunnerDead; ++frame)
            StepInProcessBootFrame();
        std::ofstream(results / "distance", std::ios::binary) << int(game->m_fDistancePerRun) << "\n";
        if (!game->m_bRunnerDead)
            problems += "the runner ran " + std::to_string(frame) + " frames without a crash\n";
        cUIManager* ui = cUIManager::GetInstance();
        Managed::StringObject* resultsPage = Managed::StringNew("Results_Results");
        Managed::StringObject* gameOverPage = Managed::StringNew("GameOver");
        bool sawGameOver = false;
        for (frame = 0; frame < kDamagedBootResultsFrameLimit && !ui->IsPageVisible(resultsPage); ++frame)
        {
            StepInProcessBootFrame();
            sawGameOver = sawGameOver || ui->IsPageVisible(gameOverPage);
        }
        if (!sawGameOver)
            problems += "no game-over page after the crash\n";
        if (!ui->IsPageVisible(resultsPage))
            problems += "no results page " + std::to_string(frame) + " frames after the crash\n";
        // The results page's Home button, where it has one, once the results have counted up and
        // it takes taps; a few seconds of the results otherwise.
        Managed::StringObject* hub = Managed::StringNew("HUB");
        const bool hasHome = DamagedBootButton("Results Home", "Results_Results") != nullptr;
        for (int tap = 0; tap < 20 && problems.empty() && !ui->IsPageVisible(hub); ++tap)
        {
            if (hasHome && !DamagedBootTapButton("Results Home", "Results_Results", problems))
                break;
            for (int i = 0; i < 30; ++i)
                StepInProcessBootFrame();
        }
        if (hasHome && problems.empty() && !ui->IsPageVisible(hub))
            problems += "no hub after tapping Home on the results\n";
    }
    std::ofstream(results / "statistics", std::ios::binary) << DamagedBootStatisticsText();
    DamagedBootEnd(results, problems);
}

// The text the hub's best-score line shows ("HUB Best"), or what is missing.
std::string DamagedBootHubBestText()
{
    Managed::Array<OrvexEngine::Object*>* displays =
        OrvexEngine::Object::FindObjectsOfType(OrvexEngine::Binding::TypeOf<cDisplayRunScore>());
    for (int i = 0; displays != nullptr && i < displays->m_Length; ++i)
    {
        auto* display = static_cast<cDisplayRunScore*>((*displays)[i]);
        if (display == nullptr || Managed::StringToUTF8(display->get_gameObject()->get_name()) != "HUB Best")
            continue;
        if (!display->m_Text)
            return "(no text)";
        return Managed::StringToUTF8(display->m_Text->get_text());
    }
    return "(no best-score line on the hub)";
}

// The second boot of the run's test: the hub, the statistics it read from the save files and the
// best score its line shows.
[[noreturn]] void DamagedBootReadBack(const fs::path& bundle, const fs::path& results)
{
    std::string problems;
    DamagedBootToTheHub(bundle, problems);
    std::ofstream(results / "statistics", std::ios::binary) << DamagedBootStatisticsText();
    std::ofstream(results / "hub best", std::ios::binary) << DamagedBootHubBestText();
    DamagedBootEnd(results, problems);
}

// How a file is damaged.
enum class DamageKind
{
    kCutShort,           // the first half of its bytes kept
    kClassNameChanged,   // a letter of the save record's class name changed
    kStoredValueChanged, // every stored value of the database replaced by another Base64 text
};

struct FileDamage
{
    const char* file; // under the user folders
    DamageKind kind;
    // The line the boot logs for it: the file's full path between the two texts, or only the
    // second when the line names no file.
    const char* beforePath;
    const char* refusal;
};

struct DamagedBootCase
{
    const char* name;
    FileDamage damages[2];
};

const char kDamagedBootStoreFile[] = "Library/Application Support/store.kv.db";

const DamagedBootCase kDamagedBootCases[] = {
    {"statistics and database cut short",
     {{"Documents/qvsvg01_stats.qvg", DamageKind::kCutShort, "Save file ", " is not valid save data ("},
      {kDamagedBootStoreFile, DamageKind::kCutShort, "[*** ERROR ***] KESTRO KeyValDatabase: The database ",
       " cannot be read; it is left as it is and this session's store is kept in "}}},
    {"player record and database values changed by hand",
     {{"Documents/qvsvg01_player.qvg", DamageKind::kClassNameChanged, "Save file ", " is not valid save data ("},
      {kDamagedBootStoreFile, DamageKind::kStoredValueChanged, nullptr, " could not be decrypted."}}},
};

// Damages the file as the case says; empty, or what went wrong.
std::string DamageFile(const fs::path& path, DamageKind kind)
{
    std::string bytes = DamagedBootReadBytes(path);
    if (bytes.empty())
        return "no file " + path.string() + " to damage\n";
    switch (kind)
    {
    case DamageKind::kCutShort:
        bytes.resize(bytes.size() / 2);
        DamagedBootWriteBytes(path, bytes);
        return {};
    case DamageKind::kClassNameChanged:
    {
        const size_t at = bytes.find("cSaveData");
        if (at == std::string::npos)
            return "no record class name in " + path.string() + "\n";
        bytes[at + 1] = 'Z';
        DamagedBootWriteBytes(path, bytes);
        return {};
    }
    case DamageKind::kStoredValueChanged:
    {
        sqlite3* db = nullptr;
        std::string error;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
            sqlite3_exec(db, "UPDATE kv_store SET val = 'QUFBQUFBQUFBQUFBQUFBQQ=='", nullptr, nullptr, nullptr) != SQLITE_OK)
            error = std::string("the database could not be changed: ") + sqlite3_errmsg(db) + "\n";
        else if (sqlite3_changes(db) == 0)
            error = "the database holds no values to change\n";
        sqlite3_close(db);
        return error;
    }
    }
    return "an unknown damage\n";
}

// The keys of a database file, sorted; empty when it cannot be read.
std::vector<std::string> DamagedBootKeysOf(const fs::path& path)
{
    std::vector<std::string> keys;
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT key FROM kv_store ORDER BY key", -1, &statement, nullptr) == SQLITE_OK)
        while (sqlite3_step(statement) == SQLITE_ROW)
            keys.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return keys;
}

// Empty when the database at the path still holds every key the damaged bytes held; else the
// missing ones.
std::string DamagedBootStoreKeys(const fs::path& path, const std::string& damagedBytes)
{
    const fs::path copy = path.string() + ".damaged-copy";
    DamagedBootWriteBytes(copy, damagedBytes);
    const std::vector<std::string> before = DamagedBootKeysOf(copy);
    fs::remove(copy);
    const std::vector<std::string> after = DamagedBootKeysOf(path);
    std::string missing = before.empty() ? "the damaged database held no keys\n" : "";
    for (const std::string& key : before)
        if (!std::binary_search(after.begin(), after.end(), key))
            missing += "no key " + key + "\n";
    return missing;
}

class SavedGameBootGLTest : public ::testing::Test
{
protected:
    // The death tests' children execute this program again: they take their parent's folder.
    static void SetUpTestSuite() { s_Suite.SetUp("ORVEX_SAVED_GAME_TEST_ROOT", "orvex_saved_game_"); }
    static void TearDownTestSuite() { s_Suite.TearDown("ORVEX_SAVED_GAME_TEST_ROOT"); }

    // A bundle path of its own (a link to the built sample), so its boots have their own user
    // folders.
    static fs::path BundleNamed(const std::string& name)
    {
        const fs::path link = s_Root / name;
        std::error_code error;
        if (!fs::exists(link))
            fs::create_directory_symlink(s_Root / "bundle", link, error);
        fs::create_directories(s_Root / (name + "-results"));
        return link;
    }

    static inline InProcessBootSuiteFolder s_Suite;
    static inline const fs::path& s_Root = s_Suite.root;
    static inline const std::string& s_Problem = s_Suite.problem;
};

TEST_F(SavedGameBootGLTest, ARunsStatisticsAreSavedAndASecondBootReadsThemBack)
{
    ASSERT_TRUE(s_Problem.empty()) << s_Problem;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path bundle = BundleNamed("played");
    const fs::path results = s_Root / "played-results";
    const fs::path again = s_Root / "played-again";
    fs::create_directories(again);
    EXPECT_EXIT(DamagedBootPlayToTheResults(bundle, results), testing::ExitedWithCode(0), "the boot ended");
    EXPECT_EQ(DamagedBootReadBytes(results / "problems"), "") << DamagedBootReadBytes(results / "log");
    const std::string distance = DamagedBootReadBytes(results / "distance");
    const std::string played = DamagedBootReadBytes(results / "statistics");
    EXPECT_EXIT(DamagedBootReadBack(bundle, again), testing::ExitedWithCode(0), "the boot ended");
    EXPECT_EQ(DamagedBootReadBytes(again / "problems"), "") << DamagedBootReadBytes(again / "log");
    // The run's distance is its own statistic and the best so far: the first run of the player.
    ASSERT_NE(distance, "");
    ASSERT_NE(distance, "0\n");
    EXPECT_EQ(played.rfind("distance " + distance, 0), 0u) << played;
    EXPECT_NE(played.find("best distance " + distance), std::string::npos) << played;
    EXPECT_EQ(DamagedBootReadBytes(again / "statistics"), played);
    // The hub shows the best score the save files hold: the run's score, submitted by the results.
    const size_t score = played.find("\nscore ");
    ASSERT_NE(score, std::string::npos) << played;
    const std::string scoreValue = played.substr(score + 7, played.find('\n', score + 1) - score - 7);
    EXPECT_NE(scoreValue, "0") << played;
    EXPECT_NE(played.find("best score " + scoreValue + "\n"), std::string::npos) << played;
    EXPECT_EQ(DamagedBootReadBytes(again / "hub best"), scoreValue);
}

TEST_F(SavedGameBootGLTest, DamagedFilesAreRefusedLeftOnDiskAndTheGamePlays)
{
    ASSERT_TRUE(s_Problem.empty()) << s_Problem;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path first = BundleNamed("first");
    EXPECT_EXIT(DamagedBootFirst(first, s_Root / "first-results"), testing::ExitedWithCode(0), "the boot ended");
    ASSERT_EQ(DamagedBootReadBytes(s_Root / "first-results" / "problems"), "");

    int index = 0;
    for (const DamagedBootCase& c : kDamagedBootCases)
    {
        SCOPED_TRACE(c.name);
        const std::string name = "damaged" + std::to_string(index++);
        const fs::path bundle = BundleNamed(name);
        const fs::path user = DamagedBootUserRoot(bundle);
        const fs::path results = s_Root / (name + "-results");
        // (the death test's child runs these lines again, on the same files: the same damage)
        fs::remove_all(user);
        fs::copy(DamagedBootUserRoot(first), user, fs::copy_options::recursive);
        std::string damaged[2];
        for (int i = 0; i < 2; ++i)
        {
            ASSERT_EQ(DamageFile(user / c.damages[i].file, c.damages[i].kind), "");
            damaged[i] = DamagedBootReadBytes(user / c.damages[i].file);
        }
        EXPECT_EXIT(DamagedBootPlay(bundle, results), testing::ExitedWithCode(0), "the boot ended");
        const std::string log = DamagedBootReadBytes(results / "log");
        EXPECT_EQ(DamagedBootReadBytes(results / "problems"), "") << log;
        for (int i = 0; i < 2; ++i)
        {
            const FileDamage& damage = c.damages[i];
            const fs::path path = user / damage.file;
            const bool saveFile = damage.file != std::string(kDamagedBootStoreFile);
            const std::string line =
                damage.beforePath != nullptr ? damage.beforePath + path.string() + damage.refusal : damage.refusal;
            EXPECT_NE(log.find(line), std::string::npos) << "no \"" << line << "\" in the log:\n" << log;
            // A refused save file is moved aside for the next save; the database stays where it is,
            // untouched when it cannot be read, with all its keys when only values were refused.
            if (damage.kind == DamageKind::kStoredValueChanged)
            {
                EXPECT_EQ(DamagedBootStoreKeys(path, damaged[i]), "") << path;
                continue;
            }
            const fs::path kept = saveFile ? fs::path(path.string() + ".broken") : path;
            EXPECT_TRUE(DamagedBootReadBytes(kept) == damaged[i]) << kept << " does not hold the damaged bytes";
        }
    }
}
} // namespace
