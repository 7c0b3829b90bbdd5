#pragma once
// How lighting reaches the render manager, which belongs to the camera layer above it: queue
// renderables (projectors) join and leave its render-queue list, and the camera it renders now is
// read through the narrow LightingCamera interface. The camera layer installs the hooks at
// start-up; until then (and in tests that install none) additions and removals do nothing and
// there is no current camera. Main thread only.

#include <cstdint>

class LightingCamera;
class RenderManagerQueueRenderable;

struct LightingRenderHooks
{
    // Adds an entry at the queue (entries of one queue keep their order).
    void (*addQueueRenderable)(RenderManagerQueueRenderable* renderable, int32_t queue) = nullptr;
    // Erases every entry of the renderable.
    void (*removeQueueRenderable)(RenderManagerQueueRenderable* renderable) = nullptr;
    // The camera being rendered (the render manager's current camera), or null.
    LightingCamera* (*currentCamera)() = nullptr;
};

// Copies the table; null empties it.
void SetLightingRenderHooks(const LightingRenderHooks* hooks);
const LightingRenderHooks& GetLightingRenderHooks();

// The calls through the table; each does nothing (or answers null) while its entry is empty.
void AddLightingQueueRenderable(RenderManagerQueueRenderable* renderable, int32_t queue);
void RemoveLightingQueueRenderable(RenderManagerQueueRenderable* renderable);
LightingCamera* GetCurrentLightingCamera();
