/*
 * Keeps one process-wide copy of the hook table and forwards each call through its own entry,
 * testing that entry alone, so a partly filled table works.
 */
#include "Runtime/SceneLighting/LightingRenderHooks.h"

namespace
{
LightingRenderHooks s_LightingRenderHooks;
} // namespace

void SetLightingRenderHooks(const LightingRenderHooks* hooks)
{
    // Assigns in place, so a reference from GetLightingRenderHooks sees the new entries and the
    // caller's table need not outlive the call.
    s_LightingRenderHooks = hooks != nullptr ? *hooks : LightingRenderHooks();
}

const LightingRenderHooks& GetLightingRenderHooks()
{
    return s_LightingRenderHooks;
}

void AddLightingQueueRenderable(RenderManagerQueueRenderable* renderable, int32_t queue)
{
    if (s_LightingRenderHooks.addQueueRenderable != nullptr)
        s_LightingRenderHooks.addQueueRenderable(renderable, queue);
}

void RemoveLightingQueueRenderable(RenderManagerQueueRenderable* renderable)
{
    if (s_LightingRenderHooks.removeQueueRenderable != nullptr)
        s_LightingRenderHooks.removeQueueRenderable(renderable);
}

LightingCamera* GetCurrentLightingCamera()
{
    return s_LightingRenderHooks.currentCamera != nullptr ? s_LightingRenderHooks.currentCamera() : nullptr;
}
