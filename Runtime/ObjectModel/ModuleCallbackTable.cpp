#include "Runtime/ObjectModel/ModuleCallbackTable.h"

#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/PlatformServices/StaticInitializers.h"

#include <cstring>
#include <new>

namespace
{
ModuleCallbackTable* gModuleCallbackTable = nullptr;

// A module's fallback line registers these where the module is not linked (tests of the lower
// targets); a linked module replaces its line with its own functions.
void PlaceholderModuleInitialize() {}
void PlaceholderModuleCleanup() {}
// Every module's list-1 function has an empty body.
void EmptyModuleFunction() {}

template <int Module> void RegisterPlaceholderModule()
{
    ModuleCallbackTable& table = GetGlobalCallbackTable();
    table.initialize.Register(&PlaceholderModuleInitialize);
    table.perModule.Register(&EmptyModuleFunction);
    table.cleanup.Register(&PlaceholderModuleCleanup);
}

const StaticModule kStaticModules[kStaticModuleCount] = {
    {"UI", &RegisterPlaceholderModule<0>},
    {"Navigation", &RegisterPlaceholderModule<1>},
    {"Animation", &RegisterPlaceholderModule<2>},
    {"Audio", &RegisterPlaceholderModule<3>},
    {"ParticleSystem", &RegisterPlaceholderModule<4>},
    {"LegacyParticles", &RegisterPlaceholderModule<5>},
    {"Physics", &RegisterPlaceholderModule<6>},
    {"Physics2D", &RegisterPlaceholderModule<7>},
    {"Terrain", &RegisterPlaceholderModule<8>},
    {"TerrainPhysics", &RegisterPlaceholderModule<9>},
    {"TextRendering", &RegisterPlaceholderModule<10>},
    {"SceneSettings", &RegisterPlaceholderModule<11>},
};
// Registration functions supplied by the modules' own targets, by line.
void (*s_ProvidedModules[kStaticModuleCount])() = {};

void RegisterStaticModule(int index)
{
    if (s_ProvidedModules[index] != nullptr)
        s_ProvidedModules[index]();
    else
        kStaticModules[index].registerModule();
}
} // namespace

bool ProvideStaticModuleRegistration(const char* name, void (*registerModule)())
{
    for (int i = 0; i < kStaticModuleCount; ++i)
        if (std::strcmp(kStaticModules[i].name, name) == 0)
        {
            s_ProvidedModules[i] = registerModule;
            return true;
        }
    return false;
}

ModuleCallbackTable& GetGlobalCallbackTable()
{
    // Global operator new, as the table outlives every label's allocator; never freed.
    if (gModuleCallbackTable == nullptr)
        gModuleCallbackTable = new ModuleCallbackTable();
    return *gModuleCallbackTable;
}

const StaticModule* GetStaticModules()
{
    return kStaticModules;
}

void RegisterModuleCallbacks()
{
    RegisterStaticModule(0);
    RegisterStaticModules();
}

void RegisterStaticModules()
{
    for (int i = 1; i < kStaticModuleCount; ++i)
        RegisterStaticModule(i);
}

void RunModuleInitCallbacks(ModuleCallbackTable& table)
{
    if (table.done)
        return;
    RegisterModuleCallbacks();
    RunStaticInitializers();
    table.moduleInit.Invoke(table);
    table.done = true;
}
