#include "Runtime/Mono/ScriptingModuleHooks.h"

namespace
{
ScriptingModuleHooks s_Hooks;
}

void SetScriptingModuleHooks(const ScriptingModuleHooks* hooks)
{
    s_Hooks = hooks != nullptr ? *hooks : ScriptingModuleHooks{};
}

const ScriptingModuleHooks& GetScriptingModuleHooks()
{
    return s_Hooks;
}
