/*
 * Offers path-based helpers over the registry and the accessors: queries, whole-file reads and
 * writes, deletion, copy and move. A copy is first built in full under a temporary name beside the
 * destination and then put in its place, so a source that cannot be read leaves the old
 * destination untouched. A move tries a rename first and otherwise copies and then deletes the
 * source. Deletions go through the registry when there is one, because it also unmounts the memory
 * file system once that is empty.
 */
#include "Runtime/PlatformServices/Files/FileSystemUtility.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Files/FileEntry.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Files/MemoryFileSystem.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/StringUtility.h"

#include <cstring>

namespace
{
constexpr uint64_t kCopyBufferSize = 65536;
// Names beside a destination while it is being replaced.
constexpr const char* kCopyTemporarySuffix = ".copying~";
// Both suffixes are 9 characters long, so a destination path whose temporary name fits the entry
// limit has room for this one too.
constexpr const char* kReplacedSuffix = ".retired~";

std::string AbsolutePath(std::string_view path)
{
    // The registry takes a C string, and a string_view need not be terminated, hence the copy.
    const std::string text(path);
    FileSystemRegistry* registry = GetFileSystem();
    return registry ? registry->ToAbsolutePath(text.c_str()) : text;
}

bool DeleteEntry(FileEntryData& entry, bool recursive)
{
    FileSystemRegistry* registry = GetFileSystem();
    if (registry)
        return registry->Delete(entry, recursive);
    return entry.m_FileSystem && entry.m_FileSystem->Delete(entry, recursive);
}

// Nothing at the entry's path any more (not even a dangling link).
bool IsGone(FileEntryData& entry)
{
    // Uses the file system unchecked, so callers make sure that the entry has one.
    return !entry.m_FileSystem->Exists(entry) && !entry.m_FileSystem->IsSymLink(entry);
}

bool DeleteTree(FileEntryData& entry)
{
    if (!entry.m_FileSystem)
        return false;
    // Deleting nothing must not count as emptying the memory file system (which would unmount it).
    if (IsGone(entry))
        return true;
    // The answer is ignored on purpose: what counts is whether anything is left at the path, which
    // the next line checks.
    DeleteEntry(entry, true);
    return IsGone(entry);
}

std::string WithoutTrailingSlashes(std::string path)
{
    // The size test keeps a lone "/" whole; "/a//" becomes "/a".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The destination is the source or lies inside it: copying would read what it writes.
bool IsSameOrInside(FileEntryData& source, FileEntryData& destination)
{
    // Entries on different file systems are taken as never overlapping, so their paths are not
    // compared.
    if (source.m_FileSystem != destination.m_FileSystem)
        return false;
    std::string from;
    std::string to;
    FileSystemRegistry* registry = GetFileSystem();
    MemoryFileSystem* memory = registry ? registry->GetMemoryFileSystem() : nullptr;
    if (memory && source.m_FileSystem == static_cast<FileSystemHandler*>(memory))
    {
        // Memory keys ignore letter case and repeated slashes; the root key holds everything.
        from = WithoutTrailingSlashes(memory->KeyOf(source.m_Path));
        to = WithoutTrailingSlashes(memory->KeyOf(destination.m_Path));
        if (from.empty())
            return true;
    }
    else
    {
        from = WithoutTrailingSlashes(AbsolutePath(source.m_Path));
        to = WithoutTrailingSlashes(AbsolutePath(destination.m_Path));
        // The root needs its own case: the prefix test at the end looks for a '/' right after the
        // source path, and in "/x" that place holds 'x'.
        if (from == "/")
            return true;
    }
    if (to == from)
        return true;
    // The character after the prefix must be a slash. For the source "/a/b", the destination
    // "/a/b/c" lies inside, while "/a/bc" shares the prefix but has 'c' at index 4 and is a
    // sibling.
    return to.size() > from.size() && to.compare(0, from.size(), from) == 0 && to[from.size()] == '/';
}

// Streams a file through two accessors into a destination that is not in use yet.
bool CopyThroughAccessors(FileEntryData& source, FileEntryData& destination)
{
    FileAccessor reader;
    if (!reader.Open(source, kFilePermissionRead))
        return false;
    FileAccessor writer;
    if (!writer.Open(destination, kFilePermissionWrite))
        return false;

    // The copy closes the writer itself, so that a failed close is reported; the reader is closed
    // by its destructor.
    return CopyAccessorContents(reader, writer);
}

// Copies the source to a destination path where nothing exists yet.
bool CopyIntoNew(FileEntryData& source, FileEntryData& destination)
{
    if (!source.m_FileSystem || !destination.m_FileSystem)
        return false;
    if (source.m_FileSystem->IsDirectory(source))
    {
        FileEntryInfoList children(kMemFile);
        int counter = 0;
        // Lists one level, since the recursion below descends. The listing comes before the
        // directory is created, so a source that cannot be listed leaves nothing behind.
        if (!source.m_FileSystem->Enumerate(source, children, false, &counter, 0))
            return false;
        if (!destination.m_FileSystem->CreateAsDirectory(destination))
            return false;
        // The first child that fails ends the copy, and whatever was created up to then stays in
        // place.
        for (const FileEntryInfo& child : children)
        {
            FileEntryData childSource(child.m_Path);
            const std::string target = std::string(destination.m_Path) + "/" +
                                       childSource.m_FileSystem->LastPathComponent(child.m_Path);
            FileEntryData childDestination(target);
            if (!childSource.m_FileSystem || !childDestination.m_FileSystem)
                return false;
            if (!CopyIntoNew(childSource, childDestination))
                return false;
        }
        return true;
    }
    // Only the disk copies files by itself; the others go through two accessors.
    if (source.m_FileSystem == destination.m_FileSystem &&
        source.m_AccessorHandler == destination.m_AccessorHandler &&
        source.m_FileSystem->IsOnPhysicalDisk(source))
        return source.m_FileSystem->CopyFile(source, destination);
    return CopyThroughAccessors(source, destination);
}

// Puts the complete copy at the destination's place. The old destination is moved aside first
// and only deleted once the copy stands in its place; a file system without renames (memory)
// replaces the old content by a second copy, which only fails when memory runs out.
bool ReplaceWith(FileEntryData& copy, FileEntryData& destination)
{
    FileSystemHandler* fileSystem = destination.m_FileSystem;
    if (IsGone(destination))
    {
        // The rename is the cheap way. Where it fails, as with a file system that keeps the
        // default Move, the contents are copied once more and the temporary copy is deleted
        // whatever the outcome.
        if (fileSystem->Move(copy, destination))
            return true;
        const bool copied = CopyIntoNew(copy, destination);
        DeleteTree(copy);
        return copied;
    }

    FileEntryData aside(std::string(destination.m_Path) + kReplacedSuffix);
    // A leftover under the retired name is deleted first so that the rename finds the place free.
    // When this condition fails, the old destination has not been moved.
    if (aside.m_FileSystem == fileSystem && DeleteTree(aside) && fileSystem->Move(destination, aside))
    {
        if (fileSystem->Move(copy, destination))
        {
            DeleteTree(aside);
            return true;
        }
        // The copy could not take the place, so the old destination is renamed back before the
        // copy is discarded.
        fileSystem->Move(aside, destination);
        DeleteTree(copy);
        return false;
    }

    // Reached when the old destination could not be renamed. It has to go first, because
    // CopyIntoNew expects nothing at the target path.
    if (!DeleteTree(destination))
    {
        DeleteTree(copy);
        return false;
    }
    const bool copied = CopyIntoNew(copy, destination);
    DeleteTree(copy);
    return copied;
}
} // namespace

bool FileSystemIsDirectory(std::string_view path)
{
    FileEntryData entry(AbsolutePath(path));
    return entry.IsExistingDirectory();
}

bool FileSystemIsFile(std::string_view path)
{
    FileEntryData entry(AbsolutePath(path));
    // Whatever exists and is not a directory counts as a file; a missing path answers false.
    return !entry.IsDirectory() && entry.Exists();
}

bool FileSystemIsAbsolutePath(std::string_view path)
{
    const std::string text(path);
    FileSystemRegistry* registry = GetFileSystem();
    return registry ? registry->IsAbsolutePath(text.c_str()) : (!text.empty() && text[0] == '/');
}

std::string ResolveFileSystemPath(std::string_view path)
{
    return AbsolutePath(path);
}

bool FileSystemEnumerateDirectory(std::string_view path, std::set<std::string>& paths)
{
    FileSystemRegistry* registry = GetFileSystem();
    if (!registry)
        return false;
    FileEntryInfoList list(kMemFile);
    const std::string text(path);
    const bool listed = registry->Enumerate(text.c_str(), list, false, 0);
    // Entries are added even when the listing reports failure, and they join what the caller's set
    // already holds.
    for (const FileEntryInfo& info : list)
        paths.insert(info.m_Path);
    return listed;
}

bool ReadFileToString(TempString& text, std::string_view path)
{
    FileEntryData entry(path);
    // The size is taken once, before the open, and the read must deliver exactly that many bytes;
    // otherwise the text is cleared. An empty file skips the read and answers true with empty
    // text, while a failed open leaves the caller's text as it was.
    const uint64_t size = entry.Size();
    FileAccessor accessor;
    if (!accessor.Open(entry, kFilePermissionRead))
        return false;
    text.resize(size);
    bool read = true;
    uint64_t bytesRead = 0;
    if (size != 0)
        read = accessor.Read(size, text.data(), bytesRead);
    accessor.Close();
    if (read && bytesRead == size)
        return true;
    text.clear();
    return false;
}

bool WriteBytesToFile(const void* data, uint64_t count, std::string_view path)
{
    FileAccessor accessor;
    if (!accessor.Open(path, kFilePermissionWrite))
        return false;
    uint64_t bytesWritten = 0;
    // A short write counts as a failure. The close is a separate statement, so it runs even then.
    const bool written = accessor.Write(count, data, bytesWritten) && bytesWritten == count;
    // Buffered bytes reach the disk at the close: a failed close is a failed write.
    const bool closed = accessor.Close();
    return written && closed;
}

bool ReadFromFile(std::string_view path, void* buffer, uint64_t position, uint64_t count)
{
    FileAccessor accessor;
    if (!accessor.Open(path, kFilePermissionRead))
        return false;
    uint64_t bytesRead = 0;
    const bool read = accessor.ReadAt(position, count, buffer, bytesRead);
    accessor.Close();
    return read;
}

uint32_t FileSystemFileSize(std::string_view path)
{
    FileEntryData entry(path);
    // Keeps the low 32 bits: a size of 4294967301 bytes is answered as 5.
    return static_cast<uint32_t>(entry.Size());
}

bool FileSystemSetFlags(std::string_view path, uint32_t mask, uint32_t value)
{
    FileEntryData entry(path);
    return entry.SetFlags(mask, value);
}

bool FileSystemIsLocked(std::string_view path)
{
    FileEntryData entry(path);
    return entry.IsLocked();
}

bool FileSystemDeleteRecursive(std::string_view path)
{
    FileEntryData entry(path);
    return DeleteTree(entry);
}

bool CreateDirectoryIfMissing(std::string_view path)
{
    // A file in the way answers false without a message; a directory already there is a success.
    // Just the last component is created, so the parents must exist.
    if (FileSystemIsFile(path))
        return false;
    if (FileSystemIsDirectory(path))
        return true;
    FileEntryData entry(path);
    if (entry.CreateAsDirectory())
        return true;
    FileSystemRegistry* registry = GetFileSystem();
    const std::string absolute = AbsolutePath(path);
    // The text comes from the local file system, whichever file system refused the directory.
    const std::string error = registry ? registry->LastErrorText() : std::string();
    PrintConsole("CreateDirectory '%s' failed: %s\n", absolute.c_str(), error.c_str());
    return false;
}

bool CopyFileOrDirectory(FileEntryData& source, FileEntryData& destination)
{
    if (!source.m_FileSystem || !destination.m_FileSystem)
        return false;
    if (IsSameOrInside(source, destination))
    {
        const std::string message =
            FormatString("Cannot copy '%s' onto or into itself ('%s')", source.m_Path, destination.m_Path);
        ErrorString(message.c_str());
        return false;
    }
    // Checked before the destination is touched: a missing source must not cost the destination.
    if (!source.m_FileSystem->Exists(source))
        return false;

    // The suffix counts towards the path limit: a destination of more than 1030 characters gives
    // an entry without a file system, and the copy is refused before anything is touched.
    FileEntryData copy(std::string(destination.m_Path) + kCopyTemporarySuffix);
    // The temporary entry must be on the destination's file system, since ReplaceWith renames
    // through that one. Leftovers of an earlier copy under this name are deleted.
    if (!copy.m_FileSystem || copy.m_FileSystem != destination.m_FileSystem || !DeleteTree(copy))
        return false;
    if (!CopyIntoNew(source, copy))
    {
        DeleteTree(copy);
        return false;
    }
    return ReplaceWith(copy, destination);
}

bool MoveFileOrDirectory(FileEntryData& source, FileEntryData& destination)
{
    // The rename is tried only within one file system. If it fails, the full copy follows, with
    // its own check for a destination inside the source.
    if (source.m_FileSystem && source.m_FileSystem == destination.m_FileSystem &&
        source.m_AccessorHandler == destination.m_AccessorHandler &&
        source.m_FileSystem->Move(source, destination))
        return true;
    if (!CopyFileOrDirectory(source, destination))
        return false;
    // The source is deleted only after the copy stands in place. If this deletion fails the answer
    // is false, although the destination is already complete.
    return DeleteEntry(source, true);
}

bool CopyAccessorContents(FileAccessor& reader, FileAccessor& writer)
{
    const uint64_t size = reader.Size();
    // Nothing to stream, but the writer still has to be closed, and its result is the answer.
    if (size == 0)
        return writer.Close();
    const uint64_t chunk = size < kCopyBufferSize ? size : kCopyBufferSize;
    void* buffer =
        MallocWithLabel(chunk, 16, kMemFile, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    // The allocation option turns lack of memory into a null buffer, so the loop is skipped and
    // the copy fails after closing the writer.
    bool copied = buffer != nullptr;
    uint64_t written = 0;
    // Each round asks for a full chunk and writes what arrived. With 150000 bytes and full reads,
    // the rounds bring 65536, 65536 and 18928.
    while (copied && written < size)
    {
        uint64_t bytesRead = 0;
        uint64_t bytesWritten = 0;
        // A source that ends early (cut while we copy) fails the copy instead of spinning.
        copied = reader.Read(chunk, buffer, bytesRead) && bytesRead != 0 &&
                 writer.Write(bytesRead, buffer, bytesWritten) && bytesWritten == bytesRead;
        written += bytesWritten;
    }
    FreeWithLabel(buffer, kMemFile);
    // Close stands first because && would skip it after a failed copy; the writer is closed on
    // every path through this function.
    return writer.Close() && copied;
}
