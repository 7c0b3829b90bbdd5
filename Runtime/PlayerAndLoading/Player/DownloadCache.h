#pragma once
// The disk cache of downloaded bundles. Below the root (the library folder + "/OrvexCache"):
// "Shared" holds one folder per cached bundle, named by the SHA-1 of its key text, each with an
// entry "__info" (format B) beside its files, and the cache's own "__info" (format A);
// "Temp"/<guid> holds a bundle while it downloads, its "__lock" held (CacheLock.h).
// A "ReadCacheIndex" thread indexes the folders at set-up; downloads may use the cache meanwhile.
// All times are seconds since 1970.

#include "Runtime/PlatformServices/Mutex.h"
#include "Runtime/PlatformServices/Thread.h"

#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class CacheLockFile;

struct CacheEntry
{
    std::string m_Path;
    uint32_t m_Size = 0;
    int32_t m_Serial = 0; // the number after the folder name's last '@', 0 without one
    int32_t m_LastUsed = 0;

    // Oldest first; a multiset keeps equal times in insertion order.
    bool operator<(const CacheEntry& other) const { return m_LastUsed < other.m_LastUsed; }
};

class Cache
{
public:
    Cache();
    // Sets index-complete, asks the index thread to quit and waits for it.
    ~Cache();
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    int32_t m_ApplicationPrivate = 1;
    std::string m_Name;
    int32_t m_ExpiryTime = 2147483647;
    int64_t m_UsedBytes = 0;
    int64_t m_MaximumBytes = 0;
    int64_t m_MaximumBytesCopy = 0;
    int32_t m_ExpirationDelay = 12960000; // 150 days
    Thread m_IndexThread;
    Mutex m_Mutex; // recursive; guards everything below
    std::atomic<bool> m_IndexComplete{false};
    std::multiset<CacheEntry> m_Entries;
    std::set<std::string> m_InUsePaths;

    // Starts indexing: expiry from format A, index cleared, "ReadCacheIndex" started.
    void Start();
    // Joins the index thread without asking it to quit (tests; shut-down uses the destructor).
    void WaitForIndex();
};

class DiskCacheManager
{
public:
    DiskCacheManager() = default;
    ~DiskCacheManager();
    DiskCacheManager(const DiskCacheManager&) = delete;
    DiskCacheManager& operator=(const DiskCacheManager&) = delete;

    // Drops the caches, sets up "Shared" (no limit, not private), cleans "Temp", marks initialised.
    void Initialize();
    // Replaces the current cache (its thread stopped) with a new one of that name and starts it.
    void SetUpCache(const std::string& name, int64_t maximumBytes, bool applicationPrivate);
    // Stops and frees every cache (process end, tests).
    void Cleanup();

    Cache* GetCurrent() { return m_Current; }
    bool IsInitialised() const { return m_Initialised; }

    int32_t m_Enabled = 0;

private:
    Cache* m_Current = nullptr;
    bool m_Initialised = false;
};

// The singleton; the first call initialises it.
DiskCacheManager& GetDiskCacheManager();
Cache& GetCurrentCache();

// The root below which every cache lives. Until set: the library folder + "/" + "OrvexCache".
// An empty root means no disk cache: paths come back empty and downloads stay in memory.
void SetDiskCacheRoot(std::string_view root);
std::string GetDiskCacheRoot();
// The text an application-private cache mixes into its folder names: the player settings' bundle
// identifier (empty before the settings are loaded).
std::string DiskCacheApplicationIdentity();

// root/cache name/sub-path; with create the folder and its parents are made, and "" on failure.
std::string CachePath(Cache& cache, std::string_view subPath, bool create);
// The 40 lower-case hexadecimal characters naming the URL's entry folder: the SHA-1 of the key
// text, which is the URL's last component cut before any "?", then for an application-private
// cache the application identity, then the version words as a 128-bit hash when any is non-zero.
std::string CacheFolderName(Cache& cache, std::string_view url, const uint32_t versionWords[4]);
// The key text hashed by CacheFolderName.
std::string CacheFolderKey(Cache& cache, std::string_view url, const uint32_t versionWords[4]);
// root/"Temp"/<fresh guid>, created with its parents ("" on failure).
std::string NewTempFolder();

// Writes the folder's format-B "__info" with the current time: its length, 0 on failure.
size_t WriteEntryInfo(const std::string& folder, const std::vector<std::string>& fileNames);
// Same, with a given last-used time.
size_t WriteEntryInfo(const std::string& folder, const std::vector<std::string>& fileNames, int32_t lastUsed);
// Reads format B. The last-used time is filled whenever the first two lines are valid; the answer
// is true only when the whole text, list included, is valid. A list holding an empty, absolute or
// "."/".." name is rejected.
bool DiskCacheReadInfoFile(const std::string& folder, int32_t* lastUsed, std::vector<std::string>* fileNames);
// Writes format A (with refresh, the expiry moves to now + delay first); nothing without the folder.
void DiskCacheWriteInfoFile(Cache& cache, bool refresh);
// Parses format A; false when rejected (expiry untouched).
bool DiskCacheParseCacheInfo(std::string_view text, int32_t& expiryTime);

// Indexes a folder, or deletes it when its format-B time has expired.
void AddIndexEntry(Cache& cache, const std::string& folder, uint32_t size);
void TouchEntry(Cache& cache, const std::string& folder, int32_t now);
// Evicts unlocked, unused folders oldest first; true when maximum - used >= bytes afterwards.
bool FreeSpace(Cache& cache, uint64_t bytes);
// Puts a path into / takes it out of the set FreeSpace never evicts.
void MarkInUse(Cache& cache, const std::string& path);
void Unlock(Cache& cache, const std::string& path);
// Moves the folder; on success the destination's backup exclusion is cleared.
bool MoveIntoPlace(const std::string& from, const std::string& to);
// The sum of the sizes of every file below the folder, cut to 32 bits.
uint32_t DiskCacheFolderSize(const std::string& folder);
// The number after the last '@' of the folder name, 0 without one.
int32_t DiskCacheSerial(std::string_view folder);
// Deletes every folder in root/"Temp" whose "__lock" is missing or not held.
void CleanTempFolders();

// The stream side. Create: removes an old entry folder for the URL, takes a temporary folder,
// frees space for neededSize and creates the folder; false with the error text set (the download
// then goes to memory). Finish (after the CRC passed): writes "__info" (its length added to
// writtenTotal), closes and deletes "__lock", moves the folder into place, marks the files as
// excluded from backups, prints "%s cached to %s\n" and indexes the folder.
bool DiskCacheCreateDirectory(const char* url, const uint32_t versionWords[4], uint64_t neededSize,
                              std::string& tempFolder, std::string& error);
bool DiskCacheFinishCaching(const char* url, const uint32_t versionWords[4], const std::string& tempFolder,
                            const std::vector<std::string>& entryNames, CacheLockFile& lock,
                            uint64_t& writtenTotal, std::string& error);
