#include "Runtime/ObjectModel/SceneScriptingHooks.h"

namespace
{
SceneScriptingHooks s_Hooks;
} // namespace

void SetSceneScriptingHooks(const SceneScriptingHooks* hooks)
{
    s_Hooks = hooks != nullptr ? *hooks : SceneScriptingHooks{};
}

const SceneScriptingHooks& GetSceneScriptingHooks()
{
    return s_Hooks;
}

int ScriptingExecutionOrderOf(Object& behaviour)
{
    // No script system yet: every script runs at the default order.
    return s_Hooks.scriptExecutionOrderOf != nullptr ? s_Hooks.scriptExecutionOrderOf(behaviour) : 0;
}

void ScriptingSendReapplyDrivenProperties(RectTransform* rectTransform)
{
    // Nothing to reapply while no script manager exists.
    if (s_Hooks.sendReapplyDrivenProperties != nullptr)
        s_Hooks.sendReapplyDrivenProperties(rectTransform);
}
