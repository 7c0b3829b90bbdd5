/*
 * Holds the plug-in records in a vector that exists only between the create and destroy calls,
 * which a static object hands to the static initializer list. Functions that use the list treat
 * its absence as empty, so they may be called before creation or after destruction.
 */
#include "Runtime/PlayerAndLoading/NativePlugins.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/StaticInitializers.h"

#include <vector>

namespace
{
// The records' storage comes from the global operator new, the list object from the Manager label.
struct NativePluginRegistry
{
    std::vector<NativePluginRecord> records;
};

NativePluginRegistry* s_Registry = nullptr;

struct RegisterNativePluginRegistry
{
    RegisterNativePluginRegistry() { RegisterStaticInitCleanup(&CreateNativePluginRegistry, &DestroyNativePluginRegistry, 0); }
};
RegisterNativePluginRegistry s_RegisterNativePluginRegistry;
} // namespace

void CreateNativePluginRegistry()
{
    // A second call keeps the existing list and its records.
    if (!s_Registry)
        s_Registry = ORVEX_NEW(NativePluginRegistry, kMemManager);
}

void DestroyNativePluginRegistry()
{
    if (!s_Registry)
        return;
    ORVEX_DELETE(s_Registry, kMemManager);
    s_Registry = nullptr;
}

bool NativePluginRegistryExists() { return s_Registry != nullptr; }

bool RegisterNativePlugin(const NativePluginRecord& record)
{
    if (!s_Registry)
        return false;
    s_Registry->records.push_back(record);
    return true;
}

uint32_t GetNativePluginCount() { return s_Registry ? uint32_t(s_Registry->records.size()) : 0u; }

// The pointer leads into the vector's storage, so a later RegisterNativePlugin may invalidate it;
// look records up again by index after appending.
const NativePluginRecord* GetNativePluginRecord(uint32_t index)
{
    if (!s_Registry || index >= s_Registry->records.size())
        return nullptr;
    return &s_Registry->records[index];
}

int32_t GetNativePluginEffectDefinitions(uint32_t index, AudioEffectDefinition*** slot)
{
    const NativePluginRecord* record = GetNativePluginRecord(index);
    if (!record || !record->effectDefinitions)
        return 0;
    return record->effectDefinitions(slot);
}
