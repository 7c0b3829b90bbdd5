#pragma once
// The player's folders and the folder-level file helpers. The folders and the backup-exclusion
// call come from the platform folder interface that the app shell installs; until it does, every
// folder sits under one configurable root (bundle = root, documents = root/Documents,
// library = root/Library, caches = root/Library/Caches) and the backup flag cannot be set.

#include <string>
#include <string_view>

class PlatformFolderInterface
{
public:
    virtual ~PlatformFolderInterface();
    // The application bundle (its "Data" folder holds the player data).
    virtual std::string BundlePath() = 0;
    // Empty when the platform knows none.
    virtual std::string DocumentsPath() = 0;
    virtual std::string LibraryPath() = 0;
    virtual std::string CachesPath() = 0;
    // Sets (flag true) or removes the exclude-from-backup attribute; false when that failed.
    virtual bool SetFileNoBackupFlag(const char* path, bool flag) = 0;
};

// Installs the shell's interface (not owned; it must outlive its use). Null restores the root.
void SetPlatformFolderInterface(PlatformFolderInterface* folders);
// The interface in use: the shell's, else the root-based one.
PlatformFolderInterface& GetPlatformFolders();
// The root of the fallback folders. Until set: $ORVEX_FOLDER_ROOT, else the working directory.
void SetPlatformFolderRoot(std::string_view root);
std::string GetPlatformFolderRoot();

// The application's contents folder (the local file system's application path).
std::string GetApplicationContentsPath();
// GetApplicationContentsPath joined with "Data".
std::string GetDataPath();
// The documents folder, created with its parents when missing; empty when unknown or not creatable.
std::string GetPersistentDataPath();
// The caches folder, the same way.
std::string GetCachesDataPath();
// True when the path is a directory already or has been created with its parents.
bool CreateDirectoryWithParents(std::string_view path);
// Moves through the file systems; the destination's folder must exist and the destination must
// not be a directory (unless only the letter case changes).
bool MoveFileOrDirectory(std::string_view source, std::string_view destination);
