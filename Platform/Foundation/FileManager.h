#pragma once
// The file manager's few operations the native kits use: existence, folder creation, copy and
// remove, and the exclude-from-backup flag (kept as the extended attribute
// "user.orvex.excluded-from-backup"). Failures answer false with the reason in `error`. Any thread.

#include <string>

namespace Foundation
{
bool FileExistsAtPath(const std::string& path);
// mkdir -p when withIntermediates; true when the folder exists afterwards.
bool CreateDirectoryAtPath(const std::string& path, bool withIntermediates, std::string* error = nullptr);
// Copies a regular file; refuses when anything is already at `to` (nothing is overwritten). A
// failed copy leaves no partial target behind.
bool CopyItemAtPath(const std::string& from, const std::string& to, std::string* error = nullptr);
bool RemoveItemAtPath(const std::string& path, std::string* error = nullptr);
// Writes the bytes to a temporary file beside `path`, flushes it and renames it over `path` (its
// folder must exist): a failure at any point leaves the old file, or none, and no partial one.
bool WriteDataToFileAtomically(const std::string& path, const void* data, size_t size, std::string* error = nullptr);

// The resource flag: the file must exist; a file system that refuses extended attributes answers
// false with its error.
bool SetExcludedFromBackup(const std::string& path, bool excluded, std::string* error = nullptr);
bool IsExcludedFromBackup(const std::string& path);
} // namespace Foundation
