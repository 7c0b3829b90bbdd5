#pragma once
// How each statically linked engine module joins start-up and shutdown: four lists of 22 slots
// and a done flag, created on first use. Engine start runs RunModuleInitCallbacks and then list
// 0; shutdown runs RunModuleInitCallbacks again (a no-op by then) and then list 2.

#include "Runtime/ObjectModel/CallbackArray.h"

struct ModuleCallbackTable
{
    // 0: module initialise functions (engine start without graphics).
    CallbackArray<> initialize;
    // 1: one function per module, empty in every module; no step calls it.
    CallbackArray<> perModule;
    // 2: module clean-up functions (shutdown).
    CallbackArray<> cleanup;
    // 3: called with the table by RunModuleInitCallbacks.
    CallbackArray<ModuleCallbackTable&> moduleInit;
    // Set once RunModuleInitCallbacks has run.
    bool done = false;
};

// The process-wide table, made on first use.
ModuleCallbackTable& GetGlobalCallbackTable();

// Once per table: RegisterModuleCallbacks, the static-initialiser table, then list 3.
void RunModuleInitCallbacks(ModuleCallbackTable& table);

// Lets every module put its three functions into lists 0, 1 and 2: the user interface first,
// then RegisterStaticModules.
void RegisterModuleCallbacks();

// The statically linked modules in their registration order (the user interface first).
struct StaticModule
{
    const char* name;
    void (*registerModule)();
};
constexpr int kStaticModuleCount = 12;
const StaticModule* GetStaticModules();

// A module built above the object model supplies its registration function for its line of the
// static-module table (by name), replacing the placeholder. Call before RegisterModuleCallbacks,
// for example from a static object of that module's target; false for an unknown name.
bool ProvideStaticModuleRegistration(const char* name, void (*registerModule)());
