// Files a start reads, damaged by hand, one row a boot: a first boot of the built sample leaves a
// returning player's container (save records, the store's database, the preferences, the shader
// cache); each row copies that container for a bundle path of its own, damages one file (emptied,
// cut short, random bytes, a huge length, a folder in its place, made immutable) and boots it in a
// fresh child of the test on the fixed clock. A damaged container still reaches the hub with its
// Play button within 600 frames, logs the row's line and keeps what the player saved (the bytes
// stay, or move aside whole); a damaged file of the bundle's data ends the boot with status 1 and
// one line naming the file.

#include "Classes/tests/BuiltRunTestSupport.h"
#include "Classes/tests/InProcessBootTestSupport.h"
#include "Classes/tests/PlayerProcessTestSupport.h"

#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Progression/SaveDataManager.h"
#include "Game/UI/UIManager.h"
#include "Game/VirtualGoods/StoreInventory.h"
#include "Platform/Foundation/SystemLog.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Transform.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

constexpr int kDamagedFilesHubFrames = 600; // ten seconds of the fixed clock
constexpr const char* kDamagedFilesRootVariable = "ORVEX_DAMAGED_FILES_TEST_ROOT";

std::string DamagedFilesRead(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void DamagedFilesWrite(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), std::streamsize(bytes.size()));
}

// The container a boot of that bundle path keeps (see StartInProcessBoot).
fs::path DamagedFilesContainer(const fs::path& bundle)
{
    return bundle.string() + "-in-process-user";
}

// What a child found, written where it ends however it ends (an exit of the engine included).
struct DamagedFilesChild
{
    fs::path results;
    std::string problems;
};

DamagedFilesChild& Child()
{
    static DamagedFilesChild child;
    return child;
}

void WriteChildResults()
{
    std::string log = InProcessBootConsole();
    for (const std::string& line : Foundation::GetRecordedSystemLog())
        log += line + "\n";
    std::ofstream(Child().results / "problems", std::ios::binary) << Child().problems;
    std::ofstream(Child().results / "log", std::ios::binary) << log;
}

// Whether the hub's Play button is on screen: the loading overlay idle over the loaded game (not
// covering it), the page shown and the button active in it.
bool DamagedFilesPlayShows()
{
    cLoadingScreen* overlay = InProcessBootOverlay();
    if (overlay == nullptr || !overlay->IsIdle())
        return false;
    cUIManager* ui = cUIManager::GetInstance();
    if (ui == nullptr || !ui->IsPageVisible(Managed::StringNew("HUB")))
        return false;
    std::vector<Object*> gameObjects;
    FindObjectsOfType(GameObject::kClassID, &gameObjects, false);
    for (Object* object : gameObjects)
    {
        GameObject& candidate = *static_cast<GameObject*>(object);
        if (std::string(candidate.GetName()) != "Play")
            continue;
        Transform* parent = candidate.GetComponent<Transform>().GetParent();
        if (parent != nullptr && std::string(parent->GetGameObject().GetName()) == "HUB" &&
            candidate.IsActiveInHierarchy())
            return true;
    }
    return false;
}

// A boot of the bundle: the player made a returning one as the managers wake, then frames until
// the hub's Play shows (and a second more, so what the boot saves is on disk) or the frames run
// out. A boot the engine ends (a damaged install) ends the child there, with its status.
[[noreturn]] void DamagedFilesBoot(const fs::path& bundle, const fs::path& results,
                                   void (*atTheHub)(const fs::path& results) = nullptr,
                                   void (*atTheEnd)(const fs::path& results) = nullptr)
{
    Child().results = results;
    // made before the handler is registered, so they outlive it
    InProcessBootConsole().clear();
    std::atexit(&WriteChildResults);
    SetInProcessBootOnTheFixedDay();
    Foundation::SetSystemLogSink(Foundation::SystemLogSink::kRecording);
    MarkInProcessBootPlayerReturningFromTheFirstFrame();
    StartInProcessBoot(bundle);
    const double started = InProcessBootClock();
    const auto frames = [&] { return int((InProcessBootClock() - started) * 60.0 + 0.5); };
    Child().problems += MakeInProcessBootPlayerReturning();
    while (frames() < kDamagedFilesHubFrames && !DamagedFilesPlayShows())
        StepInProcessBootFrame();
    if (!DamagedFilesPlayShows())
        Child().problems += "the hub's Play is not shown after " + std::to_string(frames()) +
                            " frames (on screen: " + InProcessBootPagesOnScreen() + ")\n";
    else if (atTheHub != nullptr)
        atTheHub(results);
    for (int i = 0; i < 60; ++i)
        StepInProcessBootFrame();
    if (atTheEnd != nullptr)
        atTheEnd(results);
    WriteChildResults();
    std::fprintf(stderr, "the boot ended\n");
    std::fflush(stderr);
    std::_Exit(0);
}

void PrintTo(const struct DamagedFileRow& row, std::ostream* out);

enum class DamagedPlace
{
    kContainer, // under the first boot's container
    kBundle,    // under the bundle's "Data"
};

enum class Damage
{
    kEmptied,
    kCutShort,         // the first half kept
    kRandomBytes,      // as long as before, every byte another
    kHugeLength,       // grown (sparse) past 16 MiB, the bytes before kept
    kFolder,           // a folder, with a file in it, in its place
    kImmutable,        // the file as it was, made immutable
    kTableDropped,     // a database without the store's table
    kHugeMetadataSize, // a serialized file whose header gives a metadata size past its end
    kFormatChanged,    // a serialized file whose header names a format no engine writes
    kObjectsMisSized,  // a serialized file whose object entries each give 4 bytes more than their data
};

// What the damaged file is afterwards.
enum class Afterwards
{
    kAsDamaged,  // the damaged bytes (or folder) where they were
    kMovedAside, // the damaged bytes under the name plus the suffix
    kRebuilt,    // a regular file of fewer than 16 MiB (a cache entry made anew)
    kTakenInUse, // a file the store made into an empty store (an empty file, or one without the table)
};

struct DamagedFileRow
{
    const char* name;
    DamagedPlace place;
    const char* file; // "*" as the last part: the first entry of that folder
    Damage damage;
    // The line the boot logs, "{}" standing for the damaged file's full path; null: none expected,
    // and `absent` must not be in the log.
    const char* line;
    const char* absent;
    Afterwards afterwards;
    const char* suffix; // kMovedAside's
};

const char kStoreFile[] = "Library/Application Support/store.kv.db";
const char kShaderEntry[] = "Library/Caches/OrvexShaderCache/*";
const char kPreferences[] = "Library/Preferences/standard.defaults";
const char kStoreLine[] = "[*** ERROR ***] KESTRO KeyValDatabase: The database {} cannot be ";
const char kRefusedFileLine[] = "The serialized file \"{}\" cannot be loaded: ";

const DamagedFileRow kDamagedFileRows[] = {
    {"StoreEmptied", DamagedPlace::kContainer, kStoreFile, Damage::kEmptied, nullptr,
     "KESTRO KeyValDatabase: The database", Afterwards::kTakenInUse, nullptr},
    {"StoreWithoutItsTable", DamagedPlace::kContainer, kStoreFile, Damage::kTableDropped, nullptr,
     "KESTRO KeyValDatabase: The database", Afterwards::kTakenInUse, nullptr},
    {"StoreCutShort", DamagedPlace::kContainer, kStoreFile, Damage::kCutShort,
     "[*** ERROR ***] KESTRO KeyValDatabase: The database {} cannot be read; it is left as it is", nullptr,
     Afterwards::kAsDamaged, nullptr},
    {"StoreOfRandomBytes", DamagedPlace::kContainer, kStoreFile, Damage::kRandomBytes, kStoreLine, nullptr,
     Afterwards::kAsDamaged, nullptr},
    {"StoreAFolder", DamagedPlace::kContainer, kStoreFile, Damage::kFolder, kStoreLine, nullptr,
     Afterwards::kAsDamaged, nullptr},
    {"StoreImmutable", DamagedPlace::kContainer, kStoreFile, Damage::kImmutable,
     "[*** ERROR ***] KESTRO KeyValDatabase: The database {} cannot be written; it is left as it is", nullptr,
     Afterwards::kAsDamaged, nullptr},
    {"ShaderCacheEntryAFolder", DamagedPlace::kContainer, kShaderEntry, Damage::kFolder, nullptr,
     "OpenGLES error", Afterwards::kAsDamaged, nullptr},
    {"ShaderCacheEntryOfTerabytes", DamagedPlace::kContainer, kShaderEntry, Damage::kHugeLength, nullptr,
     "OpenGLES error", Afterwards::kRebuilt, nullptr},
    {"ShaderCacheEntryOfRandomBytes", DamagedPlace::kContainer, kShaderEntry, Damage::kRandomBytes, nullptr,
     "OpenGLES error", Afterwards::kRebuilt, nullptr},
    {"PlayerRecordCutShort", DamagedPlace::kContainer, "Documents/qvsvg01_player.qvg", Damage::kCutShort,
     "Save file {} is not valid save data (", nullptr, Afterwards::kMovedAside, ".broken"},
    {"PlayerRecordOfAHugeLength", DamagedPlace::kContainer, "Documents/qvsvg01_player.qvg",
     Damage::kHugeLength,
     "Save file {} could not be read: the file is larger than any save; it is moved aside", nullptr,
     Afterwards::kMovedAside, ".broken"},
    {"PlayerRecordAFolder", DamagedPlace::kContainer, "Documents/qvsvg01_player.qvg", Damage::kFolder,
     "Save file {} could not be read: it is a folder, not a file", "larger than any save",
     Afterwards::kAsDamaged, nullptr},
    {"StatisticsRecordOfRandomBytes", DamagedPlace::kContainer, "Documents/qvsvg01_stats.qvg",
     Damage::kRandomBytes, "Save file {} is not valid save data (", nullptr, Afterwards::kMovedAside,
     ".broken"},
    {"AchievementsRecordCutShort", DamagedPlace::kContainer, "Documents/qvsvg01_achievements.qvg",
     Damage::kCutShort, "Save file {} is not valid save data (", nullptr, Afterwards::kMovedAside, ".broken"},
    {"MissionsRecordCutShort", DamagedPlace::kContainer, "Documents/qvsvg01_missions.qvg", Damage::kCutShort,
     "Save file {} is not valid save data (", nullptr, Afterwards::kMovedAside, ".broken"},
    {"PreferencesOfRandomBytes", DamagedPlace::kContainer, kPreferences, Damage::kRandomBytes,
     "UserDefaults: '{}' is damaged (", nullptr, Afterwards::kMovedAside, ".damaged"},
    {"PreferencesAFolder", DamagedPlace::kContainer, kPreferences, Damage::kFolder,
     "UserDefaults: could not read '{}' (", nullptr, Afterwards::kAsDamaged, nullptr},
    {"MainDataFormatChanged", DamagedPlace::kBundle, "mainData", Damage::kFormatChanged, kRefusedFileLine,
     nullptr, Afterwards::kAsDamaged, nullptr},
    {"FirstLevelCutShort", DamagedPlace::kBundle, "level1", Damage::kCutShort, kRefusedFileLine, nullptr,
     Afterwards::kAsDamaged, nullptr},
    {"SharedAssetsOfAHugeMetadataSize", DamagedPlace::kBundle, "sharedassets0.assets",
     Damage::kHugeMetadataSize, kRefusedFileLine, nullptr, Afterwards::kAsDamaged, nullptr},
    {"DefaultResourcesCutShort", DamagedPlace::kBundle, "orvex default resources", Damage::kCutShort,
     kRefusedFileLine, nullptr, Afterwards::kAsDamaged, nullptr},
    // the file's objects are never read half: its scripts' behaviours say nothing of layouts
    {"SharedAssetsCutShort", DamagedPlace::kBundle, "sharedassets0.assets", Damage::kCutShort, kRefusedFileLine,
     "serialization layout", Afterwards::kAsDamaged, nullptr},
    {"SharedAssetsOfMisSizedObjects", DamagedPlace::kBundle, "sharedassets0.assets", Damage::kObjectsMisSized,
     "The serialized file \"{}\" cannot be loaded: the object of path ID ", "serialization layout",
     Afterwards::kAsDamaged, nullptr},
};

void PrintTo(const DamagedFileRow& row, std::ostream* out)
{
    *out << row.name;
}

// Every object entry of a serialized file but the one stored last gives 4 bytes more than its
// data (the header and the data as they were); empty, or what went wrong. The file is a
// little-endian one of format 15, as the builder writes them.
std::string GrowObjectEntries(const fs::path& path, std::string& bytes)
{
    const auto bigEndian32 = [&](size_t at)
    { return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
             (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3])); };
    if (bytes.size() < 20 || bigEndian32(8) != 15 || bytes[16] != 0)
        return "the file to damage is not a little-endian file of format 15\n";
    const size_t metadataEnd = std::min(bytes.size(), size_t(20) + bigEndian32(0));
    size_t at = 20;
    const auto take = [&](void* out, size_t n)
    {
        if (at + n > metadataEnd)
            return false;
        std::memcpy(out, &bytes[at], n);
        at += n;
        return true;
    };
    at = bytes.find('\0', at) + 1; // the engine version
    int32_t platform = 0;
    uint8_t hasTrees = 0;
    int32_t typeCount = 0;
    if (at == 0 || !take(&platform, 4) || !take(&hasTrees, 1) || !take(&typeCount, 4) || hasTrees > 1)
        return "the metadata's types cannot be read\n";
    for (int32_t t = 0; t < typeCount; ++t)
    {
        int32_t typeID = 0;
        char hashes[32];
        if (!take(&typeID, 4) || !take(hashes, typeID < 0 ? 32 : 16))
            return "the metadata's types cannot be read\n";
        int32_t counts[2] = {0, 0};
        if (hasTrees == 1 && (!take(counts, 8) || (at += size_t(counts[0]) * 24 + size_t(counts[1])) > metadataEnd))
            return "the metadata's type trees cannot be read\n";
    }
    int32_t objectCount = 0;
    if (!take(&objectCount, 4) || objectCount < 2)
        return "the metadata holds fewer than two objects\n";
    struct Entry
    {
        int32_t byteStart;
        size_t sizeAt;
    };
    std::vector<Entry> entries;
    for (int32_t i = 0; i < objectCount; ++i)
    {
        at = 20 + ((at - 20 + 3) & ~size_t(3));
        char rest[13];
        int64_t pathID = 0;
        int32_t byteStart = 0;
        if (!take(&pathID, 8) || !take(&byteStart, 4))
            return "the object table cannot be read\n";
        entries.push_back({byteStart, at});
        if (!take(rest, 13))
            return "the object table cannot be read\n";
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.byteStart < b.byteStart; });
    entries.pop_back();
    for (const Entry& entry : entries)
    {
        int32_t size = 0;
        std::memcpy(&size, &bytes[entry.sizeAt], 4);
        size += 4;
        std::memcpy(&bytes[entry.sizeAt], &size, 4);
    }
    DamagedFilesWrite(path, bytes);
    return {};
}

// Damages the file; empty, or what went wrong.
std::string DamageTheFile(const fs::path& path, Damage damage)
{
    std::string bytes = DamagedFilesRead(path);
    if (bytes.empty() && damage != Damage::kFolder)
        return "no file " + path.string() + " to damage\n";
    switch (damage)
    {
    case Damage::kEmptied:
        DamagedFilesWrite(path, "");
        return {};
    case Damage::kCutShort:
        bytes.resize(bytes.size() / 2);
        DamagedFilesWrite(path, bytes);
        return {};
    case Damage::kRandomBytes:
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = char(((i + 1) * 2654435761u) >> 11);
        DamagedFilesWrite(path, bytes);
        return {};
    case Damage::kHugeLength:
    {
        std::error_code error;
        fs::resize_file(path,
                        path.string().find("OrvexShaderCache") != std::string::npos
                            ? (uintmax_t(1) << 41)
                            : (uintmax_t(16) << 20) + 4096,
                        error);
        return error ? "the file could not be grown: " + error.message() + "\n" : std::string();
    }
    case Damage::kFolder:
        fs::remove_all(path);
        fs::create_directories(path / "inside");
        return {};
    case Damage::kImmutable:
        return std::system(("chattr +i " + ShellQuote(path.string()) + " 2>/dev/null").c_str()) == 0
                   ? std::string()
                   : std::string("skip: the file system cannot make a file immutable");
    case Damage::kTableDropped:
    {
        sqlite3* db = nullptr;
        std::string error;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
            sqlite3_exec(db, "DROP TABLE kv_store; CREATE TABLE other (a TEXT)", nullptr, nullptr, nullptr) !=
                SQLITE_OK)
            error = std::string("the table could not be dropped: ") + sqlite3_errmsg(db) + "\n";
        sqlite3_close(db);
        return error;
    }
    case Damage::kHugeMetadataSize:
        bytes[0] = '\x7f';
        DamagedFilesWrite(path, bytes);
        return {};
    case Damage::kFormatChanged:
        bytes[11] = '\x63';
        DamagedFilesWrite(path, bytes);
        return {};
    case Damage::kObjectsMisSized:
        return GrowObjectEntries(path, bytes);
    }
    return "an unknown damage\n";
}

// The damaged file's bytes, or a folder's entries, for the check afterwards.
std::string DamagedFilesSnapshot(const fs::path& path)
{
    if (!fs::is_directory(path))
        return DamagedFilesRead(path);
    std::string entries = "folder:";
    for (const auto& entry : fs::directory_iterator(path))
        entries += " " + entry.path().filename().string();
    return entries;
}

void MakeMutable(const fs::path& folder)
{
    if (fs::exists(folder))
        std::system(("chattr -R -i " + ShellQuote(folder.string()) + " 2>/dev/null").c_str());
}

class DamagedFilesBootGLTest : public ::testing::TestWithParam<DamagedFileRow>
{
protected:
    static void SetUpTestSuite() { s_Suite.SetUp(kDamagedFilesRootVariable, "orvex_damaged_files_"); }
    static void TearDownTestSuite()
    {
        MakeMutable(s_Suite.root);
        s_Suite.TearDown(kDamagedFilesRootVariable);
    }

    // The first boot's container, made once per process that runs rows; empty, or what went
    // wrong. Whether this test boots it is settled by the parent and handed to its children, so
    // both meet the same death tests in the same order.
    static std::string FirstContainer()
    {
        const fs::path first = s_Suite.root / "first";
        bool bootHere = false;
        if (GTEST_FLAG_GET(internal_run_death_test).empty())
        {
            bootHere = !fs::exists(DamagedFilesContainer(first) / "Documents" / "qvsvg01_player.qvg");
            setenv("ORVEX_DAMAGED_FILES_FIRST_BOOT", bootHere ? "1" : "0", 1);
        }
        else
            bootHere = std::getenv("ORVEX_DAMAGED_FILES_FIRST_BOOT") != nullptr &&
                       std::string(std::getenv("ORVEX_DAMAGED_FILES_FIRST_BOOT")) == "1";
        if (!bootHere)
            return {};
        std::error_code error;
        fs::create_directory_symlink(s_Suite.root / "bundle", first, error);
        fs::create_directories(s_Suite.root / "first-results");
        EXPECT_EXIT(DamagedFilesBoot(first, s_Suite.root / "first-results"), testing::ExitedWithCode(0),
                    "the boot ended");
        const std::string problems = DamagedFilesRead(s_Suite.root / "first-results" / "problems");
        if (!problems.empty())
            return "the first boot: " + problems + DamagedFilesRead(s_Suite.root / "first-results" / "log");
        for (const char* file : {"Documents/qvsvg01_player.qvg", "Documents/qvsvg01_stats.qvg",
                                 "Documents/qvsvg01_achievements.qvg", "Documents/qvsvg01_missions.qvg",
                                 kStoreFile, kPreferences, "Library/Caches/OrvexShaderCache"})
            if (!fs::exists(DamagedFilesContainer(first) / file))
                return std::string("the first boot left no ") + file + "\n";
        return {};
    }

    static inline InProcessBootSuiteFolder s_Suite;
};

TEST_P(DamagedFilesBootGLTest, TheStartGoesOnOrEndsNamingTheFile)
{
    ASSERT_TRUE(s_Suite.problem.empty()) << s_Suite.problem;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const DamagedFileRow& row = GetParam();
    ASSERT_EQ(FirstContainer(), "");

    // A bundle path and a container of the row's own (the death test's child runs these lines
    // again, on the same files: the same damage).
    const fs::path bundle = s_Suite.root / row.name;
    const fs::path container = DamagedFilesContainer(bundle);
    const fs::path results = s_Suite.root / (std::string(row.name) + "-results");
    MakeMutable(container);
    fs::remove_all(container);
    fs::remove_all(bundle);
    fs::remove_all(results);
    fs::create_directories(results);
    fs::copy(DamagedFilesContainer(s_Suite.root / "first"), container, fs::copy_options::recursive);
    if (row.place == DamagedPlace::kBundle)
        fs::copy(s_Suite.root / "bundle", bundle, fs::copy_options::recursive);
    else
        fs::create_directory_symlink(s_Suite.root / "bundle", bundle);

    fs::path path = row.place == DamagedPlace::kBundle ? bundle / "Data" / row.file : container / row.file;
    if (path.filename() == "*")
    {
        std::vector<fs::path> entries;
        for (const auto& entry : fs::directory_iterator(path.parent_path()))
            entries.push_back(entry.path());
        std::sort(entries.begin(), entries.end());
        ASSERT_FALSE(entries.empty()) << "no entry in " << path.parent_path();
        path = entries.front();
    }
    const std::string damageProblem = DamageTheFile(path, row.damage);
    if (damageProblem.rfind("skip: ", 0) == 0)
        GTEST_SKIP() << damageProblem.substr(6);
    ASSERT_EQ(damageProblem, "");
    // (a cache entry of terabytes is not read back: it is checked as rebuilt)
    const std::string damaged =
        row.afterwards == Afterwards::kRebuilt ? std::string() : DamagedFilesSnapshot(path);

    const bool reachesTheHub = row.place == DamagedPlace::kContainer;
    EXPECT_EXIT(DamagedFilesBoot(bundle, results), testing::ExitedWithCode(reachesTheHub ? 0 : 1),
                reachesTheHub ? "the boot ended" : "");
    MakeMutable(container);
    const std::string log = DamagedFilesRead(results / "log");
    // (a boot that ends with status 1 never reached the end of the child, where the hub is waited for)
    if (reachesTheHub)
        EXPECT_EQ(DamagedFilesRead(results / "problems"), "") << log;

    if (row.line != nullptr)
    {
        std::string line = row.line;
        line.replace(line.find("{}"), 2, path.string());
        EXPECT_NE(log.find(line), std::string::npos) << "no \"" << line << "\" in the log:\n" << log;
        if (!reachesTheHub)
            EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << "the line comes twice:\n"
                                                                             << log;
    }
    if (row.absent != nullptr)
        EXPECT_EQ(log.find(row.absent), std::string::npos) << "\"" << row.absent << "\" in the log:\n" << log;

    switch (row.afterwards)
    {
    case Afterwards::kAsDamaged:
        EXPECT_TRUE(DamagedFilesSnapshot(path) == damaged) << path << " does not hold the damaged bytes";
        break;
    case Afterwards::kMovedAside:
        EXPECT_TRUE(DamagedFilesSnapshot(path.string() + row.suffix) == damaged)
            << path << row.suffix << " does not hold the damaged bytes";
        break;
    case Afterwards::kRebuilt:
    {
        struct stat info;
        ASSERT_EQ(stat(path.c_str(), &info), 0) << path;
        EXPECT_TRUE(S_ISREG(info.st_mode)) << path;
        EXPECT_LT(info.st_size, off_t(16) << 20) << path;
        break;
    }
    case Afterwards::kTakenInUse:
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "SELECT COUNT(*) FROM kv_store", nullptr, nullptr, nullptr), SQLITE_OK)
            << "the store did not make its table: " << sqlite3_errmsg(db);
        sqlite3_close(db);
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, DamagedFilesBootGLTest, ::testing::ValuesIn(kDamagedFileRows),
                         [](const ::testing::TestParamInfo<DamagedFileRow>& info)
                         { return std::string(info.param.name); });

// The gems the store holds at the end of a boot (the balance cache follows the store's events),
// written to the results; 25 more given at the hub where asked.
void DamagedFilesWriteGems(const fs::path& results)
{
    std::ofstream(results / "gems", std::ios::binary)
        << KestroKit::StoreInventory::GetItemBalance("currency_gems");
}

void DamagedFilesEarnGems(const fs::path&)
{
    KestroKit::StoreInventory::GiveItem("currency_gems", 25);
}

// Gems earned while the store's database cannot be read are kept in the session's store, and
// are there, beside the ones stored before, once the database is restored.
class DamagedFilesRepairGLTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Suite.SetUp("ORVEX_DAMAGED_FILES_REPAIR_TEST_ROOT", "orvex_damaged_repair_");
    }
    static void TearDownTestSuite() { s_Suite.TearDown("ORVEX_DAMAGED_FILES_REPAIR_TEST_ROOT"); }
    static inline InProcessBootSuiteFolder s_Suite;
};

TEST_F(DamagedFilesRepairGLTest, GemsEarnedWhileTheDatabaseIsDamagedAreThereOnceItIsRestored)
{
    ASSERT_TRUE(s_Suite.problem.empty()) << s_Suite.problem;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path bundle = s_Suite.root / "player";
    std::error_code error;
    fs::create_directory_symlink(s_Suite.root / "bundle", bundle, error);
    const fs::path store = DamagedFilesContainer(bundle) / kStoreFile;
    const fs::path session = DamagedFilesContainer(bundle) / "Library/Caches/store.kv.session.db";
    const char* const steps[] = {"first", "damaged", "damaged-again", "restored"};
    for (const char* step : steps)
        fs::create_directories(s_Suite.root / step);

    // (the death tests' children run these lines again: each damage is made from the kept bytes)
    EXPECT_EXIT(
        DamagedFilesBoot(bundle, s_Suite.root / "first", &DamagedFilesEarnGems, &DamagedFilesWriteGems),
        testing::ExitedWithCode(0), "the boot ended");
    EXPECT_EQ(DamagedFilesRead(s_Suite.root / "first" / "problems"), "");
    const std::string stored = DamagedFilesRead(s_Suite.root / "first" / "gems");
    ASSERT_FALSE(stored.empty());
    const int before = std::stoi(stored);
    EXPECT_GE(before, 25);
    if (!fs::exists(s_Suite.root / "good.db"))
        fs::copy_file(store, s_Suite.root / "good.db");
    const std::string good = DamagedFilesRead(s_Suite.root / "good.db");
    const std::string cut = good.substr(0, good.size() / 2);

    // two starts on the damaged file, 25 gems earned in each, the damaged bytes left as they are
    for (const char* step : {"damaged", "damaged-again"})
    {
        SCOPED_TRACE(step);
        if (DamagedFilesRead(store) != cut)
            DamagedFilesWrite(store, cut);
        EXPECT_EXIT(
            DamagedFilesBoot(bundle, s_Suite.root / step, &DamagedFilesEarnGems, &DamagedFilesWriteGems),
            testing::ExitedWithCode(0), "the boot ended");
        EXPECT_EQ(DamagedFilesRead(s_Suite.root / step / "problems"), "")
            << DamagedFilesRead(s_Suite.root / step / "log");
        EXPECT_TRUE(DamagedFilesRead(store) == cut);
        EXPECT_TRUE(fs::is_regular_file(session));
    }
    EXPECT_EQ(DamagedFilesRead(s_Suite.root / "damaged" / "gems"), "25");
    EXPECT_EQ(DamagedFilesRead(s_Suite.root / "damaged-again" / "gems"), "50");

    // the file put back: the stored gems and the 50 earned meanwhile, the session's file gone
    if (fs::exists(session))
        DamagedFilesWrite(store, good);
    EXPECT_EXIT(DamagedFilesBoot(bundle, s_Suite.root / "restored", nullptr, &DamagedFilesWriteGems),
                testing::ExitedWithCode(0), "the boot ended");
    EXPECT_EQ(DamagedFilesRead(s_Suite.root / "restored" / "problems"), "");
    EXPECT_EQ(DamagedFilesRead(s_Suite.root / "restored" / "gems"), std::to_string(before + 50))
        << DamagedFilesRead(s_Suite.root / "restored" / "log");
    EXPECT_FALSE(fs::exists(session));
    EXPECT_NE(DamagedFilesRead(s_Suite.root / "restored" / "log").find("is put back into it"),
              std::string::npos);
}
} // namespace

namespace
{
// The gems the hub's top bar shows once it has caught up with the store (within two seconds of
// the hub's Play), written to the results as the player reads them.
void DamagedFilesWriteShownGems(const fs::path& results)
{
    const auto shown = [] {
        // "Top Bar/Gems/Count"
        TMPro::TextMeshProUGUI* label = nullptr;
        std::vector<Object*> gameObjects;
        FindObjectsOfType(GameObject::kClassID, &gameObjects, false);
        for (Object* object : gameObjects)
        {
            GameObject& count = *static_cast<GameObject*>(object);
            Transform* gems = std::string(count.GetName()) == "Count" ? count.GetComponent<Transform>().GetParent() : nullptr;
            Transform* bar = gems != nullptr && std::string(gems->GetGameObject().GetName()) == "Gems" ? gems->GetParent() : nullptr;
            if (bar != nullptr && std::string(bar->GetGameObject().GetName()) == "Top Bar")
                label = InProcessBootScriptOn<TMPro::TextMeshProUGUI>(&count);
        }
        return label != nullptr && label->get_text() != nullptr ? Managed::StringToUTF8(label->get_text())
                                                                : std::string("no top bar gems label");
    };
    const std::string balance =
        std::to_string(KestroKit::StoreInventory::GetItemBalance("currency_gems"));
    for (int i = 0; i < 120 && shown() != balance; ++i)
        StepInProcessBootFrame();
    std::ofstream(results / "shown-gems", std::ios::binary) << shown();
}

void DamagedFilesShowAndEarnGems(const fs::path& results)
{
    DamagedFilesWriteShownGems(results);
    DamagedFilesEarnGems(results);
}

// A store database that can be read but not written: each start shows the gems it holds, what a
// start earns is shown by the next, and once the file takes writes it holds all of it.
struct ReadOnlyStoreRow
{
    const char* name;
    bool immutable; // else write-protected (mode 0444)
    bool earns;     // the read-only starts earn 25 gems each
};

void PrintTo(const ReadOnlyStoreRow& row, std::ostream* out)
{
    *out << row.name;
}

class DamagedFilesReadOnlyStoreGLTest : public ::testing::TestWithParam<ReadOnlyStoreRow>
{
protected:
    static void SetUpTestSuite()
    {
        s_Suite.SetUp("ORVEX_DAMAGED_FILES_READ_ONLY_TEST_ROOT", "orvex_damaged_read_only_");
    }
    static void TearDownTestSuite()
    {
        MakeMutable(s_Suite.root);
        s_Suite.TearDown("ORVEX_DAMAGED_FILES_READ_ONLY_TEST_ROOT");
    }
    static inline InProcessBootSuiteFolder s_Suite;
};

TEST_P(DamagedFilesReadOnlyStoreGLTest, TheStoredGemsShowAndWhatIsEarnedIsKept)
{
    ASSERT_TRUE(s_Suite.problem.empty()) << s_Suite.problem;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ReadOnlyStoreRow& row = GetParam();
    const fs::path bundle = s_Suite.root / row.name;
    std::error_code error;
    fs::create_directory_symlink(s_Suite.root / "bundle", bundle, error);
    const fs::path store = DamagedFilesContainer(bundle) / kStoreFile;
    const fs::path session = DamagedFilesContainer(bundle) / "Library/Caches/store.kv.session.db";
    const std::string first = std::string(row.name) + "-first";
    const std::string readOnly[] = {std::string(row.name) + "-read-only", std::string(row.name) + "-read-only-again"};
    const std::string restored = std::string(row.name) + "-restored";
    for (const std::string& step : {first, readOnly[0], readOnly[1], restored})
        fs::create_directories(s_Suite.root / step);

    // (the death tests' children run these lines again: the protection is made only where missing)
    EXPECT_EXIT(DamagedFilesBoot(bundle, s_Suite.root / first, &DamagedFilesEarnGems, &DamagedFilesWriteGems),
                testing::ExitedWithCode(0), "the boot ended");
    EXPECT_EQ(DamagedFilesRead(s_Suite.root / first / "problems"), "");
    const std::string storedText = DamagedFilesRead(s_Suite.root / first / "gems");
    ASSERT_FALSE(storedText.empty());
    const int stored = std::stoi(storedText);
    ASSERT_GE(stored, 25);
    const std::string good = DamagedFilesRead(store);
    if (row.immutable)
    {
        if (std::system(("chattr +i " + ShellQuote(store.string()) + " 2>/dev/null").c_str()) != 0)
            GTEST_SKIP() << "the file system cannot make a file immutable";
    }
    else
    {
        fs::permissions(store, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        if (access(store.c_str(), W_OK) == 0)
        {
            fs::permissions(store, fs::perms::owner_write, fs::perm_options::add);
            GTEST_SKIP() << "this user writes to write-protected files";
        }
    }

    for (int start = 0; start < 2; ++start)
    {
        SCOPED_TRACE(readOnly[start]);
        const fs::path results = s_Suite.root / readOnly[start];
        EXPECT_EXIT(DamagedFilesBoot(bundle, results, row.earns ? &DamagedFilesShowAndEarnGems : &DamagedFilesWriteShownGems,
                                     &DamagedFilesWriteGems),
                    testing::ExitedWithCode(0), "the boot ended");
        const std::string log = DamagedFilesRead(results / "log");
        EXPECT_EQ(DamagedFilesRead(results / "problems"), "") << log;
        const int shown = stored + (row.earns ? 25 * start : 0);
        EXPECT_EQ(DamagedFilesRead(results / "shown-gems"), std::to_string(shown)) << "the hub's gems\n" << log;
        EXPECT_EQ(DamagedFilesRead(results / "gems"), std::to_string(shown + (row.earns ? 25 : 0)));
        EXPECT_NE(log.find("KESTRO KeyValDatabase: The database " + store.string() + " cannot be written"),
                  std::string::npos)
            << log;
        EXPECT_TRUE(DamagedFilesRead(store) == good) << "the read-only file changed";
        EXPECT_TRUE(fs::is_regular_file(session));
    }

    // writes taken again: the file holds what the read-only starts earned, the session's file gone
    MakeMutable(store.parent_path());
    fs::permissions(store, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EXIT(DamagedFilesBoot(bundle, s_Suite.root / restored, &DamagedFilesWriteShownGems, &DamagedFilesWriteGems),
                testing::ExitedWithCode(0), "the boot ended");
    const std::string log = DamagedFilesRead(s_Suite.root / restored / "log");
    EXPECT_EQ(DamagedFilesRead(s_Suite.root / restored / "problems"), "") << log;
    const int kept = stored + (row.earns ? 50 : 0);
    EXPECT_EQ(DamagedFilesRead(s_Suite.root / restored / "shown-gems"), std::to_string(kept)) << log;
    EXPECT_EQ(DamagedFilesRead(s_Suite.root / restored / "gems"), std::to_string(kept)) << log;
    EXPECT_FALSE(fs::exists(session));
    EXPECT_NE(log.find("is put back into it"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Protections, DamagedFilesReadOnlyStoreGLTest,
                         ::testing::Values(ReadOnlyStoreRow{"ImmutableAndEarning", true, true},
                                           ReadOnlyStoreRow{"ImmutableAndNotEarning", true, false},
                                           ReadOnlyStoreRow{"WriteProtectedAndEarning", false, true},
                                           ReadOnlyStoreRow{"WriteProtectedAndNotEarning", false, false}),
                         [](const ::testing::TestParamInfo<ReadOnlyStoreRow>& info)
                         { return std::string(info.param.name); });

// The all-time jumps the statistics record holds at the end of a boot, written to the results;
// 25 more counted, and saved, at the hub where asked.
void DamagedFilesWriteJumps(const fs::path& results)
{
    cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::GetInstance();
    std::ofstream(results / "jumps", std::ios::binary)
        << (stats != nullptr ? stats->GetIntStat(INTSTAT_JUMP, STATPERIOD_ALL_TIME) : -1);
}

void DamagedFilesEarnJumps(const fs::path&)
{
    if (cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::GetInstance())
        stats->IncrementStat(INTSTAT_JUMP, STATPERIOD_ALL_TIME, 25);
    if (cSaveDataManager* saves = cSaveDataManager::GetInstance())
        saves->SaveGame();
}

// Progress counted while the statistics record cannot be read (set aside as ".broken") is kept
// beside it, and is there, beside what was stored before, once the old record is put back.
TEST_F(DamagedFilesRepairGLTest, StatisticsCountedWhileTheirRecordIsDamagedAreThereOnceItIsRestored)
{
    ASSERT_TRUE(s_Suite.problem.empty()) << s_Suite.problem;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path bundle = s_Suite.root / "statistics-player";
    std::error_code error;
    fs::create_directory_symlink(s_Suite.root / "bundle", bundle, error);
    const fs::path record = DamagedFilesContainer(bundle) / "Documents/qvsvg01_stats.qvg";
    const fs::path session = record.string() + ".session";
    const char* const steps[] = {"stats-first", "stats-damaged", "stats-damaged-again", "stats-restored"};
    for (const char* step : steps)
        fs::create_directories(s_Suite.root / step);

    // (the death tests' children run these lines again: each damage is made from the kept bytes)
    EXPECT_EXIT(DamagedFilesBoot(bundle, s_Suite.root / "stats-first", &DamagedFilesEarnJumps,
                                 &DamagedFilesWriteJumps),
                testing::ExitedWithCode(0), "the boot ended");
    EXPECT_EQ(DamagedFilesRead(s_Suite.root / "stats-first" / "problems"), "");
    EXPECT_EQ(DamagedFilesRead(s_Suite.root / "stats-first" / "jumps"), "25");
    if (!fs::exists(s_Suite.root / "good-stats.qvg"))
        fs::copy_file(record, s_Suite.root / "good-stats.qvg");
    const std::string good = DamagedFilesRead(s_Suite.root / "good-stats.qvg");
    ASSERT_FALSE(good.empty());
    const std::string cut = good.substr(0, good.size() / 2);

    // two starts on a cut record, 25 jumps counted in each: the record is set aside each time and
    // what is counted waits in the session's file, never where the record was
    for (const char* step : {"stats-damaged", "stats-damaged-again"})
    {
        SCOPED_TRACE(step);
        if (DamagedFilesRead(record) != cut)
            DamagedFilesWrite(record, cut);
        EXPECT_EXIT(DamagedFilesBoot(bundle, s_Suite.root / step, &DamagedFilesEarnJumps, &DamagedFilesWriteJumps),
                    testing::ExitedWithCode(0), "the boot ended");
        EXPECT_EQ(DamagedFilesRead(s_Suite.root / step / "problems"), "")
            << DamagedFilesRead(s_Suite.root / step / "log");
        EXPECT_FALSE(fs::exists(record));
        EXPECT_TRUE(fs::is_regular_file(session));
    }
    EXPECT_EQ(DamagedFilesRead(s_Suite.root / "stats-damaged" / "jumps"), "25");
    EXPECT_EQ(DamagedFilesRead(s_Suite.root / "stats-damaged-again" / "jumps"), "50");
    EXPECT_TRUE(DamagedFilesRead(record.string() + ".broken") == cut);

    // the old record put back: the stored jumps and the 50 counted meanwhile, the session's file gone
    if (fs::exists(session))
        DamagedFilesWrite(record, good);
    EXPECT_EXIT(DamagedFilesBoot(bundle, s_Suite.root / "stats-restored", nullptr, &DamagedFilesWriteJumps),
                testing::ExitedWithCode(0), "the boot ended");
    const std::string log = DamagedFilesRead(s_Suite.root / "stats-restored" / "log");
    EXPECT_EQ(DamagedFilesRead(s_Suite.root / "stats-restored" / "problems"), "");
    EXPECT_EQ(DamagedFilesRead(s_Suite.root / "stats-restored" / "jumps"), "75") << log;
    EXPECT_FALSE(fs::exists(session));
    EXPECT_TRUE(fs::is_regular_file(record));
    EXPECT_NE(log.find("Save file " + session.string() + " holds what was earned while " + record.string() +
                       " could not be read; it is put back into it"),
              std::string::npos)
        << log;
}
} // namespace
