/*
 * Maps paths under "archive:/" to other paths through a redirect table. InitEntry rewrites an
 * entry's path to its target and hands the entry to the file system that owns the target, so the
 * file operations defined here simply fail. The handler mounts itself in the registry when a
 * redirect is added and unmounts when the last one is removed. One process-wide instance is made
 * on first use and destroyed through the static cleanup list.
 */
#include "Runtime/PlatformServices/Files/ArchiveFileSystem.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Memory/stl_allocator.h"
#include "Runtime/PlatformServices/Files/FileEntry.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Files/LocalFileSystem.h"
#include "Runtime/PlatformServices/PathNameUtility.h"
#include "Runtime/PlatformServices/StaticInitializers.h"

#include <cstring>
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace
{
constexpr MemLabelIdentifier kArchiveLabel = kMemFile;
constexpr const char* kArchiveRoot = "archive:/";
// A redirect may point at another "archive:/" path; a cycle of them must not recurse forever.
constexpr int kMaxRedirectDepth = 16;

// Per thread, because the nesting it counts is on one thread's call stack; lookups on other
// threads must not use up the limit.
thread_local int t_RedirectDepth = 0;

bool IsReservedKey(const std::string& key)
{
    // The root itself, "archive:/", reduces to the empty key, so it cannot be redirected.
    return key.empty() || key == "<>";
}
} // namespace

// Keys are in the form KeyOf returns. Where both locks are needed, m_MountMutex is taken first;
// lookups take m_Lock alone, shared.
struct AssetBundleFileSystem::RedirectTable
{
    using Map =
        std::unordered_map<std::string, std::string, std::hash<std::string>, std::equal_to<std::string>,
                           stl_allocator<std::pair<const std::string, std::string>, kArchiveLabel>>;

    std::shared_mutex m_Lock; // guards m_Map
    Map m_Map;
    // Serialises adds and removes with their mounting, outside m_Lock so that the registry's own
    // lock is never taken while readers wait on this table. Whether the file system is mounted is
    // the registry's answer, so a registry made again (player restart, tests) is never skipped.
    std::mutex m_MountMutex;
};

namespace
{
bool IsMountedIn(FileSystemRegistry* registry, FileSystemHandler* handler)
{
    return registry && registry->IsMounted(handler);
}
} // namespace

// A null root becomes the empty text, which MatchesRootText then finds at the start of every path.
AssetBundleFileSystem::AssetBundleFileSystem(const char* root)
    : m_Root(root ? root : ""), m_Table(ORVEX_NEW(RedirectTable, kArchiveLabel))
{
}

AssetBundleFileSystem::~AssetBundleFileSystem()
{
    {
        // The inner scope releases this lock before the table that contains the mutex is deleted.
        std::lock_guard<std::mutex> mountLock(m_Table->m_MountMutex);
        if (FileSystemRegistry* registry = GetFileSystem())
            registry->Unmount(this);
    }
    ORVEX_DELETE(m_Table, kArchiveLabel);
}

std::string AssetBundleFileSystem::KeyOf(const char* path) const
{
    const char* rest = path;
    if (MatchesRootText(path))
        rest += m_Root.size();
    while (*rest == '/')
        ++rest;
    return std::string(rest);
}

bool AssetBundleFileSystem::MatchesRootText(const char* path) const
{
    // Case-sensitive. A path shorter than the root does not match, since its terminator differs.
    return std::strncmp(path, m_Root.c_str(), m_Root.size()) == 0;
}

// Returns false only for a reserved key. Without a registry the redirect is still stored, and a
// later add mounts the handler once a registry exists.
bool AssetBundleFileSystem::AddRedirect(const char* path, const char* targetPath)
{
    std::string key = KeyOf(path);
    if (IsReservedKey(key))
        return false;
    std::lock_guard<std::mutex> mountLock(m_Table->m_MountMutex);
    {
        std::unique_lock<std::shared_mutex> lock(m_Table->m_Lock);
        // An existing redirect for the key is replaced.
        m_Table->m_Map[std::move(key)] = targetPath;
    }
    // m_Lock is free again here, but the mount mutex is still held, so a concurrent removal cannot
    // unmount between the check and the mount.
    FileSystemRegistry* registry = GetFileSystem();
    if (registry && !registry->IsMounted(this))
        registry->Mount(this);
    return true;
}

void AssetBundleFileSystem::RemoveRedirect(const char* path)
{
    const std::string key = KeyOf(path);
    {
        std::lock_guard<std::mutex> mountLock(m_Table->m_MountMutex);
        std::unique_lock<std::shared_mutex> lock(m_Table->m_Lock);
        m_Table->m_Map.erase(key);
    }
    // Called after both locks are released, because it takes m_MountMutex again and std::mutex is
    // not recursive. A redirect added in between is noticed, as emptiness is checked anew.
    UnmountIfUnused();
}

void AssetBundleFileSystem::UnmountIfUnused()
{
    std::lock_guard<std::mutex> mountLock(m_Table->m_MountMutex);
    FileSystemRegistry* registry = GetFileSystem();
    if (!IsMountedIn(registry, this))
        return;
    {
        std::shared_lock<std::shared_mutex> lock(m_Table->m_Lock);
        if (!m_Table->m_Map.empty())
            return;
    }
    // Readers are no longer held up, and the mount mutex, still held, keeps any add from slipping
    // in between the emptiness check and this call.
    registry->Unmount(this);
}

void AssetBundleFileSystem::RemoveArchive(ArchiveStorage*) {}

bool AssetBundleFileSystem::IsMounted()
{
    return IsMountedIn(GetFileSystem(), this);
}

size_t AssetBundleFileSystem::GetRedirectCount()
{
    std::shared_lock<std::shared_mutex> lock(m_Table->m_Lock);
    return m_Table->m_Map.size();
}

bool AssetBundleFileSystem::GetRedirect(const char* path, std::string& target)
{
    const std::string key = KeyOf(path);
    std::shared_lock<std::shared_mutex> lock(m_Table->m_Lock);
    auto it = m_Table->m_Map.find(key);
    if (it == m_Table->m_Map.end())
        return false;
    // Copied under the lock; on a miss the caller's text is left unchanged.
    target = it->second;
    return true;
}

void AssetBundleFileSystem::InitEntry(FileEntryData& entry)
{
    FileSystemRegistry* registry = GetFileSystem();
    std::string target;
    // The target is copied out: the table may change as soon as the lock is released.
    if (!GetRedirect(entry.m_Path, target))
    {
        // No archive reader is attached, so the local file system takes the path (and fails it).
        if (registry)
            registry->LocalFileSystem()->InitEntry(entry);
        else
            entry.Unbind();
        return;
    }

    // A target too long for an entry leaves the entry without a file system.
    if (!entry.SetPath(target) || !registry)
        return;
    // The entry now holds the target path, so this finds the target's file system, which is this
    // one again if the target starts with "archive:/".
    FileSystemHandler* handler = registry->Find(entry.m_Path);
    // With "a" pointing to "archive:/b" and "b" back to "archive:/a", each hop nests one call
    // deeper. At depth 16 the entry is unbound instead. A target in another file system is passed
    // on at any depth.
    if (handler == this && t_RedirectDepth >= kMaxRedirectDepth)
    {
        entry.Unbind();
        return;
    }
    // Raised only around the nested call, so the count is back at 0 when the outermost lookup
    // returns.
    ++t_RedirectDepth;
    handler->InitEntry(entry);
    --t_RedirectDepth;
}

bool AssetBundleFileSystem::CanHandlePath(const char* path)
{
    return MatchesRootText(path);
}

std::string AssetBundleFileSystem::ToAbsolutePath(const char* path)
{
    if (MatchesRootText(path))
        return std::string(path);
    return PathAppend(m_Root, path);
}

bool AssetBundleFileSystem::MatchesRoot(const char* path)
{
    return MatchesRootText(path);
}

const char* AssetBundleFileSystem::LastPathComponent(const char*)
{
    return "";
}

// Success means that the path is absent afterwards, not that Delete succeeded. Exists is false for
// every entry here, so the result is true.
bool AssetBundleFileSystem::DeleteRecursive(FileEntryData& entry)
{
    Delete(entry, true);
    return !Exists(entry);
}

// ---- Nothing stays bound here: every other operation fails ----

bool AssetBundleFileSystem::Open(FileEntryData&, FilePermission, uint32_t)
{
    return false;
}

bool AssetBundleFileSystem::ReadAt(FileEntryData&, uint64_t, uint64_t, void*, uint64_t&)
{
    return false;
}

bool AssetBundleFileSystem::Read(FileEntryData&, uint64_t, void*, uint64_t&)
{
    return false;
}

bool AssetBundleFileSystem::WriteAt(FileEntryData&, uint64_t, uint64_t, const void*, uint64_t&)
{
    return false;
}

bool AssetBundleFileSystem::Write(FileEntryData&, uint64_t, const void*, uint64_t&)
{
    return false;
}

bool AssetBundleFileSystem::Close(FileEntryData&)
{
    return false;
}

bool AssetBundleFileSystem::Seek(FileEntryData&, int64_t, FileSeekOrigin)
{
    return false;
}

uint64_t AssetBundleFileSystem::Position(FileEntryData&)
{
    return 0;
}

bool AssetBundleFileSystem::SetLength(FileEntryData&, uint64_t)
{
    return false;
}

uint64_t AssetBundleFileSystem::Size(FileEntryData&)
{
    return 0;
}

bool AssetBundleFileSystem::ParentPath(const char*, std::string&)
{
    return false;
}

bool AssetBundleFileSystem::IsDirectory(FileEntryData&)
{
    return false;
}

bool AssetBundleFileSystem::IsSymLink(FileEntryData&)
{
    return false;
}

FileDateTime AssetBundleFileSystem::LastModified(FileEntryData&)
{
    return FileDateTime();
}

bool AssetBundleFileSystem::IsLocked(FileEntryData&)
{
    return false;
}

bool AssetBundleFileSystem::SetFlags(FileEntryData&, uint32_t, uint32_t)
{
    return false;
}

bool AssetBundleFileSystem::CreateAsFile(FileEntryData&)
{
    return false;
}

bool AssetBundleFileSystem::CreateAsDirectory(FileEntryData&)
{
    return false;
}

bool AssetBundleFileSystem::Delete(FileEntryData&, bool)
{
    return false;
}

bool AssetBundleFileSystem::Enumerate(FileEntryData&, FileEntryInfoList&, bool, int*, uint32_t)
{
    return false;
}

bool AssetBundleFileSystem::Exists(FileEntryData&)
{
    return false;
}

// ---- The process-wide instance ----

namespace
{
// Guards creating and destroying the instance, not its use: a pointer from
// GetAssetBundleFileSystem is valid only until DestroyAssetBundleFileSystem runs.
std::mutex g_InstanceMutex;
AssetBundleFileSystem* g_Instance = nullptr;
} // namespace

void DestroyAssetBundleFileSystem()
{
    std::lock_guard<std::mutex> lock(g_InstanceMutex);
    ORVEX_DELETE(g_Instance, kArchiveLabel);
    // Reset so that a later GetAssetBundleFileSystem makes a fresh instance instead of returning
    // the deleted one.
    g_Instance = nullptr;
}

namespace
{
// Its constructor runs during static initialisation and only registers the destroy function; the
// instance itself waits for the first request.
struct AssetBundleFileSystemRegistrar
{
    AssetBundleFileSystemRegistrar() { RegisterStaticInitCleanup(nullptr, &DestroyAssetBundleFileSystem, 0); }
};
const AssetBundleFileSystemRegistrar g_Registrar;
} // namespace

AssetBundleFileSystem* GetAssetBundleFileSystem()
{
    std::lock_guard<std::mutex> lock(g_InstanceMutex);
    if (!g_Instance)
        g_Instance = ORVEX_NEW(AssetBundleFileSystem, kArchiveLabel, kArchiveRoot);
    return g_Instance;
}
