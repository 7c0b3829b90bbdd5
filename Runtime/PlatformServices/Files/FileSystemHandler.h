#pragma once
// The abstract file system. Every path the engine opens is served by one FileSystemHandler: the
// local disk, the in-memory files under "mem:/", the redirects of loaded bundles under "archive:/".
// A path becomes a FileEntryData bound to its handler; the handler keeps no per-file state of its
// own, the open handle lives in the entry.
//
// Expected failures answer false or 0; nothing here throws. Sizes and positions are unsigned 64-bit
// unless said otherwise.

#include "Runtime/ObjectModel/Memory/dynamic_array.h"

#include <cstddef>
#include <cstdint>
#include <string>

class FileEntryData;

// Entry paths hold at most this many characters; longer paths are refused, never cut, so that a
// write or a recursive delete cannot land on another path.
constexpr size_t kFileSystemMaxPathLength = 1039;
constexpr size_t kFileSystemPathBufferSize = kFileSystemMaxPathLength + 1;

// How an entry is opened (a plain number: any value above 3 makes the open fail).
enum FilePermission : int
{
    kFilePermissionRead = 0,
    kFilePermissionWrite = 1,     // creates or truncates
    kFilePermissionReadWrite = 2, // creates when missing
    kFilePermissionAppend = 3,    // positioned at the end
};

// Seek origins; any other value counts from the beginning.
enum FileSeekOrigin : int
{
    kFileSeekBegin = 1,
    kFileSeekCurrent = 2,
    kFileSeekEnd = 3, // end + offset, so 0 is the end and -n is n bytes before it
};

// Enumerate filter flags (0 keeps everything).
enum FileEnumerateFilter : uint32_t
{
    kFileFilterHiddenFiles = 0x02,
    kFileFilterHiddenDirectories = 0x04,
    kFileFilterVisibleFiles = 0x08,
    kFileFilterVisibleDirectories = 0x10,
    kFileFilterDotNames = 0x20, // any name that begins with '.'
};

// SetFlags bits that stand for the exclude-from-backup attribute on the local file system.
constexpr uint32_t kFileFlagExcludeFromBackupMask = 0x9;

// Modification time: a zero word, then whole seconds since the Unix epoch. Zero means no time.
struct FileDateTime
{
    uint32_t m_Reserved = 0;
    uint32_t m_Seconds = 0;

    void Clear()
    {
        m_Reserved = 0;
        m_Seconds = 0;
    }
    static FileDateTime FromSeconds(uint32_t seconds)
    {
        FileDateTime time;
        time.m_Seconds = seconds;
        return time;
    }
    bool IsZero() const { return m_Reserved == 0 && m_Seconds == 0; }
};
static_assert(sizeof(FileDateTime) == 8);

// The 16-byte record Timestamps answers (all zeros from every file system here).
struct FileTimestamps
{
    FileDateTime m_Created;
    FileDateTime m_Modified;
};
static_assert(sizeof(FileTimestamps) == 16);

// One record of a directory listing.
struct FileEntryInfo
{
    char m_Path[kFileSystemPathBufferSize];
    FileDateTime m_LastModified;
    bool m_IsDirectory;
    bool m_IsSymLink;
    bool m_IsHidden; // the name begins with '.' (set by the local file system only)

    // Fills the record; false (and the record untouched) when the path is too long to be listed.
    bool Set(const char* path, size_t length, bool isDirectory, bool isSymLink, bool isHidden,
             FileDateTime lastModified);
};

using FileEntryInfoList = dynamic_array<FileEntryInfo>;

// Operations on an opened entry.
class FileAccessorHandler
{
public:
    virtual ~FileAccessorHandler();

    // Opens the entry's file; on success the entry holds the open handle. Behaviour flags are
    // carried for callers and ignored by every file system here.
    virtual bool Open(FileEntryData& entry, FilePermission permission, uint32_t behaviourFlags) = 0;
    // Reads at a position; the position moves behind the bytes read.
    virtual bool ReadAt(FileEntryData& entry, uint64_t position, uint64_t size, void* buffer,
                        uint64_t& bytesRead) = 0;
    virtual bool Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t& bytesRead) = 0;
    virtual bool WriteAt(FileEntryData& entry, uint64_t position, uint64_t size, const void* data,
                         uint64_t& bytesWritten) = 0;
    virtual bool Write(FileEntryData& entry, uint64_t size, const void* data, uint64_t& bytesWritten) = 0;
    virtual bool Close(FileEntryData& entry) = 0;
    virtual bool Seek(FileEntryData& entry, int64_t offset, FileSeekOrigin origin) = 0;
    virtual uint64_t Position(FileEntryData& entry) = 0;
    // Truncates or extends the file.
    virtual bool SetLength(FileEntryData& entry, uint64_t length) = 0;
    // Size of the file, open or not; 0 when it cannot be examined.
    virtual uint64_t Size(FileEntryData& entry) = 0;
};

// The name-space operations. Operations that take a path text accept an entry's m_Path.
class FileSystemHandler : public FileAccessorHandler
{
public:
    ~FileSystemHandler() override;

    // Whether this file system serves the path (registry lookup).
    virtual bool CanHandlePath(const char* path) = 0;
    // The path completed with this file system's root or current directory.
    virtual std::string ToAbsolutePath(const char* path) = 0;
    // Whether the path already is absolute for this file system.
    virtual bool MatchesRoot(const char* path) = 0;
    // Binds a new entry: sets its file system and accessor handler (may rewrite the path and
    // hand the entry to another file system).
    virtual void InitEntry(FileEntryData& entry) = 0;
    virtual void ReleaseEntry(FileEntryData& entry);
    // "Local", "Memory", "ArchiveRedirect".
    virtual const char* SchemeName() = 0;
    // The path without its last component; false when there is none.
    virtual bool ParentPath(const char* path, std::string& parent) = 0;
    // Points into the path: after the last '/', else after the last '\\', else the whole text.
    virtual const char* LastPathComponent(const char* path) = 0;
    virtual bool IsDirectory(FileEntryData& entry) = 0;
    virtual bool IsReadOnly(FileEntryData& entry);
    virtual bool IsSymLink(FileEntryData& entry) = 0;
    // Zero when it cannot be read.
    virtual FileDateTime LastModified(FileEntryData& entry) = 0;
    // The file (or, for a directory, anything inside it) is in use.
    virtual bool IsLocked(FileEntryData& entry) = 0;
    virtual bool IsEncrypted(FileEntryData& entry);
    // Platform file flags (32-bit mask and value).
    virtual bool SetFlags(FileEntryData& entry, uint32_t mask, uint32_t value) = 0;
    virtual bool CreateAsFile(FileEntryData& entry) = 0;
    // One directory; its parents must exist (except where a file system has no parents).
    virtual bool CreateAsDirectory(FileEntryData& entry) = 0;
    // A non-empty directory only when recursive.
    virtual bool Delete(FileEntryData& entry, bool recursive) = 0;
    // True when nothing is left at the path afterwards (a missing path too).
    virtual bool DeleteRecursive(FileEntryData& entry) = 0;
    // The entry a symbolic link points to (or the entry itself when it is no link).
    virtual bool ReadLink(FileEntryData& entry, FileEntryData& target);
    virtual bool IsOnPhysicalDisk(FileEntryData& entry);
    // Copies one file inside this file system.
    virtual bool CopyFile(FileEntryData& source, FileEntryData& destination);
    // Renames inside this file system.
    virtual bool Move(FileEntryData& source, FileEntryData& destination);
    virtual FileTimestamps Timestamps(FileEntryData& entry);
    // False when the flag is set, else Exists (local only; others answer false).
    virtual bool ExistsUnlessFlag(FileEntryData& entry, bool flag);
    // Appends the directory's entries to the list. The counter is passed on unchanged and never
    // used. A listing that could not be made answers false.
    virtual bool Enumerate(FileEntryData& entry, FileEntryInfoList& list, bool recursive, int* counter,
                           uint32_t filterFlags) = 0;
    virtual bool IsCompressed(FileEntryData& entry);
    virtual bool Exists(FileEntryData& entry) = 0;

protected:
    // The filters of Enumerate for one record: true when the record is dropped.
    static bool IsFilteredOut(uint32_t filterFlags, bool isDirectory, bool isHidden, const char* name);
};
