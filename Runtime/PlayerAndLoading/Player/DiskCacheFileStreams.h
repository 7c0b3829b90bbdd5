#pragma once
// The disk variants of the file streams: a download that asked for the cache assembles its files
// in a locked temporary folder of the cache and, once its CRC passed, moves them into the URL's
// entry folder (DownloadCache.h).

#include "Runtime/PlayerAndLoading/Player/CacheLock.h"
#include "Runtime/PlayerAndLoading/Player/WebStreamFile.h"

#include <cstdint>
#include <string>

class CompressedFileStreamDiskCache : public CompressedFileStream
{
public:
    CompressedFileStreamDiskCache(const std::string& url, const uint32_t cacheVersion[4]);
    // A download that did not make it into place leaves no temporary folder behind.
    ~CompressedFileStreamDiskCache() override;
    int GetCacheKind() override { return kWebStreamCompressedDisk; }

protected:
    bool CreateCacheDirectory() override;
    int FinishCaching() override;

private:
    std::string m_URL;
    uint32_t m_CacheVersion[4];
    CacheLockFile m_CacheLock;
};

class UncompressedFileStreamDiskCache : public UncompressedFileStream
{
public:
    UncompressedFileStreamDiskCache(const std::string& url, const uint32_t cacheVersion[4], uint32_t expectedSize);
    ~UncompressedFileStreamDiskCache() override;
    int GetCacheKind() override { return kWebStreamStoredDisk; }

protected:
    bool CreateCacheDirectory() override;
    int FinishCaching() override;

private:
    std::string m_URL;
    uint32_t m_CacheVersion[4];
    CacheLockFile m_CacheLock;
};

// The web streams' disk-cache maker (WebStream.h): installed once at start-up.
FileStream* CreateDiskCacheFileStream(bool compressed, const std::string& url, const uint32_t cacheVersion[4],
                                      uint32_t expectedSize);
void InstallDiskCacheFileStreams();
