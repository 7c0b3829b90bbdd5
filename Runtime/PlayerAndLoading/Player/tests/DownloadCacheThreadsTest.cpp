#include "Runtime/PlayerAndLoading/Player/CacheLock.h"
#include "Runtime/PlayerAndLoading/Player/DownloadCache.h"
#include "Runtime/PlayerAndLoading/Player/Internal/DownloadCacheUtility.h"

#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
namespace fs = std::filesystem;

// Downloads finish into the cache while "ReadCacheIndex" is still indexing it: the index and the
// used bytes stay consistent, and nothing a finished download wrote is lost.
TEST(DownloadCacheThreadsTest, DownloadsFinishWhileTheIndexIsBuilt)
{
    char pattern[] = "/tmp/orvex-cache-threads-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path root = fs::path(pattern) / "OrvexCache";
    CreateFileSystemRegistry();
    SetDiskCacheRoot(root.string());
    const int32_t now = DownloadCacheNow();
    for (int i = 0; i < 40; ++i)
    {
        const fs::path folder = root / "Shared" / ("old" + std::to_string(i));
        fs::create_directories(folder);
        std::ofstream(folder / "data") << std::string(64, 'x');
        WriteEntryInfo(folder.string(), {"data"}, now - 1000 + i);
    }

    GetDiskCacheManager().Initialize();
    Cache& cache = GetCurrentCache();
    const uint32_t noVersion[4] = {0, 0, 0, 0};
    for (int i = 0; i < 5; ++i)
    {
        const std::string url = "http://127.0.0.1/new" + std::to_string(i);
        std::string temp;
        std::string error;
        ASSERT_TRUE(DiskCacheCreateDirectory(url.c_str(), noVersion, 10, temp, error)) << error;
        CacheLockFile lock;
        ASSERT_TRUE(lock.Open(temp));
        std::ofstream(fs::path(temp) / "CAB-x") << "abc";
        uint64_t written = 3;
        ASSERT_TRUE(DiskCacheFinishCaching(url.c_str(), noVersion, temp, {"CAB-x"}, lock, written, error)) << error;
        TouchEntry(cache, CachePath(cache, CacheFolderName(cache, url, noVersion), false), now);
        EXPECT_TRUE(FreeSpace(cache, 0));
    }
    cache.WaitForIndex();
    EXPECT_TRUE(cache.m_IndexComplete.load());
    {
        MutexAutoLock lock(cache.m_Mutex);
        int64_t sum = 0;
        for (const CacheEntry& entry : cache.m_Entries)
            sum += entry.m_Size;
        EXPECT_EQ(sum, cache.m_UsedBytes);
        EXPECT_GE(cache.m_Entries.size(), 45u);
    }
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(fs::exists(root / "Shared" / CacheFolderName(cache, "new" + std::to_string(i), noVersion) / "CAB-x"));

    GetDiskCacheManager().Cleanup();
    SetDiskCacheRoot(std::string());
    DestroyFileSystemRegistry();
    std::error_code ignored;
    fs::remove_all(pattern, ignored);
}
} // namespace
