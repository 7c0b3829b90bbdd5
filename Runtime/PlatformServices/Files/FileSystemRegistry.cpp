/*
 * Resolves a path to the file system that serves it and keeps the process's one registry and
 * current directory. Lookups walk the mounted list under a shared lock and fall back to the local
 * file system; mounting and unmounting take the lock exclusively. The registry is created and
 * destroyed by explicit calls, and its users must be done with it before it is destroyed. The
 * current directory has a mutex of its own and works without a registry.
 */
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Files/FileEntry.h"
#include "Runtime/PlatformServices/Files/LocalFileSystem.h"
#include "Runtime/PlatformServices/Files/MemoryFileSystem.h"
#include "Runtime/PlatformServices/Mutex.h"
#include "Runtime/PlatformServices/StaticInitializers.h"
#include "Runtime/PlatformServices/StringUtility.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace
{
std::atomic<FileSystemRegistry*> s_Registry{nullptr};

// Set at start and clean-up; the lock only keeps readers on other threads from seeing half a copy.
Mutex s_CurrentDirectoryMutex;
// Empty until it is first set, and terminated after every change.
char s_CurrentDirectory[kFileSystemPathBufferSize] = {};

// The registry's global slot has no start-up work of its own; creation is explicit.
void FileSystemRegistryStaticInit() {}
void FileSystemRegistryStaticCleanup() {}
struct RegistryStartup
{
    RegistryStartup()
    {
        RegisterStaticInitCleanup(&FileSystemRegistryStaticInit, &FileSystemRegistryStaticCleanup, 0);
    }
};
RegistryStartup s_RegistryStartup;
} // namespace

struct FileSystemRegistry::MountedList
{
    // Mounting happens while the read threads resolve paths: a growing array under a reader
    // would be freed memory.
    std::shared_mutex lock;
    // Kept in mount order, which is also the priority: later entries win. The pointers are
    // borrowed, so a handler has to be unmounted before its owner deletes it.
    dynamic_array<FileSystemHandler*> handlers{kMemFile};
};

FileSystemRegistry::FileSystemRegistry()
    : m_LocalFileSystem(ORVEX_NEW(LocalFileSystemiPhone, kMemFile)),
      m_MemoryFileSystem(ORVEX_NEW(MemoryFileSystem, kMemFile, "mem:/")),
      m_Mounted(ORVEX_NEW(MountedList, kMemFile))
{
}

// Only the two built-in file systems are deleted here; other handlers still in the list stay with
// their owners.
FileSystemRegistry::~FileSystemRegistry()
{
    ORVEX_DELETE(m_Mounted, kMemFile);
    ORVEX_DELETE(m_MemoryFileSystem, kMemFile);
    ORVEX_DELETE(m_LocalFileSystem, kMemFile);
}

FileSystemHandler* FileSystemRegistry::Find(const char* path)
{
    FileSystemHandler* handler = Contains(path);
    return handler ? handler : m_LocalFileSystem;
}

FileSystemHandler* FileSystemRegistry::Contains(const char* path)
{
    // The lock is held while the handlers are asked, so a CanHandlePath must not mount or unmount:
    // it would wait for its own thread.
    std::shared_lock<std::shared_mutex> lock(m_Mounted->lock);
    const dynamic_array<FileSystemHandler*>& handlers = m_Mounted->handlers;
    // Counts down from the last mounted. With two handlers it visits 1, then 0; an empty list
    // never enters the loop.
    for (size_t i = handlers.size(); i-- > 0;)
    {
        if (handlers[i]->CanHandlePath(path))
            return handlers[i];
    }
    return nullptr;
}

void FileSystemRegistry::Mount(FileSystemHandler* handler)
{
    if (!handler)
        return;
    std::unique_lock<std::shared_mutex> lock(m_Mounted->lock);
    m_Mounted->handlers.push_back(handler);
}

void FileSystemRegistry::Unmount(FileSystemHandler* handler)
{
    std::unique_lock<std::shared_mutex> lock(m_Mounted->lock);
    dynamic_array<FileSystemHandler*>& handlers = m_Mounted->handlers;
    size_t kept = 0;
    // Moves the survivors forward in place, so their order and with it the lookup priority stay
    // the same. Removing M from A, M, B, M leaves A, B with kept at 2, and the two surplus slots
    // are popped below.
    for (size_t i = 0; i < handlers.size(); ++i)
    {
        if (handlers[i] != handler)
            handlers[kept++] = handlers[i];
    }
    while (handlers.size() > kept)
        handlers.pop_back();
}

bool FileSystemRegistry::IsMounted(FileSystemHandler* handler)
{
    std::shared_lock<std::shared_mutex> lock(m_Mounted->lock);
    for (FileSystemHandler* mounted : m_Mounted->handlers)
    {
        if (mounted == handler)
            return true;
    }
    return false;
}

MemoryFileSystem* FileSystemRegistry::MountMemoryFileSystem()
{
    // The search and the append share one exclusive lock, so two threads calling together cannot
    // mount it twice. Mount is not used here because it would take the same lock again.
    std::unique_lock<std::shared_mutex> lock(m_Mounted->lock);
    for (FileSystemHandler* mounted : m_Mounted->handlers)
    {
        if (mounted == m_MemoryFileSystem)
            return m_MemoryFileSystem;
    }
    m_Mounted->handlers.push_back(m_MemoryFileSystem);
    return m_MemoryFileSystem;
}

std::string FileSystemRegistry::ToAbsolutePath(const char* path)
{
    {
        std::shared_lock<std::shared_mutex> lock(m_Mounted->lock);
        const dynamic_array<FileSystemHandler*>& handlers = m_Mounted->handlers;
        for (size_t i = handlers.size(); i-- > 0;)
        {
            if (handlers[i]->MatchesRoot(path))
                return path;
        }
    }
    // The inner block has released the list lock by now, so the local file system completes the
    // path without holding up a mount.
    return m_LocalFileSystem->ToAbsolutePath(path);
}

bool FileSystemRegistry::IsAbsolutePath(const char* path)
{
    {
        std::shared_lock<std::shared_mutex> lock(m_Mounted->lock);
        for (FileSystemHandler* mounted : m_Mounted->handlers)
        {
            if (mounted->MatchesRoot(path))
                return true;
        }
    }
    return m_LocalFileSystem->MatchesRoot(path);
}

bool FileSystemRegistry::Enumerate(const char* path, FileEntryInfoList& list, bool recursive,
                                   uint32_t filterFlags)
{
    FileEntryData entry(path);
    if (!entry.m_FileSystem)
        return false;
    int counter = 0;
    return entry.m_FileSystem->Enumerate(entry, list, recursive, &counter, filterFlags);
}

bool FileSystemRegistry::Delete(FileEntryData& entry, bool recursive)
{
    FileSystemHandler* fileSystem = entry.m_FileSystem;
    if (!fileSystem)
        return false;
    const bool deleted = fileSystem->Delete(entry, recursive);
    // Emptiness decides, whatever the delete answered. No list lock is held here, which Unmount
    // needs since it takes the lock itself.
    if (fileSystem == static_cast<FileSystemHandler*>(m_MemoryFileSystem) && m_MemoryFileSystem->IsEmpty())
        Unmount(m_MemoryFileSystem);
    return deleted;
}

bool FileSystemRegistry::CreateDirectoryRecursive(const char* path)
{
    std::vector<std::string> components;
    SplitString(path, std::strlen(path), '/', components);

    if (IsAbsolutePath(path))
    {
        // One attempt at the full path is enough when just the last directory is missing, or when
        // the file system needs no parents.
        FileEntryData whole(path);
        if (whole.CreateAsDirectory())
            return true;
        components.insert(components.begin(), "/");
    }

    std::string accumulated;
    for (const std::string& component : components)
    {
        // The root component already ends in '/', so no second one is added: "/a/b" grows as "/",
        // "/a", "/a/b", and the relative "a/b" as "a", "a/b".
        if (!accumulated.empty() && accumulated.back() != '/')
            accumulated += '/';
        accumulated += component;
        // Existing directories simply fail here; what counts is the state at the end.
        FileEntryData step(accumulated);
        step.CreateAsDirectory();
    }

    // Asks for the final state, so a path that existed all along also answers true.
    FileEntryData result(path);
    return result.IsExistingDirectory();
}

std::string FileSystemRegistry::ApplicationPath()
{
    return m_LocalFileSystem->ApplicationPath();
}

std::string FileSystemRegistry::LastErrorText()
{
    return m_LocalFileSystem->LastErrorText();
}

FileSystemRegistry* GetFileSystem()
{
    return s_Registry.load(std::memory_order_acquire);
}

void CreateFileSystemRegistry()
{
    if (GetFileSystem())
        return;
    // The release store pairs with the acquire load in GetFileSystem: a thread that sees the
    // pointer also sees the fully built registry.
    s_Registry.store(ORVEX_NEW(FileSystemRegistry, kMemFile), std::memory_order_release);
}

void DestroyFileSystemRegistry()
{
    // The slot is cleared before the deletion, so later GetFileSystem calls get null instead of a
    // registry being torn down.
    FileSystemRegistry* registry = s_Registry.exchange(nullptr, std::memory_order_acq_rel);
    ORVEX_DELETE(registry, kMemFile);
}

std::string GetCurrentDirectory()
{
    MutexAutoLock lock(s_CurrentDirectoryMutex);
    return s_CurrentDirectory;
}

std::string SetCurrentDirectory(std::string_view directory)
{
    MutexAutoLock lock(s_CurrentDirectoryMutex);
    std::string previous = s_CurrentDirectory;
    if (directory.size() > kFileSystemMaxPathLength)
    {
        ReportPathTooLong(directory);
        return previous;
    }
    // A string_view carries no terminator, so it is written by hand; the size check above leaves
    // room for it.
    std::memcpy(s_CurrentDirectory, directory.data(), directory.size());
    s_CurrentDirectory[directory.size()] = '\0';
    return previous;
}
