#pragma once
// Stable "archive:/" paths for the files of loaded asset bundles. The file system stores no data:
// it redirects a key (the path after "archive:/", leading '/' skipped, letter case kept) to the
// real path where the bundle loader put the file ("mem:/..." or a cache file on disk). Building an
// entry for a redirected path rewrites the entry to the target and binds it to the target's file
// system, so nothing ever stays bound here. The file system mounts itself with its first redirect
// and unmounts itself when the last one goes.
//
// The redirect table is read on every thread that builds entries (reads, decompression) while the
// loader adds and removes redirects: readers share a reader-writer lock, changes take it alone.

#include "Runtime/PlatformServices/Files/FileSystemHandler.h"

#include <cstddef>
#include <string>

class ArchiveStorage;

class AssetBundleFileSystem : public FileSystemHandler
{
public:
    explicit AssetBundleFileSystem(const char* root);
    ~AssetBundleFileSystem() override;
    AssetBundleFileSystem(const AssetBundleFileSystem&) = delete;
    AssetBundleFileSystem& operator=(const AssetBundleFileSystem&) = delete;

    // From now on the path opens the target (a redirect for the same key is replaced). Mounts the
    // file system when it is not mounted. The reserved keys "" and "<>" are refused (false).
    bool AddRedirect(const char* path, const char* targetPath);
    // Forgets the key's redirect, then unmounts when none is left.
    void RemoveRedirect(const char* path);
    void UnmountIfUnused();
    // Nothing to do: no archive reader is attached to this file system.
    void RemoveArchive(ArchiveStorage* storage);

    bool IsMounted();
    size_t GetRedirectCount();
    // The target of the path's key; false when it has none.
    bool GetRedirect(const char* path, std::string& target);
    // The table key of a path: after "archive:/" when it begins with it, else the whole path;
    // leading '/' skipped.
    std::string KeyOf(const char* path) const;
    const std::string& GetRoot() const { return m_Root; }

    // Opened-entry operations: entries never stay bound here, so they all fail.
    bool Open(FileEntryData& entry, FilePermission permission, uint32_t behaviourFlags) override;
    bool ReadAt(FileEntryData& entry, uint64_t position, uint64_t size, void* buffer,
                uint64_t& bytesRead) override;
    bool Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t& bytesRead) override;
    bool WriteAt(FileEntryData& entry, uint64_t position, uint64_t size, const void* data,
                 uint64_t& bytesWritten) override;
    bool Write(FileEntryData& entry, uint64_t size, const void* data, uint64_t& bytesWritten) override;
    bool Close(FileEntryData& entry) override;
    bool Seek(FileEntryData& entry, int64_t offset, FileSeekOrigin origin) override;
    uint64_t Position(FileEntryData& entry) override;
    bool SetLength(FileEntryData& entry, uint64_t length) override;
    uint64_t Size(FileEntryData& entry) override;

    // The path begins with the root.
    bool CanHandlePath(const char* path) override;
    std::string ToAbsolutePath(const char* path) override;
    bool MatchesRoot(const char* path) override;
    // A redirected path: the entry's path becomes the target, bound to the target's file system.
    // Otherwise the local file system takes the entry unchanged (and fails to open it).
    void InitEntry(FileEntryData& entry) override;
    const char* SchemeName() override { return "ArchiveRedirect"; }
    bool ParentPath(const char* path, std::string& parent) override;
    // Always an empty text.
    const char* LastPathComponent(const char* path) override;
    bool IsDirectory(FileEntryData& entry) override;
    bool IsSymLink(FileEntryData& entry) override;
    FileDateTime LastModified(FileEntryData& entry) override;
    bool IsLocked(FileEntryData& entry) override;
    bool SetFlags(FileEntryData& entry, uint32_t mask, uint32_t value) override;
    bool CreateAsFile(FileEntryData& entry) override;
    bool CreateAsDirectory(FileEntryData& entry) override;
    bool Delete(FileEntryData& entry, bool recursive) override;
    // Nothing is stored here, so nothing is left: true.
    bool DeleteRecursive(FileEntryData& entry) override;
    bool Enumerate(FileEntryData& entry, FileEntryInfoList& list, bool recursive, int* counter,
                   uint32_t filterFlags) override;
    bool Exists(FileEntryData& entry) override;

private:
    struct RedirectTable;

    bool MatchesRootText(const char* path) const;

    std::string m_Root;
    RedirectTable* m_Table;
};

// The process's archive file system, built with "archive:/" on first use and destroyed by the
// static clean-up table.
AssetBundleFileSystem* GetAssetBundleFileSystem();
// The clean-up callback: destroys the instance (unmounting it); a later Get builds a new one.
void DestroyAssetBundleFileSystem();
