/*
 * Answers the engine's folder and backup-flag queries by forwarding them to the shell services,
 * with a null path turned into an empty string.
 */
#include "Runtime/IosPlayerGlue/Internal/ShellFolderInterface.h"

#include "Runtime/IosPlayerGlue/ShellEntries.h"
#include "Runtime/IosPlayerGlue/ShellServices.h"

namespace
{
std::string OrEmpty(const char* text)
{
    return text != nullptr ? std::string(text) : std::string();
}
} // namespace

std::string ShellFolderInterface::BundlePath()
{
    return OrEmpty(QueryBundlePath());
}

std::string ShellFolderInterface::DocumentsPath()
{
    return OrEmpty(QueryDocumentsPath());
}

std::string ShellFolderInterface::LibraryPath()
{
    return OrEmpty(QueryLibraryPath());
}

std::string ShellFolderInterface::CachesPath()
{
    return OrEmpty(QueryCachesPath());
}

bool ShellFolderInterface::SetFileNoBackupFlag(const char* path, bool flag)
{
    // The leading :: selects the global function; without it the method would call itself
    // endlessly.
    return ::SetFileNoBackupFlag(path, flag);
}

void InstallShellFolderInterface()
{
    static ShellFolderInterface s_Folders;
    // Without a bundle path in the table, the previously installed interface stays.
    if (GetShellEntries().bundlePath != nullptr)
        SetPlatformFolderInterface(&s_Folders);
}
