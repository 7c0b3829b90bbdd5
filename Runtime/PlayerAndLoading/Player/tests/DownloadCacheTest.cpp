/*
 * Exercises the disk cache for downloaded bundles against real files: folder names, info texts,
 * indexing, eviction, locks and the move of a finished download into place. Tests that need
 * existing entries write them first and then start the cache, because indexing picks up what is on
 * disk. A download gets a folder below Temp, is written there under a lock, and ends in an entry
 * folder below Shared. Cache manager, root and file system registry are shared by the whole
 * process, so the main fixture undoes its setup after each test. The last fixture swaps the player
 * settings to check application-private keys.
 */
#include "Runtime/PlayerAndLoading/Player/CacheLock.h"
#include "Runtime/PlayerAndLoading/Player/DiskCacheFileStreams.h"
#include "Runtime/PlayerAndLoading/Player/DownloadCache.h"
#include "Runtime/PlayerAndLoading/Player/Internal/DownloadCacheUtility.h"

#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/tests/Scene/SceneTestSupport.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Files/FileSystemUtility.h"
#include "Runtime/PlatformServices/Files/PlayerFolders.h"
#include "Runtime/PlatformServices/Hash128.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/PlayerSettings.h"
#include "Runtime/PlayerAndLoading/Player/tests/WebStreamTestSupport.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// A version of four zero words adds nothing to the key text, so the key is the file name alone,
// plus the identifier in a private cache.
const uint32_t kNoVersion[4] = {0, 0, 0, 0};

// Binary mode keeps newlines as given, so file sizes match the text. The unnamed stream is closed
// at the end of its statement, so the file is complete on return.
void WriteFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A missing file reads as an empty string, so a comparison with expected content fails instead of
// throwing.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string g_CacheConsole;
// Appends to g_CacheConsole, so a test clears it before the call it watches. Text beyond 1023
// characters of one message is cut off.
int CaptureCacheConsole(int, const char* format, va_list args)
{
    char buffer[1024];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    g_CacheConsole += buffer;
    return 0;
}

// A cache root in a fresh temporary folder; the manager is set up over it and stopped afterwards.
class DownloadCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/orvex-cache-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        // One level below the new folder, so the cache root does not exist yet and a test can put
        // files beside it that are still removed at the end.
        m_Root = fs::path(pattern) / "OrvexCache";
        CreateFileSystemRegistry();
        SetDiskCacheRoot(m_Root.string());
    }
    // The manager is cleaned up while its root and the registry still exist; the folder is deleted
    // last. The error code overload keeps a failed removal from throwing.
    void TearDown() override
    {
        GetDiskCacheManager().Cleanup();
        SetDiskCacheRoot(std::string());
        SetPrintConsoleHook(nullptr);
        DestroyFileSystemRegistry();
        std::error_code ignored;
        fs::remove_all(m_Root.parent_path(), ignored);
    }

    // An entry folder below "Shared" with a format-B text of the given time and one file of size bytes.
    fs::path MakeEntry(const std::string& name, int32_t lastUsed, size_t size)
    {
        const fs::path folder = m_Root / "Shared" / name;
        WriteFile(folder / "data", std::string(size, 'x'));
        // The result is the length of the info text, so zero means nothing was written.
        EXPECT_NE(WriteEntryInfo(folder.string(), {"data"}, lastUsed), 0u);
        return folder;
    }

    // Entries meant to be indexed must be on disk before this call. INT64_MAX stands for "leave
    // the limit as Initialize set it"; any other value sets the "Shared" cache up again with that
    // limit.
    Cache& StartCache(int64_t maximumBytes = INT64_MAX)
    {
        DiskCacheManager& manager = GetDiskCacheManager();
        manager.Initialize();
        if (maximumBytes != INT64_MAX)
            manager.SetUpCache("Shared", maximumBytes, false);
        Cache& cache = GetCurrentCache();
        // Tests read m_Entries and m_UsedBytes directly, so they must wait until the index is
        // complete.
        cache.WaitForIndex();
        EXPECT_TRUE(cache.m_IndexComplete.load());
        return cache;
    }

    fs::path m_Root;
};

TEST(DownloadCacheNameTest, KeyTextCutsFoldersAndQueryAndAddsVersionWords)
{
    Cache cache;
    // A new cache is application-private; clearing this keeps the bundle identifier out of the
    // keys expected below.
    cache.m_ApplicationPrivate = 0;
    const uint32_t version[4] = {1, 0, 0, 0};
    Hash128 hash;
    hash.hashData.u32[0] = 1;
    struct Case
    {
        const char* url;
        const uint32_t* version;
        std::string key;
    } cases[] = {
        {"http://host/a/b/bundle.orvex3d", kNoVersion, "bundle.orvex3d"},
        {"http://other/bundle.orvex3d?x=1&y=2", kNoVersion, "bundle.orvex3d"},
        {"bundle.orvex3d", kNoVersion, "bundle.orvex3d"},
        {"http://host/q?path=a/b.orvex3d", kNoVersion, "b.orvex3d"},
        {"http://host/bundle.orvex3d", version, "bundle.orvex3d" + Hash128ToString(hash)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(CacheFolderKey(cache, c.url, c.version), c.key);
        const std::string name = CacheFolderName(cache, c.url, c.version);
        EXPECT_EQ(name, DownloadCacheSha1Hex(c.key));
        // A SHA-1 digest has 20 bytes, written as two hex digits each. The check below also
        // demands lower case.
        ASSERT_EQ(name.size(), 40u);
        EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), std::string::npos);
    }
    // A well-known SHA-1 test value, which checks the hash itself apart from the key rules.
    EXPECT_EQ(DownloadCacheSha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_NE(CacheFolderName(cache, "bundle.orvex3d", kNoVersion), CacheFolderName(cache, "bundle.orvex3d", version));
}

// Only the last path component counts, and in it the last at sign: "a@2@13" gives 13. Without one
// the serial is 0, even if a parent folder such as "x@5" has a number.
TEST(DownloadCacheNameTest, SerialIsTheNumberAfterTheLastAtSign)
{
    EXPECT_EQ(DiskCacheSerial("/c/Shared/abc@7"), 7);
    EXPECT_EQ(DiskCacheSerial("/c/Shared/a@2@13"), 13);
    EXPECT_EQ(DiskCacheSerial("/c/Shared/abc"), 0);
    EXPECT_EQ(DiskCacheSerial("/c/x@5/abc"), 0);
}

// A component that is exactly "." or ".." is refused, with backslash treated as a separator like
// slash. Dots that are part of a longer name, as in "..x" or ".hidden", are fine.
TEST(DownloadCacheNameTest, EntryNamesThatLeaveTheFolderAreRefused)
{
    for (const char* bad : {"", "/abs", "../x", "a/./b", "a/..", ".", "\\abs", "a\\..\\b"})
        EXPECT_FALSE(IsSafeCacheEntryName(bad)) << '"' << bad << '"';
    for (const char* good : {"CAB-1", "a/b", "a/b.c", "..x", "x..", "a/.hidden"})
        EXPECT_TRUE(IsSafeCacheEntryName(good)) << good;
}

TEST(DownloadCacheInfoTest, CacheInfoTextIsCheckedLineByLine)
{
    // The time may stand alone, but once a second line follows it must be 1 and a number must come
    // after it. So "1700000000\n1\n" is refused for its missing third line.
    struct Case
    {
        const char* text;
        bool accepted;
        int32_t expiry;
    } cases[] = {
        {"1700000000\n1\n0\n", true, 1700000000},
        {"1700000000\n", true, 1700000000},
        {"4294967295\n1\n5\n", true, -1}, // the unsigned form of a negative time
        {"1700000000\n0\n0\n", false, 0},
        {"1700000000\n1\n", false, 0},
        {"1700000000\nx\n0\n", false, 0},
        {"", false, 0},
        {"abc\n", false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // A marker value: refused text must leave the caller's variable untouched.
        int32_t expiry = 42;
        EXPECT_EQ(DiskCacheParseCacheInfo(c.text, expiry), c.accepted);
        EXPECT_EQ(expiry, c.accepted ? c.expiry : 42);
    }
}

TEST_F(DownloadCacheTest, EntryInfoRoundTripsAndRejectsBadLists)
{
    const fs::path folder = m_Root / "entry";
    fs::create_directories(folder);
    // The returned length is the byte count of the text: 3 + 5 + 2 + 6 + 6 = 22 for the five lines
    // checked below.
    const size_t length = WriteEntryInfo(folder.string(), {"CAB-a", "sub/b"}, 1234);
    EXPECT_EQ(ReadFile(folder / "__info"), "-1\n1234\n2\nCAB-a\nsub/b\n");
    EXPECT_EQ(length, ReadFile(folder / "__info").size());
    int32_t lastUsed = 0;
    std::vector<std::string> names;
    EXPECT_TRUE(DiskCacheReadInfoFile(folder.string(), &lastUsed, &names));
    EXPECT_EQ(lastUsed, 1234);
    EXPECT_EQ(names, (std::vector<std::string>{"CAB-a", "sub/b"}));

    // The time is handed out before the names are checked, so a bad list still yields 77. A wrong
    // first line or a missing time yields nothing. The count must match the names exactly: too few
    // and too many both fail.
    struct Case
    {
        const char* text;
        int32_t lastUsed; // 0: not read
    } rejected[] = {
        {"-1\n77\n3\na\nb\n", 77}, // one name short: the time still counts
        {"-1\n77\n1\na\nb\n", 77},
        {"-1\n77\n1\n../x\n", 77},
        {"-1\n77\n1\n/abs\n", 77},
        {"-1\n77\n1\n\n", 77},
        {"1\n77\n0\n", 0},
        {"-1\n", 0},
    };
    for (const Case& c : rejected)
    {
        SCOPED_TRACE(c.text);
        WriteFile(folder / "__info", c.text);
        // Reset for each case, so that a time left by the previous one cannot pass for a fresh
        // read.
        lastUsed = 0;
        names.clear();
        EXPECT_FALSE(DiskCacheReadInfoFile(folder.string(), &lastUsed, &names));
        EXPECT_EQ(lastUsed, c.lastUsed);
        EXPECT_TRUE(names.empty());
    }
}

TEST_F(DownloadCacheTest, IndexingDeletesExpiredFoldersAndCountsTheRest)
{
    const int32_t now = DownloadCacheNow();
    // 151 days of 86400 seconds, or 13046400 seconds ago, which is past the expiry time.
    const fs::path expired = MakeEntry("old", now - 151 * 86400, 100);
    // The "@7" ending is what the serial check below reads back.
    const fs::path fresh = MakeEntry("fresh@7", now - 10, 30);
    const fs::path noInfo = m_Root / "Shared" / "noinfo";
    WriteFile(noInfo / "data", std::string(5, 'y'));

    Cache& cache = StartCache();
    EXPECT_FALSE(fs::exists(expired));
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_TRUE(fs::exists(noInfo)); // time 0 never expires
    // Measured on disk, since the info text takes up space beside the 30 data bytes. The folder
    // without info adds its 5 bytes.
    const uint32_t freshSize = DiskCacheFolderSize(fresh.string());
    EXPECT_EQ(cache.m_UsedBytes, static_cast<int64_t>(freshSize + 5));
    ASSERT_EQ(cache.m_Entries.size(), 2u);
    // Entries are ordered by last use, oldest first, so the folder with time 0 is at the front.
    EXPECT_EQ(cache.m_Entries.begin()->m_Path, noInfo.string());
    EXPECT_EQ(cache.m_Entries.rbegin()->m_Serial, 7);
    EXPECT_EQ(cache.m_Name, "Shared");
    EXPECT_EQ(cache.m_ApplicationPrivate, 0);

    // The cache's own text: expiry, 1, the oldest entry's time.
    int32_t expiry = 0;
    EXPECT_TRUE(DiskCacheParseCacheInfo(ReadFile(m_Root / "Shared" / "__info"), expiry));
    EXPECT_EQ(expiry, cache.m_ExpiryTime);
    // The last line is 0 because the oldest entry is the folder without an info file.
    EXPECT_EQ(ReadFile(m_Root / "Shared" / "__info"), std::to_string(cache.m_ExpiryTime) + "\n1\n0\n");
}

TEST_F(DownloadCacheTest, EvictionTakesTheOldestUnlockedFoldersFirst)
{
    const int32_t now = DownloadCacheNow();
    const fs::path oldest = MakeEntry("a", now - 300, 1000);
    const fs::path middle = MakeEntry("b", now - 200, 1000);
    const fs::path newest = MakeEntry("c", now - 100, 1000);
    const int64_t entrySize = DiskCacheFolderSize(oldest.string());

    // Three entries fill the cache except for 10 bytes, so a request for 10 fits without evicting
    // anything.
    Cache& cache = StartCache(3 * entrySize + 10);
    ASSERT_EQ(cache.m_UsedBytes, 3 * entrySize);
    EXPECT_TRUE(FreeSpace(cache, 10)); // enough already: nothing goes
    EXPECT_EQ(cache.m_Entries.size(), 3u);

    // The held lock makes eviction skip the oldest entry and take the next one. Removing that one
    // leaves entrySize + 10 bytes free, enough for the request.
    CacheLock held(oldest.string(), {"data"});
    ASSERT_TRUE(held.IsHeld());
    EXPECT_TRUE(FileSystemIsLocked(oldest.string()));
    EXPECT_TRUE(FreeSpace(cache, entrySize));
    EXPECT_TRUE(fs::exists(oldest));
    EXPECT_FALSE(fs::exists(middle));
    EXPECT_TRUE(fs::exists(newest));
    EXPECT_EQ(cache.m_UsedBytes, 2 * entrySize);

    // A second way to protect an entry, apart from the lock; Unlock takes it back.
    MarkInUse(cache, newest.string());
    EXPECT_FALSE(FreeSpace(cache, 3 * entrySize)); // both left are held
    EXPECT_TRUE(fs::exists(newest));
    Unlock(cache, newest.string());
    // Needs the whole cache empty, which the locked entry prevents. The call still deletes what it
    // can, so a false result does not mean that nothing was evicted.
    EXPECT_FALSE(FreeSpace(cache, 3 * entrySize)); // the lock still holds the oldest
    EXPECT_FALSE(fs::exists(newest));
    EXPECT_TRUE(fs::exists(oldest / "__lock"));
}

TEST_F(DownloadCacheTest, TouchMovesAnEntryToTheNewEnd)
{
    const int32_t now = DownloadCacheNow();
    const fs::path first = MakeEntry("a", now - 300, 10);
    MakeEntry("b", now - 200, 10);
    Cache& cache = StartCache();
    ASSERT_EQ(cache.m_Entries.size(), 2u);
    ASSERT_EQ(cache.m_Entries.begin()->m_Path, first.string());
    // A new time changes the entry's place in the ordered set. The unchanged size shows that it
    // moved and was not added twice.
    TouchEntry(cache, first.string(), now);
    EXPECT_EQ(cache.m_Entries.rbegin()->m_Path, first.string());
    EXPECT_EQ(cache.m_Entries.rbegin()->m_LastUsed, now);
    EXPECT_EQ(cache.m_Entries.size(), 2u);
}

// What saves a temporary folder is a lock that is held, not the mere presence of a lock file: the
// folder with an abandoned "__lock" goes too.
TEST_F(DownloadCacheTest, CrashLeftTemporaryFoldersGoAndHeldOnesStay)
{
    const fs::path noLock = m_Root / "Temp" / "0123";
    const fs::path staleLock = m_Root / "Temp" / "4567";
    const fs::path held = m_Root / "Temp" / "89ab";
    WriteFile(noLock / "CAB-x", "x");
    WriteFile(staleLock / "__lock", "");
    fs::create_directories(held);
    CacheLockFile lock;
    // Must be open before StartCache, whose start-up removes the unheld folders.
    ASSERT_TRUE(lock.Open(held.string()));
    StartCache();
    EXPECT_FALSE(fs::exists(noLock));
    EXPECT_FALSE(fs::exists(staleLock));
    EXPECT_TRUE(fs::exists(held / "__lock"));
    // Closing with true also deletes the lock file, after which the folder no longer counts as
    // locked.
    lock.Close(true);
    EXPECT_FALSE(fs::exists(held / "__lock"));
    EXPECT_FALSE(FileSystemIsLocked(held.string()));
}

TEST_F(DownloadCacheTest, CreateAndFinishMoveADownloadIntoPlace)
{
    Cache& cache = StartCache();
    const char* url = "http://127.0.0.1/bundles/level.orvex3d?session=5";
    std::string temp;
    std::string error;
    ASSERT_TRUE(DiskCacheCreateDirectory(url, kNoVersion, 100, temp, error)) << error;
    EXPECT_EQ(fs::path(temp).parent_path(), m_Root / "Temp");
    // Held while the files are written, so the folder counts as in use. DiskCacheFinishCaching
    // closes this lock and removes its file, as checked below.
    CacheLockFile lock;
    ASSERT_TRUE(lock.Open(temp));
    WriteFile(fs::path(temp) / "CAB-1", std::string(40, 'a'));
    WriteFile(fs::path(temp) / "sub/CAB-2", std::string(2, 'b'));
    EXPECT_TRUE(FileSystemIsLocked(temp));

    g_CacheConsole.clear();
    SetPrintConsoleHook(CaptureCacheConsole);
    // Finishing adds to this value instead of setting it. The 42 matches the 40 and 2 bytes of the
    // two files, so adding the info text's length gives exactly the bytes the cache counts as
    // used.
    uint64_t written = 42;
    ASSERT_TRUE(DiskCacheFinishCaching(url, kNoVersion, temp, {"CAB-1", "sub/CAB-2"}, lock, written, error)) << error;
    const fs::path entry = m_Root / "Shared" / CacheFolderName(cache, url, kNoVersion);
    EXPECT_EQ(g_CacheConsole, std::string(url) + " cached to " + entry.string() + "\n");
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_FALSE(lock.IsOpen());
    EXPECT_FALSE(fs::exists(entry / "__lock"));
    EXPECT_EQ(ReadFile(entry / "CAB-1").size(), 40u);
    std::vector<std::string> names;
    EXPECT_TRUE(DiskCacheReadInfoFile(entry.string(), nullptr, &names));
    EXPECT_EQ(names, (std::vector<std::string>{"CAB-1", "sub/CAB-2"}));
    EXPECT_EQ(written, 42 + ReadFile(entry / "__info").size());
    ASSERT_EQ(cache.m_Entries.size(), 1u);
    EXPECT_EQ(cache.m_Entries.begin()->m_Path, entry.string());
    EXPECT_EQ(cache.m_UsedBytes, static_cast<int64_t>(written));

    // The same URL again: the old entry folder goes before the new download starts.
    ASSERT_TRUE(DiskCacheCreateDirectory(url, kNoVersion, 100, temp, error));
    EXPECT_FALSE(fs::exists(entry));
}

TEST_F(DownloadCacheTest, CreateFailuresNameTheirCause)
{
    // With a limit of 50, a request for 100 bytes cannot fit even though the cache is empty.
    Cache& cache = StartCache(50);
    std::string temp;
    std::string error;
    EXPECT_FALSE(DiskCacheCreateDirectory("http://h/big", kNoVersion, 100, temp, error));
    EXPECT_EQ(error, "Not enough space in cache to write file.");
    EXPECT_EQ(cache.m_Entries.size(), 0u);

    // A root below a plain file cannot be created: the download must stay in memory.
    WriteFile(m_Root.parent_path() / "file", "x");
    SetDiskCacheRoot((m_Root.parent_path() / "file" / "OrvexCache").string());
    // Initializes again so that the manager works with the new root. From here on failures show as
    // empty paths and an error text.
    GetDiskCacheManager().Initialize();
    EXPECT_FALSE(DiskCacheCreateDirectory("http://h/small", kNoVersion, 1, temp, error));
    EXPECT_EQ(error, "Couldn't create cache directory!");
    EXPECT_EQ(NewTempFolder(), "");
    EXPECT_EQ(CachePath(GetCurrentCache(), "x", true), "");
}

// Both disk streams, fed in two pieces, end with their files in the URL's entry folder.
TEST_F(DownloadCacheTest, DiskStreamsMoveTheirFilesIntoTheEntryFolder)
{
    Cache& cache = StartCache();
    // One larger and one tiny file, the second in a subfolder, so that the move has to keep nested
    // paths.
    const std::vector<WebStreamTest::Entry> entries = {{"CAB-main", WebStreamTest::PatternBytes(3000, 1)},
                                                       {"sub/CAB-two", WebStreamTest::PatternBytes(17, 2)}};
    const std::vector<uint8_t> archive = WebStreamTest::BuildArchive(entries);
    for (const bool compressed : {false, true})
    {
        SCOPED_TRACE(compressed);
        const std::string url = std::string("http://127.0.0.1/b/") + (compressed ? "c" : "s") + ".orvex3d";
        const std::vector<uint8_t> data = compressed ? WebStreamTest::LzmaCompress(archive) : archive;
        // Both kinds of stream are given the size of the unpacked archive, not of the data fed in.
        std::unique_ptr<FileStream> stream(
            CreateDiskCacheFileStream(compressed, url, kNoVersion, static_cast<uint32_t>(archive.size())));
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(stream->GetCacheKind(), compressed ? kWebStreamCompressedDisk : kWebStreamStoredDisk);
        const uint32_t half = static_cast<uint32_t>(data.size() / 2);
        stream->FeedData(data.data(), half);
        EXPECT_TRUE(FileSystemIsLocked(stream->GetCacheDirectory()));
        // The second piece is the remainder, not another half, so an odd size loses no byte.
        stream->FeedData(data.data() + half, static_cast<uint32_t>(data.size()) - half);
        stream->Finish();
        EXPECT_EQ(stream->GetError(), "");
        const fs::path entry = m_Root / "Shared" / CacheFolderName(cache, url, kNoVersion);
        for (const WebStreamTest::Entry& e : entries)
            EXPECT_EQ(ReadFile(entry / e.name), std::string(e.bytes.begin(), e.bytes.end())) << e.name;
        EXPECT_FALSE(fs::exists(entry / "__lock"));
        EXPECT_FALSE(fs::exists(stream->GetCacheDirectory()));
    }
    // The two runs use different URLs, "s" and "c", so each leaves its own entry.
    EXPECT_EQ(cache.m_Entries.size(), 2u);
    EXPECT_TRUE(fs::is_empty(m_Root / "Temp"));
}

TEST_F(DownloadCacheTest, NoRootMeansNoDiskPaths)
{
    // Replaces the fixture's root before the cache starts. Indexing still completes; it is the
    // path functions that then return empty strings.
    SetDiskCacheRoot("");
    Cache& cache = StartCache();
    EXPECT_EQ(CachePath(cache, "x", false), "");
    EXPECT_EQ(NewTempFolder(), "");
    std::string temp;
    std::string error;
    EXPECT_FALSE(DiskCacheCreateDirectory("http://h/a", kNoVersion, 1, temp, error));
    EXPECT_EQ(error, "Couldn't create cache directory!");
}
// Disk streams that never get into place (stopped half-way, or a CRC that does not match) take
// their temporary folder with them, and leave no entry folder.
TEST_F(DownloadCacheTest, DiskStreamsThatFailLeaveNoTemporaryFolder)
{
    Cache& cache = StartCache();
    const std::vector<uint8_t> archive =
        WebStreamTest::BuildArchive({{"CAB-gone", WebStreamTest::PatternBytes(5000, 3)}, {"b/c", {1, 2, 3}}});
    // All four runs use the same URL, which works because a failed download leaves no entry
    // behind.
    for (const bool compressed : {false, true})
    {
        for (const bool crcMismatch : {false, true})
        {
            SCOPED_TRACE(std::string(compressed ? "compressed" : "stored") + (crcMismatch ? " crc" : " aborted"));
            const std::string url = "http://127.0.0.1/fail.orvex3d";
            const std::vector<uint8_t> data = compressed ? WebStreamTest::LzmaCompress(archive) : archive;
            std::unique_ptr<FileStream> stream(
                CreateDiskCacheFileStream(compressed, url, kNoVersion, static_cast<uint32_t>(archive.size())));
            ASSERT_NE(stream, nullptr);
            stream->SetExpectedCRC(crcMismatch ? 1u : 0u);
            if (crcMismatch)
            {
                stream->FeedData(data.data(), static_cast<uint32_t>(data.size()));
                stream->Finish();
                // rfind with position 0 tests for a prefix, so the calculated CRC need not be
                // known here.
                EXPECT_EQ(stream->GetError().rfind("CRC Mismatch. Provided 1, calculated ", 0), 0u) << stream->GetError();
            }
            else
            {
                // Stopping 10 bytes short leaves the data incomplete, yet the first file is
                // already in the temporary folder.
                stream->FeedData(data.data(), static_cast<uint32_t>(data.size()) - 10);
                stream->Abort();
            }
            // Copied before the stream is destroyed. Neither the abort nor the CRC failure removes
            // the folder; destroying the stream does.
            const fs::path temp = stream->GetCacheDirectory();
            ASSERT_FALSE(temp.empty());
            EXPECT_TRUE(fs::exists(temp / "CAB-gone"));
            stream.reset();
            EXPECT_FALSE(fs::exists(temp));
            EXPECT_TRUE(fs::is_empty(m_Root / "Temp"));
            EXPECT_FALSE(fs::exists(m_Root / "Shared" / CacheFolderName(cache, url, kNoVersion)));
        }
    }
    EXPECT_EQ(cache.m_Entries.size(), 0u);
}

// An application-private cache mixes the application's bundle identifier into its key texts, so
// two applications never share an entry folder; the shared cache does not.
class DownloadCacheIdentityTest : public SceneTest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        m_Previous = ManagerPtrByIndex(kManagerIndexPlayerSettings);
        // Starts without settings, so a test can check the case where there is no identifier yet.
        SetManagerPtrByIndex(kManagerIndexPlayerSettings, nullptr);
    }
    void TearDown() override
    {
        // The previous settings go back into the manager slot before the test's own objects are
        // destroyed, so the slot does not point to a dead object.
        SetManagerPtrByIndex(kManagerIndexPlayerSettings, m_Previous);
        for (Object* settings : m_Made)
            DestroySingleObject(settings);
        SceneFixture::TearDown();
    }
    // Each call makes a new settings object and points the manager slot at it; earlier ones stay
    // alive until TearDown. The ASSERT leaves just this helper, not the calling test.
    void UseBundleIdentifier(const std::string& identifier)
    {
        Object* object = ProduceObject(PlayerSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
        ASSERT_NE(object, nullptr);
        m_Made.push_back(object);
        static_cast<PlayerSettings*>(object)->bundleIdentifier = identifier;
        SetManagerPtrByIndex(kManagerIndexPlayerSettings, object);
    }
    Object* m_Previous = nullptr;
    std::vector<Object*> m_Made;
};

TEST_F(DownloadCacheIdentityTest, PrivateCacheKeysCarryTheBundleIdentifier)
{
    Cache privateCache; // application-private from construction on
    Cache sharedCache;
    sharedCache.m_ApplicationPrivate = 0;
    // One non-zero word is enough to count as a version; the hash below holds the same words to
    // produce the expected text.
    const uint32_t version[4] = {0, 0, 0, 9};
    Hash128 hash;
    hash.hashData.u32[3] = 9;
    const char* url = "http://host/a/bundle.orvex3d?session=4";

    // Before the settings are loaded there is no identity to add.
    EXPECT_EQ(DiskCacheApplicationIdentity(), "");
    EXPECT_EQ(CacheFolderKey(privateCache, url, kNoVersion), "bundle.orvex3d");

    UseBundleIdentifier("com.orvex.first");
    EXPECT_EQ(DiskCacheApplicationIdentity(), "com.orvex.first");
    // The identifier follows the file name without a separator, and the version text comes after
    // both.
    EXPECT_EQ(CacheFolderKey(privateCache, url, kNoVersion), "bundle.orvex3dcom.orvex.first");
    EXPECT_EQ(CacheFolderKey(privateCache, url, version), "bundle.orvex3dcom.orvex.first" + Hash128ToString(hash));
    EXPECT_EQ(CacheFolderKey(sharedCache, url, version), "bundle.orvex3d" + Hash128ToString(hash));
    const std::string first = CacheFolderName(privateCache, url, kNoVersion);
    EXPECT_EQ(first, DownloadCacheSha1Hex("bundle.orvex3dcom.orvex.first"));

    // A different identifier moves the private entry to another folder, while the shared cache's
    // name for the same URL stays the same.
    UseBundleIdentifier("com.orvex.second");
    EXPECT_NE(CacheFolderName(privateCache, url, kNoVersion), first);
    EXPECT_EQ(CacheFolderName(sharedCache, url, kNoVersion), DownloadCacheSha1Hex("bundle.orvex3d"));
}
} // namespace
