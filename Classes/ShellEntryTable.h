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

// The table filled from the kit and the controller.
ShellEntries MakeShellEntries();
// SetShellEntries(MakeShellEntries()).
void InstallShellEntries();
