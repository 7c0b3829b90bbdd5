#pragma once
// The process-wide registry of file systems: the local one, the memory one ("mem:/", mounted
// while it holds files) and the list of further mounted file systems, consulted last-mounted
// first. The mounted list is guarded by a reader-writer lock: the read and decompression threads
// resolve paths while the main thread mounts and unmounts.

#include "Runtime/PlatformServices/Files/FileSystemHandler.h"

#include <string>
#include <string_view>

class LocalFileSystemiPhone;
class MemoryFileSystem;

class FileSystemRegistry
{
public:
    FileSystemRegistry();
    ~FileSystemRegistry();
    FileSystemRegistry(const FileSystemRegistry&) = delete;
    FileSystemRegistry& operator=(const FileSystemRegistry&) = delete;

    // The last mounted handler whose CanHandlePath answers true; none: the local file system.
    FileSystemHandler* Find(const char* path);
    // The mounted handler that serves the path; null when none does (the local one is not asked).
    FileSystemHandler* Contains(const char* path);
    // Appends the handler (null is ignored; the same handler may be appended twice).
    void Mount(FileSystemHandler* handler);
    // Removes every occurrence.
    void Unmount(FileSystemHandler* handler);
    bool IsMounted(FileSystemHandler* handler);
    // The memory file system, mounted first when it is not.
    MemoryFileSystem* MountMemoryFileSystem();
    MemoryFileSystem* GetMemoryFileSystem() { return m_MemoryFileSystem; }
    LocalFileSystemiPhone* LocalFileSystem() { return m_LocalFileSystem; }

    // Unchanged when a mounted handler's root matches; else completed by the local file system.
    std::string ToAbsolutePath(const char* path);
    bool IsAbsolutePath(const char* path);
    // Lists the path through the file system that serves it (counter 0).
    bool Enumerate(const char* path, FileEntryInfoList& list, bool recursive, uint32_t filterFlags);
    // The entry's file system Delete; unmounts the memory file system once it holds nothing but
    // its root. An entry without a file system: false.
    bool Delete(FileEntryData& entry, bool recursive);
    // Creates every missing directory of the path; true when it is a directory at the end.
    bool CreateDirectoryRecursive(const char* path);

    std::string ApplicationPath();
    std::string LastErrorText();

private:
    LocalFileSystemiPhone* m_LocalFileSystem;
    MemoryFileSystem* m_MemoryFileSystem;
    struct MountedList;
    MountedList* m_Mounted;
};

// The registry; null before CreateFileSystemRegistry and after DestroyFileSystemRegistry.
FileSystemRegistry* GetFileSystem();
// Player start (right after the main thread is recorded) and player clean-up.
void CreateFileSystemRegistry();
void DestroyFileSystemRegistry();

// The process-wide current directory the local file system completes relative paths with.
std::string GetCurrentDirectory();
// Answers the previous directory. A path longer than kFileSystemMaxPathLength is refused with an
// error and the directory stays as it was.
std::string SetCurrentDirectory(std::string_view directory);
