#include "Runtime/PlatformServices/Files/LocalFileSystem.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Files/FileEntry.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Files/FileSystemUtility.h"
#include "Runtime/PlatformServices/Files/PlayerFolders.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/PathNameUtility.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The engine's folder under the user's ".config".
constexpr const char* kUserConfigFolderName = ".config/Orvex";

FILE* Stream(FileEntryData& entry)
{
    return static_cast<FILE*>(entry.m_OpenHandle);
}

FileDateTime ModificationTime(const struct stat& info)
{
    return FileDateTime::FromSeconds(static_cast<uint32_t>(info.st_mtime));
}

// Nothing left at the path, not even a dangling link.
bool NothingAt(const char* path)
{
    struct stat info;
    return lstat(path, &info) != 0 && errno == ENOENT;
}
} // namespace

// ---- LocalFileSystemHandler: the folders ----

std::string LocalFileSystemHandler::ApplicationFolder()
{
    return ApplicationPath();
}

std::string LocalFileSystemHandler::ManagedFolder()
{
    return PathAppend(DataFolder(), "Managed");
}

std::string LocalFileSystemHandler::DataFolder()
{
    return PathAppend(ApplicationFolder(), "Data");
}

std::string LocalFileSystemHandler::ConfigFolder()
{
    return UserConfigFolder();
}

std::string LocalFileSystemHandler::UserConfigFolder()
{
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        return std::string();
    std::string folder = PathAppend(home, kUserConfigFolderName);
    if (!FileSystemIsDirectory(folder))
    {
        PrintConsole("Creating user config folder: %s\n", folder.c_str());
        mkdir(folder.c_str(), 0700);
    }
    return folder;
}

std::string LocalFileSystemHandler::LastErrorText()
{
    return std::string();
}

bool LocalFileSystemHandler::IsCaseInsensitive()
{
    return false;
}

// ---- LocalFileSystemPosix: open files ----

bool LocalFileSystemPosix::Open(FileEntryData& entry, FilePermission permission, uint32_t)
{
    FILE* stream = nullptr;
    switch (permission)
    {
    case kFilePermissionRead:
        stream = std::fopen(entry.m_Path, "rb");
        break;
    case kFilePermissionWrite:
        stream = std::fopen(entry.m_Path, "wb");
        break;
    case kFilePermissionReadWrite:
        stream = std::fopen(entry.m_Path, "r+b");
        if (!stream)
            stream = std::fopen(entry.m_Path, "w+b");
        break;
    case kFilePermissionAppend:
        stream = std::fopen(entry.m_Path, "ab");
        if (stream)
            fseeko(stream, 0, SEEK_END);
        break;
    default:
        break;
    }
    entry.m_FileSystem = this;
    entry.m_AccessorHandler = this;
    entry.m_OpenHandle = stream;
    return stream != nullptr;
}

bool LocalFileSystemPosix::ReadAt(FileEntryData& entry, uint64_t position, uint64_t size, void* buffer,
                                  uint64_t& bytesRead)
{
    FILE* stream = Stream(entry);
    if (!stream)
        return false;
    // A position the stream cannot reach must not read from wherever the stream happens to be.
    if (position > uint64_t(INT64_MAX) || fseeko(stream, static_cast<off_t>(position), SEEK_SET) != 0)
        return false;
    bytesRead = std::fread(buffer, 1, size, stream);
    entry.m_LastError = std::ferror(stream);
    return entry.m_LastError == 0;
}

bool LocalFileSystemPosix::Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t& bytesRead)
{
    FILE* stream = Stream(entry);
    if (!stream)
        return false;
    bytesRead = std::fread(buffer, 1, size, stream);
    entry.m_LastError = std::ferror(stream);
    return entry.m_LastError == 0 && bytesRead > 0;
}

bool LocalFileSystemPosix::WriteAt(FileEntryData& entry, uint64_t position, uint64_t size, const void* data,
                                   uint64_t& bytesWritten)
{
    FILE* stream = Stream(entry);
    if (!stream)
        return false;
    // Nor write there: that would overwrite bytes nobody asked to change.
    if (position > uint64_t(INT64_MAX) || fseeko(stream, static_cast<off_t>(position), SEEK_SET) != 0)
        return false;
    return LocalFileSystemPosix::Write(entry, size, data, bytesWritten);
}

bool LocalFileSystemPosix::Write(FileEntryData& entry, uint64_t size, const void* data,
                                 uint64_t& bytesWritten)
{
    FILE* stream = Stream(entry);
    if (!stream)
        return false;
    bytesWritten = size ? std::fwrite(data, 1, size, stream) : 0;
    entry.m_LastError = std::ferror(stream);
    return entry.m_LastError == 0;
}

bool LocalFileSystemPosix::Close(FileEntryData& entry)
{
    FILE* stream = Stream(entry);
    if (!stream)
        return true;
    entry.m_OpenHandle = nullptr;
    entry.m_LastError = 0;
    if (std::fclose(stream) != 0)
    {
        entry.m_LastError = errno;
        return false;
    }
    return true;
}

bool LocalFileSystemPosix::Seek(FileEntryData& entry, int64_t offset, FileSeekOrigin origin)
{
    FILE* stream = Stream(entry);
    if (!stream)
        return false;
    int whence = SEEK_SET;
    if (origin == kFileSeekCurrent)
        whence = SEEK_CUR;
    else if (origin == kFileSeekEnd)
        whence = SEEK_END;
    // The whole 64-bit offset: files past 4 GiB seek where they are asked to.
    return fseeko(stream, static_cast<off_t>(offset), whence) == 0;
}

uint64_t LocalFileSystemPosix::Position(FileEntryData& entry)
{
    FILE* stream = Stream(entry);
    if (!stream)
        return 0;
    return static_cast<uint64_t>(static_cast<int64_t>(ftello(stream)));
}

bool LocalFileSystemPosix::SetLength(FileEntryData& entry, uint64_t length)
{
    if (FILE* stream = Stream(entry))
        std::fflush(stream);
    return truncate(entry.m_Path, static_cast<off_t>(length)) == 0;
}

uint64_t LocalFileSystemPosix::Size(FileEntryData& entry)
{
    struct stat info;
    if (stat(entry.m_Path, &info) != 0)
        return 0;
    return static_cast<uint64_t>(info.st_size);
}

// ---- LocalFileSystemPosix: the name space ----

bool LocalFileSystemPosix::CanHandlePath(const char*)
{
    return true;
}

std::string LocalFileSystemPosix::ToAbsolutePath(const char* path)
{
    if (MatchesRoot(path))
        return path;
    return PathAppend(GetCurrentDirectory(), path);
}

bool LocalFileSystemPosix::MatchesRoot(const char* path)
{
    return path[0] == '/';
}

void LocalFileSystemPosix::InitEntry(FileEntryData& entry)
{
    entry.m_FileSystem = this;
    entry.m_AccessorHandler = this;
}

const char* LocalFileSystemPosix::SchemeName()
{
    return "Local";
}

bool LocalFileSystemPosix::ParentPath(const char* path, std::string& parent)
{
    std::string text(path);
    ConvertBackslashes(text);
    while (!text.empty() && (text.back() == '/' || text.back() == '\\'))
        text.pop_back();
    const size_t slash = text.rfind('/');
    if (slash == std::string::npos)
        return false;
    parent.assign(text, 0, slash);
    return true;
}

const char* LocalFileSystemPosix::LastPathComponent(const char* path)
{
    if (const char* slash = std::strrchr(path, '/'))
        return slash + 1;
    if (const char* backslash = std::strrchr(path, '\\'))
        return backslash + 1;
    return path;
}

bool LocalFileSystemPosix::IsDirectory(FileEntryData& entry)
{
    struct stat info;
    return stat(entry.m_Path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool LocalFileSystemPosix::IsSymLink(FileEntryData& entry)
{
    struct stat info;
    return lstat(entry.m_Path, &info) == 0 && S_ISLNK(info.st_mode);
}

FileDateTime LocalFileSystemPosix::LastModified(FileEntryData& entry)
{
    struct stat info;
    if (stat(entry.m_Path, &info) != 0)
        return FileDateTime{};
    return ModificationTime(info);
}

bool LocalFileSystemPosix::IsLocked(FileEntryData& entry)
{
    if (FileSystemIsDirectory(entry.m_Path))
    {
        std::set<std::string> names;
        FileSystemEnumerateDirectory(entry.m_Path, names);
        for (const std::string& name : names)
        {
            if (FileSystemIsLocked(name))
                return true;
        }
        return false;
    }
    if (!FileSystemIsFile(entry.m_Path))
        return false;

    // flock, not record locks: a holder's flock(LOCK_EX) must read as locked.
    FileEntryData probe(entry);
    if (!Open(probe, kFilePermissionRead, 0))
        return true;
    const int descriptor = fileno(Stream(probe));
    const bool locked = flock(descriptor, LOCK_EX | LOCK_NB) != 0;
    if (!locked)
        flock(descriptor, LOCK_UN | LOCK_NB);
    Close(probe);
    return locked;
}

bool LocalFileSystemPosix::SetFlags(FileEntryData&, uint32_t, uint32_t)
{
    return true;
}

bool LocalFileSystemPosix::CreateAsFile(FileEntryData& entry)
{
    FILE* stream = std::fopen(entry.m_Path, "w");
    if (!stream)
        return false;
    std::fclose(stream);
    return true;
}

bool LocalFileSystemPosix::CreateAsDirectory(FileEntryData& entry)
{
    return mkdir(entry.m_Path, 0755) == 0;
}

bool LocalFileSystemPosix::Delete(FileEntryData& entry, bool recursive)
{
    if (IsDirectory(entry))
    {
        const bool isLink = IsSymLink(entry);
        if (recursive && !isLink)
        {
            FileEntryInfoList children(kMemFile);
            int counter = 0;
            Enumerate(entry, children, false, &counter, 0);
            FileSystemRegistry* registry = GetFileSystem();
            for (const FileEntryInfo& child : children)
            {
                FileEntryData childEntry(child.m_Path);
                if (registry)
                    registry->Delete(childEntry, true);
                else if (childEntry.m_FileSystem)
                    childEntry.m_FileSystem->Delete(childEntry, true);
            }
        }
        if (!isLink)
            return rmdir(entry.m_Path) == 0;
    }
    return unlink(entry.m_Path) == 0;
}

bool LocalFileSystemPosix::DeleteRecursive(FileEntryData& entry)
{
    Delete(entry, true);
    return NothingAt(entry.m_Path);
}

bool LocalFileSystemPosix::ReadLink(FileEntryData& entry, FileEntryData& target)
{
    if (!IsSymLink(entry))
    {
        target = FileEntryData(entry.m_Path);
        return true;
    }
    char buffer[1024];
    const ssize_t length = readlink(entry.m_Path, buffer, sizeof(buffer));
    if (length < 0 || length > 1023)
        return false;
    target = FileEntryData(std::string_view(buffer, static_cast<size_t>(length)));
    return true;
}

bool LocalFileSystemPosix::IsOnPhysicalDisk(FileEntryData&)
{
    return true;
}

bool LocalFileSystemPosix::CopyFile(FileEntryData& source, FileEntryData& destination)
{
    // The destination is replaced only by a complete copy: the bytes go to a temporary beside it
    // first, and a failure leaves the destination as it was.
    const std::string temporary = std::string(destination.m_Path) + ".copying~";
    if (temporary.size() > kFileSystemMaxPathLength)
    {
        ReportPathTooLong(temporary);
        return false;
    }

    FileAccessor reader;
    if (!reader.Open(std::string_view(source.m_Path), kFilePermissionRead))
        return false;
    FileAccessor writer;
    if (!writer.Open(std::string_view(temporary), kFilePermissionWrite))
        return false;

    bool copied = CopyAccessorContents(reader, writer);
    if (copied)
        copied = rename(temporary.c_str(), destination.m_Path) == 0;
    if (!copied)
        unlink(temporary.c_str());
    return copied;
}

bool LocalFileSystemPosix::Move(FileEntryData& source, FileEntryData& destination)
{
    const std::string from = ToAbsolutePath(source.m_Path);
    const std::string to = ToAbsolutePath(destination.m_Path);
    return rename(from.c_str(), to.c_str()) == 0;
}

bool LocalFileSystemPosix::ExistsUnlessFlag(FileEntryData& entry, bool flag)
{
    return !flag && Exists(entry);
}

bool LocalFileSystemPosix::Enumerate(FileEntryData& entry, FileEntryInfoList& list, bool recursive,
                                     int* counter, uint32_t filterFlags)
{
    DIR* directory = opendir(entry.m_Path);
    if (!directory)
        return false;

    std::string prefix = entry.m_Path;
    if (prefix.empty() || prefix.back() != '/')
        prefix += '/';

    bool succeeded = true;
    std::string childPath;
    while (struct dirent* record = readdir(directory))
    {
        const char* name = record->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        childPath.assign(prefix).append(name);
        if (childPath.size() > kFileSystemMaxPathLength)
        {
            // A cut path would name another file: the record is left out.
            ReportPathTooLong(childPath);
            continue;
        }

        struct stat info;
        const bool statted = stat(childPath.c_str(), &info) == 0;
        struct stat linkInfo;
        const bool isDirectory = statted && S_ISDIR(info.st_mode);
        const bool isLink = lstat(childPath.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode);
        const bool isHidden = name[0] == '.';
        if (IsFilteredOut(filterFlags, isDirectory, isHidden, name))
            continue;

        FileEntryInfo* slot = list.push_back_slot();
        if (!slot)
        {
            succeeded = false;
            break;
        }
        slot->Set(childPath.data(), childPath.size(), isDirectory, isLink, isHidden,
                  statted ? ModificationTime(info) : FileDateTime{});

        if (isDirectory && recursive)
        {
            FileEntryData child;
            child.SetPath(childPath);
            InitEntry(child);
            if (!Enumerate(child, list, recursive, counter, filterFlags))
            {
                succeeded = false;
                break;
            }
        }
    }
    closedir(directory);
    return succeeded;
}

bool LocalFileSystemPosix::Exists(FileEntryData& entry)
{
    return access(entry.m_Path, F_OK) == 0;
}

// ---- LocalFileSystemiPhone: the platform's folders ----

std::string LocalFileSystemiPhone::ApplicationPath()
{
    return GetPlatformFolders().BundlePath();
}

std::string LocalFileSystemiPhone::CachesFolder()
{
    return GetPlatformFolders().CachesPath();
}

bool LocalFileSystemiPhone::SetFlags(FileEntryData& entry, uint32_t mask, uint32_t value)
{
    if ((mask & kFileFlagExcludeFromBackupMask) == 0)
        return true;
    return GetPlatformFolders().SetFileNoBackupFlag(entry.m_Path,
                                                    (value & kFileFlagExcludeFromBackupMask) != 0);
}
