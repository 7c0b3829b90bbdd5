#pragma once
// The local disk: every path no mounted file system claims. POSIX calls and C streams; the open
// stream lives in the entry, so the file system itself has no state.
// LocalFileSystemHandler adds the platform folders to the interface, LocalFileSystemPosix serves
// files and directories, LocalFileSystemiPhone answers the folders and the backup flag through the
// platform folder interface (PlayerFolders.h).

#include "Runtime/PlatformServices/Files/FileSystemHandler.h"

#include <string>

class LocalFileSystemHandler : public FileSystemHandler
{
public:
    // The application bundle's path.
    virtual std::string ApplicationPath() = 0;
    // ApplicationPath through the interface.
    virtual std::string ApplicationFolder();
    // DataFolder joined with "Managed".
    virtual std::string ManagedFolder();
    // ApplicationFolder joined with "Data".
    virtual std::string DataFolder();
    virtual std::string CachesFolder() = 0;
    // UserConfigFolder through the interface.
    virtual std::string ConfigFolder();
    // HOME + "/.config/Orvex", created (mode 0700) when missing; empty when HOME is unset or empty.
    virtual std::string UserConfigFolder();
    // The platform's text for the last error: empty on this platform.
    virtual std::string LastErrorText();
    virtual bool IsCaseInsensitive();
};

class LocalFileSystemPosix : public LocalFileSystemHandler
{
public:
    bool Open(FileEntryData& entry, FilePermission permission, uint32_t behaviourFlags) override;
    bool ReadAt(FileEntryData& entry, uint64_t position, uint64_t size, void* buffer,
                uint64_t& bytesRead) override;
    // False at the end of the file (nothing read), unlike ReadAt.
    bool Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t& bytesRead) override;
    bool WriteAt(FileEntryData& entry, uint64_t position, uint64_t size, const void* data,
                 uint64_t& bytesWritten) override;
    bool Write(FileEntryData& entry, uint64_t size, const void* data, uint64_t& bytesWritten) override;
    // No stream: true.
    bool Close(FileEntryData& entry) override;
    bool Seek(FileEntryData& entry, int64_t offset, FileSeekOrigin origin) override;
    uint64_t Position(FileEntryData& entry) override;
    bool SetLength(FileEntryData& entry, uint64_t length) override;
    uint64_t Size(FileEntryData& entry) override;

    bool CanHandlePath(const char* path) override;
    std::string ToAbsolutePath(const char* path) override;
    bool MatchesRoot(const char* path) override;
    void InitEntry(FileEntryData& entry) override;
    const char* SchemeName() override;
    bool ParentPath(const char* path, std::string& parent) override;
    const char* LastPathComponent(const char* path) override;
    bool IsDirectory(FileEntryData& entry) override;
    bool IsSymLink(FileEntryData& entry) override;
    FileDateTime LastModified(FileEntryData& entry) override;
    // Flock probe: a holder's exclusive flock reads as locked.
    bool IsLocked(FileEntryData& entry) override;
    bool SetFlags(FileEntryData& entry, uint32_t mask, uint32_t value) override;
    bool CreateAsFile(FileEntryData& entry) override;
    bool CreateAsDirectory(FileEntryData& entry) override;
    bool Delete(FileEntryData& entry, bool recursive) override;
    bool DeleteRecursive(FileEntryData& entry) override;
    bool ReadLink(FileEntryData& entry, FileEntryData& target) override;
    bool IsOnPhysicalDisk(FileEntryData& entry) override;
    // Copies to a temporary beside the destination, then renames it over the destination.
    bool CopyFile(FileEntryData& source, FileEntryData& destination) override;
    bool Move(FileEntryData& source, FileEntryData& destination) override;
    bool ExistsUnlessFlag(FileEntryData& entry, bool flag) override;
    bool Enumerate(FileEntryData& entry, FileEntryInfoList& list, bool recursive, int* counter,
                   uint32_t filterFlags) override;
    bool Exists(FileEntryData& entry) override;
};

class LocalFileSystemiPhone : public LocalFileSystemPosix
{
public:
    std::string ApplicationPath() override;
    std::string CachesFolder() override;
    // Mask bits 0 and 3 set or clear the exclude-from-backup attribute (value bits 0 or 3);
    // other masks: true.
    bool SetFlags(FileEntryData& entry, uint32_t mask, uint32_t value) override;
};
