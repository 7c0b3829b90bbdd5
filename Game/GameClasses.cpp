#include "Game/GameClasses.h"

#include "Game/Run/BootLog.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/ScriptApiClasses.h"

void RegisterGameClasses()
{
    // Main thread only, like every class registration.
    static bool s_Registered = false;
    if (s_Registered)
        return;
    s_Registered = true;

    RegisterScriptApiClasses();
    Managed::ClassOf<cBootLog>();
}
