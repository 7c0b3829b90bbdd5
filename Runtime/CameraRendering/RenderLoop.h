#pragma once
// RenderLoop: a camera's own render-loop object, made with the camera and freed with it. Until the
// render loops exist (the render-object lists, the forward, vertex-lit and deferred paths), a run
// clears the camera's target as its clear flags say and draws nothing.

#include <cstdint>

class Camera;
struct CullResults;
class ShadowMapCache;

class RenderLoop
{
public:
    explicit RenderLoop(Camera& camera) : m_Camera(camera) {}
    RenderLoop(const RenderLoop&) = delete;
    RenderLoop& operator=(const RenderLoop&) = delete;

    // Renders the culled scene with the given path (the results' rendering path).
    void Run(int32_t renderingPath, CullResults& results, ShadowMapCache* shadowMapCache);

    Camera& GetCamera() const { return m_Camera; }

private:
    Camera& m_Camera;
};
