/*
 * Gives the optional operations their plain answer, false or zero times, so a file system
 * overrides just what it supports. Callers take that false as a cue to go another way: the copy
 * code streams a file when IsOnPhysicalDisk is false and copies again when Move is. The record
 * fill and the filter shared by directory listings live here too.
 */
#include "Runtime/PlatformServices/Files/FileSystemHandler.h"

#include "Runtime/PlatformServices/Files/FileEntry.h"

#include <cstring>

bool FileEntryInfo::Set(const char* path, size_t length, bool isDirectory, bool isSymLink, bool isHidden,
                        FileDateTime lastModified)
{
    // The length leaves out the terminator: 1039 characters plus the '\0' fill the 1040-byte
    // buffer exactly, 1040 are refused.
    if (length > kFileSystemMaxPathLength)
        return false;
    std::memcpy(m_Path, path, length);
    m_Path[length] = '\0';
    m_LastModified = lastModified;
    m_IsDirectory = isDirectory;
    m_IsSymLink = isSymLink;
    m_IsHidden = isHidden;
    return true;
}

FileAccessorHandler::~FileAccessorHandler() = default;

FileSystemHandler::~FileSystemHandler() = default;

void FileSystemHandler::ReleaseEntry(FileEntryData&) {}

bool FileSystemHandler::IsReadOnly(FileEntryData&)
{
    return false;
}

bool FileSystemHandler::IsEncrypted(FileEntryData&)
{
    return false;
}

bool FileSystemHandler::ReadLink(FileEntryData&, FileEntryData&)
{
    return false;
}

bool FileSystemHandler::IsOnPhysicalDisk(FileEntryData&)
{
    return false;
}

bool FileSystemHandler::CopyFile(FileEntryData&, FileEntryData&)
{
    return false;
}

bool FileSystemHandler::Move(FileEntryData&, FileEntryData&)
{
    return false;
}

FileTimestamps FileSystemHandler::Timestamps(FileEntryData&)
{
    return FileTimestamps{};
}

bool FileSystemHandler::ExistsUnlessFlag(FileEntryData&, bool)
{
    return false;
}

bool FileSystemHandler::IsCompressed(FileEntryData&)
{
    return false;
}

bool FileSystemHandler::IsFilteredOut(uint32_t filterFlags, bool isDirectory, bool isHidden, const char* name)
{
    if (filterFlags == 0)
        return false;
    if (isDirectory)
    {
        if (isHidden && (filterFlags & kFileFilterHiddenDirectories))
            return true;
        if (!isHidden && (filterFlags & kFileFilterVisibleDirectories))
            return true;
    }
    else
    {
        if (isHidden && (filterFlags & kFileFilterHiddenFiles))
            return true;
        if (!isHidden && (filterFlags & kFileFilterVisibleFiles))
            return true;
    }
    // This test goes by the name alone: with flags 0x20, ".cache" is dropped even when isHidden is
    // false. A null name is kept.
    return (filterFlags & kFileFilterDotNames) && name != nullptr && name[0] == '.';
}
