/*
 * Keeps downloaded bundles in folders on disk and tracks their sizes and last use in memory. A
 * manager created on first use owns one cache, whose background thread walks the existing folders,
 * deletes expired ones and indexes the others by last use. A download gets a temporary folder, for
 * which old entries may be evicted; once finished, it is moved to a name hashed from its URL and
 * version, then indexed. The index and byte count are shared between threads under the cache's
 * mutex, while the root path has a mutex of its own.
 */
#include "Runtime/PlayerAndLoading/Player/DownloadCache.h"

#include "Runtime/PlatformServices/Files/File.h"
#include "Runtime/PlatformServices/Files/FileSystemUtility.h"
#include "Runtime/PlatformServices/Files/PlayerFolders.h"
#include "Runtime/PlatformServices/GUID.h"
#include "Runtime/PlatformServices/Hash128.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/TempString.h"
#include "Runtime/PlayerAndLoading/Player/CacheLock.h"
#include "Runtime/PlayerAndLoading/Player/Internal/DownloadCacheUtility.h"
#include "Runtime/PlayerAndLoading/PlayerSettings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace
{
// Guards the root; the singleton's creation has its own, since it reads the root.
std::mutex g_SettingsMutex;
std::mutex g_ManagerMutex;
bool g_RootSet = false;
std::string g_Root;
DiskCacheManager* g_Manager = nullptr;

// The file open behaviour the cache's texts are written with.
constexpr uint32_t kInfoOpenBehaviour = 3;
// Exclude-from-backup flags of the "__info" files, and the clearing of a moved folder's.
constexpr uint32_t kInfoFlags = 10;
constexpr uint32_t kClearBackupMask = 1;

bool WriteTextFile(const std::string& path, const std::string& text)
{
    File file;
    if (!file.Open(path, kFilePermissionWrite, kInfoOpenBehaviour))
        return false;
    FileSystemSetFlags(path, kInfoFlags, kInfoFlags);
    const bool written = file.Write(text.data(), static_cast<int>(text.size()));
    // Close comes first, so the file is closed even when the write failed.
    return file.Close() && written;
}

bool ReadTextFile(const std::string& path, std::string& text)
{
    if (!FileSystemIsFile(path))
        return false;
    TempString buffer;
    if (!ReadFileToString(buffer, path))
        return false;
    text.assign(buffer.c_str(), buffer.size());
    return true;
}

// One "\n"-ended line from the position; false when no terminated line is left.
bool NextLine(std::string_view text, size_t& position, std::string_view& line)
{
    if (position >= text.size())
        return false;
    const size_t end = text.find('\n', position);
    // The position stays put at an unterminated tail, so a caller can compare it with the text's
    // size to detect leftover characters.
    if (end == std::string_view::npos)
        return false;
    line = text.substr(position, end - position);
    position = end + 1;
    return true;
}

bool ParseInteger(std::string_view line, long long& value)
{
    // strtoll needs a terminator, which a view lacks; 24 characters and the terminator fit the
    // buffer.
    if (line.empty() || line.size() > 24)
        return false;
    char buffer[32];
    std::memcpy(buffer, line.data(), line.size());
    buffer[line.size()] = '\0';
    char* end = nullptr;
    value = std::strtoll(buffer, &end, 10);
    // The whole line has to be a number: "12x" stops at the x, and a line without digits leaves
    // end at the start.
    return end != buffer && *end == '\0';
}

void* ReadCacheIndexThread(void* userData)
{
    Cache& cache = *static_cast<Cache*>(userData);
    std::set<std::string> paths;
    FileSystemEnumerateDirectory(CachePath(cache, "", false), paths);
    for (const std::string& path : paths)
    {
        // The cache's destructor raises both signals, so a long walk ends after the folder in
        // hand.
        if (cache.m_IndexComplete.load() || cache.m_IndexThread.IsQuitSignaled())
            break;
        if (!FileSystemIsDirectory(path))
            continue;
        AddIndexEntry(cache, path, DiskCacheFolderSize(path));
    }
    // DiskCacheWriteInfoFile locks this mutex again, which works only because it is recursive.
    MutexAutoLock lock(cache.m_Mutex);
    DiskCacheWriteInfoFile(cache, false);
    cache.m_IndexComplete.store(true);
    return nullptr;
}

std::string EntryFolderFor(const char* url, const uint32_t versionWords[4])
{
    Cache& cache = GetCurrentCache();
    return CachePath(cache, CacheFolderName(cache, url ? url : "", versionWords), false);
}
} // namespace

Cache::Cache() = default;

Cache::~Cache()
{
    // Set before the wait so the thread leaves its loop early. The wait itself is needed because
    // the thread uses this object's mutex and index, which are gone once the destructor ends.
    m_IndexComplete.store(true);
    // A thread that already finished still has to be joined.
    if (m_IndexThread.GetPlatformThread().HasHandle())
        m_IndexThread.WaitForExit(true);
}

void Cache::Start()
{
    // This default holds when the info file is missing or rejected, since the parser changes the
    // time only on success.
    m_ExpiryTime = DownloadCacheNow() + m_ExpirationDelay;
    std::string text;
    const std::string infoPath = CachePath(*this, "__info", false);
    if (!infoPath.empty() && ReadTextFile(infoPath, text))
        DiskCacheParseCacheInfo(text, m_ExpiryTime);
    {
        MutexAutoLock lock(m_Mutex);
        m_Entries.clear();
        m_UsedBytes = 0;
    }
    // Has to be false before the thread runs, or its loop would stop at the first folder.
    m_IndexComplete.store(false);
    m_IndexThread.SetName("ReadCacheIndex");
    m_IndexThread.Run(ReadCacheIndexThread, this);
}

void Cache::WaitForIndex()
{
    if (m_IndexThread.GetPlatformThread().HasHandle())
        m_IndexThread.WaitForExit(false);
}

DiskCacheManager::~DiskCacheManager()
{
    Cleanup();
}

void DiskCacheManager::Initialize()
{
    Cleanup();
    SetUpCache("Shared", INT64_MAX, false);
    CleanTempFolders();
    m_Initialised = true;
}

void DiskCacheManager::SetUpCache(const std::string& name, int64_t maximumBytes, bool applicationPrivate)
{
    // Deleting joins the old index thread first. A Cache reference obtained earlier is dangling
    // after this.
    delete m_Current;
    m_Current = new Cache();
    m_Current->m_Name = name;
    // Renews the expiry on disk before Start reads it back, so an existing cache begins with the
    // full delay ahead of it. The index is still empty here, so the oldest time is written as 0.
    if (FileSystemIsDirectory(CachePath(*m_Current, "", false)))
        DiskCacheWriteInfoFile(*m_Current, true);
    m_Current->m_MaximumBytes = maximumBytes;
    m_Current->m_MaximumBytesCopy = maximumBytes;
    m_Current->m_ApplicationPrivate = applicationPrivate ? 1 : 0;
    m_Enabled = 1;
    m_Current->Start();
}

void DiskCacheManager::Cleanup()
{
    delete m_Current;
    m_Current = nullptr;
    m_Enabled = 0;
    m_Initialised = false;
}

DiskCacheManager& GetDiskCacheManager()
{
    // Held through Initialize, so nothing reached from there may call this function again: the
    // mutex is not recursive. The index thread works from its own Cache pointer and does not come
    // back here.
    std::lock_guard<std::mutex> lock(g_ManagerMutex);
    if (g_Manager == nullptr)
    {
        g_Manager = new DiskCacheManager();
        g_Manager->Initialize();
    }
    return *g_Manager;
}

Cache& GetCurrentCache()
{
    DiskCacheManager& manager = GetDiskCacheManager();
    // Cleanup leaves the manager without a cache; the next use sets one up again.
    if (manager.GetCurrent() == nullptr)
        manager.Initialize();
    return *manager.GetCurrent();
}

void SetDiskCacheRoot(std::string_view root)
{
    std::lock_guard<std::mutex> lock(g_SettingsMutex);
    g_Root.assign(root);
    g_RootSet = true;
}

std::string GetDiskCacheRoot()
{
    {
        std::lock_guard<std::mutex> lock(g_SettingsMutex);
        // The flag is separate from the text because an empty root that was set means no disk
        // cache and must not fall back to the library folder.
        if (g_RootSet)
            return g_Root;
    }
    const std::string library = GetPlatformFolders().LibraryPath();
    if (library.empty())
        return std::string();
    return library + "/OrvexCache";
}

std::string DiskCacheApplicationIdentity()
{
    // The bundle identifier is what tells one application from another on the device; the
    // settings are loaded before any download starts and not written afterwards.
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->bundleIdentifier : std::string();
}

std::string CachePath(Cache& cache, std::string_view subPath, bool create)
{
    const std::string root = GetDiskCacheRoot();
    // No root is no cache: never build paths from the file system's top.
    if (root.empty())
        return std::string();
    std::string path = root + "/" + cache.m_Name;
    if (!subPath.empty())
    {
        path += "/";
        path += subPath;
    }
    if (create && !CreateDirectoryWithParents(path))
        return std::string();
    return path;
}

// The key uses the file name alone, so in a shared cache with version zero "a/b.bundle?v=2" and
// "c/b.bundle" both give "b.bundle" and share one entry.
std::string CacheFolderKey(Cache& cache, std::string_view url, const uint32_t versionWords[4])
{
    const size_t slash = url.rfind('/');
    std::string_view key = slash == std::string_view::npos ? url : url.substr(slash + 1);
    const size_t query = key.find('?');
    if (query != std::string_view::npos)
        key = key.substr(0, query);
    std::string text(key);
    if (cache.m_ApplicationPrivate != 0)
        text += DiskCacheApplicationIdentity();
    // Version zero adds nothing to the key; another version appends its hash text and so lands in
    // a different folder.
    if ((versionWords[0] | versionWords[1] | versionWords[2] | versionWords[3]) != 0)
    {
        Hash128 hash;
        for (int i = 0; i < 4; ++i)
            hash.hashData.u32[i] = versionWords[i];
        text += Hash128ToString(hash);
    }
    return text;
}

std::string CacheFolderName(Cache& cache, std::string_view url, const uint32_t versionWords[4])
{
    return DownloadCacheSha1Hex(CacheFolderKey(cache, url, versionWords));
}

std::string NewTempFolder()
{
    const std::string root = GetDiskCacheRoot();
    if (root.empty())
        return std::string();
    GUID guid;
    GenerateGUID(guid);
    const std::string path = root + "/Temp/" + GUIDToString(guid);
    if (!CreateDirectoryWithParents(path))
        return std::string();
    return path;
}

size_t WriteEntryInfo(const std::string& folder, const std::vector<std::string>& fileNames, int32_t lastUsed)
{
    // For files a and b last used at 100 the lines are -1, 100, 2, a, b. The leading -1 marks an
    // entry's info: DiskCacheReadInfoFile rejects a first line of 0 or more.
    std::string text = "-1\n" + std::to_string(lastUsed) + "\n" + std::to_string(fileNames.size()) + "\n";
    for (const std::string& name : fileNames)
        text += name + "\n";
    if (!WriteTextFile(folder + "/__info", text))
        return 0;
    return text.size();
}

size_t WriteEntryInfo(const std::string& folder, const std::vector<std::string>& fileNames)
{
    return WriteEntryInfo(folder, fileNames, DownloadCacheNow());
}

bool DiskCacheReadInfoFile(const std::string& folder, int32_t* lastUsed, std::vector<std::string>* fileNames)
{
    std::string content;
    if (!ReadTextFile(folder + "/__info", content))
        return false;
    const std::string_view text(content);
    size_t position = 0;
    std::string_view line;
    long long value = 0;
    if (!NextLine(text, position, line) || !ParseInteger(line, value) || value >= 0)
        return false;
    if (!NextLine(text, position, line) || !ParseInteger(line, value))
        return false;
    // Filled before the list is checked, so AddIndexEntry gets the time even from a file whose
    // list is rejected.
    if (lastUsed)
        *lastUsed = static_cast<int32_t>(value);
    long long count = 0;
    if (!NextLine(text, position, line) || !ParseInteger(line, count) || count < 0)
        return false;
    std::vector<std::string> names;
    while (NextLine(text, position, line))
    {
        if (!IsSafeCacheEntryName(line))
            return false;
        names.emplace_back(line);
        if (static_cast<long long>(names.size()) > count)
            return false;
    }
    // A position short of the end means a last line without its newline, as a cut-off write would
    // leave; too few names fail as well.
    if (position != text.size() || static_cast<long long>(names.size()) != count)
        return false;
    if (fileNames)
        *fileNames = std::move(names);
    return true;
}

void DiskCacheWriteInfoFile(Cache& cache, bool refresh)
{
    const std::string folder = CachePath(cache, "", false);
    if (folder.empty() || !FileSystemIsDirectory(folder))
        return;
    MutexAutoLock lock(cache.m_Mutex);
    if (refresh)
        cache.m_ExpiryTime = DownloadCacheNow() + cache.m_ExpirationDelay;
    // The set is ordered by last use, so its first entry is the oldest.
    const int64_t oldest = cache.m_Entries.empty() ? 0 : cache.m_Entries.begin()->m_LastUsed;
    char text[96];
    std::snprintf(text, sizeof(text), "%llu\n%d\n%llu\n",
                  static_cast<unsigned long long>(static_cast<int64_t>(cache.m_ExpiryTime)), 1,
                  static_cast<unsigned long long>(oldest));
    WriteTextFile(folder + "/__info", text);
}

bool DiskCacheParseCacheInfo(std::string_view text, int32_t& expiryTime)
{
    size_t position = 0;
    std::string_view first;
    if (!NextLine(text, position, first))
        return false;
    long long expiry = 0;
    if (!ParseInteger(first, expiry))
        return false;
    std::string_view line;
    // A lone first line is accepted. Once there is a second, it has to be a positive number with a
    // third line after it, so 1700000000 and 1 with nothing following is rejected.
    if (NextLine(text, position, line))
    {
        long long version = 0;
        if (!ParseInteger(line, version) || version <= 0 || !NextLine(text, position, line))
            return false;
    }
    // The value was written as the unsigned form of a signed 32-bit time.
    expiryTime = static_cast<int32_t>(static_cast<uint32_t>(expiry));
    return true;
}

void AddIndexEntry(Cache& cache, const std::string& folder, uint32_t size)
{
    int32_t lastUsed = 0;
    // The result is not needed: an unreadable info file leaves the time at 0, which the test below
    // does not count as expired. Such a folder sorts before the dated ones and is evicted early.
    DiskCacheReadInfoFile(folder, &lastUsed, nullptr);
    const int64_t now = DownloadCacheNow();
    // With a delay of 12960000 and now at 1700000000, a folder last used before 1687040000 is
    // deleted and not counted.
    if (lastUsed > 0 && lastUsed < now - cache.m_ExpirationDelay)
    {
        FileSystemDeleteRecursive(folder);
        return;
    }
    MutexAutoLock lock(cache.m_Mutex);
    cache.m_UsedBytes += size;
    CacheEntry entry;
    entry.m_Path = folder;
    entry.m_Size = size;
    entry.m_Serial = DiskCacheSerial(folder);
    entry.m_LastUsed = lastUsed;
    cache.m_Entries.insert(entry);
}

void TouchEntry(Cache& cache, const std::string& folder, int32_t now)
{
    MutexAutoLock lock(cache.m_Mutex);
    for (auto it = cache.m_Entries.begin(); it != cache.m_Entries.end(); ++it)
    {
        if (it->m_Path != folder)
            continue;
        // The time is the sort key, so an element cannot be changed in place. The entry is copied
        // before the erase destroys it and goes back in at its new position.
        CacheEntry entry = *it;
        cache.m_Entries.erase(it);
        entry.m_LastUsed = now;
        cache.m_Entries.insert(entry);
        return;
    }
}

bool FreeSpace(Cache& cache, uint64_t bytes)
{
    MutexAutoLock lock(cache.m_Mutex);
    // The sign is tested first because a negative remainder cast to unsigned would look like huge
    // free space. With a maximum of 100 and 90 used, a need of 20 is short; evicting a folder of
    // 15 leaves 25 free and ends the loop.
    auto isShort = [&] {
        return cache.m_MaximumBytes - cache.m_UsedBytes < 0 ||
               static_cast<uint64_t>(cache.m_MaximumBytes - cache.m_UsedBytes) < bytes;
    };
    for (auto it = cache.m_Entries.begin(); it != cache.m_Entries.end() && isShort();)
    {
        const std::string& path = it->m_Path;
        // The deletion has to stay last, so it runs only for a folder that passed the other tests.
        // One that fails a test stays counted, and the walk goes on to the next.
        if (FileSystemIsDirectory(path) && !FileSystemIsLocked(path) && cache.m_InUsePaths.count(path) == 0 &&
            FileSystemDeleteRecursive(path))
        {
            cache.m_UsedBytes -= it->m_Size;
            it = cache.m_Entries.erase(it);
        }
        else
        {
            ++it;
        }
    }
    return !isShort();
}

void MarkInUse(Cache& cache, const std::string& path)
{
    MutexAutoLock lock(cache.m_Mutex);
    // FreeSpace compares texts, so the path has to be spelled as in the index entry.
    cache.m_InUsePaths.insert(path);
}

// Takes back MarkInUse and touches no lock file. The set keeps no count, so one call undoes
// several marks of the same path.
void Unlock(Cache& cache, const std::string& path)
{
    MutexAutoLock lock(cache.m_Mutex);
    cache.m_InUsePaths.erase(path);
}

bool MoveIntoPlace(const std::string& from, const std::string& to)
{
    if (!MoveFileOrDirectory(std::string_view(from), std::string_view(to)))
        return false;
    FileSystemSetFlags(to, kClearBackupMask, 0);
    return true;
}

uint32_t DiskCacheFolderSize(const std::string& folder)
{
    uint64_t total = 0;
    std::vector<std::string> pending{folder};
    while (!pending.empty())
    {
        const std::string current = std::move(pending.back());
        pending.pop_back();
        std::set<std::string> paths;
        FileSystemEnumerateDirectory(current, paths);
        for (const std::string& path : paths)
        {
            if (FileSystemIsDirectory(path))
                pending.push_back(path);
            else
                total += FileSystemFileSize(path);
        }
    }
    return static_cast<uint32_t>(total);
}

int32_t DiskCacheSerial(std::string_view folder)
{
    const size_t slash = folder.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? folder : folder.substr(slash + 1);
    // Only the last component is searched: "x@1/name@7" gives 7. Names made by CacheFolderName are
    // hexadecimal and give 0.
    const size_t at = name.rfind('@');
    if (at == std::string_view::npos)
        return 0;
    return std::atoi(std::string(name.substr(at + 1)).c_str());
}

void CleanTempFolders()
{
    const std::string root = GetDiskCacheRoot();
    if (root.empty())
        return;
    std::set<std::string> paths;
    FileSystemEnumerateDirectory(root + "/Temp", paths);
    for (const std::string& path : paths)
    {
        if (!FileSystemIsDirectory(path))
            continue;
        const std::string lockPath = path + "/__lock";
        // A held lock means a download is still filling the folder, in this process or another.
        if (!FileSystemIsFile(lockPath) || !FileSystemIsLocked(lockPath))
            FileSystemDeleteRecursive(path);
    }
}

bool DiskCacheCreateDirectory(const char* url, const uint32_t versionWords[4], uint64_t neededSize,
                              std::string& tempFolder, std::string& error)
{
    Cache& cache = GetCurrentCache();
    const std::string entryFolder = EntryFolderFor(url, versionWords);
    if (entryFolder.empty())
    {
        error = "Couldn't create cache directory!";
        return false;
    }
    if (FileSystemIsDirectory(entryFolder) && !FileSystemDeleteRecursive(entryFolder))
    {
        error = "Couldn't remove existing cached file.";
        return false;
    }
    GUID guid;
    GenerateGUID(guid);
    tempFolder = GetDiskCacheRoot() + "/Temp/" + GUIDToString(guid);
    bool shortOfSpace = false;
    {
        // The mutex is released before FreeSpace, which takes it itself and tests the space again.
        MutexAutoLock lock(cache.m_Mutex);
        shortOfSpace = cache.m_MaximumBytes - cache.m_UsedBytes < 0 ||
                       static_cast<uint64_t>(cache.m_MaximumBytes - cache.m_UsedBytes) < neededSize;
    }
    if (shortOfSpace && !FreeSpace(cache, neededSize))
    {
        error = "Not enough space in cache to write file.";
        return false;
    }
    if (!CreateDirectoryWithParents(tempFolder))
    {
        error = "Couldn't create cache directory!";
        return false;
    }
    return true;
}

bool DiskCacheFinishCaching(const char* url, const uint32_t versionWords[4], const std::string& tempFolder,
                            const std::vector<std::string>& entryNames, CacheLockFile& lock,
                            uint64_t& writtenTotal, std::string& error)
{
    Cache& cache = GetCurrentCache();
    // Makes the cache's own folder, the parent the finished folder is moved into; the first
    // download may find it absent.
    CachePath(cache, "", true);
    // Written while the folder is still temporary, so the entry appears in the cache with its info
    // complete.
    const size_t infoLength = WriteEntryInfo(tempFolder, entryNames);
    if (infoLength == 0)
    {
        error = "Couldn't write cache header file.";
        return false;
    }
    writtenTotal += infoLength;
    // Deletes the lock file so that it does not move along with the folder.
    lock.Close(true);
    const std::string entryFolder = EntryFolderFor(url, versionWords);
    if (entryFolder.empty() || !MoveIntoPlace(tempFolder, entryFolder))
    {
        error = "Couldn't move cache data into place.";
        return false;
    }
    PlatformFolderInterface& folders = GetPlatformFolders();
    for (const std::string& name : entryNames)
        folders.SetFileNoBackupFlag((entryFolder + "/" + name).c_str(), true);
    PrintConsole("%s cached to %s\n", url ? url : "", entryFolder.c_str());
    // Files of 1000 bytes and an info text of 30 count as 1030. That info carries the current
    // time, so the new entry is not taken for expired.
    AddIndexEntry(cache, entryFolder, static_cast<uint32_t>(writtenTotal));
    return true;
}
