#pragma once
// Until the player exists, the shell's entry brings up the engine's ground floor in the order the
// player will (main thread, command line, allocators, static initialisers), proves a named worker
// thread starts and joins, and tears everything down again, printing each step.

// Returns the process exit status.
int RunStartupProgram(int argc, const char* const* argv);
