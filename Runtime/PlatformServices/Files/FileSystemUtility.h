#pragma once
// Whole-path helpers over the file-system registry. Each builds its own entries and accessors and
// frees them before it returns. Paths are resolved by the registry (local, "mem:/", "archive:/").

#include "Runtime/PlatformServices/Files/FileSystemHandler.h"
#include "Runtime/PlatformServices/TempString.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

class FileAccessor;
class FileEntryData;

// An existing directory (after the registry's ToAbsolutePath).
bool FileSystemIsDirectory(std::string_view path);
// Exists and is not a directory.
bool FileSystemIsFile(std::string_view path);
bool FileSystemIsAbsolutePath(std::string_view path);
// The registry's ToAbsolutePath.
std::string ResolveFileSystemPath(std::string_view path);
// Inserts the path of every record of a non-recursive listing; false when the listing failed.
bool FileSystemEnumerateDirectory(std::string_view path, std::set<std::string>& paths);
// The whole file; false (text cleared, or untouched when the open failed) unless every byte came.
bool ReadFileToString(TempString& text, std::string_view path);
// Creates or truncates the file and writes the bytes; the write's result.
bool WriteBytesToFile(const void* data, uint64_t count, std::string_view path);
// One read of count bytes at the position; the read's result.
bool ReadFromFile(std::string_view path, void* buffer, uint64_t position, uint64_t count);
// Cut to 32 bits.
uint32_t FileSystemFileSize(std::string_view path);
bool FileSystemSetFlags(std::string_view path, uint32_t mask, uint32_t value);
bool FileSystemIsLocked(std::string_view path);
// Deletes a file or a directory with its contents; true when nothing is left (a missing path too).
bool FileSystemDeleteRecursive(std::string_view path);
// False when the path is a file; true when it is or becomes a directory (a failure is printed as
// "CreateDirectory '%s' failed: %s\n").
bool CreateDirectoryIfMissing(std::string_view path);

// Copies a file or a directory tree. The destination is replaced only once the copy is complete:
// a failed copy leaves it as it was. A destination equal to or inside the source is refused.
bool CopyFileOrDirectory(FileEntryData& source, FileEntryData& destination);
// Copies everything the open reader holds into the open writer in 64 KiB chunks, then closes the
// writer; true only when every byte went through and the close succeeded.
bool CopyAccessorContents(FileAccessor& reader, FileAccessor& writer);
// A rename inside one file system, else a copy followed by a recursive delete of the source.
bool MoveFileOrDirectory(FileEntryData& source, FileEntryData& destination);
