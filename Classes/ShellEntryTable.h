#pragma once
// The shell's side of the shell-entry table: the callbacks into the controller, the selected API,
// the displays, the device facts and folders from the platform kit, its notification centre and
// reachability. `main` installs it before PlayerParseCommandLine.

#include <string>

struct ShellEntries;

// The documents folder the table answers (made when asked for) in place of the user folders'
// "Documents"; empty puts the default back. The player's output folder.
void SetShellDocumentsFolder(const std::string& folder);
// The documents (output) folder, made when missing; empty when it cannot be.
std::string GetShellDocumentsFolder();
// The player's output folder (absolute): made with its parents and checked for writing, then the
// documents folder and the root of the application's whole container (library, caches,
// application support, preferences), so one output folder holds everything a player keeps. False,
// with the system's reason, when it cannot be made or written; nothing is changed then.
bool SetShellOutputFolder(const std::string& folder, std::string& reason);

// The table filled from the kit and the controller.
ShellEntries MakeShellEntries();
// SetShellEntries(MakeShellEntries()).
void InstallShellEntries();
