#pragma once
// Files and directories in memory under one root ("mem:/"). Keys are the text after the root
// with leading '/' skipped and A-Z lowered, so "mem:/Data/File.bin" and "mem:/data/file.bin" are
// one file. Directories need no parents. Every name-space operation runs under one recursive
// mutex, so the web-stream loader and readers on other threads may share the file system; an open
// entry's reads and writes go to its MemoryFile without that mutex.

#include "Runtime/ObjectModel/Memory/MemoryLabels.h"
#include "Runtime/PlatformServices/Files/FileSystemHandler.h"
#include "Runtime/PlatformServices/Mutex.h"

#include <cstdint>
#include <string>

class MemoryFileData;

class MemoryFileSystem : public FileSystemHandler
{
public:
    // Label of the file data, the open files and the bytes handed over to AddFileFromMemory.
    static constexpr MemLabelIdentifier kMemoryLabel = kMemFile;

    // The root without one trailing '/' ("mem:/" keeps "mem:"); the root directory exists at once.
    explicit MemoryFileSystem(const char* root);
    ~MemoryFileSystem() override;
    MemoryFileSystem(const MemoryFileSystem&) = delete;
    MemoryFileSystem& operator=(const MemoryFileSystem&) = delete;

    // Makes the path a file over the caller's bytes without copying them (a new file, or new
    // content for an existing one; files already open keep the old content). With takeOwnership
    // the bytes must come from MallocWithLabel under kMemoryLabel and are freed with the file;
    // otherwise the caller keeps them alive while the file exists. Bytes null with a size: an
    // empty file with that much room. The root itself cannot become a file (false).
    bool AddFileFromMemory(const char* path, void* data, uint64_t size, bool takeOwnership);
    // Only the root is left (the registry then unmounts the file system).
    bool IsEmpty();
    const std::string& GetRoot() const { return m_Root; }

    // Permission 0 needs an existing node that is not open for writing; 1, 2 and 3 create the
    // file and refuse a directory or a file already open for writing (the entry's last error then
    // becomes -1).
    bool Open(FileEntryData& entry, FilePermission permission, uint32_t behaviourFlags) override;
    bool ReadAt(FileEntryData& entry, uint64_t position, uint64_t size, void* buffer,
                uint64_t& bytesRead) override;
    bool Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t& bytesRead) override;
    bool WriteAt(FileEntryData& entry, uint64_t position, uint64_t size, const void* data,
                 uint64_t& bytesWritten) override;
    bool Write(FileEntryData& entry, uint64_t size, const void* data, uint64_t& bytesWritten) override;
    // No open file: false.
    bool Close(FileEntryData& entry) override;
    bool Seek(FileEntryData& entry, int64_t offset, FileSeekOrigin origin) override;
    uint64_t Position(FileEntryData& entry) override;
    bool SetLength(FileEntryData& entry, uint64_t length) override;
    uint64_t Size(FileEntryData& entry) override;

    // The root occurs anywhere in the path.
    bool CanHandlePath(const char* path) override;
    std::string ToAbsolutePath(const char* path) override;
    // The path begins with the root.
    bool MatchesRoot(const char* path) override;
    void InitEntry(FileEntryData& entry) override;
    const char* SchemeName() override { return "Memory"; }
    // The text before the last '/'; answers whether a node exists for it.
    bool ParentPath(const char* path, std::string& parent) override;
    const char* LastPathComponent(const char* path) override;
    bool IsDirectory(FileEntryData& entry) override;
    bool IsSymLink(FileEntryData& entry) override;
    FileDateTime LastModified(FileEntryData& entry) override;
    // A file open for writing.
    bool IsLocked(FileEntryData& entry) override;
    bool SetFlags(FileEntryData& entry, uint32_t mask, uint32_t value) override;
    bool CreateAsFile(FileEntryData& entry) override;
    bool CreateAsDirectory(FileEntryData& entry) override;
    // The root is never deleted; a directory with descendants only when recursive.
    bool Delete(FileEntryData& entry, bool recursive) override;
    // Recursive Delete; true when nothing is left at the path.
    bool DeleteRecursive(FileEntryData& entry) override;
    bool ReadLink(FileEntryData& entry, FileEntryData& target) override;
    bool CopyFile(FileEntryData& source, FileEntryData& destination) override;
    bool Move(FileEntryData& source, FileEntryData& destination) override;
    bool ExistsUnlessFlag(FileEntryData& entry, bool flag) override;
    // Children in key order (all descendants when recursive). False when the directory neither
    // exists nor has descendants, or is a file.
    bool Enumerate(FileEntryData& entry, FileEntryInfoList& list, bool recursive, int* counter,
                   uint32_t filterFlags) override;
    bool Exists(FileEntryData& entry) override;

    // The node key of a path (exposed for tests and the registry's diagnostics).
    std::string KeyOf(const char* path) const;

private:
    struct NodeMap;

    Mutex m_Mutex;
    std::string m_Root;
    NodeMap* m_Nodes;
};
