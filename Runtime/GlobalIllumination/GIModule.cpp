#include "Runtime/GlobalIllumination/GIModule.h"

#include "Platform/GIKit/GIKit.h"
#include "Runtime/GlobalIllumination/EnlightenRuntimeManager.h"
#include "Runtime/GlobalIllumination/GIDebugView.h"
#include "Runtime/GlobalIllumination/GIManager.h"
#include "Runtime/GlobalIllumination/GIMetaPass.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/StaticInitializers.h"

#include <new>
#include <string>

namespace
{
// The kit's allocations go through the engine's GI memory label.
class GIKitAllocator : public Geo::AnsiAllocator
{
public:
    void* Allocate(size_t size, size_t alignment, const char*) override
    {
        return MallocWithLabel(size == 0 ? 1 : size, int(alignment < 4 ? 4 : alignment), kMemGI, 0, __FILE__, __LINE__);
    }
    void Free(void* block, const char*) override
    {
        if (block != nullptr)
            FreeWithLabel(block, kMemGI);
    }
};

GIKitAllocator* s_KitAllocator = nullptr;
GIManager* s_GIManager = nullptr;
EnlightenRuntimeManager* s_RuntimeManager = nullptr;

struct GIModuleRegistration
{
    GIModuleRegistration() { RegisterStaticInitCleanup(&GIModuleInitialize, &StaticGIModuleCleanup, 0); }
    static void StaticGIModuleCleanup() { GIModuleCleanup(); }
} s_GIModuleRegistration;
} // namespace

void GIModuleInitialize()
{
    void* block = MallocWithLabel(sizeof(GIKitAllocator), 16, kMemGI, 0, __FILE__, __LINE__);
    s_KitAllocator = new (block) GIKitAllocator();
    Geo::GeoSetMemoryAllocator(s_KitAllocator);
    CreateGIManager();
    void* manager = MallocWithLabel(sizeof(EnlightenRuntimeManager), 16, kMemGI, 0, __FILE__, __LINE__);
    s_RuntimeManager = new (manager) EnlightenRuntimeManager();
    SetGIModule(s_RuntimeManager);
    InitMetaPassPropertyIDs();
    CreateGIDebugView();
}

int GIModuleCleanup()
{
    DestroyGIDebugView();
    SetGIModule(nullptr);
    if (s_RuntimeManager != nullptr)
    {
        s_RuntimeManager->~EnlightenRuntimeManager();
        FreeWithLabel(s_RuntimeManager, kMemGI);
        s_RuntimeManager = nullptr;
    }
    DestroyGIManager();
    Geo::GeoSetMemoryAllocator(nullptr);
    if (s_KitAllocator != nullptr)
    {
        s_KitAllocator->~GIKitAllocator();
        FreeWithLabel(s_KitAllocator, kMemGI);
        s_KitAllocator = nullptr;
    }
    return 0;
}

bool HasGIManager()
{
    return s_GIManager != nullptr;
}

GIManager* GetGIManager()
{
    return s_GIManager;
}

void CreateGIManager()
{
    if (s_GIManager != nullptr)
        return;
    void* block = MallocWithLabel(sizeof(GIManager), 16, kMemGI, 0, __FILE__, __LINE__);
    s_GIManager = new (block) GIManager();
}

void DestroyGIManager()
{
    if (s_GIManager == nullptr)
        return;
    s_GIManager->~GIManager();
    FreeWithLabel(s_GIManager, kMemGI);
    s_GIManager = nullptr;
}

bool HasEnlightenRuntimeManager()
{
    return s_RuntimeManager != nullptr;
}

EnlightenRuntimeManager* GetEnlightenRuntimeManager()
{
    return s_RuntimeManager;
}

void GIPlayerNotifyMainDataLoaded(const char* path)
{
    if (HasGIManager())
        GetGIManager()->GIListenersNotify(path != nullptr ? path : "");
}

void GIPlayerNotifyLevelLoaded(const char* levelPath)
{
    if (HasGIManager())
        GetGIManager()->GIListenersNotify(levelPath != nullptr ? levelPath : "");
}

void GIPlayerStopRuntimeManagers()
{
    if (HasGIManager())
        GetGIManager()->ResetClients();
}
