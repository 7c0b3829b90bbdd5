#include "Runtime/PlatformServices/Files/PlayerFolders.h"

#include "Runtime/PlatformServices/Files/FileEntry.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Files/FileSystemUtility.h"
#include "Runtime/PlatformServices/Files/LocalFileSystem.h"
#include "Runtime/PlatformServices/Mutex.h"
#include "Runtime/PlatformServices/PathNameUtility.h"
#include "Runtime/PlatformServices/StringUtility.h"

#include <atomic>
#include <cstdlib>
#include <unistd.h>

namespace
{
// The folders until the shell installs the platform's: everything under one root, laid out as
// the platform lays out an application's sandbox.
class RootFolders : public PlatformFolderInterface
{
public:
    std::string BundlePath() override { return Root(); }
    std::string DocumentsPath() override { return PathAppend(Root(), "Documents"); }
    std::string LibraryPath() override { return PathAppend(Root(), "Library"); }
    std::string CachesPath() override { return PathAppend(Root(), "Library/Caches"); }
    // No backup to exclude files from here.
    bool SetFileNoBackupFlag(const char*, bool) override { return false; }

    void SetRoot(std::string_view root)
    {
        MutexAutoLock lock(m_Mutex);
        m_Root.assign(root);
        m_HasRoot = true;
    }

    std::string Root()
    {
        MutexAutoLock lock(m_Mutex);
        if (!m_HasRoot)
        {
            const char* fromEnvironment = std::getenv("ORVEX_FOLDER_ROOT");
            if (fromEnvironment && *fromEnvironment)
                m_Root = fromEnvironment;
            else
            {
                char buffer[kFileSystemPathBufferSize];
                m_Root = getcwd(buffer, sizeof(buffer)) ? buffer : "";
            }
            m_HasRoot = true;
        }
        return m_Root;
    }

private:
    Mutex m_Mutex;
    std::string m_Root;
    bool m_HasRoot = false;
};

RootFolders& GetRootFolders()
{
    static RootFolders folders;
    return folders;
}

std::atomic<PlatformFolderInterface*> s_InstalledFolders{nullptr};

// A folder that exists afterwards, or the empty text.
std::string EnsureFolder(const std::string& folder)
{
    if (folder.empty() || !CreateDirectoryWithParents(folder))
        return std::string();
    return folder;
}

std::string ParentFolder(std::string_view path)
{
    std::string parent = DeleteLastPathNameComponent(path);
    // The parent of "/x" is the file-system root, not the empty text.
    if (parent.empty() && !path.empty() && path[0] == '/')
        parent.assign(1, '/'); // (not = "/": g++ 12 warns falsely about that form here)
    return parent;
}

bool CreateWithExistingParent(std::string_view path)
{
    if (FileSystemIsFile(path))
        return false;
    return CreateDirectoryIfMissing(path);
}
} // namespace

PlatformFolderInterface::~PlatformFolderInterface() = default;

void SetPlatformFolderInterface(PlatformFolderInterface* folders)
{
    s_InstalledFolders.store(folders, std::memory_order_release);
}

PlatformFolderInterface& GetPlatformFolders()
{
    PlatformFolderInterface* installed = s_InstalledFolders.load(std::memory_order_acquire);
    return installed ? *installed : GetRootFolders();
}

void SetPlatformFolderRoot(std::string_view root)
{
    GetRootFolders().SetRoot(root);
}

std::string GetPlatformFolderRoot()
{
    return GetRootFolders().Root();
}

std::string GetApplicationContentsPath()
{
    if (FileSystemRegistry* registry = GetFileSystem())
        return registry->LocalFileSystem()->ApplicationPath();
    return GetPlatformFolders().BundlePath();
}

std::string GetDataPath()
{
    return PathAppend(GetApplicationContentsPath(), "Data");
}

std::string GetPersistentDataPath()
{
    return EnsureFolder(GetPlatformFolders().DocumentsPath());
}

std::string GetCachesDataPath()
{
    return EnsureFolder(GetPlatformFolders().CachesPath());
}

bool CreateDirectoryWithParents(std::string_view path)
{
    if (path.empty())
        return false;
    if (FileSystemIsDirectory(path))
        return true;
    const std::string parent = ParentFolder(path);
    if (FileSystemIsDirectory(parent))
        return CreateWithExistingParent(path);

    const size_t slash = path.rfind('/');
    // A relative name whose folder does not exist cannot be created: it is no directory.
    if (slash == std::string_view::npos || slash == 0)
        return false;
    if (!CreateDirectoryWithParents(path.substr(0, slash)))
        return false;
    // Only once: the parent now exists, or it never will.
    if (!FileSystemIsDirectory(parent))
        return false;
    return CreateWithExistingParent(path);
}

bool MoveFileOrDirectory(std::string_view source, std::string_view destination)
{
    const size_t slash = destination.rfind('/');
    if (slash != std::string_view::npos && !FileSystemIsDirectory(ParentFolder(destination)))
        return false;

    // A rename that only changes the letter case goes ahead even onto "itself".
    if (ToLowerCopy(source) != ToLowerCopy(destination) && FileSystemIsDirectory(destination))
        return false;

    FileEntryData from(source);
    FileEntryData to(destination);
    return MoveFileOrDirectory(from, to);
}
