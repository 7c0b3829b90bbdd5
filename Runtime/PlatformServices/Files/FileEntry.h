#pragma once
// A path bound to the file system that serves it (FileEntryData), and an opened entry
// (FileAccessor). Entries are value types that live on the stack of the functions building them;
// the registry never owns one.

#include "Runtime/PlatformServices/Files/FileSystemHandler.h"

#include <cstdint>
#include <string_view>

class FileEntryData
{
public:
    // No path, no file system: every operation answers false or 0.
    FileEntryData();
    // Copies the path ('\\' turned into '/') and binds it to the handler the registry finds for
    // it. A path longer than kFileSystemMaxPathLength is refused with an error: the entry keeps an
    // empty path and no file system.
    explicit FileEntryData(std::string_view path);
    // Path, file system and accessor handler copied; no open handle; bound again on the copy.
    FileEntryData(const FileEntryData& other);
    FileEntryData& operator=(const FileEntryData& other);
    ~FileEntryData();

    // Replaces the path without binding (file systems that redirect an entry call this from their
    // InitEntry). A path that is too long is refused with an error: the path becomes empty and the
    // entry loses its file system; the answer is false.
    bool SetPath(std::string_view path);
    // Drops the handlers (an entry that no file system will serve).
    void Unbind();

    const char* GetPath() const { return m_Path; }
    bool HasFileSystem() const { return m_FileSystem != nullptr; }

    // Forwarding queries; false or 0 without a file system.
    uint64_t Size();
    bool IsDirectory();
    bool Exists();
    bool IsLocked();
    bool SetFlags(uint32_t mask, uint32_t value);
    bool CreateAsDirectory();
    // IsDirectory, then Exists.
    bool IsExistingDirectory();

    // First member, so an entry can stand where a path text is taken.
    char m_Path[kFileSystemPathBufferSize];
    FileSystemHandler* m_FileSystem;
    FileAccessorHandler* m_AccessorHandler;
    // The open file: a C stream for the local file system, a MemoryFile for the memory one.
    void* m_OpenHandle;
    // The last stream error (local), -1 after a failed open (memory).
    int m_LastError;

private:
    void Bind();
};

// Logs the refusal of a path that does not fit an entry (shared by the file systems that copy
// paths into fixed records).
void ReportPathTooLong(std::string_view path);

// An opened entry. Destruction closes it when it is open.
class FileAccessor
{
public:
    FileAccessor();
    virtual ~FileAccessor();
    FileAccessor(const FileAccessor&) = delete;
    FileAccessor& operator=(const FileAccessor&) = delete;

    // Copies the entry (or builds one from the path), marks the accessor open whatever the result,
    // and answers the accessor handler's Open.
    bool Open(const FileEntryData& entry, FilePermission permission, uint32_t behaviourFlags = 0);
    bool Open(std::string_view path, FilePermission permission, uint32_t behaviourFlags = 0);
    // Not open: true. The open mark stays, so destruction closes once more (harmless everywhere).
    bool Close();

    bool Read(uint64_t size, void* buffer, uint64_t& bytesRead);
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t& bytesRead);
    bool Write(uint64_t size, const void* data, uint64_t& bytesWritten);
    bool WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t& bytesWritten);
    bool Seek(int64_t offset, FileSeekOrigin origin);
    uint64_t Position();
    uint64_t Size();

    bool IsOpen() const { return m_IsOpen; }
    FileEntryData& GetEntry() { return m_Entry; }
    const FileEntryData& GetEntry() const { return m_Entry; }

private:
    FileEntryData m_Entry;
    bool m_IsOpen = false;
};
