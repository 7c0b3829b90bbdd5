#pragma once
// Start and end of the managed runtime, once per process.

// Registers every internal call (RegisterInternalCallList), sets the C library's locale from the
// environment, initialises the runtime with the root domain and the runtime version "v2.0.50727",
// and hands it the command line. The engine's number formatting stays in the "C" numeric locale:
// LC_NUMERIC goes back to "C" right after the locale is taken from the environment. Called exactly
// once, by the program entry, right after the command line is parsed.
void CreateScriptingRootDomain();
// Hands the runtime the folder of the managed data (copied, replacing an earlier one). Returns true.
bool SetScriptingDataFolder(const char* path);
// Removes the log-message hook and shuts the runtime down; nothing managed runs after it.
void CleanupScriptingRuntime();
