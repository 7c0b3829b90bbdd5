#pragma once
// The local file system's folders and backup flag, answered by the shell services.

#include "Runtime/PlatformServices/Files/PlayerFolders.h"

class ShellFolderInterface : public PlatformFolderInterface
{
public:
    std::string BundlePath() override;
    std::string DocumentsPath() override;
    std::string LibraryPath() override;
    std::string CachesPath() override;
    bool SetFileNoBackupFlag(const char* path, bool flag) override;
};

// Installs the process's one instance (when the shell-entry table names a bundle).
void InstallShellFolderInterface();
