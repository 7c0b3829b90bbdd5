#pragma once
// The shell's side of the shell-entry table: the callbacks into the controller, the selected API,
// the displays, the device facts and folders from the platform kit, its notification centre and
// reachability. `main` installs it before PlayerParseCommandLine.

struct ShellEntries;

// The table filled from the kit and the controller.
ShellEntries MakeShellEntries();
// SetShellEntries(MakeShellEntries()).
void InstallShellEntries();
