#pragma once
// Registration of the game's image ("Game.dll"): every script class of the game folders.

// The game image's file name, as the script manager's assembly list names it.
constexpr const char* kGameAssemblyFileName = "Game.dll";

// Registers the engine assembly's classes (their bases) and then every game script class with the
// managed runtime. Main thread, after the runtime started and before the script manager loads;
// later calls do nothing.
void RegisterGameClasses();
