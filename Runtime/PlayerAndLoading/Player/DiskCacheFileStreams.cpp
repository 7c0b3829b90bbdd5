/*
 * Lets a web stream assemble its files on disk instead of in memory. The factory at the end picks
 * a class by whether the download is compressed; both classes override the same two steps and pass
 * them to shared helpers, which call the download cache. CreateCacheDirectory has to succeed
 * first, since it fills in the folder and takes the lock that FinishCaching later hands over.
 * Failure texts go to SetError.
 */
#include "Runtime/PlayerAndLoading/Player/DiskCacheFileStreams.h"

#include "Runtime/PlatformServices/Files/FileSystemUtility.h"
#include "Runtime/PlayerAndLoading/Player/DownloadCache.h"
#include "Runtime/PlayerAndLoading/Player/WebStream.h"

#include <cstring>
#include <vector>

namespace
{
// Both kinds share the folder steps; only their needed size differs.
bool CreateDiskDirectory(const std::string& url, const uint32_t version[4], uint64_t neededSize,
                         std::string& folder, CacheLockFile& lock, std::string& error)
{
    if (!DiskCacheCreateDirectory(url.c_str(), version, neededSize, folder, error))
    {
        // The path may already be set when the cache gives up, for example when space runs out,
        // but the folder it names was not created.
        folder.clear();
        return false;
    }
    // Held with flock from the first byte on, so start-up clean-up and eviction leave it alone.
    if (!lock.Open(folder))
    {
        error = "Couldn't create cache directory!";
        FileSystemDeleteRecursive(folder);
        folder.clear();
        return false;
    }
    return true;
}

int FinishDiskCaching(const std::string& url, const uint32_t version[4], const std::string& folder,
                      const std::vector<WebStreamFileEntry>& entries, CacheLockFile& lock, std::string& error)
{
    std::vector<std::string> names;
    uint64_t written = 0;
    for (const WebStreamFileEntry& entry : entries)
    {
        names.push_back(entry.name);
        // A file spanning 100 to 350 adds 250 bytes; the sum, plus the length of the info file,
        // becomes the size counted for the entry.
        written += entry.end - entry.start;
    }
    return DiskCacheFinishCaching(url.c_str(), version, folder, names, lock, written, error) ? 1 : 0;
}
} // namespace

CompressedFileStreamDiskCache::CompressedFileStreamDiskCache(const std::string& url, const uint32_t cacheVersion[4])
    : m_URL(url)
{
    // sizeof has to name the member: the array parameter is really a pointer, while the member
    // gives all 16 bytes.
    std::memcpy(m_CacheVersion, cacheVersion, sizeof(m_CacheVersion));
}

CompressedFileStreamDiskCache::~CompressedFileStreamDiskCache()
{
    // Moved into place, the folder is gone already; otherwise it goes with its files.
    m_CacheLock.Close(true);
    DeleteCacheDirectory();
}

bool CompressedFileStreamDiskCache::CreateCacheDirectory()
{
    std::string error;
    // m_UncompressedSize has to be known before this step, as space is freed for it; the stored
    // variant uses the size given to its constructor.
    if (!CreateDiskDirectory(m_URL, m_CacheVersion, m_UncompressedSize, m_CacheDirectory, m_CacheLock, error))
    {
        SetError(error);
        return false;
    }
    m_CacheDirectoryCreated = true;
    return true;
}

int CompressedFileStreamDiskCache::FinishCaching()
{
    std::string error;
    const int result = FinishDiskCaching(m_URL, m_CacheVersion, m_CacheDirectory, m_Entries, m_CacheLock, error);
    if (result != 1)
        SetError(error);
    return result;
}

UncompressedFileStreamDiskCache::UncompressedFileStreamDiskCache(const std::string& url, const uint32_t cacheVersion[4],
                                                                 uint32_t expectedSize)
    : UncompressedFileStream(expectedSize), m_URL(url)
{
    std::memcpy(m_CacheVersion, cacheVersion, sizeof(m_CacheVersion));
}

UncompressedFileStreamDiskCache::~UncompressedFileStreamDiskCache()
{
    // After a finished download the lock is closed already and this returns at once; otherwise the
    // lock file goes before its folder.
    m_CacheLock.Close(true);
    DeleteCacheDirectory();
}

bool UncompressedFileStreamDiskCache::CreateCacheDirectory()
{
    std::string error;
    if (!CreateDiskDirectory(m_URL, m_CacheVersion, m_ExpectedSize, m_CacheDirectory, m_CacheLock, error))
    {
        SetError(error);
        return false;
    }
    m_CacheDirectoryCreated = true;
    return true;
}

int UncompressedFileStreamDiskCache::FinishCaching()
{
    std::string error;
    const int result = FinishDiskCaching(m_URL, m_CacheVersion, m_CacheDirectory, m_Entries, m_CacheLock, error);
    if (result != 1)
        SetError(error);
    return result;
}

FileStream* CreateDiskCacheFileStream(bool compressed, const std::string& url, const uint32_t cacheVersion[4],
                                      uint32_t expectedSize)
{
    // Without a URL there is no text to name an entry by.
    if (url.empty())
        return nullptr;
    if (compressed)
        return new CompressedFileStreamDiskCache(url, cacheVersion);
    return new UncompressedFileStreamDiskCache(url, cacheVersion, expectedSize);
}

void InstallDiskCacheFileStreams()
{
    SetWebStreamDiskCacheFactory(&CreateDiskCacheFileStream);
}
