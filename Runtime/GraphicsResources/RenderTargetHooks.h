#pragma once
// What render-target activation and the temporary pool need of the render manager, which sits
// above this layer: the camera layer installs the table at start-up. Without a table (tools,
// tests that draw nothing) there is no current camera and the window is the back buffer.

#include <cstdint>

struct RenderTargetHooks
{
    // The current camera's pixel rectangle rounded to integers; false when there is no camera.
    bool (*currentCameraPixelRect)(int32_t out[4]) = nullptr;
    // The current camera exists and is rendering now.
    bool (*currentCameraIsRendering)() = nullptr;
    // The render manager's current integer viewport.
    void (*currentViewport)(int32_t out[4]) = nullptr;
    // The render manager's window rectangle rounded to integers.
    void (*windowRect)(int32_t out[4]) = nullptr;
    // Mirrors a back-buffer rectangle for the device where its rows run the other way.
    void (*flipRectForBackBuffer)(int32_t rect[4]) = nullptr;
    // The rectangle the current camera renders into now (the whole of an intermediate target it
    // renders through, else its pixel rectangle), rounded as RoundRectToInt does; false when there
    // is no camera.
    bool (*currentCameraRenderRect)(int32_t out[4]) = nullptr;
    // The current camera renders in HDR; false when there is no camera.
    bool (*currentCameraHDR)() = nullptr;
};

// Installs the table (copied); null removes it.
void SetRenderTargetHooks(const RenderTargetHooks* hooks);
const RenderTargetHooks& GetRenderTargetHooks();
