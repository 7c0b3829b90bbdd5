/*
 * Binds a path to the file system that handles it and passes file operations on through that
 * binding. The path is stored with forward slashes, looked up in the registry and given to the
 * found handler's InitEntry, which may also redirect the entry elsewhere. Queries such as Exists
 * use m_FileSystem, while Size and the transfers use m_AccessorHandler. FileAccessor works on its
 * own copy of the entry, so the open handle belongs to that copy and not to the caller's entry.
 */
#include "Runtime/PlatformServices/Files/FileEntry.h"

#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/StringUtility.h"

#include <cstring>

void ReportPathTooLong(std::string_view path)
{
    // The length is reported in full but only the first 80 characters are printed. The copy
    // supplies the terminator that a string_view may lack.
    const std::string text =
        FormatString("File path refused: %zu characters, at most %zu are allowed: %.80s...", path.size(),
                     kFileSystemMaxPathLength, std::string(path).c_str());
    ErrorString(text.c_str());
}

FileEntryData::FileEntryData()
    : m_Path{}, m_FileSystem(nullptr), m_AccessorHandler(nullptr), m_OpenHandle(nullptr), m_LastError(0)
{
}

FileEntryData::FileEntryData(std::string_view path) : FileEntryData()
{
    // A refused path skips the lookup and leaves an empty, unbound entry whose queries answer
    // false or zero.
    if (SetPath(path))
        Bind();
}

// The open handle is not shared, so a copy starts unopened. InitEntry runs on the copy because its
// destructor will call ReleaseEntry, and the two calls must stay paired for each bound entry.
FileEntryData::FileEntryData(const FileEntryData& other)
    : m_FileSystem(other.m_FileSystem), m_AccessorHandler(other.m_AccessorHandler), m_OpenHandle(nullptr),
      m_LastError(0)
{
    std::memcpy(m_Path, other.m_Path, sizeof(m_Path));
    if (m_FileSystem)
        m_FileSystem->InitEntry(*this);
}

FileEntryData& FileEntryData::operator=(const FileEntryData& other)
{
    if (this == &other)
        return *this;
    // The old handler must release the entry while it still holds the old path and binding, so
    // this comes before any field is overwritten.
    if (m_FileSystem)
        m_FileSystem->ReleaseEntry(*this);
    std::memcpy(m_Path, other.m_Path, sizeof(m_Path));
    m_FileSystem = other.m_FileSystem;
    m_AccessorHandler = other.m_AccessorHandler;
    m_OpenHandle = nullptr;
    m_LastError = 0;
    if (m_FileSystem)
        m_FileSystem->InitEntry(*this);
    return *this;
}

FileEntryData::~FileEntryData()
{
    if (m_FileSystem)
        m_FileSystem->ReleaseEntry(*this);
}

bool FileEntryData::SetPath(std::string_view path)
{
    // A path of exactly the limit is accepted, and its terminator then goes at that index, so
    // m_Path needs room for one character more than the limit.
    if (path.size() > kFileSystemMaxPathLength)
    {
        ReportPathTooLong(path);
        m_Path[0] = '\0';
        Unbind();
        return false;
    }
    std::memcpy(m_Path, path.data(), path.size());
    m_Path[path.size()] = '\0';
    // Done before any lookup, so the registry sees "data/a.txt" for "data\a.txt".
    for (size_t i = 0; i < path.size(); ++i)
    {
        if (m_Path[i] == '\\')
            m_Path[i] = '/';
    }
    // Success does not touch the binding; the new path is looked up only when Bind runs.
    return true;
}

void FileEntryData::Unbind()
{
    m_FileSystem = nullptr;
    m_AccessorHandler = nullptr;
}

void FileEntryData::Bind()
{
    FileSystemRegistry* registry = GetFileSystem();
    if (!registry)
        return;
    // When no handler is found the entry keeps the binding it had, which is none for a newly built
    // entry.
    FileSystemHandler* handler = registry->Find(m_Path);
    if (handler)
        handler->InitEntry(*this);
}

uint64_t FileEntryData::Size()
{
    return m_FileSystem && m_AccessorHandler ? m_AccessorHandler->Size(*this) : 0;
}

bool FileEntryData::IsDirectory()
{
    return m_FileSystem && m_FileSystem->IsDirectory(*this);
}

bool FileEntryData::Exists()
{
    return m_FileSystem && m_FileSystem->Exists(*this);
}

bool FileEntryData::IsLocked()
{
    return m_FileSystem && m_FileSystem->IsLocked(*this);
}

bool FileEntryData::SetFlags(uint32_t mask, uint32_t value)
{
    return m_FileSystem && m_FileSystem->SetFlags(*this, mask, value);
}

bool FileEntryData::CreateAsDirectory()
{
    return m_FileSystem && m_FileSystem->CreateAsDirectory(*this);
}

bool FileEntryData::IsExistingDirectory()
{
    return IsDirectory() && Exists();
}

FileAccessor::FileAccessor() = default;

FileAccessor::~FileAccessor()
{
    if (m_IsOpen && m_Entry.m_AccessorHandler)
        m_Entry.m_AccessorHandler->Close(m_Entry);
}

bool FileAccessor::Open(const FileEntryData& entry, FilePermission permission, uint32_t behaviourFlags)
{
    m_Entry = entry;
    m_Entry.m_OpenHandle = nullptr;
    // Set before the handler tries, so even after a failed open, Close and the destructor still
    // reach the handler's Close.
    m_IsOpen = true;
    if (!m_Entry.m_AccessorHandler)
        return false;
    return m_Entry.m_AccessorHandler->Open(m_Entry, permission, behaviourFlags);
}

bool FileAccessor::Open(std::string_view path, FilePermission permission, uint32_t behaviourFlags)
{
    const FileEntryData entry(path);
    return Open(entry, permission, behaviourFlags);
}

bool FileAccessor::Close()
{
    // An accessor that was never opened has nothing to close, which counts as success.
    if (!m_IsOpen)
        return true;
    return m_Entry.m_AccessorHandler && m_Entry.m_AccessorHandler->Close(m_Entry);
}

bool FileAccessor::Read(uint64_t size, void* buffer, uint64_t& bytesRead)
{
    // Cleared first, so the caller gets a defined count even when there is no handler to set it.
    bytesRead = 0;
    return m_Entry.m_AccessorHandler && m_Entry.m_AccessorHandler->Read(m_Entry, size, buffer, bytesRead);
}

bool FileAccessor::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t& bytesRead)
{
    bytesRead = 0;
    return m_Entry.m_AccessorHandler &&
           m_Entry.m_AccessorHandler->ReadAt(m_Entry, position, size, buffer, bytesRead);
}

bool FileAccessor::Write(uint64_t size, const void* data, uint64_t& bytesWritten)
{
    bytesWritten = 0;
    return m_Entry.m_AccessorHandler && m_Entry.m_AccessorHandler->Write(m_Entry, size, data, bytesWritten);
}

bool FileAccessor::WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t& bytesWritten)
{
    bytesWritten = 0;
    return m_Entry.m_AccessorHandler &&
           m_Entry.m_AccessorHandler->WriteAt(m_Entry, position, size, data, bytesWritten);
}

bool FileAccessor::Seek(int64_t offset, FileSeekOrigin origin)
{
    return m_Entry.m_AccessorHandler && m_Entry.m_AccessorHandler->Seek(m_Entry, offset, origin);
}

uint64_t FileAccessor::Position()
{
    // Zero is also the answer without a handler, so it does not prove that the file is at its
    // start.
    return m_Entry.m_AccessorHandler ? m_Entry.m_AccessorHandler->Position(m_Entry) : 0;
}

uint64_t FileAccessor::Size()
{
    return m_Entry.m_AccessorHandler ? m_Entry.m_AccessorHandler->Size(m_Entry) : 0;
}
