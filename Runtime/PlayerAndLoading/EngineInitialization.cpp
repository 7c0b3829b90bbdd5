#include "Runtime/PlayerAndLoading/EngineInitialization.h"

#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/ClassIDs.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ModuleCallbackTable.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlatformServices/Files/AsyncReadManager.h"
#include "Runtime/PlatformServices/Thread.h"

namespace
{
constexpr uint32_t kPersistentFlag = 1u << 20;
constexpr uint32_t kHideFlag4 = 1u << 16;

EngineInitializationHooks s_Hooks = {nullptr, nullptr, nullptr};
bool s_EngineInitialized = false;

void RunHook(void (*hook)())
{
    if (hook != nullptr)
        hook();
}
} // namespace

void SetEngineInitializationHooks(const EngineInitializationHooks* hooks)
{
    s_Hooks = hooks != nullptr ? *hooks : EngineInitializationHooks{nullptr, nullptr, nullptr};
}

const EngineInitializationHooks& GetEngineInitializationHooks()
{
    return s_Hooks;
}

bool IsEngineInitialized()
{
    return s_EngineInitialized;
}

int InitializeEngineNoGraphics()
{
    // The services below are process-wide: starting them twice would register every class and
    // module twice and refuse the second delete thread.
    if (s_EngineInitialized)
        return 1;
    s_EngineInitialized = true;

    SetMainThreadID();
    if (!IsBatchDeleteThreadRunning())
        CreateBatchDeleteThread();
    RegisterBuildClasses();
    RegisterAllClasses();
    if (GetAsyncReadManager() == nullptr)
        CreateAsyncReadManager();
    // The classes' initialise callbacks register their message handlers, which needs the messages
    // indexed first; the table is built from what they registered.
    CreateMessageHandlerTable();
    CallInitializeClassCallbacks();
    BuildMessageHandlerTable();
    GlobalManagerNameTable();
    RunHook(s_Hooks.createTempBufferPool);

    ModuleCallbackTable& table = GetGlobalCallbackTable();
    RunModuleInitCallbacks(table);
    table.initialize.Invoke();

    RunHook(s_Hooks.createScreenManager);
    RunHook(s_Hooks.createGUIEventManager);
    CallPostInitializeClassCallbacks();
    return 1;
}

void CollectSceneGameObjects(std::vector<int32_t>& out)
{
    std::vector<Object*> objects;
    FindObjectsOfType(kGameObjectClassID, &objects, false);
    for (Object* object : objects)
        if ((object->GetObjectFlags() & (kPersistentFlag | kHideFlag4)) == 0)
            out.push_back(object->GetInstanceID());
}
